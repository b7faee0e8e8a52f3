/*
 * Translates requests and replies to and from their form on the socket, one compact JSON object on
 * a line. DecodeRequest checks the fields it uses and stops at the first fault with a reason, so
 * its caller gets either a complete Request or none. A Request it returns has a known command,
 * absolute paths where the command takes them, and a singer with tidied spaces. QueueText is for
 * people: it lays out a queue object as lines of text.
 */
#include "app/remote/RemoteProtocol.h"

#include <array>
#include <utility>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "app/mainwindow/ClockText.h"

namespace remote {

namespace {

// Encoding and decoding both read this table, so a new command needs one row here. The array's
// size must match, as a larger one would leave an entry with a null name.
constexpr std::array<std::pair<Command, const char*>, 6> kCommands{{
    {Command::kOpen, "open"},
    {Command::kEnqueue, "enqueue"},
    {Command::kQueue, "queue"},
    {Command::kNext, "next"},
    {Command::kPause, "pause"},
    {Command::kStop, "stop"},
}};

bool TakesPaths(Command command) { return command == Command::kOpen || command == Command::kEnqueue; }

}  // namespace

// Compact JSON holds no raw line break, and one inside a string is written as an escape, so the
// newline added here is the only one and can mark the end. Paths are written even when the list is
// empty, because DecodeRequest insists on an array for these commands.
QByteArray EncodeRequest(const Request& request) {
  QJsonObject object;
  for (const auto& [command, name] : kCommands)
    if (command == request.command) object.insert(QStringLiteral("command"), QString::fromLatin1(name));
  if (TakesPaths(request.command)) object.insert(QStringLiteral("paths"), QJsonArray::fromStringList(request.paths));
  if (!request.singer.isEmpty()) object.insert(QStringLiteral("singer"), request.singer);
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Request> DecodeRequest(const QByteArray& line, QString* whyNot) {
  // Measured before parsing, so an oversized line costs no parse.
  if (line.size() > kMaxMessageBytes) {
    *whyNot = QStringLiteral("the request is too long");
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    *whyNot = QStringLiteral("the request is not a JSON object");
    return std::nullopt;
  }
  const QJsonObject object = document.object();
  // A missing command, or one that is not a string, gives an empty name, which matches no row and
  // is refused as unknown.
  const QString name = object.value(QStringLiteral("command")).toString();
  Request request;
  bool known = false;
  for (const auto& [command, commandName] : kCommands)
    if (name == QLatin1String(commandName)) {
      request.command = command;
      known = true;
    }
  if (!known) {
    *whyNot = QStringLiteral("unknown command \"%1\"").arg(name.left(40));
    return std::nullopt;
  }
  if (TakesPaths(request.command)) {
    const QJsonValue paths = object.value(QStringLiteral("paths"));
    // An empty list passes; the limit is tested before any path is copied.
    if (!paths.isArray() || paths.toArray().size() > kMaxPaths) {
      *whyNot = QStringLiteral("the request's paths are not a list of at most %1").arg(kMaxPaths);
      return std::nullopt;
    }
    // One bad path refuses the whole request, so a list is never taken in part. A zero character
    // is refused because C file functions would end the path there.
    for (const QJsonValue& path : paths.toArray()) {
      // Relative paths are the sender's to resolve: here they would follow the player's own folder.
      if (!path.isString() || !QDir::isAbsolutePath(path.toString()) || path.toString().contains(QChar(0))) {
        *whyNot = QStringLiteral("every path must be absolute");
        return std::nullopt;
      }
      request.paths.push_back(path.toString());
    }
  }
  // A request may leave the singer out, which gives an empty name, but a JSON null is neither
  // undefined nor a string and is refused.
  const QJsonValue singer = object.value(QStringLiteral("singer"));
  if (!singer.isUndefined() && !singer.isString()) {
    *whyNot = QStringLiteral("the singer must be a name");
    return std::nullopt;
  }
  request.singer = singer.toString().simplified();
  return request;
}

QByteArray EncodeReply(const QJsonObject& reply) { return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n'; }

// The shape the sending side looks for: "ok" false, and the text to show under "error".
QJsonObject Refusal(const QString& why) {
  return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
}

QString QueueText(const QJsonObject& queue) {
  const QJsonValue current = queue.value(QStringLiteral("current"));
  QString text;
  for (const QJsonValue& value : queue.value(QStringLiteral("songs")).toArray()) {
    const QJsonObject song = value.toObject();
    const int position = song.value(QStringLiteral("position")).toInt();
    // A missing or non-numeric length becomes -1 and is shown as "--:--", unlike a true 0.
    const int seconds = song.value(QStringLiteral("seconds")).toInt(-1);
    const QString singer = song.value(QStringLiteral("singer")).toString();
    // When "current" is not a number, no song is marked; without this test toInt would give 0 and
    // could match a position.
    const bool playing = current.isDouble() && current.toInt() == position;
    // Both markers are two characters wide, which keeps the lines even. Singer and title are
    // appended afterwards instead of passed through arg, so a "%1" in a title stays as it is.
    text += QStringLiteral("%1%2. ").arg(playing ? QStringLiteral("> ") : QStringLiteral("  ")).arg(position);
    if (!singer.isEmpty()) text += singer + QStringLiteral(" \u2014 ");
    text += song.value(QStringLiteral("title")).toString();
    // Widened to 64 bits before the product: 185 seconds gives 185000 ms, but from 2147484 seconds
    // on the result would not fit a 32-bit int.
    text += QStringLiteral("  ") + (seconds < 0 ? QStringLiteral("--:--") : MinutesSeconds(int64_t{seconds} * 1000));
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace remote
