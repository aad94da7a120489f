// AudioSource and AudioListener on nodes, driven by the engine's frame loop.
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"

using namespace engine;

namespace {

// Runs a whole engine on a silent device, so that sounds start, advance and end by frame time
// alone, with no audio hardware. A test loads a scene from text, moves time on with Run and then
// looks at the AudioSource or its player.
class AudioComponents : public ::testing::Test {
 protected:
  AudioComponents() : engine_(Engine::Options{}) { InstallAudioServices(engine_, *device, library); }

  // Builds the scene from text, starts it and returns it.
  Scene& Load(const std::string& json) {
    // The engine takes ownership of the scene, so the returned reference is good until another
    // scene is set.
    auto scene = std::make_unique<Scene>("test", 0);
    SceneFileError error;
    EXPECT_TRUE(LoadSceneText(json, "test.json", *scene, &error)) << error.ToString();
    return *engine_.SetScene(std::move(scene));
  }
  // Cuts the time into frames of at most 1/60 s, with a shorter last one: 0.04 s is two full
  // frames and one of about 0.0067 s. The small limit keeps a rounding remainder from adding an
  // extra frame.
  void Run(float seconds) {
    for (; seconds > 1e-6f; seconds -= 1.0f / 60) engine_.Frame(std::min(seconds, 1.0f / 60));
  }
  // The path must name a node that has an AudioSource, as neither lookup is checked.
  AudioSource& SourceAt(const char* path) { return *engine_.activeScene()->Find(path)->GetComponent<AudioSource>(); }

  // The order of these members matters. The engine is handed references to the device and the
  // library, so it is declared last and destroyed first.
  std::unique_ptr<AudioDevice> device = CreateSilentAudioDevice();
  ClipLibrary library;
  Engine engine_;
};

}  // namespace

TEST_F(AudioComponents, FieldsComeFromTheSceneFile) {
  ASSERT_TRUE(ComponentRegistry::Has("AudioSource"));
  ASSERT_TRUE(ComponentRegistry::Has("AudioListener"));
  Load(R"({ "nodes": [ { "name": "Soldier", "components": [
      { "type": "AudioSource", "clip": "Sounds/Step_Dirt2", "loop": true, "playOnAwake": false, "volume": 0.5,
        "pitch": 0.9, "spatialBlend": 1, "minDistance": 2, "maxDistance": 10, "rolloffMode": "Linear" } ] } ] })");
  AudioSource& s = SourceAt("/Soldier");
  EXPECT_EQ(s.clip, "Sounds/Step_Dirt2");
  EXPECT_TRUE(s.loop);
  EXPECT_FALSE(s.playOnAwake);
  EXPECT_EQ(s.rolloffMode, AudioRolloff::Linear);
  Run(1.0f / 60);
  AudioPlayer& p = *s.player();
  EXPECT_EQ(p.volume(), 0.5f);
  EXPECT_EQ(p.pitch(), 0.9f);
  EXPECT_EQ(p.minDistance(), 2.0f);
  EXPECT_EQ(p.maxDistance(), 10.0f);
  EXPECT_EQ(p.rolloff(), AudioRolloff::Linear);
  EXPECT_TRUE(p.loop());
  EXPECT_FALSE(s.isPlaying());
  ASSERT_TRUE(s.clipAsset());
  // The clip path has a folder in front, the synthesiser's name does not; both must lead to the
  // same samples.
  EXPECT_EQ(s.clipAsset()->samples(), SynthesiseClip("Step_Dirt2")->samples());
}

TEST_F(AudioComponents, PlayOnAwakeStartsOnEveryEnableAndDisablingStops) {
  Load(R"({ "nodes": [
      { "name": "Music", "components": [ { "type": "AudioSource", "clip": "Sounds/Beep" } ] },
      { "name": "Start", "components": [ { "type": "AudioSource", "clip": "Sounds/Beep", "playOnAwake": false } ] } ] })");
  AudioSource& music = SourceAt("/Music");
  AudioSource& start = SourceAt("/Start");
  // No frame has run yet: setting the scene is enough to start a source that plays on awake, which
  // is also the default when the file leaves the field out.
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FALSE(start.isPlaying());
  EXPECT_EQ(start.playCount(), 0);

  Run(music.clipAsset()->length() + 0.05f);
  EXPECT_FALSE(music.isPlaying()) << "the frame loop moves the silent clock";

  music.loop = true;
  music.Play();
  Run(1.0f);
  EXPECT_TRUE(music.isPlaying());
  music.node().SetActive(false);
  EXPECT_FALSE(music.isPlaying());
  music.node().SetActive(true);
  EXPECT_TRUE(music.isPlaying());
  // The three starts are the one at load, the explicit Play and the one on being enabled again.
  // Running out and being disabled do not count.
  EXPECT_EQ(music.playCount(), 3);
}

TEST_F(AudioComponents, GameCodeChangesReachTheNextPlay) {
  Load(R"({ "nodes": [ { "name": "Weapon", "components": [ { "type": "AudioSource", "playOnAwake": false } ] } ] })");
  AudioSource& s = SourceAt("/Weapon");
  s.clip = "Sounds/Shot_Pistol";
  s.pitch = 2;  // the game writes the time scale here
  s.Play();
  float length = SynthesiseClip("Shot_Pistol")->length();
  EXPECT_EQ(s.lastPlayedClip()->name(), "Sounds/Shot_Pistol");
  // At pitch 2 the clip takes half its length. This stops 0.05 s before that point and the next
  // run ends 0.05 s after it, so a pitch that was ignored would leave the sound playing.
  Run(length / 2 - 0.05f);
  EXPECT_TRUE(s.isPlaying());
  Run(0.1f);
  EXPECT_FALSE(s.isPlaying());

  s.PlayOneShot("Sounds/Beep", 0.5f);
  // A one-shot counts as a play and becomes the last played clip, although the source's own clip
  // field still names the pistol.
  EXPECT_EQ(s.playCount(), 2);
  EXPECT_EQ(s.lastPlayedClip()->name(), "Sounds/Beep");
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioComponents, EmittersFollowTheirNodesAndTheListenerFollowsTheCamera) {
  Load(R"({ "nodes": [
      { "name": "Rig", "position": [10, 0, 0], "children": [
          { "name": "Camera", "position": [0, 1.5, 0], "rotation": [0, 90, 0], "components": [ { "type": "AudioListener" } ] } ] },
      { "name": "Truck", "position": [0, 0, 5], "children": [
          { "name": "Horn", "position": [1, 0, 0], "components": [
              { "type": "AudioSource", "clip": "Sounds/Beep", "spatialBlend": 1, "playOnAwake": false } ] } ] } ] })");
  Run(1.0f / 60);
  // The rig's x of 10 and the camera's own height of 1.5 add up, so it is the world position that
  // reaches the device and not the local one.
  EXPECT_EQ(device->listenerPosition(), Vec3(10, 1.5f, 0));
  Vec3 facing = Forward(device->listenerRotation());
  // Forward is +Z, and a turn of 90 degrees about Y takes it to +X.
  EXPECT_NEAR(facing.x, 1, 1e-5);
  AudioSource& horn = SourceAt("/Truck/Horn");
  EXPECT_EQ(horn.player()->position(), Vec3(1, 0, 5));

  engine_.activeScene()->Find("/Truck")->SetPosition({0, 0, 20});
  horn.Play();  // placed before it sounds, not a frame later
  // No frame runs between moving the truck and this check, so Play itself must have passed on the
  // new position: the truck's z of 20 plus the horn's x of 1.
  EXPECT_EQ(horn.player()->position(), Vec3(1, 0, 20));
}

TEST_F(AudioComponents, MisuseIsReportedOnceAndStaysSilent) {
  audiotest::LogCapture log;
  Load(R"({ "nodes": [
      { "name": "Panel", "components": [ { "type": "AudioSource", "clip": "Sounds/Fanfare" } ] },
      { "name": "Pool", "active": false, "components": [ { "type": "AudioSource", "clip": "Sounds/Beep", "playOnAwake": false } ] } ] })");
  AudioSource& panel = SourceAt("/Panel");
  panel.Play();
  EXPECT_FALSE(panel.isPlaying());
  EXPECT_EQ(panel.playCount(), 0);
  // The clip was asked for twice, on awake during loading and by the Play above, yet the log has
  // one line.
  EXPECT_EQ(log.Count("\"Sounds/Fanfare\""), 1);

  AudioSource& pooled = SourceAt("/Pool");
  pooled.Play();
  pooled.PlayOneShot("Sounds/Beep");
  EXPECT_FALSE(pooled.isPlaying());
  // Play and PlayOneShot were both refused on the inactive node and share a single report. The
  // refusal does not last: once the node is active, Play works.
  EXPECT_EQ(log.Count("cannot play on /Pool"), 1);
  pooled.node().SetActive(true);
  pooled.Play();
  EXPECT_TRUE(pooled.isPlaying());
}

TEST_F(AudioComponents, ApplicationPauseHoldsSoundThroughTheListener) {
  Load(R"({ "nodes": [
      { "name": "Camera", "components": [ { "type": "AudioListener" } ] },
      { "name": "Music", "components": [ { "type": "AudioSource", "clip": "Sounds/Beep" } ] } ] })");
  engine_.SetApplicationPaused(true);
  EXPECT_TRUE(device->paused());
  // A whole second passes while paused and the beep is still unfinished, yet 0.2 s after resuming
  // it is over. The clip is thus far shorter than the pause, and its clock must have stood still.
  Run(1.0f);
  EXPECT_TRUE(SourceAt("/Music").isPlaying());
  engine_.SetApplicationPaused(false);
  Run(0.2f);
  EXPECT_FALSE(SourceAt("/Music").isPlaying());
}

// Goes through the real mixer but renders into memory, and is skipped with the reason where no
// loopback device can be opened.
TEST(AudioComponentsLoopback, AScenePlaysThroughOpenAL) {
  std::string why;
  auto device = OpenLoopbackAudioDevice(48000, &why);
  if (!device) GTEST_SKIP() << why;
  ClipLibrary library;
  Engine engine{Engine::Options{}};
  InstallAudioServices(engine, *device, library);
  auto scene = std::make_unique<Scene>("test", 0);
  Node* node = scene->CreateNode("Music");
  auto* music = node->AddComponent<AudioSource>();
  music->clip = "Sounds/Music";
  music->loop = true;
  engine.SetScene(std::move(scene));
  ASSERT_TRUE(music->isPlaying());
  // Room for 4800 stereo frames, which at 48000 Hz is 0.1 s, the same time each engine frame below
  // advances.
  std::vector<float> out(2 * 4800);
  double energy = 0;
  for (int i = 0; i < 5; ++i) {
    engine.Frame(0.1f);
    ASSERT_TRUE(device->RenderLoopback(out.data(), 4800));
    for (float v : out) energy += double(v) * v;
  }
  // The mean square over all 48000 values must exceed 0.001, a level of about 0.03 of full scale,
  // so near silence fails.
  EXPECT_GT(energy / (5.0 * out.size()), 1e-3);
  // Drops the scene together with the node and its source. The music pointer is dead from here on,
  // which is why the device is asked instead.
  engine.SetScene(nullptr);
  EXPECT_EQ(device->activeVoiceCount(), 0) << "unloading the scene stops its sounds";
}
