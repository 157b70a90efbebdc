// Silences stderr for a scope: libraries below SDL (ALSA, Wayland) print their own complaints
// while SDL probes for a device, and the game says what matters in one sentence of its own.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

class QuietStderr {
 public:
#ifndef _WIN32
  QuietStderr() : saved_(dup(2)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
#endif
};

}  // namespace engine
