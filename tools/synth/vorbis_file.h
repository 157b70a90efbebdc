// Ogg Vorbis files of the clips, written with Debian's libvorbis.
#pragma once

#include <filesystem>

#include "dsp.h"

namespace synth {

// Mono, 44100 Hz, quality 0.3 (about 80 kbit/s). The stream's serial number comes from the
// file's name, not from a clock: the same clip always gives the same bytes.
bool writeVorbis(const std::filesystem::path& path, const Buffer& clip);

}  // namespace synth
