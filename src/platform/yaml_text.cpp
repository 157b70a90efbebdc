/*
 * Wraps yaml-cpp's loader so that its parse exceptions come back as false and a message.
 */
#include "platform/yaml_text.h"

#include <yaml-cpp/depthguard.h>

namespace engine {

bool ParseYaml(const std::string& text, const std::string& file, YAML::Node* root,
               std::string* error) {
  // DeepRecursion derives from Exception, so its handler must come first; marks count lines from
  // zero, hence the + 1.
  try {
    *root = YAML::Load(text);
  } catch (const YAML::DeepRecursion& e) {
    *error = file + ":" + std::to_string(e.mark.line + 1) + ": nested more than " +
             std::to_string(e.depth()) + " levels deep";
    return false;
  } catch (const YAML::Exception& e) {
    *error = file + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg;
    return false;
  }
  return true;
}

}  // namespace engine
