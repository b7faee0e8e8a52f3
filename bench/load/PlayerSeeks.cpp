#include "bench/load/PlayerSeeks.h"

#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

#include "engine/MIDIPlayerEngine.h"
#include "output/MIDIDevice.h"
#include "session/PlayerSession.h"
#include "session/SongOpen.h"

namespace {
// Fractions of the song, spread over it, near its end included, back to 0 last.
constexpr double kPlaces[] = {0.5, 0.05, 0.9, 0.15, 0.99, 0.3, 0.1, 0.7, 0.2, 0.0};
// Played between two seeks, so that each finds the song running.
constexpr auto kPlayBetween = std::chrono::milliseconds(20);

class DiscardingDevice : public MIDIDevice {
 public:
  void ProcessMessage(const void*, int32_t) override {}
};

template <class F>
double TimeMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int32_t TickOf(double place) {
  int32_t pos = 0, total = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  return static_cast<int32_t>(place * total);
}

// Each seek must leave the song running, near the place sought.
bool RunningAt(double place) {
  int32_t pos = 0, total = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  const double off = std::abs(pos - place * total);
  return MIDIPlayer_Playing() && !MIDIPlayer_Paused() && off <= total / 100.0;
}
}  // namespace

PlayerSeeks TimeSeeks(const std::string& path) {
  PlayerSeeks out;
  PlayerSession session;
  session.InstallOutput(new DiscardingDevice);
  session.StartBackground({});
  // The window reads and prepares a song on its worker thread, then installs
  // it on the user-interface thread.
  const auto start = std::chrono::steady_clock::now();
  OpenedSong read = OpenSongToPlay(path.c_str());
  if (!read.song) {
    out.error = read.error;
    return out;
  }
  PreparedSong prepared = PrepareSong(std::move(read.song));
  const auto readEnd = std::chrono::steady_clock::now();
  const OpenResult opened = session.Play(std::move(prepared), path.c_str());
  const auto playing = std::chrono::steady_clock::now();
  out.openSeconds = std::chrono::duration<double>(playing - start).count();
  out.installMs = std::chrono::duration<double, std::milli>(playing - readEnd).count();
  if (!opened.opened) {
    out.error = opened.error;
    return out;
  }

  // The window's slider: a tick.
  SeekTimes slider{"the slider, playing", {}};
  for (double place : kPlaces) {
    std::this_thread::sleep_for(kPlayBetween);
    const int32_t tick = TickOf(place);
    slider.ms.push_back(TimeMs([&] { MIDIPlayer_SetTime(tick); }));
    if (!RunningAt(place)) out.error = "a seek with the slider missed its place or stopped the song";
  }
  // vyrplay's arrow keys: a step in real time through the session's tempo map.
  SeekTimes terminalKeys{"vyrplay's arrow keys, playing", {}};
  for (double place : kPlaces) {
    std::this_thread::sleep_for(kPlayBetween);
    int64_t posUs = 0, lengthUs = 0;
    session.PositionUs(&posUs, &lengthUs);
    const auto target = static_cast<int64_t>(place * static_cast<double>(lengthUs));
    terminalKeys.ms.push_back(TimeMs([&] { session.SeekBy(target - posUs); }));
    if (!RunningAt(place)) out.error = "a seek with vyrplay's keys missed its place or stopped the song";
  }
  // The window's arrow keys: whole seconds through the same map, only while the song plays.
  SeekTimes windowKeys{"the window's arrow keys, playing", {}};
  for (double place : kPlaces) {
    std::this_thread::sleep_for(kPlayBetween);
    int64_t posUs = 0, lengthUs = 0;
    session.PositionUs(&posUs, &lengthUs);
    const int64_t seconds = std::llround((place * static_cast<double>(lengthUs) - static_cast<double>(posUs)) / 1e6);
    windowKeys.ms.push_back(TimeMs([&] {
      if (MIDIPlayer_Playing()) session.SeekBy(seconds * 1'000'000);
    }));
    if (!RunningAt(place)) out.error = "a seek with the window's keys missed its place or stopped the song";
  }
  // Paused, the slider only moves the reader; the Continue then chases.
  SeekTimes paused{"the slider while paused, then Continue", {}};
  for (double place : kPlaces) {
    std::this_thread::sleep_for(kPlayBetween);
    MIDIPlayer_Pause();
    const int32_t tick = TickOf(place);
    paused.ms.push_back(TimeMs([&] {
      MIDIPlayer_SetTime(tick);
      MIDIPlayer_Restart();
    }));
    if (!RunningAt(place)) out.error = "a paused seek missed its place or stopped the song";
  }
  out.places.assign(std::begin(kPlaces), std::end(kPlaces));
  out.by = {slider, terminalKeys, windowKeys, paused};
  return out;  // the session closes: the engine and the song go
}
