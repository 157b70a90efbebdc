/*
 * Reads checked values out of parsed YAML. Text goes from a node through Str, which has Substitute
 * fill in the template parameters; the number, pair and colour readers add checks of shape and
 * range on top. A value that cannot be used ends in Fail, which throws a LoadError naming the
 * file, the line and the object's path. ParseSceneText, the step before all this, reports through
 * its return value and an error string instead.
 */
#include "platform/scene_yaml.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/scene_files.h"
#include "platform/yaml_text.h"

namespace engine::scene_yaml {

std::string Where(const std::string& file, const YAML::Node& node, const std::string& path) {
  std::string s = file;
  if (node.IsDefined() && node.Mark().line >= 0) {
    s += ':';
    s += std::to_string(node.Mark().line + 1);
  }
  s += ": ";
  if (!path.empty()) s += path + ": ";
  return s;
}

void Fail(const SceneDocument& doc, const YAML::Node& node, const std::string& path,
          const std::string& what) {
  throw LoadError{Where(doc.file, node, path) + what};
}

YAML::Node Key(const YAML::Node& map, std::string_view key) {
  if (!map.IsMap()) return map[std::string(key)];
  for (const auto& kv : map)
    if (kv.first.IsScalar() && kv.first.Scalar() == key) return kv.second;
  // A node that is not there, as operator[] gives (only the key its messages would name differs).
  static const YAML::Node none;
  static const YAML::Node missing = none["?"];
  return missing;
}

YAML::Node UnknownKey(const YAML::Node& map, std::initializer_list<std::string_view> known) {
  for (const auto& kv : map) {
    bool ok = false;
    for (std::string_view key : known) ok = ok || kv.first.Scalar() == key;
    // Returns the key's own node rather than its value, so the message points at the line of the
    // unknown key.
    if (!ok) return kv.first;
  }
  return YAML::Node(YAML::NodeType::Undefined);
}

void CheckKeys(const YAML::Node& map, std::initializer_list<std::string_view> known,
               const char* what, const std::string& path, const SceneDocument& doc) {
  if (const YAML::Node k = UnknownKey(map, known))
    Fail(doc, k, path,
         std::string("unknown ") + what + (*what ? " " : "") + "key '" + k.Scalar() + "'");
}

// One pass from left to right: 'Hud/${n}' with n = 3 gives 'Hud/3'. Inserted values are not
// scanned again, so a value that itself holds '${' stays as it is and cannot loop.
std::string Substitute(const std::string& s, const std::map<std::string, std::string>& p) {
  if (s.find("${") == std::string::npos) return s;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "${") == 0) {
      const size_t end = s.find('}', i);
      if (end == std::string::npos) throw LoadError{"a '${' is not closed"};
      const std::string key = s.substr(i + 2, end - i - 2);
      auto it = p.find(key);
      if (it == p.end()) throw LoadError{"template parameter '" + key + "' has no value"};
      out += it->second;
      i = end + 1;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string Str(const YAML::Node& n, const Scope& scope, const std::string& path) {
  if (!n.IsScalar()) Fail(*scope.doc, n, path, "expected a single value");
  try {
    return Substitute(n.Scalar(), scope.params);
  } catch (const LoadError& e) {
    // Substitute knows no place in the file, so its message is thrown again with one.
    Fail(*scope.doc, n, path, e.message);
  }
}

namespace {

// An optional '-', then digits with no leading zero (which yaml-cpp would read as octal for an
// integer), then for a float an optional '.' and digits.
bool IsPlainDecimal(const std::string& s, bool fraction) {
  size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // Refuses '-' and '007' but lets '0', '-0' and '0.5' through.
  if (i == digits || (s[digits] == '0' && i - digits > 1)) return false;
  if (i == s.size()) return true;
  if (!fraction || s[i] != '.' || ++i == s.size()) return false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i == s.size();
}

}  // namespace

bool PlainDecimal(const std::string& s, float* v) {
  if (!IsPlainDecimal(s, true)) return false;
  // strtof rounds as the stream does; out of range, or stopped short by a locale's other
  // decimal point, it leaves the string to yaml-cpp.
  char* end = nullptr;
  // strtof leaves errno alone on success, so an old ERANGE would otherwise be taken for this
  // call's.
  errno = 0;
  const float f = std::strtof(s.c_str(), &end);
  if (errno == ERANGE || end != s.c_str() + s.size()) return false;
  *v = f;
  return true;
}

bool PlainDecimal(const std::string& s, int* v) {
  if (!IsPlainDecimal(s, false)) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size();
}

float Number(const YAML::Node& n, const Scope& scope, const std::string& path, const char* what,
             float lo, float hi) {
  const float v = As<float>(n, scope, path, what);
  // NaN compares false with both bounds, so it needs the isfinite test to be refused.
  if (!std::isfinite(v) || v < lo || v > hi) {
    std::ostringstream range;
    range << "expected " << what << " from " << lo << " to " << hi << ", got '"
          << Str(n, scope, path) << "'";
    Fail(*scope.doc, n, path, range.str());
  }
  return v;
}

Vec2 Pair(const YAML::Node& n, const Scope& scope, const std::string& path, float lo) {
  // A third entry is accepted but not read: [4, 5, 9] gives 4 and 5.
  if (!n.IsSequence() || n.size() < 2 || n.size() > 3) Fail(*scope.doc, n, path, "expected [x, y]");
  return {Number(n[0], scope, path, "a number", lo, kMaxCoordinate),
          Number(n[1], scope, path, "a number", lo, kMaxCoordinate)};
}

Color ReadColor(const YAML::Node& n, const Scope& s, const std::string& path) {
  if (!n.IsSequence() || n.size() < 3)
    Fail(*s.doc, n, path, "a colour is [r, g, b] or [r, g, b, a]");
  auto c = [&](size_t i) {
    // Read as an int and checked before narrowing, since 300 would otherwise wrap to 44.
    const int v = As<int>(n[i], s, path, "0..255");
    if (v < 0 || v > 255)
      Fail(*s.doc, n[i], path, "a colour channel is 0..255, got " + std::to_string(v));
    return static_cast<uint8_t>(v);
  };
  return {c(0), c(1), c(2), n.size() > 3 ? c(3) : uint8_t{255}};
}

bool ParseSceneText(const std::string& text, const std::string& file, YAML::Node* root,
                    std::string* error) {
  // Checked before parsing, so an oversized text costs the parser nothing; exactly kMaxFileBytes
  // still passes.
  if (text.size() > SceneFiles::kMaxFileBytes) {
    *error = file + ": " + std::to_string(text.size()) + " bytes, more than the " +
             std::to_string(SceneFiles::kMaxFileBytes) + " a scene file may hold";
    return false;
  }
  return ParseYaml(text, file, root, error);
}

}  // namespace engine::scene_yaml
