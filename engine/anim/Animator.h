#pragma once
// Plays clips on a node and the nodes below it: by name with a cross-fade,
// or through a controller whose float, int, bool and trigger parameters pick
// the state. Clips come from the SkinnedModel on the same node (a soldier's
// skeletal clips), from `model` (another glTF file's clips) and from the JSON
// clip files in `clips` (a weapon's or a camera's node clips). Events of the
// playing state are sent by name to this node as messages, once each time
// playback passes them, however long the frame.
//
// All bookkeeping is sized when the clips are bound (first play or start);
// evaluating a frame allocates nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
  LONGSHOT_COMPONENT_TYPE(Animator)
 public:
  std::string controller;          // controller file; empty: clips are played by name only
  std::string model;               // glTF file whose clips are added; empty: the SkinnedModel's
  std::vector<std::string> clips;  // JSON clip files
  std::string playOnStart;         // a clip or state to start in ("" : the controller's default)
  float speed = 1;

  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnEnable() override;

  // --- parameters (unknown names are logged once and ignored) ---
  void SetFloat(std::string_view name, float value);
  void SetInt(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Clears every trigger still waiting for its transition but `keep`, so a
  // newer request is not followed by a stale one.
  void ResetTriggers(std::string_view keep = {});
  // The controller in use after binding; null when none is named or its
  // file failed to load (already logged).
  const AnimatorController* LoadedController();
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  bool GetBool(std::string_view name) const;

  // Plays a state of the controller or, failing that, a clip by name,
  // fading from the current pose over `fade` seconds. False (logged) when
  // neither exists; the current pose stays.
  bool Play(std::string_view name, float fade = 0);
  bool CrossFade(std::string_view name, float fade) { return Play(name, fade); }
  bool HasClip(std::string_view name) const;
  // Name of the state (or clip) playing, the fraction played (looping clips
  // count passes: 2.5 is half-way through the third).
  const std::string& currentName() const;
  float normalizedTime() const;
  bool IsPlaying(std::string_view name) const;

  // Advances playback by dt seconds, fires events, writes the pose. The
  // component calls it every LateUpdate; benchmarks and tests call it
  // directly.
  void Evaluate(float dt);

 private:
  struct Param {
    std::string name;
    AnimParamType type;
    float value;
  };
  struct Target {
    Ref<Node> node;
    Vec3 restPosition;
    Quat restRotation;
    Vec3 restScale;
  };
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct BoundClip {
    const AnimationClip* clip;
    std::vector<int> channelTarget;  // per channel: index into targets_, -1 unbound
  };
  // A clip playing, fading in over `fade` seconds.
  struct Layer {
    int clip = -1;   // into bound_
    int state = -1;  // controller state, -1 when played by name
    float time = 0;  // seconds played (unwrapped)
    float speed = 1;
    bool loop = false;
    float fade = 0, faded = 0;
    float weight() const { return fade <= 0 ? 1.0f : std::min(1.0f, faded / fade); }
  };
  static constexpr int kMaxLayers = 4;

  void Bind();
  void StartDefault();
  void AddClips(const std::vector<AnimationClip>& list, const std::string& source);
  int BindTarget(const std::string& path, const std::string& clipName);
  int FindBound(std::string_view name) const;
  Param* FindParam(std::string_view name, const char* setter);
  const Param* FindParam(std::string_view name) const;
  bool StartLayer(int clip, int state, float fade);
  void CheckTransitions();
  bool ConditionsHold(const AnimTransitionDef& t) const;
  void FireEvents(const Layer& layer, float from, float to);
  void SamplePose(const Layer& layer, std::vector<Pose>& out) const;

  bool bound_ = false;
  const AnimatorController* controller_ = nullptr;
  std::vector<BoundClip> boundClips_;
  std::vector<Target> targets_;
  std::vector<Param> params_;
  Layer layers_[kMaxLayers];
  int layerCount_ = 0;
  std::vector<Pose> pose_, scratch_;
  std::vector<std::string> reported_;  // names already logged as unknown
  const std::string* currentName_ = nullptr;
};

}  // namespace engine
