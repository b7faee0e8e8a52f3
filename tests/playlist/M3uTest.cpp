// Reading and writing M3U playlists against real files in a folder of the test's own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "playlist/M3u.h"
#include "support/PrivateDir.h"

namespace {

// The stream is a temporary, so it is flushed and closed before Touch returns and the file is
// complete for whoever opens it next. An existing file is overwritten.
void Touch(const std::string& path) { std::ofstream(path) << "MThd"; }

// song.mid, sub/two.mid, "with space.mid", "Пісня.kar" (a UTF-8 name) and a folder.
const std::string& Songs() {
  // The lambda runs once, on the first call, and later calls return the same folder. The tests
  // therefore share it, and a file that one of them saves there is still present for the next.
  static const std::string dir = [] {
    const std::string d = NewPrivateSubdir();
    mkdir((d + "/sub").c_str(), 0700);
    mkdir((d + "/adir").c_str(), 0700);
    for (const char* name : {"song.mid", "sub/two.mid", "with space.mid", "Пісня.kar"}) Touch(d + "/" + name);
    return d;
  }();
  return dir;
}

// One playlist text and what reading it must give. The vectors paths, titles and seconds run in
// parallel, one element for each song kept, so a new case must fill all three to the same length.
// A length of -1 stands for unknown. Lines that are skipped appear only in notes.
struct Case {
  const char* name;
  std::string text;
  bool utf8;
  const char* systemEncoding;
  std::vector<std::string> paths;  // relative to Songs()
  std::vector<std::string> titles;
  std::vector<int> seconds;
  std::vector<std::string> notes;  // a fragment of each note, in order
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces make the end-of-stream iterator. Binary mode keeps line ends as they are on
  // disk, and a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes entries with absolute paths without creating the songs themselves. The stem goes into each
// path, so lists made with different stems differ in bytes, while stems of equal length give
// playlists of equal size.
std::vector<playlist::Entry> LongList(const std::string& stem, int songs) {
  std::vector<playlist::Entry> entries;
  for (int i = 0; i < songs; ++i)
    entries.push_back({"/music/" + stem + "/song number " + std::to_string(i) + ".kar", "Song " + std::to_string(i), 180});
  return entries;
}

/// WriteM3u in a child process whose files may grow to `limit` bytes at most
/// (as on a nearly full disk); its answer.
std::string WriteUnderSizeLimit(const std::vector<playlist::Entry>& entries, const std::string& path, rlim_t limit) {
  // The child works on its own copy of memory, so its answer has to come back through a pipe.
  int answer[2];
  if (pipe(answer) != 0) return "(no pipe)";
  // The size limit holds for the process that sets it, and a lowered hard limit cannot normally be
  // raised again. Forking keeps it away from the tests that run afterwards.
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
    rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    const std::string error = playlist::WriteM3u(entries, path, "UTF-8");
    // The file size limit does not count bytes written to a pipe, so the answer gets through even
    // after the playlist was refused.
    const ssize_t written = write(answer[1], error.data(), error.size());
    // _exit leaves without running exit handlers or flushing copied stdio buffers, so the child
    // neither goes on with the test run nor prints the parent's pending output twice.
    _exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
  }
  // The parent has to close its own writing end: read reports the end of the data only when no
  // process holds that end open, and the loop below would otherwise wait forever.
  close(answer[1]);
  std::string error;
  char buffer[256];
  for (ssize_t got; (got = read(answer[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<size_t>(got));
  close(answer[0]);
  int status = 0;
  // The pipe is drained before the wait, so a child blocked on a full pipe cannot hold up both
  // sides. The wait also collects the child's exit status.
  waitpid(child, &status, 0);
  // An empty answer means that WriteM3u succeeded, so a child that broke down must return a text
  // of its own, or it would pass for a good save.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? error : "(the child failed)";
}

std::vector<Case> Cases() {
  const std::string dir = Songs();
  // The last part of the path, so that the first case can leave the folder with ../ and come back
  // in by name. For /tmp/x/y this is y, and the line ../y/sub/../song.mid must resolve to song.mid
  // in the folder itself.
  const std::string folderName = dir.substr(dir.rfind('/') + 1);
  return {
      {"relative paths resolved against the playlist's folder",
       "song.mid\nsub/two.mid\n../" + folderName + "/sub/../song.mid\n" + dir + "/sub/two.mid\n", false, "UTF-8",
       {"song.mid", "sub/two.mid", "song.mid", "sub/two.mid"}, {"", "", "", ""}, {-1, -1, -1, -1}, {}},
      {"a web address is skipped", "http://example.com/song.mid\nsong.mid\nftp://host/x.kar\n", false, "UTF-8",
       {"song.mid"}, {""}, {-1},
       {"line 1: \"http://example.com/song.mid\" is a web address", "line 3: \"ftp://host/x.kar\" is a web address"}},
      {"a file URL names a local file", "file://" + dir + "/with%20space.mid\n", false, "UTF-8",
       {"with space.mid"}, {""}, {-1}, {}},
      {"a missing file and a folder are skipped", "gone.mid\nadir\nsong.mid\n", false, "UTF-8", {"song.mid"}, {""},
       {-1}, {"line 1: \"gone.mid\": no such file", "line 2: \"adir\" is not a file"}},
      {"a comment line is no song", "#EXTM3U\n# song.mid\n#sub/two.mid\nsong.mid\n", false, "UTF-8", {"song.mid"},
       {""}, {-1}, {}},
      {"#EXTINF gives the next song's length and title",
       "#EXTM3U\n#EXTINF:185,Artist - Title\nsong.mid\nsub/two.mid\n#EXTINF:-1,Unknown length\nwith space.mid\n",
       false, "UTF-8", {"song.mid", "sub/two.mid", "with space.mid"}, {"Artist - Title", "", "Unknown length"},
       {185, -1, -1}, {}},
      {"a length of 0 or less is unknown, its title kept",
       "#EXTINF:0,Zero\nsong.mid\n#EXTINF:-5,Minus\nsub/two.mid\n", false, "UTF-8", {"song.mid", "sub/two.mid"},
       {"Zero", "Minus"}, {-1, -1}, {}},
      {"an #EXTINF before a skipped line is dropped with it", "#EXTINF:10,Gone\ngone.mid\nsong.mid\n", false, "UTF-8",
       {"song.mid"}, {""}, {-1}, {"no such file"}},
      {".m3u8 with UTF-8 names", "#EXTINF:60,Пісня\nПісня.kar\n", true, "UTF-8", {"Пісня.kar"}, {"Пісня"}, {60}, {}},
      {".m3u titles in the system's encoding", "#EXTINF:10,\xCF\xB3\xF1\xED\xFF\nsong.mid\n", false, "WINDOWS-1251",
       {"song.mid"}, {"Пісня"}, {10}, {}},
      {"CRLF line ends", "#EXTM3U\r\n#EXTINF:5,T\r\nsong.mid\r\nsub/two.mid\r\n", false, "UTF-8",
       {"song.mid", "sub/two.mid"}, {"T", ""}, {5, -1}, {}},
      {"a byte-order mark makes a .m3u UTF-8", "\xEF\xBB\xBF#EXTINF:1,Пісня\nsong.mid\n", false, "WINDOWS-1251",
       {"song.mid"}, {"Пісня"}, {1}, {}},
      // A note shows the whole line as text: nothing that drives a terminal, valid UTF-8.
      {"control bytes are shown escaped", "\x1B[2Jgone\x07.mid\nsong.mid\n", false, "UTF-8", {"song.mid"}, {""}, {-1},
       {"line 1: \"\\x1B[2Jgone\\x07.mid\": no such file"}},
      {"a NUL names no file and is shown with the rest of the line", std::string("song.mid") + '\0' + "tail\n", false,
       "UTF-8", {}, {}, {}, {"line 1: \"song.mid\\x00tail\": no such file"}},
      {"bytes that are no UTF-8 are replaced", "gone\xFF\xC3.mid\ngone\xC2\x9B.mid\n", true, "UTF-8", {}, {}, {},
       {"line 1: \"gone\xEF\xBF\xBD\xEF\xBF\xBD.mid\"", "line 2: \"gone\\x9B.mid\""}},
      {"a .m3u line is shown decoded from the system's encoding", "\xCF\xB3\xF1\xED\xFF.kar\n", false, "WINDOWS-1251",
       {}, {}, {}, {"line 1: \"Пісня.kar\": no such file"}},
      {"a line is never run", "$(touch " + dir + "/ran)\n`touch " + dir + "/ran`\n|touch ran\n", false, "UTF-8", {},
       {}, {}, {"no such file", "no such file", "no such file"}},
  };
}

TEST(M3u, ReadsEachCase) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const playlist::ReadResult result = playlist::ParseM3u(c.text, Songs(), c.utf8, c.systemEncoding);
    // The sizes are asserted before the loop indexes the parallel vectors. A mismatch ends the
    // whole test, so the cases after it are not tried.
    ASSERT_EQ(result.entries.size(), c.paths.size());
    for (size_t i = 0; i < c.paths.size(); ++i) {
      // Paths are compared as whole strings, so a result that still held a ../ step would fail
      // even if it led to the right file.
      EXPECT_EQ(result.entries[i].path, Songs() + "/" + c.paths[i]);
      EXPECT_EQ(result.entries[i].title, c.titles[i]);
      EXPECT_EQ(result.entries[i].seconds, c.seconds[i]);
    }
    ASSERT_EQ(result.notes.size(), c.notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_NE(result.notes[i].find(c.notes[i]), std::string::npos) << result.notes[i];
  }
  struct stat info {};
  // The lines with touch would have created this file if a shell had ever seen them, so stat has
  // to fail. The check stands after the loop because all cases must have been read by then.
  EXPECT_NE(stat((Songs() + "/ran").c_str(), &info), 0);
}

TEST(M3u, KnowsPlaylistsByExtension) {
  EXPECT_TRUE(playlist::IsPlaylistPath("/a/b.m3u"));
  EXPECT_TRUE(playlist::IsPlaylistPath("/a/B.M3U8"));
  EXPECT_FALSE(playlist::IsPlaylistPath("/a/b.mid"));
  // A bare name without a dot has no extension, even when it spells one. Letter case does not
  // matter.
  EXPECT_FALSE(playlist::IsPlaylistPath("m3u"));
  EXPECT_TRUE(playlist::IsUtf8Playlist("x.M3u8"));
  EXPECT_FALSE(playlist::IsUtf8Playlist("x.m3u"));
}

TEST(M3u, SavedPlaylistReadsBackTheSameSongs) {
  // This song has to lie outside Songs(), since the test tells apart paths written relative to the
  // playlist's folder and paths written whole.
  const std::string outside = NewPrivateSubdir() + "/elsewhere.mid";
  Touch(outside);
  // The second entry has neither title nor length, so the round trip also covers what is written
  // for unknown values: they must come back as an empty string and -1.
  const std::vector<playlist::Entry> entries = {
      {Songs() + "/sub/two.mid", "Пісня", 185}, {Songs() + "/Пісня.kar", "", -1}, {outside, "Far", 3}};
  for (const char* name : {"/evening.m3u8", "/evening.m3u"}) {
    SCOPED_TRACE(name);
    const std::string path = Songs() + name;
    ASSERT_EQ(playlist::WriteM3u(entries, path, "UTF-8"), "");
    // FormatM3u gives the text for the same path and encoding, so the layout can be examined here,
    // while ReadM3u below goes through the saved file.
    const std::string text = playlist::FormatM3u(entries, path, "UTF-8");
    // Inside the playlist's folder, a relative path (the folder can move); outside, the whole path.
    EXPECT_NE(text.find("\nsub/two.mid\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + outside + "\n"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("#EXTM3U\n#EXTINF:185,Пісня\n")) << text;
    const playlist::ReadResult back = playlist::ReadM3u(path, "UTF-8");
    EXPECT_TRUE(back.notes.empty());
    ASSERT_EQ(back.entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(back.entries[i].path, entries[i].path);
      EXPECT_EQ(back.entries[i].title, entries[i].title);
      EXPECT_EQ(back.entries[i].seconds, entries[i].seconds);
    }
  }
  // A .m3u holds its titles in the system's encoding.
  const std::string text = playlist::FormatM3u(entries, Songs() + "/cyr.m3u", "WINDOWS-1251");
  EXPECT_NE(text.find("#EXTINF:185,\xCF\xB3\xF1\xED\xFF\n"), std::string::npos);
}

TEST(M3u, ASaveThatTheDiskRefusesLeavesTheOldPlaylistAsItWas) {
  const std::string dir = NewPrivateSubdir();
  const std::string path = dir + "/evening.m3u8";
  ASSERT_EQ(playlist::WriteM3u(LongList("old", 300), path, "UTF-8"), "");
  // The mode is set by hand so that the last check can tell a kept permission from the one a newly
  // created file would get.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const std::string before = FileText(path);
  // Guards the premise of the test. The stems old and new both have three letters, so the new list
  // is just as long, and more than 8000 bytes cannot fit under the limit of 4096.
  ASSERT_GT(before.size(), 8000u);

  // Room for a few kilobytes only: the new list of 300 songs does not fit.
  EXPECT_EQ(WriteUnderSizeLimit(LongList("new", 300), path, 4096), "File too large");
  EXPECT_EQ(FileText(path), before) << "the old playlist is byte for byte as it was";
  // The folder was made for this test alone, so its listing must hold exactly the playlist.
  // Anything else would be a leftover of the failed save.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"evening.m3u8"}) << "no temporary file is left";

  // Saved whole, the new list replaces the old one and keeps its permissions.
  ASSERT_EQ(playlist::WriteM3u(LongList("new", 300), path, "UTF-8"), "");
  EXPECT_EQ(FileText(path), playlist::FormatM3u(LongList("new", 300), path, "UTF-8"));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask 07777 strips the file type from st_mode and leaves the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A folder that cannot be written to is told in words too.
  EXPECT_EQ(playlist::WriteM3u(LongList("x", 1), dir + "/missing/list.m3u", "UTF-8"), "No such file or directory");
}

TEST(M3u, UnreadablePlaylistIsOneNote) {
  // A playlist that cannot be opened is no exception and no silent empty list: the result has no
  // entries and a single note that says so.
  const playlist::ReadResult result = playlist::ReadM3u(Songs() + "/none.m3u");
  EXPECT_TRUE(result.entries.empty());
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("cannot be read"), std::string::npos);
}

}  // namespace
