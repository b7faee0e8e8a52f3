// vyrinfo over every file of the shared corpus: it never crashes, and it always
// answers one well-formed report (or exit status 2 for a file it cannot open).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/JsonRead.h"
#include "tests/tools/ReportCheck.h"
#include "tests/tools/RunProgram.h"

namespace fs = std::filesystem;

namespace {

std::optional<QJsonObject> ReportOf(const fs::path& file) {
  const ProgramRun run = RunProgram({VYRINFO_PATH, file.string()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::string error;
  auto report = ParseJsonObject(run.out, &error);
  EXPECT_TRUE(report.has_value()) << error;
  if (report) {
    EXPECT_EQ(CheckReportShape(*report), "");
  }
  return report;
}

// vyrinfo on every file, a few processes at a time: hundreds of runs, each mostly
// start-up, especially under the sanitizers.
std::vector<ProgramRun> RunOnAll(const std::vector<fs::path>& files) {
  std::vector<ProgramRun> runs(files.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next++) < files.size();) {
      try {
        runs[i] = RunProgram({VYRINFO_PATH, files[i].string()});
      } catch (const std::exception& e) {
        runs[i].err = e.what();  // exit status -1: reported as a failure below
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned n = std::max(2u, std::thread::hardware_concurrency()); n > 0; --n) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return runs;
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(VYR_CORPUS_DIR))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(VyrinfoCorpus, EveryFileGivesOneWellFormedReport) {
  ASSERT_TRUE(fs::is_directory(VYR_CORPUS_DIR)) << "no corpus at " << VYR_CORPUS_DIR << " (set VYR_CORPUS_DIR)";
  const auto files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  const std::vector<ProgramRun> runs = RunOnAll(files);
  int examined = 0;
  for (std::size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(files[f].string());
    const ProgramRun& run = runs[f];
    ASSERT_EQ(run.signal, 0) << "vyrinfo was killed by a signal\n" << run.err;
    if (run.exitStatus == 2) {
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err, "");
      continue;
    }
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string error;
    const auto report = ParseJsonObject(run.out, &error);
    ASSERT_TRUE(report.has_value()) << error;
    ASSERT_EQ(CheckReportShape(*report), "");
    // An error raised while loading is also told in words; nothing else is.
    if ((*report)["error"].isNull()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find("cannot be opened: "), std::string::npos) << run.err;
    }
    ++examined;

    // What holds for every song the loader makes: the karaoke track comes last
    // and is the only invisible one; the source track is a file track.
    const QJsonArray tracks = (*report)["tracks"].toArray();
    if ((*report)["error"].isNull()) {
      ASSERT_FALSE(tracks.isEmpty());
      EXPECT_TRUE(tracks.last()["invisible"].toBool());
      EXPECT_EQ(tracks.last()["events"].toInteger(), (*report)["karaoke"]["records"].toArray().size());
    }
    for (qsizetype i = 0; i + 1 < tracks.size(); ++i) EXPECT_FALSE(tracks[i]["invisible"].toBool());
    const QJsonValue source = (*report)["karaoke"]["source_track"];
    if (!source.isNull()) {
      EXPECT_GE(source.toInteger(), 0);
      EXPECT_LT(source.toInteger() + 1, tracks.size());
    }
  }
  EXPECT_GT(examined, 0);
}

// Chosen files whose summary was worked out independently of the loader (from
// SOURCES.md and a second reading of the bytes by the same rules): karaoke and
// lyrics conventions, formats 0, 1 and 2, malformed files and a file that is no
// MIDI file at all.
TEST(VyrinfoCorpus, ChosenFilesGiveTheExpectedSummary) {
  ASSERT_TRUE(fs::is_directory(VYR_CORPUS_DIR)) << "no corpus at " << VYR_CORPUS_DIR << " (set VYR_CORPUS_DIR)";
  struct Record {
    int date, left, right, paragraph;
    std::string text;
  };
  struct Case {
    std::string file;
    int readResult = 0;
    const char* error = nullptr;  // none raised
    int format = 0, division = 0, tempo = 500000;
    std::vector<int> trackEvents = {};  // events of each file track (the karaoke track not counted)
    std::optional<int> sourceTrack = std::nullopt;
    std::size_t records = 0;
    std::vector<Record> firstRecords = {};
  };
  const std::string kar = "github-asigalov61-Tegridy-MIDI-Dataset/tiny-karaoke-2020/";
  const std::string jazz = "github-jazz-soft-test-midi-files/midi/";
  const std::string nfr = "github-nfroidure-midifile/sounds/";
  const Case cases[] = {
      // Karaoke text events in the third track, after three information lines.
      {.file = kar + "bohemian.mid",
       .format = 1,
       .division = 96,
       .tempo = 833333,
       .trackEvents = {6, 6, 481, 12674},
       .sourceTrack = 2,
       .records = 475,
       .firstRecords = {{336, 0, 1, 1, "\\Is"}, {384, 2, 6, 1, " this"}, {432, 7, 10, 1, " the"}}},
      // Format 0: every Lyric event is a syllable (742 of them).
      {.file = kar + "heal_the_world-MJ_kar_sirio.mid",
       .division = 120,
       .tempo = 759494,
       .trackEvents = {15383},
       .sourceTrack = 0,
       .records = 742,
       .firstRecords = {{2278, 0, 7, 0, "There's "}, {2788, 8, 9, 0, "a "}, {2848, 10, 15, 0, "place "}}},
      // Format 1 Lyric events without an information line: no syllable.
      {.file = nfr + "MIDIOkFormat1-lyrics.mid", .format = 1, .division = 96, .trackEvents = {21}, .sourceTrack = 0},
      // The words are in the second track, where the third is the karaoke source:
      // the fallback finds them, the first syllable opening a paragraph.
      {.file = jazz + "test-karaoke-kar.mid",
       .format = 1,
       .division = 100,
       .tempo = 666667,
       .trackEvents = {5, 29, 60},
       .sourceTrack = 1,
       .records = 26,
       .firstRecords = {{0, 0, 1, 1, "\\Ma"}, {75, 2, 4, 1, "ry "}, {100, 5, 8, 1, "was "}}},
      {.file = jazz + "test-c-major-scale.mid", .division = 96, .trackEvents = {30}, .sourceTrack = 0},
      {.file = jazz + "test-2-tracks-type-2.mid",
       .format = 2,
       .division = 96,
       .trackEvents = {21, 19},
       .sourceTrack = 0},
      // Truncated by one byte: the cut End of Track is dropped, the rest kept.
      {.file = jazz + "test-corrupt-file-missing-byte.mid", .division = 96, .trackEvents = {21}, .sourceTrack = 0},
      // A track length of 16 MB in an 81-byte file: the track ends where the file does.
      {.file = nfr + "MIDIBadTrackLength.mid", .division = 96, .trackEvents = {14}, .sourceTrack = 0},
      // A chunk of another type before the track is skipped by its length.
      {.file = jazz + "test-non-midi-track.mid", .division = 96, .trackEvents = {30}, .sourceTrack = 0},
      // Tracks of 1.6 and 1.1 MB.
      {.file = "github-asigalov61-Tegridy-MIDI-Dataset/Rock-Violin-MIDI/European-Rock-Violin-CC-BY-NC-SA.mid",
       .format = 1,
       .division = 500,
       .trackEvents = {2, 443192},
       .sourceTrack = 0},
      {.file = "github-asigalov61-Tegridy-MIDI-Dataset/Chords-Progressions/Samples/"
               "24827-Pitches-Chords-Progression-Composition.mid",
       .format = 1,
       .division = 1000,
       .tempo = 1000000,
       .trackEvents = {4, 241287},
       .sourceTrack = 0},
      // The first 64 KiB of a file of 30 tracks: two whole tracks and the cut third are kept.
      {.file = "github-kovaxis-midly/test-asset/PiDamaged.mid",
       .readResult = -30501,
       .format = 1,
       .division = 96,
       .trackEvents = {2, 4, 16361},
       .sourceTrack = 2},
      // A five-byte delta time pushes the date past 2^31 - 1.
      {.file = "github-JuliaMusic-MIDI.jl/test/negative_delta.mid", .error = "asrt", .division = 96},
      {.file = jazz + "test-not-a-midi-file.mid", .readResult = -30500, .format = -1},
      {.file = jazz + "test-empty-file.mid", .readResult = -30500, .format = -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto report = ReportOf(fs::path(VYR_CORPUS_DIR) / c.file);
    ASSERT_TRUE(report.has_value());
    const QJsonObject& r = *report;
    EXPECT_EQ(r["read_result"].toInteger(), c.readResult);
    EXPECT_EQ(r["build_ok"].toBool(), c.error == nullptr);
    if (c.error) {
      EXPECT_EQ(Utf8(r["error"]), c.error);
    } else {
      EXPECT_TRUE(r["error"].isNull());
    }
    EXPECT_EQ(r["format"].toInteger(), c.format);
    EXPECT_EQ(r["division"].toInteger(), c.division);
    EXPECT_EQ(r["tempo"].toInteger(), c.tempo);

    // A song that was built ends with the invisible karaoke track.
    const QJsonArray tracks = r["tracks"].toArray();
    const qsizetype karaokeTracks = c.error ? 0 : 1;
    ASSERT_EQ(tracks.size(), std::ssize(c.trackEvents) + karaokeTracks);
    for (std::size_t i = 0; i < c.trackEvents.size(); ++i)
      EXPECT_EQ(tracks[i]["events"].toInteger(), c.trackEvents[i]) << "track " << i;
    if (karaokeTracks) {
      EXPECT_TRUE(tracks.last()["invisible"].toBool());
    }
    if (c.sourceTrack) {
      EXPECT_EQ(r["karaoke"]["source_track"].toInteger(), *c.sourceTrack);
    } else {
      EXPECT_TRUE(r["karaoke"]["source_track"].isNull());
    }
    const QJsonArray records = r["karaoke"]["records"].toArray();
    ASSERT_EQ(static_cast<std::size_t>(records.size()), c.records);
    for (std::size_t i = 0; i < c.firstRecords.size(); ++i) {
      const Record& want = c.firstRecords[i];
      EXPECT_EQ(records[i]["date"].toInteger(), want.date) << "record " << i;
      EXPECT_EQ(records[i]["left"].toInteger(), want.left) << "record " << i;
      EXPECT_EQ(records[i]["right"].toInteger(), want.right) << "record " << i;
      EXPECT_EQ(records[i]["paragraph"].toInteger(), want.paragraph) << "record " << i;
      EXPECT_EQ(Utf8(records[i]["text"]), want.text) << "record " << i;
    }
  }
}
