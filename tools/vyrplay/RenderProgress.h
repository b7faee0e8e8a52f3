#pragma once
// What every render shows while it runs and says at the end or when it
// fails: audio and video alike.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

// "Rendering [####------] 42%" on standard error, redrawn when the percentage
// moves; nothing when standard error is not a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(int64_t lengthUs) : mLengthUs(lengthUs), mShown(isatty(STDERR_FILENO)) {}
  void Show(int64_t us) {
    if (!mShown) return;
    const int percent = mLengthUs > 0 ? static_cast<int>(std::min<int64_t>(us * 100 / mLengthUs, 100)) : 100;
    if (percent == mPercent) return;
    mPercent = percent;
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\rRendering [%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, '-').c_str(), percent);
    std::fflush(stderr);
  }
  void End() {
    if (mShown && mPercent >= 0) std::fputc('\n', stderr);
  }

 private:
  static constexpr int kBarWidth = 30;
  const int64_t mLengthUs;
  const bool mShown;
  int mPercent = -1;
};

// A length as m:ss.cc.
inline std::string Duration(double seconds) {
  char text[32];
  const int minutes = static_cast<int>(seconds / 60);
  std::snprintf(text, sizeof text, "%d:%05.2f", minutes, seconds - 60.0 * minutes);
  return text;
}


/// The exit statuses of a render that failed and of one stopped by a signal.
inline constexpr int kRenderFailed = 1;
inline constexpr int kRenderStopped = 130;  // 128 + SIGINT, as shells report it

/// A line on standard error; the failure's status.
inline int Fail(const std::string& text) {
  std::fprintf(stderr, "vyrplay: %s\n", text.c_str());
  return kRenderFailed;
}

inline std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

inline int CannotWrite(const std::string& outPath, const std::string& reason) {
  return Fail(Quoted(outPath) + " cannot be written: " + reason + ".");
}

/// Said when a stop signal ended the render, outPath untouched.
inline int Stopped(const std::string& outPath) {
  std::fprintf(stderr, "vyrplay: stopped; %s is left as it was.\n", Quoted(outPath).c_str());
  return kRenderStopped;
}
