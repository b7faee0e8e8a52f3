// vyrinfo --timeline: the engine's schedule on a virtual clock, checked on a
// song of our own to the microsecond and on every file of the corpus for what
// must hold whatever the song: messages in time order, every note released by
// the end, the end at the exact time of the last event through the tempo map.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "songload/SongLoader.h"
#include "song/TempoMap.h"
#include "support/SmfBytes.h"
#include "support/TempFile.h"
#include "tests/tools/JsonRead.h"
#include "tests/tools/RunProgram.h"
#include "platform/VyrError.h"

namespace fs = std::filesystem;

namespace {

// Runs vyrinfo as a separate process and judges the one line of JSON it prints. ReadTimeline turns
// that text into a TimelineText and refuses a shape that differs from the expected one;
// CheckTimeline then walks the events in order, tracking sounding notes and comparing the end with
// a time worked out apart from the program. Songs built in memory pin down exact bytes and
// microseconds, while the corpus test applies the general rules to files whose contents are not
// known beforehand. Event times are in microseconds, but the exact end passed to CheckTimeline is
// in nanoseconds.
ProgramRun Timeline(const std::string& path) { return RunProgram({VYRINFO_PATH, "--timeline", path}); }

// A parse failure is recorded without stopping the test. The caller then gets an empty object,
// whose lookups yield undefined values and zeros.
QJsonObject Parse(const ProgramRun& run) {
  std::string error;
  const auto doc = ParseJsonObject(run.out, &error);
  EXPECT_TRUE(doc.has_value()) << error;
  return doc.value_or(QJsonObject());
}

/// Bytes of a message as the timeline writes them: "9C 3C 64".
std::vector<int> HexBytes(const std::string& text) {
  // Each byte takes three characters, two digits and a space, so the pairs start at 0, 3, 6: "90
  // 3C 64" gives 0x90, 0x3C, 0x64. std::stoi throws on text that is not hex, so events pass
  // IsHexMessage before CheckTimeline brings them here.
  std::vector<int> out;
  for (std::size_t i = 0; i + 1 < text.size() + 1; i += 3) out.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

/// True when text is a message's bytes as the timeline writes them: upper-case
/// hex pairs, one space between.
bool IsHexMessage(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i % 3 == 2 ? text[i] != ' ' : !std::isxdigit(static_cast<unsigned char>(text[i])) || std::islower(text[i]))
      return false;
  // N bytes take 3N - 1 characters, so a whole message leaves remainder 2: "90 3C 64" has 8. This
  // refuses empty text, a trailing space and half a pair.
  return text.size() % 3 == 2;
}

struct TimedText {
  int64_t us;
  std::string hex;
};

/// A timeline as vyrinfo writes it, on one line:
/// {"division":N,"events":[[T,"HEX"],...],"end_us":N}.
struct TimelineText {
  int64_t division = 0, endUs = 0;
  std::vector<TimedText> events;
};

/// "" when text is a well-formed timeline, else what is wrong.
std::string ReadTimeline(const std::string& text, TimelineText* t) {
  // The first newline must also be the last character. With no newline, npos + 1 wraps to 0, which
  // differs from the size of any text but an empty one; empty text is left to the parser.
  if (text.find('\n') + 1 != text.size()) return "not one line";
  std::string error;
  const auto doc = ParseJsonObject(text, &error);
  if (!doc) return error;
  if (!IsInteger((*doc)["division"]) || !(*doc)["events"].isArray()) return "bad head";
  t->division = (*doc)["division"].toInteger();
  const QJsonArray events = (*doc)["events"].toArray();
  t->events.reserve(static_cast<std::size_t>(events.size()));
  for (const QJsonValue& v : events) {
    const QJsonArray e = v.toArray();
    // Reading both elements before the size check works because a const QJsonArray gives an
    // undefined value for an index past its end.
    TimedText event{e[0].toInteger(), Utf8(e[1])};
    if (e.size() != 2 || !IsInteger(e[0]) || !e[1].isString() || !IsHexMessage(event.hex))
      return "bad event after " + std::to_string(t->events.size());
    // Stored only after the checks above, so even when a later event is refused, those already in
    // t hold well-formed hex.
    t->events.push_back(std::move(event));
  }
  // The three keys have each been checked by now, so a size of exactly 3 rules out an extra one.
  if (!IsInteger((*doc)["end_us"]) || doc->size() != 3) return "bad tail";
  t->endUs = (*doc)["end_us"].toInteger();
  return "";
}

/// What every timeline must satisfy; "" when it does, else the first fault.
std::string CheckTimeline(const TimelineText& t, int64_t exactEndNs) {
  // Starting at 0 also refuses a negative time on the first event.
  int64_t last = 0;
  // A flag for each channel and note, not a count: a note struck twice needs one release.
  int sounding[16][128] = {};
  for (const TimedText& e : t.events) {
    if (e.us < last) return "events out of time order at " + std::to_string(e.us);
    last = e.us;
    const std::vector<int> b = HexBytes(e.hex);
    // A Note On with velocity 0 is a release in MIDI, so "90 3C 00" clears the flag just as "80 3C
    // 00" does.
    if (b.size() == 3 && (b[0] & 0xF0) == 0x90) sounding[b[0] & 15][b[1]] = b[2] > 0;
    if (b.size() == 3 && (b[0] & 0xF0) == 0x80) sounding[b[0] & 15][b[1]] = 0;
  }
  for (int ch = 0; ch < 16; ++ch)
    for (int note = 0; note < 128; ++note)
      if (sounding[ch][note]) return "note " + std::to_string(note) + " on channel " + std::to_string(ch) + " never released";
  if (last > t.endUs) return "a message after the end";
  // The end may differ by up to 1000 us: for 1'250'000'000 ns, anything from 1'249'000 to
  // 1'251'000 passes.
  if (std::abs(double(t.endUs) - double(exactEndNs) / 1000.0) > 1000.0)
    return "end_us " + std::to_string(t.endUs) + " is not the exact end " + std::to_string(exactEndNs / 1000);
  return "";
}

// A malformed timeline fails the test but does not end it; the caller receives whatever was read
// before the fault.
TimelineText Read(const ProgramRun& run) {
  TimelineText t;
  EXPECT_EQ(ReadTimeline(run.out, &t), "");
  return t;
}

}  // namespace

TEST(VyrinfoTimeline, ASongPlaysAtItsExactTimesFromResetToStop) {
  // Division 480; 120 beats per minute until the Set Tempo at 960 (in the
  // second track), 240 after it; a controller every tick through the change.
  smf::Track notes;
  notes.NoteOn(0, 0, 60, 100);
  for (int i = 0; i < 1440; ++i) notes.Controller(1, 0, 1, uint8_t(i % 128));
  notes.NoteOff(0, 0, 60);
  const TempFile file(smf::File(1, 480).Add(notes.End()).Add(smf::Track().Tempo(960, 250000).End()).ToBytes());
  const ProgramRun run = Timeline(file.Path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const QJsonObject doc = Parse(run);
  EXPECT_EQ(doc["division"].toInteger(), 480);
  EXPECT_EQ(doc["end_us"].toInteger(), 1'250'000) << "960 ticks at 500 ms, 480 at 250 ms";
  const QJsonArray events = doc["events"].toArray();
  // The reset sequence fills indexes 0 to 48; the song adds 1442 messages, a Note On, 1440
  // controllers and a Note Off. The strict comparison demands at least one more for the stop, and
  // guards the indexing below.
  ASSERT_GT(events.size(), 49 + 1442);
  EXPECT_EQ(Utf8(events[0][1]), "E0 00 40") << "the reset sequence first";
  EXPECT_EQ(Utf8(events[48][1]), "F0 7E 7F 09 01 F7");
  EXPECT_EQ(Utf8(events[49][1]), "90 3C 64");
  for (int tick = 1; tick <= 1440; ++tick) {
    const QJsonValue e = events[48 + 1 + tick];
    // A tick lasts 500000 / 480 = 3125 / 3 us before the change and 250000 / 480 = 3125 / 6 us
    // after it. Tick 1 falls at 1041.67, expected as 1042; tick 961 at 1'000'520.83, expected as
    // 1'000'521.
    const double exact = tick <= 960 ? tick * 3125.0 / 3 : 1e6 + (tick - 960) * 3125.0 / 6;  // us
    ASSERT_EQ(e[0].toInteger(), std::llround(exact)) << "tick " << tick << ": to the nearest us";
    ASSERT_EQ(HexBytes(Utf8(e[1])), (std::vector<int>{0xB0, 1, (tick - 1) % 128})) << "tick " << tick;
  }
  EXPECT_EQ(Utf8(events[48 + 1442][1]), "80 3C 00");
  EXPECT_EQ(events.last()[0].toInteger(), 1'250'000) << "the stop at the end";
  EXPECT_EQ(CheckTimeline(Read(run), 1'250'000'000), "");
}

TEST(VyrinfoTimeline, KeyAndTempoActAsThePlayersControls) {
  const TempFile file(smf::File(0, 480)
                          .Add(smf::Track()
                                   .NoteOn(0, 0, 60, 100)
                                   .NoteOn(0, 9, 36, 90)
                                   .NoteOff(480, 0, 60)
                                   .NoteOff(0, 9, 36)
                                   .End())
                          .ToBytes());
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> notes;  // what follows the reset sequence, without the stop
    int64_t endUs;
  };
  // Tempo is a percentage, so times scale by 100 / percent: the 500'000 us song takes 250'000 at
  // 200 and 1'000'000 at 50. Key adds semitones to the note: 0x3C - 3 = 0x39 and 0x3C + 12 = 0x48.
  // Note 0x24 on channel 9, the General MIDI drum channel, keeps its number. The options are given
  // in both orders.
  const std::vector<Case> cases{
      {{}, {"90 3C 64", "99 24 5A", "80 3C 00", "89 24 00"}, 500'000},
      {{"--key", "-3", "--tempo", "200"}, {"90 39 64", "99 24 5A", "80 39 00", "89 24 00"}, 250'000},
      {{"--tempo", "50", "--key", "12"}, {"90 48 64", "99 24 5A", "80 48 00", "89 24 00"}, 1'000'000},
      {{"--tempo", "100"}, {"90 3C 64", "99 24 5A", "80 3C 00", "89 24 00"}, 500'000},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{VYRINFO_PATH, "--timeline"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(file.Path());
    SCOPED_TRACE(c.options.empty() ? "no options" : c.options[0] + " " + c.options[1]);
    const ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const TimelineText timeline = Read(run);
    EXPECT_EQ(timeline.endUs, c.endUs);
    const auto& events = timeline.events;
    ASSERT_GT(events.size(), 49u + c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(events[49 + i].hex, c.notes[i]);
    // Index 51 is the first Note Off, after the reset sequence and the two Note Ons.
    EXPECT_EQ(events[49 + 2].us, c.endUs) << "the offs at the scaled end";
    EXPECT_EQ(CheckTimeline(timeline, c.endUs * 1000), "");
  }
}

TEST(VyrinfoTimeline, ControlsOutOfRangeOrMalformedAreUsageErrors) {
  const TempFile file(smf::File(0, 96).Add(smf::Track().NoteOn(0, 0, 60, 1).End()).ToBytes());
  // Values just outside the limits, trailing letters, an empty value and an unknown option. The
  // last case gives --key no value, so the file path appended below stands where the value
  // belongs.
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"--key", "13"}, {"--key", "-13"}, {"--tempo", "24"}, {"--tempo", "401"}, {"--key", "2x"},
           {"--tempo", ""}, {"--speed", "100"}, {"--key"}}) {
    std::vector<std::string> args{VYRINFO_PATH, "--timeline"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file.Path());
    SCOPED_TRACE(options[0] + " " + (options.size() > 1 ? options[1] : ""));
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: vyrinfo"), std::string::npos);
  }
  EXPECT_EQ(RunProgram({VYRINFO_PATH, "--key", "1", file.Path()}).exitStatus, 2) << "the controls need --timeline";
}

TEST(VyrinfoTimeline, UsageAndUnopenableFileAsForTheReport) {
  const ProgramRun missing = Timeline("/nonexistent/song.mid");
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.out, "");
  const ProgramRun stray = RunProgram({VYRINFO_PATH, "--timeline"});
  EXPECT_EQ(stray.exitStatus, 2) << "a lone option is no file";
  // A file that opens but holds no song is not a usage error: the exit status is 0 and the
  // timeline is empty, ending at 0.
  const TempFile notMidi(std::string("not a MIDI file at all"));
  const ProgramRun run = Timeline(notMidi.Path());
  ASSERT_EQ(run.exitStatus, 0);
  const QJsonObject doc = Parse(run);
  EXPECT_TRUE(doc["events"].isArray());
  EXPECT_TRUE(doc["events"].toArray().isEmpty()) << "nothing to play";
  EXPECT_EQ(doc["end_us"].toInteger(), 0);
}

TEST(VyrinfoTimelineCorpus, EveryFilePlaysInOrderReleasesEveryNoteAndEndsOnTime) {
  ASSERT_TRUE(fs::is_directory(VYR_CORPUS_DIR)) << "no corpus at " << VYR_CORPUS_DIR << " (set VYR_CORPUS_DIR)";
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(VYR_CORPUS_DIR))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  // Sized before the threads start and not resized while they run, so each worker can write its
  // own element without a lock.
  std::vector<ProgramRun> runs(files.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    // The atomic increment hands each index to one worker; a worker stops when its index is past
    // the last file.
    for (std::size_t i; (i = next++) < files.size();) runs[i] = Timeline(files[i].string());
  };
  std::vector<std::thread> pool;
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of two.
  for (unsigned n = std::max(2u, std::thread::hardware_concurrency()); n > 0; --n) pool.emplace_back(worker);
  // The results are read only after every thread has joined. No fatal assertion may come between
  // starting and joining: returning with a joinable std::thread terminates the program.
  for (std::thread& t : pool) t.join();

  int played = 0;
  double worstEndUs = 0;
  for (std::size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(files[f].string());
    const ProgramRun& run = runs[f];
    ASSERT_EQ(run.signal, 0) << run.err;
    if (run.exitStatus == 2) {  // cannot be opened, as for the report
      EXPECT_EQ(run.out, "");
      continue;
    }
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const TimelineText timeline = Read(run);
    // The exact end through the tempo map of the song as the player loads it.
    int64_t exactEndNs = 0;
    try {
      const SongLoadResult loaded = LoadSongFromFile(files[f].c_str());
      if (tempo::IsUsableDivision(loaded.song->GetDivision()))
        exactEndNs = TempoMap(*loaded.song).NsAt(loaded.song->GetLastDate());
      // Reached only when the load succeeded; a failed load goes to the handler below, which
      // expects a reason on stderr although the exit status is 0.
      EXPECT_EQ(run.err, "");
    } catch (const VyrError&) {
      EXPECT_TRUE(timeline.events.empty()) << "a song whose load fails is not played";
      EXPECT_NE(run.err.find("cannot be opened: "), std::string::npos) << "and the reason is told";
    }
    EXPECT_EQ(CheckTimeline(timeline, exactEndNs), "");
    played += !timeline.events.empty();
    worstEndUs = std::max(worstEndUs, std::abs(double(timeline.endUs) - double(exactEndNs) / 1000.0));
  }
  RecordProperty("played", played);
  RecordProperty("worst_end_error_us", std::to_string(worstEndUs));
  // Empty timelines pass the checks above, so this keeps the test from succeeding on a corpus
  // where little is played.
  EXPECT_GT(played, 300);
}
