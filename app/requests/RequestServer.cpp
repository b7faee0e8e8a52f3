/*
 * Turns each HTTP request into a plain Call, has RequestApi answer it and writes the Reply back
 * with its headers. A reply marked events takes another path: its responder is kept in mListeners
 * and the connection stays open. While there are listeners, a timer compares the API's state with
 * the last one sent and writes changes to all of them. Listen must succeed before the addresses
 * mean anything, since Address and Hosts both build on the port it stores.
 */
#include "app/requests/RequestServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

namespace requests {

namespace {

// Nothing from outside: the evening may have no internet, and a page elsewhere gets no say.
const QByteArray kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The API matches methods as text; one not listed here, such as TRACE, reaches it as OTHER.
QByteArray MethodName(QHttpServerRequest::Method method) {
  switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
  }
}

// Whether the browser takes zlib-wrapped deflate (RFC 9110's "deflate"), not refused with q=0.
bool TakesDeflate(const QByteArray& acceptEncoding) {
  // For "gzip, deflate;q=0.5" the second item splits into "deflate" and "q=0.5", which is not
  // zero, so the answer is true; "deflate;q=0" gives false. A q that is no number also converts to
  // 0.0 and counts as a refusal.
  for (const QByteArray& item : acceptEncoding.split(',')) {
    const QList<QByteArray> parts = item.split(';');
    if (parts.first().trimmed().toLower() != "deflate") continue;
    for (const QByteArray& parameter : parts.mid(1))
      if (const QByteArray p = parameter.trimmed(); p.startsWith("q=") && p.mid(2).toDouble() == 0.0) return false;
    return true;
  }
  // Deflate has to be named: a missing header or a bare "*" ends here, and the body goes out
  // uncompressed.
  return false;
}

// Smaller than this, a compressed answer saves less than it costs.
constexpr qsizetype kCompressFrom = 512;

QHttpServerResponder::StatusCode Status(int status) { return static_cast<QHttpServerResponder::StatusCode>(status); }

}  // namespace

QString LanAddress() {
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    // An interface can be up without running, for instance with its cable out, so both flags are
    // required.
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address.toString();
    }
  }
  return {};
}

RequestServer::RequestServer(RequestApi::Parts parts) {
  // A callback rather than a list, because the port is still 0 here and is known only after
  // Listen. It has to be set before parts is moved into the API on the next line.
  parts.hosts = [this] { return Hosts(); };
  mApi = std::make_unique<RequestApi>(std::move(parts), mPin);
  QObject::connect(&mEvents, &QTimer::timeout, &mEvents, [this] { SendState(); });
  // Every request goes through the API's own table of routes, methods and limits.
  mServer.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    Call call;
    call.method = MethodName(request.method());
    // Percent escapes are resolved before the API sees the path: "%41" arrives as "A".
    call.path = request.url().path(QUrl::FullyDecoded);
    call.query = request.query();
    call.host = request.value("Host");
    call.authorization = request.value("Authorization");
    call.body = request.body();
    call.peer = request.remoteAddress().toString();
    Reply reply = mApi->Handle(call);
    if (reply.events) {
      // Once the responder is moved into KeepListener nothing more may be written through it here,
      // hence the return. With 200 pages already listening, the reply becomes an ordinary 503 and
      // takes the normal way out below.
      if (mListeners.size() < kMaxListeners) return KeepListener(std::move(responder));
      reply = {503, "application/json; charset=utf-8", R"({"error":"too many pages listening"})"};
    }
    // A slow phone's connection is the page's first wait: the answer goes
    // compressed when the browser takes it (qCompress's zlib stream after
    // its four bytes of length).
    const bool deflate = reply.body.size() >= kCompressFrom && TakesDeflate(request.value("Accept-Encoding"));
    // This has to come before the headers, as Content-Length counts the bytes really sent. A body
    // of 511 bytes stays as it is; one of 512 is compressed if the browser takes deflate.
    if (deflate) reply.body = qCompress(reply.body, 9).mid(4);
    responder.writeStatusLine(Status(reply.status));
    responder.writeHeader("Content-Type", reply.type);
    if (deflate) responder.writeHeader("Content-Encoding", "deflate");
    // Sent with uncompressed answers too, because the choice depended on that request header
    // either way.
    responder.writeHeader("Vary", "Accept-Encoding");
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeHeader("Content-Security-Policy", kPolicy);
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeBody(reply.body.constData(), reply.body.size());
  });
}

void RequestServer::KeepListener(QHttpServerResponder&& responder) {
  // No length: the answer is a stream of events that ends when the page goes.
  responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
  responder.writeHeader("Content-Type", "text/event-stream; charset=utf-8");
  responder.writeHeader("Content-Security-Policy", kPolicy);
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  responder.writeHeader("Cache-Control", "no-store");
  // The browser is told to wait 3000 ms before reconnecting, and gets the present state at once
  // instead of at the next change. mLastState is left alone, so the next tick may send this same
  // state again.
  responder.writeBody("retry: 3000\n\ndata: " + mApi->State() + "\n\n");
  // Fetched before the move below, since afterwards the responder in hand no longer stands for the
  // connection.
  QTcpSocket* socket = responder.socket();
  mListeners.push_back(std::move(responder));
  // The socket pointer serves only as an identity to find the list entry. With mEvents as context
  // the connection ends when the timer is destroyed, and members go in reverse order, so that
  // happens before mListeners is gone.
  QObject::connect(socket, &QTcpSocket::disconnected, &mEvents, [this, socket] {
    mListeners.remove_if([socket](const QHttpServerResponder& listener) { return listener.socket() == socket; });
  });
  // Starting a running timer would begin its interval again, and pages joining in quick succession
  // could hold back everyone's next tick.
  if (!mEvents.isActive()) mEvents.start(kEventIntervalMs);
}

void RequestServer::SendState() {
  // The timer stops itself at the first tick without listeners; KeepListener starts it again.
  if (mListeners.empty()) {
    mEvents.stop();
    return;
  }
  const QByteArray state = mApi->State();
  // A comment now and then keeps idle connections open through the phone's network.
  constexpr int kQuietTicksBeforeComment = 15;
  QByteArray event;
  if (state != mLastState) {
    // The blank line ends the event; without it the browser would go on waiting for the rest.
    event = "data: " + state + "\n\n";
    mQuietTicks = 0;
  } else if (++mQuietTicks >= kQuietTicksBeforeComment) {
    // A line starting with a colon is a comment in an event stream and raises no event in the
    // page. At one tick a second it goes out after 15 seconds without a change.
    event = ": still here\n\n";
    mQuietTicks = 0;
  }
  mLastState = state;
  if (event.isEmpty()) return;
  for (QHttpServerResponder& listener : mListeners) listener.writeBody(event);
}

bool RequestServer::Listen(quint16 port, QString* whyNot) {
  // The result is the port really bound, which matters when port is 0, and it is 0 on failure.
  // whyNot is written without a check, so it must not be null.
  mPort = mServer.listen(QHostAddress::Any, port);
  if (mPort == 0) {
    *whyNot = QStringLiteral("port %1 cannot be used").arg(port);
    return false;
  }
  return true;
}

QString RequestServer::Address() const {
  const QString lan = LanAddress();
  return QStringLiteral("http://%1:%2/").arg(lan.isEmpty() ? QStringLiteral("localhost") : lan).arg(mPort);
}

QStringList RequestServer::Hosts() const {
  QStringList hosts{QStringLiteral("localhost:%1").arg(mPort)};
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    QHostAddress plain = address;
    // Browsers leave the scope out of the Host header, and an IPv6 address needs brackets to keep
    // its colons apart from the port's: fe80::1%eth0 at port 8080 becomes [fe80::1]:8080.
    plain.setScopeId({});
    hosts.push_back(plain.protocol() == QAbstractSocket::IPv6Protocol
                        ? QStringLiteral("[%1]:%2").arg(plain.toString()).arg(mPort)
                        : QStringLiteral("%1:%2").arg(plain.toString()).arg(mPort));
  }
  return hosts;
}

}  // namespace requests
