// PngRows in the browser: the page decodes the PNG (createImageBitmap, on the browser's own
// threads) while the game goes on drawing; once it is done, one copy brings its pixels into the
// game. A decoding in wasm held a room change for some 50 ms a background. Where the browser
// cannot, or the caller cannot wait, SDL_image decodes it here and now.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include "platform/sdl/pictures.h"
#include "platform/sdl/png_rows.h"

namespace {

// Module.lhPng.jobs: the decodings under way by number, each with its bitmap once done.
// (clang-format would split JavaScript's operators.)
// clang-format off
EM_JS(int, lh_png_start, (const char* path), {
  if (typeof createImageBitmap !== "function") return 0;
  var bytes;
  try {
    bytes = FS.readFile(UTF8ToString(path));
  } catch (e) {
    return 0;
  }
  var all = Module.lhPng || (Module.lhPng = { next: 1, jobs: {} });
  var id = all.next++, job = { bitmap: null, failed: false }, decoding;
  try {
    decoding = createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                 { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  } catch (e) {
    return 0;  // a browser that does not take these options
  }
  all.jobs[id] = job;
  decoding.then(function (bitmap) {
    if (all.jobs[id] === job) job.bitmap = bitmap;
    else bitmap.close();  // forgotten meanwhile
  }, function () { job.failed = true; });
  return id;
});

// 0 while decoding, -1 when it failed, else the width (or, with `height`, the height).
EM_JS(int, lh_png_size, (int id, int height), {
  var job = Module.lhPng.jobs[id];
  if (!job || job.failed) return -1;
  if (!job.bitmap) return 0;
  return height ? job.bitmap.height : job.bitmap.width;
});

// The decoded rows into `pixels` (RGBA, `pitch` bytes a row); the job is done with. 0 when the
// browser would not hand them over.
EM_JS(int, lh_png_take, (int id, unsigned char* pixels, int pitch), {
  var job = Module.lhPng.jobs[id];
  delete Module.lhPng.jobs[id];
  var bitmap = job.bitmap, w = bitmap.width, h = bitmap.height, canvas;
  try {
    if (typeof OffscreenCanvas === "function") {
      canvas = new OffscreenCanvas(w, h);
    } else {
      canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
    }
    var c = canvas.getContext("2d", { willReadFrequently: true });
    c.globalCompositeOperation = "copy";
    c.drawImage(bitmap, 0, 0);
    var data = c.getImageData(0, 0, w, h).data;
  } catch (e) {
    return 0;
  } finally {
    bitmap.close();
  }
  if (pitch === w * 4) {
    HEAPU8.set(data, pixels);
  } else {
    for (var y = 0; y < h; y++) HEAPU8.set(data.subarray(y * w * 4, (y + 1) * w * 4), pixels + y * pitch);
  }
  return 1;
});

EM_JS(void, lh_png_forget, (int id), {
  var job = Module.lhPng.jobs[id];
  delete Module.lhPng.jobs[id];
  if (job && job.bitmap) job.bitmap.close();
});
// clang-format on

}  // namespace

namespace engine {

PngRows::PngRows(const std::string& file) : path_(file) {
  job_ = lh_png_start(file.c_str());
  if (!job_) Decode();
}

PngRows::~PngRows() {
  if (job_) lh_png_forget(job_);
  SDL_FreeSurface(surface_);
}

void PngRows::Decode() {
  surface_ = LoadPngFile(path_);
  if (surface_ && surface_->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface_);
    surface_ = c;
  }
  if (surface_) width_ = surface_->w, height_ = surface_->h;
  done_ = true;
}

bool PngRows::Step(Uint64 until) {
  if (done_) return true;
  const int w = lh_png_size(job_, 0);
  if (w == 0 && until != ~Uint64{0}) return false;
  if (w <= 0) {
    // The browser could not, or the caller cannot wait for it.
    lh_png_forget(job_);
    job_ = 0;
    Decode();
    return true;
  }
  const int h = lh_png_size(job_, 1);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  const int job = job_;
  job_ = 0;
  if (!surface_) {
    lh_png_forget(job);
  } else if (!lh_png_take(job, static_cast<unsigned char*>(surface_->pixels), surface_->pitch)) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    Decode();
    return true;
  }
  if (surface_) width_ = w, height_ = h;
  done_ = true;
  return true;
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
