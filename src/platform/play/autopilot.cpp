/*
 * Turns the lines of a play file into a queue of timed steps and hands their pointer events out
 * frame by frame. BeforeFrame expands the next line only when the queue has run empty, so objects
 * are looked up in the scene as the earlier lines have left it. A line that cannot be followed
 * adds no steps; most such cases leave a message in `problem_`, and play goes on with the next
 * line.
 */
#include "platform/play/autopilot.h"

#include <sstream>

#include "platform/play/play.h"

namespace engine {

Autopilot::Autopilot(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines_.push_back(line);
}

std::optional<Vec2> Autopilot::Where(const Engine& engine, const std::string& path) {
  const SceneObject* o = engine.Find(path);
  if (!o || !o->activeInHierarchy()) {
    problem_ = "autoplay: '" + path + "' is not shown in \"" + engine.sceneName() + "\"";
    return std::nullopt;
  }
  const Rect r = o->WorldRect();
  return Vec2{r.x + r.w / 2, r.y + r.h / 2};
}

void Autopilot::Expand(const Engine& engine, const std::vector<std::string>& w) {
  using Kind = PointerEvent::Kind;
  // Queues an event of the primary pointer and remembers where it was, so that `release` can lift
  // the finger there.
  auto event = [&](Kind k, Vec2 p, int frames) {
    steps_.push_back({PointerEvent{k, 0, p.x, p.y}, frames, -1});
    pointer_ = p;
  };
  const std::string& c = w[0];
  if (c == "tap" && w.size() == 5 && w[1] == "match") {
    const SceneObject* image = engine.Find(w[2]);
    const SceneObject* parent = engine.Find(w[4]);
    if (!image || !parent || !image->image || !image->image->sprite) {
      problem_ = "autoplay: cannot follow '" + w[2] + "'";
      return;
    }
    const SceneObject* found = FindSameSprite(*image, *parent);
    if (!found) {
      problem_ = "autoplay: nothing in '" + w[4] + "' shows the wanted picture";
      return;
    }
    const Rect r = found->WorldRect();
    event(Kind::kDown, {r.x + r.w / 2, r.y + r.h / 2}, 3);
    event(Kind::kUp, pointer_, 1);
  } else if (c == "tap" && w.size() == 2) {
    if (auto p = Where(engine, w[1])) {
      event(Kind::kDown, *p, 3);
      event(Kind::kUp, *p, 1);
    }
  } else if ((c == "press" || c == "move") && (w.size() == 2 || w.size() == 3)) {
    // Three words are a pair of scene coordinates, two words the path of a shown object.
    std::optional<Vec2> p = w.size() == 3
                                ? std::optional<Vec2>(Vec2{std::stof(w[1]), std::stof(w[2])})
                                : Where(engine, w[1]);
    if (p) event(c == "press" ? Kind::kDown : Kind::kMove, *p, 1);
  } else if (c == "release") {
    event(Kind::kUp, pointer_, 1);
  } else if (c == "drag" && w.size() == 4) {
    auto a = Where(engine, w[1]);
    const SceneObject* target = engine.Find(w[3]);
    if (!a || !target) return;
    const Rect r = target->WorldRect();
    const Vec2 b{r.x + r.w / 2, r.y + r.h / 2};
    event(Kind::kDown, *a, 1);
    // Slower than the headless drag, so that a watcher can follow the finger.
    for (int i = 1; i <= 30; ++i)
      event(Kind::kMove, {a->x + (b.x - a->x) * i / 30, a->y + (b.y - a->y) * i / 30}, 1);
    // Holds still for nine frames over the target before the finger lifts.
    steps_.push_back({std::nullopt, 9, -1});
    event(Kind::kUp, b, 1);
  } else if (c == "wait" && w.size() == 2) {
    // The end time can be fixed here because the line is expanded only when its turn comes; the
    // frame count of 1 is then ignored.
    steps_.push_back({std::nullopt, 1, engine.time() + std::stod(w[1])});
  } else if (c == "frames" && w.size() == 2) {
    steps_.push_back({std::nullopt, std::max(1, std::stoi(w[1])), -1});
  }
  // start, screen, platform, seed and expectations belong to the headless run.
}

bool Autopilot::BeforeFrame(const Engine& engine, std::vector<PointerEvent>& events) {
  // Blank lines, comments and lines without steps are passed over within the same frame.
  while (steps_.empty()) {
    if (next_ >= lines_.size()) return false;
    std::vector<std::string> words;
    if (SplitPlayLine(lines_[next_++], &words) && !words.empty()) Expand(engine, words);
  }
  Step& s = steps_.front();
  // The event goes out only in the step's first frame. A tap's press lasts 3 frames, so its
  // release comes in the fourth.
  if (startFrame_ && s.event) events.push_back(*s.event);
  startFrame_ = false;
  // The small margin keeps rounding in the summed game time from costing a wait one more frame.
  const bool over = s.untilTime >= 0 ? engine.time() + 1e-6 >= s.untilTime : --s.frames <= 0;
  if (over) {
    steps_.pop_front();
    startFrame_ = true;
  }
  return true;
}

}  // namespace engine
