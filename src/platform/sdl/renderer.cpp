#include "platform/sdl/renderer.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <utility>

#include "platform/sdl/blend_fill.h"
#include "platform/sdl/changed_area.h"
#include "platform/sdl/heap.h"

namespace engine {
namespace {

constexpr SDL_Color kBars{232, 224, 240, 255};         // soft lilac beside the scene
constexpr SDL_Color kSceneGround{255, 249, 238, 255};  // under the scene's own background
// Textures not drawn for this many drawn frames are freed (pictures a scene no longer shows).
constexpr uint64_t kForgetAfterFrames = 1800;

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

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::filesystem::path picturesDir,
                             DecodePool* pool)
    : renderer_(renderer), pictureFiles_(std::move(picturesDir), pool) {
  SDL_RendererInfo info;
  // The software renderer reports 0: it has no limit.
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  pictureFiles_.SetCpuTextures(software_);
  items_.reserve(256);
  preloads_.reserve(16);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [sprite, t] : sprites_)
    for (SizedTexture& s : t.sizes) {
      SDL_DestroyTexture(s.texture);
      if (s.turned) SDL_DestroyTexture(s.turned);
    }
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (emojiFont_) TTF_CloseFont(emojiFont_);
  if (warm_) SDL_DestroyTexture(warm_);
}

size_t SceneRenderer::spriteTextureCount() const {
  size_t n = 0;
  for (const auto& [sprite, t] : sprites_) n += t.sizes.size();
  return n;
}

size_t SceneRenderer::turnedPictureCount() const {
  size_t n = 0;
  for (const auto& [sprite, t] : sprites_)
    n += std::count_if(t.sizes.begin(), t.sizes.end(),
                       [](const SizedTexture& s) { return s.turned != nullptr; });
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
  if (Item item; ItemOf(o, box, item)) items_.push_back(item);
  if (o.burst) AddSpecks(o, box);
  for (const auto& c : o.children()) Visit(*c, box);
}

bool SceneRenderer::ItemOf(const SceneObject& o, const Letterbox& box, Item& item) {
  const bool drawsImage = o.DrawsImage();
  const bool drawsText = o.text && !o.text->text.empty();
  if (!drawsImage && !drawsText) return false;
  Rect rect = o.WorldRect();
  const Pose pose = DrawnPose(o, rect);
  if (pose.opacity <= 0) return false;
  // Scene rotations turn counter-clockwise for positive angles, as a turn about z does with y up;
  // SDL turns clockwise on a y-down screen, hence the minus.
  item = {&o,
          box.ToWindow(rect),
          -(o.DrawRotation() + pose.rotation),
          drawsImage ? DrawnSprite(o) : nullptr,
          drawsImage ? Shaded(o.image->tint, pose) : Color{},
          pose.rotation != 0,
          pose.scale != 1};
  return true;
}

bool SceneRenderer::Draw(const Letterbox& box) {
  ++frame_;
  refits_ = 0;
  const Rect area = box.SceneArea();
  bigArea_ = kBigShare * area.w * area.h;
  sceneClip_ = {static_cast<int>(std::lround(area.x)), static_cast<int>(std::lround(area.y)),
                static_cast<int>(std::lround(area.w)), static_cast<int>(std::lround(area.h))};
#ifdef __EMSCRIPTEN__
  constexpr bool kWaitsAside = false;  // the browser's decoding cannot be waited for
#else
  constexpr bool kWaitsAside = true;
#endif
  if (decodeBudget_ > 0 || kWaitsAside) {
    // A new scene's pictures, and big ones a scene shows anew, are decoded over as many frames
    // as they take, the screen keeping what it shows meanwhile (a loading picture), so that no
    // single frame stalls. All are asked for before any is waited for, so that they decode side
    // by side; without a budget they are waited for as they are drawn.
    // Before the game's first frame in a browser (its page shows the loading screen meanwhile,
    // which nothing of the game's holds up) every picture decoded is taken, however long that
    // takes, and none is waited for. The desktop sets its budget only once a frame is drawn.
#ifdef __EMSCRIPTEN__
    const bool first = !DrawnOnce();
#else
    constexpr bool first = false;
#endif
    const Uint64 until = decodeBudget_ <= 0 ? kAskOnly
                         : first
                             ? kToTheEnd - 1
                             : SDL_GetPerformanceCounter() +
                                   Uint64(decodeBudget_ * double(SDL_GetPerformanceFrequency()));
    // Small pictures a screen shows for the first time (a room's hunt opening) are all asked for
    // before the first is waited for as it is drawn, so that they decode side by side: one after
    // another they held that frame 10-14 ms at 3840x2160.
    if (kWaitsAside && !sceneChanged_)
      for (const Item& item : items_)
        if (item.sprite && item.rect.w * item.rect.h < bigArea_)
          if (const auto it = sprites_.find(item.sprite);
              it == sprites_.end() || (it->second.sizes.empty() && !it->second.failed))
            SpriteTexture(*item.sprite, item.rect, kAskOnly, !Turned(item.angle));
    // A new scene's pictures standing turned are asked for first: they are turned on their
    // threads once decoded, which behind a background's bands would come late.
    if (sceneChanged_)
      for (const Item& item : items_)
        if (const double angle = StandingAngle(item); angle != 0)
          SpriteTexture(*item.sprite, item.rect, kAskOnly, false, nullptr, angle);
    bool waiting = false;
    for (const Uint64 pass : {kAskOnly, until}) {
      waiting = false;
      for (const Item& item : items_) {
        if (!item.sprite || (!sceneChanged_ && item.rect.w * item.rect.h < bigArea_) ||
            SpriteTexture(*item.sprite, item.rect, kLookOnly, !Turned(item.angle)))
          continue;
        // A picture changing size keeps drawing from the texture it has.
        if (const auto it = sprites_.find(item.sprite);
            it != sprites_.end() &&
            (it->second.failed || (!sceneChanged_ && !it->second.sizes.empty())))
          continue;
        waiting = !SpriteTexture(*item.sprite, item.rect, pass, !Turned(item.angle), nullptr,
                                 StandingAngle(item)) ||
                  waiting;
      }
      if (!waiting || pass == until) break;
    }
    if (waiting && decodeBudget_ > 0) return false;
#ifdef __EMSCRIPTEN__
    // A new scene's big textures go to the GPU in a frame of their own, the loading picture
    // staying (once: a frame then draws whatever it made). Not before the game's first frame:
    // the page's loading screen stays up whatever waits, and the held frame only made it later.
    if (!madeBig_.empty() && heldForUpload_ + 1 != frame_ && decodeBudget_ > 0 && DrawnOnce()) {
      heldForUpload_ = frame_;
      WarmUp();
      return false;
    }
#endif
    // Textures made past the budget (a background at 3840x2160 is some 60 MB) are drawn in the
    // next frame, so that the first frame shown of a scene only draws.
    if (decodeBudget_ > 0 && took_ == frame_ && SDL_GetPerformanceCounter() > until) return false;
  }
  const SDL_Rect clip = sceneClip_;
  // Every texture first, in drawing order (decoding what is missing), so that what changed is
  // known before anything is painted.
  drawn_.clear();
  for (const Item& item : items_) {
    drawn_.push_back(Resolve(item, box, clip));
    if (drawn_.size() > 1 && drawn_.end()[-2].object == item.object)
      drawn_.back().nth = drawn_.end()[-2].nth + 1;
  }
  if (beforePainting_) std::exchange(beforePainting_, nullptr)();
  drewAll_ = !FindChanges(box, clip);
  redrawAll_ = false;
  lastBox_ = box;
  const bool ground = items_.empty() || !Covers(items_.front(), clip);
  if (drewAll_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Every pixel is painted once less where nothing would show it: no bars when the scene fills
    // the window, no ground under an opaque background (at 3840x2160 each pass is some 3 ms).
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (clip.x > 0 || clip.y > 0 || clip.x + clip.w < outW || clip.y + clip.h < outH) {
      SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
      SDL_RenderClear(renderer_);
    }
    changed_.assign(1, clip);
  }
  // Each area is painted from the ground up, clipped to it (the whole scene: whatever is dragged
  // past its edge stays off the bars).
  for (const SDL_Rect& r : changed_) {
    if (ground) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_SetRenderDrawColor(renderer_, kSceneGround.r, kSceneGround.g, kSceneGround.b, 255);
      SDL_RenderFillRect(renderer_, &r);
    }
    SDL_RenderSetClipRect(renderer_, &r);
    drawClip_ = r;
    for (size_t i = 0; i < items_.size(); ++i)
      if (SDL_HasIntersection(&drawn_[i].bounds, &r)) DrawItem(items_[i], drawn_[i].look);
  }
  if (drewAll_) changed_.clear();
  lastDrawn_.swap(drawn_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  madeBig_.clear();  // drawn now
  if (sceneChanged_) {
    // A new scene: what neither it nor the scene before showed goes from now on, not after many
    // drawn frames (an idle game draws none: its spare time frees it, see Preload). Glyphs are
    // small and shared by the rooms, so they stay.
    sceneChanged_ = false;
    previousSceneStart_ = sceneStart_;
    sceneStart_ = frame_;
    leftBefore_ = previousSceneStart_;
    FreeLeftOver();
    std::erase_if(pending_, [](const Pending& p) { return p.asked == 0; });  // ahead, not drawn
  } else if (leftOver_) {
    FreeLeftOver();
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
  SDL_Texture* tex = SpriteTexture(*item.sprite, item.rect, kLookOnly, true);
  const auto it = sprites_.find(item.sprite);
  if (!tex || it == sprites_.end()) return false;
  if (it->second.flat) return it->second.flatColour.a == 255;
  Uint32 format = 0;
  return SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) == 0 &&
         !SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_ISPIXELFORMAT_INDEXED(format);
}

SceneRenderer::Drawn SceneRenderer::Resolve(const Item& item, const Letterbox& box,
                                            const SDL_Rect& scene) {
  Drawn d{item.object, 0, {}, {}, false};
  Look& l = d.look;
  l.sprite = item.sprite;
  l.angle = item.angle;
  l.tint = item.tint;
  l.turning = item.turning;
  l.scaling = item.scaling;
  l.wholePixels = software_;
  SDL_Rect painted{};
  const SizedTexture* entry = nullptr;
  if (item.sprite &&
      (l.texture = SpriteTexture(*item.sprite, item.rect, kToTheEnd, !Turned(item.angle), &entry,
                                 StandingAngle(item)))) {
    l.dst = {item.rect.x, item.rect.y, item.rect.w, item.rect.h};
    l.part = entry->part;
    l.cropped = entry->cropped;
    const SpriteTextures& t = sprites_.find(item.sprite)->second;
    int w = 0, h = 0;
    SDL_QueryTexture(l.texture, nullptr, nullptr, &w, &h);
    if (l.cropped) w = entry->w, h = entry->h;  // the whole picture's size
    if (!item.sprite->emoji.empty()) {
      // A glyph keeps its own shape, fitted and centred in the rect.
      const float s = std::min(l.dst.w / float(std::max(w, 1)), l.dst.h / float(std::max(h, 1)));
      l.dst = {l.dst.x + (l.dst.w - w * s) / 2, l.dst.y + (l.dst.h - h * s) / 2, w * s, h * s};
    }
    // What the game paints itself depends on each pixel's place alone: clipped anywhere, the
    // pixels are those of the copy painted whole; and a GPU's clip only leaves pixels out.
    if (!InkedBoundsOf(item, l, painted)) {
      painted = PaintedBounds(l.dst, l.angle, software_);
      d.whole = software_ && (Turned(l.angle) || (!(t.flat && l.angle == 0) &&
                                                  (int(l.dst.w) != w || int(l.dst.h) != h)));
    }
  }
  if (const TextTexture* t = TextFor(item, box)) {
    const Rect& r = item.rect;
    l.text = t->texture;
    l.textKey = std::hash<std::string_view>{}(t->text) ^ (uint64_t(t->pixelSize) << 40) ^
                (uint64_t(t->wrap) << 20);
    l.textDst = {r.x + (r.w - float(t->w)) / 2, r.y + (r.h - float(t->h)) / 2, float(t->w),
                 float(t->h)};
    l.textColour = item.object->text->color;
    const SDL_Rect words = PaintedBounds(l.textDst, l.angle, software_);
    SDL_UnionRect(&painted, &words, &painted);
  }
  SDL_IntersectRect(&painted, &scene, &d.bounds);
  return d;
}

void SceneRenderer::DrawItem(const Item& item, const Look& look) {
  if (look.texture) DrawSprite(item, look);
  if (look.text) {
    // Rendered white once and coloured here, so a colour change costs no new texture.
    SDL_SetTextureColorMod(look.text, look.textColour.r, look.textColour.g, look.textColour.b);
    SDL_SetTextureAlphaMod(look.text, look.textColour.a);
    SDL_RenderCopyExF(renderer_, look.text, nullptr, &look.textDst, look.angle, nullptr,
                      SDL_FLIP_NONE);
  }
}

void SceneRenderer::DrawSprite(const Item& item, const Look& look) {
  const SpriteTextures& t = sprites_.find(item.sprite)->second;
  SDL_Texture* tex = look.texture;
  if (t.flat && item.angle == 0) {
    const Color c = item.tint;
    const SDL_Color colour{Uint8(t.flatColour.r * c.r / 255), Uint8(t.flatColour.g * c.g / 255),
                           Uint8(t.flatColour.b * c.b / 255), Uint8(t.flatColour.a * c.a / 255)};
    if (colour.a < 255)
      if (SDL_Surface* canvas = Canvas()) {
        // Where SDL would fill: the place and size truncated, at least a pixel.
        const SDL_Rect rect{int(look.dst.x), int(look.dst.y), std::max(1, int(look.dst.w)),
                            std::max(1, int(look.dst.h))};
        SDL_RenderFlush(renderer_);  // what is drawn before it lies under it
        if (BlendFill(*canvas, rect, drawClip_, colour)) return;
      }
    // Opaque, blending gives the same pixels at several times the cost (the title's background).
    SDL_SetRenderDrawBlendMode(renderer_,
                               colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(renderer_, &look.dst);
    return;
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
  if (DrawInkedParts(item, look)) return;
  if (look.cropped) {
    // Straight at its own size: only the part that shows, from where the texture holds it.
    const int x = int(look.dst.x), y = int(look.dst.y);
    const SDL_Rect at{x + look.part.x, y + look.part.y, look.part.w, look.part.h};
    SDL_Rect to;
    if (!SDL_IntersectRect(&at, &drawClip_, &to)) return;
    CopyPart(item, look, {to.x - at.x, to.y - at.y, to.w, to.h}, to);
    return;
  }
  int w = 0, h = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
  if (software_ && item.angle == 0 && int(look.dst.w) == w && int(look.dst.h) == h) {
    CopyPart(item, look, {0, 0, w, h}, {int(look.dst.x), int(look.dst.y), w, h});
    return;
  }
  if (software_ && Moved(item, look, w, h) && DrawMoved(item, look)) return;
  if (software_ && DrawStanding(item, look)) return;
  const bool turnedInSoftware = software_ && item.turning;
  if (turnedInSoftware) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  if (software_ && (item.angle != 0 || int(look.dst.w) != w || int(look.dst.h) != h)) {
    const FrameTemporaries temporaries;
    SDL_RenderCopyExF(renderer_, tex, nullptr, &look.dst, item.angle, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(renderer_);  // the copy's own pictures are made and freed in here
  } else {
    SDL_RenderCopyExF(renderer_, tex, nullptr, &look.dst, item.angle, nullptr, SDL_FLIP_NONE);
  }
  if (turnedInSoftware) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
}

}  // namespace engine
