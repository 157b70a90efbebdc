// Draws the scene tree with an SDL_Renderer: sprites (SVG, PNG, emoji glyphs) and text, loaded
// the first time they are needed and kept while the scene shows them, letterboxed into the window.
// An SVG comes from its pre-rendered PNG when the build made one (tools/rasterize).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/letterbox.h"

namespace engine {

class SceneRenderer {
 public:
  // `picturesDir` holds <sprite name>.png renderings of the SVG sprites; empty: none.
  explicit SceneRenderer(SDL_Renderer* renderer, std::filesystem::path picturesDir = {});
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Gathers what the scene shows now and returns a signature of it: equal signatures draw equal
  // frames, so an unchanged frame need not be drawn again.
  uint64_t Collect(const Engine& engine, const Letterbox& box);
  // Draws what Collect gathered; the scene must not have changed in between. The first frame of
  // a new scene frees the textures it does not draw.
  void Draw(const Letterbox& box);

  // Sprite textures held now, every size of every sprite.
  size_t spriteTextureCount() const;

 private:
  struct Item {
    const SceneObject* object;
    Rect rect;             // in window pixels
    float angle;           // SDL's degrees: clockwise on screen
    const Sprite* sprite;  // null: text only
    Color tint;
  };
  struct SizedTexture {
    int bucket;
    SDL_Texture* texture;
    uint64_t lastUsed;
  };
  struct SpriteTextures {
    std::vector<SizedTexture> sizes;  // one for PNGs and glyphs, one per size step for SVGs
    std::string picture;              // the pre-rendered PNG of an SVG, or empty
    bool svg = false;
    bool failed = false;
  };
  struct TextTexture {
    std::string text;
    int pixelSize = 0, wrap = 0;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };

  void Visit(const SceneObject& o, const Letterbox& box);
  SDL_Texture* SpriteTexture(const Sprite& sprite, const Rect& drawn);
  SDL_Surface* LoadSurface(const Sprite& sprite, SpriteTextures& t, int bucket);
  void DrawText(const Item& item, const Letterbox& box);
  TTF_Font* FontOfSize(int pixelSize);
  SDL_Texture* ToTexture(SDL_Surface* surface);
  // Frees what was last drawn before frame `before`; glyphs too if `glyphs`.
  void Forget(uint64_t before, bool glyphs);

  SDL_Renderer* renderer_;
  std::filesystem::path picturesDir_;
  const SceneObject* sceneRoot_ = nullptr;  // the scene Collect saw last
  bool sceneChanged_ = false;
  int maxTexture_ = 4096;
  uint64_t frame_ = 0;
  std::vector<Item> items_;
  std::unordered_map<const Sprite*, SpriteTextures> sprites_;
  std::unordered_map<uint64_t, TextTexture> texts_;  // by object id
  std::unordered_map<int, TTF_Font*> fonts_;         // the text font, by pixel size
  TTF_Font* emojiFont_ = nullptr;
  bool emojiFailed_ = false, fontFailed_ = false;
};

}  // namespace engine
