// PngRows in the browser: the page decodes the picture (createImageBitmap, on the browser's own
// threads) while the game goes on drawing; once it is done, its pixels are drawn into a canvas of
// its own and copied into the game a band of rows at a time, as long as each Step may take. A
// decoding in wasm held a room change for some 50 ms a background, and a background's copy in one
// go some 40. Where the browser cannot, or the caller cannot wait, SDL_image decodes it here and
// now.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <algorithm>

#include "platform/sdl/pictures.h"
#include "platform/sdl/png_rows.h"

namespace {

// Module.lhPng.jobs: the decodings under way by number, each with its bitmap once done.
// (clang-format would split JavaScript's operators.)
// clang-format off
EM_JS(int, lh_png_start, (const char* path, int w, int h), {
  if (typeof createImageBitmap !== "function") return 0;
  var name = UTF8ToString(path), bytes;
  var all = Module.lhPng || (Module.lhPng = { next: 1, jobs: {} });
  // The page's own decoding of it, begun as the files came in (index.html), when at full size.
  var early = Module.lhEarly && Module.lhEarly[name];
  if (early && !(w > 0 && h > 0) && !early.failed) {
    delete Module.lhEarly[name];
    early.taken = true;
    all.jobs[all.next] = early;
    return all.next++;
  }
  try {
    // The file's own bytes, not a copy of them: the Blob makes the one copy the browser needs.
    var node = FS.lookupPath(name).node;
    bytes = typeof MEMFS !== "undefined" && node.contents ? MEMFS.getFileDataAsTypedArray(node)
                                                          : FS.readFile(name);
  } catch (e) {
    return 0;
  }
  var id = all.next++, job = { bitmap: null, failed: false }, decoding;
  try {
    var type = name.slice(-5) === ".webp" ? "image/webp" : "image/png";
    var options = { premultiplyAlpha: "none", colorSpaceConversion: "none" };
    if (w > 0 && h > 0) options.resizeWidth = w, options.resizeHeight = h, options.resizeQuality = "high";
    decoding = createImageBitmap(new Blob([bytes], { type: type }), options);
  } catch (e) {
    return 0;  // a browser that does not take these options
  }
  all.jobs[id] = job;
  decoding.then(function (bitmap) {
    if (all.jobs[id] !== job) return bitmap.close();  // forgotten meanwhile
    job.bitmap = bitmap;
    job.width = bitmap.width;
    job.height = bitmap.height;
  }, function () { job.failed = true; });
  return id;
});

// 0 while decoding, -1 when it failed, else the width (or, with `height`, the height).
EM_JS(int, lh_png_size, (int id, int height), {
  var job = Module.lhPng.jobs[id];
  if (!job || job.failed) return -1;
  if (!job.width) return 0;
  return height ? job.height : job.width;
});

// The decoded picture drawn into a canvas of the job's own, where its rows are read from; 0 when
// the browser would not.
EM_JS(int, lh_png_draw, (int id), {
  var job = Module.lhPng.jobs[id], bitmap = job.bitmap, canvas;
  job.bitmap = null;
  try {
    if (typeof OffscreenCanvas === "function") {
      canvas = new OffscreenCanvas(job.width, job.height);
    } else {
      canvas = document.createElement("canvas");
      canvas.width = job.width;
      canvas.height = job.height;
    }
    var c = canvas.getContext("2d", { willReadFrequently: true });
    c.globalCompositeOperation = "copy";
    c.drawImage(bitmap, 0, 0);
    job.context = c;
  } catch (e) {
    return 0;
  } finally {
    bitmap.close();
  }
  return 1;
});

// Rows `from` to `from + count` of the drawn picture into `pixels` (RGBA, `pitch` bytes a row);
// 0 when the browser would not hand them over.
EM_JS(int, lh_png_rows, (int id, unsigned char* pixels, int pitch, int from, int count), {
  var job = Module.lhPng.jobs[id], w = job.width, data;
  try {
    data = job.context.getImageData(0, from, w, count).data;
  } catch (e) {
    return 0;
  }
  if (pitch === w * 4) {
    HEAPU8.set(data, pixels + from * pitch);
  } else {
    for (var y = 0; y < count; y++)
      HEAPU8.set(data.subarray(y * w * 4, (y + 1) * w * 4), pixels + (from + y) * pitch);
  }
  return 1;
});

// The decoded picture into the texture bound on the game's WebGL context, as the browser holds it
// (unpremultiplied: the pixels the build wrote, those under transparency too); 0 when it would not.
EM_JS(int, lh_png_upload, (int id), {
  var job = Module.lhPng.jobs[id], bitmap = job && job.bitmap;
  if (!bitmap || typeof GLctx === "undefined" || !GLctx) return 0;
  try {
    GLctx.texSubImage2D(GLctx.TEXTURE_2D, 0, 0, 0, GLctx.RGBA, GLctx.UNSIGNED_BYTE, bitmap);
  } catch (e) {
    return 0;
  }
  return 1;
});

EM_JS(void, lh_png_forget, (int id), {
  var job = Module.lhPng.jobs[id];
  delete Module.lhPng.jobs[id];
  if (!job) return;
  job.gone = true;  // a decoding still under way lets its bitmap go
  if (job.bitmap) job.bitmap.close();
});
// clang-format on

constexpr int kNotBegun = -1;  // a job waiting for its frame's turn to be handed over
constexpr int kBand = 64;      // rows copied at a time: some 600 KB of a background

// Handing a file to the browser costs the main thread a copy of it (some 3-5 ms for a background
// here): a scene that shows a dozen pictures at once hands them over a few a frame, the rest in
// later frames' Steps, so that no frame holds the page long.
constexpr double kHandOverMsPerFrame = 12;

// The main loop's frame, by its number. (clang-format would split JavaScript's operators.)
// clang-format off
EM_JS(int, lh_frame_number, (), {
  return typeof Browser !== "undefined" ? Browser.mainLoop.currentFrameNumber : 0;
});
// clang-format on

struct HandOvers {
  int frame = -1;
  double spent = 0;  // ms, in that frame
};
HandOvers& Spent() {
  static HandOvers h;
  return h;
}

bool MayHandOver() {
  HandOvers& h = Spent();
  if (const int frame = lh_frame_number(); frame != h.frame) h.frame = frame, h.spent = 0;
  return h.spent < kHandOverMsPerFrame;
}

int HandOver(const std::string& file, int w, int h) {
  const double start = emscripten_get_now();
  const int job = lh_png_start(file.c_str(), w, h);
  Spent().spent += emscripten_get_now() - start;
  return job;
}

}  // namespace

namespace engine {

PngRows::PngRows(const std::string& file) : PngRows(file, 0, 0) {}

PngRows::PngRows(const std::string& file, int w, int h) : path_(file), w_(w), h_(h) {
  if (!MayHandOver()) {
    job_ = kNotBegun;
    return;
  }
  job_ = HandOver(file, w_, h_);
  if (!job_) Decode();
}

PngRows::~PngRows() {
  if (job_ > 0) lh_png_forget(job_);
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
  if (job_ == kNotBegun) {
    if (until != ~Uint64{0} && !MayHandOver()) return false;
    job_ = until == ~Uint64{0} ? 0 : HandOver(path_, w_, h_);
    if (!job_) {
      Decode();
      return true;
    }
    return false;  // just begun
  }
  const int w = lh_png_size(job_, 0);
  if (w == 0 && until != ~Uint64{0}) return false;
  if (w <= 0) {
    // The browser could not, or the caller cannot wait for it.
    lh_png_forget(job_);
    job_ = 0;
    Decode();
    return true;
  }
  if (keepDecoded_) return true;  // TakeTexture takes it from here
  const auto late = [until] { return until != ~Uint64{0} && SDL_GetPerformanceCounter() > until; };
  if (!surface_) {
    surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, w, lh_png_size(job_, 1), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
      lh_png_forget(job_);
      job_ = 0;
      done_ = true;
      return true;
    }
    row_ = 0;
    if (!lh_png_draw(job_)) return Fallback();
    if (late()) return false;
  }
  // At least one band a call, so that even a Step asked only to look moves on.
  do {
    const int rows = until == ~Uint64{0} ? surface_->h - row_ : std::min(kBand, surface_->h - row_);
    if (!lh_png_rows(job_, static_cast<unsigned char*>(surface_->pixels), surface_->pitch, row_,
                     rows))
      return Fallback();
    row_ += rows;
  } while (row_ < surface_->h && !late());
  if (row_ < surface_->h) return false;
  lh_png_forget(job_);
  job_ = 0;
  width_ = surface_->w, height_ = surface_->h;
  done_ = true;
  return true;
}

SDL_Texture* PngRows::TakeTexture(SDL_Renderer* renderer, int w, int h) {
  SDL_Texture* texture = nullptr;
  if (keepDecoded_ && !done_ && job_ > 0) {
    const int bw = lh_png_size(job_, 0), bh = lh_png_size(job_, 1);
    if (bw > 0 && (w == 0 || (bw == w && bh == h)))
      texture =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, bw, bh);
    if (texture) {
      const bool bound = SDL_GL_BindTexture(texture, nullptr, nullptr) == 0;
      const bool uploaded = bound && lh_png_upload(job_);
      if (bound) SDL_GL_UnbindTexture(texture);
      if (uploaded) {
        lh_png_forget(job_);
        job_ = 0;
        width_ = bw, height_ = bh;
        done_ = true;
        return texture;
      }
      SDL_DestroyTexture(texture);
    }
  }
  // Through the game's memory after all, all at once.
  keepDecoded_ = false;
  Step(~Uint64{0});
  return nullptr;
}

bool PngRows::Fallback() {
  lh_png_forget(job_);
  job_ = 0;
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
  Decode();
  return true;
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
