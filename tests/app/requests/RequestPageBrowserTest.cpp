// The request page as guests and hosts meet it: the program (its test build)
// serving it with --requests on a port of the test's own, a library of the
// test's own, the sound on a private JACK server, and the page in headless
// chromium on a phone-sized screen, driven by playwright-core.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "library/LibraryDb.h"
#include "support/ChildProcess.h"
#include "support/JackServerTest.h"
#include "support/PrivateDir.h"
#include "support/TestSoundFont.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so the caller may poll a log that does not
// exist yet.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A port nothing listens on now.
int FreePort() {
  // The address keeps port 0, which asks the kernel to choose a free port, and getsockname then
  // tells which one it chose. The socket is closed before returning because the player has to bind
  // that port itself. A failure gives 0, which the caller checks for.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

class RequestPageBrowserTest : public JackServerTest {
 protected:
  void SetUp() override {
    // Checked ahead of the base set-up, so a machine without these tools skips the test before
    // anything else is prepared.
    if (!fs::exists("/usr/bin/chromium") || !fs::exists("/usr/bin/node") ||
        !fs::exists(VYR_BROWSER_DIR "/node_modules/playwright-core"))
      GTEST_SKIP() << "chromium, node or playwright-core is not installed (scripts/install-deps.sh installs them)";
    JackServerTest::SetUp();
    // A skip inside the base SetUp returns only from that function, so it has to be asked about
    // here before going on.
    if (IsSkipped()) return;
    UseTestSoundFont();
  }
};

TEST_F(RequestPageBrowserTest, AGuestRequestsASongAndTheHostSkipsToIt) {
  const std::string dir = NewPrivateSubdir();
  // mkdir makes one level at a time, so "/data" has to come before "/data/vyrplayer".
  for (const char* sub : {"/run", "/songs", "/data", "/data/vyrplayer"}) mkdir((dir + sub).c_str(), 0700);
  fs::copy_file(VYR_EXAMPLES_DIR "/demo.kar", dir + "/songs/demo.kar");
  {
    // The player's start-up scan fills the library from its folder.
    LibraryDb::Opened library = LibraryDb::Open(dir + "/data/vyrplayer/library.db");
    // The enclosing block ends the life of this library object before the player is started on the
    // same file.
    ASSERT_TRUE(library.db) << library.notice;
    ASSERT_TRUE(library.db->AddFolder(dir + "/songs"));
  }
  const int port = FreePort();
  ASSERT_NE(port, 0);
  ChildProcess player;
  const std::string log = dir + "/player.txt";
  // The folders prepared above are handed over through the environment: with XDG_DATA_HOME at dir
  // + "/data", the library written to "/data/vyrplayer/library.db" is the one meant for this
  // player. Its output goes to the log that is polled below.
  ASSERT_TRUE(player.Start({VYR_PROBE_PATH, "--requests", std::to_string(port)},
                           {{"XDG_CONFIG_HOME", dir + "/config"},
                            {"XDG_DATA_HOME", dir + "/data"},
                            {"XDG_RUNTIME_DIR", dir + "/run"},
                            {"QT_QPA_PLATFORM", "offscreen"},
                            {"OMP_NUM_THREADS", "1"},
                            {"VYR_PROBE_CLOSE_MS", "600000"},
                            {"LD_LIBRARY_PATH", std::nullopt}},
                           log));
  // The group captures the six digits alone, and they are later passed to the browser script as
  // pin[1].
  const std::regex served("PIN: ([0-9]{6})");
  std::smatch pin;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string text;
  // The match keeps iterators into text, so the log is read into a variable that outlives the loop
  // and is not changed again before pin[1] is used. Searching a temporary string would leave them
  // dangling.
  while (!std::regex_search(text = ReadAll(log), pin, served)) {
    // A player that has exited ends the wait at once with its log as the message, instead of using
    // up the whole minute.
    ASSERT_TRUE(player.Running()) << text;
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the page was never served: " << text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ChildProcess browser;
  const std::string browserLog = dir + "/browser.txt";
  ASSERT_TRUE(browser.Start({"/usr/bin/node", VYR_BROWSER_DIR "/request_page.mjs",
                             "http://127.0.0.1:" + std::to_string(port) + "/", pin[1].str(), "demo",
                             VYR_SCREENSHOT_DIR "/request-page.png"},
                            {{"HOME", dir}}, browserLog));
  // The limit is five minutes. An optional without a value does not equal 0, so a missing exit
  // status fails the check just as a nonzero one does, and both logs are then printed.
  const std::optional<int> status = browser.Wait(300000);
  EXPECT_EQ(status, 0) << ReadAll(browserLog) << "\nplayer:\n" << ReadAll(log);
}

}  // namespace
