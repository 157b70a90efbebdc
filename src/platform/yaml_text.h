// Parses a data file's YAML text with every failure a message naming the file and line, so that
// too deep a nesting says so instead of yaml-cpp's "bad file".
#pragma once

#include <yaml-cpp/yaml.h>

#include <string>

namespace engine {

bool ParseYaml(const std::string& text, const std::string& file, YAML::Node* root,
               std::string* error);

}  // namespace engine
