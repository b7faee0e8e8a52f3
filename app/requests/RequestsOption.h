#pragma once
// vyrplayer --requests PORT: the request page served from the start at that
// port (for scripts and tests), whatever the Queue window remembers.
#include <optional>

#include <QString>

namespace requests {

struct RequestsOption {
  std::optional<quint16> port;  // none: not given
  QString usage;                // not empty: given wrong, and this says why
};

/// Takes --requests PORT out of argv (argc shrinks), so that what is left are songs.
RequestsOption TakeRequestsOption(int& argc, char** argv);

}  // namespace requests
