/*
 * Plays songs one after another on a single session, which is opened with its output, karaoke
 * display and background thread when the player is made. Play opens a song through steps that set
 * its gain, show its titles and mute its melody, then loops: wait briefly for a key, act on it,
 * see whether the song is over, move the position bar. The engine plays on meanwhile; the loop
 * only steers and watches it.
 */
#include "tools/vyrplay/TerminalPlayer.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "engine/MIDIPlayerEngine.h"
#include "loudness/LoudnessTarget.h"
#include "melody/MelodyFinder.h"
#include "output/OutputChoice.h"
#include "tools/vyrplay/ChosenSound.h"
#include "tools/vyrplay/QuietStderr.h"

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

// The clock given to the display reads mSession, which is constructed after it, so the display
// must not ask for the time before the session exists.
TerminalPlayer::TerminalPlayer(TermKar::Style style)
    : mDisplay(stdout, style, [this] { return mSession.SongTimeNowUs(); }) {
  // Should no output open, the session takes the engine down again.
  mOutputLine = [this] {
    QuietStderr quiet;
    return mSession.OpenOutput(ChosenSound());
  }();
  mSession.StartKaraoke(&mDisplay);
  BackgroundLoop loop;
  loop.passWaitMs = kBackgroundPauseMs;
  if (!mSession.StartBackground(std::move(loop))) throw std::system_error(EAGAIN, std::generic_category());
}

TerminalPlayer::~TerminalPlayer() {
  MIDIPlayer_StopPlay();
  // Closed before the display finishes, because the session's karaoke draws on that display.
  mSession.Close();
  mDisplay.Finish();
}

void TerminalPlayer::MatchLoudness(double targetLufs, std::unique_ptr<LoudnessStore> store) {
  mTargetLufs = targetLufs;
  mLoudness = std::make_unique<LoudnessWorker>(std::move(store));
}

PlayOutcome TerminalPlayer::Play(const char* path, TerminalInput& input) {
  if (MIDIPlayer_OutputLost()) return PlayOutcome::kOutputLost;
  // Asked before the song opens: a song measured before starts at its gain.
  std::optional<double> lufs;
  if (mLoudness) lufs = mLoudness->Request(path);
  // True while the song plays at the provisional gain; the loop below then asks for the
  // measurement until it comes.
  bool gliding = mLoudness && !lufs;
  OpenSteps steps;
  steps.released = [&] {
    if (mLoudness) mSession.SetSongGain(lufs ? LoudnessGainDb(*lufs, mTargetLufs) : kUnmeasuredGainDb, false);
  };
  std::optional<MelodyChoice> melody;
  steps.titled = [&](const IndSong& song, const KarTitles& titles) {
    // Sought only with the guide off; when no melody is found, the installed step mutes nothing
    // and the song plays whole.
    if (!mGuide) melody = FindMelody(song, SungWordsOf(song, mSession.Karaoke()->GetEncoding()));
    mDisplay.ShowTitles(Heading(titles, path));
    mDisplay.SetCountIns(mSession.Karaoke()->GetCountIns());
  };
  steps.installed = [&] {
    if (melody) MIDIPlayer_SetChannelMute(melody->channel, true);
  };
  const OpenResult opened = mSession.Open(path, steps);
  if (!opened.opened) {
    mDisplay.Finish();
    std::fprintf(stderr, "vyrplay: %s\n", opened.error.c_str());
    return PlayOutcome::kRefused;
  }

  for (;;) {
    switch (input.Wait(kKeyWaitMs)) {
      case Key::kPause:
        MIDIPlayer_PauseButton();
        break;
      case Key::kBack:
        mSession.SeekBy(-kSeekUs);
        break;
      case Key::kForward:
        mSession.SeekBy(kSeekUs);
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
    if (gliding) {
      // Asked on each turn, but the gain is set once: clearing gliding ends the asking.
      if (const std::optional<double> measured = mLoudness->Measured(path)) {
        mSession.SetSongGain(LoudnessGainDb(*measured, mTargetLufs), true);
        gliding = false;
      }
    }
    ShowPosition();
  }
  // The loop also ends when the output goes away, so this is settled before the song counts as
  // played.
  if (MIDIPlayer_OutputLost()) {
    mDisplay.Finish();
    std::fprintf(stderr, "vyrplay: %s\n", kOutputLostText);
    return PlayOutcome::kOutputLost;
  }
  const int64_t lengthUs = mSession.SongLengthUs();
  // The last turn may have drawn the bar short of the end, so it is drawn once more at full
  // length.
  mDisplay.ShowPosition(lengthUs, lengthUs, false);
  mDisplay.Finish();
  return PlayOutcome::kPlayed;
}

void TerminalPlayer::ShowPosition() {
  int64_t posUs = 0, lengthUs = 0;
  // Read before the display is called: the display's clock takes the times lock too.
  if (!mSession.PositionUs(&posUs, &lengthUs)) return;
  mDisplay.ShowPosition(posUs, lengthUs, MIDIPlayer_Paused());
}
