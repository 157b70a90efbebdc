// The room themes: each a piece of about a minute that loops without a seam.
#pragma once

#include <span>

#include "dsp.h"

namespace synth {

struct Theme;

struct ThemeClip {
  const char* name;  // the clip's name in the scene data
  const Theme* theme;
};

std::span<const ThemeClip> themes();
Buffer render(const Theme& theme);

}  // namespace synth
