// The running player's control socket, in the shell offscreen with a
// recording device: requests carried out through the queue and the session,
// the user check, the socket's modes, and garbage on the line.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include <QJsonArray>

#include "app/queue/QueuePlayer.h"
#include "app/remote/ControlFolder.h"
#include "app/remote/RemoteClient.h"
#include "app/remote/RemoteServer.h"
#include "session/PlayerSession.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

using remote::Answer;
using remote::Command;

// Stands in for a running player: SetUp takes the instance lock as one would, and each test calls
// Listen() itself, so that it can first choose the user check or leave a stale socket. Requests go
// out from a second thread while the test's own thread serves the shell.
class RemoteServerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    TheShell().queue->Clear();
    const std::string runtime = NewPrivateSubdir();
    // Must come before ControlFolder(), which finds its folder through this variable.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string whyNot;
    mFolder = remote::ControlFolder(&whyNot);
    ASSERT_FALSE(mFolder.empty()) << whyNot;
    // The lock is what marks a player as running, so a client whose request gets no answer can
    // tell a failure from a missing player.
    mLock = std::make_unique<remote::InstanceLock>(mFolder);
    ASSERT_TRUE(mLock->Held());
  }
  void TearDown() override {
    // The server was given the queue and the session by reference, so it goes first, before the
    // shell is taken down.
    mServer.reset();
    if (TheShell().queue) TheShell().queue->Clear();
    ShellTest::TearDown();
  }

  void Listen(remote::RemoteServer::PeerUid peerUid = remote::SocketPeerUid) {
    mServer = std::make_unique<remote::RemoteServer>(*TheShell().queue, *gSession, std::move(peerUid));
    QString whyNot;
    ASSERT_TRUE(mServer->Listen(QString::fromStdString(remote::SocketPath(mFolder)), &whyNot))
        << whyNot.toStdString();
  }

  /// Asks as another process would, while this thread serves the shell.
  Answer AskServing(const remote::Request& request) {
    // Ask() blocks until it has its answer, and the server gives it from this thread's event loop.
    // Called directly it would hold up the very loop it waits for, so it runs on a thread of its
    // own.
    auto asked = std::async(std::launch::async, [this, request] { return remote::Ask(mFolder, request); });
    EXPECT_TRUE(ServeUntil([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return asked.get();
  }

  /// Writes bytes on a connection of its own and returns what comes back until the player closes it.
  std::string RawExchange(const std::string& bytes) {
    auto exchanged = std::async(std::launch::async, [this, bytes] {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, remote::SocketPath(mFolder).c_str(), sizeof address.sun_path - 1);
      std::string back;
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        for (size_t sent = 0; sent < bytes.size();) {
          // send may take only part of the bytes, so the loop goes on from where it stopped.
          // MSG_NOSIGNAL turns a connection the player has closed into an error, where SIGPIPE
          // would end the whole test program. After an error the answer is still read below.
          const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += size_t(n);
        }
        char buffer[4096];
        // recv gives 0 once the player has closed its end. This side doesn't close before that, so
        // it is up to the player to end the exchange.
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) back.append(buffer, size_t(n));
      }
      close(fd);
      return back;
    });
    EXPECT_TRUE(ServeUntil([&] { return exchanged.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return exchanged.get();
  }

  std::string mFolder;
  std::unique_ptr<remote::InstanceLock> mLock;
  std::unique_ptr<remote::RemoteServer> mServer;
};

TEST_F(RemoteServerTest, SongsEnqueuedForASingerAreListedWithTheirSinger) {
  Listen();
  const std::string a = WriteFile("remote-a.mid", LongSong(60));
  const std::string b = WriteFile("remote-b.mid", LongSong(62));
  Answer answer = AskServing({Command::kEnqueue, {QString::fromStdString(a), QString::fromStdString(b)}, "Ann"});
  ASSERT_EQ(answer.reach, Answer::Reach::kAnswered) << answer.whyNot.toStdString();
  EXPECT_TRUE(answer.reply.value("ok").toBool());
  // The reply comes only after the request was carried out, so the queue can be checked with no
  // further wait.
  ASSERT_EQ(TheShell().queue->Queue().Size(), 2u);
  EXPECT_FALSE((gSession->Playing() && !gSession->Paused())) << "enqueued songs wait their turn";

  // Titles and lengths come in from the queue's scan.
  ASSERT_TRUE(ServeUntil([] { return TheShell().queue->Queue().At(1).seconds >= 0; }));
  answer = AskServing({Command::kQueue, {}, {}});
  ASSERT_EQ(answer.reach, Answer::Reach::kAnswered) << answer.whyNot.toStdString();
  const QJsonObject queue = answer.reply.value("queue").toObject();
  // No song was started, so current is null rather than a position. Positions count from 1, so
  // songs[1] has position 2.
  EXPECT_TRUE(queue.value("current").isNull());
  const QJsonArray songs = queue.value("songs").toArray();
  ASSERT_EQ(songs.size(), 2);
  EXPECT_EQ(songs[1].toObject().value("position").toInt(), 2);
  EXPECT_EQ(songs[1].toObject().value("singer").toString(), "Ann");
  EXPECT_EQ(songs[1].toObject().value("title").toString(), "remote-b");
  EXPECT_EQ(songs[1].toObject().value("seconds").toInt(), 20);
  EXPECT_EQ(songs[1].toObject().value("path").toString().toStdString(), b);
}

TEST_F(RemoteServerTest, FilesOpenedPlayAndPauseStopAndNextDriveThePlayer) {
  Listen();
  const std::string a = WriteFile("remote-open-a.mid", LongSong(64));
  const std::string b = WriteFile("remote-open-b.mid", LongSong(65));
  ASSERT_EQ(AskServing({Command::kOpen, {QString::fromStdString(a), QString::fromStdString(b)}, {}}).reach,
            Answer::Reach::kAnswered);
  ASSERT_TRUE(ServeUntil([] { return (gSession->Playing() && !gSession->Paused()); }));
  EXPECT_EQ(gSession->SongPath(), a);

  Answer answer = AskServing({Command::kPause, {}, {}});
  EXPECT_TRUE(answer.reply.value("ok").toBool());
  EXPECT_FALSE((gSession->Playing() && !gSession->Paused()));
  AskServing({Command::kPause, {}, {}});
  EXPECT_TRUE((gSession->Playing() && !gSession->Paused())) << "a second --pause continues";

  AskServing({Command::kNext, {}, {}});
  ASSERT_TRUE(ServeUntil([&] { return gSession->SongPath() == b && (gSession->Playing() && !gSession->Paused()); }));
  // With nothing after b the request is refused, and b stays the session's song.
  answer = AskServing({Command::kNext, {}, {}});
  EXPECT_FALSE(answer.reply.value("ok").toBool()) << "b is the last song";
  EXPECT_EQ(gSession->SongPath(), b);

  AskServing({Command::kStop, {}, {}});
  EXPECT_FALSE((gSession->Playing() && !gSession->Paused()));
  answer = AskServing({Command::kPause, {}, {}});
  EXPECT_FALSE(answer.reply.value("ok").toBool()) << "nothing to pause once stopped";
  EXPECT_FALSE(answer.reply.value("error").toString().isEmpty());
}

TEST_F(RemoteServerTest, AnotherUsersRequestIsRefusedUnheard) {
  // Puts a made-up user in place of the real check: this user's id plus one can't equal the id
  // itself.
  Listen([](qintptr) { return std::optional<uid_t>(geteuid() + 1); });
  const std::string a = WriteFile("remote-refused.mid", LongSong(66));
  const Answer answer = AskServing({Command::kEnqueue, {QString::fromStdString(a)}, {}});
  // This is a failure and not a missing player: the lock is held, so a player is known to be
  // there, but the connection ends without an answer.
  EXPECT_EQ(answer.reach, Answer::Reach::kFailed);
  // The connection is closed before anything of it is read.
  EXPECT_EQ(TheShell().queue->Queue().Size(), 0u);
}

TEST_F(RemoteServerTest, TheSocketIsTheUsersOwnAndTheRealPeerIsThisUser) {
  Listen();
  struct stat info {};
  ASSERT_EQ(lstat(remote::SocketPath(mFolder).c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0077, 0u) << std::oct << (info.st_mode & 07777);
  EXPECT_EQ(info.st_uid, geteuid());
  ASSERT_EQ(lstat(mFolder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // The check the server makes on every connection, on a real pair.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(remote::SocketPeerUid(pair[0]), geteuid());
  close(pair[0]);
  close(pair[1]);
  // A descriptor that can't be asked gives no user at all, so it can't be mistaken for a match.
  EXPECT_EQ(remote::SocketPeerUid(-1), std::nullopt);
}

TEST_F(RemoteServerTest, GarbageIsAnsweredWithARefusalAndThePlayerServesOn) {
  Listen();
  // The row without an end of line must be refused as soon as it is over the limit, since the end
  // it would otherwise wait for doesn't come. The binary row gives its length, 3, because it
  // begins with a zero byte.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"words", "next please\n"},
      {"an unknown command", "{\"command\":\"shutdown\"}\n"},
      {"a relative path", "{\"command\":\"open\",\"paths\":[\"a.kar\"]}\n"},
      {"no end of line, too long", std::string(remote::kMaxMessageBytes + 2, '{')},
      {"binary", std::string("\0\xff\n", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own connection, and getting back here with a refusal also shows that the
    // player closed it afterwards.
    const std::string back = RawExchange(c.bytes);
    EXPECT_NE(back.find("\"ok\":false"), std::string::npos) << back;
  }
  EXPECT_EQ(TheShell().queue->Queue().Size(), 0u);
  EXPECT_EQ(AskServing({Command::kQueue, {}, {}}).reach, Answer::Reach::kAnswered);
}

// The socket file of a player that was killed stays behind; the next player
// (which holds the lock) listens there all the same.
TEST_F(RemoteServerTest, AStaleSocketIsTakenOver) {
  // The abandoned socket file must be there before Listen(). A plain bind on a path already taken
  // fails, so the server has to get the old file out of the way; the lock taken in SetUp means
  // that no other player is using it.
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, remote::SocketPath(mFolder).c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(stale);
  Listen();
  EXPECT_EQ(AskServing({Command::kQueue, {}, {}}).reach, Answer::Reach::kAnswered);
}

}  // namespace
