// The browser build's side of the window (compiled only with emscripten): what the page needs
// from the running game, and what its tests read back (a trace of what a person would notice,
// the state of a named object, scripted play on the packed assets).
#pragma once

#ifdef __EMSCRIPTEN__

#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine.h"
#include "platform/game_data.h"
#include "platform/sdl/sdl_audio.h"

namespace engine::web {

// Wraps the window's sound so every start and stop is traced too.
std::unique_ptr<WindowAudio> TracedAudio(std::unique_ptr<WindowAudio> inner);

// The running game, for the page's calls; `toPage` maps a scene point to CSS pixels of the
// canvas. Detach before any of them goes away.
void Attach(Engine& engine, GameData& data, std::function<Vec2(Vec2)> toPage);
void Detach();

// Whether the page's address carries `?NAME` or `&NAME` (a setting such as kiosk).
bool PageAsks(const char* name);

// What the page's lh_away(1 or 0) calls.
void OnAway(std::function<void(bool)> handler);
// What the page's lh_repaint_whole() calls, between two frames: the frame on screen painted
// again whole, from what it showed (1); -1 when that frame was painted whole already, 0 when
// nothing could be painted. The browser test compares the pixels before and after.
void OnRepaintWhole(std::function<int()> handler);

// Tell the page (Module.onFirstFrame, once; Module.onScenePresented(NAME), at the first frame
// each scene shows; Module.onGameQuit; each when it defined them).
void FramePresented(std::string_view scene);
// Only the first of those (a frame of no scene: the picture asking to turn the screen).
void FirstFramePresented();
void GameQuit();

// Whether the canvas's WebGL context keeps what was drawn from frame to frame (the page asked
// for preserveDrawingBuffer), so that a frame need paint only what changed.
bool CanvasKeepsDrawing();

}  // namespace engine::web

#endif
