#pragma once
// What passes through the control socket: one request from a command line,
// one reply from the running player, each a JSON object on one line.
//   request: {"command": "open"|"enqueue"|"queue"|"next"|"pause"|"stop",
//             "paths": [absolute paths], "singer": "name"}
//   reply:   {"ok": true, ...} or {"ok": false, "error": "sentence"}
//            --queue's reply carries "queue": {"current": n or null,
//            "songs": [{"position", "singer", "title", "seconds", "path"}]}
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace remote {

/// The longest request or reply read; a peer that sends more is cut off.
constexpr qsizetype kMaxMessageBytes = 1 << 20;
/// The most paths one request may hand over.
constexpr int kMaxPaths = 10000;

enum class Command { kOpen, kEnqueue, kQueue, kNext, kPause, kStop };

struct Request {
  Command command = Command::kQueue;
  QStringList paths;  // kOpen and kEnqueue
  QString singer;     // kEnqueue; empty for none
};

/// The request as one line, newline included.
QByteArray EncodeRequest(const Request& request);
/// The request in line (without its newline); none, with the reason, for
/// anything but a well-formed request within the limits (every path absolute).
std::optional<Request> DecodeRequest(const QByteArray& line, QString* whyNot);

/// A reply as one line, newline included.
QByteArray EncodeReply(const QJsonObject& reply);
QJsonObject Refusal(const QString& why);

/// The queue of a reply as text, one song a line: position, singer if any,
/// title, length ("--:--" while unknown), the current song marked with ">".
QString QueueText(const QJsonObject& queue);

}  // namespace remote
