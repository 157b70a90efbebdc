/*
 * Runs a scripted play against a headless engine, line by line, and stops at the first line that
 * is malformed or not fulfilled. SplitPlayLine cuts a line into words, Player::Run carries them
 * out, and trouble travels up as a PlayError, which RunPlayText prints with file and line number
 * and turns into its return value. Commands that let time pass go through Pass, which marks where
 * their events begin; `expect` then compares the state of the engine and the runtime with what the
 * line wants. A `start` line has to come before anything that touches the scene, while `screen`,
 * `platform` and `seed` may precede it.
 */
#include "platform/play/play.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/read_file.h"

namespace engine {
namespace {

// Status 1 means the game was not as the play wanted, including an object to be touched that is
// missing or hidden. Status 2 means the play could not be carried out: a malformed line, a scene
// that does not open, or an error the engine reports.
struct PlayError {
  int status;
  std::string message;
};

const char* KindName(HeardEvent::Kind k) {
  switch (k) {
    case HeardEvent::Kind::kShow:
      return "show";
    case HeardEvent::Kind::kHide:
      return "hide";
    case HeardEvent::Kind::kSoundStart:
      return "sound start";
    case HeardEvent::Kind::kSoundStop:
      return "sound stop";
    case HeardEvent::Kind::kSceneLoad:
      return "scene load";
    case HeardEvent::Kind::kLog:
      return "log";
    case HeardEvent::Kind::kQuit:
      return "quit";
  }
  return "?";
}

// Carries what outlives a single line: the runtime, the engine once started, the seed, and the
// marks into the list of heard events.
class Player {
 public:
  Player(const AssetCatalog& assets, SceneFiles& scenes, const PlayOptions& options,
         std::ostream& out)
      : assets_(assets), scenes_(scenes), options_(options), out_(out) {
    runtime_.BuildScenesInParts(options.scenesInParts);
  }

  void Run(const std::vector<std::string>& w) {
    if (w.empty()) return;
    const std::string& c = w[0];
    if (c == "start") {
      Need(w, 2);
      // A second `start` makes a new engine on the same runtime, so events and log lines heard
      // before stay in their lists, and the player's progress carries over too.
      engine_ = std::make_unique<Engine>(runtime_, assets_, scenes_);
      // Set before the scene opens, so that what happens during the opening can be observed as
      // well.
      engine_->SetObserver(&runtime_);
      engine_->SetProgress(options_.progress ? options_.progress : &progress_);
      // Seeded before OpenScene, so random draws made while the scene opens already follow the
      // seed.
      if (seed_) engine_->random().Seed(*seed_);
      std::string error;
      if (!engine_->OpenScene(w[1], &error)) throw PlayError{2, error};
      // The mark for `expect played` is set here, after the scene has opened, so it covers the
      // events of this first frame.
      Pass([&] { runtime_.Frames(*engine_, 1); });
    } else if (c == "screen") {
      Need(w, 3);
      runtime_.SetScreen(Int(w[1]), Int(w[2]));
    } else if (c == "platform") {
      Need(w, 2);
      if (w[1] != "android" && w[1] != "desktop") throw PlayError{2, "platform android|desktop"};
      runtime_.SetAndroid(w[1] == "android");
    } else if (c == "seed") {
      Need(w, 2);
      // Kept for later `start` lines, and also applied at once to an engine that is already
      // running.
      seed_ = Seed(w[1]);
      if (engine_) engine_->random().Seed(*seed_);
    } else if (c == "tap" && w.size() >= 2 && w[1] == "match") {
      Need(w, 5);
      if (w[3] != "in") throw PlayError{2, "tap match IMAGE in PARENT"};
      // The match is made before the finger goes down, so the tap stays at this point even if the
      // picture changes during the press.
      const Vec2 p = Centre(Matching(w[2], w[4]));
      Tap(p);
    } else if (c == "tap") {
      Need(w, 2);
      Tap(Centre(Shown(w[1])));
    } else if (c == "press" || c == "move") {
      const Vec2 p = w.size() == 3 ? Vec2{Float(w[1]), Float(w[2])} : Centre(Shown(At(w, 1)));
      Pass([&] {
        if (c == "press")
          runtime_.Press(p.x, p.y);
        else
          runtime_.Move(p.x, p.y);
        runtime_.Frames(Eng(), 1);
      });
    } else if (c == "release") {
      Pass([&] {
        // The command names no place: the finger lifts where the engine last had the pointer.
        const Vec2 p = Eng().pointerPosition();
        runtime_.Release(p.x, p.y);
        runtime_.Frames(Eng(), 1);
      });
    } else if (c == "drag") {
      Need(w, 4);
      if (w[2] != "to") throw PlayError{2, "drag PATH to PATH"};
      const Vec2 a = Centre(Shown(w[1]));
      // Only the start must be shown; the target merely has to exist. Both centres are taken
      // before the press, so a target that moves during the drag is not followed.
      const Vec2 b = Centre(Get(w[3]));
      Pass([&] {
        runtime_.Press(a.x, a.y);
        runtime_.Frames(Eng(), 1);
        // Ten even moves, one a frame: from x 100 to x 300 the finger passes 120, 140 and so on,
        // and lands on 300 with the tenth.
        for (int i = 1; i <= 10; ++i) {
          runtime_.Move(a.x + (b.x - a.x) * i / 10, a.y + (b.y - a.y) * i / 10);
          runtime_.Frames(Eng(), 1);
        }
        // Rests over the target for three frames before letting go.
        runtime_.Frames(Eng(), 3);
        runtime_.Release(b.x, b.y);
        runtime_.Frames(Eng(), 1);
      });
    } else if (c == "hold") {
      Need(w, 3);
      const Vec2 p = Centre(Shown(w[1]));
      const float seconds = Float(w[2]);
      Pass([&] {
        runtime_.Press(p.x, p.y);
        runtime_.Frames(Eng(), 1);
        runtime_.Seconds(Eng(), seconds);
        runtime_.Release(p.x, p.y);
        runtime_.Frames(Eng(), 1);
      });
    } else if (c == "wait") {
      Need(w, 2);
      Pass([&] { runtime_.Seconds(Eng(), Float(w[1])); });
    } else if (c == "frames") {
      Need(w, 2);
      Pass([&] { runtime_.Frames(Eng(), Int(w[1])); });
    } else if (c == "expect") {
      Expect(w);
    } else {
      throw PlayError{2, "unknown command '" + c + "'"};
    }
  }

  void PrintTrace() {
    if (!options_.trace) return;
    const auto& heard = runtime_.heard();
    // Continues where the last call stopped, so each event is printed once, under the line that
    // caused it.
    for (; traced_ < heard.size(); ++traced_) {
      const HeardEvent& e = heard[traced_];
      out_ << std::fixed << std::setprecision(3) << std::setw(9) << e.time << "  "
           << KindName(e.kind) << (e.what.empty() ? "" : " ") << e.what << "\n";
    }
  }

 private:
  Engine& Eng() {
    if (!engine_) throw PlayError{2, "no scene yet: the file must begin with 'start \"SCENE\"'"};
    return *engine_;
  }
  static void Need(const std::vector<std::string>& w, size_t n) {
    // `n` counts the command itself, so the message takes one off: Need(w, 4) for `drag` says it
    // takes 3 words, "to" among them.
    if (w.size() != n)
      throw PlayError{2, "'" + w[0] + "' takes " + std::to_string(n - 1) + " words"};
  }
  static const std::string& At(const std::vector<std::string>& w, size_t i) {
    if (w.size() <= i) throw PlayError{2, "'" + w[0] + "' needs more words"};
    return w[i];
  }
  // Numbers must be the whole word: "3x" is a typo, not 3.
  template <class T, class Parse>
  static T Whole(const std::string& s, Parse parse, const std::string& what) {
    // Text without a number and a number out of range make the parser throw; both end in the same
    // message below, as does a word that was only partly used.
    try {
      size_t used = 0;
      const T v = parse(s, &used);
      if (used == s.size()) return v;
    } catch (...) {
    }
    throw PlayError{2, "'" + s + "' is not " + what};
  }
  static int Int(const std::string& s) {
    return Whole<int>(
        s, [](const std::string& t, size_t* used) { return std::stoi(t, used); }, "a whole number");
  }
  static float Float(const std::string& s) {
    return Whole<float>(
        s, [](const std::string& t, size_t* used) { return std::stof(t, used); }, "a number");
  }
  static uint64_t Seed(const std::string& s) {
    const std::string what = "a seed (a whole number from 0)";
    // std::stoull accepts a minus sign and wraps around, turning -1 into 18446744073709551615, so
    // the sign is refused before parsing.
    if (!s.empty() && s[0] == '-') throw PlayError{2, "'" + s + "' is not " + what};
    return Whole<uint64_t>(
        s, [](const std::string& t, size_t* used) { return std::stoull(t, used); }, what);
  }
  // One of two words, else the line is malformed.
  static bool Choice(const std::string& s, const char* yes, const char* no) {
    if (s == yes) return true;
    if (s == no) return false;
    throw PlayError{2, "'" + s + "' is neither " + yes + " nor " + no};
  }
  SceneObject* Find(const std::string& path) { return Eng().Find(path); }
  SceneObject& Get(const std::string& path) {
    SceneObject* o = Find(path);
    if (!o) Fail("an object at '" + path + "'", "no such object in \"" + Eng().sceneName() + "\"");
    return *o;
  }
  SceneObject& Shown(const std::string& path) {
    SceneObject& o = Get(path);
    // Touching needs the object and its parents active, which is stricter than `expect shown`.
    if (!o.activeInHierarchy()) Fail("'" + path + "' shown, to touch it", "it is not active");
    return o;
  }
  static Vec2 Centre(const SceneObject& o) {
    const Rect r = o.WorldRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  const SceneObject& Matching(const std::string& imagePath, const std::string& parentPath) {
    SceneObject& image = Get(imagePath);
    // Without a sprite there is nothing to compare, and the failure message further down reads its
    // name.
    if (!image.image || !image.image->sprite) Fail("'" + imagePath + "' to show a picture", "none");
    const SceneObject* found = FindSameSprite(image, Get(parentPath));
    if (!found)
      Fail("an object showing '" + image.image->sprite->name + "' in '" + parentPath + "'", "none");
    return *found;
  }
  // The finger stays down for three frames, and one more frame runs after it lifts, so the next
  // line sees the result of the release.
  void Tap(Vec2 p) {
    Pass([&] {
      runtime_.Press(p.x, p.y);
      runtime_.Frames(Eng(), 3);
      runtime_.Release(p.x, p.y);
      runtime_.Frames(Eng(), 1);
    });
  }
  // Commands that let time pass; `expect played` looks at what they started.
  template <class F>
  void Pass(F&& f) {
    // Taken before the command runs. `expect` lines do not move it, so several in a row all look
    // at the same command.
    passStart_ = runtime_.heard().size();
    f();
    // An error the engine reports ends the play here with status 2, before a later expectation
    // could fail because of it and hide the cause.
    if (engine_ && !engine_->launchError().empty()) throw PlayError{2, engine_->launchError()};
  }

  // For the game differing from the play, hence status 1; malformed lines throw PlayError with 2
  // directly.
  [[noreturn]] void Fail(const std::string& expected, const std::string& saw) {
    throw PlayError{1, "expected " + expected + ", saw " + saw};
  }

  void Expect(const std::vector<std::string>& w) {
    const std::string what = At(w, 1);
    auto state = [](bool b) { return std::string(b ? "yes" : "no"); };
    if (what == "shown" || what == "hidden" || what == "active") {
      Need(w, 3);
      SceneObject& o = Get(w[2]);
      // `shown` and `hidden` look at the object's own switch, `active` at its parents too. An
      // object switched on under a hidden parent passes `shown` and fails `active`.
      const bool on = what == "active" ? o.activeInHierarchy() : o.activeSelf();
      const bool want = what != "hidden";
      if (on != want)
        Fail(what + " " + w[2], what == "active" ? (on ? "active" : "not active in hierarchy")
                                                 : (on ? "shown" : "hidden"));
    } else if (what == "gone") {
      Need(w, 3);
      // Stricter than `hidden`: a hidden object that can still be found at the path fails here.
      if (Find(w[2])) Fail("no object at '" + w[2] + "'", "one");
    } else if (what == "count") {
      Need(w, 4);
      const size_t n = Eng().FindAllWithTag(w[2]).size();
      if (static_cast<int>(n) != Int(w[3]))
        Fail(w[3] + " active objects tagged '" + w[2] + "'", std::to_string(n));
    } else if (what == "sprite") {
      Need(w, 4);
      SceneObject& o = Get(w[2]);
      const std::string has = o.image && o.image->sprite ? o.image->sprite->name : "(no picture)";
      if (has != w[3]) Fail("sprite " + w[3] + " on '" + w[2] + "'", has);
    } else if (what == "text") {
      Need(w, 4);
      SceneObject& o = Get(w[2]);
      const std::string has = o.text ? "\"" + o.text->text + "\"" : "no text";
      // An object without a text part fails even when the wanted text is empty.
      if (!o.text || o.text->text != w[3]) Fail("text \"" + w[3] + "\" on '" + w[2] + "'", has);
    } else if (what == "image") {
      Need(w, 4);
      SceneObject& o = Get(w[2]);
      if (!o.image) Fail("an image on '" + w[2] + "'", "none");
      if (o.image->enabled != Choice(w[3], "on", "off"))
        Fail("image " + w[3] + " on '" + w[2] + "'", o.image->enabled ? "on" : "off");
    } else if (what == "interactable") {
      Need(w, 4);
      SceneObject& o = Get(w[2]);
      if (!o.button) Fail("a button on '" + w[2] + "'", "none");
      if (o.button->interactable != Choice(w[3], "yes", "no"))
        Fail("interactable " + w[3] + " on '" + w[2] + "'", state(o.button->interactable));
    } else if (what == "anim") {
      Need(w, 5);
      SceneObject& o = Get(w[2]);
      // The parameter must exist first, so a misspelled name is reported as missing and not
      // compared as if it were false.
      if (!o.animator || !o.animator->HasParam(w[3]))
        Fail("an animator parameter '" + w[3] + "' on '" + w[2] + "'", "none");
      const bool v = o.animator->GetBool(w[3]);
      if (v != Choice(w[4], "true", "false"))
        Fail(w[3] + " " + w[4] + " on '" + w[2] + "'", v ? "true" : "false");
    } else if (what == "scene") {
      Need(w, 3);
      if (Eng().sceneName() != w[2])
        Fail("scene \"" + w[2] + "\"", "\"" + Eng().sceneName() + "\"");
    } else if (what == "volume") {
      Need(w, 3);
      const float v = runtime_.MasterVolume();
      if (std::fabs(v - Float(w[2])) > 1e-6f) Fail("volume " + w[2], std::to_string(int(v)));
    } else if (what == "played" || (what == "not" && w.size() == 4 && w[2] == "played")) {
      // In `expect not played CLIP` the clip is the fourth word, in `expect played CLIP` the
      // third.
      const bool wanted = what == "played";
      const std::string& clip = wanted ? At(w, 2) : w[3];
      bool started = false;
      const auto& heard = runtime_.heard();
      // Only sounds started since the last command that let time pass count, whether or not they
      // still sound.
      for (size_t i = passStart_; i < heard.size(); ++i)
        started =
            started || (heard[i].kind == HeardEvent::Kind::kSoundStart && heard[i].what == clip);
      if (started != wanted)
        Fail(std::string(wanted ? "" : "not ") + "played " + clip,
             started ? "it started" : "it did not start");
    } else if (what == "playing") {
      Need(w, 3);
      // Asks about this moment, unlike `played`: a clip that has started and already ended fails
      // here.
      if (!runtime_.IsClipPlaying(w[2])) Fail("playing " + w[2], "it is not sounding");
    } else if (what == "silent") {
      Need(w, 3);
      if (runtime_.IsClipPlaying(w[2])) Fail("silent " + w[2], "it is sounding");
    } else if (what == "log") {
      // `expect log "LINE"` or `expect log containing "TEXT"` (for lines naming a file's path).
      const bool part = w.size() == 4 && w[2] == "containing";
      // Only the four-word form is a search within a line; `expect log containing` looks for a
      // line that reads exactly "containing".
      Need(w, part ? 4 : 3);
      const std::string& want = part ? w[3] : w[2];
      bool found = false;
      // Searches the log lines of the whole run, not just those since the last command.
      for (const std::string& l : runtime_.logLines())
        found = found || (part ? l.find(want) != std::string::npos : l == want);
      if (!found) {
        std::string all;
        for (const std::string& l : runtime_.logLines())
          all += (all.empty() ? "\"" : ", \"") + l + "\"";
        Fail("log \"" + want + "\"", all.empty() ? "no log lines" : all);
      }
    } else if (what == "quit") {
      Need(w, 2);
      if (!Eng().quitRequested()) Fail("quit", "the game still running");
    } else if (what == "running") {
      Need(w, 2);
      if (Eng().quitRequested()) Fail("the game still running", "it quit");
    } else {
      throw PlayError{2, "unknown expectation '" + what + "'"};
    }
  }

  const AssetCatalog& assets_;
  SceneFiles& scenes_;
  const PlayOptions& options_;
  std::ostream& out_;
  // Declared before `engine_`, as is `progress_`: members are destroyed in reverse order, so the
  // engine, which was given both, goes first.
  HeadlessRuntime runtime_;
  Progress progress_;
  std::unique_ptr<Engine> engine_;
  std::optional<uint64_t> seed_;
  size_t passStart_ = 0;
  // How many heard events the trace has already printed.
  size_t traced_ = 0;
};

}  // namespace

// Splits at white space; quotes keep a word with spaces together, so `tap "Menu/Play Button" # go`
// gives two words. A quote or # counts only where a word begins: a#b stays one word, and "" gives
// an empty one. Returns false on an unclosed quote, with the words before it left in the list.
bool SplitPlayLine(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  for (size_t i = 0; i < line.size();) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == '#') {
      break;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      words->push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
      words->push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

int RunPlayText(const std::string& text, const std::string& fileName, const AssetCatalog& assets,
                SceneFiles& scenes, const PlayOptions& options, std::ostream& out) {
  Player player(assets, scenes, options, out);
  std::istringstream in(text);
  std::string line;
  // Blank lines and comments are counted too, so the number matches the line in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    try {
      std::vector<std::string> words;
      if (!SplitPlayLine(line, &words)) throw PlayError{2, "a quote is not closed"};
      player.Run(words);
      player.PrintTrace();
    } catch (const PlayError& e) {
      // The trace goes out before the message, so the events that led up to the failure stand
      // above it.
      player.PrintTrace();
      // The line is shown without its indentation; the check for npos is there because substr
      // would throw when given that position.
      out << fileName << ":" << number << ": "
          << line.substr(line.find_first_not_of(" \t") == std::string::npos
                             ? 0
                             : line.find_first_not_of(" \t"))
          << "\n  " << e.message << "\n";
      return e.status;
    }
  }
  return 0;
}

int RunPlayFile(const std::string& file, const AssetCatalog& assets, SceneFiles& scenes,
                const PlayOptions& options, std::ostream& out) {
  const FileText text = ReadFile(file, kMaxPlayFileBytes);
  // A file that cannot be read returns 2, like a malformed line, which leaves 1 for a game that
  // did not do what the play expected.
  if (!text) {
    out << text.error << "\n";
    return 2;
  }
  return RunPlayText(text.bytes, file, assets, scenes, options, out);
}

}  // namespace engine
