// soundcheck: decodes the shipped clips and checks them against the ranges a sound designer
// would deliver (clip_ranges.cpp); prints one row per clip, and a line naming each clip out of
// range.
//
//   soundcheck SOUNDS_DIR [COPY_DIR]
//
// COPY_DIR holds smaller copies of the same clips (the web build's): each is judged by the same
// ranges, as a player hears it (only its loop, at the game's rate), and against its original.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "clip_ranges.h"
#include "resample.h"

namespace {

struct Decoded {
  synth::Buffer samples;
  int rate = 0;
  std::size_t loopStart = 0, loopLength = 0;  // from the LOOPSTART and LOOPLENGTH comments
};

std::size_t tag(const vorbis_comment* comments, std::string_view name) {
  for (int i = 0; i < comments->comments; ++i) {
    const std::string_view c(comments->user_comments[i],
                             static_cast<std::size_t>(comments->comment_lengths[i]));
    if (c.size() > name.size() && c.starts_with(name) && c[name.size()] == '=')
      return std::strtoull(c.data() + name.size() + 1, nullptr, 10);
  }
  return 0;
}

bool decode(const std::filesystem::path& file, Decoded* out) {
  OggVorbis_File vf;
  if (ov_fopen(file.string().c_str(), &vf) != 0) return false;
  const int channels = ov_info(&vf, -1)->channels;
  out->rate = static_cast<int>(ov_info(&vf, -1)->rate);
  out->loopStart = tag(ov_comment(&vf, -1), "LOOPSTART");
  out->loopLength = tag(ov_comment(&vf, -1), "LOOPLENGTH");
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
      out->samples.push_back(sum / static_cast<float>(channels));
    }
  }
  ov_clear(&vf);
  return true;
}

// The clip as a player hears it: its loop, when its comments name one, at the game's rate (the
// measures are made for it), with the join measured where it is, at the file's own rate.
bool heard(const std::string& name, Decoded d, synth::Figures* f, std::string* fault) {
  synth::Buffer& s = d.samples;
  if (d.loopLength > 0) {
    if (d.loopStart + d.loopLength > s.size()) {
      *fault = name + ": its loop runs past its end";
      return false;
    }
    s = synth::Buffer(s.begin() + static_cast<std::ptrdiff_t>(d.loopStart),
                      s.begin() + static_cast<std::ptrdiff_t>(d.loopStart + d.loopLength));
  }
  if (d.rate <= 0 || d.rate > synth::kRate || synth::kRate % d.rate != 0) {
    *fault = name + ": " + std::to_string(d.rate) + " Hz, not a whole part of the game's rate";
    return false;
  }
  *f = synth::measure(synth::upsample(s, synth::kRate / d.rate, synth::loops(name)));
  synth::measureJoin(s, d.rate, f);
  return true;
}

// Every clip of the folder measured, with a row printed for each.
std::map<std::string, synth::Figures> check(const std::filesystem::path& dir,
                                            std::vector<std::string>* faults) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".ogg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (ec || files.empty()) faults->push_back("no .ogg clips in " + dir.string());

  std::map<std::string, synth::Figures> figures;
  std::vector<synth::Measured> clips;
  std::printf("%s\n%-20s %9s %8s %9s %8s %6s %6s\n", dir.string().c_str(), "clip", "loudness",
              "peak", "300-4k", "length", "rate", "join");
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    Decoded d;
    synth::Figures f;
    std::string fault;
    if (!decode(file, &d) || d.samples.empty()) {
      faults->push_back(name + ": cannot be decoded");
      continue;
    }
    const int rate = d.rate;
    if (!heard(name, std::move(d), &f, &fault)) {
      faults->push_back(fault);
      continue;
    }
    const char* join = !synth::loops(name) ? "-" : f.joinStep <= f.joinLimit ? "clean" : "CLICK";
    std::printf("%-20s %5.1f dB %5.1f dB %7.0f %% %6.2f s %6d %6s\n", name.c_str(), f.loudness,
                f.peak, 100 * f.band, f.seconds, rate, join);
    clips.push_back({name, f});
    figures[name] = f;
  }
  for (std::string& fault : synth::judge(clips))
    faults->push_back(dir.filename().string() + ": " + fault);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: soundcheck SOUNDS_DIR [COPY_DIR]\n");
    return 2;
  }
  std::vector<std::string> faults;
  const auto originals = check(argv[1], &faults);
  if (argc == 3) {
    const auto copies = check(argv[2], &faults);
    for (std::string& fault : synth::judgeCopies(originals, copies))
      faults.push_back(std::move(fault));
  }
  for (const std::string& fault : faults) std::fprintf(stderr, "soundcheck: %s\n", fault.c_str());
  return faults.empty() ? 0 : 1;
}
