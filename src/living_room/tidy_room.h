// A small collapsible panel: a tap on its collapsed form opens it for three seconds (or until it
// is tapped), and its highlight blinks for two seconds, first at five seconds, then every 22.
#pragma once

#include "platform/script.h"

namespace game {

class TidyRoom : public engine::Script {
 public:
  engine::ObjRef shine;
  engine::ObjRef max;
  engine::ObjRef min;

  void Bind(engine::Binder& b) override;
  void Start() override;
  void OnClickMin();
  void OnClickMax();

 private:
  void Minimize(float waitTime);
  void Shine(float waitTime);
  void Unshine(float waitTime);
  void Collapse();

  engine::RoutineHandle routine;
  engine::RoutineHandle shineRoutine;
  engine::RoutineHandle unshineRoutine;
};

}  // namespace game
