#pragma once
// The request page's HTTP server (QtHttpServer), alive only while turned on.
// Its sockets are read as data arrives, so a slow phone holds nothing up;
// each whole request is answered by RequestApi on this thread, where the
// queue and the session live.
#include <list>
#include <memory>

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QString>
#include <QTimer>
#include <QStringList>

#include "app/requests/HostPin.h"
#include "app/requests/RequestApi.h"

namespace requests {

/// The machine's address on its local network: the first IPv4 address, not
/// a loopback one, of an interface that is up; empty when there is none.
QString LanAddress();

class RequestServer {
 public:
  /// parts.hosts is filled in here: the machine's own addresses at the port.
  explicit RequestServer(RequestApi::Parts parts);

  /// Listens on every address at port (0: one the system picks). False, with
  /// the reason, when it cannot.
  bool Listen(quint16 port, QString* whyNot);
  quint16 Port() const { return mPort; }
  /// The page's address for guests: http://LAN-ADDRESS:PORT/ (localhost without a network).
  QString Address() const;

  HostPin& Pin() { return mPin; }
  /// The pages listening for changes now.
  size_t Listeners() const { return mListeners.size(); }
  /// Each listening page hears the state this often, when it changed (and now and then when not).
  static constexpr int kEventIntervalMs = 1000;
  static constexpr size_t kMaxListeners = 200;
  RequestApi& Api() { return *mApi; }

 private:
  QStringList Hosts() const;
  void KeepListener(QHttpServerResponder&& responder);
  void SendState();

  HostPin mPin;
  std::unique_ptr<RequestApi> mApi;
  QHttpServer mServer;
  quint16 mPort = 0;
  std::list<QHttpServerResponder> mListeners;
  QTimer mEvents;
  QByteArray mLastState;
  int mQuietTicks = 0;
};

}  // namespace requests
