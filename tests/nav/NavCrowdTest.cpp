// Agents walking the wall-and-island level: arrival, braking, avoidance,
// stop/resume, turning, warping and stale ids.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/nav/NavCrowd.h"
#include "tests/nav/NavTestGeometry.h"

namespace {

using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavMesh;
using engine::NavPathStatus;
using engine::Vec3;

constexpr float kStep = 1.0f / 60.0f;

float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
float Speed(const Vec3& v) { return std::hypot(v.x, v.z); }

class NavCrowdTest : public ::testing::Test {
 protected:
  // The mesh is built once and shared, as the tests only read it. The temporary geometry lives
  // until the end of this full expression, so the view into it stays valid while Build runs.
  static void SetUpTestSuite() { mesh = new NavMesh(NavMesh::Build(navtest::WallAndIsland().View())); }
  static void TearDownTestSuite() {
    delete mesh;
    mesh = nullptr;
  }

  // Steps until done() or the time runs out; calls each() after every step.
  float Run(float seconds, const std::function<bool()>& done = {}, const std::function<void()>& each = {}) {
    float t = 0;
    for (; t < seconds; t += kStep) {
      crowd.Update(kStep);
      if (each) each();
      if (done && done()) break;
    }
    return t;
  }
  // Zero speed alone is also true of an agent that has not set off, so the remaining distance must
  // be within 0.3 m of the stopping distance too. A pending path rules out the moment just after
  // an order.
  bool Settled(NavAgentId id) {
    return !crowd.pathPending(id) && Speed(crowd.velocity(id)) < 0.01f &&
           crowd.remainingDistance(id) <= crowd.params(id).stoppingDistance + 0.3f;
  }

  static NavMesh* mesh;
  // Each test gets its own crowd. The suite set-up runs before any fixture is constructed, so the
  // mesh pointer is already set here.
  NavCrowd crowd{*mesh};
};
NavMesh* NavCrowdTest::mesh = nullptr;

TEST_F(NavCrowdTest, AgentWalksRoundTheWallToItsDestination) {
  const NavAgentId id = crowd.AddAgent(Vec3(-5, 0, -5), NavAgentParams{});
  ASSERT_TRUE(crowd.isOnNavMesh(id));
  const Vec3 goal(-5, 0, 5);
  ASSERT_TRUE(crowd.SetDestination(id, goal));
  EXPECT_TRUE(crowd.hasPath(id));
  // Whether a route exists is known at once, but the path stays pending until the next Update, and
  // until then the remaining distance reads as infinity.
  EXPECT_TRUE(crowd.pathPending(id));
  EXPECT_EQ(crowd.remainingDistance(id), std::numeric_limits<float>::infinity());
  EXPECT_EQ(crowd.pathStatus(id), NavPathStatus::Complete);

  crowd.Update(kStep);
  EXPECT_FALSE(crowd.pathPending(id));
  // The distance is measured along the path round the wall, about 22 m, and not as the straight 10
  // m between the two points.
  EXPECT_NEAR(crowd.remainingDistance(id), mesh->FindPath(Vec3(-5, 0, -5), goal).Length(), 0.3f);

  float topSpeed = 0;
  bool enteredWall = false;
  const float t = Run(
      30, [&] { return Settled(id); },
      [&] {
        topSpeed = std::max(topSpeed, Speed(crowd.velocity(id)));
        // Latched on every step, because a look at the final position alone would miss an agent
        // that cut through the wall.
        enteredWall = enteredWall || navtest::InsideWall(crowd.position(id));
      });
  EXPECT_LT(t, 12.0f);  // ~22 m at 3.5 m/s
  EXPECT_LT(Horizontal(crowd.position(id), goal), 0.3f);
  EXPECT_FALSE(enteredWall);
  EXPECT_LE(topSpeed, NavAgentParams{}.speed + 0.01f);
  EXPECT_GT(topSpeed, NavAgentParams{}.speed * 0.9f);
  // Arriving does not clear the path.
  EXPECT_TRUE(crowd.hasPath(id));
}

TEST_F(NavCrowdTest, StoppingDistanceEndsTheWalkShortOfTheDestination) {
  // Braking arrives slowly and stops on the mark; without it the agent
  // reaches the mark at full speed and slides on by speed²/2a (~0.77 m).
  struct Case {
    bool autoBraking;
    // Metres left to the goal at rest. Without braking the agent begins to stop at 2.0 m and
    // slides about 0.77 m, ending near 1.23 m, inside 1.0 to 1.5.
    float minLeft, maxLeft;
    float minSpeedAtMark, maxSpeedAtMark;
  } cases[] = {{true, 1.75f, 2.05f, 0.0f, 2.5f}, {false, 1.0f, 1.5f, 3.0f, 3.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoBraking ? "braking" : "no braking");
    NavAgentParams p;
    p.stoppingDistance = 2.0f;
    p.autoBraking = c.autoBraking;
    const NavAgentId id = crowd.AddAgent(Vec3(-8, 0, -5), p);
    const Vec3 goal(8, 0, -5);
    ASSERT_TRUE(crowd.SetDestination(id, goal));
    // Negative means not sampled yet, so only the first step inside the mark is recorded.
    float speedAtMark = -1;
    Run(10, {}, [&] {
      // The mark lies 0.3 m outside the stopping distance. One step at 3.5 m/s covers about 0.06
      // m, so the sample is taken before the agent reaches the 2 m where it stops walking.
      if (speedAtMark < 0 && Horizontal(crowd.position(id), goal) < 2.3f) {
        speedAtMark = Speed(crowd.velocity(id));
      }
    });
    EXPECT_LT(Speed(crowd.velocity(id)), 0.01f);
    const float left = Horizontal(crowd.position(id), goal);
    EXPECT_GE(left, c.minLeft);
    EXPECT_LE(left, c.maxLeft);
    // The remaining distance runs to the goal itself, not to the edge of the stopping distance, so
    // it does not drop to zero here.
    EXPECT_NEAR(crowd.remainingDistance(id), left, 0.1f);
    EXPECT_GE(speedAtMark, c.minSpeedAtMark);
    EXPECT_LE(speedAtMark, c.maxSpeedAtMark);
    // The next case uses the same start and goal; an agent left standing near the goal would get
    // in its way.
    crowd.RemoveAgent(id);
  }
}

// Head-on along the same line, south of the wall.
struct Crossing {
  // Starts at the largest float so that the first measured gap replaces it.
  float minGap = std::numeric_limits<float>::max();
  bool bothArrived = false;
};
Crossing Cross(NavCrowd& crowd, bool avoidance) {
  NavAgentParams p;
  p.avoidance = avoidance;
  const NavAgentId a = crowd.AddAgent(Vec3(-6, 0, -5), p);
  const NavAgentId b = crowd.AddAgent(Vec3(6, 0, -5), p);
  crowd.SetDestination(a, Vec3(6, 0, -5));
  crowd.SetDestination(b, Vec3(-6, 0, -5));
  Crossing result;
  // Always the full ten seconds: 12 m at 3.5 m/s takes about 3.4 s, which leaves plenty of time
  // for a detour.
  for (float t = 0; t < 10; t += kStep) {
    crowd.Update(kStep);
    result.minGap = std::min(result.minGap, Horizontal(crowd.position(a), crowd.position(b)));
  }
  result.bothArrived = Horizontal(crowd.position(a), Vec3(6, 0, -5)) < 0.5f &&
                       Horizontal(crowd.position(b), Vec3(-6, 0, -5)) < 0.5f;
  return result;
}

TEST_F(NavCrowdTest, CrossingAgentsKeepApartAndBothArrive) {
  // Two agents touch when their centres are two radii apart; the check allows a tenth of overlap.
  const float touching = 2 * NavAgentParams{}.radius;
  const Crossing avoiding = Cross(crowd, true);
  EXPECT_GT(avoiding.minGap, touching * 0.9f);
  EXPECT_TRUE(avoiding.bothArrived);
}

TEST_F(NavCrowdTest, AgentsWithoutAvoidanceWalkThroughEachOther) {
  const Crossing blind = Cross(crowd, false);
  // Centres closer than one radius mean the two bodies overlapped deeply and did not merely brush
  // past each other.
  EXPECT_LT(blind.minGap, NavAgentParams{}.radius);
  EXPECT_TRUE(blind.bothArrived);
}

TEST_F(NavCrowdTest, StopBrakesAndHoldsThenResumeCarriesOn) {
  NavAgentParams p;
  // Fixed here because the braking time depends on it: 3.5 / 8 is about 0.44 s, so the checks
  // below accept roughly 0.26 to 0.59 s.
  p.acceleration = 8;
  const NavAgentId id = crowd.AddAgent(Vec3(-8, 0, -5), p);
  const Vec3 goal(8, 0, -5);
  crowd.SetDestination(id, goal);
  Run(1.5f);
  ASSERT_GT(Speed(crowd.velocity(id)), 3.0f);

  crowd.Stop(id);
  EXPECT_TRUE(crowd.isStopped(id));
  const float brakeTime = Run(2, [&] { return Speed(crowd.velocity(id)) < 0.01f; });
  EXPECT_LT(brakeTime, p.speed / p.acceleration + 0.15f);
  EXPECT_GT(brakeTime, p.speed / p.acceleration * 0.6f);  // braked, not snapped
  const Vec3 held = crowd.position(id);
  Run(1);
  EXPECT_LT(Horizontal(crowd.position(id), held), 0.01f);
  // Stop keeps the path, which is why Resume needs no new destination.
  EXPECT_TRUE(crowd.hasPath(id));
  // About 5 m of the 16 m are walked by now, so a stopped agent must still report the rest and not
  // count as arrived.
  EXPECT_GT(crowd.remainingDistance(id), 5.0f);

  crowd.Resume(id);
  EXPECT_FALSE(crowd.isStopped(id));
  Run(10, [&] { return Settled(id); });
  EXPECT_LT(Horizontal(crowd.position(id), goal), 0.3f);
}

TEST_F(NavCrowdTest, ZeroSpeedHoldsTheAgent) {
  NavAgentParams p;
  p.speed = 0;
  const NavAgentId id = crowd.AddAgent(Vec3(-8, 0, -5), p);
  ASSERT_TRUE(crowd.SetDestination(id, Vec3(8, 0, -5)));
  // Read back from the crowd, since adding an agent may settle it on the mesh a little away from
  // the requested point.
  const Vec3 start = crowd.position(id);
  Run(1);
  EXPECT_LT(Horizontal(crowd.position(id), start), 0.01f);
  EXPECT_TRUE(crowd.hasPath(id));
}

TEST_F(NavCrowdTest, DestinationsOffTheMeshAndOnAnotherIsland) {
  const NavAgentId id = crowd.AddAgent(Vec3(5, 0, -5), NavAgentParams{});
  // Nothing of the mesh is near this point, so the order is refused and no path is set.
  EXPECT_FALSE(crowd.SetDestination(id, Vec3(60, 0, 60)));
  EXPECT_FALSE(crowd.hasPath(id));
  EXPECT_EQ(crowd.pathStatus(id), NavPathStatus::Invalid);

  // The island is on the mesh but cannot be walked to. The order is accepted, and the path leads
  // to the reachable point nearest to it.
  ASSERT_TRUE(crowd.SetDestination(id, Vec3(16, 0, 0)));
  EXPECT_EQ(crowd.pathStatus(id), NavPathStatus::Partial);
  Run(10, [&] { return Settled(id); });
  EXPECT_EQ(crowd.pathStatus(id), NavPathStatus::Partial);
  const Vec3 end = crowd.position(id);
  EXPECT_GT(end.x, 9.0f);
  EXPECT_LT(std::abs(end.z), 1.0f);
  // Measured to the end of the partial path and not to the requested point, so the agent counts as
  // settled at the edge. Callers have to look at pathStatus to tell this from a true arrival.
  EXPECT_LT(crowd.remainingDistance(id), 0.3f);
}

TEST_F(NavCrowdTest, AgentAddedFarFromTheMeshIsOffItAndCannotBeSent) {
  const NavAgentId id = crowd.AddAgent(Vec3(40, 0, 40), NavAgentParams{});
  // Being in the crowd and being on the mesh are separate: the agent gets a valid id even though
  // it cannot walk.
  ASSERT_TRUE(crowd.Contains(id));
  EXPECT_FALSE(crowd.isOnNavMesh(id));
  EXPECT_FALSE(crowd.SetDestination(id, Vec3(0, 0, -5)));
  // A warp onto the mesh brings it back.
  ASSERT_TRUE(crowd.Warp(id, Vec3(0, 0, -5)));
  EXPECT_TRUE(crowd.isOnNavMesh(id));
  EXPECT_TRUE(crowd.SetDestination(id, Vec3(0, 0, -8)));
}

TEST_F(NavCrowdTest, FacingTurnsAtTheAngularSpeed) {
  NavAgentParams p;
  // At 90 degrees a second, half a second turns at most 45 degrees of the 90 needed, and one more
  // second completes the turn.
  p.angularSpeed = 90;
  // High, so the agent gathers speed quickly and the turning rate is what limits its facing.
  p.acceleration = 50;
  const NavAgentId id = crowd.AddAgent(Vec3(-8, 0, -5), p, 0);  // facing +z
  crowd.SetDestination(id, Vec3(8, 0, -5));                     // heading +x, yaw 90
  Run(0.5f);
  EXPECT_GT(crowd.heading(id), 30.0f);
  EXPECT_LE(crowd.heading(id), 45.0f + 1.0f);
  Run(1);
  EXPECT_NEAR(crowd.heading(id), 90.0f, 2.0f);

  crowd.SetDestination(id, Vec3(-8, 0, -5));  // about turn, the short way round wraps past 180
  // The half turn takes two seconds at this rate; the third is slack.
  Run(3);
  EXPECT_NEAR(std::abs(crowd.heading(id)), 90.0f, 2.0f);
  // With the size known to be near 90, the sign settles the direction: facing -x is reported as
  // -90 and not as 270.
  EXPECT_LT(crowd.heading(id), 0.0f);
}

TEST_F(NavCrowdTest, WarpMovesAtOnceAndDropsThePath) {
  const NavAgentId id = crowd.AddAgent(Vec3(-8, 0, -5), NavAgentParams{});
  crowd.SetDestination(id, Vec3(8, 0, -5));
  Run(1);
  ASSERT_GT(Speed(crowd.velocity(id)), 1.0f);

  ASSERT_TRUE(crowd.Warp(id, Vec3(3, 0, 6)));
  EXPECT_LT(Horizontal(crowd.position(id), Vec3(3, 0, 6)), 0.01f);
  EXPECT_EQ(Speed(crowd.velocity(id)), 0.0f);
  EXPECT_FALSE(crowd.hasPath(id));
  // Running on shows that nothing of the old path pulls the agent away again.
  Run(1);
  EXPECT_LT(Horizontal(crowd.position(id), Vec3(3, 0, 6)), 0.01f);

  // A warp to a place off the mesh fails and leaves the agent where it was.
  EXPECT_FALSE(crowd.Warp(id, Vec3(60, 0, 60)));
  EXPECT_LT(Horizontal(crowd.position(id), Vec3(3, 0, 6)), 0.01f);
}

TEST_F(NavCrowdTest, RemovedAgentIdGoesStaleAndCannotTouchItsSuccessor) {
  const NavAgentId old = crowd.AddAgent(Vec3(-8, 0, -5), NavAgentParams{});
  crowd.RemoveAgent(old);
  EXPECT_FALSE(crowd.Contains(old));
  EXPECT_EQ(crowd.agentCount(), 0);
  const NavAgentId next = crowd.AddAgent(Vec3(2, 0, 5), NavAgentParams{});
  EXPECT_EQ(next.slot, old.slot);  // same pool slot, new id
  // An id is more than its slot number; the rest of it tells the new agent from the one that held
  // the slot before.
  EXPECT_NE(next, old);

  EXPECT_FALSE(crowd.SetDestination(old, Vec3(8, 0, 5)));
  EXPECT_FALSE(crowd.Warp(old, Vec3(-3, 0, 5)));
  // Stop and RemoveAgent report nothing for a stale id, so the checks on the successor below show
  // that they had no effect.
  crowd.Stop(old);
  crowd.RemoveAgent(old);
  EXPECT_TRUE(crowd.Contains(next));
  EXPECT_FALSE(crowd.isStopped(next));
  EXPECT_LT(Horizontal(crowd.position(next), Vec3(2, 0, 5)), 0.01f);
  // Reading through a stale id gives the zero vector, not the position of the agent now in the
  // slot.
  EXPECT_EQ(crowd.position(old), Vec3(0.0f));
}

// Content can hand an agent any number; the crowd's queries grow with them
// (a 2^31 radius once made placement search for minutes). Out-of-range and
// non-finite values come back within range and the agent still walks.
TEST_F(NavCrowdTest, OutOfRangeParamsArePulledBackAndTheAgentStillWalks) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    NavAgentParams params;
  };
  // Starts from the defaults and changes only what the case names, so a failure points at those
  // values.
  auto with = [](auto set) {
    NavAgentParams p;
    set(p);
    return p;
  };
  const Case cases[] = {
      {"huge radius", with([](NavAgentParams& p) { p.radius = 2147483648.0f; })},
      {"huge height", with([](NavAgentParams& p) { p.height = 1e30f; })},
      {"NaN radius", with([&](NavAgentParams& p) { p.radius = nan; })},
      {"infinite speed", with([&](NavAgentParams& p) { p.speed = inf; })},
      {"negative everything", with([](NavAgentParams& p) {
         p.radius = -1;
         p.height = -1;
         p.angularSpeed = -90;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh crowd for each case keeps the agents of earlier cases out of its way.
    NavCrowd fresh{*mesh};
    const NavAgentId id = fresh.AddAgent(Vec3(-5, 0, -5), c.params);
    ASSERT_TRUE(fresh.isOnNavMesh(id));
    const NavAgentParams& kept = fresh.params(id);
    for (float v : {kept.radius, kept.height, kept.speed, kept.acceleration, kept.angularSpeed}) {
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_GE(v, 0.0f);
    }
    // The radius of 2147483648 must come back as 1 m or less, and the height of 1e30 as 20 m or
    // less.
    EXPECT_LE(kept.radius, 1.0f);
    EXPECT_LE(kept.height, 20.0f);
    ASSERT_TRUE(fresh.SetDestination(id, Vec3(-5, 0, 5)));
    // Two seconds of steps; half a metre is little to ask but enough to show that the agent really
    // walks with the corrected values.
    for (int i = 0; i < 120; ++i) fresh.Update(kStep);
    EXPECT_GT(Horizontal(fresh.position(id), Vec3(-5, 0, -5)), 0.5f);

    fresh.SetParams(id, c.params);  // a later change is held to the same limits
    EXPECT_EQ(fresh.params(id), kept);
  }
}

TEST_F(NavCrowdTest, CrowdOverAnInvalidMeshRefusesAgents) {
  // A default-constructed mesh holds nothing and is not valid.
  NavMesh empty;
  NavCrowd none(empty);
  EXPECT_FALSE(none.valid());
  // The refusal shows as an invalid id, so callers must check the id they get back.
  EXPECT_FALSE(none.AddAgent(Vec3(0.0f), NavAgentParams{}).valid());
  // Nothing is checked afterwards: an update without a valid mesh only has to return.
  none.Update(kStep);
}

}  // namespace
