// Bad game data, class by class, as a modder or a broken download would leave it: each row damages
// a fresh copy of the real pictures, scenes and sounds, runs the game's executable on it and checks
// the exit status and the message. Run under the sanitizers too, where a crash fails the row.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The copy the damage is done to: assets/ (sprites, scenes) and sounds/.
struct Copy {
  fs::path root;
  fs::path scene(const std::string& f) const { return root / "assets" / "scenes" / f; }
  fs::path sprite(const std::string& f) const { return root / "assets" / "sprites" / f; }
  fs::path sound(const std::string& f) const { return root / "sounds" / f; }
};

// Every edit must find what it changes, or the row would pass on undamaged data.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string s = Slurp(file);
  const size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << file << " holds no '" << from << "'";
  s.replace(at, from.size(), to);
  Spit(file, s);
}
void ReplaceMatch(const fs::path& file, const std::string& pattern, const std::string& to) {
  const std::string s = Slurp(file);
  ASSERT_TRUE(std::regex_search(s, std::regex(pattern))) << file << " has no match for " << pattern;
  Spit(file,
       std::regex_replace(s, std::regex(pattern), to, std::regex_constants::format_first_only));
}
// Objects added at the top of the kitchen's list (line 7), built when the kitchen opens.
void AddToKitchen(const Copy& c, const std::string& objects) {
  Replace(c.scene("kitchen.yaml"), "\nobjects:\n", "\nobjects:\n" + objects);
}
void Truncate(const fs::path& file) {
  const std::string s = Slurp(file);
  ASSERT_GT(s.size(), 40u);
  Spit(file, s.substr(0, s.size() / 2));
}
void Poke(const fs::path& file, size_t at) {
  std::string s = Slurp(file);
  ASSERT_LT(at, s.size());
  s[at] = static_cast<char>(s[at] ^ 0x5A);
  Spit(file, s);
}
void IntoDirectory(const fs::path& file) {
  fs::remove(file);
  fs::create_directory(file);
}

// 2^n objects from n templates that each use the one before twice.
std::string DoublingTemplates(int n) {
  std::string s = "templates:\n  t0: {object: {name: a}}\n";
  for (int i = 1; i < n; ++i)
    s += "  t" + std::to_string(i) + ": {object: {name: a, children: [{use: t" +
         std::to_string(i - 1) + "}, {use: t" + std::to_string(i - 1) + ", name: b}]}}\n";
  return s;
}

// The same growth from YAML aliases: each seed's children are the previous seed's list, twice.
std::string DoublingAliases(int n) {
  std::string s = "  - {name: Seed0, active: false, children: &l0 [{name: x}]}\n";
  for (int i = 1; i < n; ++i) {
    const std::string prev = "*l" + std::to_string(i - 1);
    s += "  - {name: Seed" + std::to_string(i) + ", active: false, children: &l" +
         std::to_string(i) + " [{name: a, children: " + prev + "}, {name: b, children: " + prev +
         "}]}\n";
  }
  return s;
}

std::string Nested(int depth) {
  std::string s = "  - ";
  for (int i = 0; i < depth; ++i) s += "{name: n, children: [";
  s += "{name: leaf}";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "\n";
}

// A WAV header for a format the game cannot play (4-bit ADPCM), with a little data.
std::string AdpcmWav() {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  const std::string data(100, '\0');
  return "RIFF" + le(36 + 100, 4) + "WAVE" + "fmt " + le(16, 4) + le(2, 2) + le(1, 2) +
         le(22050, 4) + le(11025, 4) + le(1024, 2) + le(4, 2) + "data" + le(100, 4) + data;
}

// Rewrites a PNG's header to claim another size, with its checksum made right again.
void ClaimPngSize(const fs::path& file, uint32_t w, uint32_t h) {
  std::string s = Slurp(file);
  ASSERT_GT(s.size(), 33u);
  for (int i = 0; i < 4; ++i) {
    s[16 + i] = static_cast<char>((w >> (24 - 8 * i)) & 0xFF);
    s[20 + i] = static_cast<char>((h >> (24 - 8 * i)) & 0xFF);
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 12; i < 29; ++i) {
    c ^= static_cast<unsigned char>(s[i]);
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) s[29 + i] = static_cast<char>((c >> (24 - 8 * i)) & 0xFF);
  Spit(file, s);
}

const std::string kLaunch = "start \"Start Scene\"\nframes 3\n";
const std::string kKitchen = "start \"Kitchen Scene\"\n";
const std::string kRoom = "start \"Room Scene\"\n";

struct Damage {
  const char* name;
  std::function<void(const Copy&)> damage;
  std::string play;      // scripted play, or "@FILE" for one under tests/play/damaged/
  const char* expected;  // a fragment of the output
  int status;
};

const Damage kDamages[] = {
    // Files that are not files.
    {"ImportIsADirectory",
     [](const Copy& c) {
       Replace(c.scene("kitchen.yaml"), "imports: [kitchen_parts.yaml]",
               "imports: [kitchen_parts.yaml, /]");
     },
     kLaunch, "kitchen.yaml:5: the import /: cannot be read: not a regular file", 2},
    {"SceneFileIsADirectory", [](const Copy& c) { IntoDirectory(c.scene("room.yaml")); }, kLaunch,
     "room.yaml: cannot be read: not a regular file", 2},
    {"GlyphListIsADirectory", [](const Copy& c) { IntoDirectory(c.sprite("emoji.yaml")); }, kLaunch,
     "emoji.yaml: cannot be read: not a regular file", 2},
    {"ManifestMissing", [](const Copy& c) { fs::remove(c.scene("manifest.yaml")); }, kLaunch,
     "manifest.yaml: cannot be read: no such file", 2},
    // Files too big, scenes that grow without bound.
    {"SceneFileTooBig",
     [](const Copy& c) {
       Spit(c.scene("kitchen.yaml"),
            Slurp(c.scene("kitchen.yaml")) + "#" + std::string(2 << 20, 'x') + "\n");
     },
     kLaunch, "more than the 1048576 allowed", 2},
    {"TemplatesGrowATree",
     [](const Copy& c) {
       Spit(c.scene("boom.yaml"), DoublingTemplates(30));
       Replace(c.scene("kitchen.yaml"), "imports: [kitchen_parts.yaml]",
               "imports: [kitchen_parts.yaml, boom.yaml]");
       AddToKitchen(c, "  - {name: Boom, use: t29}\n");
     },
     kKitchen, "the scene builds more than 20000 objects", 2},
    {"AliasesGrowATree", [](const Copy& c) { AddToKitchen(c, DoublingAliases(30)); }, kKitchen,
     "the scene builds more than 20000 objects", 2},
    {"ObjectsNestTooDeep", [](const Copy& c) { AddToKitchen(c, Nested(70)); }, kKitchen,
     "objects nest more than 64 levels deep", 2},
    {"BracketsNestTooDeep",
     [](const Copy& c) {
       AddToKitchen(c, "  - {name: Deep, children: " + std::string(3000, '[') +
                           std::string(3000, ']') + "}\n");
     },
     kLaunch, "kitchen.yaml:8: nested more than 500 levels deep", 2},
    {"GlyphListNestsTooDeep",
     [](const Copy& c) {
       Spit(c.sprite("emoji-deep.yaml"), "a: " + std::string(3000, '[') + std::string(3000, ']'));
     },
     kLaunch, "emoji-deep.yaml:1: nested more than 500 levels deep", 2},
    {"TemplateChildUsesItsTemplate",
     [](const Copy& c) {
       Spit(c.scene("boom.yaml"), "templates:\n  t: {object: {name: a, children: [{use: t}]}}\n");
       Replace(c.scene("kitchen.yaml"), "imports: [kitchen_parts.yaml]",
               "imports: [kitchen_parts.yaml, boom.yaml]");
       AddToKitchen(c, "  - {name: Boom, use: t}\n");
     },
     kKitchen, "template 't' contains itself", 2},
    // Script wiring the scripts rely on.
    {"HuntWithTooFewCollectibles",
     [](const Copy& c) {
       Replace(c.scene("room.yaml"), "collectibles: [shirt, dress, sock, teddy, tophat]",
               "collectibles: [shirt, dress]");
     },
     kRoom, "field 'collectibles' wants at least 5 entries, has 2", 2},
    {"HuntWithTooFewButtons",
     [](const Copy& c) {
       ReplaceMatch(c.scene("room.yaml"), R"(buttons: \[ClosetCanvas/Item0[^\]]*\])",
                    "buttons: [ClosetCanvas/Item0]");
     },
     kRoom, "field 'buttons' wants at least 5 entries, has 1", 2},
    {"HuntPictureWithoutAnImage",
     [](const Copy& c) {
       Replace(c.scene("room.yaml"), "collectibleImg: ClosetCanvas/Popup/CollectibleImg",
               "collectibleImg: RoomCanvas");
     },
     kRoom, "field 'collectibleImg' wants objects with an image, and 'RoomCanvas' has none", 2},
    // Numbers.
    {"NanSize", [](const Copy& c) { AddToKitchen(c, "  - {name: Bad, size: [.nan, 5]}\n"); },
     kKitchen, "Bad: expected a number from 0 to 100000, got '.nan'", 2},
    {"NegativeSize", [](const Copy& c) { AddToKitchen(c, "  - {name: Bad, size: [-4, 5]}\n"); },
     kKitchen, "Bad: expected a number from 0 to 100000, got '-4'", 2},
    {"InfiniteRotation",
     [](const Copy& c) { AddToKitchen(c, "  - {name: Bad, rotation: .inf}\n"); }, kKitchen,
     "Bad: expected degrees from -3600 to 3600, got '.inf'", 2},
    {"NegativeTween",
     [](const Copy& c) { AddToKitchen(c, "  - {name: Bad, animator: {tween: -1}}\n"); }, kKitchen,
     "Bad: expected seconds from 0 to 60, got '-1'", 2},
    {"LoudVolume",
     [](const Copy& c) { AddToKitchen(c, "  - {name: Bad, audio: {clip: click, volume: 2}}\n"); },
     kKitchen, "Bad: expected a volume from 0 to 1, got '2'", 2},
    // Pictures.
    {"SvgWidthNotANumber",
     [](const Copy& c) {
       ReplaceMatch(c.sprite("blender.svg"), R"(width="[0-9]+")", "width=\".\"");
     },
     kLaunch, "blender.svg: <svg> needs a width and a height in pixels", 2},
    {"SvgWidthHuge",
     [](const Copy& c) {
       ReplaceMatch(c.sprite("blender.svg"), R"(width="[0-9]+")", "width=\"1e300\"");
     },
     kLaunch, "blender.svg: <svg> width and height must be from 1 to 1000000 pixels", 2},
    {"SvgTruncated", [](const Copy& c) { Truncate(c.sprite("blender.svg")); }, kLaunch,
     "blender.svg: not well-formed XML", 2},
    {"PngTruncated", [](const Copy& c) { Truncate(c.sprite("veil.png")); }, kLaunch,
     "veil.png: the PNG is cut short", 2},
    {"PngCorrupt", [](const Copy& c) { Poke(c.sprite("veil.png"), 44); }, kLaunch,
     "veil.png: the PNG's 'IDAT' chunk is damaged (checksum)", 2},
    {"PngTooManyPixels", [](const Copy& c) { ClaimPngSize(c.sprite("veil.png"), 16000, 16000); },
     kLaunch, "veil.png: 16000x16000 pixels, more than the 16777216 a picture may hold", 2},
    // Sounds.
    {"OggTruncated", [](const Copy& c) { Truncate(c.sound("click.ogg")); }, kLaunch,
     "click.ogg: the Ogg stream is cut short", 2},
    {"OggCorrupt", [](const Copy& c) { Poke(c.sound("click.ogg"), 200); }, kLaunch,
     "click.ogg: an Ogg page is damaged (checksum)", 2},
    {"WavInUnknownFormat", [](const Copy& c) { Spit(c.sound("extra.wav"), AdpcmWav()); }, kLaunch,
     "extra.wav: the WAV's format 2 is not PCM", 2},
    {"NotASound", [](const Copy& c) { Spit(c.sound("extra.ogg"), "hello"); }, kLaunch,
     "extra.ogg: neither a WAV nor an Ogg Vorbis file", 2},
    // The hub when a room fails, and when the hub itself fails at launch.
    {"RoomFailsToLoad",
     [](const Copy& c) { AddToKitchen(c, "  - {name: Broken, use: no_such_template}\n"); },
     "@hub_room_fails.play", "", 0},
    {"HubFailsAtLaunch",
     [](const Copy& c) {
       Replace(c.scene("house2.yaml"), "\nobjects:\n",
               "\nobjects:\n  - {name: Broken, use: no_such_template}\n");
     },
     kLaunch, "house2.yaml:6: Broken: no template is named 'no_such_template'", 2},
};

// Rows print by name in gtest's messages.
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

// A fresh copy of the game's data, named after the row.
Copy MakeCopy(const std::string& name) {
  Copy c{fs::temp_directory_path() /
         ("littlehouse-damage-" + std::to_string(getpid()) + "-" + name)};
  fs::remove_all(c.root);
  fs::create_directories(c.root);
  fs::copy(LITTLEHOUSE_ASSETS_DIR, c.root / "assets", fs::copy_options::recursive);
  fs::copy(LITTLEHOUSE_SOUNDS_DIR, c.root / "sounds", fs::copy_options::recursive);
  return c;
}

// The exit status of a shell command, its output in *out.
int RunLogged(const std::string& command, const fs::path& log, std::string* out) {
  const int status = std::system((command + " >'" + log.string() + "' 2>&1").c_str());
  *out = Slurp(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class DamageTest : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override { copy_ = MakeCopy(GetParam().name); }
  void TearDown() override { fs::remove_all(copy_.root); }

  // The game's exit status, its output in *out.
  int Run(const std::string& play, std::string* out) {
    fs::path playFile = copy_.root / "test.play";
    if (play.starts_with("@"))
      playFile = fs::path(LITTLEHOUSE_TEST_PLAY_DIR) / "damaged" / play.substr(1);
    else
      Spit(playFile, play);
    const std::string command =
        std::string("'") + LITTLEHOUSE_EXE + "' --assets '" + (copy_.root / "assets").string() +
        "' --sounds '" + (copy_.root / "sounds").string() + "' --play '" + playFile.string() + "'";
    return RunLogged(command, copy_.root / "out.txt", out);
  }

  Copy copy_;
};

TEST_P(DamageTest, GivesItsMessageAndExitStatus) {
  const Damage& d = GetParam();
  d.damage(copy_);
  ASSERT_FALSE(HasFatalFailure());
  std::string out;
  const int status = Run(d.play, &out);
  EXPECT_EQ(status, d.status) << out;
  EXPECT_NE(out.find(d.expected), std::string::npos) << "expected '" << d.expected << "' in:\n"
                                                     << out;
}

INSTANTIATE_TEST_SUITE_P(Classes, DamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// A child's window reads the pictures and sounds while it opens, and the scene files after the
// title's once the title shows: damaged, it still stops with the message and status of a damaged
// launch. SDL's dummy driver stands in for a display.
TEST(DamageInTheWindow, StopsWithTheMessage) {
  const struct {
    const char* name;
    std::function<void(const Copy&)> damage;
    const char* expected;
  } rows[] = {
      {"WindowOggCorrupt", [](const Copy& c) { Poke(c.sound("click.ogg"), 200); },
       "click.ogg: an Ogg page is damaged (checksum)"},
      {"WindowRoomFileIsADirectory", [](const Copy& c) { IntoDirectory(c.scene("room.yaml")); },
       "room.yaml"},
  };
  for (const auto& row : rows) {
    const Copy c = MakeCopy(row.name);
    row.damage(c);
    std::string out;
    const int status = RunLogged(
        std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 '") + LITTLEHOUSE_EXE +
            "' --assets '" + (c.root / "assets").string() + "' --sounds '" +
            (c.root / "sounds").string() + "' --data '" + (c.root / "record").string() + "'",
        c.root / "out.txt", &out);
    fs::remove_all(c.root);
    EXPECT_EQ(status, 2) << row.name << ":\n" << out;
    EXPECT_NE(out.find(row.expected), std::string::npos) << row.name << ":\n" << out;
  }
}

}  // namespace
