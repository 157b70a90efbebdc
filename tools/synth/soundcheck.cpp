// soundcheck: decodes the shipped clips and checks them against the ranges a sound designer
// would deliver (clip_ranges.cpp); prints one row per clip, and a line naming each clip out of
// range.
//
//   soundcheck SOUNDS_DIR

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "clip_ranges.h"

namespace {

bool decode(const std::filesystem::path& file, synth::Buffer* out) {
  OggVorbis_File vf;
  if (ov_fopen(file.string().c_str(), &vf) != 0) return false;
  const int channels = ov_info(&vf, -1)->channels;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return false;
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += pcm[c][i];
      out->push_back(sum / static_cast<float>(channels));
    }
  }
  ov_clear(&vf);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundcheck SOUNDS_DIR\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec))
    if (entry.path().extension() == ".ogg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (ec || files.empty()) {
    std::fprintf(stderr, "soundcheck: no .ogg clips in %s\n", argv[1]);
    return 1;
  }

  std::vector<std::string> faults;
  std::vector<synth::Measured> clips;
  std::printf("%-20s %9s %8s %9s %8s %6s\n", "clip", "loudness", "peak", "300-4k", "length",
              "join");
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    synth::Buffer clip;
    if (!decode(file, &clip) || clip.empty()) {
      faults.push_back(name + ": cannot be decoded");
      continue;
    }
    const synth::Figures f = synth::measure(clip);
    const char* join = !synth::loops(name) ? "-" : f.joinStep <= f.joinLimit ? "clean" : "CLICK";
    std::printf("%-20s %5.1f dB %5.1f dB %7.0f %% %6.2f s %6s\n", name.c_str(), f.loudness, f.peak,
                100 * f.band, f.seconds, join);
    clips.push_back({name, f});
  }
  for (std::string& fault : synth::judge(clips)) faults.push_back(std::move(fault));
  for (const std::string& fault : faults) std::fprintf(stderr, "soundcheck: %s\n", fault.c_str());
  return faults.empty() ? 0 : 1;
}
