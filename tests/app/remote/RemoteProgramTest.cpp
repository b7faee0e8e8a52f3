// One player per user, as users meet it: real processes of the program (the
// test build with its hook), each test with a runtime folder of its own, the
// windows offscreen, the MIDI port of a private JACK server as the output.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/ChildProcess.h"
#include "support/JackServerTest.h"
#include "support/PrivateDir.h"
#include "support/TestSoundFont.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file can't be read. A log read while its player still runs holds
// only what has been written so far.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Polls every 20 ms for a change made by another process, so no Qt events are served here. The
// limit of 60 seconds is looked at between calls, so a slow done() can overrun it.
bool WaitFor(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct CommandRun {
  // Stays -1 when the program could not be started or did not end in time, which matches neither
  // of the expected statuses 0 and 1.
  int status = -1;
  std::string output;  // standard output and error
};

// Every process started through one object gets the same environment and so the same control
// socket, which lets a player and the commands sent to it meet, apart from those of other tests.
class RemoteProgram {
 public:
  RemoteProgram() : mDir(NewPrivateSubdir()) {
    mkdir((mDir + "/run").c_str(), 0700);
    // The 600000 ms are ten minutes, well past the single waits of 60 seconds, so a player doesn't
    // close by itself during one of them.
    mEnv = {{"XDG_CONFIG_HOME", mDir + "/config"},
            {"XDG_DATA_HOME", mDir + "/data"},
            {"XDG_RUNTIME_DIR", mDir + "/run"},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"OMP_NUM_THREADS", "1"},
            // The window stays until the test ends the player.
            {"VYR_PROBE_CLOSE_MS", "600000"},
            {"LD_LIBRARY_PATH", std::nullopt}};
  }

  const std::string& Dir() const { return mDir; }
  std::string SocketPath() const { return mDir + "/run/vyrplayer/control"; }

  /// Starts a player (args after the program's name); its output goes to log.
  bool Start(ChildProcess& player, const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> command{VYR_PROBE_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return player.Start(command, mEnv, log);
  }

  /// Runs the program with args to its end, in folder when given.
  CommandRun Command(const std::vector<std::string>& args, const std::string& folder = {}) {
    ChildProcess program;
    // The counter gives each run a log of its own, command-0.txt, command-1.txt and so on, so the
    // repeated calls from Answers() do not mix their outputs.
    const std::string log = mDir + "/command-" + std::to_string(mCommands++) + ".txt";
    std::vector<std::string> command{VYR_PROBE_PATH};
    command.insert(command.end(), args.begin(), args.end());
    CommandRun run;
    const std::string here = fs::current_path();
    // The child inherits the working folder at its start, so the test process moves there just for
    // Start and goes back even when that failed. The working folder belongs to the whole process,
    // so no other thread may rely on it meanwhile.
    if (!folder.empty()) fs::current_path(folder);
    const bool started = program.Start(command, mEnv, log);
    if (!folder.empty()) fs::current_path(here);
    if (!started) return run;
    if (const auto status = program.Wait(60000)) run.status = *status;
    run.output = ReadAll(log);
    return run;
  }

  /// True once a player answers --queue.
  bool Answers() { return WaitFor([&] { return Command({"--queue"}).status == 0; }); }

  /// The running player's queue, read back from --queue --json.
  QJsonObject Queue() {
    const CommandRun run = Command({"--queue", "--json"});
    // Output and error share the log, so other lines may come before the JSON; the first line that
    // opens with a brace is taken. Without one the test is marked failed and an empty object
    // returned, in which callers find no songs.
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind('{', 0) == 0) return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    ADD_FAILURE() << "no queue in: " << run.output;
    return {};
  }

 private:
  std::string mDir;
  ChildProcess::Env mEnv;
  int mCommands = 0;
};

// Resolved to an absolute path without links or dots, so it can be compared with the path the
// player reports; throws if the file is missing.
std::string Demo() { return fs::canonical(VYR_EXAMPLES_DIR "/demo.kar"); }

class RemoteProgramTest : public JackServerTest {
 protected:
  void SetUp() override {
    JackServerTest::SetUp();
    // A skip in the base class only leaves its own SetUp, so it has to be asked for here before
    // going on.
    if (IsSkipped()) return;
    UseTestSoundFont();
  }
};

TEST_F(RemoteProgramTest, TwoStartsMakeOnePlayerAndTheSecondsFileIsQueued) {
  RemoteProgram program;
  ChildProcess first;
  const std::string firstLog = program.Dir() + "/first.txt";
  ASSERT_TRUE(program.Start(first, {}, firstLog));
  // The first must be answering before the second starts, or the two would race for being the
  // player, which is the next test's subject.
  ASSERT_TRUE(program.Answers()) << ReadAll(firstLog);

  // The second start hands its song over and ends at once, without a window of its own.
  ChildProcess second;
  const std::string secondLog = program.Dir() + "/second.txt";
  ASSERT_TRUE(program.Start(second, {Demo()}, secondLog));
  // A wait that runs out gives no status, which also differs from 0.
  EXPECT_EQ(second.Wait(60000), 0) << ReadAll(secondLog);
  EXPECT_FALSE(Has(ReadAll(secondLog), "line103:")) << ReadAll(secondLog);
  EXPECT_TRUE(first.Running());

  QJsonObject queue = program.Queue();
  QJsonArray songs = queue.value("songs").toArray();
  ASSERT_EQ(songs.size(), 1) << ReadAll(firstLog);
  EXPECT_EQ(songs[0].toObject().value("path").toString().toStdString(), Demo());
  EXPECT_EQ(queue.value("current").toInt(), 1) << "one song given plays now, as at the start";

  // A relative path is the sender's own folder's; the singer comes along.
  const std::string songs2 = program.Dir() + "/songs";
  fs::create_directories(songs2);
  fs::copy_file(Demo(), songs2 + "/second.kar");
  const CommandRun enqueued = program.Command({"--enqueue", "second.kar", "--singer", "Ann"}, songs2);
  EXPECT_EQ(enqueued.status, 0) << enqueued.output;
  queue = program.Queue();
  songs = queue.value("songs").toArray();
  ASSERT_EQ(songs.size(), 2);
  EXPECT_EQ(songs[1].toObject().value("path").toString().toStdString(), songs2 + "/second.kar");
  EXPECT_EQ(songs[1].toObject().value("singer").toString(), "Ann");
  const CommandRun listed = program.Command({"--queue"});
  EXPECT_TRUE(Has(listed.output, "  2. Ann \u2014 ")) << listed.output;

  EXPECT_EQ(program.Command({"--stop"}).status, 0);
  const CommandRun paused = program.Command({"--pause"});
  EXPECT_EQ(paused.status, 1) << paused.output;
  EXPECT_TRUE(Has(paused.output, "no song is playing")) << paused.output;

  first.Stop();
  EXPECT_TRUE(Has(ReadAll(firstLog), "exit: 0 ")) << ReadAll(firstLog);
}

TEST_F(RemoteProgramTest, TwoPlayersStartedAtOnceMakeOneWithBothSongs) {
  RemoteProgram program;
  const std::string other = program.Dir() + "/other.kar";
  fs::copy_file(Demo(), other);
  ChildProcess a, b;
  const std::string logA = program.Dir() + "/a.txt", logB = program.Dir() + "/b.txt";
  ASSERT_TRUE(program.Start(a, {Demo()}, logA));
  ASSERT_TRUE(program.Start(b, {other}, logB));
  // Which of the two becomes the player is open, so the test waits for either to end and then
  // sorts them out.
  ASSERT_TRUE(WaitFor([&] { return !a.Running() || !b.Running(); })) << ReadAll(logA) << ReadAll(logB);
  ChildProcess& ended = a.Running() ? b : a;
  ChildProcess& player = a.Running() ? a : b;
  EXPECT_EQ(ended.Wait(0), 0) << ReadAll(logA) << ReadAll(logB);
  EXPECT_TRUE(player.Running());
  ASSERT_TRUE(program.Answers());
  // A set, since the order of the two songs depends on which start came first.
  std::set<std::string> paths;
  for (const QJsonValue& song : program.Queue().value("songs").toArray())
    paths.insert(song.toObject().value("path").toString().toStdString());
  EXPECT_EQ(paths, (std::set<std::string>{Demo(), other}));
  player.Stop();
}

TEST_F(RemoteProgramTest, AKilledPlayersSocketIsTakenOverByTheNext) {
  RemoteProgram program;
  ChildProcess killed;
  ASSERT_TRUE(program.Start(killed, {}, program.Dir() + "/killed.txt"));
  ASSERT_TRUE(program.Answers());
  // SIGKILL can't be caught, so the player gets no chance to remove its socket; the wait then sees
  // to it that the process is gone before the checks.
  killed.Signal(SIGKILL);
  killed.Wait(60000);
  struct stat info {};
  ASSERT_EQ(lstat(program.SocketPath().c_str(), &info), 0) << "a killed player leaves its socket behind";

  const CommandRun none = program.Command({"--queue"});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(Has(none.output, "no player is running")) << none.output;

  ChildProcess next;
  const std::string nextLog = program.Dir() + "/next.txt";
  ASSERT_TRUE(program.Start(next, {Demo()}, nextLog));
  ASSERT_TRUE(program.Answers()) << ReadAll(nextLog);
  EXPECT_TRUE(next.Running()) << ReadAll(nextLog);
  EXPECT_EQ(program.Queue().value("songs").toArray().size(), 1);
  next.Stop();
}

// No JACK server needed: nothing starts.
TEST(RemoteCommandProgramTest, WithNoPlayerRunningTheCommandsSaySoWithStatus1) {
  RemoteProgram program;
  for (const char* command : {"--queue", "--next", "--pause", "--stop"}) {
    SCOPED_TRACE(command);
    const CommandRun run = program.Command({command});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.output, "vyrplayer: no player is running\n")) << run.output;
    EXPECT_FALSE(Has(run.output, "line103:")) << "no player was started";
  }
  // Wrong usage ends with status 1 as well, so only the text tells it from a missing player.
  const CommandRun wrong = program.Command({"--queue", "--loud"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(Has(wrong.output, "usage: vyrplayer")) << wrong.output;
}

}  // namespace
