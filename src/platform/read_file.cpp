#include "platform/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace fs = std::filesystem;

#ifdef __EMSCRIPTEN__
namespace {

// In the browser the files live in the page's memory (MEMFS): one call each to learn the size and
// to copy the bytes, where a stat, an open and the reads each crossed into JavaScript and looked
// the path up again (the start reads some 150 files: 10-20 ms of it).
// (clang-format would split JavaScript's operators.)
// clang-format off
EM_JS(double, lh_file_size, (const char* path), {
  try {
    var node = FS.lookupPath(UTF8ToString(path)).node;
    return FS.isFile(node.mode) && typeof MEMFS !== "undefined" && node.contents ? node.usedBytes : -2;
  } catch (e) {
    return -1;
  }
});
EM_JS(int, lh_file_copy, (const char* path, char* out, double size), {
  try {
    var data = MEMFS.getFileDataAsTypedArray(FS.lookupPath(UTF8ToString(path)).node);
    if (data.length !== size) return 0;
    HEAPU8.set(data, out);
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

}  // namespace
#endif

FileText ReadFile(const fs::path& file, size_t maxBytes) {
  FileText r;
  auto fail = [&](FileText::Status s, const std::string& what) {
    r.status = s;
    r.bytes.clear();
    r.error = file.string() + ": " + what;
    return r;
  };
#ifdef __EMSCRIPTEN__
  // Missing, not a file or not in memory (an empty file, a folder): the general way below says.
  if (const double size = lh_file_size(file.c_str()); size >= 0) {
    if (size > double(maxBytes))
      return fail(FileText::Status::kTooBig, std::to_string(size_t(size)) +
                                                 " bytes, more than the " +
                                                 std::to_string(maxBytes) + " allowed");
    r.bytes.resize(size_t(size));
    if (lh_file_copy(file.c_str(), r.bytes.data(), size)) return r;
    r.bytes.clear();
  }
#endif
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (!fs::exists(st)) return fail(FileText::Status::kMissing, "cannot be read: no such file");
  if (!fs::is_regular_file(st))
    return fail(FileText::Status::kNotAFile, "cannot be read: not a regular file");
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return fail(FileText::Status::kReadError, "cannot be read: " + ec.message());
  if (size > maxBytes)
    return fail(FileText::Status::kTooBig, std::to_string(size) + " bytes, more than the " +
                                               std::to_string(maxBytes) + " allowed");
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f)
    return fail(errno == EACCES ? FileText::Status::kNoPermission : FileText::Status::kReadError,
                std::string("cannot be read: ") + std::strerror(errno));
  // Read to the end rather than trust the size: the file may change, or be a pipe-like file.
  char buf[65536];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (r.bytes.size() + n > maxBytes)
      return fail(FileText::Status::kTooBig,
                  "more than the " + std::to_string(maxBytes) + " bytes allowed");
    r.bytes.append(buf, n);
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.get())) return fail(FileText::Status::kReadError, "cannot be read: read error");
  return r;
}

}  // namespace engine
