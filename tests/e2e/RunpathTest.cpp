// Where the built and the installed programs look for shared libraries: an
// empty RUNPATH entry, or a relative one, is the current folder (or one below
// it), from which a library planted beside a song would be loaded and run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PrivateDir.h"

namespace fs = std::filesystem;

namespace {

int RunShell(const std::string& command, std::string* output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Executables and shared libraries (ELF files that are not object files)
/// under folder, CMake's own scratch folders left out.
std::vector<fs::path> LinkedElfFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "CMakeFiles") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink() || !it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    char head[18] = {};
    in.read(head, sizeof head);
    const bool elf = in.gcount() == sizeof head && std::memcmp(head, "\x7F" "ELF", 4) == 0;
    const int type = static_cast<unsigned char>(head[16]);  // e_type, little-endian: 2 exec, 3 shared
    if (elf && (type == 2 || type == 3)) found.push_back(it->path());
  }
  return found;
}

/// The file's RUNPATH (or old-style RPATH) entries, empty ones kept; none when it has neither.
std::vector<std::string> SearchPath(const fs::path& file) {
  std::string dynamic;
  EXPECT_EQ(RunShell("readelf -d '" + file.string() + "'", &dynamic), 0) << dynamic;
  std::vector<std::string> entries;
  for (const char* tag : {"(RUNPATH)", "(RPATH)"}) {
    const size_t at = dynamic.find(tag);
    if (at == std::string::npos) continue;
    const size_t open = dynamic.find('[', at), close = dynamic.find(']', open);
    const std::string list = dynamic.substr(open + 1, close - open - 1);
    for (size_t start = 0;;) {
      const size_t colon = list.find(':', start);
      entries.push_back(list.substr(start, colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  return entries;
}

/// Each entry that may name the current folder or one relative to it.
std::string UnsafeEntries(const fs::path& file) {
  std::string bad;
  for (const std::string& entry : SearchPath(file)) {
    const bool origin = entry.starts_with("$ORIGIN") || entry.starts_with("${ORIGIN}");
    if (entry.empty() || (entry.front() != '/' && !origin)) bad += " \"" + entry + "\"";
  }
  return bad;
}

}  // namespace

TEST(Runpath, NoBuiltProgramOrLibrarySearchesTheCurrentFolder) {
  const std::vector<fs::path> files = LinkedElfFiles(VYR_BUILD_DIR);
  bool sawVyrplay = false;
  for (const fs::path& file : files) {
    EXPECT_EQ(UnsafeEntries(file), "") << file;
    sawVyrplay = sawVyrplay || file.filename() == "vyrplay";
  }
  EXPECT_TRUE(sawVyrplay) << files.size() << " files looked at";
}

TEST(Runpath, TheInstalledTreeLooksBesideItselfOnly) {
  const std::string prefix = NewPrivateSubdir() + "/prefix";
  std::string output;
  ASSERT_EQ(RunShell("'" VYR_CMAKE_COMMAND "' --install '" VYR_BUILD_DIR "' --prefix '" + prefix + "'", &output), 0)
      << output;
  const std::vector<fs::path> files = LinkedElfFiles(prefix);
  EXPECT_GE(files.size(), 3u) << "vyrplay, vyrinfo and the offline synthesizer at least";
  for (const fs::path& file : files) EXPECT_EQ(UnsafeEntries(file), "") << file;
  const std::vector<std::string> programs{"$ORIGIN", "$ORIGIN/../lib/vyrplayer"};
  EXPECT_EQ(SearchPath(prefix + "/bin/vyrplay"), programs);
  if (fs::exists(prefix + "/bin/vyrplayer")) {
    EXPECT_EQ(SearchPath(prefix + "/bin/vyrplayer"), programs);
  }
  fs::remove_all(prefix);
}
