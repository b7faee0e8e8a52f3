#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "EngineFixture.h"
#include "PlaybackDriver.h"
#include "SongFixtures.h"

using namespace songfix;

namespace {
// Dense notes on 16 channels at 10 ms per quarter note, a tempo change and
// karaoke events: plenty of alarms per second to collide with the transport.
std::unique_ptr<IndSong> BusySong(int seed) {
  std::vector<std::vector<Ev>> tracks(4);
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 400; ++i) {
      const uint8_t ch = uint8_t((t * 5 + i) % 16);
      const uint8_t key = uint8_t(40 + (i * 7 + seed) % 50);
      tracks[t].push_back(Note(i * 24, ch, key, 100));
      tracks[t].push_back(Off(i * 24 + 20, ch, key));
    }
  tracks[0].insert(tracks[0].begin() + 100, Tempo(1200, 8000));
  for (int i = 0; i < 200; ++i)
    tracks[3].push_back(Meta(i * 48, 0x70, {uint8_t(i), 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (auto& track : tracks)
    std::stable_sort(track.begin(), track.end(), [](const Ev& a, const Ev& b) { return a.date < b.date; });
  return MakeSong(tracks, 96, 10000);
}
}  // namespace

TEST(EngineStress, RandomTransportWhilePlayingEndsCleanly) {
  RealEngine engine;
  auto* dev = new RecordingDevice;
  MIDIPlayer_SetDevice(dev);
  BroadcastLog log;  // calls the queries from inside every broadcast
  KaraokeDrain drain;
  MIDIPlayer_AddListener(&log);
  MIDIPlayer_AddKaraokeListener(&drain);

  std::atomic<bool> quit{false};
  std::thread background([&] {
    while (!quit) {
      MIDIPlayer_Task();
      MIDIPlayer_WaitForWork(2);
      log.Take();  // keep memory flat
    }
  });

  std::unique_ptr<IndSong> current = BusySong(0);
  MIDIPlayer_SetSong(current.get());
  MIDIPlayer_StartPlay();
  std::mt19937 rng(12345);
  constexpr int kOperations = 3000;
  for (int n = 0; n < kOperations; ++n) {
    switch (rng() % 16) {
      case 0: MIDIPlayer_StartPlay(); break;
      case 1: MIDIPlayer_StartPlayPaused(); break;
      case 2: MIDIPlayer_Pause(); break;
      case 3: MIDIPlayer_Restart(); break;
      case 4: MIDIPlayer_PauseButton(); break;
      case 5: MIDIPlayer_SetTime(int32_t(rng() % 10000)); break;
      case 6: MIDIPlayer_StopPlay(); break;
      case 7: {  // the shell's way of opening the next song
        std::unique_ptr<IndSong> next = BusySong(n);
        MIDIPlayer_SetSong(next.get());
        current = std::move(next);  // the old song is deleted here
        MIDIPlayer_StartPlay();
        break;
      }
      case 8: {
        MIDIPlayer_SetSong(nullptr);
        current = BusySong(n);
        MIDIPlayer_SetSong(current.get());
        break;
      }
      case 9: MIDIPlayer_RemoveSong(); break;
      case 10: dev->OweFlushes(int(rng() % 3)); break;
      // The singer's controls, from this thread while the alarm plays.
      case 11: MIDIPlayer_SetKey(int16_t(int(rng() % 25) - 12)); break;
      case 12: MIDIPlayer_SetTempoScale(int16_t(25 + rng() % 376)); break;
      case 13: MIDIPlayer_SetChannelMute(int16_t(rng() % 16), rng() % 2); break;
      case 14: MIDIPlayer_SetChannelSolo(int16_t(rng() % 16), rng() % 4 == 0); break;
      default: {
        int32_t pos, total;
        MIDIPlayer_GetPositionAndLength(&pos, &total);
        EXPECT_LE(pos, total);
        MIDIPlayer_GetTime();
        MIDIPlayer_GetMeasureLen();
        MIDIPlayer_TakeChannelActivity();
      }
    }
    if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 1500));
    if (n % 500 == 0) dev->Clear();  // keep memory flat; the note image stays
  }
  MIDIPlayer_StopPlay();
  quit = true;
  MIDIPlayer_WakeBackground();  // it sleeps with nothing playing
  background.join();
  EXPECT_EQ(dev->SoundingNotes(), 0);
  EXPECT_FALSE(MIDIPlayer_Active());
  MIDIPlayer_SetSong(nullptr);
}
