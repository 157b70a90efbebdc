// The renderer's picture textures: each picture rasterized at the size it is drawn (in steps),
// decoded off the frame where the platform allows, and freed when no longer drawn.
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/sdl/inked_parts.h"
#include "platform/sdl/picture_scales.h"
#include "platform/sdl/renderer.h"

namespace engine {
namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// Noto Color Emoji holds bitmaps of one size only; this point size selects them.
constexpr int kEmojiPointSize = 109;
// SVGs are rasterized at the size they are drawn, in steps of a quarter octave: a drawn size is
// never more than ~19% below its texture's, so pictures stay sharp, and a growing tween makes
// only a few textures. A background designed for 1920x1080 shown in a smaller window costs only
// the pixels it shows. Below an eighth of the native size all draws share one texture, so a
// pop-in from nothing does not parse the file again at every step.
constexpr float kStepsPerOctave = 4;
constexpr float kSmallestBucket = -3 * kStepsPerOctave;
// Pictures a frame may decode again at the size they came to rest at (the software renderer).
constexpr int kRefitsPerFrame = 1;
// A picture bigger than the scene keeps what shows and this much around it, so that a sway does
// not need another texture: a share of the scene's larger side, at least some pixels.
constexpr float kCropMarginShare = 0.02f;
constexpr int kCropMargin = 16;
// Cropped only when that saves a fair share.
constexpr double kWorthCropping = 0.8;

bool Holds(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The picture stretched to w x h with SDL's own filter, in its own format.
SDL_Surface* Enlarged(SDL_Surface* s, int w, int h) {
  if (s->format->BytesPerPixel != 4 || s->w > w || s->h > h) return nullptr;
  SDL_Surface* big =
      SDL_CreateRGBSurfaceWithFormat(0, w, h, s->format->BitsPerPixel, s->format->format);
  if (big && SDL_SoftStretchLinear(s, nullptr, big, nullptr) == 0) return big;
  SDL_FreeSurface(big);
  return nullptr;
}

// That part of the picture, its pixels where they are (the texture copies them out): a copy of
// its own held the window's thread some 10-30 ms for a background at 3840x2160. Valid while `s`
// lives.
SDL_Surface* Cropped(SDL_Surface* s, const SDL_Rect& part) {
  if (SDL_MUSTLOCK(s) || s->format->palette) return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(
      static_cast<Uint8*>(s->pixels) + ptrdiff_t{part.y} * s->pitch +
          ptrdiff_t{part.x} * s->format->BytesPerPixel,
      part.w, part.h, s->format->BitsPerPixel, s->pitch, s->format->format);
}

}  // namespace

bool SceneRenderer::IsSvg(const Sprite& s) {
  std::string ext = s.file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

SDL_Texture* SceneRenderer::SpriteTexture(const Sprite& sprite, const Rect& drawn, Uint64 until,
                                          bool straight, const SizedTexture** entry,
                                          double standing) {
  const bool load = until != kLookOnly;
  auto [it, added] = sprites_.try_emplace(&sprite);
  SpriteTextures& t = it->second;
  if (added) {
    t.svg = sprite.emoji.empty() && IsSvg(sprite);
    t.pictures = t.svg && pictureFiles_.HasPictures(sprite);
#ifdef __EMSCRIPTEN__
    // An emoji's picture is decoded by the browser as the others are, not in the frame that
    // draws it (some 7 ms of a room's first frame).
    t.pictures = t.pictures || !sprite.emoji.empty();
#endif
  }
  if (t.failed) return t.sizes.empty() ? nullptr : t.sizes.back().texture;
  // The texture's size: what it is drawn at, quantized up to a size step, or exactly when big
  // and not changing size.
  const bool sized = t.svg && sprite.width > 0 && sprite.height > 0;
  bool exact = false, still = false;
  if (sized) {
    if (load && until != kAskOnly && t.drawnFrame != frame_) {
      t.drawnBefore.swap(t.drawnNow);
      t.drawnNow.clear();
      t.drawnFrame = frame_;
    }
    bool steady = false;
    for (const auto* draws : {&t.drawnBefore, &t.drawnNow})
      for (const Rect& r : *draws) steady = steady || (r.w == drawn.w && r.h == drawn.h);
    // At rest where it was drawn just before: a picture drawn in several places (a button's
    // ground) is not, or each place would get a texture of its own, cropped or enlarged.
    const std::vector<Rect>& latest = t.drawnNow.empty() ? t.drawnBefore : t.drawnNow;
    const bool firstSight =
        t.sizes.empty() || t.firstMade == frame_ || t.firstDrawn == 0 || t.firstDrawn == frame_;
    still = (!latest.empty() && latest.back().x == drawn.x && latest.back().y == drawn.y &&
             latest.back().w == drawn.w && latest.back().h == drawn.h) ||
            firstSight;
    if (load && until != kAskOnly && t.firstDrawn == 0) t.firstDrawn = frame_;
    if (load && until != kAskOnly) t.drawnNow.push_back(drawn);
    exact = (software_ || drawn.w * drawn.h >= bigArea_) && (steady || firstSight);
  }
  const SDL_Point size =
      sized ? TextureSize(sprite, drawn, exact, software_, maxTexture_) : SDL_Point{0, 0};
  const int w = size.x, h = size.y;
  // What shows of it, in its own pixels at that size: a texture holding that part will do.
  SDL_Rect seen{0, 0, w, h};
  const bool mayCrop = exact && software_ && straight && !SDL_RectEmpty(&sceneClip_);
  if (mayCrop) {
    const SDL_Rect at{int(drawn.x), int(drawn.y), w, h};
    if (SDL_IntersectRect(&at, &sceneClip_, &seen)) seen.x -= at.x, seen.y -= at.y;
  }
  // Any texture from this size up to an octave above it draws it well.
  SizedTexture* best = nullptr;
  for (SizedTexture& s : t.sizes)
    if (!sized || (exact && software_
                       ? s.w == w && s.h == h && (!s.cropped || (mayCrop && Holds(s.part, seen)))
                       : !s.cropped && s.w >= w && s.h >= h && s.w <= 2 * w && s.h <= 2 * h &&
                             (!best || s.w < best->w)))
      best = &s;
  // A picture come to rest at a new size draws from the texture nearest that size until its own
  // is made, a few a frame, so that many settling at once cost no frame.
  const bool refit = exact && software_ && !t.sizes.empty();
  // Drawn before at another size and changing size (a pop-in growing): likewise, so that no
  // frame shown waits for a size it draws only once (a kitchen's tiles at 3840x2160 held their
  // frames 35-61 ms each).
#ifdef __EMSCRIPTEN__
  // The browser's decoding cannot be waited for: its own stand-in is below.
  const bool growing = false;
#else
  const bool growing = sized && !exact && !t.sizes.empty() && until != kAskOnly;
#endif
  const auto nearest = [&] {
    SizedTexture* n = nullptr;
    for (SizedTexture& s : t.sizes)
      if (!s.cropped && (!n || std::abs(s.w - w) < std::abs(n->w - w))) n = &s;
    return n;
  };
  if (!best && refit && load && refits_ >= kRefitsPerFrame) best = nearest();
  if (!best) {
    if (!load) return nullptr;
    refits_ += refit;
    SDL_Surface* surface = nullptr;
    SDL_Texture* direct = nullptr;      // the browser's picture, made a texture as it is
    std::unique_ptr<PictureLoad> done;  // the picture decoded for this texture
    if (t.pictures) {
      // One of the build's pictures, maybe over several calls.
      auto it = std::find_if(pending_.begin(), pending_.end(),
                             [&](const Pending& p) { return p.load->Is(sprite, w, h); });
      if (it == pending_.end()) {
        // Growing on, the size asked for in an earlier frame (decoded meanwhile) is made now and
        // drawn while this one decodes, so that it draws at most a frame behind its size.
        if (growing) MakeAskedBefore(sprite, t);
        // A size it grew past or left is wanted no longer: its pixels are not held meanwhile.
        if (refit || growing)
          std::erase_if(pending_,
                        [&](const Pending& p) { return p.asked != frame_ && p.load->Of(sprite); });
        // Full, one not asked for in this frame makes room (a size asked for no longer).
        if (pending_.size() >= kPendingLoads) {
          const auto old = std::find_if(pending_.begin(), pending_.end(),
                                        [&](const Pending& p) { return p.asked != frame_; });
          if (old == pending_.end()) return nullptr;  // its turn comes
          pending_.erase(old);
        }
        // Turned as it stands only where a frame would turn it at that very size.
        const bool turn =
            software_ && exact && standing != 0 && w == int(drawn.w) && h == int(drawn.h);
        it = pending_.insert(
            pending_.end(),
            {pictureFiles_.Start(sprite, w, h,
                                 turn ? Standing{standing, drawn.w, drawn.h} : Standing{}),
             frame_});
#ifdef __EMSCRIPTEN__
        if (!software_) it->load->KeepDecoded();
#endif
      }
      const bool askedBefore = it->asked != frame_;
      it->asked = frame_;
#ifdef __EMSCRIPTEN__
      // Drawn already at another size (a pop-in growing), it is drawn from its nearest texture
      // while the browser decodes this size, and taken once done: a wait here would decode it
      // in wasm within the frame (a room's growing layers held its first frames 10-15 ms each).
      if (until == kToTheEnd && !t.sizes.empty())
        if (SizedTexture* stand = nearest(); stand && !it->load->Step(kAskOnly)) {
          stand->lastUsed = frame_;
          if (entry) *entry = stand;
          return stand->texture;
        }
#endif
      // A refit decodes aside through the frame that asks for it, drawn from the nearest texture
      // meanwhile (at 3840x2160 a background's decoding would hold a frame that is shown), and
      // is waited for in the next, so that which texture a frame draws is the same however fast
      // the threads are.
      if ((refit || growing) && !askedBefore)
        if (SizedTexture* stand = nearest()) {
          stand->lastUsed = frame_;
          if (entry) *entry = stand;
          return stand->texture;
        }
      // Each frame takes one picture, more while it has time; one only asked for is taken
      // whenever it is done.
      if (until != kAskOnly && took_ == frame_ && SDL_GetPerformanceCounter() > until)
        return nullptr;
      if (!it->load->Step(until)) return nullptr;
      took_ = frame_;
#ifdef __EMSCRIPTEN__
      if (!software_) direct = it->load->TakeTexture(renderer_);
#endif
      if (!direct) surface = it->load->Take();
      done = std::move(it->load);
      pending_.erase(it);
      t.pictures = surface != nullptr || direct != nullptr;
    }
    if (!surface && !direct) surface = LoadSurface(sprite, t, w, h);
    if (surface && !t.svg && sprite.emoji.empty()) t.flat = FlatColour(surface, t.flatColour);
    // Drawn at rest larger than its largest picture: enlarged once here as SDL would enlarge it
    // on every frame, so that the frames copy it as it is.
    if (surface && mayCrop && still && (surface->w != w || surface->h != h))
      if (SDL_Surface* big = Enlarged(surface, w, h)) {
        SDL_FreeSurface(surface);
        surface = big;
      }
    // A picture at rest bigger than the scene keeps only what shows (a background drawn larger
    // than the window at 3840x2160: 33 of its 59 MB show).
    SDL_Rect part{0, 0, surface ? surface->w : 0, surface ? surface->h : 0};
    bool cropped = false;
    // What a cropped part lies in, freed once the texture is made.
    SDL_Surface* uncropped = nullptr;
    if (surface && mayCrop && still && surface->w == w && surface->h == h) {
      const int margin = std::max(
          kCropMargin, int(kCropMarginShare * float(std::max(sceneClip_.w, sceneClip_.h))));
      const SDL_Rect whole{0, 0, w, h},
          grown{seen.x - margin, seen.y - margin, seen.w + 2 * margin, seen.h + 2 * margin};
      SDL_Rect kept;
      if (SDL_IntersectRect(&whole, &grown, &kept) &&
          double(kept.w) * kept.h < kWorthCropping * double(w) * h)
        if (SDL_Surface* c = Cropped(surface, kept)) {
          uncropped = surface;
          surface = c;
          part = kept;
          cropped = true;
        }
    }
    int sw = surface ? surface->w : 0, sh = surface ? surface->h : 0;
    if (direct) SDL_QueryTexture(direct, nullptr, nullptr, &sw, &sh);
    // Only the software renderer pays per pixel blended, clear or not.
    std::vector<SDL_Rect> inked;
    if (software_ && surface && float(sw) * float(sh) >= bigArea_) inked = InkedParts(surface);
    SDL_Texture* tex = direct ? Made(direct, sw, sh, true) : surface ? ToTexture(surface) : nullptr;
    SDL_FreeSurface(uncropped);
    Standing stands{};
    SDL_Point turnedAt{};
    SDL_Surface* turnedPixels = done && tex ? done->TakeTurned(stands, turnedAt) : nullptr;
    SDL_Texture* turned = turnedPixels ? ToTexture(turnedPixels) : nullptr;
    if (done) done->TextureMade();
    if (!tex) {
      // Without the picture the object is left out; the message says once why.
      SDL_Log("Cannot draw sprite '%s' from %s: %s", sprite.name.c_str(),
              sprite.emoji.empty() ? sprite.file.c_str() : kEmojiFont, SDL_GetError());
      t.failed = true;
      return t.sizes.empty() ? nullptr : t.sizes.back().texture;
    }
    if (t.sizes.empty()) t.firstMade = frame_;
    // Recorded at the size asked: the largest picture may be smaller than a huge draw.
    t.sizes.push_back(
        {sized ? w : sw, sized ? h : sh, tex, frame_, std::move(inked), part, cropped});
    best = &t.sizes.back();
    best->turned = turned;
    best->standing = stands;
    best->turnedAt = turnedAt;
  }
  if (load) best->lastUsed = frame_;
  if (entry) *entry = best;
  return best->texture;
}

SDL_Point SceneRenderer::TextureSize(const Sprite& sprite, const Rect& drawn, bool exact,
                                     bool software, int maxTexture) {
  int w = 0, h = 0;
  if (exact) {
    // The software renderer draws whole pixels of the truncated size, and copies a texture of
    // exactly that size without any scaling (or the temporary pictures scaling makes).
    w = software ? int(drawn.w) : int(std::ceil(drawn.w - 0.01f));
    h = software ? int(drawn.h) : int(std::ceil(drawn.h - 0.01f));
  } else {
    const float scale = std::max(drawn.w / float(sprite.width), drawn.h / float(sprite.height));
    // Clamped before the cast: a draw of size zero has a scale of zero, and its logarithm -inf.
    const float step = std::ceil(std::max(kSmallestBucket, kStepsPerOctave * std::log2(scale)));
    const float s = std::exp2(step / kStepsPerOctave);
    w = int(std::ceil(float(sprite.width) * s));
    h = int(std::ceil(float(sprite.height) * s));
  }
  if (maxTexture > 0)
    if (const float over = float(std::max(w, h)) / float(maxTexture); over > 1) {
      w = int(std::floor(float(w) / over));
      h = int(std::floor(float(h) / over));
    }
  return {std::max(1, w), std::max(1, h)};
}

void SceneRenderer::MakeAskedBefore(const Sprite& sprite, SpriteTextures& t) {
  const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
    return p.asked != frame_ && p.load->Of(sprite);
  });
  if (it == pending_.end()) return;
  it->load->Step(kToTheEnd);
  const int w = it->load->w(), h = it->load->h();
  SDL_Surface* surface = it->load->Take();
  pending_.erase(it);
  if (!surface) return;  // drawn from what it has; the size drawn is asked for again
  const SDL_Rect part{0, 0, surface->w, surface->h};
  std::vector<SDL_Rect> inked;
  if (software_ && float(surface->w) * float(surface->h) >= bigArea_) inked = InkedParts(surface);
  if (SDL_Texture* tex = ToTexture(surface))
    t.sizes.push_back({w, h, tex, frame_, std::move(inked), part, false});
}

SDL_Surface* SceneRenderer::LoadSurface(const Sprite& sprite, SpriteTextures& t, int w, int h) {
  if (!sprite.emoji.empty()) {
#ifdef __EMSCRIPTEN__
    return LoadPngFile(EmojiFile(sprite.name));
#endif
    if (!emojiFont_ && !emojiFailed_) {
      emojiFont_ = TTF_OpenFont(kEmojiFont, kEmojiPointSize);
      emojiFailed_ = !emojiFont_;
      // Once, naming the font: every glyph sprite would otherwise log its own vaguer line.
      if (emojiFailed_) SDL_Log("Cannot open the emoji font %s: %s", kEmojiFont, TTF_GetError());
    }
    return emojiFont_
               ? TTF_RenderUTF8_Blended(emojiFont_, sprite.emoji.c_str(), {255, 255, 255, 255})
               : nullptr;
  }
  if (!t.svg) {
    SDL_Surface* s = LoadPng(sprite);
    if (!s || s->format->BytesPerPixel == 4) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
    SDL_FreeSurface(s);
    return c;
  }
  return pictureFiles_.LoadSvg(sprite, w, h, t.pictures);
}

SDL_Texture* SceneRenderer::ToTexture(SDL_Surface* surface) {
  // The software renderer's pictures with alpha stay readable, for copies turned in one pass
  // (DrawMoved); its streaming textures are the same pixels as its others.
  SDL_Texture* tex = nullptr;
  if (software_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
      (tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               surface->w, surface->h)) &&
      SDL_UpdateTexture(tex, nullptr, surface->pixels, surface->pitch) != 0) {
    SDL_DestroyTexture(tex);
    tex = nullptr;
  }
  if (!tex) tex = SDL_CreateTextureFromSurface(renderer_, surface);
  const bool alpha = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || surface->format->palette;
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  return tex ? Made(tex, w, h, alpha) : nullptr;
}

SDL_Texture* SceneRenderer::Made(SDL_Texture* tex, int w, int h, bool alpha) {
  if (w * h >= kBigUpload) madeBig_.push_back(tex);
  // An opaque picture is copied, not blended, unless it fades (DrawSprite).
  SDL_SetTextureBlendMode(tex, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

void SceneRenderer::WarmUp() {
#ifdef __EMSCRIPTEN__
  // The browser's GPU layer copies a texture's pixels in at its first draw; a frame drawing a
  // new background waited some 50 ms here for that.
  if (!warm_)
    warm_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
  if (warm_ && SDL_SetRenderTarget(renderer_, warm_) == 0) {
    for (SDL_Texture* t : madeBig_) SDL_RenderCopy(renderer_, t, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
#endif
  madeBig_.clear();
}

}  // namespace engine
