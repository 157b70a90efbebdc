#include "platform/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {

namespace fs = std::filesystem;

FileText ReadFile(const fs::path& file, size_t maxBytes) {
  FileText r;
  auto fail = [&](FileText::Status s, const std::string& what) {
    r.status = s;
    r.bytes.clear();
    r.error = file.string() + ": " + what;
    return r;
  };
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
