// Where a sprite's pixels come from at a given drawn size: the build's pre-rendered PNGs of an SVG
// (tools/rasterize: NAME@0.5x.png, NAME.png, NAME@2x.png), the smallest at or above that size,
// made smaller on the CPU to the size asked; the SVG rasterized only when the build made none.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

#include "platform/assets.h"

namespace engine {

class PictureFiles {
 public:
  explicit PictureFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Whether the build's pictures of `sprite` (an SVG) are there and not older than it.
  bool HasPictures(const Sprite& sprite) const;
  // The SVG sprite at `w` x `h` pixels, or less when even the largest picture is smaller (the
  // renderer enlarges it). `pictures`: from the build's PNGs; cleared when they do not fit.
  SDL_Surface* LoadSvg(const Sprite& sprite, int w, int h, bool& pictures) const;

 private:
  std::filesystem::path dir_;
};

// A PNG file as it is; the browser build names the PNG decoder alone, so the other formats'
// decoders stay out of its download.
SDL_Surface* LoadPngFile(const std::string& file);
// A plain PNG sprite: its file as it is.
SDL_Surface* LoadPng(const Sprite& sprite);
// The picture made smaller on the CPU so that a texture costs only the pixels shown; consumes `s`.
SDL_Surface* ShrunkTo(SDL_Surface* s, int w, int h);
// True, with its colour, when every pixel of a small picture is the same: drawn as a filled
// rectangle, it costs a fraction of a stretched texture.
bool FlatColour(const SDL_Surface* s, SDL_Color& colour);

}  // namespace engine
