// Creates scripts by their class name, as scene files name them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/script.h"

namespace engine {

class ScriptRegistry {
 public:
  template <class T>
  void Add(std::string name) {
    factories_[name] = [] { return std::unique_ptr<Script>(new T()); };
  }
  // Null when no class has that name.
  std::unique_ptr<Script> Create(std::string_view name) const;
  bool Has(std::string_view name) const { return factories_.find(name) != factories_.end(); }

 private:
  std::map<std::string, Script::Factory, std::less<>> factories_;
};

}  // namespace engine
