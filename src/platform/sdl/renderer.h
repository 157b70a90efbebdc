// Draws the scene tree with an SDL_Renderer: sprites (SVG, PNG, emoji glyphs) and text, loaded
// the first time they are needed and kept while the scene shows them, letterboxed into the window.
// An SVG comes from the build's pre-rendered PNGs (tools/rasterize) when they are there.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/pictures.h"
#include "platform/sdl/standing_turn.h"
#include "platform/sdl/turned_copy.h"

namespace engine {

class SceneRenderer {
 public:
  // `picturesDir` holds the SVG sprites pre-rendered by tools/rasterize; empty: none. `pool`:
  // where they decode; none: threads of its own.
  explicit SceneRenderer(SDL_Renderer* renderer, std::filesystem::path picturesDir = {},
                         DecodePool* pool = nullptr);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Gathers what the scene shows now and returns a signature of it: equal signatures draw equal
  // frames, so an unchanged frame need not be drawn again.
  uint64_t Collect(const Engine& engine, const Letterbox& box);
  // Draws what Collect gathered; the scene must not have changed in between. The first frame of
  // a new scene frees the textures that neither it nor the scene before drew, so a room's way
  // back to the hub finds the hub's pictures still there. False: a new scene's pictures are
  // still being decoded within the decode budget, nothing was drawn, and what is on screen (its
  // loading picture) should stay.
  bool Draw(const Letterbox& box);
  // Seconds a new scene's first frame may spend decoding before it gives the frame back; 0 (the
  // default) decodes everything at once.
  void SetDecodeBudget(double seconds) { decodeBudget_ = seconds; }
  // Seconds a frame, or a call of Preload, may spend freeing what the scene before last left
  // (1 ms by default); each frees one texture at least.
  void SetFreeingBudget(double seconds) { freeingBudget_ = seconds; }
  // Run once in the next frame drawn, once its pictures are decoded and before anything is
  // painted: what the output needs before it is painted into (its pages faulted in meanwhile).
  void BeforePainting(std::function<void()> ready) { beforePainting_ = std::move(ready); }
  // Asks for the pictures that images marked `preload` in a hidden part of the scene will need
  // when shown, and takes those decoded since, and frees a little more of what the scene before
  // last left; false when none is left in this scene and nothing was freed. For frames with time
  // to spare.
  bool Preload(const Engine& engine, const Letterbox& box);
  // The same for a scene that is not drawn at all (something else shows in its place).
  void PreloadUndrawn(const Engine& engine, const Letterbox& box);

  // Before the window's renderer exists (while SDL opens the window): the build's pictures (in
  // `picturesDir`) that the big pictures of `engine`'s scene are drawn from at first sight at
  // `box` by a renderer with no texture limit, asked for on `pool` so that they decode meanwhile.
  // A renderer made then takes them (Adopt); drawing at another size, it asks anew and they go
  // unused.
  static std::vector<std::unique_ptr<PictureLoad>> AskAhead(
      const Engine& engine, const Letterbox& box, const std::filesystem::path& picturesDir,
      DecodePool& pool);
  // Pictures asked for ahead, for its first frame: those it draws are taken from them as they
  // are done, the rest are dropped once that frame is drawn.
  void Adopt(std::vector<std::unique_ptr<PictureLoad>> loads);

  // Sprite textures held now, every size of every sprite.
  size_t spriteTextureCount() const;
  // Of those, the ones held turned as their pictures stand too.
  size_t turnedPictureCount() const;

  // For a renderer whose output keeps its pixels between frames (the software renderer on a
  // window's surface, a browser's canvas that keeps its drawing): each frame repaints only where
  // it differs from the one before, with the same pixels a whole frame would have. Off (the
  // default): every frame paints everything.
  void DrawChangesOnly(bool on) { changesOnly_ = on; }
  // The surface a software renderer made with SDL_CreateSoftwareRenderer draws on: copies turned
  // by motion are painted straight onto it (on a window's, without this).
  void SetCanvas(SDL_Surface* canvas) { canvas_ = canvas; }
  // The next frame paints everything (the window was resized, exposed or came back).
  void RedrawAll() { redrawAll_ = true; }
  // Where the last drawn frame painted: everything, or only `changed()` (maybe nowhere).
  bool drewAll() const { return drewAll_; }
  const std::vector<SDL_Rect>& changed() const { return changed_; }

 private:
  static constexpr size_t kPendingLoads = 32;  // a new screen's pictures, decoding side by side
  // A picture drawn over this share of the scene or more gets a texture of exactly its drawn
  // size, so that no renderer rescales it on every frame (the software one pays per pixel for it).
  static constexpr float kBigShare = 0.25f;
  struct Item {
    const SceneObject* object;
    Rect rect;             // in window pixels
    float angle;           // SDL's degrees: clockwise on screen
    const Sprite* sprite;  // null: text only
    Color tint;
    bool turning;  // its angle is motion's, not the scene's
    bool scaling;  // and its size
  };
  // What decides the pixels an item paints, as it was drawn.
  struct Look {
    const Sprite* sprite;
    SDL_Texture* texture;  // null: no picture drawn
    SDL_FRect dst;
    SDL_Rect part;  // of the picture at its drawn size, the part the texture holds
    bool cropped;   // only that part: copied straight, whatever shows of it
    float angle;
    Color tint;
    bool turning, scaling;
    SDL_Texture* text;  // null: no text drawn
    uint64_t textKey;   // its words, size and wrap (a texture made anew may reuse an address)
    SDL_FRect textDst;
    Color textColour;
    bool wholePixels;  // placed at the whole pixels its place truncates to (the software renderer)
    bool operator==(const Look& o) const;  // what it paints is the same
  };
  struct Drawn {
    const SceneObject* object;
    uint32_t nth;  // among the items of the same object: with it, the item's key across frames
    Look look;
    SDL_Rect bounds;  // every pixel it may paint, within the scene's area
    // Copied at another size than its texture's (a clip's edge across it would shift its
    // pixels) or turned (turned anew for every area it is drawn in): a changed area touching it
    // grows to hold it.
    bool whole;
  };
  struct SizedTexture {
    int w, h;
    SDL_Texture* texture;
    uint64_t lastUsed;
    std::vector<SDL_Rect> inked;  // a big, mostly clear picture's inked parts; empty: whole
    // The part of the picture at w x h it holds: all of it, or of one bigger than the scene only
    // what shows, with a margin for a sway.
    SDL_Rect part;
    bool cropped;
    SDL_Rect ink{-1, 0, 0, 0};  // for copies turned in one pass: where its ink lies (x < 0: unseen)
    // The picture turned as it stands (null: not turned), how, and where its pixels lie from the
    // drawn rectangle's truncated corner (standing_turn.h).
    SDL_Texture* turned = nullptr;
    Standing standing{};
    SDL_Point turnedAt{};
  };
  struct SpriteTextures {
    std::vector<SizedTexture> sizes;  // one for PNGs and glyphs, a few sizes for SVGs
    bool svg = false;
    bool pictures = false;  // the build's PNGs of the SVG are used
    bool failed = false;
    bool flat = false;  // one plain colour: drawn as a filled rectangle
    SDL_Color flatColour{};
    // Where it was drawn in the last frame that drew it and so far in this one: a picture shown
    // at several sizes at once (a hunt's find, in its place, its bubble and its slot) rests at
    // each of them.
    std::vector<Rect> drawnBefore, drawnNow;
    uint64_t drawnFrame = 0;  // the frame drawnNow is of
    // The frame its first texture was made in: within that frame it is still seen for the first
    // time, whether its picture came while the frame asked for it or when it waited.
    uint64_t firstMade = 0;
    // The frame it was first drawn in (0: not yet): a picture decoded ahead of showing is still
    // seen for the first time then, so it is drawn from the texture made for it at rest.
    uint64_t firstDrawn = 0;
  };
  struct TextTexture {
    std::string text;
    int pixelSize = 0, wrap = 0;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };

  void Visit(const SceneObject& o, const Letterbox& box);
  // The item an active object draws now, if it draws one.
  static bool ItemOf(const SceneObject& o, const Letterbox& box, Item& item);
  static bool IsSvg(const Sprite& s);
  // The size of the texture a picture drawn at `drawn` gets: exactly that size when `exact`,
  // else a size step up; at most `maxTexture` on a side (0: no limit).
  static SDL_Point TextureSize(const Sprite& sprite, const Rect& drawn, bool exact, bool software,
                               int maxTexture);
  void VisitPreloads(const SceneObject& o, bool hidden, const Letterbox& box);
  bool AskPreloads(const Engine& engine, const Letterbox& box);
  // kAskOnly: a picture not decoded yet is asked for, not waited for.
  static constexpr Uint64 kLookOnly = 0, kAskOnly = 1, kToTheEnd = ~Uint64{0};
  // A texture that draws the sprite at that size; null while it is decoded past `until` (a
  // performance counter value), or if `until` is kLookOnly and there is none.
  // `straight`: not turned, so a picture bigger than the scene may hold only what shows.
  // `standing`: it stands turned at that angle (StandingAngle), and a texture decoded for it is
  // turned so on its decoding thread too.
  SDL_Texture* SpriteTexture(const Sprite& sprite, const Rect& drawn, Uint64 until = kToTheEnd,
                             bool straight = false, const SizedTexture** entry = nullptr,
                             double standing = 0);
  // The angle an item stands turned at, not turning or changing size; else 0.
  static double StandingAngle(const Item& item);
  // renderer_blend.cpp: a picture standing turned, blended from its turned texture; false when
  // it has none for that angle and size.
  bool DrawStanding(const Item& item, const Look& look);
  SDL_Surface* LoadSurface(const Sprite& sprite, SpriteTextures& t, int w, int h);
  // The texture of a size of `sprite` asked for in an earlier frame, if one is, waited for.
  void MakeAskedBefore(const Sprite& sprite, SpriteTextures& t);
  // Whether the item paints every pixel of `clip` opaquely (a background), so nothing under it
  // needs drawing.
  bool Covers(const Item& item, const SDL_Rect& clip);
  // The textures an item draws with (decoding what is missing) and where they go.
  Drawn Resolve(const Item& item, const Letterbox& box, const SDL_Rect& scene);
  void DrawItem(const Item& item, const Look& look);
  void DrawSprite(const Item& item, const Look& look);
  // The inked parts of a big, mostly clear picture when it is copied in parts; else null.
  const std::vector<SDL_Rect>* InkedPartsOf(const Look& look) const;
  // Copies only the inked parts of a big, mostly clear picture; false when it must go whole.
  bool DrawInkedParts(const Item& item, const Look& look);
  // renderer_blend.cpp: the part `from` of the item's texture copied straight to `to` (the same
  // size), blended by the game where it can (a readable picture with alpha on the software
  // renderer's canvas), by SDL where not.
  void CopyPart(const Item& item, const Look& look, const SDL_Rect& from, const SDL_Rect& to);
  // The surface the software renderer paints, where its pixels are the renderer's own; else null.
  SDL_Surface* Canvas() const;
  // A readable picture with alpha's pixels, locked (SDL_UnlockTexture after), with what SDL
  // queued drawn first; false for any other texture.
  bool LockPixels(SDL_Texture* texture, Pixels& picture);
  // Where a copy the game paints itself (turned by motion, or straight at its own size) may paint:
  // only where its picture has ink. False for copies SDL paints.
  bool InkedBoundsOf(const Item& item, const Look& look, SDL_Rect& bounds);
  // The entry of the texture a look draws with; null if it has none.
  SizedTexture* EntryOf(const Look& look);
  // renderer_changes.cpp: the few rectangles where this frame differs from the last into
  // changed_; false when the whole frame should be painted.
  bool FindChanges(const Letterbox& box, const SDL_Rect& scene);
  void AddChange(const SDL_Rect& r);
  // Where an item that appeared, went or changed paints.
  void AddChanges(const Drawn& d, const SDL_Rect& scene);
  // Merges nearby rectangles, and any that touches an item drawn whole grows to hold it.
  void SettleChanges();
  // Whether a copy is turned or scaled by its motion: on the software renderer's canvas the game
  // copies it in one pass, nearest pixel (renderer_motion.cpp).
  static bool Moved(const Item& item, const Look& look, int w, int h);
  // Such a copy painted in one pass; false when SDL must copy it.
  bool DrawMoved(const Item& item, const Look& look);
  // A burst's specks, drawn where the emitter lies in drawing order (renderer_motion.cpp).
  void AddSpecks(const SceneObject& emitter, const Letterbox& box);
  // The item's text rendered at the size shown; null when it has none or it cannot be rendered.
  const TextTexture* TextFor(const Item& item, const Letterbox& box);
  TTF_Font* FontOfSize(int pixelSize);
  SDL_Texture* ToTexture(SDL_Surface* surface);
  // A texture made of a picture `w` x `h`, set up to be drawn (and warmed when big).
  SDL_Texture* Made(SDL_Texture* tex, int w, int h, bool alpha);
  // Frees what was last drawn before frame `before`; glyphs too if `glyphs`. Stops once the
  // performance counter passes `until`, false then, the rest left for another call.
  bool Forget(uint64_t before, bool glyphs, Uint64 until = kToTheEnd);
  // What the scene before last left is freed a little at a time, in frames drawn and in spare
  // time: the living room's first frame at 3840x2160 spent some 34 ms freeing the kitchen's ~380
  // textures at once.
  double freeingBudget_ = 0.001;  // seconds a call
  void FreeLeftOver();
  uint64_t leftBefore_ = 0;  // frees what was last drawn before this frame
  bool leftOver_ = false;

  SDL_Renderer* renderer_;
  PictureFiles pictureFiles_;
  const SceneObject* sceneRoot_ = nullptr;  // the scene Collect saw last
  bool sceneChanged_ = false;
  bool preloadsLeft_ = true;  // until Preload finds none in this scene
  int maxTexture_ = 0;        // 0: no limit
  bool software_ = false;     // SDL's software renderer: every steady picture at its drawn size
  int refits_ = 0;            // pictures decoded again this frame at the size they rest at
  float bigArea_ = 0;  // drawn this large, a picture gets a texture of exactly its drawn size
  double decodeBudget_ = 0;
  std::function<void()> beforePainting_;
  uint64_t frame_ = 0;
  uint64_t sceneStart_ = 0, previousSceneStart_ = 0;  // first frames of this scene and the last
  // A frame was drawn (the first is a new scene's, which sets sceneStart_): in a browser, the
  // page's loading screen is gone.
  bool DrawnOnce() const { return sceneStart_ != 0; }
  std::vector<Item> items_;
  std::vector<Drawn> drawn_, lastDrawn_;  // this frame's items as drawn, and the last frame's
  struct Key {
    const SceneObject* object;
    uint32_t nth, index;
  };
  std::vector<Key> lastKeys_;  // the last frame's, sorted
  std::vector<char> matched_;
  std::vector<SDL_Rect> changed_;
  std::vector<SDL_Rect> wholes_;  // the bounds of this frame's copies painted whole
  SDL_Rect drawClip_{};           // where this pass paints
  SDL_Surface* canvas_ = nullptr;
  SDL_Rect sceneClip_{};  // the scene's area in the output
  Letterbox lastBox_;
  bool changesOnly_ = false, redrawAll_ = true, drewAll_ = true;
  std::vector<Item> preloads_;
  // Pictures being decoded, on the pool's threads or the browser's, many at once.
  struct Pending {
    std::unique_ptr<PictureLoad> load;
    uint64_t asked;  // the frame that last asked for it; 0: asked for ahead, not yet since
  };
  std::vector<Pending> pending_;
  uint64_t took_ = 0;  // the frame that last took a decoded picture
  // In a browser, textures this big (pixels) or bigger made since they were last drawn once into
  // `warm_` (1x1), so that the GPU takes them in while nothing waits for it; the last frame held
  // back for that (renderer.cpp).
  static constexpr int kBigUpload = 1 << 20;
  std::vector<SDL_Texture*> madeBig_;
  SDL_Texture* warm_ = nullptr;
  uint64_t heldForUpload_ = 0;
  void WarmUp();
  std::unordered_map<const Sprite*, SpriteTextures> sprites_;
  std::unordered_map<uint64_t, TextTexture> texts_;  // by object id
  std::unordered_map<int, TTF_Font*> fonts_;         // the text font, by pixel size
  TTF_Font* emojiFont_ = nullptr;
  bool emojiFailed_ = false, fontFailed_ = false;
};

}  // namespace engine
