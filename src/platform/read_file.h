// The one way the game reads a data file: the whole file, with failure as a value, so a directory,
// a missing or unreadable file or one too big never throws or aborts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

struct FileText {
  enum class Status { kOk, kMissing, kNotAFile, kNoPermission, kTooBig, kReadError };
  Status status = Status::kOk;
  std::string bytes;
  // "FILE: what is wrong", or empty when read.
  std::string error;
  explicit operator bool() const { return status == Status::kOk; }
};

FileText ReadFile(const std::filesystem::path& file, size_t maxBytes);

}  // namespace engine
