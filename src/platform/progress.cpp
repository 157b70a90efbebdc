#include "platform/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>

#include "platform/read_file.h"

namespace engine {
namespace {

constexpr std::string_view kHeader = "little house progress 1";
constexpr size_t kLongestName = 40;
constexpr size_t kMostStickers = 64;
constexpr std::uintmax_t kLargestFile = 16 * 1024;

// Writes the whole text to a new file and flushes it to the disk; errno-style reason on failure.
int WriteDurably(const std::filesystem::path& file, const std::string& text) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return errno;
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0 ||
      fsync(fileno(f)) != 0)
    error = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
  return error;
}

}  // namespace

bool Progress::ValidName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestName &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

std::string Progress::Write(const std::vector<std::string>& stickers) {
  std::string text(kHeader);
  text += '\n';
  for (const std::string& s : stickers) text += "sticker " + s + "\n";
  text += "end " + std::to_string(stickers.size()) + "\n";
  return text;
}

std::optional<std::vector<std::string>> Progress::Read(std::string_view text) {
  if (text.size() > kLargestFile) return std::nullopt;
  std::vector<std::string> stickers;
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return std::nullopt;
  while (std::getline(in, line)) {
    if (line.rfind("sticker ", 0) == 0) {
      const std::string name = line.substr(8);
      if (!ValidName(name) || stickers.size() >= kMostStickers ||
          std::find(stickers.begin(), stickers.end(), name) != stickers.end())
        return std::nullopt;
      stickers.push_back(name);
      continue;
    }
    // The count, then nothing: the last line was written whole and nothing follows it.
    if (line != "end " + std::to_string(stickers.size()) || in.eof()) return std::nullopt;
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return stickers;
  }
  return std::nullopt;
}

void Progress::Keep(const std::filesystem::path& dir, LogFn log) {
  log_ = std::move(log);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  file_ = dir / kFileName;
  Reload();
}

void Progress::Reload() {
  if (file_.empty()) return;
  const FileText text = ReadFile(file_, kLargestFile);
  std::optional<std::vector<std::string>> read = text ? Read(text.bytes) : std::nullopt;
  if (read) {
    stickers_ = std::move(*read);
  } else {
    stickers_.clear();
    // A first launch has no record yet; that is not worth a line.
    // Too big is damage too: the game never writes one that size.
    const bool damaged = text || text.status == FileText::Status::kTooBig;
    if (text.status != FileText::Status::kMissing)
      Log("progress: " + (damaged ? file_.string() + " is damaged" : text.error) +
          "; starting a fresh record");
  }
  ++changes_;
}

bool Progress::Has(std::string_view sticker) const {
  return std::find(stickers_.begin(), stickers_.end(), sticker) != stickers_.end();
}

void Progress::Earn(std::string_view sticker) {
  if (!ValidName(sticker) || Has(sticker) || stickers_.size() >= kMostStickers) return;
  stickers_.emplace_back(sticker);
  ++changes_;
  Save();
}

void Progress::Clear() {
  stickers_.clear();
  ++changes_;
  Save();
}

// A temporary file beside the record, flushed to the disk, then renamed over it: the record on
// disk is always either the old one or the new one, whole.
void Progress::Save() {
  if (file_.empty()) return;
  const std::filesystem::path temporary = file_.string() + ".new";
  errno = 0;
  int error = WriteDurably(temporary, Write(stickers_));
  if (!error && std::rename(temporary.c_str(), file_.c_str()) != 0) error = errno;
  if (error) {
    // Once until a save works again: a full disk is not news at every sticker.
    if (!saveFailing_)
      Log("progress: cannot save " + file_.string() + ": " + std::strerror(error) +
          "; playing on without it");
    saveFailing_ = true;
    std::remove(temporary.c_str());
    return;
  }
  saveFailing_ = false;
  if (afterSave) afterSave();
}

}  // namespace engine
