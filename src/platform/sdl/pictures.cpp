#include "platform/sdl/pictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/sdl/big_blocks.h"
#include "platform/sdl/picture_scales.h"
#include "platform/sdl/png_bands.h"
#include "platform/sdl/shrink_bands.h"

namespace engine {

namespace fs = std::filesystem;

bool PictureFiles::HasPictures(const Sprite& s) const {
  if (dir_.empty()) return false;
  std::error_code ec;
#ifdef __EMSCRIPTEN__
  // A packed file's time is when the page unpacked it (a picture often some milliseconds before
  // its SVG), and the build made every packed picture from the packed SVG.
  for (const PictureScale& scale : kPictureScales)
    if (!fs::exists(dir_ / PictureFile(s.name, scale), ec)) return false;
  return fs::exists(s.file, ec);
#else
  const fs::file_time_type drawn = fs::last_write_time(s.file, ec);
  if (ec) return false;
  for (const PictureScale& scale : kPictureScales) {
    const fs::file_time_type made = fs::last_write_time(dir_ / PictureFile(s.name, scale), ec);
    if (ec || made < drawn) return false;
  }
  return true;
#endif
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

std::unique_ptr<PictureLoad> PictureFiles::Start(const Sprite& sprite, int w, int h,
                                                 Standing standing) const {
#ifdef __EMSCRIPTEN__
  if (!sprite.emoji.empty())  // at its own size, whatever that is
    return std::make_unique<PictureLoad>(nullptr, sprite, EmojiFile(sprite.name), 0, 0, w, h);
#endif
  const Pick pick = PictureFor(sprite, w, h);
  DecodePool* pool = nullptr;
#ifndef __EMSCRIPTEN__
  if (!shared_ && !pool_) pool_ = std::make_unique<DecodePool>();
  pool = shared_ ? shared_ : pool_.get();
#endif
  return std::make_unique<PictureLoad>(pool, sprite, pick.file, pick.w, pick.h, w, h, cpuTextures_,
                                       standing);
}

namespace {

// The decoded picture checked against the size the sprite's file must have and made the size
// asked, on `pool`'s threads where there are; consumes `s`.
SDL_Surface* Fitted([[maybe_unused]] DecodePool* pool, SDL_Surface* s, const std::string& file,
                    const std::string& sprite, int pw, int ph, int w, int h, std::string& error) {
#ifdef __EMSCRIPTEN__
  // The browser's GPU filter makes a picture up to half its size as well as the CPU would; the
  // CPU's stretch of a whole background in wasm held the page some 100 ms as a room opened.
  if (s && pw == 0) return s;  // an emoji's, at its own size
  w = std::min(pw, 2 * w), h = std::min(ph, 2 * h);
  // Smaller still, the browser made it that size as it decoded it (the packed pictures are all
  // made from the packed SVGs, so none has a size of its own to check).
  if (s && s->w == w && s->h == h) return s;
  if (s && s->w == pw && s->h == ph) return ShrunkTo(s, w, h);
#else
  w = std::min(w, pw), h = std::min(h, ph);
  if (s && s->w == pw && s->h == ph) return ShrunkInBands(*pool, s, w, h);
#endif
  error = "The pre-rendered " + file + (s ? " does not fit" : " cannot be decoded for") +
          " sprite '" + sprite + "'; drawing its SVG";
  SDL_FreeSurface(s);
  return nullptr;
}

}  // namespace

#ifdef __EMSCRIPTEN__

PictureLoad::PictureLoad(DecodePool*, const Sprite& sprite, std::string file, int pictureW,
                         int pictureH, int w, int h, bool, Standing)
    : sprite_(&sprite),
      w_(w),
      h_(h),
      file_(std::move(file)),
      // Wanted smaller than half its size, the browser makes it smaller as it decodes it (in
      // wasm a background's shrink held a frame some 10 ms).
      rows_(file_, pictureW > 2 * w || pictureH > 2 * h ? std::min(pictureW, 2 * w) : 0,
            pictureW > 2 * w || pictureH > 2 * h ? std::min(pictureH, 2 * h) : 0),
      pw_(pictureW),
      ph_(pictureH) {}

PictureLoad::~PictureLoad() = default;

void PictureLoad::TextureMade() {}

bool PictureLoad::Step(Uint64 until) {
  return rows_.Step(until);
}

SDL_Texture* PictureLoad::TakeTexture(SDL_Renderer* renderer) {
  // The size Fitted takes as it is; an emoji's picture comes at its own.
  return pw_ == 0 ? rows_.TakeTexture(renderer, 0, 0)
                  : rows_.TakeTexture(renderer, std::min(pw_, 2 * w_), std::min(ph_, 2 * h_));
}

SDL_Surface* PictureLoad::TakeTurned(Standing&, SDL_Point&) {
  return nullptr;  // WebGL turns its copies itself
}

SDL_Surface* PictureLoad::Take() {
  std::string error;
  SDL_Surface* s = Fitted(nullptr, rows_.Take(), file_, sprite_->name, pw_, ph_, w_, h_, error);
  if (!s) SDL_Log("%s", error.c_str());
  return s;
}

#else

PictureLoad::PictureLoad(DecodePool* pool, const Sprite& sprite, std::string file, int pictureW,
                         int pictureH, int w, int h, bool cpuTexture, Standing standing)
    : sprite_(&sprite),
      w_(w),
      h_(h),
      ticket_(big_blocks::NewTicket()),
      turned_(standing.angle != 0 ? std::make_shared<Turned>() : nullptr) {
  if (turned_) turned_->standing = standing;
  // Decoded, checked and made smaller on the worker: at 3840x2160 the shrinking alone of a
  // background held the window's thread longer than a frame.
  job_ = pool->Start([pool, file = std::move(file), name = sprite.name, pictureW, pictureH, w, h,
                      cpuTexture, ticket = ticket_, turned = turned_](std::string& error) {
    // Its texture's memory readied while it decodes, not on the window's thread as the texture
    // is made: the helpers go ahead of the queue, and behind the bands' helpers.
    const size_t bytes = 4 * size_t(std::min(w, pictureW)) * size_t(std::min(h, pictureH));
    const auto memory =
        std::make_shared<big_blocks::TextureMemory>(bytes + 4096, cpuTexture, ticket);
    for (int i = memory->helpers(pool->threads()); i > 0; --i)
      pool->StartNext([memory](std::string&) -> SDL_Surface* {
        memory->Help();
        return nullptr;
      });
    const PictureFit fit{pictureW, pictureH, std::min(w, pictureW), std::min(h, pictureH)};
    bool fitted = false;
    SDL_Surface* s = DecodePicture(*pool, file, &fit, fitted, error);
    if (!fitted) s = Fitted(pool, s, file, name, pictureW, pictureH, w, h, error);
    memory->Finish();
    // Turned here, right after its decode: the frame that first shows it only blends it.
    if (s && turned) turned->pixels = TurnedAsSdlTurnsIt(*s, turned->standing, turned->at);
    return s;
  });
}

// A picture asked for no longer (a size passed by, a scene left) is not decoded if not begun.
PictureLoad::~PictureLoad() {
  job_->Drop();
  TextureMade();
}

void PictureLoad::TextureMade() {
  big_blocks::Unwarm(ticket_);
}

bool PictureLoad::Step(Uint64 until) {
  return job_->Wait(until);
}

SDL_Surface* PictureLoad::TakeTurned(Standing& standing, SDL_Point& at) {
  if (!turned_ || !job_->Wait(0)) return nullptr;
  standing = turned_->standing;
  at = turned_->at;
  return std::exchange(turned_->pixels, nullptr);
}

SDL_Surface* PictureLoad::Take() {
  SDL_Surface* s = job_->Take();
  if (!s) SDL_Log("%s", job_->error().c_str());
  return s;
}

#endif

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
  // By its content: PNG on the desktop, WebP in the browser.
  return IMG_Load(file.c_str());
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
