// The browser build converts no character sets: the game's texts are UTF-8 from end to end, and
// SDL's one use of iconv here is printing wide strings, which nothing does. Defined here, these
// keep the C library's iconv out of the link, and with it its tables of Chinese, Japanese and
// Korean legacy encodings (168 KB of the wasm, 108 KB of its brotli download).
#include <errno.h>
#include <iconv.h>

extern "C" {

iconv_t iconv_open(const char*, const char*) {
  errno = EINVAL;  // "this conversion is not supported", which SDL_iconv_open passes on
  return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t, char**, size_t*, char**, size_t*) {
  errno = EBADF;
  return static_cast<size_t>(-1);
}

int iconv_close(iconv_t) {
  return 0;
}

}  // extern "C"
