// What the catalog learns from a picture's or a sound's bytes before the game starts: its size or
// length, or what is wrong with it. A truncated, corrupt or absurdly large file is refused here,
// at launch, rather than showing a hole or playing silence later.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// A picture may not hold more pixels than this (4096 x 4096, 64 MB once decoded).
inline constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

// Each returns an empty string when the file is usable, else what is wrong with it.
std::string CheckSvg(std::string_view bytes, int* width, int* height);
std::string CheckPng(std::string_view bytes, int* width, int* height);
// A PCM WAV or an Ogg Vorbis stream, told apart by their first bytes.
std::string CheckSound(std::string_view bytes, double* seconds);

}  // namespace engine
