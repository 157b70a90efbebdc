// What the child has ever achieved: the stickers, kept across launches in one small text file in
// the user's data folder. The game only asks (has, earn, clear); this keeps the file. A record
// that cannot be read starts afresh and a file that cannot be written is skipped, each with one
// log line: progress is a nicety, never a reason for the game to stop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Progress {
 public:
  using LogFn = std::function<void(std::string_view)>;
  static constexpr const char* kFileName = "progress.txt";

  // The file's text: a header line, one "sticker NAME" line each, and "end N" with their count,
  // so that a file cut short or scribbled over is told from a whole one.
  static std::string Write(const std::vector<std::string>& stickers);
  // Null when the text is not a whole record.
  static std::optional<std::vector<std::string>> Read(std::string_view text);
  // Sticker names are short words of a-z, 0-9 and '_'.
  static bool ValidName(std::string_view name);

  // Keeps the record in `dir` from now on (made if missing), starting from what is there.
  // Without it the record lives in memory only (tests, screenshots, the autoplay).
  void Keep(const std::filesystem::path& dir, LogFn log);
  // Reads the file again (the web build, once the browser's storage has been copied in).
  void Reload();

  bool Has(std::string_view sticker) const;
  // Saved at once when new.
  void Earn(std::string_view sticker);
  void Clear();
  const std::vector<std::string>& stickers() const { return stickers_; }
  // Grows with every change, so a shelf redraws only when something changed.
  uint64_t changes() const { return changes_; }

  // Called after every write that reached the file (the web build then copies it to the
  // browser's storage).
  std::function<void()> afterSave;

 private:
  void Save();
  void Log(const std::string& line) const {
    if (log_) log_(line);
  }

  std::vector<std::string> stickers_;
  std::filesystem::path file_;  // empty: memory only
  LogFn log_;
  uint64_t changes_ = 0;
  bool saveFailing_ = false;
};

}  // namespace engine
