/*
 * Encodes a mono clip as an Ogg Vorbis file in one pass. Samples enter libvorbis's analysis state,
 * leave it as blocks, become packets in its bitrate stage and are gathered by the Ogg stream into
 * pages, which are written as they fill. The three header packets must go first.
 */
#include "vorbis_file.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace synth {
namespace {

// Hashes the bare file name, so files of one name in two folders share a serial; the mask keeps it
// from being negative.
int serialOf(const std::string& name) {
  unsigned hash = 2166136261u;  // FNV-1a
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int>(hash & 0x7fffffff);
}

void writePage(std::ofstream& out, const ogg_page& page) {
  out.write(reinterpret_cast<const char*>(page.header), page.header_len);
  out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

bool writeVorbis(const std::filesystem::path& path, const Buffer& clip, const Encoding& encoding) {
  std::ofstream out(path, std::ios::binary);
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, encoding.rate, encoding.quality) != 0) return false;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  if (encoding.loopLength > 0) {
    vorbis_comment_add_tag(&comment, "LOOPSTART", std::to_string(encoding.loopStart).c_str());
    vorbis_comment_add_tag(&comment, "LOOPLENGTH", std::to_string(encoding.loopLength).c_str());
  }
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serialOf(path.filename().string()));

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  // The flush below closes the page even when it isn't full, since Vorbis in Ogg needs the first
  // audio packet to begin a new page.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) writePage(out, page);

  // Fed in slices, then an empty one that ends the stream; every finished block goes out at once.
  constexpr std::size_t kSlice = 4096;
  // 10000 samples go in as 4096, 4096 and 1808, then 0; an empty clip sends just the 0.
  for (std::size_t at = 0;; at += kSlice) {
    const std::size_t n = at < clip.size() ? std::min(kSlice, clip.size() - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      std::copy_n(clip.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[0]);
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) writePage(out, page);
      }
    }
    // Tested only after the drain above, or the last blocks would be lost.
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page) != 0) writePage(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // Closing writes out what is still buffered, so the result also covers a late write error.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace synth
