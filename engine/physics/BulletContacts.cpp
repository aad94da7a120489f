// Contact events: after each step the library's contact manifolds are turned
// into enter / stay / exit per body pair. The touching pairs of a step are
// kept sorted by pair key, so comparing two steps is one merge and, once the
// vectors have grown, allocates nothing.
#include <algorithm>

#include "engine/physics/BulletWorldImpl.h"

namespace engine {

namespace {

// Points the library keeps a little beyond touching; closer than this counts
// as contact, so resting bodies do not flicker between enter and exit.
constexpr float kTouchDistance = 0.01f;

bool IsDynamicObject(const btCollisionObject* o) { return !o->isStaticOrKinematicObject(); }

// A manifold's distances date from the collision pass at the start of the
// step, before the bodies moved; measured again at the end poses, a body
// that landed during this step is touching in this step's events.
struct CurrentPoint {
  btVector3 onA, onB;
  float distance;
};

CurrentPoint Measure(const btPersistentManifold& m, const btManifoldPoint& p) {
  CurrentPoint c;
  c.onA = m.getBody0()->getWorldTransform() * p.m_localPointA;
  c.onB = m.getBody1()->getWorldTransform() * p.m_localPointB;
  c.distance = (c.onA - c.onB).dot(p.m_normalWorldOnB);
  return c;
}

}  // namespace

void PhysicsWorld::Impl::CollectContacts() {
  currentPairs.clear();
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    bool touching = false;
    for (int p = 0; p < count && !touching; ++p) touching = Measure(*m, m->getContactPoint(p)).distance < kTouchDistance;
    if (!touching) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    // Collisions need something the simulation moves; a kinematic body
    // grazing the static world is not a collision.
    if (!trigger && !IsDynamicObject(o0) && !IsDynamicObject(o1)) continue;
    uint32_t s0 = uint32_t(o0->getUserIndex()), s1 = uint32_t(o1->getUserIndex());
    bool flipped = s0 > s1;
    TrackedPair pair;
    pair.key = PairKey(s0, s1);
    pair.a = IdOf(flipped ? s1 : s0);
    pair.b = IdOf(flipped ? s0 : s1);
    pair.trigger = trigger;
    pair.flipped = flipped;
    pair.manifold = m;
    currentPairs.push_back(pair);
  }
  std::sort(currentPairs.begin(), currentPairs.end(),
            [](const TrackedPair& x, const TrackedPair& y) { return x.key < y.key; });
  // A pair can own several manifolds; one is enough to describe it.
  currentPairs.erase(std::unique(currentPairs.begin(), currentPairs.end(),
                                 [](const TrackedPair& x, const TrackedPair& y) { return x.key == y.key; }),
                     currentPairs.end());

  auto velocityOf = [&](BodyId id) {
    const Body& b = bodies[id.index];
    if (b.motion == Motion::Dynamic) return b.preStepVelocity;
    return b.rb ? FromBt(b.rb->getLinearVelocity()) : Vec3(0);
  };
  auto emit = [&](const TrackedPair& pair, ContactPhase phase, bool withPoints) {
    ContactEvent e;
    e.a = pair.a;
    e.b = pair.b;
    e.phase = phase;
    e.trigger = pair.trigger;
    e.relativeVelocity = velocityOf(pair.a) - velocityOf(pair.b);
    e.firstPoint = uint32_t(points.size());
    if (withPoints && !pair.trigger) {
      // The library's normal points from its second body to its first.
      float sign = pair.flipped ? -1.0f : 1.0f;
      for (int p = 0; p < pair.manifold->getNumContacts(); ++p) {
        const btManifoldPoint& mp = pair.manifold->getContactPoint(p);
        CurrentPoint now = Measure(*pair.manifold, mp);
        if (now.distance >= kTouchDistance) continue;
        ContactPoint cp;
        cp.point = FromBt((now.onA + now.onB) * 0.5f);
        cp.normal = FromBt(mp.m_normalWorldOnB) * sign;
        cp.separation = now.distance;
        cp.impulse = mp.getAppliedImpulse();
        e.impulse += cp.normal * cp.impulse;
        points.push_back(cp);
      }
    }
    e.pointCount = uint32_t(points.size()) - e.firstPoint;
    events.push_back(e);
  };

  size_t i = 0, j = 0;
  while (i < previousPairs.size() || j < currentPairs.size()) {
    bool takePrevious = j == currentPairs.size() ||
                        (i < previousPairs.size() && previousPairs[i].key < currentPairs[j].key);
    bool takeCurrent = i == previousPairs.size() ||
                       (j < currentPairs.size() && currentPairs[j].key < previousPairs[i].key);
    if (takePrevious) {
      const TrackedPair& gone = previousPairs[i++];
      // A destroyed body takes its contacts with it; a disabled one ends them.
      if (Get(gone.a) && Get(gone.b)) emit(gone, ContactPhase::Exit, false);
    } else if (takeCurrent) {
      emit(currentPairs[j++], ContactPhase::Enter, true);
    } else {
      const TrackedPair& was = previousPairs[i++];
      TrackedPair& now = currentPairs[j++];
      // Same slots but a new generation: the old pair ended with its body.
      if (was.a == now.a && was.b == now.b && was.trigger == now.trigger) {
        emit(now, ContactPhase::Stay, true);
      } else {
        if (Get(was.a) && Get(was.b)) emit(was, ContactPhase::Exit, false);
        emit(now, ContactPhase::Enter, true);
      }
    }
  }
  std::swap(previousPairs, currentPairs);
}

}  // namespace engine
