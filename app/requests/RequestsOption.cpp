/*
 * Finds the first --requests in argv, checks the port after it and closes the gap the two leave.
 */
#include "app/requests/RequestsOption.h"

#include <cstring>

namespace requests {

RequestsOption TakeRequestsOption(int& argc, char** argv) {
  RequestsOption option;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--requests") != 0) continue;
    bool ok = false;
    const int port = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).toInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535) {
      option.usage = QStringLiteral("--requests needs a port from 1 to 65535");
      return option;
    }
    option.port = static_cast<quint16>(port);
    // With argc 4 and the option at 1, argv[3] moves to 1 and the null at argv[4] to 2.
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];  // the closing null too
    argc -= 2;
    return option;
  }
  return option;
}

}  // namespace requests
