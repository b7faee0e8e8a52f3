#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "EngineFixture.h"
#include "engine/msgbox/XMsgBox.h"
#include "platform/VyrError.h"
#include "songload/SongLoader.h"

namespace {
namespace fs = std::filesystem;

struct EngineCorpus : EngineFixture {
  /// Plays every file of the corpus to its end; atAlarm, when given, runs
  /// before each alarm with the alarm's number.
  void PlayEveryFile(const std::function<void(int)>& atAlarm = {});
};
}  // namespace

// Every file of the corpus, malformed ones included, goes through the whole
// engine on the hand-driven clock: no raised error and no crash while it plays,
// it ends by itself, and no note is left sounding.
TEST_F(EngineCorpus, EveryFilePlaysToItsEndWithoutANoteLeftSounding) {
  ASSERT_TRUE(fs::is_directory(VYR_CORPUS_DIR)) << "no corpus at " << VYR_CORPUS_DIR << " (set VYR_CORPUS_DIR)";
  PlayEveryFile();
}

// The same with the singer's controls moved all along: the key jumps, the
// tempo changes, channels are muted and soloed while notes sound.
TEST_F(EngineCorpus, ControlsMovedWhilePlayingLeaveNoNoteSounding) {
  ASSERT_TRUE(fs::is_directory(VYR_CORPUS_DIR)) << "no corpus at " << VYR_CORPUS_DIR << " (set VYR_CORPUS_DIR)";
  PlayEveryFile([](int alarm) {
    if (alarm % 40 == 0) MIDIPlayer_SetKey(int16_t(alarm % 80 == 0 ? 5 : -7));
    if (alarm % 70 == 0) MIDIPlayer_SetTempoScale(int16_t(alarm % 140 == 0 ? 150 : 60));
    if (alarm % 30 == 0) MIDIPlayer_SetChannelMute(int16_t(alarm / 30 % 16), alarm % 60 == 0);
    if (alarm % 110 == 0) MIDIPlayer_SetChannelSolo(int16_t(alarm / 110 % 16), alarm % 220 == 0);
  });
}

void EngineCorpus::PlayEveryFile(const std::function<void(int)>& atAlarm) {
  const fs::path corpus = VYR_CORPUS_DIR;
  int played = 0, unplayable = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".mid" && ext != ".kar" && ext != ".rmi")) continue;
    SCOPED_TRACE(entry.path().string());
    SongLoadResult loaded;
    try {
      loaded = LoadSongFromFile(entry.path().c_str());
    } catch (const VyrError&) {
      continue;  // a file the loader refuses never reaches the engine
    }
    if (MIDIPlayer_SetSong(loaded.song.get()) == kErrUnplayableDivision) {
      ++unplayable;
      MIDIPlayer_StartPlay();
      EXPECT_FALSE(MIDIPlayer_Active());
      continue;
    }
    MIDIPlayer_StartPlay();
    if (atAlarm)
      for (int n = 0; n < 10'000'000 && Timer()->mPending; ++n) {
        atAlarm(n);
        Timer()->Fire();
      }
    RunAlarms(10'000'000);
    EXPECT_FALSE(Timer()->mPending) << "the song never ended";
    MIDIPlayer_Task();
    EXPECT_FALSE(MIDIPlayer_Active());
    EXPECT_EQ(dev->SoundingNotes(), 0);
    MIDIPlayer_GetKaraokeMsgBuffer()->SetEmpty();
    dev->Clear();
    ++played;
    MIDIPlayer_SetSong(nullptr);
  }
  MIDIPlayer_SetSong(nullptr);
  RecordProperty("played", played);
  RecordProperty("unplayable", unplayable);
  EXPECT_GT(played, 300);
}
