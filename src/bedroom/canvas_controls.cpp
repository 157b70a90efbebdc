/*
 * Moves the child between the bedroom's room screen and its four hunt screens. Opening a hunt
 * raises a static flag that the hunt's own Update reads and clears to deal a new board, so the two
 * classes share no direct call. Going back runs the same ReturnToRoom that a finished hunt uses,
 * which leaves the loading picture shown, ready for the next opening.
 */
#include "bedroom/canvas_controls.h"

#include "bedroom/collectible_hunt.h"
#include "platform/engine.h"

namespace game {

// The two sounds are not bound here: the constructor hands them, with their names, to SceneMenu.
void CanvasControls::Bind(engine::Binder& b) {
  SceneMenu::Bind(b);
  b.Field("instructionsRoom", instructionsRoom);
  b.Field("instructionsDesk", instructionsDesk);
  b.Field("instructionsPool", instructionsPool);
  b.Field("instructionsSpace", instructionsSpace);
  b.Field("instructionsCloset", instructionsCloset);
  b.Field("roomCanvas", roomCanvas);
  b.Field("closetCanvas", closetCanvas);
  b.Field("deskCanvas", deskCanvas);
  b.Field("wallpaperCanvas", wallpaperCanvas);
  b.Field("windowCanvas", windowCanvas);
  b.Field("loadingCloset", loadingCloset);
  b.Field("loadingDesk", loadingDesk);
  b.Field("loadingSpace", loadingSpace);
  b.Field("loadingPool", loadingPool);
  b.Handler("OnClickInstructionsRoom", &CanvasControls::OnClickInstructionsRoom);
  b.Handler("OnClickInstructionsDesk", &CanvasControls::OnClickInstructionsDesk);
  b.Handler("OnClickInstructionsPool", &CanvasControls::OnClickInstructionsPool);
  b.Handler("OnClickInstructionsCloset", &CanvasControls::OnClickInstructionsCloset);
  b.Handler("OnClickInstructionsSpace", &CanvasControls::OnClickInstructionsSpace);
  b.Handler("OnClickMainMenu", &CanvasControls::OnClickMainMenu);
  b.Handler("OnClickResume", &CanvasControls::OnClickResume);
  b.Handler("OnClickExit", &CanvasControls::OnClickExit);
  b.Handler("OnClickCloset", &CanvasControls::OnClickCloset);
  b.Handler("OnClickDesk", &CanvasControls::OnClickDesk);
  b.Handler("OnClickWallPaper", &CanvasControls::OnClickWallPaper);
  b.Handler("OnClickWindow", &CanvasControls::OnClickWindow);
  b.Handler("OnClickBackCloset", &CanvasControls::OnClickBackCloset);
  b.Handler("OnClickBackDesk", &CanvasControls::OnClickBackDesk);
  b.Handler("OnClickBackSpace", &CanvasControls::OnClickBackSpace);
  b.Handler("OnClickBackPool", &CanvasControls::OnClickBackPool);
  b.Handler("OnClickBackHouse", &CanvasControls::OnClickBackHouse);
}

// The last argument is a scene tag, not the bound field of the same name. Opening hides the
// loading picture by tag while going back shows it through the field, so both must lead to the
// same object.
void CanvasControls::OnClickCloset() {
  OpenHunt(ClosetRandomSpawning::spawnCloset, closetCanvas, "loadingCloset");
}

void CanvasControls::OnClickDesk() {
  OpenHunt(DeskRandomSpawning::spawnDesk, deskCanvas, "loadingDesk");
}

void CanvasControls::OnClickWallPaper() {
  OpenHunt(SpaceRandomSpawning::spawnSpace, wallpaperCanvas, "loadingSpace");
}

void CanvasControls::OnClickWindow() {
  OpenHunt(PoolRandomSpawning::spawnPool, windowCanvas, "loadingPool");
}

// The hunt starts in the screen's own next step; its loading picture covers the board until then
// and a little longer.
void CanvasControls::OpenHunt(bool& spawnFlag, const engine::ObjRef& huntScreen,
                              std::string_view loadingTag) {
  Click();
  // Stays true until CollectibleHunt::Update takes it, so one opening deals one board.
  spawnFlag = true;
  Show(huntScreen);
  Hide(roomCanvas);
  // The view is copied into a string because the routine reads the tag half a second later, after
  // this call has returned.
  routine = Wait(0.5f, std::string(loadingTag));
}

engine::RoutineHandle CanvasControls::Wait(float waitTime, std::string tagname) {
  return StartRoutine(waitTime, [&e = engine(), tagname] {
    // Nothing to hide when the child already went back: the picture stays for the next opening.
    if (engine::SceneObject* o = e.FindWithTag(tagname)) o->SetActive(false);
  });
}

// An empty copyTag, as the desk and wallpaper screens pass, skips the removal of a placed copy.
void CanvasControls::BackToRoom(const engine::ObjRef& loading, const engine::ObjRef& huntScreen,
                                std::string_view copyTag) {
  Click();
  ReturnToRoom(engine(), roomCanvas, copyTag, loading, huntScreen);
}

}  // namespace game
