// vyrinfo as a user meets it: the built program run on files of our own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/JsonRead.h"
#include "tests/tools/ReportCheck.h"
#include "tests/tools/RunProgram.h"
#include "support/SmfBytes.h"
#include "support/PrivateDir.h"
#include "support/TempFile.h"

namespace {

// Runs the built vyrinfo program on files written for the purpose and checks its exit status, its
// standard error and the JSON report on standard output. Tests of the report hand bytes to
// ReportOf, which saves them in a temporary file, runs the program through Vyrinfo, parses the
// output, checks its shape and returns the object for comparison field by field. Tests of paths,
// usage and timelines start the program directly. kKaraokeSong is shared by several tests, so a
// changed byte in it moves expected values in more than one place.
ProgramRun Vyrinfo(const std::string& arg) { return RunProgram({VYRINFO_PATH, arg}); }

// Runs vyrinfo on bytes and returns its report, checked for exit status and shape,
// and for what standard error says: nothing, or the sentence that tells a raised
// error in words. An empty object when there is no report.
QJsonObject ReportOf(const std::vector<unsigned char>& bytes, const std::string& toldReason = "") {
  // The temporary file must outlive the run, since the program opens it by path and the expected
  // message below quotes that path.
  const TempFile file(bytes);
  const ProgramRun run = Vyrinfo(file.Path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Standard error is compared whole, so an unexpected warning fails too. A raised error still
  // goes with exit status 0: the report is printed and carries the error.
  EXPECT_EQ(run.err, toldReason.empty() ? "" : "vyrinfo: \"" + file.Path() + "\" cannot be opened: " + toldReason + ".\n");
  std::string error;
  const auto report = ParseJsonObject(run.out, &error);
  EXPECT_TRUE(report.has_value()) << error << "\n" << run.out;
  // A gtest ASSERT returns without a value, which a function returning an object cannot do, so
  // EXPECT is used above. The empty object lets callers stop with ASSERT_FALSE(r.isEmpty()).
  if (!report) return {};
  EXPECT_EQ(CheckReportShape(*report), "");
  return *report;
}

// Splits at each newline and drops the newline itself. A last piece without one is kept, and a
// final newline adds no empty entry: "a\nb\n" gives "a" and "b", while "a\n\n" gives "a" and "". A
// count of 1 therefore also rules out a blank line after a message.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Format 1, division 96, three tracks: a conductor whose name holds the Latin-1
// byte E9, a piano on channels 0 and 9, and karaoke words: a text event before
// the first information line (not a lyric), two information lines, then the
// five syllables "Hel", "lo/", "world", "\Next", " line" at dates 100 to 140.
const std::vector<unsigned char> kKaraokeSong = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96,
    'M', 'T', 'r', 'k', 0, 0, 0, 27,
    0x00, 0xFF, 0x03, 0x04, 'C', 'a', 'f', 0xE9,
    0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
    0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08,
    0x00, 0xFF, 0x2F, 0x00,
    'M', 'T', 'r', 'k', 0, 0, 0, 43,
    0x00, 0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o',
    0x00, 0xFF, 0x04, 0x05, 'G', 'r', 'a', 'n', 'd',
    0x00, 0xC0, 0x05,
    0x00, 0x90, 0x3C, 0x40,
    0x60, 0x3C, 0x00,
    0x00, 0xC9, 0x10,
    0x00, 0x99, 0x24, 0x40,
    0x60, 0x89, 0x24, 0x00,
    0x00, 0xFF, 0x2F, 0x00,
    'M', 'T', 'r', 'k', 0, 0, 0, 82,
    0x00, 0xFF, 0x03, 0x05, 'W', 'o', 'r', 'd', 's',
    0x00, 0xFF, 0x01, 0x03, 'H', 'e', 'l',
    0x00, 0xFF, 0x01, 0x06, '@', 'K', 'M', 'I', 'D', 'I',
    0x00, 0xFF, 0x01, 0x07, '@', 'T', 'T', 'i', 't', 'l', 'e',
    0x64, 0xFF, 0x01, 0x03, 'H', 'e', 'l',
    0x0A, 0xFF, 0x01, 0x03, 'l', 'o', '/',
    0x0A, 0xFF, 0x01, 0x05, 'w', 'o', 'r', 'l', 'd',
    0x0A, 0xFF, 0x01, 0x05, '\\', 'N', 'e', 'x', 't',
    0x0A, 0xFF, 0x01, 0x05, ' ', 'l', 'i', 'n', 'e',
    0x00, 0xFF, 0x2F, 0x00,
};

}  // namespace

TEST(Vyrinfo, HelpPrintsUsage) {
  const ProgramRun run = Vyrinfo("--help");
  EXPECT_EQ(run.exitStatus, 0);
  // With position 0, rfind can match at index 0 alone: it returns 0 when the text starts with the
  // usage line and npos otherwise.
  EXPECT_EQ(run.out.rfind("usage: vyrinfo FILE\n", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

// The same usage line as for --help, but on standard error and with status 2, so a script reading
// standard output gets nothing.
TEST(Vyrinfo, WithoutArgumentItPrintsUsageAsAnError) {
  const ProgramRun run = RunProgram({VYRINFO_PATH});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("usage: vyrinfo FILE\n", 0), 0u) << run.err;
}

// A path that cannot be opened gives no report at all: standard output stays empty, the status is
// 2, and one line names both the path and the reason.
TEST(Vyrinfo, PathsThatCannotBeOpenedExitWithTwo) {
  struct Case {
    std::string path;
    std::string reason;
  };
  const std::string fifo = PrivateDir() + "/pipe.kar";
  // Stops the test on failure, because without the pipe its case would be refused as a missing
  // file instead.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Case cases[] = {
      {"/nonexistent/vyrinfo/song.mid", "No such file or directory"},
      {"/tmp", "Is a directory"},
      {"/tmp/" + std::string(300, 'a') + ".mid", "File name too long"},  // a name over the system's 255
      {fifo, "it is a named pipe, not a file"},  // with no writer: refused at once, not waited on
      {"/dev/zero", "it is a device, not a file"},
  };
  for (const Case& c : cases) {
    // timeout only turns a hang into a failure (exit status 124).
    const ProgramRun run = RunProgram({"/usr/bin/timeout", "60", VYRINFO_PATH, c.path});
    EXPECT_EQ(run.exitStatus, 2) << c.path;
    EXPECT_EQ(run.out, "") << c.path;
    const auto lines = Lines(run.err);
    // Must hold before lines[0] is read: with no output the vector is empty.
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(c.path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
}

// The system's limit of 255 bytes is for one name, not for the whole path, so 300 bytes made of a
// 200-byte folder name and a shorter file name are valid.
TEST(Vyrinfo, APathOfThreeHundredBytesOpens) {
  const std::string dir = PrivateDir() + "/" + std::string(200, 'd');
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  // The 5 bytes taken off are the slash and ".kar". With a private folder of 20 bytes, dir has 20
  // + 1 + 200 = 221, the name gets 300 - 221 - 5 = 74 letters, and 221 + 1 + 74 + 4 = 300. The
  // subtraction is unsigned, so dir must not be longer than 295 bytes.
  const std::string path = dir + "/" + std::string(300 - dir.size() - 5, 's') + ".kar";
  ASSERT_EQ(path.size(), 300u);
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(kKaraokeSong.data(), 1, kKaraokeSong.size(), f);
    // Closing flushes the buffered bytes, so the file is complete before the program reads it.
    std::fclose(f);
  }
  const ProgramRun run = Vyrinfo(path);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::string error;
  const auto report = ParseJsonObject(run.out, &error);
  ASSERT_TRUE(report.has_value()) << error;
  EXPECT_EQ((*report)["read_result"].toInteger(), 0);
  // Three track chunks plus the karaoke track that the program adds.
  EXPECT_EQ((*report)["tracks"].toArray().size(), 4);
}

TEST(Vyrinfo, UnreadableFileExitsWithTwo) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not keep root out";
  const TempFile file(kKaraokeSong);
  // The program runs as the same user as the test, so taking away the permissions shuts it out as
  // well.
  ASSERT_EQ(chmod(file.Path().c_str(), 0), 0);
  const ProgramRun run = Vyrinfo(file.Path());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
}

// Bytes without a MIDI header still give a report and exit status 0. read_result tells that the
// reading failed, while build_ok stays true and error null. What is left is a song with default
// values and one invisible track.
TEST(Vyrinfo, NonMidiFileGivesOnlyTheKaraokeTrack) {
  const std::string text = "not a midi file";
  const QJsonObject r = ReportOf({text.begin(), text.end()});
  ASSERT_FALSE(r.isEmpty());
  EXPECT_EQ(r["read_result"].toInteger(), -30500);
  EXPECT_TRUE(r["build_ok"].toBool());
  EXPECT_TRUE(r["error"].isNull());
  EXPECT_EQ(r["format"].toInteger(), -1);
  EXPECT_EQ(r["division"].toInteger(), 0);
  // 500000 microseconds a quarter note is the tempo MIDI assumes when a file sets none.
  EXPECT_EQ(r["tempo"].toInteger(), 500000);
  EXPECT_EQ(r["last_date"].toInteger(), 0);
  ASSERT_EQ(r["tracks"].toArray().size(), 1);
  EXPECT_TRUE(r["tracks"][0]["invisible"].toBool());
  EXPECT_EQ(r["tracks"][0]["events"].toInteger(), 0);
  EXPECT_TRUE(r["karaoke"]["source_track"].isNull());
  EXPECT_TRUE(r["karaoke"]["source"].isNull());
  EXPECT_TRUE(r["karaoke"]["records"].toArray().isEmpty());
}

// The expected values are worked out from the bytes of kKaraokeSong, so the two must change
// together.
TEST(Vyrinfo, KaraokeSongIsDescribedInFull) {
  const QJsonObject r = ReportOf(kKaraokeSong);
  ASSERT_FALSE(r.isEmpty());
  EXPECT_EQ(r["read_result"].toInteger(), 0);
  EXPECT_TRUE(r["build_ok"].toBool());
  EXPECT_TRUE(r["error"].isNull());
  EXPECT_EQ(r["format"].toInteger(), 1);
  EXPECT_EQ(r["division"].toInteger(), 96);
  // From the bytes 0F 42 40: 0x0F4240 is 1000000 microseconds a quarter note.
  EXPECT_EQ(r["tempo"].toInteger(), 1000000);
  EXPECT_EQ(r["time_signature"][0].toInteger(), 6);
  // MIDI stores the denominator as a power of two: the byte 03 stands for 2 to the 3rd, which is
  // 8.
  EXPECT_EQ(r["time_signature"][1].toInteger(), 8);
  // The piano track is the longest: two deltas of 0x60 make 96 + 96 = 192, against 100 + 4 * 10 =
  // 140 for the words.
  EXPECT_EQ(r["last_date"].toInteger(), 192);

  // channel is -1 for a track without channel events and -2 for one that uses several, as the
  // piano does with 0 and 9. programs holds pairs of channel and program.
  struct TrackCase {
    std::string name, instrument;
    int channel;
    std::vector<std::pair<int, int>> programs;
    int events, lastDate;
    bool invisible;
  };
  // Meta events count too. The piano has 9: name, instrument, two program changes, two note-ons,
  // two note-offs and the end. The words track has 10: name, the early "Hel", two information
  // lines, five syllables and the end. The added track holds the five syllables alone.
  const TrackCase tracks[] = {
      {"Caf\xC3\xA9", "", -1, {}, 4, 0, false},  // the byte E9 comes out as U+00E9
      {"Piano", "Grand", -2, {{0, 5}, {9, 16}}, 9, 192, false},
      {"Words", "", -1, {}, 10, 140, false},
      {"", "", -1, {}, 5, 140, true},
  };
  // std::ssize is signed like Qt's size(), so the comparison does not mix signs. ASSERT keeps the
  // loop from reading past a shorter list.
  ASSERT_EQ(r["tracks"].toArray().size(), std::ssize(tracks));
  for (std::size_t i = 0; i < std::size(tracks); ++i) {
    SCOPED_TRACE("track " + std::to_string(i));
    const QJsonValue t = r["tracks"][i];
    EXPECT_EQ(Utf8(t["name"]), tracks[i].name);
    EXPECT_EQ(Utf8(t["instrument"]), tracks[i].instrument);
    EXPECT_EQ(t["channel"].toInteger(), tracks[i].channel);
    ASSERT_EQ(t["programs"].toArray().size(), std::ssize(tracks[i].programs));
    for (std::size_t p = 0; p < tracks[i].programs.size(); ++p) {
      EXPECT_EQ(t["programs"][p][0].toInteger(), tracks[i].programs[p].first);
      EXPECT_EQ(t["programs"][p][1].toInteger(), tracks[i].programs[p].second);
    }
    EXPECT_EQ(t["events"].toInteger(), tracks[i].events);
    EXPECT_EQ(t["last_date"].toInteger(), tracks[i].lastDate);
    EXPECT_EQ(t["invisible"].toBool(), tracks[i].invisible);
  }

  // paragraph is the position in the lyrics where the record's paragraph begins, after its '\\';
  // left and right are its first and last character counted from there, both included. In
  // "\Hello/world\Next line" the N is at 13, so "\Next" with 0 to 3 covers 13 to 16, the backslash
  // left out, and " line" with 4 to 8 covers 17 to 21.
  struct RecordCase {
    int date, left, right, paragraph;
    std::string text;
  };
  const RecordCase records[] = {
      // The first sung syllable opens a paragraph: a '\\' stands before it in the lyrics.
      {100, 0, 2, 1, "Hel"},      {110, 3, 5, 1, "lo/"},      {120, 6, 10, 1, "world"},
      {130, 0, 3, 13, "\\Next"}, {140, 4, 8, 13, " line"},
  };
  // Tracks count from 0, so this is the third chunk, the words.
  EXPECT_EQ(r["karaoke"]["source_track"].toInteger(), 2);
  EXPECT_EQ(Utf8(r["karaoke"]["source"]), "kar");
  const QJsonArray got = r["karaoke"]["records"].toArray();
  ASSERT_EQ(got.size(), std::ssize(records));
  for (std::size_t i = 0; i < std::size(records); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(got[i]["date"].toInteger(), records[i].date);
    EXPECT_EQ(got[i]["left"].toInteger(), records[i].left);
    EXPECT_EQ(got[i]["right"].toInteger(), records[i].right);
    EXPECT_EQ(got[i]["paragraph"].toInteger(), records[i].paragraph);
    EXPECT_EQ(Utf8(got[i]["text"]), records[i].text);
  }

  // The text before the first information line is not a lyric.
  EXPECT_EQ(Utf8(r["lyrics"]), "\\Hello/world\\Next line");
  EXPECT_EQ(Utf8(r["encoding"]), "UTF-8");
  ASSERT_EQ(r["titles"].toArray().size(), 1);
  // The "@T" mark is cut off, and the "@K" line does not count as a title.
  EXPECT_EQ(Utf8(r["titles"][0]), "Title");
  EXPECT_EQ(Utf8(r["title_text"]), "\r\nTitle\r\n");
}

TEST(Vyrinfo, AnRmidFileAndBytesBeforeTheHeaderHoldTheSameSongAsTheBareFile) {
  const smf::Bytes bare(kKaraokeSong.begin(), kKaraokeSong.end());
  smf::Bytes garbage(100, 0x5A);
  garbage[0] = 0x00;
  smf::Append(garbage, bare);
  // Each run reads another temporary path, so the equality checked below also needs a report that
  // does not depend on the path.
  const QJsonObject expected = ReportOf(bare);
  ASSERT_EQ(expected["read_result"].toInteger(), 0);
  const TempFile bareFile(bare);
  const ProgramRun bareTimeline = RunProgram({VYRINFO_PATH, "--timeline", bareFile.Path()});
  ASSERT_EQ(bareTimeline.exitStatus, 0) << bareTimeline.err;
  // Guards the comparison below, since two timelines without notes would be equal as well. 90 3C
  // 40 is the piano's note-on.
  ASSERT_NE(bareTimeline.out.find("\"90 3C 40\""), std::string::npos) << "the piano plays\n" << bareTimeline.out;
  const std::pair<const char*, smf::Bytes> wrapped[] = {{"RMID", smf::Rmid(bare)},
                                                         {"100 bytes before MThd", garbage}};
  for (const auto& [name, bytes] : wrapped) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReportOf(bytes), expected);
    // And it plays as the bare file does, message for message.
    const TempFile file(bytes);
    const ProgramRun timeline = RunProgram({VYRINFO_PATH, "--timeline", file.Path()});
    EXPECT_EQ(timeline.exitStatus, 0) << timeline.err;
    EXPECT_EQ(timeline.out, bareTimeline.out);
  }
}

// The titles as the windows show them: decoded in the song's one encoding,
// the one its Cyrillic words are detected in, beside their bytes.
TEST(Vyrinfo, ShownTitlesAreDecodedInTheSongsEncoding) {
  smf::Track words;
  // "@TДетские песни", "@TКрылатые качели"; then words of the song.
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE")
      .Text(0, 0x01, "@T\xc4\xe5\xf2\xf1\xea\xe8\xe5 \xef\xe5\xf1\xed\xe8")
      .Text(0, 0x01, "@T\xca\xf0\xfb\xeb\xe0\xf2\xfb\xe5 \xea\xe0\xf7\xe5\xeb\xe8");
  for (const char* s : {"\\\xc2 \xfd\xf2\xee\xec ", "\xec\xe8\xf0\xe5 ", "\xef\xee\xea\xe0 ", "\xec\xfb ",
                        "\xe6\xe8\xe2\xb8\xec/", "\xcf\xf0\xee\xf1\xf2\xee ", "\xf2\xe0\xea ", "\xef\xee\xb8\xec"})
    words.Text(48, 0x01, s);
  // The words are the third track, index 2, after a tempo track and an empty one.
  const QJsonObject r = ReportOf(smf::File(1, 96)
                                     .Add(smf::Track().Tempo(0, 500000).End())
                                     .Add(smf::Track().End())
                                     .Add(words.End())
                                     .ToBytes());
  EXPECT_EQ(Utf8(r["encoding"]), "WINDOWS-1251");
  ASSERT_EQ(r["shown_titles"].toArray().size(), 2);
  // The first letter is the byte C4. Read as Windows-1251 it is U+0414, D0 94 in UTF-8; in titles,
  // checked below, the same byte comes out as U+00C4, C3 84.
  EXPECT_EQ(Utf8(r["shown_titles"][0]), "\xd0\x94\xd0\xb5\xd1\x82\xd1\x81\xd0\xba\xd0\xb8\xd0\xb5 "
                                        "\xd0\xbf\xd0\xb5\xd1\x81\xd0\xbd\xd0\xb8");
  // The titles themselves stay byte for byte.
  EXPECT_EQ(Utf8(r["titles"][0]), "\xc3\x84\xc3\xa5\xc3\xb2\xc3\xb1\xc3\xaa\xc3\xa8\xc3\xa5 "
                                  "\xc3\xaf\xc3\xa5\xc3\xb1\xc3\xad\xc3\xa8");
}

TEST(Vyrinfo, RaisedErrorIsReportedWithItsCodeAndToldInWords) {
  // The track's first event uses running status: no status is known yet.
  const QJsonObject r = ReportOf({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                  'M', 'T', 'r', 'k', 0, 0, 0, 7,
                                  0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
                                 "a track starts with running status, so its first event has no status byte");
  ASSERT_FALSE(r.isEmpty());
  // The reading itself succeeds; the error is raised later, while the song is built, so
  // read_result is 0 although build_ok is false.
  EXPECT_EQ(r["read_result"].toInteger(), 0);
  EXPECT_FALSE(r["build_ok"].toBool());
  EXPECT_EQ(Utf8(r["error"]), "asrt");
  // The song as the builder left it: header values set, the failed track not added.
  EXPECT_EQ(r["format"].toInteger(), 0);
  EXPECT_EQ(r["division"].toInteger(), 96);
  EXPECT_TRUE(r["tracks"].toArray().isEmpty());
}

TEST(Vyrinfo, ErrorBeforeTheSongExistsGivesAnEmptySong) {
  // 97 track chunks: the reader refuses the 97th before any song is built.
  std::vector<unsigned char> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 97, 0, 96};
  // Each chunk is a complete track of the smallest kind: 8 bytes of header, then a delta of 0 and
  // an end of track, 4 bytes. The loop count matches the 97 in the header.
  for (int i = 0; i < 97; ++i)
    bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00});
  const QJsonObject r = ReportOf(bytes, "it has more than 96 tracks");
  ASSERT_FALSE(r.isEmpty());
  EXPECT_EQ(Utf8(r["error"]), "asrt");
  EXPECT_FALSE(r["build_ok"].toBool());
  // Unlike for a file that is not MIDI, not even the invisible karaoke track is there.
  EXPECT_TRUE(r["tracks"].toArray().isEmpty());
  EXPECT_TRUE(r["karaoke"]["source_track"].isNull());
  EXPECT_TRUE(r["karaoke"]["source"].isNull());
  EXPECT_TRUE(r["karaoke"]["records"].toArray().isEmpty());
}

// Where the karaoke convention finds nothing, the report names the rule that did.
TEST(Vyrinfo, TheSourceOfTheWordsIsNamed) {
  struct Case {
    const char* name;
    smf::Bytes file;
    int sourceTrack;
    const char* source;  // nullptr: none
    std::string lyrics;
  };
  smf::Track lyrics, text;
  // In Lyric events a carriage return ends a line and a line feed ends a paragraph: "three\r"
  // comes out as "three/", and "five\n" puts a '\\' before "six". The Text events of the next line
  // carry '\\' and '/' at the front of a syllable instead, and these are kept as they stand.
  for (const char* s : {"one ", "two ", "three\r", "four ", "five\n", "six ", "se", "ven"}) lyrics.Lyric(48, s);
  for (const char* s : {"\\one ", "two ", "three", "/four ", "five ", "six ", "se", "ven"}) text.Text(48, 0x01, s);
  const Case cases[] = {
      {"Lyric events", smf::File(1, 96).Add(smf::Track().Text(0, 0x03, "Name").End()).Add(lyrics.End()).ToBytes(), 1,
       "lyric-events", "\\one two three/four five\\six seven"},
      {"text events", smf::File(0, 96).Add(text.End()).ToBytes(), 0, "text-events", "\\one two three/four five six seven"},
      {"no words", smf::File(0, 96).Add(smf::Track().End()).ToBytes(), 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonObject r = ReportOf(c.file);
    ASSERT_FALSE(r.isEmpty());
    // toInteger gives 0 for a null as well as for track 0, so it is the source checked next that
    // tells "no words" from "text events".
    EXPECT_EQ(r["karaoke"]["source_track"].toInteger(), c.sourceTrack);
    if (c.source) {
      EXPECT_EQ(Utf8(r["karaoke"]["source"]), c.source);
    } else {
      EXPECT_TRUE(r["karaoke"]["source"].isNull());
    }
    EXPECT_EQ(Utf8(r["lyrics"]), c.lyrics);
  }
}
