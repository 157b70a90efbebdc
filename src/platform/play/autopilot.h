// Plays a scripted-play file in real time through the real pointer path: each frame it may put a
// pointer event in, the way a finger would. The window uses it for --autoplay, so a person can
// watch the whole game being played. Expectations are skipped: the headless run checks them.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/platform.h"

namespace engine {

class Autopilot {
 public:
  explicit Autopilot(const std::string& text);

  // Before each frame: the events of this frame. False once the file is played through.
  bool BeforeFrame(const Engine& engine, std::vector<PointerEvent>& events);
  // A line the autopilot could not follow (an object missing), for the log; empty if none.
  const std::string& problem() const { return problem_; }

 private:
  struct Step {
    std::optional<PointerEvent> event;
    int frames = 1;         // frames this step lasts, its event in the first
    double untilTime = -1;  // or: lasts until this game time
  };
  void Expand(const Engine& engine, const std::vector<std::string>& words);
  std::optional<Vec2> Where(const Engine& engine, const std::string& path);

  std::vector<std::string> lines_;
  size_t next_ = 0;
  std::deque<Step> steps_;
  Vec2 pointer_;
  bool startFrame_ = true;  // the first frame of a step
  std::string problem_;
};

}  // namespace engine
