#include "platform/sdl/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// Noto Color Emoji holds bitmaps of one size only; this point size selects them.
constexpr int kEmojiPointSize = 109;
constexpr SDL_Color kBars{232, 224, 240, 255};         // soft lilac beside the scene
constexpr SDL_Color kSceneGround{255, 249, 238, 255};  // under the scene's own background
// SVGs are rasterized at the size they are drawn, in steps of a quarter octave: a drawn size is
// never more than ~19% below its texture's, so pictures stay sharp, and a growing tween makes
// only a few textures. A background designed for 1920x1080 shown in a smaller window costs only
// the pixels it shows. Below an eighth of the native size all draws share one texture, so a
// pop-in from nothing does not parse the file again at every step.
constexpr float kStepsPerOctave = 4;
constexpr float kSmallestBucket = -3 * kStepsPerOctave;
// Textures not drawn for this many drawn frames are freed (pictures a scene no longer shows).
constexpr uint64_t kForgetAfterFrames = 1800;
// A picture drawn over this share of the scene or more gets a texture of exactly its drawn size,
// so that no renderer rescales it on every frame (the software one pays per pixel for that).
constexpr float kBigShare = 0.25f;
#ifdef __EMSCRIPTEN__
constexpr size_t kPendingLoads = 32;  // a new screen's pictures, decoding side by side
#else
constexpr size_t kPendingLoads = 1;
#endif
// Pictures a frame may decode again at the size they came to rest at (the software renderer).
constexpr int kRefitsPerFrame = 1;

// FNV-1a over 64-bit words: enough to tell frames apart, cheap enough to run every frame.
struct Signature {
  uint64_t h = 1469598103934665603ull;
  void Add(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
  void Add(float v) { Add(uint64_t{std::bit_cast<uint32_t>(v)}); }
  void Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
  void Add(Color c) {
    Add(uint64_t{c.r} | uint64_t{c.g} << 8 | uint64_t{c.b} << 16 | uint64_t{c.a} << 24);
  }
};

bool IsSvg(const Sprite& s) {
  std::string ext = s.file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::filesystem::path picturesDir)
    : renderer_(renderer), pictureFiles_(std::move(picturesDir)) {
  SDL_RendererInfo info;
  // The software renderer reports 0: it has no limit.
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  items_.reserve(256);
  preloads_.reserve(16);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [sprite, t] : sprites_)
    for (SizedTexture& s : t.sizes) SDL_DestroyTexture(s.texture);
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (emojiFont_) TTF_CloseFont(emojiFont_);
}

size_t SceneRenderer::spriteTextureCount() const {
  size_t n = 0;
  for (const auto& [sprite, t] : sprites_) n += t.sizes.size();
  return n;
}

uint64_t SceneRenderer::Collect(const Engine& engine, const Letterbox& box) {
  items_.clear();
  if (&engine.root() != sceneRoot_) {
    sceneRoot_ = &engine.root();
    sceneChanged_ = true;
    preloadsLeft_ = true;
  }
  Visit(engine.root(), box);
  Signature sig;
  sig.Add(box.scale);
  sig.Add(box.offsetX);
  sig.Add(box.offsetY);
  sig.Add(uint64_t{items_.size()});
  for (const Item& i : items_) {
    sig.Add(i.object);
    sig.Add(i.sprite);
    sig.Add(i.rect.x);
    sig.Add(i.rect.y);
    sig.Add(i.rect.w);
    sig.Add(i.rect.h);
    sig.Add(i.angle);
    sig.Add(i.tint);
    if (const auto& t = i.object->text) {
      sig.Add(uint64_t{std::hash<std::string_view>{}(t->text)});
      sig.Add(uint64_t(t->size));
      sig.Add(t->color);
    }
  }
  return sig.h;
}

// Tree order is drawing order; a hidden object hides its whole subtree, so it is not entered.
void SceneRenderer::Visit(const SceneObject& o, const Letterbox& box) {
  if (!o.activeSelf() || o.destroyed()) return;
  const bool drawsImage = o.DrawsImage();
  const bool drawsText = o.text && !o.text->text.empty();
  if (drawsImage || drawsText) {
    Rect rect = o.WorldRect();
    const Pose pose = DrawnPose(o, rect);
    // Scene rotations turn counter-clockwise for positive angles, as a turn about z does with
    // y up; SDL turns clockwise on a y-down screen, hence the minus.
    if (pose.opacity > 0)
      items_.push_back({&o, box.ToWindow(rect), -(o.DrawRotation() + pose.rotation),
                        drawsImage ? DrawnSprite(o) : nullptr,
                        drawsImage ? Shaded(o.image->tint, pose) : Color{}, pose.rotation != 0});
  }
  if (o.burst) AddSpecks(o, box);
  for (const auto& c : o.children()) Visit(*c, box);
}

bool SceneRenderer::Draw(const Letterbox& box) {
  ++frame_;
  refits_ = 0;
  const Rect area = box.SceneArea();
  bigArea_ = kBigShare * area.w * area.h;
  if (decodeBudget_ > 0) {
    // A new scene's pictures, and big ones a scene shows anew, are decoded over as many frames
    // as they take, the screen keeping what it shows meanwhile (a loading picture), so that no
    // single frame stalls.
    const Uint64 until =
        SDL_GetPerformanceCounter() + Uint64(decodeBudget_ * double(SDL_GetPerformanceFrequency()));
    bool waiting = false;
    for (const Item& item : items_) {
      if (!item.sprite || (!sceneChanged_ && item.rect.w * item.rect.h < bigArea_) ||
          SpriteTexture(*item.sprite, item.rect, kLookOnly))
        continue;
      // A picture changing size keeps drawing from the texture it has.
      if (const auto it = sprites_.find(item.sprite);
          it != sprites_.end() &&
          (it->second.failed || (!sceneChanged_ && !it->second.sizes.empty())))
        continue;
      if (!SpriteTexture(*item.sprite, item.rect, until)) {
        waiting = true;
        if (kPendingLoads == 1) break;
      }
    }
    if (waiting) return false;
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Rect clip{static_cast<int>(std::lround(area.x)), static_cast<int>(std::lround(area.y)),
                      static_cast<int>(std::lround(area.w)), static_cast<int>(std::lround(area.h))};
  // Every pixel is painted once less where nothing would show it: no bars when the scene fills
  // the window, no ground under an opaque background (at 3840x2160 each pass is some 3 ms).
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const bool bars = clip.x > 0 || clip.y > 0 || clip.x + clip.w < outW || clip.y + clip.h < outH;
  if (bars) {
    SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
    SDL_RenderClear(renderer_);
  }
  if (items_.empty() || !Covers(items_.front(), clip)) {
    SDL_SetRenderDrawColor(renderer_, kSceneGround.r, kSceneGround.g, kSceneGround.b, 255);
    SDL_RenderFillRect(renderer_, &clip);
  }
  // Whatever is dragged past the scene's edge stays off the bars.
  SDL_RenderSetClipRect(renderer_, &clip);

  for (const Item& item : items_) {
    if (item.sprite)
      if (SDL_Texture* tex = SpriteTexture(*item.sprite, item.rect)) DrawSprite(item, tex);
    if (item.object->text && !item.object->text->text.empty()) DrawText(item, box);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (sceneChanged_) {
    // A new scene: what neither it nor the scene before showed goes now, not after many drawn
    // frames (an idle game draws none). Glyphs are small and shared by the rooms, so they stay.
    sceneChanged_ = false;
    previousSceneStart_ = sceneStart_;
    sceneStart_ = frame_;
    Forget(previousSceneStart_, false);
  } else if (frame_ % kForgetAfterFrames == 0) {
    Forget(std::min(frame_ - kForgetAfterFrames, previousSceneStart_), true);
  }
  return true;
}

bool SceneRenderer::Covers(const Item& item, const SDL_Rect& clip) {
  const Rect& r = item.rect;
  if (!item.sprite || item.angle != 0 || item.tint.a < 255 || r.x > float(clip.x) ||
      r.y > float(clip.y) || r.x + r.w < float(clip.x + clip.w) ||
      r.y + r.h < float(clip.y + clip.h))
    return false;
  // The software renderer truncates the place and the size each.
  if (software_ && (int(r.x) + int(r.w) < clip.x + clip.w || int(r.y) + int(r.h) < clip.y + clip.h))
    return false;
  SDL_Texture* tex = SpriteTexture(*item.sprite, item.rect, kLookOnly);
  const auto it = sprites_.find(item.sprite);
  if (!tex || it == sprites_.end()) return false;
  if (it->second.flat) return it->second.flatColour.a == 255;
  Uint32 format = 0;
  return SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) == 0 &&
         !SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_ISPIXELFORMAT_INDEXED(format);
}

void SceneRenderer::DrawSprite(const Item& item, SDL_Texture* tex) {
  const SpriteTextures& t = sprites_.find(item.sprite)->second;
  SDL_FRect dst{item.rect.x, item.rect.y, item.rect.w, item.rect.h};
  if (t.flat && item.angle == 0) {
    const Color c = item.tint;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Uint8(t.flatColour.r * c.r / 255),
                           Uint8(t.flatColour.g * c.g / 255), Uint8(t.flatColour.b * c.b / 255),
                           Uint8(t.flatColour.a * c.a / 255));
    SDL_RenderFillRectF(renderer_, &dst);
    return;
  }
  if (!item.sprite->emoji.empty()) {
    // A glyph keeps its own shape, fitted and centred in the rect.
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    const float s = std::min(dst.w / float(std::max(w, 1)), dst.h / float(std::max(h, 1)));
    dst = {dst.x + (dst.w - w * s) / 2, dst.y + (dst.h - h * s) / 2, w * s, h * s};
  }
  SDL_SetTextureColorMod(tex, item.tint.r, item.tint.g, item.tint.b);
  SDL_SetTextureAlphaMod(tex, item.tint.a);
  if (Uint32 format = 0; SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) == 0 &&
                         !SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_ISPIXELFORMAT_INDEXED(format))
    SDL_SetTextureBlendMode(
        tex, item.tint.a < 255 || item.angle != 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  // The software renderer turns a picture pixel by pixel on every frame it is turned; without the
  // filter that costs a third (a clap's hands at 3840x2160: 70 -> 28 ms a frame), and a picture
  // turning as it moves hardly shows its jagged edge. One standing tilted keeps the filter.
  const bool turnedInSoftware = software_ && item.turning;
  if (turnedInSoftware) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, item.angle, nullptr, SDL_FLIP_NONE);
  if (turnedInSoftware) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
}

bool SceneRenderer::Preload(const Engine& engine, const Letterbox& box) {
  if (!preloadsLeft_ || sceneChanged_) return false;
  preloads_.clear();
  VisitPreloads(engine.root(), false, box);
  for (const Item& item : preloads_)
    if (!SpriteTexture(*item.sprite, item.rect, kLookOnly)) {
      SpriteTexture(*item.sprite, item.rect);
      return true;
    }
  preloadsLeft_ = false;
  return false;
}

void SceneRenderer::VisitPreloads(const SceneObject& o, bool hidden, const Letterbox& box) {
  if (o.destroyed()) return;
  hidden = hidden || !o.activeSelf();
  if (hidden && o.image && o.image->preload && o.image->sprite && preloads_.size() < 16)
    preloads_.push_back(
        {&o, box.ToWindow(o.WorldRect()), 0, o.image->sprite, o.image->tint, false});
  for (const auto& c : o.children()) VisitPreloads(*c, hidden, box);
}

SDL_Texture* SceneRenderer::SpriteTexture(const Sprite& sprite, const Rect& drawn, Uint64 until) {
  const bool load = until != kLookOnly;
  auto [it, added] = sprites_.try_emplace(&sprite);
  SpriteTextures& t = it->second;
  if (added) {
    t.svg = sprite.emoji.empty() && IsSvg(sprite);
    t.pictures = t.svg && pictureFiles_.HasPictures(sprite);
  }
  if (t.failed) return t.sizes.empty() ? nullptr : t.sizes.back().texture;
  // The texture's size: what it is drawn at, quantized up to a size step, or exactly when big
  // and not changing size.
  int w = 0, h = 0;
  const bool sized = t.svg && sprite.width > 0 && sprite.height > 0;
  bool exact = false;
  if (sized) {
    const bool steady = drawn.w == t.lastW && drawn.h == t.lastH;
    if (load) t.lastW = drawn.w, t.lastH = drawn.h;
    exact = (software_ || drawn.w * drawn.h >= bigArea_) && (steady || t.sizes.empty());
    if (exact) {
      // The software renderer draws whole pixels of the truncated size, and copies a texture of
      // exactly that size without any scaling (or the temporary pictures scaling makes).
      w = software_ ? int(drawn.w) : int(std::ceil(drawn.w - 0.01f));
      h = software_ ? int(drawn.h) : int(std::ceil(drawn.h - 0.01f));
    } else {
      const float scale = std::max(drawn.w / float(sprite.width), drawn.h / float(sprite.height));
      // Clamped before the cast: a draw of size zero has a scale of zero, and its logarithm -inf.
      const float step = std::ceil(std::max(kSmallestBucket, kStepsPerOctave * std::log2(scale)));
      const float s = std::exp2(step / kStepsPerOctave);
      w = int(std::ceil(float(sprite.width) * s));
      h = int(std::ceil(float(sprite.height) * s));
    }
    if (maxTexture_ > 0)
      if (const float over = float(std::max(w, h)) / float(maxTexture_); over > 1) {
        w = int(std::floor(float(w) / over));
        h = int(std::floor(float(h) / over));
      }
    w = std::max(1, w), h = std::max(1, h);
  }
  // Any texture from this size up to an octave above it draws it well.
  SizedTexture* best = nullptr;
  for (SizedTexture& s : t.sizes)
    if (!sized || (exact && software_ ? s.w == w && s.h == h
                                      : s.w >= w && s.h >= h && s.w <= 2 * w && s.h <= 2 * h &&
                                            (!best || s.w < best->w)))
      best = &s;
  // A picture come to rest at a new size draws from the texture nearest that size until its own
  // is made, a few a frame, so that many settling at once cost no frame.
  const bool refit = exact && software_ && !t.sizes.empty();
  if (!best && refit && load && refits_ >= kRefitsPerFrame)
    for (SizedTexture& s : t.sizes)
      if (!best || std::abs(s.w - w) < std::abs(best->w - w)) best = &s;
  if (!best) {
    if (!load) return nullptr;
    refits_ += refit;
    SDL_Surface* surface = nullptr;
    if (t.pictures) {
      // One of the build's pictures, maybe over several calls.
      auto it = std::find_if(pending_.begin(), pending_.end(),
                             [&](const Pending& p) { return p.load->Is(sprite, w, h); });
      if (it == pending_.end()) {
        // Full, one not asked for in this frame makes room (a size asked for no longer).
        if (pending_.size() >= kPendingLoads) {
          const auto old = std::find_if(pending_.begin(), pending_.end(),
                                        [&](const Pending& p) { return p.asked != frame_; });
          if (old == pending_.end()) return nullptr;  // its turn comes
          pending_.erase(old);
        }
        it = pending_.insert(pending_.end(), {pictureFiles_.Start(sprite, w, h), frame_});
      }
      it->asked = frame_;
      // Each frame takes one picture, more while it has time.
      if (kPendingLoads > 1 && took_ == frame_ && SDL_GetPerformanceCounter() > until)
        return nullptr;
      if (!it->load->Step(until)) return nullptr;
      took_ = frame_;
      surface = it->load->Take();
      pending_.erase(it);
      t.pictures = surface != nullptr;
    }
    if (!surface) surface = LoadSurface(sprite, t, w, h);
    if (surface && !t.svg && sprite.emoji.empty()) t.flat = FlatColour(surface, t.flatColour);
    const int sw = surface ? surface->w : 0, sh = surface ? surface->h : 0;
    SDL_Texture* tex = surface ? ToTexture(surface) : nullptr;
    if (!tex) {
      // Without the picture the object is left out; the message says once why.
      SDL_Log("Cannot draw sprite '%s' from %s: %s", sprite.name.c_str(),
              sprite.emoji.empty() ? sprite.file.c_str() : kEmojiFont, SDL_GetError());
      t.failed = true;
      return t.sizes.empty() ? nullptr : t.sizes.back().texture;
    }
    // Recorded at the size asked: the largest picture may be smaller than a huge draw.
    t.sizes.push_back({sized ? w : sw, sized ? h : sh, tex, frame_});
    best = &t.sizes.back();
  }
  if (load) best->lastUsed = frame_;
  return best->texture;
}

SDL_Surface* SceneRenderer::LoadSurface(const Sprite& sprite, SpriteTextures& t, int w, int h) {
  if (!sprite.emoji.empty()) {
#ifdef __EMSCRIPTEN__
    // The browser build has no colour-emoji font support: each glyph comes as a PNG the desktop
    // build rendered from the same font at the same size (tools/web/emoji_png.cpp).
    return LoadPngFile("/emoji/" + sprite.name + ".png");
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
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  const bool alpha = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || surface->format->palette;
  SDL_FreeSurface(surface);
  if (!tex) return nullptr;
  // An opaque picture is copied, not blended, unless it fades (DrawSprite).
  SDL_SetTextureBlendMode(tex, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

void SceneRenderer::Forget(uint64_t before, bool glyphs) {
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    auto& sizes = it->second.sizes;
    // A picture that failed is tried again in the next scene (in a browser it may still have been
    // downloading), not on every frame.
    const bool retry = !glyphs && it->second.failed && sizes.empty();
    if (!glyphs && !it->first->emoji.empty() && !retry) {
      ++it;
      continue;
    }
    std::erase_if(sizes, [&](SizedTexture& s) {
      if (s.lastUsed >= before) return false;
      SDL_DestroyTexture(s.texture);
      return true;
    });
    it = sizes.empty() && (!it->second.failed || retry) ? sprites_.erase(it) : std::next(it);
  }
  std::erase_if(texts_, [&](auto& kv) {
    if (kv.second.lastUsed >= before) return false;
    SDL_DestroyTexture(kv.second.texture);
    return true;
  });
}

}  // namespace engine
