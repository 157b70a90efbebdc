// Reading scene YAML: where a node was written (for messages), scalars with the template's
// parameters filled in, numbers, pairs and colours checked against their range, and the one check
// that a map holds only the keys it may.
#pragma once

#include <yaml-cpp/yaml.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/components.h"
#include "platform/types.h"

namespace engine {

// One parsed file: a scene or a file of templates it imports.
struct SceneDocument {
  std::string file;
  YAML::Node root;
};

namespace scene_yaml {

// What stops a scene from loading; the message names the file and line.
struct LoadError {
  std::string message;
};

// Parameters of the template being read, with the document its nodes came from.
struct Scope {
  const SceneDocument* doc;
  std::map<std::string, std::string> params;
};

// "file:line: path: " for a message about `node`.
std::string Where(const std::string& file, const YAML::Node& node, const std::string& path);
[[noreturn]] void Fail(const SceneDocument& doc, const YAML::Node& node, const std::string& path,
                       const std::string& what);

// map[key], but a key that is not there costs no more than one that is: yaml-cpp's operator[]
// spells a missing key out through a string stream (for its "invalid node" message), and a scene's
// build asks for hundreds of keys that are not written. Not a map: yaml-cpp's own operator[].
YAML::Node Key(const YAML::Node& map, std::string_view key);
// The first key of `map` that is not among `known`, or an undefined node when there is none.
YAML::Node UnknownKey(const YAML::Node& map, std::initializer_list<std::string_view> known);
// Fails with "unknown WHAT key 'K'" ("unknown key 'K'" when `what` is empty).
void CheckKeys(const YAML::Node& map, std::initializer_list<std::string_view> known,
               const char* what, const std::string& path, const SceneDocument& doc);

// "${name}" replaced by the template parameter's value.
std::string Substitute(const std::string& s, const std::map<std::string, std::string>& params);
std::string Str(const YAML::Node& n, const Scope& scope, const std::string& path);
// A plain decimal ("12", "-0.5"), as the game's files write every number, read directly; false
// for any other spelling, which yaml-cpp's own conversion is left to read.
bool PlainDecimal(const std::string& s, float* v);
bool PlainDecimal(const std::string& s, int* v);
// `s` read as yaml-cpp reads a T, throwing YAML::Exception when it is not one. yaml-cpp converts
// through a string stream, which is slow (above all in the browser): a scene holds hundreds of
// numbers, so the common spellings take a short way to the same value.
template <class T>
T ReadScalar(const std::string& s) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int>) {
    T v{};
    if (PlainDecimal(s, &v)) return v;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (s == "true") return true;
    if (s == "false") return false;
  }
  return YAML::Node(s).as<T>();
}
template <class T>
T As(const YAML::Node& n, const Scope& scope, const std::string& path, const char* what) {
  const std::string s = Str(n, scope, path);
  try {
    return ReadScalar<T>(s);
  } catch (const YAML::Exception&) {
    Fail(*scope.doc, n, path, std::string("expected ") + what + ", got '" + s + "'");
  }
}
// A number in [lo, hi]: NaN, infinities and absurd values would reach layout and tweens.
float Number(const YAML::Node& n, const Scope& scope, const std::string& path, const char* what,
             float lo, float hi);
inline constexpr float kMaxCoordinate = 100000;
Vec2 Pair(const YAML::Node& n, const Scope& scope, const std::string& path,
          float lo = -kMaxCoordinate);
Color ReadColor(const YAML::Node& n, const Scope& scope, const std::string& path);

// Parses one scene file's text, refusing one too big before parsing.
bool ParseSceneText(const std::string& text, const std::string& file, YAML::Node* root,
                    std::string* error);

}  // namespace scene_yaml
}  // namespace engine
