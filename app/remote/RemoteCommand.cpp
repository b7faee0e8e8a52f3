/*
 * Turns the arguments into a RemoteCall, then carries it out against the running player. Parsing
 * prints nothing and notes a mistake in usage, which RunRemoteCall must see before it contacts
 * anyone. A result of nullopt tells the caller to start as a player itself; a number is the exit
 * status, 0 for success and 1 for failure.
 */
#include "app/remote/RemoteCommand.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include "app/remote/ControlFolder.h"
#include "app/remote/RemoteClient.h"

namespace remote {

namespace {

constexpr const char* kUsage =
    "usage: vyrplayer [FILE...] | --enqueue FILE... [--singer NAME] | --queue [--json] | --next | --pause | --stop";

// The text goes through "%s", so a percent sign in a song title is not read as a format.
void Say(FILE* to, const QString& text) {
  std::fprintf(to, "%s", text.toLocal8Bit().constData());
  std::fflush(to);
}

int Fail(const QString& why) {
  Say(stderr, QStringLiteral("vyrplayer: %1\n").arg(why));
  return 1;
}

}  // namespace

// Only the first argument can be a command: "song.mp3 --next" gives kNone. The first mistake ends
// the parsing, so the caller must look at usage before using the other fields.
RemoteCall ParseRemoteCall(int argc, const char* const* argv) {
  RemoteCall call;
  if (argc < 2 || !argv[1]) return call;
  const std::string command = argv[1];
  using Kind = RemoteCall::Kind;
  if (command == "--enqueue") call.kind = Kind::kEnqueue;
  else if (command == "--queue") call.kind = Kind::kQueue;
  else if (command == "--next") call.kind = Kind::kNext;
  else if (command == "--pause") call.kind = Kind::kPause;
  else if (command == "--stop") call.kind = Kind::kStop;
  else return call;
  // After a bare "--" every argument is a file, which lets a file named "--singer" be enqueued.
  bool filesOnly = false;
  for (int i = 2; i < argc && argv[i]; ++i) {
    const std::string arg = argv[i];
    if (call.kind == Kind::kEnqueue && !filesOnly) {
      if (arg == "--") {
        filesOnly = true;
        continue;
      }
      // Both "--singer Ann" and "--singer=Ann" are taken; rfind from position 0 matches only at
      // the start.
      if (arg == "--singer" || arg.rfind("--singer=", 0) == 0) {
        const bool joined = arg != "--singer";
        if (!joined && (i + 1 >= argc || !argv[i + 1])) {
          call.usage = QStringLiteral("--singer needs a name");
          return call;
        }
        // The separate form moves i on to the name, so the loop does not take it for a file as
        // well. When the option is repeated, the last name stands.
        call.singer = QString::fromLocal8Bit(joined ? argv[i] + std::strlen("--singer=") : argv[++i]).simplified();
        continue;
      }
    }
    // Before "--", an argument with two leading dashes falls through to the error below, while
    // "-song.mp3" with one dash is a file.
    if (call.kind == Kind::kEnqueue && (filesOnly || arg.rfind("--", 0) != 0)) {
      // Relative to this command's folder: the player's own may be anywhere.
      call.paths.push_back(QFileInfo(QFile::decodeName(argv[i])).absoluteFilePath());
      continue;
    }
    // A second --json fails this test and is reported as unexpected.
    if (call.kind == Kind::kQueue && arg == "--json" && !call.json) {
      call.json = true;
      continue;
    }
    call.usage = QStringLiteral("unexpected argument \"%1\"").arg(QString::fromLocal8Bit(argv[i]));
    return call;
  }
  if (call.kind == Kind::kEnqueue && call.paths.isEmpty()) call.usage = QStringLiteral("--enqueue needs files");
  return call;
}

std::optional<int> RunRemoteCall(const RemoteCall& call) {
  using Kind = RemoteCall::Kind;
  if (call.kind == Kind::kNone) return std::nullopt;
  if (!call.usage.isEmpty()) return Fail(call.usage + QStringLiteral("\n") + QString::fromLatin1(kUsage));
  std::string whyNot;
  const std::string folder = ControlFolder(&whyNot);
  if (folder.empty()) {
    if (call.kind == Kind::kEnqueue) return std::nullopt;  // the player starts alone, as it did before
    return Fail(QStringLiteral("the running player cannot be reached: %1").arg(QString::fromLocal8Bit(whyNot)));
  }
  Request request;
  switch (call.kind) {
    case Kind::kEnqueue: request.command = Command::kEnqueue; break;
    case Kind::kQueue: request.command = Command::kQueue; break;
    case Kind::kNext: request.command = Command::kNext; break;
    case Kind::kPause: request.command = Command::kPause; break;
    case Kind::kStop: request.command = Command::kStop; break;
    // Not reached, since kNone returned at the top.
    case Kind::kNone: break;
  }
  request.paths = call.paths;
  request.singer = call.singer;
  const Answer answer = Ask(folder, request);
  switch (answer.reach) {
    case Answer::Reach::kNoPlayer:
      if (call.kind == Kind::kEnqueue) return std::nullopt;
      return Fail(QStringLiteral("no player is running"));
    case Answer::Reach::kFailed: return Fail(answer.whyNot);
    case Answer::Reach::kAnswered: break;
  }
  // A reply without "ok" reads as false and so counts as a refusal.
  if (!answer.reply.value(QStringLiteral("ok")).toBool())
    return Fail(answer.reply.value(QStringLiteral("error")).toString());
  if (call.kind == Kind::kQueue) {
    const QJsonObject queue = answer.reply.value(QStringLiteral("queue")).toObject();
    // The JSON needs a newline added, while QueueText ends each of its lines itself; an empty
    // queue prints nothing as text.
    Say(stdout, call.json ? QString::fromUtf8(QJsonDocument(queue).toJson(QJsonDocument::Compact)) + QLatin1Char('\n')
                          : QueueText(queue));
  }
  return 0;
}

}  // namespace remote
