// The browser's own mixing; see web_audio.h. What plays when, for the game, is kept on the audio
// clock by the silent device (the same bookkeeping the game sees without a sound card); the page's
// audio context only makes it heard.
#ifdef __EMSCRIPTEN__

#include "platform/sdl/web_audio.h"

#include <emscripten.h>

#include <filesystem>

#include "platform/sdl/web.h"

namespace {

// The page's side, in JavaScript (clang-format would split its operators, which JavaScript reads
// differently). Module.lhAudio holds the context, a master gain, the decoded clips by file and the
// sounding voices by source. Returns 0 where the browser cannot play the clips itself.
// clang-format off
EM_JS(int, lh_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || typeof Audio === "undefined" ||
      !new Audio().canPlayType("audio/ogg; codecs=vorbis"))
    return 0;
  // The context is made when first wanted (a sound played, the first tap), not at the start: in
  // a browser that has not played sound yet, making one holds the main thread some 70 ms. (On a
  // slow network the page has made it while the files downloaded.)
  var ctx = null, ahead = Module.audioContextAhead || null;
  var a = { master: null, volume: 1, paused: false, clips: {}, voices: {}, recentLong: [] };
  a.made = function () { return ctx !== null; };
  Object.defineProperty(a, "ctx", { get: function () {
    if (ctx || a.failed) return ctx;
    try {
      ctx = ahead || new Context({ latencyHint: "interactive" });
    } catch (e) {
      a.failed = true;  // the game plays on, silent
      return null;
    }
    a.master = ctx.createGain();
    a.master.gain.value = a.volume;
    a.master.connect(ctx.destination);
    if (a.paused) ctx.suspend().catch(function () {});
    return ctx;
  } });
  // A music file holds its loop with some of itself before and after it (the context resamples a
  // clip to its own rate as it decodes, which spoils the first and last few milliseconds): the
  // loop's start and end in seconds, from the Vorbis comments LOOPSTART and LOOPLENGTH (samples).
  a.loopOf = function (bytes) {
    var at = 0, n = Math.min(bytes.length, 8192), tags = {};
    var u32 = function (i) {
      return (bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16) + bytes[i + 3] * 16777216;
    };
    var text = function (from, size) {
      return String.fromCharCode.apply(null, bytes.subarray(from, from + size));
    };
    var find = function (type) {  // the header packet of the type, past its "vorbis"
      for (var i = 0; i + 11 < n; i++)
        if (bytes[i] === type && text(i + 1, 6) === "vorbis") return i + 7;
      return -1;
    };
    var ident = find(1), comments = find(3);
    if (ident < 0 || comments < 0) return null;
    var rate = u32(ident + 5);
    at = comments + 4 + u32(comments);  // past the vendor
    for (var count = u32(at), k = 0; k < count && at + 8 <= n; k++) {
      var size = u32(at + 4), comment = text(at + 8, size), eq = comment.indexOf("=");
      if (eq > 0) tags[comment.slice(0, eq).toUpperCase()] = comment.slice(eq + 1);
      at += 4 + size;
    }
    var start = parseInt(tags.LOOPSTART, 10), length = parseInt(tags.LOOPLENGTH, 10);
    if (!(rate > 0) || !(start >= 0) || !(length > 0)) return null;
    return { start: start / rate, end: (start + length) / rate };
  };
  // The decoded clip, now or once the context has decoded it (on its own thread).
  a.decode = function (file, then) {
    var clip = a.clips[file];
    if (clip && clip.buffer) return then(clip);
    if (clip && clip.failed) return;
    if (!clip) {
      var bytes;
      try {
        bytes = FS.readFile(file);
      } catch (e) {
        return;
      }
      clip = a.clips[file] = { buffer: null, loop: a.loopOf(bytes), then: [] };
      a.ctx.decodeAudioData(bytes.buffer, function (buffer) {
        clip.buffer = buffer;
        clip.then.splice(0).forEach(function (f) { f(clip); });
      }, function (e) {
        clip.failed = true;
        clip.then = [];
        err("Cannot decode sound " + file + ": " + e);
      });
    }
    clip.then.push(then);
  };
  // A minute of music holds some 10 MB once decoded: the last two long clips played stay (the
  // house and the room a child goes back and forth between); a voice keeps its own while it plays.
  a.keep = function (file, buffer) {
    if (buffer.duration < 10) return;
    a.recentLong = a.recentLong.filter(function (f) { return f !== file; });
    a.recentLong.push(file);
    while (a.recentLong.length > 2) delete a.clips[a.recentLong.shift()];
  };
  a.stop = function (source, fade) {
    var voice = a.voices[source];
    if (!voice) return;
    delete a.voices[source];
    if (!voice.node) return voice.gain.disconnect();
    // Cut mid-wave, a sound ends in a click of its own: a few milliseconds of fade.
    var t = ctx.currentTime, gain = voice.gain.gain;
    gain.setValueAtTime(gain.value, t);
    gain.linearRampToValueAtTime(0, t + fade);
    voice.node.stop(t + fade);
  };
  Module.lhAudio = a;
  return 1;
});

EM_JS(void, lh_audio_play, (double source, const char* path, int loop, float volume), {
  var a = Module.lhAudio, file = UTF8ToString(path);
  a.stop(source, 0);
  if (!a.ctx) return;
  var voice = { gain: a.ctx.createGain(), node: null, stopAt: null };
  voice.gain.gain.value = volume;
  voice.gain.connect(a.master);
  a.voices[source] = voice;
  a.decode(file, function (clip) {
    if (a.voices[source] !== voice) return voice.gain.disconnect();  // stopped meanwhile
    var node = voice.node = a.ctx.createBufferSource(), span = clip.loop, buffer = clip.buffer;
    node.buffer = buffer;
    node.loop = !!loop;
    node.connect(voice.gain);
    node.onended = function () {
      if (a.voices[source] === voice) delete a.voices[source];
      voice.gain.disconnect();
    };
    if (span) {
      node.loopStart = span.start;
      node.loopEnd = span.end;
      if (loop) node.start(0, span.start);
      else node.start(0, span.start, span.end - span.start);
    } else {
      node.start();
    }
    if (voice.stopAt !== null) node.stop(Math.max(a.ctx.currentTime, voice.stopAt));
    a.keep(file, buffer);
  });
});

EM_JS(void, lh_audio_stop, (double source, double fade), { Module.lhAudio.stop(source, fade); });

EM_JS(void, lh_audio_stop_in, (double source, double seconds), {
  var a = Module.lhAudio, voice = a.voices[source];
  if (!voice) return;
  voice.stopAt = a.ctx.currentTime + Math.max(0, seconds);
  if (voice.node) voice.node.stop(voice.stopAt);
});

EM_JS(void, lh_audio_volume, (float volume), {
  var a = Module.lhAudio;
  a.volume = volume;
  if (a.made()) a.master.gain.value = volume;
});

// Suspended, the context renders nothing at all; it wakes only if it was awake (before the first
// tap the browser keeps it asleep, and the page wakes it).
EM_JS(void, lh_audio_pause, (int paused), {
  var a = Module.lhAudio;
  a.paused = !!paused;
  if (!a.made()) return;  // nothing sounds yet
  if (paused) {
    a.wasRunning = a.wasRunning || a.ctx.state === "running";
    a.ctx.suspend().catch(function () {});
  } else if (a.wasRunning) {
    a.wasRunning = false;
    a.ctx.resume().catch(function () {});
  }
});
// clang-format on

}  // namespace

namespace engine::web {
namespace {

constexpr double kStopFadeSeconds = 0.02;

class Browser : public WindowAudio {
 public:
  void Play(uint64_t source, const Clip& clip, bool loop, float volume) override {
    StopWaiting(source);
    std::error_code ec;
    if (!std::filesystem::exists(clip.file, ec)) {
      // Still on its way (the music downloads after the start): a loop starts once it is here.
      if (loop) WaitForFile(source, clip, volume);
      return;
    }
    book_->Play(source, clip, loop, volume);
    lh_audio_play(static_cast<double>(source), clip.file.c_str(), loop ? 1 : 0, volume);
  }
  void Stop(uint64_t source) override {
    StopWaiting(source);
    book_->Stop(source);
    lh_audio_stop(static_cast<double>(source), kStopFadeSeconds);
  }
  void StopAt(uint64_t source, double t) override {
    StopWaiting(source);
    book_->StopAt(source, t);
    lh_audio_stop_in(static_cast<double>(source), t - book_->Clock());
  }
  bool IsPlaying(uint64_t source) const override { return book_->IsPlaying(source); }
  double Clock() const override { return book_->Clock(); }
  void SetMasterVolume(float v) override {
    book_->SetMasterVolume(v);
    lh_audio_volume(v);
  }
  float MasterVolume() const override { return book_->MasterVolume(); }
  void SetPaused(bool paused) override {
    book_->SetPaused(paused);
    lh_audio_pause(paused ? 1 : 0);
  }

 private:
  std::unique_ptr<WindowAudio> book_ = SilentAudio();
};

}  // namespace

std::unique_ptr<WindowAudio> BrowserAudio() {
  if (PageAsks("sdlaudio") || !lh_audio_open()) return nullptr;
  return std::make_unique<Browser>();
}

}  // namespace engine::web

#endif  // __EMSCRIPTEN__
