// vyrplay --scan DIR... and --find WORDS... as a user runs them.
#include <gtest/gtest.h>

#include "tests/library/LibraryFixture.h"
#include "tests/tools/RunProgram.h"

namespace {

// Scans a folder of sample songs with vyrplay, then searches the library that the scan leaves
// behind, checking printed text and exit status. Each run is a separate process, so what --find
// knows comes from the library kept in the test's own data folder, and the scan has to come first.
// A second scan finds the same six songs unchanged and reads none again. Status 0 means found, 1
// nothing found or no such folder, 2 bad usage.
TEST(VyrplayLibrary, ScanSummarisesAndFindPrintsBestFirst) {
  fixture::Place place;  // XDG_DATA_HOME is the test's own, for vyrplay too
  fixture::WriteSongs(place.songs);
  const ProgramRun scan = RunProgram({VYRPLAY_PATH, "--scan", place.songs});
  EXPECT_EQ(scan.exitStatus, 0) << scan.err;
  EXPECT_NE(scan.out.find("6 songs (5 with words) read, 0 unchanged, 0 removed, 3 skipped"), std::string::npos)
      << scan.out;
  EXPECT_NE(scan.out.find("skipped, named pipe: 1"), std::string::npos) << scan.out;

  const ProgramRun again = RunProgram({VYRPLAY_PATH, "--scan", place.songs});
  EXPECT_NE(again.out.find("0 songs (0 with words) read, 6 unchanged"), std::string::npos) << again.out;

  const ProgramRun find = RunProgram({VYRPLAY_PATH, "--find", "moon"});
  EXPECT_EQ(find.exitStatus, 0) << find.err;
  // Tabs part the fields; a song without an artist keeps its empty field, hence two tabs in a row.
  EXPECT_EQ(find.out, "Moon River\tHenry Mancini\t0:04\t" + place.songs + "/river.kar\n" +
                          "sunny afternoon\t\t0:03\t" + place.songs + "/sunny_afternoon.mid\n" +
                          "Harbour Lights\t\t0:01\t" + place.songs + "/moon_tape.mid\n");

  // "jose" finds José and "caf" finds Café: accents do not count, and the start of a word is
  // enough.
  const ProgramRun json = RunProgram({VYRPLAY_PATH, "--find", "--json", "jose", "caf"});
  EXPECT_EQ(json.exitStatus, 0);
  EXPECT_EQ(json.out, "{\"title\":\"Caf\xC3\xA9 de Par\xC3\xADs\",\"artist\":\"Jos\xC3\xA9 Gonz\xC3\xA1lez\","
                      "\"length_ms\":4000,\"words\":6,\"language\":\"fr\",\"path\":\"" +
                          place.songs + "/cafe.kar\",\"missing\":false}\n");
}

TEST(VyrplayLibrary, ExitStatusSaysFoundNothingFoundOrBadUsage) {
  fixture::Place place;
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--find", "nothing"}, 1},
      {{"--find", "--play", "nothing"}, 1},
      {{"--find"}, 2},
      {{"--scan"}, 2},
      {{"--json", "x"}, 2},
      {{"--find", "--json", "--play", "x"}, 2},
      {{"--scan", place.root + "/not-there"}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{VYRPLAY_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.exitStatus, c.status) << c.args.back() << ": " << run.err;
  }
}

}  // namespace
