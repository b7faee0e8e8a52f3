// What passes through the control socket, and the command line that sends it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include "app/remote/ControlFolder.h"
#include "app/remote/RemoteClient.h"
#include "app/remote/RemoteCommand.h"
#include "app/remote/RemoteProtocol.h"
#include "tests/support/PrivateDir.h"

namespace {

using remote::Command;
using remote::DecodeRequest;
using remote::Request;

TEST(RemoteProtocolTest, EveryRequestComesBackAsItWasSent) {
  const std::vector<Request> requests = {
      {Command::kOpen, {"/songs/a.kar", "/songs/b c.mid"}, {}},
      {Command::kOpen, {}, {}},
      {Command::kEnqueue, {QString::fromUtf8("/songs/\u00e9t\u00e9.kar")}, QString::fromUtf8("Zo\u00eb")},
      {Command::kQueue, {}, {}},
      {Command::kNext, {}, {}},
      {Command::kPause, {}, {}},
      {Command::kStop, {}, {}},
  };
  for (const Request& sent : requests) {
    const QByteArray line = remote::EncodeRequest(sent);
    // The newline marks the end of a request, so one inside would cut it in two. The decoder takes
    // the line without it, hence the chopped(1) below.
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1) << line.toStdString();
    QString whyNot;
    const auto read = DecodeRequest(line.chopped(1), &whyNot);
    ASSERT_TRUE(read) << line.toStdString() << " " << whyNot.toStdString();
    EXPECT_EQ(read->command, sent.command);
    EXPECT_EQ(read->paths, sent.paths);
    EXPECT_EQ(read->singer, sent.singer);
  }
}

TEST(RemoteProtocolTest, AnythingButAWellFormedRequestIsRefused) {
  QJsonArray tooMany;
  // Running up to and including kMaxPaths makes one entry more than is allowed.
  for (int i = 0; i <= remote::kMaxPaths; ++i) tooMany.append(QStringLiteral("/a.mid"));
  const QByteArray manyPaths =
      QJsonDocument(QJsonObject{{"command", "open"}, {"paths", tooMany}}).toJson(QJsonDocument::Compact);
  // The path alone is longer than kMaxMessageBytes, so the whole line is over the limit whatever
  // the JSON around it adds.
  const QByteArray huge = "{\"command\":\"open\",\"paths\":[\"/" + QByteArray(remote::kMaxMessageBytes, 'a') + "\"]}";
  // Two rows need care with zero bytes. The one in the path is a JSON escape of six plain
  // characters that becomes a zero only when parsed; the binary row gives its length, 4, because a
  // zero inside would end the text early.
  const struct {
    const char* what;
    QByteArray line;
  } cases[] = {
      {"empty", ""},
      {"not JSON", "play the next song"},
      {"cut short", "{\"command\":\"open\",\"paths\":[\"/a"},
      {"an array", "[\"open\"]"},
      {"no command", "{\"paths\":[]}"},
      {"an unknown command", "{\"command\":\"rm\"}"},
      {"a command that is not text", "{\"command\":7}"},
      {"a relative path", "{\"command\":\"open\",\"paths\":[\"songs/a.kar\"]}"},
      {"a path that is not text", "{\"command\":\"enqueue\",\"paths\":[3]}"},
      {"paths that are not a list", "{\"command\":\"enqueue\",\"paths\":\"/a.kar\"}"},
      {"no paths", "{\"command\":\"enqueue\"}"},
      {"a zero byte in a path", QByteArray("{\"command\":\"open\",\"paths\":[\"/a\\u0000b\"]}")},
      {"a singer that is not text", "{\"command\":\"enqueue\",\"paths\":[],\"singer\":{}}"},
      {"too many paths", manyPaths},
      {"too long", huge},
      {"binary", QByteArray("\xff\xfe\x00\x01", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString whyNot;
    EXPECT_FALSE(DecodeRequest(c.line, &whyNot));
    EXPECT_FALSE(whyNot.isEmpty());
  }
}

TEST(RemoteProtocolTest, TheQueueReadsAsOneSongALine) {
  // Each row takes another way through the formatting: 65 seconds are 1:05, 3725 are 3600 + 120 +
  // 5 and so 1:02:05, and -1 stands for an unknown length, --:--. The mark goes to the row whose
  // position equals current, and an empty singer leaves out the dash too.
  const QJsonObject queue = QJsonDocument::fromJson(R"({"current": 2, "songs": [
      {"position": 1, "singer": "", "title": "Intro", "seconds": 65},
      {"position": 2, "singer": "Ann", "title": "Blue Moon", "seconds": 3725},
      {"position": 3, "singer": "Bo", "title": "Unread", "seconds": -1}]})").object();
  EXPECT_EQ(remote::QueueText(queue).toStdString(),
            "  1. Intro  1:05\n"
            "> 2. Ann \u2014 Blue Moon  1:02:05\n"
            "  3. Bo \u2014 Unread  --:--\n");
  EXPECT_EQ(remote::QueueText(QJsonObject{{"current", QJsonValue()}, {"songs", QJsonArray()}}).toStdString(), "");
}

TEST(RemoteCommandTest, TheCommandLineNamesTheCallAndItsSongsMadeAbsolute) {
  using Kind = remote::RemoteCall::Kind;
  const QString here = QDir::currentPath();
  // args leaves out the program's name, and wrong means that a usage text is expected. A command
  // counts only in first place, so song.kar --queue is an ordinary start; after -- even --singer
  // is a file name; and outer spaces of a singer's name are dropped and inner ones made single,
  // which gives Ann Lee.
  const struct {
    std::vector<const char*> args;
    Kind kind;
    bool json;
    QStringList paths;
    QString singer;
    bool wrong;
  } cases[] = {
      {{}, Kind::kNone, false, {}, {}, false},
      {{"song.kar"}, Kind::kNone, false, {}, {}, false},
      {{"song.kar", "--queue"}, Kind::kNone, false, {}, {}, false},
      {{"--queue"}, Kind::kQueue, false, {}, {}, false},
      {{"--queue", "--json"}, Kind::kQueue, true, {}, {}, false},
      {{"--queue", "--json", "--json"}, Kind::kQueue, true, {}, {}, true},
      {{"--next"}, Kind::kNext, false, {}, {}, false},
      {{"--pause"}, Kind::kPause, false, {}, {}, false},
      {{"--stop"}, Kind::kStop, false, {}, {}, false},
      {{"--stop", "now"}, Kind::kStop, false, {}, {}, true},
      {{"--next", "--json"}, Kind::kNext, false, {}, {}, true},
      {{"--enqueue", "a.kar", "/songs/b.mid"}, Kind::kEnqueue, false, {here + "/a.kar", "/songs/b.mid"}, {}, false},
      {{"--enqueue", "a.kar", "--singer", " Ann  Lee "}, Kind::kEnqueue, false, {here + "/a.kar"}, "Ann Lee", false},
      {{"--enqueue", "--singer=Bo", "../b.kar"}, Kind::kEnqueue, false, {QDir::cleanPath(here + "/..") + "/b.kar"},
       "Bo", false},
      {{"--enqueue", "--", "--singer"}, Kind::kEnqueue, false, {here + "/--singer"}, {}, false},
      {{"--enqueue"}, Kind::kEnqueue, false, {}, {}, true},
      {{"--enqueue", "a.kar", "--singer"}, Kind::kEnqueue, false, {here + "/a.kar"}, {}, true},
      {{"--enqueue", "a.kar", "--loud"}, Kind::kEnqueue, false, {here + "/a.kar"}, {}, true},
  };
  for (const auto& c : cases) {
    // The program's name goes first, as main gets it. The list has no closing null, so the count
    // passed along is what bounds it.
    std::vector<const char*> argv{"vyrplayer"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* arg : c.args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const remote::RemoteCall call = remote::ParseRemoteCall(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(call.kind, c.kind);
    EXPECT_EQ(call.usage.isEmpty(), !c.wrong) << call.usage.toStdString();
    // A wrong call must still name its kind, but its other fields are not held to anything.
    if (c.wrong) continue;
    EXPECT_EQ(call.json, c.json);
    EXPECT_EQ(call.paths, c.paths);
    EXPECT_EQ(call.singer, c.singer);
  }
}

// Uses lstat so that a link is judged itself, not its target. The mask drops the file type and
// keeps the permission and special bits; a missing path gives 0, which fails the comparisons with
// 0700.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class ControlFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mRuntime = NewPrivateSubdir();
    // ControlFolder() builds its path from this variable, so it has to be set before the first
    // call in each test.
    setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
  }
  std::string mRuntime;
};

TEST_F(ControlFolderTest, TheFolderIsMadeClosedToOthersAndClosedAgainWhenFoundOpen) {
  std::string whyNot;
  const std::string folder = remote::ControlFolder(&whyNot);
  ASSERT_EQ(folder, mRuntime + "/vyrplayer") << whyNot;
  EXPECT_EQ(ModeOf(folder), 0700u);
  // Opened up to 0755 on purpose: the second call must accept the existing folder and take the
  // extra rights back.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(remote::ControlFolder(&whyNot), folder);
  EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(ControlFolderTest, ALinkOrAFileInItsPlaceIsRefused) {
  const std::string elsewhere = NewPrivateSubdir();
  // The target is a proper folder with closed rights, so the link itself is the only ground for a
  // refusal.
  ASSERT_EQ(symlink(elsewhere.c_str(), (mRuntime + "/vyrplayer").c_str()), 0);
  std::string whyNot;
  EXPECT_EQ(remote::ControlFolder(&whyNot), "");
  EXPECT_NE(whyNot.find("is not a folder"), std::string::npos) << whyNot;
  EXPECT_EQ(ModeOf(elsewhere), 0700u) << "the link's target is left alone";
}

TEST_F(ControlFolderTest, OneProcessHoldsTheLockUntilItLetsGo) {
  std::string whyNot;
  const std::string folder = remote::ControlFolder(&whyNot);
  ASSERT_FALSE(folder.empty()) << whyNot;
  EXPECT_FALSE(remote::PlayerRunning(folder));
  {
    const remote::InstanceLock first(folder);
    ASSERT_TRUE(first.Held());
    EXPECT_TRUE(remote::PlayerRunning(folder));
    // This second try comes from the same process and must fail all the same, so a lock that
    // counts per process, such as a classic fcntl record lock, would not do.
    const remote::InstanceLock second(folder);
    EXPECT_FALSE(second.Held());
  }
  EXPECT_FALSE(remote::PlayerRunning(folder));
  EXPECT_TRUE(remote::InstanceLock(folder).Held());
}

// A player killed leaves its socket file behind: no one answers there, and no
// one holds the lock, so the sender is told at once that no player runs.
TEST_F(ControlFolderTest, AStaleSocketWithoutAPlayerMeansNoPlayer) {
  std::string whyNot;
  const std::string folder = remote::ControlFolder(&whyNot);
  ASSERT_FALSE(folder.empty()) << whyNot;
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = remote::SocketPath(folder);
  // The structure is zeroed and its last byte is left alone, so the path stays terminated; a
  // longer one would be cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // bind makes the socket file and close doesn't remove it, so the file stays with no one behind
  // it.
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(stale);
  const remote::Answer answer = remote::Ask(folder, {Command::kQueue, {}, {}});
  EXPECT_EQ(answer.reach, remote::Answer::Reach::kNoPlayer);
  // No folder is passed here: it is found through XDG_RUNTIME_DIR from SetUp. The result is an
  // optional, here holding the exit status 1.
  EXPECT_EQ(*remote::RunRemoteCall({remote::RemoteCall::Kind::kNext, false, {}, {}, {}}), 1);
}

}  // namespace
