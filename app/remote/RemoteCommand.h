#pragma once
// The command line's remote control: vyrplayer --enqueue FILE... [--singer
// NAME], --queue [--json], --next, --pause, --stop, sent to the user's running
// player. Read from the arguments as given, before the toolkit starts, so that
// a command needs no display.
#include <optional>

#include <QString>
#include <QStringList>

namespace remote {

struct RemoteCall {
  enum class Kind { kNone, kEnqueue, kQueue, kNext, kPause, kStop };
  Kind kind = Kind::kNone;  // kNone: the arguments are songs to play, as ever
  bool json = false;        // --queue --json
  QStringList paths;        // --enqueue's, made absolute here
  QString singer;           // --enqueue's --singer
  QString usage;            // not empty: the arguments are wrong, and this says why
};

/// The call the arguments make; kNone unless the first one is a command.
RemoteCall ParseRemoteCall(int argc, const char* const* argv);

/// Carries call out: prints what the user asked for (the queue on standard
/// output, a failure on standard error) and returns the exit status. None for
/// --enqueue when no player runs: the caller starts one with those songs.
std::optional<int> RunRemoteCall(const RemoteCall& call);

}  // namespace remote
