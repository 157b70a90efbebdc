/*
 * Checks the bytes of pictures and sounds without decoding them, and reads out a size or a length
 * on the way. CheckSvg parses the XML and looks at the root element, CheckPng walks the chunks,
 * and CheckSound picks the WAV or Ogg walk by the first four bytes. Each walk tests that the bytes
 * are there before it reads them, and returns the first problem it meets as text. The outputs
 * count only when the returned text is empty, since some are written before the last check.
 */
#include "platform/media_checks.h"

#include <tinyxml2.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// Does no bounds check: the caller must know that four bytes exist at `at`. The cast to unsigned
// char keeps bytes of 0x80 and above from being sign-extended into the higher bits.
uint32_t Big32(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return uint32_t{static_cast<unsigned char>(b[at + i])}; };
  return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}
uint32_t Little32(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return uint32_t{static_cast<unsigned char>(b[at + i])}; };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}
uint16_t Little16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::string SizeProblem(long long w, long long h) {
  if (w <= 0 || h <= 0) return "the picture has no size";
  if (w * h > kMaxPicturePixels)
    return std::to_string(w) + "x" + std::to_string(h) + " pixels, more than the " +
           std::to_string(kMaxPicturePixels) + " a picture may hold";
  return "";
}

// "1920", "1920.5" or "1920px"; percentages and other units have no size of their own.
bool SvgLength(const char* text, double* out) {
  // strtod by itself would also take leading blanks, signs, "inf" and "nan", so the first
  // character must be a digit or a dot. A missing attribute arrives as null and is refused here as
  // well.
  if (!text || !(std::isdigit(static_cast<unsigned char>(*text)) || *text == '.')) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return false;
  const std::string_view unit(end);
  // Whatever strtod left unread is the unit: "1920px" leaves "px" and passes, "50%" leaves "%" and
  // is refused.
  if (!unit.empty() && unit != "px") return false;
  *out = v;
  return true;
}

// CRC-32 as PNG chunks use it (reflected, polynomial 0xEDB88320).
uint32_t PngCrc(std::string_view b) {
  // Built on the first call and kept: entry n is the remainder of the single byte n, so the loop
  // below handles a whole byte per step instead of eight bits.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : b) c = table[(c ^ ch) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// CRC-32 as Ogg pages use it (not reflected, polynomial 0x04C11DB7, no final inversion).
uint32_t OggCrc(std::string_view b) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n << 24;
      for (int k = 0; k < 8; ++k) c = c & 0x80000000u ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0;
  // The unreflected form takes its index from the top byte and shifts left, the mirror image of
  // PngCrc.
  for (unsigned char ch : b) c = (c << 8) ^ table[((c >> 24) ^ ch) & 0xFF];
  return c;
}

// Walks the chunks from offset 12, past the RIFF header, skipping unknown ones until the sound
// data. With 44100 Hz and 4 bytes a frame the byte rate is 176400, so 352800 bytes of data last 2
// seconds.
std::string CheckWav(std::string_view b, double* seconds) {
  if (b.size() < 12 || b.substr(8, 4) != "WAVE") return "not a WAVE file";
  uint32_t byteRate = 0;
  for (size_t at = 12;;) {
    // An accepted format gives a byte rate above zero, so zero here means that no format chunk has
    // been seen yet.
    if (at + 8 > b.size()) return byteRate ? "the WAV has no sound data" : "the WAV has no format";
    const std::string_view id = b.substr(at, 4);
    const uint32_t size = Little32(b, at + 4);
    at += 8;
    // Compared with what is left rather than by adding to `at`, so a huge size cannot wrap round
    // the sum.
    if (size > b.size() - at) return "the WAV is cut short ('" + std::string(id) + "' chunk)";
    if (id == "fmt ") {
      if (size < 16) return "the WAV's format chunk is too short";
      const uint16_t tag = Little16(b, at), channels = Little16(b, at + 2);
      const uint32_t rate = Little32(b, at + 4);
      const uint16_t align = Little16(b, at + 12), bits = Little16(b, at + 14);
      // PCM, IEEE float, or either in the extensible wrapper.
      if (tag != 1 && tag != 3 && tag != 0xFFFE)
        return "the WAV's format " + std::to_string(tag) + " is not PCM";
      // `align` is the bytes of one sample across all channels: 2 channels of 16 bits make 4.
      // Lengths are computed from it, so a header that disagrees with itself is refused.
      if (channels < 1 || channels > 8 || rate < 8000 || rate > 192000 ||
          (bits != 8 && bits != 16 && bits != 24 && bits != 32) || align != channels * (bits / 8))
        return "the WAV's format (" + std::to_string(channels) + " channels, " +
               std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits) cannot be played";
      byteRate = rate * align;
    } else if (id == "data") {
      if (byteRate == 0) return "the WAV's sound data comes before its format";
      if (size == 0) return "the WAV holds no sound";
      *seconds = static_cast<double>(size) / byteRate;
      return "";
    }
    // Chunks start on even offsets; an odd-sized one is followed by a pad byte that its size
    // leaves out.
    at += size + (size & 1);
  }
}

// Walks every page: a stream cut short, a damaged page or one that never ends is refused.
std::string CheckOgg(std::string_view b, double* seconds) {
  uint32_t rate = 0;
  uint64_t lastGranule = 0;
  bool ended = false;
  for (size_t at = 0; at < b.size();) {
    if (ended) return "the Ogg stream goes on after its end";
    if (b.size() - at < 27 || b.substr(at, 4) != "OggS") return "the Ogg stream is cut short";
    const size_t segments = static_cast<unsigned char>(b[at + 26]);
    if (b.size() - at < 27 + segments) return "the Ogg stream is cut short";
    size_t body = 0;
    // The segment table holds one length byte per segment and the body is their sum: two segments
    // of 255 and 10 make 265 bytes, and a page of 27 + 2 + 265 = 294.
    for (size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(b[at + 27 + i]);
    const size_t pageSize = 27 + segments + body;
    if (b.size() - at < pageSize) return "the Ogg stream is cut short";
    std::string page(b.substr(at, pageSize));
    const uint32_t crc = Little32(page, 22);
    // The checksum was computed with its own four bytes set to zero, so they are cleared in a copy
    // before the comparison.
    page[22] = page[23] = page[24] = page[25] = 0;
    if (OggCrc(page) != crc) return "an Ogg page is damaged (checksum)";
    const std::string_view packet = b.substr(at + 27 + segments, body);
    if (at == 0) {
      // The first page must open with the Vorbis identification header, which has its channel
      // count at byte 11 and its sample rate at byte 12.
      if (packet.size() < 30 || packet.substr(0, 7) != "\x01vorbis")
        return "the Ogg stream is not Vorbis";
      rate = Little32(packet, 12);
      if (rate < 8000 || rate > 192000 || packet[11] == 0)
        return "the Vorbis stream's format cannot be played";
    }
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i)
      granule = (granule << 8) | static_cast<unsigned char>(b[at + 6 + i]);
    // All bits set marks a page on which no packet ends, so it has no position. The last real
    // position is the stream's length in samples: 96000 at 48000 Hz is 2 seconds.
    if (granule != ~uint64_t{0}) lastGranule = granule;
    // Flag 0x04 marks the stream's last page. Bytes after it are refused at the top of the loop,
    // and a stream without it is refused below.
    ended = (b[at + 5] & 0x04) != 0;
    at += pageSize;
  }
  if (!ended) return "the Ogg stream is cut short (no last page)";
  if (lastGranule == 0) return "the Ogg stream holds no sound";
  *seconds = static_cast<double>(lastGranule) / rate;
  return "";
}

}  // namespace

std::string CheckSvg(std::string_view bytes, int* width, int* height) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
    return std::string("not well-formed XML (") + doc.ErrorStr() + ")";
  const tinyxml2::XMLElement* svg = doc.RootElement();
  if (!svg || std::string_view(svg->Name()) != "svg") return "the root element is not <svg>";
  double w = 0, h = 0;
  if (!SvgLength(svg->Attribute("width"), &w) || !SvgLength(svg->Attribute("height"), &h))
    return "<svg> needs a width and a height in pixels";
  // Bounded before rounding, so that lround's result fits an int; SizeProblem then limits the
  // area.
  if (w < 1 || h < 1 || w > 1e6 || h > 1e6)
    return "<svg> width and height must be from 1 to 1000000 pixels";
  *width = static_cast<int>(std::lround(w));
  *height = static_cast<int>(std::lround(h));
  return SizeProblem(*width, *height);
}

std::string CheckPng(std::string_view b, int* width, int* height) {
  if (b.size() < 8 || b.substr(0, 8) != "\x89PNG\r\n\x1a\n") return "not a PNG file";
  bool header = false, data = false;
  for (size_t at = 8;;) {
    // A chunk has 12 bytes besides its data: length, type and checksum, four each. Testing for
    // them first keeps the subtraction two lines down from wrapping below zero.
    if (b.size() - at < 12) return "the PNG is cut short";
    const uint32_t length = Big32(b, at);
    if (length > b.size() - at - 12) return "the PNG is cut short";
    const std::string_view type = b.substr(at + 4, 4);
    if (!header) {
      if (type != "IHDR" || length != 13) return "the PNG does not start with its header";
      header = true;
      const long long w = Big32(b, at + 8), h = Big32(b, at + 12);
      if (std::string problem = SizeProblem(w, h); !problem.empty()) return problem;
      *width = static_cast<int>(w);
      *height = static_cast<int>(h);
    }
    // The checksum covers the type and the data but not the length, hence 4 + length bytes
    // starting at the type.
    if (PngCrc(b.substr(at + 4, 4 + length)) != Big32(b, at + 8 + length))
      return "the PNG's '" + std::string(type) + "' chunk is damaged (checksum)";
    if (type == "IDAT") {
      data = true;
    } else if (type == "IEND") {
      // The walk succeeds only at IEND, so a file that stops after its picture data still counts
      // as cut short. Bytes after IEND are not looked at.
      return data ? "" : "the PNG has no picture data";
    }
    at += 12 + length;
  }
}

std::string CheckSound(std::string_view bytes, double* seconds) {
  if (bytes.substr(0, 4) == "RIFF") return CheckWav(bytes, seconds);
  if (bytes.substr(0, 4) == "OggS") return CheckOgg(bytes, seconds);
  return "neither a WAV nor an Ogg Vorbis file";
}

}  // namespace engine
