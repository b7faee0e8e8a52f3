#include "tools/vyrplay/TerminalPlayer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "output/OutputChoice.h"
#include "platform/Saturating.h"
#include "tools/vyrplay/ChosenSound.h"
#include "tools/vyrplay/QuietStderr.h"
#include "tools/vyrplay/SongOpen.h"

namespace {

constexpr int kKeyWaitMs = 100;        // also how often the position bar moves
constexpr int kBackgroundPauseMs = 10;
constexpr int64_t kSeekUs = 5'000'000;

// The song's titles, or its file name when it has none.
std::vector<std::string> Heading(const KarTitles& titles, const char* path) {
  std::vector<std::string> lines;
  for (int16_t i = 0; i < titles.numTitles; ++i) lines.emplace_back(titles.titles[i].View());
  if (lines.empty()) {
    const std::string name = path;
    lines.push_back(name.substr(name.find_last_of('/') + 1));
  }
  return lines;
}

}  // namespace

TerminalPlayer::TerminalPlayer(TermKar::Style style)
    : mDisplay(stdout, style, [this] { return SongTimeNow(); }) {
  XClock* clock = new CWinClock;
  MIDIPlayer_Initialize(&clock);
  try {
    const OutputChoice output = [] {
      QuietStderr quiet;
      return OpenOutput(ChosenSound());
    }();
    mOutputLine = output.line;
    MIDIPlayer_SetDevice(output.device);
  } catch (...) {
    MIDIPlayer_CleanUp();
    throw;
  }
  mKar = std::make_unique<KarEngine>();
  mKar->SetDisplay(&mDisplay);
  mBackground = std::thread([this] { Background(); });
}

TerminalPlayer::~TerminalPlayer() {
  MIDIPlayer_StopPlay();
  mEnd = true;
  // With nothing playing the thread sleeps until woken; the stop's own wake-up
  // may have been taken before mEnd was set.
  MIDIPlayer_WakeBackground();
  mBackground.join();
  mKar.reset();
  MIDIPlayer_SetSong(nullptr);
  mSong.reset();
  MIDIPlayer_CleanUp();  // the device goes with it: the plug-in's synthesizer ends
  mDisplay.Finish();
}

void TerminalPlayer::Background() {
  while (!mEnd) {
    MIDIPlayer_Task();
    MIDIPlayer_WaitForWork(kBackgroundPauseMs);
  }
}

int64_t TerminalPlayer::SongTimeNow() {
  std::lock_guard lock(mTimesLock);
  const int32_t tick = MIDIPlayer_GetTime();
  return mTimes && tick > 0 ? mTimes->NsAt(tick) / 1000 : 0;
}

PlayOutcome TerminalPlayer::Play(const char* path, TerminalInput& input) {
  if (MIDIPlayer_OutputLost()) return PlayOutcome::kOutputLost;
  OpenedSong opened = OpenSongToPlay(path);
  if (!opened.song) {
    mDisplay.Finish();
    std::fprintf(stderr, "vyrplay: %s\n", opened.error.c_str());
    return PlayOutcome::kRefused;
  }
  // Detached before it is deleted: no engine thread touches it once SetSong(nil) returns.
  MIDIPlayer_SetSong(nullptr);
  {
    std::lock_guard lock(mTimesLock);
    mTimes.reset();
  }
  mSong = std::move(opened.song);
  KarTitles titles;
  mKar->Preload(mSong.get(), titles);
  mDisplay.ShowTitles(Heading(titles, path));
  {
    std::lock_guard lock(mTimesLock);
    mTimes.emplace(*mSong);
  }
  MIDIPlayer_SetSong(mSong.get());
  MIDIPlayer_StartPlay();

  for (;;) {
    switch (input.Wait(kKeyWaitMs)) {
      case Key::kPause:
        MIDIPlayer_PauseButton();
        break;
      case Key::kBack:
        Seek(-kSeekUs);
        break;
      case Key::kForward:
        Seek(kSeekUs);
        break;
      case Key::kQuit:
        MIDIPlayer_StopPlay();
        mDisplay.Finish();
        return PlayOutcome::kQuit;
      case Key::kInterrupt:
        MIDIPlayer_StopPlay();
        mDisplay.Finish();
        return PlayOutcome::kInterrupted;
      case Key::kNone:
        break;
    }
    if (!MIDIPlayer_Active()) break;
    ShowPosition();
  }
  if (MIDIPlayer_OutputLost()) {
    mDisplay.Finish();
    std::fprintf(stderr, "vyrplay: %s\n", kOutputLostText);
    return PlayOutcome::kOutputLost;
  }
  const int64_t lengthUs = mTimes->EndNs() / 1000;  // only this thread replaces the times
  mDisplay.ShowPosition(lengthUs, lengthUs, false);
  mDisplay.Finish();
  return PlayOutcome::kPlayed;
}

void TerminalPlayer::ShowPosition() {
  int32_t pos = 0, total = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  int64_t posUs = 0, lengthUs = 0;
  {
    // Never held across a display call: the display's clock takes it too.
    std::lock_guard lock(mTimesLock);
    if (!mTimes) return;
    posUs = mTimes->NsAt(pos) / 1000;
    lengthUs = mTimes->EndNs() / 1000;
  }
  mDisplay.ShowPosition(posUs, lengthUs, MIDIPlayer_Paused());
}

void TerminalPlayer::Seek(int64_t deltaUs) {
  int32_t pos = 0, total = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  int32_t tick = 0;
  {
    std::lock_guard lock(mTimesLock);
    if (!mTimes) return;
    tick = mTimes->TickAt(std::clamp<int64_t>(SaturatingAdd(mTimes->NsAt(pos), deltaUs * 1000), 0, mTimes->EndNs()));
  }
  MIDIPlayer_SetTime(tick);
}
