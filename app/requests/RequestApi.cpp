/*
 * Turns one parsed HTTP call into one reply, acting on the song library, the queue and the
 * session. Handle checks the call and picks the route; guests' routes answer at once, while the
 * host's actions need the token that Login hands out. With approval on, Request parks a song in
 * mPending until Host approves or refuses it; otherwise the song joins the queue directly.
 * Searches and requests are limited per peer by Allowed, each with its own log. State joins the
 * bodies of Now and Rotation for the live page.
 */
#include "app/requests/RequestApi.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "app/SongTitle.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/SingerName.h"
#include "library/LibraryDb.h"
#include "session/PlayerSession.h"

namespace requests {

namespace {

const QByteArray kJson = "application/json; charset=utf-8";

Reply Json(const QJsonObject& object, int status = 200) {
  return {status, kJson, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}
Reply Json(const QJsonArray& array) { return {200, kJson, QJsonDocument(array).toJson(QJsonDocument::Compact)}; }
Reply Error(int status, const QString& text) { return Json({{QStringLiteral("error"), text}}, status); }

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

/// A name a guest typed, as the queue keeps it; empty when it cannot be one.
QString CheckedSinger(const QJsonValue& value, QString* whyNot) {
  if (!value.isString()) {
    *whyNot = QStringLiteral("a name is needed");
    return {};
  }
  // Checked after SingerName has done its work, so the tests below judge the form the queue will
  // hold.
  QString name = QString::fromStdString(SingerName(value.toString()));
  for (const QChar c : name)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
      *whyNot = QStringLiteral("the name holds characters that cannot be shown");
      return {};
    }
  if (name.isEmpty()) *whyNot = QStringLiteral("a name is needed");
  if (name.size() > RequestApi::kMaxSingerChars)
    *whyNot = QStringLiteral("the name is longer than %1 characters").arg(RequestApi::kMaxSingerChars);
  // The verdict rests on whyNot, so callers must pass it in empty; text left from an earlier check
  // would turn a good name down.
  return whyNot->isEmpty() ? name : QString();
}

/// A whole number sent as JSON; none for anything else.
std::optional<int64_t> Whole(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  // JSON numbers arrive as doubles: 3.0 passes as 3, while 3.5 fails because it does not survive
  // the trip through int64_t.
  const double d = value.toDouble();
  if (d != static_cast<double>(static_cast<int64_t>(d)) || d < 0 || d > 9e15) return std::nullopt;
  return static_cast<int64_t>(d);
}

/// A route the server knows, with the one method it answers.
struct Route {
  const char* path;
  const char* method;
};
// Handle looks a path up here before anything else is done with it, so a new route needs an entry
// here as well as its own branch in Handle or Host. A known path with the wrong method gets 405,
// an unknown path 404.
constexpr Route kRoutes[] = {
    {"/", "GET"},
    {"/page.js", "GET"},
    {"/page.css", "GET"},
    {"/api/search", "GET"},
    {"/api/languages", "GET"},
    {"/api/requests", "POST"},
    {"/api/rotation", "GET"},
    {"/api/now", "GET"},
    {"/api/events", "GET"},
    {"/api/host/login", "POST"},
    {"/api/host/pending", "GET"},
    {"/api/host/skip", "POST"},
    {"/api/host/pause", "POST"},
    {"/api/host/approve", "POST"},
    {"/api/host/refuse", "POST"},
    {"/api/host/remove", "POST"},
    {"/api/host/move", "POST"},
    {"/api/host/away", "POST"},
};

}  // namespace

RequestApi::RequestApi(Parts parts, HostPin& pin) : mParts(std::move(parts)), mPin(pin) {}

// The checks run from cheap to costly: host name, route, method and body size are settled before
// any JSON is parsed or the library is opened.
Reply RequestApi::Handle(const Call& call) {
  // Another name for this machine may be a page elsewhere that resolves to it (DNS rebinding).
  if (mParts.hosts && !mParts.hosts().contains(QString::fromLatin1(call.host), Qt::CaseInsensitive))
    return Error(421, QStringLiteral("unknown host"));
  const Route* route = nullptr;
  for (const Route& r : kRoutes)
    if (call.path == QLatin1String(r.path)) route = &r;
  if (!route) return Error(404, QStringLiteral("not found"));
  if (call.method != route->method) return Error(405, QStringLiteral("method not allowed"));
  if (call.body.size() > kMaxBodyBytes) return Error(413, QStringLiteral("too large"));
  if (!call.path.startsWith(QLatin1String("/api/"))) return Page(call.path);
  if (call.path == QLatin1String("/api/search")) return Search(call);
  if (call.path == QLatin1String("/api/languages")) return Languages();
  if (call.path == QLatin1String("/api/rotation")) return Rotation();
  if (call.path == QLatin1String("/api/now")) return Now();
  // No body here: the events flag tells the server to keep the connection open and feed it from
  // State.
  if (call.path == QLatin1String("/api/events")) return {200, "text/event-stream; charset=utf-8", {}, true};

  QJsonObject body;
  if (call.method == "POST") {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(call.body, &error);
    // An empty body counts as an empty object, so that actions without arguments, such as skip and
    // pause, can be posted bare. A JSON array is refused even when it parses.
    if (!call.body.isEmpty() && (error.error != QJsonParseError::NoError || !document.isObject()))
      return Error(400, QStringLiteral("a JSON object is expected"));
    body = document.object();
  }
  if (call.path == QLatin1String("/api/requests")) return Request(call.peer, body);
  if (call.path == QLatin1String("/api/host/login")) return Login(body);
  // Whatever gets past this point is a host action. A route open to guests must be answered above,
  // or it will ask for the token.
  const QByteArray bearer = "Bearer ";
  if (!call.authorization.startsWith(bearer) || !mPin.Authorized(call.authorization.mid(bearer.size())))
    return Error(401, QStringLiteral("the host's PIN is needed"));
  // Only the last part goes on: "/api/host/skip" becomes "skip".
  return Host(call.path.mid(QStringLiteral("/api/host/").size()), body);
}

Reply RequestApi::Page(const QString& path) const {
  const struct {
    const char* path;
    const char* file;
    const char* type;
  } pages[] = {
      {"/", ":/requests/index.html", "text/html; charset=utf-8"},
      {"/page.js", ":/requests/page.js", "text/javascript; charset=utf-8"},
      {"/page.css", ":/requests/page.css", "text/css; charset=utf-8"},
  };
  for (const auto& page : pages) {
    if (path != QLatin1String(page.path)) continue;
    QFile file(QString::fromLatin1(page.file));
    // A resource that cannot be opened ends in the same 404 as an unknown path.
    if (!file.open(QIODevice::ReadOnly)) break;
    return {200, page.type, file.readAll()};
  }
  return Error(404, QStringLiteral("not found"));
}

Reply RequestApi::Search(const Call& call) {
  // Counted before the query is looked at, so a search refused as too long still uses up one of
  // the peer's 50.
  if (!Allowed(call.peer, mSearchLog, kSearchesPerTenSeconds, std::chrono::seconds(10)))
    return Error(429, QStringLiteral("too many searches; wait a moment"));
  const QString words = call.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
  if (words.size() > kMaxQueryChars) return Error(400, QStringLiteral("the search is too long"));
  LibraryDb* db = mParts.library ? mParts.library() : nullptr;
  if (!db) return Error(503, QStringLiteral("the song library cannot be used"));
  SearchFilter filter;
  filter.wordsOnly = call.query.queryItemValue(QStringLiteral("words")) == QLatin1String("1");
  // Cut to 16 characters rather than refused, unlike the search words above.
  filter.language = call.query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded).left(16).toStdString();
  filter.limit = 50;
  QJsonArray songs;
  try {
    for (const LibrarySong& song : db->Find(words.toStdString(), filter)) {
      // Songs are dropped after Find has returned, so the page may get fewer than Find gave.
      if (song.missing) continue;
      // The id goes out as a double, the form in which JSON numbers are kept, and comes back
      // through Whole in Request. The length is rounded to the nearest second: 215499 ms gives
      // 215, 215500 ms gives 216.
      songs.append(QJsonObject{{QStringLiteral("id"), static_cast<double>(song.id)},
                               {QStringLiteral("title"), Text(song.title)},
                               {QStringLiteral("artist"), Text(song.artist)},
                               {QStringLiteral("length_s"), static_cast<double>((song.lengthMs + 500) / 1000)},
                               {QStringLiteral("words"), song.wordCount > 0}});
    }
  } catch (const LibraryError& e) {
    return Error(503, QString::fromStdString(e.what()));
  }
  return Json(songs);
}

// Unlike Search, this never reports a library failure: with no library, or when it throws, the
// page gets an empty list and status 200.
Reply RequestApi::Languages() {
  LibraryDb* db = mParts.library ? mParts.library() : nullptr;
  QJsonArray languages;
  try {
    if (db)
      for (const std::string& language : db->Languages())
        if (!language.empty()) languages.append(Text(language));
  } catch (const LibraryError&) {
  }
  return Json(languages);
}

Reply RequestApi::Request(const QString& peer, const QJsonObject& body) {
  // The guest names a song by number only. The path that reaches the queue is read from the
  // library below and is not taken from the body.
  const std::optional<int64_t> id = Whole(body.value(QStringLiteral("song")));
  if (!id) return Error(400, QStringLiteral("the song is named by its number"));
  QString whyNot;
  const QString singer = CheckedSinger(body.value(QStringLiteral("singer")), &whyNot);
  if (singer.isEmpty()) return Error(400, whyNot);
  // Counted once well formed, so that a name mistyped costs the guest no turn.
  if (!Allowed(peer, mRequestLog, kRequestsPerMinute, std::chrono::seconds(60)))
    return Error(429, QStringLiteral("too many requests; try again in a minute"));
  LibraryDb* db = mParts.library ? mParts.library() : nullptr;
  if (!db) return Error(503, QStringLiteral("the song library cannot be used"));
  std::optional<LibrarySong> song;
  try {
    song = db->SongById(*id);
  } catch (const LibraryError& e) {
    return Error(503, QString::fromStdString(e.what()));
  }
  // A song the library marks as missing is answered like one it does not know.
  if (!song || song->missing) return Error(404, QStringLiteral("no such song"));
  const QString path = QFile::decodeName(song->path.c_str());
  QJsonObject made{{QStringLiteral("song"), static_cast<double>(song->id)},
                   {QStringLiteral("singer"), singer},
                   {QStringLiteral("title"), Text(song->title)},
                   {QStringLiteral("artist"), Text(song->artist)}};
  if (mApproval) {
    if (static_cast<int>(mPending.size()) >= kMaxPending)
      return Error(503, QStringLiteral("the host has too many requests waiting"));
    // Title, artist and path are copied now, so approving later needs no second library lookup.
    // Ids only count up, so one that was approved or refused is not given to a later request.
    mPending.push_back({mNextPending++, song->id, singer, Text(song->title), Text(song->artist), path});
    made.insert(QStringLiteral("request"), static_cast<double>(mPending.back().id));
    made.insert(QStringLiteral("waiting"), true);
    // Called once the request is in mPending, so a listener that reads Pending finds it there.
    PendingChanged();
  } else {
    mParts.queue.Enqueue({path}, singer);
    made.insert(QStringLiteral("waiting"), false);
  }
  // Both branches answer 201; "waiting" tells the page whether the host still has to agree.
  return Json(made, 201);
}

Reply RequestApi::Rotation() const {
  const playlist::SongQueue& queue = mParts.queue.Queue();
  const std::vector<std::optional<int64_t>> starts = mParts.queue.StartsInMs();
  QJsonArray songs;
  // Starts at the first song to come but keeps i as the index into the whole queue. That is the
  // number Host expects back for remove and move, and the one that indexes starts.
  for (size_t i = queue.Upcoming(); i < queue.Size(); ++i) {
    const playlist::QueuedSong& song = queue.At(i);
    // A start time is rounded to the nearest second, so 90500 ms becomes 91; an unknown one is
    // sent as null.
    songs.append(QJsonObject{
        {QStringLiteral("index"), static_cast<int>(i)},
        {QStringLiteral("singer"), Text(song.singer)},
        {QStringLiteral("title"), QueuedSongTitle(song)},
        {QStringLiteral("start_s"), starts[i] ? QJsonValue(static_cast<double>((*starts[i] + 500) / 1000)) : QJsonValue()},
        {QStringLiteral("away"), mParts.queue.Held(i)},
    });
  }
  QJsonArray pending;
  // Guests see only singer and title here; the request ids needed to approve or refuse come from
  // the host's "pending" action.
  for (const PendingRequest& request : mPending)
    pending.append(QJsonObject{{QStringLiteral("singer"), request.singer}, {QStringLiteral("title"), request.title}});
  return Json(QJsonObject{{QStringLiteral("songs"), songs}, {QStringLiteral("waiting"), pending}});
}

Reply RequestApi::Now() const {
  const playlist::SongQueue& queue = mParts.queue.Queue();
  const std::optional<size_t> current = queue.Current();
  const bool active = mParts.session && mParts.session->Active();
  // Without a session both flags are false, even if the queue has a current song.
  QJsonObject now{{QStringLiteral("playing"), active && current.has_value()},
                  {QStringLiteral("paused"), active && mParts.session->Paused()}};
  // The song's fields are left out altogether when nothing plays, so a reader must not count on
  // them. The position is cut to whole seconds, not rounded: 61999999 us gives 61.
  if (current && active) {
    const playlist::QueuedSong& song = queue.At(*current);
    now.insert(QStringLiteral("title"), QueuedSongTitle(song));
    now.insert(QStringLiteral("singer"), Text(song.singer));
    now.insert(QStringLiteral("position_s"), static_cast<double>(mParts.session->SongTimeNowUs() / 1000000));
    now.insert(QStringLiteral("line"), mParts.lyricLine ? mParts.lyricLine() : QString());
  }
  return Json(now);
}

QByteArray RequestApi::State() const {
  // Built from the bodies of the two replies, so a field added to either route shows up in the
  // live state too.
  const QJsonObject state{{QStringLiteral("now"), QJsonDocument::fromJson(Now().body).object()},
                          {QStringLiteral("rotation"), QJsonDocument::fromJson(Rotation().body).object()}};
  return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

Reply RequestApi::Login(const QJsonObject& body) {
  const QJsonValue pin = body.value(QStringLiteral("pin"));
  // The length is capped before TryPin, so a malformed PIN does not count as a wrong try.
  if (!pin.isString() || pin.toString().size() > 32) return Error(400, QStringLiteral("a PIN is expected"));
  QByteArray token;
  switch (mPin.TryPin(pin.toString(), &token)) {
    case HostPin::Login::kAccepted:
      return Json(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(token)}});
    case HostPin::Login::kWrong:
      return Error(403, QStringLiteral("wrong PIN"));
    // Leaves the switch for the 429 below, which also gives the function a result on every path.
    case HostPin::Login::kWait:
      break;
  }
  return Error(429, QStringLiteral("too many wrong PINs; wait half a minute"));
}

Reply RequestApi::Host(const QString& action, const QJsonObject& body) {
  const QJsonObject done{{QStringLiteral("ok"), true}};
  QueuePlayer& queue = mParts.queue;
  if (action == QLatin1String("pending")) {
    QJsonArray pending;
    for (const PendingRequest& request : mPending)
      pending.append(QJsonObject{{QStringLiteral("request"), static_cast<double>(request.id)},
                                 {QStringLiteral("singer"), request.singer},
                                 {QStringLiteral("title"), request.title},
                                 {QStringLiteral("artist"), request.artist}});
    return Json(pending);
  }
  if (action == QLatin1String("skip")) {
    // Asked first so that an empty prospect gives 409 and PlayNext is not called at all.
    if (!queue.Queue().Next(false)) return Error(409, QStringLiteral("no song comes next"));
    queue.PlayNext();
    return Json(done);
  }
  if (action == QLatin1String("pause")) {
    if (!mParts.session || !mParts.session->Active()) return Error(409, QStringLiteral("no song is playing"));
    mParts.session->PauseOrContinue();
    return Json(done);
  }
  if (action == QLatin1String("approve") || action == QLatin1String("refuse")) {
    // With a missing or malformed id the search below matches nothing, so the reply is 404 rather
    // than 400.
    const std::optional<int64_t> id = Whole(body.value(QStringLiteral("request")));
    const auto found = std::find_if(mPending.begin(), mPending.end(),
                                    [&](const PendingRequest& r) { return id && r.id == *id; });
    if (found == mPending.end()) return Error(404, QStringLiteral("no such request"));
    // A copy, because erase invalidates found and the singer and path are still needed for
    // Enqueue.
    const PendingRequest request = *found;
    mPending.erase(found);
    if (action == QLatin1String("approve")) queue.Enqueue({request.path}, request.singer);
    // Comes after both the erase and the Enqueue, so a listener sees the request gone from the
    // list and, if approved, already handed to the queue.
    PendingChanged();
    return Json(done);
  }
  if (action == QLatin1String("remove") || action == QLatin1String("move")) {
    // A place among the songs to come; the one playing is the host's own to stop.
    const size_t first = queue.Queue().Upcoming(), size = queue.Queue().Size();
    // Accepts indexes from first up to but not including size: with first 3 and size 7, 3 to 6
    // pass while 2 and 7 give none. The bounds are compared as signed numbers, matching what Whole
    // returns.
    const auto place = [&](const char* key) -> std::optional<size_t> {
      const std::optional<int64_t> index = Whole(body.value(QLatin1String(key)));
      if (!index || *index < static_cast<int64_t>(first) || *index >= static_cast<int64_t>(size)) return std::nullopt;
      return static_cast<size_t>(*index);
    };
    if (action == QLatin1String("remove")) {
      const std::optional<size_t> index = place("index");
      if (!index) return Error(400, QStringLiteral("no such song to come"));
      queue.Remove({*index});
      return Json(done);
    }
    // Both places are checked against the queue as it stands before the move.
    const std::optional<size_t> from = place("from"), to = place("to");
    if (!from || !to) return Error(400, QStringLiteral("no such song to come"));
    queue.Move(*from, *to);
    return Json(done);
  }
  if (action == QLatin1String("away")) {
    QString whyNot;
    const QString singer = CheckedSinger(body.value(QStringLiteral("singer")), &whyNot);
    const QJsonValue away = body.value(QStringLiteral("away"));
    // One message covers both fields, so the reason in whyNot is not passed on. "away" must be a
    // real JSON boolean; 1 or "true" is refused.
    if (singer.isEmpty() || !away.isBool()) return Error(400, QStringLiteral("a singer and away (true or false) are expected"));
    if (!queue.Rotation().Has(singer.toStdString())) return Error(404, QStringLiteral("no such singer"));
    queue.SetSingerAway(singer, away.toBool());
    return Json(done);
  }
  return Error(404, QStringLiteral("not found"));
}

// A sliding window per peer. With most 5 and within 60 s, calls at 0, 10, 20, 30 and 40 s pass and
// one at 50 s is refused; at 60 s the first has aged out and a call passes again. Refused calls
// are not logged, so trying again does not lengthen the wait.
bool RequestApi::Allowed(const QString& peer, std::map<QString, std::deque<std::chrono::steady_clock::time_point>>& log,
                         int most, std::chrono::seconds within) {
  const auto now = mParts.now();
  // Peers gone quiet are forgotten, so that the log stays small.
  for (auto it = log.begin(); it != log.end();) {
    while (!it->second.empty() && now - it->second.front() >= within) it->second.pop_front();
    // erase returns the next entry; stepping on from the erased one would use a dead iterator.
    it = it->second.empty() ? log.erase(it) : std::next(it);
  }
  // Looked up after the sweep, which may just have erased this peer's entry; a peer not in the log
  // starts with an empty list.
  std::deque<std::chrono::steady_clock::time_point>& times = log[peer];
  if (static_cast<int>(times.size()) >= most) return false;
  times.push_back(now);
  return true;
}

void RequestApi::PendingChanged() const {
  // The callback is optional; calling an empty std::function would throw.
  if (mPendingChanged) mPendingChanged();
}

}  // namespace requests
