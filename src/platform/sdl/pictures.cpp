#include "platform/sdl/pictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/sdl/picture_scales.h"

namespace engine {

namespace fs = std::filesystem;

bool PictureFiles::HasPictures(const Sprite& s) const {
  if (dir_.empty()) return false;
  std::error_code ec;
  const fs::file_time_type drawn = fs::last_write_time(s.file, ec);
  if (ec) return false;
  for (const PictureScale& scale : kPictureScales) {
    const fs::file_time_type made =
        fs::last_write_time(dir_ / (s.name + scale.suffix + ".png"), ec);
    if (ec || made < drawn) return false;
  }
  return true;
}

PictureFiles::Pick PictureFiles::PictureFor(const Sprite& sprite, int w, int h) const {
  const PictureScale* pick = &kPictureScales[std::size(kPictureScales) - 1];
  for (const PictureScale& s : kPictureScales)
    if (ScaledSize(sprite.width, s.factor) >= w && ScaledSize(sprite.height, s.factor) >= h) {
      pick = &s;
      break;
    }
  return {(dir_ / PictureFile(sprite.name, *pick)).string(), ScaledSize(sprite.width, pick->factor),
          ScaledSize(sprite.height, pick->factor)};
}

std::unique_ptr<PictureLoad> PictureFiles::Start(const Sprite& sprite, int w, int h) const {
  const Pick pick = PictureFor(sprite, w, h);
  return std::make_unique<PictureLoad>(sprite, pick.file, pick.w, pick.h, w, h);
}

SDL_Surface* PictureLoad::Take() {
  SDL_Surface* s = rows_.Take();
#ifdef __EMSCRIPTEN__
  // The browser's GPU filter makes a picture up to half its size as well as the CPU would; the
  // CPU's stretch of a whole background in wasm held the page some 100 ms as a room opened.
  const int w = std::min(pw_, 2 * w_), h = std::min(ph_, 2 * h_);
#else
  const int w = std::min(w_, pw_), h = std::min(h_, ph_);
#endif
  if (s && s->w == pw_ && s->h == ph_) return ShrunkTo(s, w, h);
  SDL_Log("The pre-rendered %s does not fit sprite '%s'; drawing its SVG", file_.c_str(),
          sprite_->name.c_str());
  SDL_FreeSurface(s);
  return nullptr;
}

SDL_Surface* PictureFiles::LoadSvg(const Sprite& sprite, int w, int h, bool& pictures) const {
  if (pictures) {
    const std::unique_ptr<PictureLoad> load = Start(sprite, w, h);
    load->Step(~Uint64{0});
    if (SDL_Surface* s = load->Take()) return s;
    pictures = false;
  }
  SDL_RWops* rw = SDL_RWFromFile(sprite.file.string().c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

SDL_Surface* LoadPngFile(const std::string& file) {
#ifdef __EMSCRIPTEN__
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  return s;
#else
  return IMG_Load(file.c_str());
#endif
}

SDL_Surface* LoadPng(const Sprite& sprite) {
  return LoadPngFile(sprite.file.string());
}

SDL_Surface* ShrunkTo(SDL_Surface* s, int w, int h) {
  if (!s || (s->w == w && s->h == h)) return s;
  if (s->format->BytesPerPixel != 4) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
    SDL_FreeSurface(s);
    if (!(s = c)) return nullptr;
  }
  while (s && (s->w != w || s->h != h)) {
    // Each step at most halves, so the bilinear filter reads every source pixel.
    const int sw = std::max(w, (s->w + 1) / 2), sh = std::max(h, (s->h + 1) / 2);
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, s->format->format);
    if (d && SDL_SoftStretchLinear(s, nullptr, d, nullptr) != 0) {
      SDL_FreeSurface(d);
      d = nullptr;
    }
    SDL_FreeSurface(s);
    s = d;
  }
  return s;
}

bool FlatColour(const SDL_Surface* s, SDL_Color& colour) {
  constexpr int kLargest = 64;  // a plain colour needs no more; larger ones are real pictures
  if (!s || s->w > kLargest || s->h > kLargest || s->format->BytesPerPixel != 4) return false;
  Uint32 first;
  std::memcpy(&first, s->pixels, 4);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      Uint32 p;
      std::memcpy(&p, static_cast<const Uint8*>(s->pixels) + y * s->pitch + 4 * x, 4);
      if (p != first) return false;
    }
  SDL_GetRGBA(first, s->format, &colour.r, &colour.g, &colour.b, &colour.a);
  return true;
}

}  // namespace engine
