#pragma once
// The sending side: one request to the running player and its reply.
#include <string>

#include <QJsonObject>
#include <QString>

#include "app/remote/RemoteProtocol.h"

namespace remote {

struct Answer {
  enum class Reach { kAnswered, kNoPlayer, kFailed };
  Reach reach = Reach::kFailed;
  QJsonObject reply;  // kAnswered
  QString whyNot;     // kFailed
};

/// Sends request to the player whose socket is in folder and waits for its
/// reply. A player that holds the lock but does not listen yet (still
/// starting) is waited for, up to a minute; kNoPlayer when none holds it.
Answer Ask(const std::string& folder, const Request& request);

}  // namespace remote
