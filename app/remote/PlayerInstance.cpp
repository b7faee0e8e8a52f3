/*
 * Decides at start-up whether this process becomes the user's player or passes its songs on.
 * Afterwards a set mLock means it is the player, and mHandedOver means it should end. With
 * neither, it plays on without remote control and Serve does nothing.
 */
#include "app/remote/PlayerInstance.h"

#include <cstdio>

#include <QFile>

#include "app/remote/ControlFolder.h"
#include "app/remote/RemoteClient.h"
#include "app/remote/RemoteServer.h"

namespace remote {

namespace {

void Complain(const QString& text) {
  std::fprintf(stderr, "vyrplayer: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

// A player that ends while this one starts lets the lock go: a few rounds settle who plays.
constexpr int kRounds = 3;

}  // namespace

PlayerInstance::PlayerInstance(const Request& handOver) {
  std::string whyNot;
  mFolder = ControlFolder(&whyNot);
  if (mFolder.empty()) {
    Complain(QStringLiteral("no remote control: %1").arg(QString::fromLocal8Bit(whyNot)));
    return;
  }
  // A new round comes only when the lock was taken but Ask then found no player, as when the other
  // one ended in between.
  for (int round = 0; round < kRounds; ++round) {
    mLock = std::make_unique<InstanceLock>(mFolder);
    if (mLock->Held()) return;
    mLock.reset();
    const Answer answer = Ask(mFolder, handOver);
    if (answer.reach == Answer::Reach::kNoPlayer) continue;
    // Set before the answer is judged: a failed or refused request also ends this process, with
    // exit code 1.
    mHandedOver = true;
    if (answer.reach == Answer::Reach::kFailed) {
      Complain(answer.whyNot);
      mExitCode = 1;
    } else if (!answer.reply.value(QStringLiteral("ok")).toBool()) {
      Complain(answer.reply.value(QStringLiteral("error")).toString());
      mExitCode = 1;
    }
    return;
  }
  Complain(QStringLiteral("no remote control: another player keeps starting and ending"));
}

// Defined here because unique_ptr needs the complete types to delete them. mServer is declared
// after mLock and so is destroyed first, before the lock is let go.
PlayerInstance::~PlayerInstance() = default;

void PlayerInstance::Serve(QueuePlayer& queue, PlayerSession& session) {
  if (!mLock) return;
  mServer = std::make_unique<RemoteServer>(queue, session);
  QString whyNot;
  if (!mServer->Listen(QFile::decodeName(SocketPath(mFolder).c_str()), &whyNot)) {
    Complain(QStringLiteral("no remote control: %1").arg(whyNot));
    mServer.reset();
  }
}

void PlayerInstance::StopServing() { mServer.reset(); }

}  // namespace remote
