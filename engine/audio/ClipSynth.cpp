/*
 * Turns a clip name into a synthesised clip by looking it up in one constant table, where each row
 * pairs a name with a function that builds the sound. A request first loses its optional prefix,
 * then is matched either whole or as a stem plus a variant number, and the row's function is
 * called with the name the caller gave. Listing the built-in names walks the same table, so a new
 * row is both found and listed without further changes. The table is constant and no clip is kept
 * between calls, so the functions share no changing state.
 */
#include "engine/audio/ClipSynth.h"

#include <charconv>

#include "engine/audio/ClipRecipes.h"

namespace engine {

namespace {

using namespace recipes;

// One table row. The function pointer can only hold a lambda without captures, so whatever a
// recipe needs beyond the clip name, such as a gun tone or a surface, has to be a constant written
// into the lambda's body.
struct Recipe {
  // Must not end in a digit when variants is above zero, because FindRecipe strips trailing digits
  // before comparing: "Step21" becomes the stem "Step", which would not match a row called
  // "Step2".
  const char* name;
  int variants;  // 0: the name alone; N: name1 .. nameN
  // Receives the full name with any variant number still on it, so one row can build different
  // clips for "Taunt1" and "Taunt2".
  AudioClipPtr (*make)(const std::string& name);
};

// Gun tones: length, body low-pass, body decay, thump, echo tail.
constexpr GunTone kPistol{0.25f, 3500, 0.04f, 120, 0.25f};
// Gunshot makes the clip as long as length plus tail, here 0.4 + 0.4 = 0.8 seconds, and scales the
// low-pass by a random 0.95 to 1.05, so 2500 lands between 2375 and 2625.
constexpr GunTone kRifle{0.4f, 2500, 0.06f, 90, 0.4f};
constexpr GunTone kSmg{0.18f, 4000, 0.03f, 140, 0.2f};
constexpr GunTone kShotgun{0.6f, 1800, 0.09f, 70, 0.5f};
// The longest of the set at 0.9 + 0.9 = 1.8 seconds, with the lowest thump: Gunshot lets it fall
// from 60 to 24.
constexpr GunTone kSniper{0.9f, 2200, 0.08f, 60, 0.9f};
constexpr GunTone kNpcRifle{0.35f, 2700, 0.05f, 100, 0.35f};
constexpr GunTone kMarksman{0.5f, 2800, 0.06f, 85, 0.5f};
constexpr GunTone kCarbine{0.3f, 3000, 0.045f, 110, 0.3f};
// The shortest at 0.14 + 0.16 = 0.30 seconds. Its body is shorter than the fixed 0.2 second thump
// in Gunshot, so it is the tail that makes the clip long enough to hold the thump.
constexpr GunTone kSmgLight{0.14f, 4800, 0.025f, 160, 0.16f};

// Names are compared exactly and by case, so "HeadShot" (a voice) and "HitHeadshot" (a marker) are
// separate rows. Keep them unique: FindRecipe returns the first row that fits, so a second row
// with the same name and count would be listed but not reached. Apart from that, row order only
// sets the order of BuiltInClipNames.
const Recipe kRecipes[] = {
    {"MissionStart", 0, [](const std::string& n) { return MissionStart(n); }},
    {"MissionSuccess", 0, [](const std::string& n) { return MissionSuccess(n); }},
    {"MissionFail", 0, [](const std::string& n) { return MissionFail(n); }},
    {"Click", 0, [](const std::string& n) { return ButtonClick(n); }},
    {"Beep", 0, [](const std::string& n) { return CountBeep(n); }},
    {"Music", 0, [](const std::string& n) { return MusicLoop(n); }},

    {"PainLittle", 0, [](const std::string& n) { return Voice(n, Cry::PainLittle); }},
    {"PainBig", 0, [](const std::string& n) { return Voice(n, Cry::PainBig); }},
    {"PainDrown", 0, [](const std::string& n) { return Voice(n, Cry::PainDrown); }},
    {"Die", 0, [](const std::string& n) { return Voice(n, Cry::Die); }},
    {"DieDrown", 0, [](const std::string& n) { return Voice(n, Cry::DieDrown); }},
    {"Jump", 0, [](const std::string& n) { return Voice(n, Cry::Jump); }},
    {"Gasp", 0, [](const std::string& n) { return Gasp(n); }},
    {"CatchBreath", 0, [](const std::string& n) { return CatchBreath(n); }},
    {"HitMarker", 0, [](const std::string& n) { return HitMarker(n); }},
    {"BulletTimeEnter", 0, [](const std::string& n) { return BulletTime(n, true); }},
    {"BulletTimeExit", 0, [](const std::string& n) { return BulletTime(n, false); }},
    {"Block", 0, [](const std::string& n) { return BlockClang(n); }},
    {"Splash", 0, [](const std::string& n) { return Splash(n); }},

    {"Step_Dirt", 4, [](const std::string& n) { return Footstep(n, Surface::Dirt, false); }},
    {"Step_Stone", 4, [](const std::string& n) { return Footstep(n, Surface::Stone, false); }},
    {"Step_Grass", 4, [](const std::string& n) { return Footstep(n, Surface::Grass, false); }},
    {"Step_Gravel", 4, [](const std::string& n) { return Footstep(n, Surface::Gravel, false); }},
    {"Step_Sand", 4, [](const std::string& n) { return Footstep(n, Surface::Sand, false); }},
    {"Step_Default", 4, [](const std::string& n) { return Footstep(n, Surface::Default, false); }},
    {"Step_Wood", 4, [](const std::string& n) { return Footstep(n, Surface::Wood, false); }},
    {"Step_Metal", 4, [](const std::string& n) { return Footstep(n, Surface::Metal, false); }},
    {"Step_Water", 4, [](const std::string& n) { return Footstep(n, Surface::Water, false); }},
    {"Step_Climb", 4, [](const std::string& n) { return Footstep(n, Surface::Climb, false); }},
    {"Step_Prone", 2, [](const std::string& n) { return Footstep(n, Surface::Prone, false); }},
    {"StepLoop_Walk", 0, [](const std::string& n) { return StepLoop(n, Surface::Dirt, 1.9f, 1.0f); }},
    {"StepLoop_Run", 0, [](const std::string& n) { return StepLoop(n, Surface::Dirt, 2.8f, 1.0f); }},
    {"StepLoop_Crouch", 0, [](const std::string& n) { return StepLoop(n, Surface::Dirt, 1.2f, 0.6f); }},
    {"StepLoop_Climb", 0, [](const std::string& n) { return StepLoop(n, Surface::Climb, 1.6f, 0.8f); }},
    {"FoliageRustle", 2, [](const std::string& n) { return FoliageRustle(n); }},
    {"Land_Dirt", 0, [](const std::string& n) { return Footstep(n, Surface::Dirt, true); }},
    {"Land_Stone", 0, [](const std::string& n) { return Footstep(n, Surface::Stone, true); }},
    {"Land_Wood", 0, [](const std::string& n) { return Footstep(n, Surface::Wood, true); }},
    {"Land_Metal", 0, [](const std::string& n) { return Footstep(n, Surface::Metal, true); }},
    {"Land_Water", 0, [](const std::string& n) { return Footstep(n, Surface::Water, true); }},

    {"Shot_Pistol", 0, [](const std::string& n) { return Gunshot(n, kPistol); }},
    {"Shot_Rifle", 0, [](const std::string& n) { return Gunshot(n, kRifle); }},
    {"Shot_SMG", 0, [](const std::string& n) { return Gunshot(n, kSmg); }},
    {"Shot_Shotgun", 0, [](const std::string& n) { return Gunshot(n, kShotgun); }},
    {"Shot_Sniper", 0, [](const std::string& n) { return Gunshot(n, kSniper); }},
    {"Shot_NPC", 0, [](const std::string& n) { return Gunshot(n, kNpcRifle); }},
    {"Shot_Marksman", 0, [](const std::string& n) { return Gunshot(n, kMarksman); }},
    {"Shot_Carbine", 0, [](const std::string& n) { return Gunshot(n, kCarbine); }},
    {"Shot_SMGLight", 0, [](const std::string& n) { return Gunshot(n, kSmgLight); }},
    {"KnifeSwish", 0, [](const std::string& n) { return KnifeSwish(n); }},
    {"GrenadePin", 0, [](const std::string& n) { return GrenadePin(n); }},
    {"HitKill", 0, [](const std::string& n) { return KillMarker(n); }},
    {"HitHeadshot", 0, [](const std::string& n) { return HeadshotMarker(n); }},
    {"MeleeSwing", 0, [](const std::string& n) { return MeleeSwing(n); }},
    {"Reload", 0, [](const std::string& n) { return MagazineReload(n); }},
    {"ReloadShell", 0, [](const std::string& n) { return ShellReload(n); }},
    {"ReloadLast", 0, [](const std::string& n) { return ReloadClose(n); }},
    {"Empty", 0, [](const std::string& n) { return DryFire(n); }},
    {"SightsUp", 0, [](const std::string& n) { return Sights(n, true); }},
    {"SightsDown", 0, [](const std::string& n) { return Sights(n, false); }},
    {"WeaponSwitch", 0, [](const std::string& n) { return WeaponSwitch(n); }},
    {"WeaponReady", 0, [](const std::string& n) { return WeaponReady(n); }},
    {"Pull", 0, [](const std::string& n) { return BowPull(n); }},

    {"Impact_Default", 3, [](const std::string& n) { return BulletImpact(n, Surface::Default); }},
    {"Impact_Metal", 3, [](const std::string& n) { return BulletImpact(n, Surface::Metal); }},
    {"Impact_Wood", 3, [](const std::string& n) { return BulletImpact(n, Surface::Wood); }},
    {"Impact_Stone", 3, [](const std::string& n) { return BulletImpact(n, Surface::Stone); }},
    {"Impact_Glass", 3, [](const std::string& n) { return BulletImpact(n, Surface::Glass); }},
    {"Impact_Flesh", 3, [](const std::string& n) { return BulletImpact(n, Surface::Flesh); }},
    {"Impact_Water", 3, [](const std::string& n) { return BulletImpact(n, Surface::Water); }},
    {"ImpactMelee_Default", 0, [](const std::string& n) { return MeleeImpact(n, Surface::Default); }},
    {"ImpactMelee_Metal", 0, [](const std::string& n) { return MeleeImpact(n, Surface::Metal); }},
    {"ImpactMelee_Wood", 0, [](const std::string& n) { return MeleeImpact(n, Surface::Wood); }},
    {"ImpactMelee_Flesh", 0, [](const std::string& n) { return MeleeImpact(n, Surface::Flesh); }},

    {"Explosion", 0, [](const std::string& n) { return Explosion(n); }},
    {"MineBeep", 0, [](const std::string& n) { return MineBeep(n); }},
    {"Break_Glass", 0, [](const std::string& n) { return Shatter(n); }},
    {"Break_Wood", 0, [](const std::string& n) { return Splinter(n); }},

    {"NpcDie", 2, [](const std::string& n) { return Voice(n, Cry::NpcDie); }},
    {"HeadShot", 0, [](const std::string& n) { return Voice(n, Cry::HeadShot); }},
    {"Taunt", 3, [](const std::string& n) { return Babble(n, Speech::Taunt); }},
    {"Alert", 2, [](const std::string& n) { return Babble(n, Speech::Alert); }},
    {"Follow", 2, [](const std::string& n) { return Babble(n, Speech::Order); }},
    {"Stay", 2, [](const std::string& n) { return Babble(n, Speech::Order); }},
    {"MoveTo", 2, [](const std::string& n) { return Babble(n, Speech::Order); }},
    {"Joke", 2, [](const std::string& n) { return Babble(n, Speech::Joke); }},
};

// "Step_Dirt3" -> the Step_Dirt recipe when it has at least 3 variants.
const Recipe* FindRecipe(std::string_view key) {
  // Walks back from the end to the first of the trailing digits: "Step_Dirt3" gives 9. A key
  // without trailing digits leaves this at key.size(), and an empty key leaves it at 0.
  size_t digits = key.size();
  while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
  std::string_view stem = key.substr(0, digits);
  int variant = 0;
  // A number too large for int makes from_chars report an error and leave variant at 0, which the
  // range test below refuses. Nothing throws, so arbitrary names can be passed in.
  if (digits < key.size()) std::from_chars(key.data() + digits, key.data() + key.size(), variant);
  for (const Recipe& r : kRecipes) {
    // Rows without variants compare the whole key, so "Click1" is not taken for "Click". Numbered
    // rows need a number in range: "Step_Prone2" matches, while "Step_Prone" (variant 0) and
    // "Step_Prone3" do not.
    if (r.variants == 0 ? key == r.name : (stem == r.name && variant >= 1 && variant <= r.variants)) return &r;
  }
  return nullptr;
}

}  // namespace

// The result is a view into the caller's characters, so it must not outlive them. The prefix is
// matched by case and removed once only: "Sounds/Sounds/Click" becomes "Sounds/Click", which no
// recipe has.
std::string_view ClipResourceKey(std::string_view name) {
  constexpr std::string_view kPrefix = "Sounds/";
  return name.starts_with(kPrefix) ? name.substr(kPrefix.size()) : name;
}

AudioClipPtr SynthesiseClip(std::string_view name) {
  const Recipe* recipe = FindRecipe(ClipResourceKey(name));
  if (!recipe) return nullptr;
  // The lookup used the stripped key, but the recipe gets the name as given rather than the row's
  // stem. The combat recipes seed their random generator from it, which is how "Impact_Metal1" and
  // "Impact_Metal2" can differ although they run the same code.
  return recipe->make(std::string(name));
}

// Names come out in table order, with the variants of a row next to each other.
std::vector<std::string> BuiltInClipNames() {
  std::vector<std::string> names;
  for (const Recipe& r : kRecipes) {
    if (r.variants == 0) names.emplace_back(r.name);
    // Does nothing for a row with variants 0, since 1 is already past the end. "Step_Prone" with 2
    // adds "Step_Prone1" and "Step_Prone2" but not the bare stem, which FindRecipe would refuse.
    for (int v = 1; v <= r.variants; ++v) names.push_back(std::string(r.name) + std::to_string(v));
  }
  return names;
}

}  // namespace engine
