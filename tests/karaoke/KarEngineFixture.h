#pragma once
// The playback engine on a hand-driven clock with a recording device, and the
// karaoke engine listening to it, drawing on a recording display.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "karaoke/KarEngine.h"
#include "lyrics/KarTrackBuilder.h"
#include "tests/engine/FakeClock.h"
#include "tests/karaoke/KarTestSongs.h"
#include "tests/karaoke/RecordingDisplay.h"
#include "tests/support/RecordingDevice.h"

// The playback engine on a hand-driven clock, a recording device, the karaoke
// engine listening to it and drawing on a recording display.
class KarEngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    XClock* clock = real;
    MIDIPlayer_Initialize(&clock);
    MIDIPlayer_SetDevice(new RecordingDevice);
    kar = std::make_unique<KarEngine>();
    kar->SetDisplay(&display);
    display.Take(true);
  }
  void TearDown() override {
    kar.reset();
    MIDIPlayer_SetSong(nullptr);
    MIDIPlayer_CleanUp();
  }

  /// Loads bytes as the player opens a song: preload, then bind to the engine.
  IndSong* Open(const smf::Bytes& file, int16_t* preloaded = nullptr) {
    return Open(smf::Load(file).song, preloaded);
  }
  IndSong* Open(std::unique_ptr<IndSong> loaded, int16_t* preloaded = nullptr) {
    songs.push_back(std::move(loaded));
    IndSong* song = songs.back().get();
    KarTitles titles;
    const int16_t r = kar->Preload(song, titles);
    if (preloaded) *preloaded = r;
    MIDIPlayer_SetSong(song);
    return song;
  }

  /// Puts the karaoke message of karaoke event i of song in the box, as the
  /// engine's alarm does.
  static void Queue(const IndSong* song, int32_t i) {
    const MEvent& e = song->mKarVirtualTrack->GetEvent(i);
    unsigned char msg[kKaraokeMsgLen] = {kKaraokeMsgKind};
    std::memcpy(msg + 1, e.DataPtr() + 2, kKaraokePrmRecSize);
    ASSERT_TRUE(MIDIPlayer_GetKaraokeMsgBuffer()->PutMessage(kKaraokeMsgLen, msg));
  }
  /// Puts the jump to date in the box, as a seek of the playing song does.
  static void QueueJump(int32_t date) {
    unsigned char msg[kKaraokeJumpLen] = {kKaraokeJumpKind};
    std::memcpy(msg + 1, &date, sizeof date);
    ASSERT_TRUE(MIDIPlayer_GetKaraokeMsgBuffer()->PutMessage(kKaraokeJumpLen, msg));
  }
  static void QueueRecord(int16_t left, int16_t right, int16_t paragraph) {
    const KaraokePrmRec rec{left, right, paragraph, 0, {0}};
    unsigned char msg[kKaraokeMsgLen] = {kKaraokeMsgKind};
    std::memcpy(msg + 1, &rec, kKaraokePrmRecSize);
    ASSERT_TRUE(MIDIPlayer_GetKaraokeMsgBuffer()->PutMessage(kKaraokeMsgLen, msg));
  }

  FakeClock* real = new FakeClock;  // owned by the engine once initialised
  RecordingDisplay display;
  std::unique_ptr<KarEngine> kar;
  std::vector<std::unique_ptr<IndSong>> songs;
};

