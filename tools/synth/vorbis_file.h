// Ogg Vorbis files of the clips, written with Debian's libvorbis.
#pragma once

#include <cstddef>
#include <filesystem>

#include "dsp.h"

namespace synth {

struct Encoding {
  int rate = kRate;      // of the clip given
  float quality = 0.3f;  // libvorbis's -0.1..1; 0.3 is about 80 kbit/s at 44100 Hz
  // When the clip is a loop with some of itself before and after it: where the loop starts and
  // how long it is, in samples, written as the LOOPSTART and LOOPLENGTH comments players read.
  std::size_t loopStart = 0, loopLength = 0;
};

// Mono. The stream's serial number comes from the file's name, not from a clock: the same clip
// always gives the same bytes.
bool writeVorbis(const std::filesystem::path& path, const Buffer& clip, const Encoding& encoding);

}  // namespace synth
