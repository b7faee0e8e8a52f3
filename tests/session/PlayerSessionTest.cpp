// The player session both front ends share: a refused file keeps the song that
// plays, the front end's steps run in their order, a failure after the release
// leaves no song, a song prepared where it was read brings its times and chase,
// the background thread tells a song's end (and not a stop), ends from its
// sleep and wakes for a page turn, Close takes everything down in its order, and a
// seek while paused (the terminal player's Left and Right) stays paused with
// the terminal showing the new place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/MIDIPlayerEngine.h"
#include "engine/virtual/VirtualClock.h"
#include "karaoke/TermKar.h"
#include "session/PlayerSession.h"
#include "session/SongOpen.h"
#include "songload/LoadMessages.h"
#include "support/PrivateDir.h"
#include "support/RecordingDevice.h"
#include "support/SmfBytes.h"
#include "support/MemoryFile.h"
#include "support/TempFile.h"
#include "tests/karaoke/KarTestSongs.h"
#include "tests/karaoke/RecordingDisplay.h"

namespace {

/// One note on key, lasting beats quarter notes at 120 per minute.
smf::Bytes Song(uint8_t key, uint32_t beats, uint16_t division = 96) {
  // The note ends at tick division * beats: 96 * 8 = 768, which lasts 8 * 500000 microseconds, or
  // four seconds. A division of 0 gives a file whose header cannot be played.
  return smf::File(0, division)
      .Add(smf::Track().Tempo(0, 500000).NoteOn(0, 0, key, 100).NoteOff(division * beats, 0, key).End())
      .ToBytes();
}

/// Waits until done() or about ten seconds have passed (then the caller's
/// expectation fails, never a timing bound of its own).
bool WaitUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

/// The current line of the terminal display's last drawing, a mark a
/// character: 'Y' sung, 'g' not.
std::string CurrentLineMarks(const std::string& out) {
  const std::string up = "\033[2A", erase = "\r\033[2K";
  const size_t drawing = out.rfind(up);
  if (drawing == std::string::npos) return "";
  const size_t begin = out.find(erase, drawing) + erase.size() + 2;  // past the indent
  const std::string line = out.substr(begin, out.find('\n', begin) - begin);
  std::string marks;
  char mark = '?';
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\033') {
      marks += mark;
      continue;
    }
    const size_t end = line.find('m', i);
    const std::string code = line.substr(i, end + 1 - i);
    mark = code == "\033[1;33m" ? 'Y' : code == "\033[32m" ? 'g' : '?';
    i = end;
  }
  return marks;
}

TEST(PlayerSession, ARefusedFileLeavesThePlayingSongAsItWas) {
  PlayerSession session(new VirtualClock);
  session.InstallOutput(new RecordingDevice);
  const TempFile good(Song(60, 8));
  ASSERT_TRUE(session.Open(good.Path().c_str()).opened);
  IndSong* playing = MIDIPlayer_GetSong();
  ASSERT_NE(playing, nullptr);
  EXPECT_TRUE(MIDIPlayer_Active());
  EXPECT_EQ(session.SongPath(), good.Path());
  EXPECT_EQ(session.SongLengthUs(), 4'000'000) << "eight beats at 120 per minute";

  const TempFile notMidi(std::string("plain text, not a song"));
  const TempFile zeroDivision(Song(60, 1, 0));
  const std::string missing = PrivateDir() + "/missing.mid";
  const std::string folder = PrivateDir() + "/folder.mid";
  // A folder with a song's name can be found but not read as a file, which must be told
  // differently from a missing one.
  mkdir(folder.c_str(), 0700);
  const struct {
    const char* what;
    std::string path;
    std::string told;
  } cases[] = {
      {"not a MIDI file", notMidi.Path(), NotMidiMessage(notMidi.Path().c_str())},
      {"a division of zero", zeroDivision.Path(), UnplayableDivisionMessage(zeroDivision.Path().c_str())},
      {"a missing file", missing, CannotOpenMessage(missing.c_str(), OpenErrorReason(ENOENT))},
      {"a folder", folder, CannotOpenMessage(folder.c_str(), OpenErrorReason(EISDIR))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool stepRan = false;
    OpenSteps steps;
    // Would be set if the playing song were let go, which must not happen before the new file has
    // proved good.
    steps.released = [&] { stepRan = true; };
    const OpenResult result = session.Open(c.path.c_str(), steps);
    EXPECT_FALSE(result.opened);
    EXPECT_TRUE(result.previousKept);
    EXPECT_EQ(result.error, c.told);
    EXPECT_FALSE(stepRan) << "a front end's step ran for a refused file";
    // Comparing the pointer shows that the very same song stayed in the engine and was not loaded
    // a second time.
    EXPECT_EQ(MIDIPlayer_GetSong(), playing);
    EXPECT_TRUE(MIDIPlayer_Active());
    EXPECT_EQ(session.SongPath(), good.Path());
    EXPECT_EQ(session.SongEndNs(), 4'000'000'000) << "the song's times went with the refused file";
  }
}

TEST(PlayerSession, ASongPreparedWhereItWasReadIsInstalledWithItsTimesAndItsChase) {
  PlayerSession session(new VirtualClock);
  auto* device = new RecordingDevice;
  session.InstallOutput(device);
  // Four beats at 120 per minute, then four at 240; program 5 from the start.
  const TempFile file(smf::File(0, 96)
                          .Add(smf::Track()
                                   .Tempo(0, 500000)
                                   .Program(0, 0, 5)
                                   .NoteOn(0, 0, 60, 100)
                                   .Tempo(384, 250000)
                                   .NoteOff(384, 0, 60)
                                   .End())
                          .ToBytes());
  // The three steps must follow this order: reading gives the song, PrepareSong takes it over and
  // works out its times and chase, and Play takes over the result. The moved-from objects are not
  // used again.
  OpenedSong read = OpenSongToPlay(file.Path().c_str());
  ASSERT_TRUE(read.song);
  PreparedSong prepared = PrepareSong(std::move(read.song));
  ASSERT_TRUE(prepared.chase && prepared.times);
  ASSERT_TRUE(session.Play(std::move(prepared), file.Path().c_str()).opened);
  // Tick 384 is four beats of 96 ticks at half a second each. The last four beats take a quarter
  // of a second each, so the song ends at 2 + 1 = 3 seconds.
  EXPECT_EQ(session.SongNsAt(384), 2'000'000'000);
  EXPECT_EQ(session.SongEndNs(), 3'000'000'000);

  // Forgets what the start of the song sent, so that a program change found below can only come
  // from the seek.
  device->Clear();
  session.SeekBy(2'500'000);  // two beats past the tempo change
  int32_t pos = 0, total = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  // 2.5 seconds is half a second past the change at tick 384; at 250000 microseconds a beat that
  // is two beats, so 384 + 192 = 576.
  EXPECT_EQ(pos, 576);
  EXPECT_TRUE(WaitUntil([&] {
    const auto sent = device->Messages();
    return MIDIPlayer_GetTempo() == 250000 &&
           std::find(sent.begin(), sent.end(), std::vector<uint8_t>{0xC0, 5}) != sent.end();
  })) << "the seek did not chase the tempo and the program";
}

TEST(PlayerSession, TheStepsRunInTheirOrderAndMayHoldTheStart) {
  PlayerSession session(new VirtualClock);
  session.InstallOutput(new RecordingDevice);
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  std::vector<std::string> steps;
  OpenSteps hooks;
  // Each hook notes its turn and checks the engine at that moment: empty at the release, still
  // empty at the titles, and holding the new song when asked whether it may start.
  hooks.released = [&] {
    steps.push_back("released");
    EXPECT_EQ(MIDIPlayer_GetSong(), nullptr) << "the previous song is still in the engine";
  };
  hooks.titled = [&](const IndSong&, const KarTitles& titles) {
    steps.push_back("titled " + std::to_string(titles.numTitles));
    EXPECT_EQ(MIDIPlayer_GetSong(), nullptr) << "in the engine before its titles were shown";
  };
  hooks.mayStart = [&] {
    steps.push_back("may start");
    EXPECT_NE(MIDIPlayer_GetSong(), nullptr);
    // Refusing the start must leave the song loaded but not playing; the open itself still counts
    // as a success.
    return false;
  };
  session.StartKaraoke(nullptr);
  ASSERT_TRUE(session.Open(demo.c_str(), hooks).opened);
  EXPECT_EQ(steps, (std::vector<std::string>{"released", "titled 3", "may start"}));
  EXPECT_EQ(session.SongTitles().numTitles, 3);
  EXPECT_FALSE(MIDIPlayer_Active()) << "started although the front end said no";
}

TEST(PlayerSession, AStepThatRaisesLeavesNoSongAndIsWordedLikeAReadingError) {
  PlayerSession session(new VirtualClock);
  session.InstallOutput(new RecordingDevice);
  const TempFile first(Song(60, 8));
  const TempFile second(Song(62, 8));
  ASSERT_TRUE(session.Open(first.Path().c_str()).opened);
  OpenSteps steps;
  // Throws after the first song was released, the point from which the earlier state cannot be
  // brought back.
  steps.titled = [](const IndSong&, const KarTitles&) { throw std::runtime_error("the window is gone"); };
  const OpenResult result = session.Open(second.Path().c_str(), steps);
  EXPECT_FALSE(result.opened);
  // With the first song already gone, the result must not claim that it was kept, and path, length
  // and times must all read as empty.
  EXPECT_FALSE(result.previousKept);
  EXPECT_EQ(result.error, CannotOpenMessage(second.Path().c_str(), "the window is gone"));
  EXPECT_EQ(MIDIPlayer_GetSong(), nullptr);
  EXPECT_EQ(session.SongPath(), "");
  EXPECT_EQ(session.SongLengthUs(), 0);
  EXPECT_FALSE(session.SongNsAt(0)) << "times without a song";
}

TEST(PlayerSession, TheBackgroundThreadTellsASongsEndNotAStopAndEndsFromItsSleep) {
  // Declared before the session, so that it still exists whenever the device's destructor counts
  // itself.
  std::atomic<int> devicesDestroyed{0};
  PlayerSession session;  // the system clock: the song plays in real time
  session.InstallOutput(new RecordingDevice(&devicesDestroyed));
  std::atomic<int> ends{0};
  std::atomic<int> afterPasses{0};
  BackgroundLoop loop;
  // The hooks run on the background thread while the test's thread reads the counters, hence the
  // atomics.
  loop.afterPass = [&] { ++afterPasses; };
  loop.songEnded = [&] { ++ends; };
  session.StartKaraoke(nullptr);
  ASSERT_TRUE(session.StartBackground(loop));

  // One beat of 960 ticks at 120 per minute; short because this test has to wait for the real end.
  const TempFile shortSong(Song(60, 1, 960));  // half a second
  ASSERT_TRUE(session.Open(shortSong.Path().c_str()).opened);
  EXPECT_TRUE(WaitUntil([&] { return ends == 1; })) << "the song's end was not told";
  EXPECT_FALSE(MIDIPlayer_Active());

  // Forty beats last twenty seconds, longer than WaitUntil waits, so an end told in the meantime
  // could not be the song's own.
  const TempFile longSong(Song(60, 40));
  ASSERT_TRUE(session.Open(longSong.Path().c_str()).opened);
  // Taken before the stop, so that a higher count proves a pass completed after this reading, by
  // which time a falsely told end could show in the counter.
  const int64_t before = session.BackgroundPasses();
  MIDIPlayer_StopPlay();
  ASSERT_TRUE(WaitUntil([&] { return session.BackgroundPasses() > before; })) << "the stop woke no pass";
  EXPECT_EQ(ends, 1) << "a stop asked for was told as the song's end";
  EXPECT_GE(afterPasses, session.BackgroundPasses());

  // Asleep with nothing playing, the thread still ends when asked.
  session.RequestEnd();
  EXPECT_TRUE(WaitUntil([&] { return session.BackgroundEnded(); }));

  bool karaokeGoneFirst = false;
  bool engineStillThere = false;
  // The hook looks at the state halfway through Close: the karaoke must be gone by then, while the
  // engine still holds its song and the device is alive.
  session.Close([&] {
    karaokeGoneFirst = session.Karaoke() == nullptr;
    engineStillThere = MIDIPlayer_GetSong() != nullptr && devicesDestroyed == 0;
  });
  EXPECT_TRUE(karaokeGoneFirst);
  EXPECT_TRUE(engineStillThere) << "the listeners' hook ran after the engine was cleaned up";
  // Exactly one destruction: Close deletes the output handed over with InstallOutput, and does so
  // once.
  EXPECT_EQ(devicesDestroyed, 1);
  EXPECT_EQ(session.SongPath(), "");
}

}  // namespace

TEST(PlayerSession, ASeekWhilePausedStaysPausedAndTheTerminalShowsTheNewPlace) {
  auto* clock = new VirtualClock;  // the engine's from here on
  PlayerSession session(clock);
  session.InstallOutput(new RecordingDevice);
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [&] { return session.SongTimeNowUs(); });
  session.StartKaraoke(&display);
  // Eight syllables to a paragraph, four to a line, one every 96 ticks from 96.
  std::vector<std::string> syllables;
  for (int i = 0; i < 32; ++i)
    syllables.push_back(std::string(i % 8 == 0 && i > 0 ? "\\" : "") + char('a' + i % 8) + char('0' + i / 8) +
                        (i % 8 == 3 ? "/" : " "));
  const TempFile file(kartest::Format1({"@TPaused"}, syllables, 96));
  ASSERT_TRUE(session.Open(file.Path().c_str()).opened);
  // The background thread's passes, made here: one after each alarm.
  while (MIDIPlayer_GetTime() < 288 && clock->FireNext()) MIDIPlayer_Task();
  ASSERT_EQ(MIDIPlayer_GetTime(), 288);
  MIDIPlayer_PauseButton();  // Space
  MIDIPlayer_Task();

  const struct {
    int64_t deltaUs;  // Right or Left: 5 s on or back, 960 ticks
    int32_t tick;
    std::string marks;  // the line of the last syllable sung there
  } steps[] = {
      {5'000'000, 1248, "YYgggggggggg"},   // "e1 f1 g1 h1 ", e1 sung
      {5'000'000, 2208, "YYgYYgYYgggg"},   // "e2 f2 g2 h2 ", three sung
      {-5'000'000, 1248, "YYgggggggggg"},  // back again
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.tick);
    session.SeekBy(step.deltaUs);
    MIDIPlayer_Task();
    EXPECT_TRUE(MIDIPlayer_Paused());
    EXPECT_EQ(MIDIPlayer_GetTime(), step.tick);
    EXPECT_FALSE(clock->FireNext()) << "an alarm was armed while paused";
    EXPECT_EQ(CurrentLineMarks(out.Text()), step.marks);
  }
  MIDIPlayer_PauseButton();  // Continue
  while (MIDIPlayer_GetTime() < 1344 && clock->FireNext()) MIDIPlayer_Task();
  EXPECT_EQ(MIDIPlayer_GetTime(), 1344);
  EXPECT_EQ(CurrentLineMarks(out.Text()), "YYgYYggggggg") << "f1 sung next, from the new place";
  session.Close();
}

TEST(PlayerSession, TheBackgroundThreadWakesToTurnThePageAheadOfTheSinging) {
  PlayerSession session;  // the system clock: the song plays in real time
  session.InstallOutput(new RecordingDevice);
  // The song time at which each text was set.
  class TimedDisplay : public RecordingDisplay {
   public:
    explicit TimedDisplay(PlayerSession& session) : mSession(session) {}
    void SetText(const KarStamp& stamp, const char* textP, int32_t textLen) override {
      RecordingDisplay::SetText(stamp, textP, textLen);
      std::lock_guard lock(mTimesLock);
      mSetAtUs.push_back(mSession.SongTimeNowUs());
    }
    std::vector<int64_t> SetAtUs() {
      std::lock_guard lock(mTimesLock);
      return mSetAtUs;
    }

   private:
    PlayerSession& mSession;
    std::mutex mTimesLock;
    std::vector<int64_t> mSetAtUs;
  } display(session);
  session.StartKaraoke(&display);
  BackgroundLoop loop;
  loop.passWaitMs = 600'000;  // no pass but those the thread is woken for
  std::atomic<int> ends{0};
  loop.songEnded = [&] { ++ends; };
  ASSERT_TRUE(session.StartBackground(loop));
  // 30 per minute (a beat of 2 s): "one" at 2 s, "four" at 6 s, a page each.
  // The lead is 2 s, and so is half the gap: the page turns at 4 s.
  smf::Track words;
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(96, 0x01, "\\one ").Text(192, 0x01, "\\four");
  const TempFile file(smf::File(1, 96)
                          .Add(smf::Track().Tempo(0, 2'000'000).End())
                          .Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End())
                          .Add(words.End())
                          .ToBytes());
  ASSERT_TRUE(session.Open(file.Path().c_str()).opened);
  ASSERT_TRUE(WaitUntil([&] { return ends == 1; }));
  session.RequestEnd();
  ASSERT_TRUE(WaitUntil([&] { return session.BackgroundEnded(); }));

  const std::vector<std::string> calls = display.Take(true);
  const std::vector<int64_t> setAt = display.SetAtUs();
  const std::string fourPage = "set \r\nfour\r\n";
  const auto four = std::find(calls.begin(), calls.end(), fourPage);
  ASSERT_NE(four, calls.end());
  ASSERT_NE(four + 1, calls.end());
  EXPECT_EQ(*(four + 1), "show") << "the page was drawn with its first syllable, not ahead of it";
  size_t sets = 0;
  for (auto c = calls.begin(); c != four; ++c) sets += c->rfind("set ", 0) == 0;
  ASSERT_LT(sets, setAt.size());
  EXPECT_GE(setAt[sets], 4'000'000) << "turned before the lead";
  EXPECT_LT(setAt[sets], 6'000'000) << "turned as \"four\" was sung";
  session.Close();
}
