// vyrinfo over every file of the shared corpus: it never crashes, and it always
// answers one well-formed report (or exit status 2 for a file it cannot open).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/MiniJson.h"
#include "tests/tools/ReportCheck.h"
#include "tests/tools/RunProgram.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(VYR_CORPUS_DIR))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(VyrinfoCorpus, EveryFileGivesOneWellFormedReport) {
  if (!fs::is_directory(VYR_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << VYR_CORPUS_DIR;
  const auto files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  int examined = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const ProgramRun run = RunProgram({VYRINFO_PATH, file.string()});
    ASSERT_EQ(run.signal, 0) << "vyrinfo was killed by a signal\n" << run.err;
    if (run.exitStatus == 2) {
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err, "");
      continue;
    }
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string error;
    const auto report = ParseJson(run.out, &error);
    ASSERT_TRUE(report.has_value()) << error;
    ASSERT_EQ(CheckReportShape(*report), "");
    ++examined;

    // What holds for every song the loader makes: the karaoke track comes last
    // and is the only invisible one; the source track is a file track.
    const auto& tracks = (*report)["tracks"].items;
    if ((*report)["error"].kind == JsonValue::Kind::Null) {
      ASSERT_FALSE(tracks.empty());
      EXPECT_TRUE(tracks.back()["invisible"].boolean);
      EXPECT_EQ(tracks.back()["events"].Int(),
                static_cast<int64_t>((*report)["karaoke"]["records"].items.size()));
    }
    for (std::size_t i = 0; i + 1 < tracks.size(); ++i) EXPECT_FALSE(tracks[i]["invisible"].boolean);
    const JsonValue& source = (*report)["karaoke"]["source_track"];
    if (source.kind != JsonValue::Kind::Null) {
      EXPECT_GE(source.Int(), 0);
      EXPECT_LT(source.Int() + 1, static_cast<int64_t>(tracks.size()));
    }
  }
  EXPECT_GT(examined, 0);
}
