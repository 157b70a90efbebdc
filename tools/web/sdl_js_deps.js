// emscripten's JavaScript helpers that SDL's web audio calls from its own inline JavaScript, which
// the linker cannot see: pulled in through this one empty function.
mergeInto(LibraryManager.library, {
  littlehouse_sdl_js_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  littlehouse_sdl_js_deps: function () {},
});
