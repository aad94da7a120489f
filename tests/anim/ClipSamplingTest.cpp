/*
 * Checks animation curves at two levels: the value one channel gives at a given time, and the
 * reading of whole clips from JSON. The sampling cases are a table run through one parameterised
 * test, each with a hand-built channel, a time and the expected vector. The JSON tests parse text
 * held in the source, then look at the resulting clips or at the error message.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/anim/AnimationClip.h"

using namespace engine;

namespace {

// Linear and Step channels take one value per time. CubicSpline takes three, in the order incoming
// tangent, value, outgoing tangent, so two keys need six entries.
AnimationChannel Channel(ChannelProperty p, Interpolation i, std::vector<float> t, std::vector<Vec4> v) {
  AnimationChannel c;
  c.property = p;
  c.interpolation = i;
  c.times = std::move(t);
  c.values = std::move(v);
  return c;
}

// Channels store a rotation as x, y, z, w, while the Quat constructor takes w first; mixing up the
// two orders gives a different rotation.
Vec4 Q(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }

struct SampleCase {
  const char* name;
  AnimationChannel channel;
  float t;
  Vec4 expected;
};

class Sampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Sampling, GivesTheCurveValue) {
  const SampleCase& c = GetParam();
  const Vec4 v = c.channel.Sample(c.t);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-4f) << c.name << " component " << i;
}

const Quat kYaw90 = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
const Quat kYaw45 = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));

// The cubic case by numbers: at t = 0.25 the weight is 3 * 0.0625 - 2 * 0.015625 = 0.15625, so
// going from 0 to 8 gives 1.25. The step case samples at 1.99, just short of the key at 2, and
// must still give the value of the key at 1.
INSTANTIATE_TEST_SUITE_P(
    Curves, Sampling,
    ::testing::Values(
        SampleCase{"linear midway", Channel(ChannelProperty::Position, Interpolation::Linear, {0, 2}, {Vec4(0), Vec4(4, 2, -2, 0)}), 1, Vec4(2, 1, -1, 0)},
        SampleCase{"before the first key", Channel(ChannelProperty::Position, Interpolation::Linear, {1, 2}, {Vec4(3), Vec4(5)}), 0, Vec4(3)},
        SampleCase{"after the last key", Channel(ChannelProperty::Position, Interpolation::Linear, {1, 2}, {Vec4(3), Vec4(5)}), 9, Vec4(5)},
        SampleCase{"step holds", Channel(ChannelProperty::Position, Interpolation::Step, {0, 1, 2}, {Vec4(0), Vec4(1), Vec4(2)}), 1.99f, Vec4(1)},
        SampleCase{"rotation slerps", Channel(ChannelProperty::Rotation, Interpolation::Linear, {0, 1}, {Q(Quat(1, 0, 0, 0)), Q(kYaw90)}), 0.5f, Q(kYaw45)},
        // The same rotation stored with the opposite sign still turns the short way.
        SampleCase{"rotation short way", Channel(ChannelProperty::Rotation, Interpolation::Linear, {0, 1}, {Q(Quat(1, 0, 0, 0)), -Q(kYaw90)}), 0.5f, Q(kYaw45)},
        // Hermite with zero tangents: smoothstep between the values.
        SampleCase{"cubic spline", Channel(ChannelProperty::Position, Interpolation::CubicSpline, {0, 1}, {Vec4(0), Vec4(0), Vec4(0), Vec4(0), Vec4(8), Vec4(0)}), 0.25f, Vec4(8 * 0.15625f)}),
    [](const auto& info) {
      // GoogleTest does not accept spaces in the names of parameterised tests, so they become
      // underscores.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(ClipJson, ReadsChannelsEventsAndEulerOrQuaternionKeys) {
  std::vector<AnimationClip> clips;
  std::string error;
  // A rotation key with three numbers after its time is Euler angles in degrees; one with four is
  // a quaternion. Both forms may stand in the same channel.
  ASSERT_TRUE(ParseClipsJson(R"({ "clips": [ { "name": "Switch", "loop": true,
      "channels": [ { "target": "Pivot/Gun", "property": "position", "keys": [[0, 0, 0, 0], [0.5, 0, -0.3, 0]] },
                    { "target": "", "property": "rotation", "keys": [[0, 0, 90, 0], [1, 0, 0, 0, 1]] } ],
      "events": [ { "time": 0.8, "function": "Ready" }, { "time": 0.2, "function": "CamSwitch", "arg": 2 } ] } ] })",
                             "Weapon.json", clips, &error))
      << error;
  ASSERT_EQ(clips.size(), 1u);
  const AnimationClip& c = clips[0];
  EXPECT_TRUE(c.loop);
  // The position keys end at 0.5, the later event is at 0.8 and the rotation keys end at 1, so the
  // length is 1.
  EXPECT_FLOAT_EQ(c.length, 1.0f);  // the last key or event
  ASSERT_EQ(c.events.size(), 2u);
  EXPECT_EQ(c.events[0].function, "CamSwitch");  // sorted by time
  // std::get throws unless the argument was stored as an int, so this also checks the type chosen
  // for a whole number.
  EXPECT_EQ(std::get<int>(c.events[0].arg), 2);
  const Vec4 r = c.channels[1].Sample(0);
  EXPECT_NEAR(glm::angle(Quat(r.w, r.x, r.y, r.z)), glm::radians(90.0f), 1e-4f);
}

// Each fragment holds the place as a path with indices counted from 0: "keys.1" is the second key,
// whose time 0 comes after a time of 1.
TEST(ClipJson, BrokenDocumentsNameTheFileAndThePlace) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"{ not json", "Bad.json: document"},
      {R"({ "clips": [ { "channels": [] } ] })", "needs a \"name\""},
      {R"({ "clips": [ { "name": "A", "channels": [ { "property": "colour", "keys": [[0,0,0,0]] } ] } ] })",
       "clip \"A\".channels.0.property"},
      {R"({ "clips": [ { "name": "A", "channels": [ { "keys": [[1,0,0,0],[0,0,0,0]] } ] } ] })",
       "clip \"A\".channels.0.keys.1: key times must not go backwards"},
      {R"({ "clips": [ { "name": "A", "events": [ { "time": 1 } ] } ] })", "clip \"A\".events.0"},
  };
  for (const Case& c : cases) {
    std::vector<AnimationClip> clips;
    std::string error;
    EXPECT_FALSE(ParseClipsJson(c.text, "Bad.json", clips, &error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

}  // namespace
