// The scripted-play format on a small scene of its own (tests/data/play_scene): every command and
// expectation in a run that passes, failing runs that point at the right line with what was seen,
// malformed lines, and the trace.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/play/play.h"
#include "platform/random.h"
#include "platform/scene_files.h"
#include "platform/script.h"
#include "platform/script_registry.h"

namespace {

using engine::ObjRef;
using engine::SceneObject;

// Each handler does one thing a play file can see, to the wired target.
class Toy : public engine::Script {
 public:
  ObjRef target;
  // The strings are the names by which scene data refers to the field and the handlers, so a
  // method can be renamed freely, but changing a string breaks its wiring.
  void Bind(engine::Binder& b) override {
    b.Field("target", target);
    b.Handler("Hide", &Toy::Hide);
    b.Handler("Swap", &Toy::Swap);
    b.Handler("Dim", &Toy::Dim);
    b.Handler("Lock", &Toy::Lock);
    b.Handler("Flip", &Toy::Flip);
    b.Handler("Mute", &Toy::Mute);
    b.Handler("Report", &Toy::Report);
    b.Handler("Next", &Toy::Next);
    b.Handler("Leave", &Toy::Leave);
    b.Handler("Remove", &Toy::Remove);
    b.Handler("Say", &Toy::Say);
  }
  // The half-second delay lets a test look on both sides of the event: at 60 frames a second it is
  // 30 frames, so Lamp is still shown after `wait 0.3` (18 frames) and hidden 20 frames later
  // (38).
  void Hide() {
    StartRoutine(0.5f, [this] {
      // The routine runs later, when the target may already have been destroyed.
      if (target) target->SetActive(false);
    });
  }
  void Swap() { target->image->sprite = engine().assets().FindSprite("moon"); }
  void Dim() { target->image->enabled = false; }
  void Lock() { target->button->interactable = false; }
  void Flip() { target->animator->SetBool("open", true); }
  void Mute() { engine().audio().SetMasterVolume(0); }
  // One line carries the screen width, the platform and a random roll, so a single `expect log`
  // checks the effect of three commands. The range must match the one in FirstRoll.
  void Report() {
    engine().Log("width " + std::to_string(int(engine().sceneWidth())) + " android " +
                 (engine().device().IsAndroid() ? "yes" : "no") + " roll " +
                 std::to_string(engine().random().Range(0, 1000000)));
  }
  void Next() { engine().LoadScene("second"); }
  void Leave() { engine().Quit(); }
  void Remove() { engine().Destroy(*target); }
  void Say() { engine().Log("hello from " + target->name()); }
};

class Bell : public engine::Script {
 public:
  engine::AudioRef sound;
  void Bind(engine::Binder& b) override {
    b.Field("sound", sound);
    b.Handler("Ring", &Bell::Ring);
  }
  void Ring() { sound.Play(); }
};

// Follows the pointer while pressed; says where it was let go.
class Piece : public engine::Script {
 public:
  void OnPointerDown() override { held_ = true; }
  void OnPointerUp() override {
    held_ = false;
    engine().Log("dropped " + gameObject().name());
  }
  // Copies the pointer position each frame while held, so a drag carries the piece into the goals'
  // triggers; without this no `reached` line would be logged.
  void Update() override {
    if (!held_) return;
    const engine::Vec2 p = engine().pointerPosition();
    gameObject().SetPosition({p.x, p.y, 0});
  }

 private:
  bool held_ = false;
};

class Goal : public engine::Script {
 public:
  void OnTriggerEnter2D(SceneObject& other) override {
    engine().Log("reached " + gameObject().name() + " by " + other.name());
  }
};

struct Result {
  // 0 when everything held, 1 when an expectation or a tap's target failed, 2 when the play text
  // is malformed or cannot be read.
  int status;
  std::string out;
};

class PlayFormat : public ::testing::Test {
 protected:
  // Fills the registry and the catalogue before loading the manifest through files_, which was
  // built on both. The ASSERT is fatal, so after a failed load googletest skips the test body.
  void SetUp() override {
    registry_.Add<Toy>("Toy");
    registry_.Add<Bell>("Bell");
    registry_.Add<Piece>("Piece");
    registry_.Add<Goal>("Goal");
    assets_.AddSprite({"cup", 80, 80, {}, {}});
    assets_.AddSprite({"sun", 60, 60, {}, {}});
    assets_.AddSprite({"star", 60, 60, {}, {}});
    assets_.AddSprite({"moon", 60, 60, {}, {}});
    assets_.AddClip({"ding", {}, 0.2});
    assets_.AddClip({"hum", {}, 1.0});
    std::string error;
    ASSERT_TRUE(files_.LoadManifest(std::string(LITTLEHOUSE_TEST_DATA) + "/play_scene", &error))
        << error;
  }
  // Plays the text from memory; the file name passed along is only the label that messages put
  // before the line number.
  Result Run(const std::string& text, bool trace = false) {
    std::ostringstream out;
    engine::PlayOptions options;
    options.trace = trace;
    const int status = engine::RunPlayText(text, "format_test.play", assets_, files_, options, out);
    return {status, out.str()};
  }

  // The registry and the catalogue stand before files_, which is constructed from them, because
  // members are built in declaration order.
  engine::ScriptRegistry registry_;
  engine::AssetCatalog assets_;
  engine::SceneFiles files_{registry_, assets_};
};

// Works out what Report will log for a seed, instead of fixing a number in the tests. It holds
// only while Report makes the first draw after the start.
int FirstRoll(uint64_t seed) {
  engine::Random r;
  r.Seed(seed);
  return r.Range(0, 1000000);
}

// The script is split into raw-string pieces so that the computed roll can be put in. It plays as
// one game, so the order of its steps matters: Lamp is hidden early, and its sprite, image, button
// and animation are still examined afterwards, while Piece stays where each drag leaves it and is
// picked up from there for the next goal. `played` holds right after the tap and no longer one
// frame later, whereas `playing` lasts as long as the sound.
TEST_F(PlayFormat, EveryCommandAndExpectationPasses) {
  const std::string roll = std::to_string(FirstRoll(7));
  const Result r = Run(R"(# Comments and blank lines are skipped.

platform android
seed 7
start "home"
expect scene "home"
tap Report
expect log ")" + std::string("width 1920 android yes roll ") +
                       roll + R"("

expect shown Lamp
expect active Lamp/Glow
expect hidden Hidden
expect shown Hidden/Inside          # its own flag: shown, though its parent is not
expect count light 2
tap Hide
wait 0.3
expect shown Lamp
frames 20
expect hidden Lamp
expect count light 1

expect sprite Lamp sun
tap Swap
expect sprite Lamp moon
expect image Lamp on
tap Dim
expect image Lamp off
expect interactable Lamp yes
tap Lock
expect interactable Lamp no
expect anim Lamp open false
tap Flip
expect anim Lamp open true

tap Remove
expect gone Candle

tap match Sample in Board
expect log "hello from Tile2"

expect not played ding
tap Ding
expect played ding
expect playing ding
frames 1
expect not played ding
wait 1
tap Hum
expect played hum
wait 2
expect playing hum
expect not played hum
expect silent ding

drag Piece to Goal
expect log "reached Goal by Piece"
expect log "dropped Piece"
press 1200 500
move Goal2
frames 3
release
expect log "reached Goal2 by Piece"
press Piece
move 1500 800
release
expect log "reached Goal3 by Piece"

expect volume 1
tap Mute
expect volume 0

tap Next
expect scene "second"
expect shown Welcome

# A new start keeps the seed and the platform, and lays out for the new screen.
screen 2400 1080
start "home"
tap Report
expect log ")" + std::string("width 2400 android yes roll ") +
                       roll + R"("
tap Leave
expect quit
)");
  EXPECT_EQ(r.status, 0) << r.out;
  // With tracing off a passing run prints nothing, not even what the game logged.
  EXPECT_EQ(r.out, "");
}

// A 4:3 screen keeps the whole 1920-wide design (letterboxed) rather than lose its sides.
TEST_F(PlayFormat, AScreenOfAnotherShapeAndTheDesktopAreReported) {
  // There is no `seed` line here: the expected roll is that of seed 1, which a run uses by
  // default. The scene name is also given without quotes.
  const Result r = Run(R"(screen 1440 1080
platform desktop
start home
tap Report
expect log "width 1920 android no roll )" +
                       std::to_string(FirstRoll(1)) + "\"\n");
  EXPECT_EQ(r.status, 0) << r.out;
}

struct FailCase {
  const char* label;
  const char* text;  // after `start home` on line 1
  int status;
  int line;
  const char* shown;  // the line as printed
  const char* said;   // what the message says was expected and seen
};

// The first group holds well-formed lines that the running game does not satisfy (status 1), the
// second holds lines rejected as malformed (status 2). The log case is indented in its text but
// not in `shown`, so it also checks that messages drop leading blanks.
const FailCase kFailCases[] = {
    {"shown", "expect hidden Lamp", 1, 2, "expect hidden Lamp", "expected hidden Lamp, saw shown"},
    {"active", "expect active Hidden/Inside", 1, 2, "expect active Hidden/Inside",
     "saw not active in hierarchy"},
    {"count", "frames 1\nexpect count light 5", 1, 3, "expect count light 5",
     "expected 5 active objects tagged 'light', saw 2"},
    {"sprite", "expect sprite Lamp moon", 1, 2, "expect sprite Lamp moon", "saw sun"},
    {"image", "expect image Lamp off", 1, 2, "expect image Lamp off", "saw on"},
    {"interactable", "expect interactable Lamp no", 1, 2, "expect interactable Lamp no", "saw yes"},
    {"anim", "expect anim Lamp open true", 1, 2, "expect anim Lamp open true", "saw false"},
    {"gone", "expect gone Candle", 1, 2, "expect gone Candle", "saw one"},
    {"played", "tap Hum\nexpect played ding", 1, 3, "expect played ding", "saw it did not start"},
    {"not played", "tap Ding\nexpect not played ding", 1, 3, "expect not played ding",
     "saw it started"},
    {"playing", "expect playing hum", 1, 2, "expect playing hum", "saw it is not sounding"},
    {"silent", "tap Hum\nexpect silent hum", 1, 3, "expect silent hum", "saw it is sounding"},
    {"log", "tap Report\n  expect log \"goodbye\"", 1, 3, "expect log \"goodbye\"",
     "saw \"width 1920 android no roll"},
    {"scene", "expect scene \"second\"", 1, 2, "expect scene \"second\"", "saw \"home\""},
    {"volume", "expect volume 0", 1, 2, "expect volume 0", "saw 1"},
    {"quit", "expect quit", 1, 2, "expect quit", "the game still running"},
    {"tap on nothing", "tap Nowhere", 1, 2, "tap Nowhere", "no such object"},
    {"tap on hidden", "tap Hidden/Inside", 1, 2, "tap Hidden/Inside", "it is not active"},
    {"no match", "tap match Lamp in Hidden", 1, 2, "tap match Lamp in Hidden", "saw none"},

    {"unknown command", "jump Lamp", 2, 2, "jump Lamp", "unknown command 'jump'"},
    {"unknown expectation", "expect colour Lamp red", 2, 2, "expect colour Lamp red",
     "unknown expectation 'colour'"},
    {"missing word", "expect shown", 2, 2, "expect shown", "takes 2 words"},
    {"not a number", "wait soon", 2, 2, "wait soon", "'soon' is not a number"},
    {"number with a tail", "frames 3x", 2, 2, "frames 3x", "'3x' is not a whole number"},
    {"bad seed", "seed many", 2, 2, "seed many", "not a seed"},
    {"neither on nor off", "expect image Lamp maybe", 2, 2, "expect image Lamp maybe",
     "neither on nor off"},
    {"unclosed quote", "expect log \"hello", 2, 2, "expect log \"hello", "not closed"},
    {"missing scene", "start \"attic\"", 2, 2, "start \"attic\"", "no scene is named \"attic\""},
    {"bad platform", "platform console", 2, 2, "platform console", "android|desktop"},
};

class PlayFormatFailures : public PlayFormat, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PlayFormatFailures, PointAtTheLineWithWhatWasExpectedAndSeen) {
  const FailCase& c = GetParam();
  // The closing `expect quit` exposes a bad line that is let through: it would then fail in that
  // line's place, with a later line number.
  const Result r = Run(std::string("start home\n") + c.text + "\nexpect quit\n");
  EXPECT_EQ(r.status, c.status) << r.out;
  // rfind from position 0 matches only at the very start, so nothing may be printed ahead of the
  // message. In the first case the output must begin with `format_test.play:2: expect hidden
  // Lamp`, followed by an indented second line.
  EXPECT_EQ(r.out.rfind("format_test.play:" + std::to_string(c.line) + ": " + c.shown + "\n  ", 0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(PlayFormat, PlayFormatFailures, ::testing::ValuesIn(kFailCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                           std::string name;
                           // googletest takes only letters, digits and underscores in a test name,
                           // so `not played` becomes `notplayed`. Labels must stay distinct once
                           // the other characters are dropped.
                           for (const char* p = info.param.label; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST_F(PlayFormat, ACommandBeforeStartIsMalformed) {
  const Result r = Run("tap Lamp\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("format_test.play:1: tap Lamp\n  no scene yet"), std::string::npos) << r.out;
}

TEST_F(PlayFormat, AFileThatCannotBeReadIsMalformed) {
  std::ostringstream out;
  EXPECT_EQ(engine::RunPlayFile("/nonexistent/x.play", assets_, files_, {}, out), 2);
  EXPECT_NE(out.str().find("/nonexistent/x.play: cannot be read"), std::string::npos);
}

// The trace prints, in order and with the game time, what a person would have seen and heard.
TEST_F(PlayFormat, TraceListsEventsWithTheirGameTime) {
  const Result r = Run("start home\ntap Ding\ntap Hide\nwait 1\ntap Report\ntap Leave\n", true);
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // A time with three decimals, two blanks, the event and an optional detail, which `quit` lacks.
  const std::regex shape(
      R"( *\d+\.\d{3}  (show|hide|sound start|sound stop|scene load|log|quit)( .*)?)");
  for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, shape)) << l;
  // Frame n is at n/60 s. The start runs frame 1 and each tap 4 frames, so the click is heard
  // in frame 5 and rings 0.2 s; the hide comes 0.5 s after the tap that ends in frame 9.
  const std::vector<std::string> want = {
      "    0.000  scene load home",
      "    0.083  sound start ding",
      "    0.283  sound stop ding",
      "    0.650  hide Lamp",
      "    1.217  log width 1920 android no roll " + std::to_string(FirstRoll(1)),
      "    1.283  quit"};
  // The hide falls at 9/60 + 0.5 = 0.650 s. `wait 1` takes frames 10 to 69, so Report logs in
  // frame 73 (73/60 = 1.217) and Leave quits in frame 77 (77/60 = 1.283). Changing how many frames
  // a tap takes shifts all but the first of these times.
  EXPECT_EQ(lines, want);
}

TEST_F(PlayFormat, AFailedExpectationStillTracesWhatHappenedBeforeIt) {
  const Result r = Run("start home\ntap Ding\nexpect scene \"second\"\n", true);
  EXPECT_EQ(r.status, 1);
  const size_t sound = r.out.find("sound start ding");
  const size_t failure = r.out.find("format_test.play:3:");
  // These two checks must be fatal: npos is the largest size_t, so a missing failure message would
  // otherwise satisfy the comparison below.
  ASSERT_NE(sound, std::string::npos) << r.out;
  ASSERT_NE(failure, std::string::npos) << r.out;
  EXPECT_LT(sound, failure) << r.out;
}

}  // namespace
