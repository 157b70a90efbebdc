// Where a sprite's pixels come from at a given drawn size: the build's pre-rendered PNGs of an SVG
// (tools/rasterize: NAME@0.5x.png, NAME.png, NAME@2x.png), the smallest at or above that size,
// made smaller on the CPU to the size asked; the SVG rasterized only when the build made none.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/sdl/decode_pool.h"
#include "platform/sdl/png_rows.h"
#include "platform/sdl/standing_turn.h"

namespace engine {

// One of the build's pictures of an SVG sprite being decoded: on the pool's threads, or in the
// browser by the browser, a few rows a call.
class PictureLoad {
 public:
  // `pool`: where it decodes; unused in the browser. `cpuTexture`: its texture is made on the
  // CPU (the software renderer), whose memory the decoder readies however big. `standing`: the
  // picture stands turned so, drawn at its size; turned too once decoded (angle 0: not).
  PictureLoad(DecodePool* pool, const Sprite& sprite, std::string file, int pictureW, int pictureH,
              int w, int h, bool cpuTexture = false, Standing standing = {});
  ~PictureLoad();
  PictureLoad(const PictureLoad&) = delete;
  PictureLoad& operator=(const PictureLoad&) = delete;
  bool Is(const Sprite& sprite, int w, int h) const {
    return sprite_ == &sprite && w_ == w && h_ == h;
  }
  bool Of(const Sprite& sprite) const { return sprite_ == &sprite; }
  int w() const { return w_; }
  int h() const { return h_; }
  // True when done; waits for it until the performance counter passes `until`.
  bool Step(Uint64 until);
  // At the size asked (or the picture's, if smaller); null, with a message, when the file does
  // not fit the sprite.
  SDL_Surface* Take();
  // Once done: the picture turned as it stands (TurnedAsSdlTurnsIt), which the caller then owns,
  // and the angle and size it was turned for; null when it was not asked for or not turned.
  SDL_Surface* TakeTurned(Standing& standing, SDL_Point& at);
#ifdef __EMSCRIPTEN__
  // Drawn through WebGL: the browser's decoded picture handed to a texture of `renderer` as it is
  // (PngRows::KeepDecoded), when it fits the sprite as Take's picture would; null when it cannot
  // (Take then gives the picture). KeepDecoded before the first Step.
  void KeepDecoded() {
    rows_.KeepDecoded();
  }
  SDL_Texture* TakeTexture(SDL_Renderer* renderer);
#endif
  // Once its texture is made: the memory readied for it, if the texture did not take it, goes.
  void TextureMade();

 private:
  const Sprite* sprite_;
  int w_, h_;
#ifdef __EMSCRIPTEN__
  std::string file_;
  PngRows rows_;
  int pw_, ph_;
#else
  std::shared_ptr<DecodePool::Job> job_;
  uint64_t ticket_;  // of the texture memory readied for it (big_blocks.h)
  // Filled by the job before it is done (its Wait orders that before any look here).
  struct Turned {
    Standing standing;
    SDL_Surface* pixels = nullptr;
    SDL_Point at{};
    ~Turned() { SDL_FreeSurface(pixels); }
  };
  std::shared_ptr<Turned> turned_;
#endif
};

class PictureFiles {
 public:
  // `pool`: where the pictures decode; none: threads of its own, made when first needed.
  explicit PictureFiles(std::filesystem::path dir, DecodePool* pool = nullptr)
      : dir_(std::move(dir)), shared_(pool) {}
  // The textures are made on the CPU (the software renderer's).
  void SetCpuTextures(bool on) { cpuTextures_ = on; }

  // Whether the build's pictures of `sprite` (an SVG) are there and not older than it.
  bool HasPictures(const Sprite& sprite) const;
  // The SVG sprite at `w` x `h` pixels, or less when even the largest picture is smaller (the
  // renderer enlarges it). `pictures`: from the build's PNGs; cleared when they do not fit.
  SDL_Surface* LoadSvg(const Sprite& sprite, int w, int h, bool& pictures) const;
  // The same from the build's pictures, to be decoded over several calls.
  // `standing`: it stands turned so, and is turned too (PictureLoad).
  std::unique_ptr<PictureLoad> Start(const Sprite& sprite, int w, int h,
                                     Standing standing = {}) const;

 private:
  struct Pick {
    std::string file;
    int w, h;
  };
  Pick PictureFor(const Sprite& sprite, int w, int h) const;

  std::filesystem::path dir_;
  bool cpuTextures_ = false;
  [[maybe_unused]] DecodePool* shared_;  // the browser decodes without a pool
#ifndef __EMSCRIPTEN__
  mutable std::unique_ptr<DecodePool> pool_;  // made when first needed
#endif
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
