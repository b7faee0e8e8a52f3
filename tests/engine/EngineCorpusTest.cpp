#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "engine/msgbox/XMsgBox.h"
#include "platform/VyrError.h"
#include "song/SongLoader.h"

namespace {
using EngineCorpus = EngineFixture;
namespace fs = std::filesystem;
}  // namespace

// Every file of the corpus, malformed ones included, goes through the whole
// engine on the hand-driven clock: no raised error and no crash while it plays,
// it ends by itself, and no note is left sounding.
TEST_F(EngineCorpus, EveryFilePlaysToItsEndWithoutANoteLeftSounding) {
  const fs::path corpus = VYR_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "corpus not found at " << corpus;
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
