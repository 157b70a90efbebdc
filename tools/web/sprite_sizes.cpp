// Writes the size of every SVG sprite as the catalog reads it, for the browser build to ship
// beside the SVGs: its start then takes them from one file instead of parsing every SVG.
//   sprite_sizes SPRITES_DIR OUT_FILE     (the list's form: AssetCatalog::kSizeList)
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/assets.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: sprite_sizes SPRITES_DIR OUT_FILE\n", stderr);
    return 2;
  }
  engine::AssetCatalog catalog;
  std::string error;
  // The pictures' folder holds no sounds: it stands for the folder of clips.
  if (!catalog.Load(argv[1], argv[1], &error)) {
    std::fprintf(stderr, "sprite_sizes: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[2]);
  for (const auto& [name, sprite] : catalog.sprites())
    if (sprite.file.extension() == ".svg")
      out << name << ' ' << sprite.width << ' ' << sprite.height << '\n';
  out.close();
  if (!out) {
    std::fprintf(stderr, "sprite_sizes: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
