#pragma once
// Keyframed transforms. A clip is a set of channels, each driving one
// property (position, rotation or scale) of one target node named by a path
// relative to the animated node ("" is the node itself, "Pivot/Gun", or a
// bone's name, which is found anywhere below), plus events: a function name
// sent as a message to the animated node when playback passes its time.
//
// The same clip type serves a weapon's node clips from JSON and a soldier's
// skeletal clips from glTF; sampling never allocates.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Message.h"

namespace engine {

enum class ChannelProperty { Position, Rotation, Scale };
enum class Interpolation { Step, Linear, CubicSpline };

struct AnimationChannel {
  std::string target;  // node path relative to the animated node
  ChannelProperty property = ChannelProperty::Position;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;  // ascending seconds
  // One value per key (xyz, or a quaternion as x y z w). Cubic splines keep
  // three per key, as glTF does: in-tangent, value, out-tangent.
  std::vector<Vec4> values;

  // The value at time t (clamped to the keys).
  Vec4 Sample(float t) const;
};

struct AnimationEvent {
  float time = 0;
  std::string function;
  MessageArg arg;
};

struct AnimationClip {
  std::string name;
  float length = 0;  // seconds; the last key's time unless the file says more
  bool loop = false;
  std::vector<AnimationChannel> channels;
  std::vector<AnimationEvent> events;  // sorted by time

  // Finishes loading: sorts events, derives a missing length.
  void Finish();
};

// Parses the small JSON clip format (see content/anim/README.md); `file`
// names the document in messages. Returns false with a message naming the
// file and the clip or field.
bool ParseClipsJson(const std::string& text, const std::string& file, std::vector<AnimationClip>& out,
                    std::string* error);

}  // namespace engine
