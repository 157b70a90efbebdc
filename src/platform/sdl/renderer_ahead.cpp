// The renderer's pictures asked for before they are drawn: the first scene's big ones while the
// window opens, and a scene's hidden preloads in frames with time to spare.
#include "platform/sdl/renderer.h"

namespace engine {

std::vector<std::unique_ptr<PictureLoad>> SceneRenderer::AskAhead(
    const Engine& engine, const Letterbox& box, const std::filesystem::path& picturesDir,
    DecodePool& pool) {
  PictureFiles files(picturesDir, &pool);
  // Their textures are made on the CPU, as the software renderer's are.
  files.SetCpuTextures(true);
  std::vector<std::unique_ptr<PictureLoad>> loads;
  const Rect area = box.SceneArea();
  const float big = kBigShare * area.w * area.h;
  // Only the big ones: every renderer draws those at first sight at exactly their drawn size.
  const auto visit = [&](const auto& self, const SceneObject& o) -> void {
    if (!o.activeSelf() || o.destroyed()) return;
    if (Item item; ItemOf(o, box, item) && item.sprite && item.rect.w * item.rect.h >= big) {
      const Sprite& s = *item.sprite;
      if (s.emoji.empty() && IsSvg(s) && s.width > 0 && s.height > 0 && files.HasPictures(s) &&
          loads.size() < kPendingLoads) {
        const SDL_Point size = TextureSize(s, item.rect, true, true, 0);
        loads.push_back(files.Start(s, size.x, size.y));
      }
    }
    for (const auto& c : o.children()) self(self, *c);
  };
  visit(visit, engine.root());
  return loads;
}

void SceneRenderer::Adopt(std::vector<std::unique_ptr<PictureLoad>> loads) {
  for (auto& load : loads)
    if (pending_.size() < kPendingLoads) pending_.push_back({std::move(load), 0});
}

bool SceneRenderer::Preload(const Engine& engine, const Letterbox& box) {
  const bool freed = leftOver_ && !sceneChanged_;
  if (freed) FreeLeftOver();
  if (!preloadsLeft_ || sceneChanged_) return freed;
  return AskPreloads(engine, box) || freed;
}

void SceneRenderer::PreloadUndrawn(const Engine& engine, const Letterbox& box) {
  if (preloadsLeft_) AskPreloads(engine, box);
}

bool SceneRenderer::AskPreloads(const Engine& engine, const Letterbox& box) {
  preloads_.clear();
  VisitPreloads(engine.root(), false, box);
  // Asked for all at once and taken once decoded, one a call: a wait here would hold the frames
  // of whatever moves meanwhile.
  bool left = false;
  for (const Item& item : preloads_)
    if (!SpriteTexture(*item.sprite, item.rect, kLookOnly, true)) {
      if (SpriteTexture(*item.sprite, item.rect, kAskOnly, true)) {
        WarmUp();
        return true;
      }
      left = true;
    }
  preloadsLeft_ = left;
  return left;
}

void SceneRenderer::VisitPreloads(const SceneObject& o, bool hidden, const Letterbox& box) {
  if (o.destroyed()) return;
  hidden = hidden || !o.activeSelf();
  if (hidden && o.image && o.image->preload && o.image->sprite && preloads_.size() < 16)
    preloads_.push_back(
        {&o, box.ToWindow(o.WorldRect()), 0, o.image->sprite, o.image->tint, false, false});
  for (const auto& c : o.children()) VisitPreloads(*c, hidden, box);
}

}  // namespace engine
