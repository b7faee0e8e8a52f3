// The request page's server, on a port of the test's own, over a library in
// the test's own folder and the shell's real queue: its routes and limits,
// requests joining the rotation or waiting for the host, the host's PIN, and
// the Queue window's panel.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTcpServer>

#include "app/queue/QueuePlayer.h"
#include "app/requests/RequestServer.h"
#include "app/requests/RequestsPanel.h"
#include "app/settings/SettingKeys.h"
#include "library/LibraryDb.h"
#include "library/SongFacts.h"
#include "tests/app/ShellFixture.h"
#include "tests/app/ShownText.h"

using namespace shelltest;

namespace {

// Dereferences the shell's queue without a check, so it may be called only while the shell has
// one. TearDown tests for that before it clears the queue.
QueuePlayer& Queue() { return *TheShell().queue; }

// Builds a small song file in memory. The karaoke marker, title and artist are written in either
// case, and words decides only whether syllables follow, so a song without words can still be
// found by title and artist.
smf::Bytes KaraokeSong(const std::string& title, const std::string& artist, bool words) {
  smf::Track text;
  text.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@T" + title).Text(0, 0x01, "@T" + artist);
  if (words)
    for (const char* syllable : {"\\La ", "la ", "la"}) text.Text(48, 0x01, syllable);
  // There are 96 ticks to a quarter note and a quarter lasts 500000 microseconds. The one note
  // ends at tick 96 * 8 = 768, which is 8 quarters or 4 seconds, the length_s the search test
  // expects.
  return smf::File(1, 96)
      .Add(smf::Track().Tempo(0, 500000).End())
      .Add(smf::Track().Program(0, 0, 0).NoteOn(0, 0, 60, 100).NoteOff(96 * 8, 0, 60).End())
      .Add(text.End())
      .ToBytes();
}

// A status of 0 means that no complete response head came back, for instance because the
// connection was refused. The tests for a closed port rely on it.
struct Response {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  QByteArray body;
  QJsonDocument Json() const { return QJsonDocument::fromJson(body); }
};

/// Sends raw bytes to the port from a thread of its own, serving the shell
/// meanwhile, and reads one response (by its Content-Length).
Response Exchange(quint16 port, const std::string& bytes) {
  // The blocking socket calls run on another thread because the server answers from this thread's
  // event loop: waiting here for a reply would stop the very code that has to send it. The port
  // and the bytes are captured by value, so the thread shares nothing with the caller.
  auto exchanged = std::async(std::launch::async, [port, bytes] {
    std::string back;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // send may take only part of the data, so the loop goes on from where the last call stopped.
      for (size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error return. Without it the
        // SIGPIPE would end the whole test program.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // A failed send does not give up the exchange. The reading below still runs, so an answer
        // given before the whole request was taken can be picked up.
        if (n <= 0) break;
        sent += size_t(n);
      }
      char buffer[65536];
      // Ends when the peer closes, when an error occurs, or when the announced body has fully
      // arrived. The head is searched again after each read because it may arrive in pieces.
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        back.append(buffer, size_t(n));
        const size_t end = back.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        std::string head = back.substr(0, end);
        // Header names may come in any case, so the search runs on a lowered copy while the
        // received bytes stay as they are.
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t length = head.find("content-length:");
        // "content-length:" has 15 characters, and stoul skips the space after it. With the head
        // ending at 100 and a length of 20, reading stops once 100 + 4 + 20 = 124 bytes are there.
        // Without that header, reading goes on until the connection ends.
        if (length != std::string::npos && back.size() >= end + 4 + std::stoul(head.substr(length + 15))) break;
      }
    }
    close(fd);
    return back;
  });
  // Asks the future with a zero wait, so the shell's events go on being served between the checks.
  EXPECT_TRUE(ServeUntil([&] { return exchanged.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  const std::string raw = exchanged.get();
  Response response;
  const size_t end = raw.find("\r\n\r\n");
  // "HTTP/1.1 200" has 12 characters. Anything shorter, or without the blank line, is returned as
  // an empty Response, and the substr and stoi below need not deal with it.
  if (raw.size() < 12 || end == std::string::npos) return response;
  // The version and its space fill positions 0 to 8, so the three digits of the status begin at 9.
  response.status = std::stoi(raw.substr(9, 3));
  // Starts after the status line. The last header's line break is the one found at end, so the
  // loop stops before the blank line.
  size_t line = raw.find("\r\n") + 2;
  while (line < end) {
    const size_t next = raw.find("\r\n", line);
    const std::string header = raw.substr(line, next - line);
    const size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Spaces after the colon are dropped. A header sent twice keeps its last value.
    response.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
    line = next + 2;
  }
  response.body = QByteArray::fromStdString(raw.substr(end + 4));
  return response;
}

std::string Http(quint16 port, const std::string& method, const std::string& target, const std::string& body = {},
                 const std::string& extra = {}, const std::string& host = {}) {
  return method + " " + target + " HTTP/1.1\r\nHost: " + (host.empty() ? "127.0.0.1:" + std::to_string(port) : host) +
         "\r\n" + extra + "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

class RequestServerTest : public ShellTest {
 protected:
  // The queue belongs to the shell and not to this fixture, so it is emptied here as well as in
  // TearDown. The library is filled before Start, which makes the first server over it.
  void SetUp() override {
    ShellTest::SetUp();
    Queue().Clear();
    Queue().SetRotationOn(true);
    const std::string folder = NewPrivateSubdir();
    LibraryDb::Opened opened = LibraryDb::Open(folder + "/library.db");
    ASSERT_TRUE(opened.db) << opened.notice;
    mDb = std::move(opened.db);
    // The folder is added before the songs, since PutSong files each of them under this same
    // folder.
    mDb->AddFolder(FileDir());
    // The songs are put in between Begin and Commit, so they go into the library as one group.
    mDb->Begin();
    for (const auto& [name, title, artist, words] :
         {std::tuple{"moon.kar", "Moon River", "Mancini", true}, std::tuple{"sun.kar", "Sunny", "Hebb", true},
          std::tuple{"moonband.mid", "Moonlight Tune", "Band", false}}) {
      const std::string path = WriteFile(name, KaraokeSong(title, artist, words));
      const SongReading reading = ReadSongFacts(path);
      // An assertion that fails here leaves SetUp, so neither Commit nor Start runs and the test
      // body is not entered.
      ASSERT_TRUE(reading.isSong) << reading.reason;
      mDb->PutSong(FileDir(), path, 1, 1, reading.facts);
    }
    mDb->Commit();
    Start();
  }
  void TearDown() override {
    // The server holds a reference to the queue and a callback that reads mDb, so it goes first,
    // before the queue is emptied and the fixture's members are destroyed.
    mServer.reset();
    if (TheShell().queue) Queue().Clear();
    ShellTest::TearDown();
  }

  // Returns void because the ASSERT macros leave by a plain return. The library is passed as a
  // callback that reads mDb when called.
  void Start() {
    mServer = std::make_unique<requests::RequestServer>(requests::RequestApi::Parts{
        .queue = Queue(),
        .session = nullptr,
        .library = [this] { return mDb.get(); },
        .lyricLine = {},
        .hosts = {},
        // Time stands still: a flood stays a flood however slowly the machine serves it.
        .now = [] { return std::chrono::steady_clock::time_point(std::chrono::hours(1)); },
    });
    QString whyNot;
    // Port 0 lets the system pick a free one, and mPort then takes the number really in use. The
    // requests of the tests have to go there.
    ASSERT_TRUE(mServer->Listen(0, &whyNot)) << whyNot.toStdString();
    mPort = mServer->Port();
  }

  Response Get(const std::string& target) { return Exchange(mPort, Http(mPort, "GET", target)); }
  // Without a token no Authorization header is sent at all, which is how the tests act as a guest.
  // The token is sent in the Bearer form.
  Response Post(const std::string& target, const QJsonObject& body, const std::string& token = {}) {
    return Exchange(mPort, Http(mPort, "POST", target, QJsonDocument(body).toJson().toStdString(),
                                token.empty() ? "" : "Authorization: Bearer " + token + "\r\n"));
  }
  // Find may also return songs that match in other ways, as a search for "moon" does, so the title
  // is compared in full. If nothing matches, the test is marked as failed and 0 is returned.
  int64_t SongId(const std::string& title) {
    for (const LibrarySong& song : mDb->Find(title)) if (song.title == title) return song.id;
    ADD_FAILURE() << "no song " << title;
    return 0;
  }
  // Logs in over HTTP with the PIN read straight from the server, so the token has passed through
  // the same route a host uses. After a failed login it is empty, and Post would then send no
  // token.
  std::string Token() {
    const Response login = Post("/api/host/login", {{"pin", mServer->Pin().Pin()}});
    EXPECT_EQ(login.status, 200);
    return login.Json().object().value("token").toString().toStdString();
  }
  // Lists the songs from the upcoming position to the end as "singer:file", leaving out what lies
  // before that position.
  static std::vector<std::string> Rotation() {
    std::vector<std::string> order;
    for (size_t i = Queue().Queue().Upcoming(); i < Queue().Queue().Size(); ++i) {
      const playlist::QueuedSong& song = Queue().Queue().At(i);
      // Only the part after the last slash is kept, so the tests need not know the private folder.
      // Without a slash, rfind gives npos, and adding 1 wraps it to 0, which keeps the whole path.
      order.push_back(song.singer + ":" + song.path.substr(song.path.rfind('/') + 1));
    }
    return order;
  }

  std::unique_ptr<LibraryDb> mDb;
  std::unique_ptr<requests::RequestServer> mServer;
  quint16 mPort = 0;
};

TEST_F(RequestServerTest, RoutesMethodsSizesAndShapesAreChecked) {
  // One byte over the limit, the smallest body that has to be refused for its size.
  const std::string big(requests::RequestApi::kMaxBodyBytes + 1, ' ');
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"the page", Http(mPort, "GET", "/"), 200},
      {"its script", Http(mPort, "GET", "/page.js"), 200},
      {"an unknown route", Http(mPort, "GET", "/api/nothing"), 404},
      {"a climb out", Http(mPort, "GET", "/../../etc/passwd"), 404},
      {"an encoded climb", Http(mPort, "GET", "/%2e%2e/%2e%2e/etc/passwd"), 404},
      {"a resource path", Http(mPort, "GET", "/:/requests/page.js"), 404},
      {"the wrong method", Http(mPort, "DELETE", "/api/requests"), 405},
      {"a search posted", Http(mPort, "POST", "/api/search?q=moon"), 405},
      {"an over-long body", Http(mPort, "POST", "/api/requests", big), 413},
      {"no JSON", Http(mPort, "POST", "/api/requests", "song=1"), 400},
      {"a list", Http(mPort, "POST", "/api/requests", "[1,2]"), 400},
      {"a path for a song", Http(mPort, "POST", "/api/requests", R"({"song":"/etc/passwd","singer":"Ann"})"), 400},
      {"a fraction for a song", Http(mPort, "POST", "/api/requests", R"({"song":1.5,"singer":"Ann"})"), 400},
      {"an unknown song", Http(mPort, "POST", "/api/requests", R"({"song":999999,"singer":"Ann"})"), 404},
      {"no name", Http(mPort, "POST", "/api/requests", R"({"song":1,"singer":"   "})"), 400},
      {"a name not text", Http(mPort, "POST", "/api/requests", R"({"song":1,"singer":7})"), 400},
      {"an over-long name", Http(mPort, "POST", "/api/requests", R"({"song":1,"singer":")" + std::string(41, 'a') + "\"}"), 400},
      {"a control character", Http(mPort, "POST", "/api/requests", R"({"song":1,"singer":"A\u0007"})"), 400},
      {"another host name", Http(mPort, "GET", "/", {}, {}, "evil.example:" + std::to_string(mPort)), 421},
      {"a skip without PIN", Http(mPort, "POST", "/api/host/skip", "{}"), 401},
      {"a skip with a made-up token", Http(mPort, "POST", "/api/host/skip", "{}", "Authorization: Bearer 00\r\n"), 401},
      {"the waiting list without PIN", Http(mPort, "GET", "/api/host/pending"), 401},
      {"a removal without PIN", Http(mPort, "POST", "/api/host/remove", R"({"index":0})"), 401},
  };
  // The cases share one server and one queue, so the empty rotation checked after the loop speaks
  // for all of them together.
  for (const auto& c : cases) {
    const Response response = Exchange(mPort, c.request);
    EXPECT_EQ(response.status, c.status) << c.what;
    // The password file begins its entry for the superuser with "root:", so this text in a body
    // would show that a path had got out of the page's own files.
    EXPECT_FALSE(response.body.contains("root:")) << c.what;
    if (c.status >= 400) {
      // Each refusal carries a JSON object with an error member, whichever check turned the
      // request down.
      EXPECT_TRUE(response.Json().object().contains("error")) << c.what;
    }
  }
  EXPECT_TRUE(Rotation().empty()) << "a refused request queued a song";

  Response page = Get("/");
  EXPECT_LE(page.body.size(), 100 * 1024);
  EXPECT_NE(page.headers["content-security-policy"].find("default-src 'none'"), std::string::npos);
  EXPECT_NE(page.body.indexOf("/page.js"), -1);
  // The search is for "http" anywhere in the page, so even a comment or a link in the text that
  // contains it fails the test.
  EXPECT_EQ(page.body.indexOf("http"), -1) << "the page names an outside address";
}

// Compressed for a browser that takes deflate, whole for one that does not
// or refuses it, and the same bytes once inflated.
TEST_F(RequestServerTest, AnswersGoCompressedOnlyToBrowsersThatTakeDeflate) {
  for (const char* target : {"/", "/page.js", "/page.css"}) {
    // Sent without an Accept-Encoding header. Its body is the yardstick for the other answers to
    // the same target.
    const Response plain = Get(target);
    ASSERT_EQ(plain.status, 200) << target;
    EXPECT_EQ(plain.headers.count("content-encoding"), 0u) << target;
    // A quality of 0 means the browser refuses that coding, in either spelling. The first entry
    // does not name deflate at all, so offering gzip must not count as taking it.
    for (const char* refused : {"gzip, br", "deflate;q=0, gzip", "deflate; q=0.0"}) {
      const Response whole =
          Exchange(mPort, Http(mPort, "GET", target, {}, std::string("Accept-Encoding: ") + refused + "\r\n"));
      EXPECT_EQ(whole.headers.count("content-encoding"), 0u) << target << " with " << refused;
      EXPECT_EQ(whole.body, plain.body) << target << " with " << refused;
    }
    // The coding may stand in the middle of a list, and its name counts in any letter case.
    for (const char* taken : {"gzip, deflate, br", "Deflate;q=0.5"}) {
      const Response packed =
          Exchange(mPort, Http(mPort, "GET", target, {}, std::string("Accept-Encoding: ") + taken + "\r\n"));
      ASSERT_EQ(packed.status, 200) << target;
      ASSERT_EQ(packed.headers.count("content-encoding"), 1u) << target << " with " << taken;
      EXPECT_EQ(packed.headers.at("content-encoding"), "deflate") << target << " with " << taken;
      EXPECT_LT(packed.body.size(), plain.body.size()) << target;
      // qUncompress wants the length first, big-endian.
      const qsizetype n = plain.body.size();
      // For a body of 5000 bytes, which is 0x1388, the four bytes are 00 00 13 88. The casts keep
      // only the lowest byte of each shifted value.
      const char length[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
      // qUncompress reads a zlib stream after that length, so this also settles which form of
      // deflate is sent: the one with the zlib wrapper, not the bare one.
      EXPECT_EQ(qUncompress(QByteArray(length, 4) + packed.body), plain.body) << target << " with " << taken;
    }
  }
}

TEST_F(RequestServerTest, SearchFindsTitlesAndArtistsWithTheLibrarysFilters) {
  // Two words must both match but may do so in different fields: "moon mancini" takes one from the
  // title and the other from the artist. An empty search gives an empty list and not the whole
  // library.
  const struct {
    const char* target;
    std::vector<std::string> titles;
  } cases[] = {
      {"/api/search?q=moon", {"Moon River", "Moonlight Tune"}},
      {"/api/search?q=moon&words=1", {"Moon River"}},
      {"/api/search?q=hebb", {"Sunny"}},
      {"/api/search?q=moon%20mancini", {"Moon River"}},
      {"/api/search?q=", {}},
  };
  for (const auto& c : cases) {
    const Response response = Get(c.target);
    ASSERT_EQ(response.status, 200) << c.target;
    std::vector<std::string> titles;
    for (const QJsonValue& song : response.Json().array()) titles.push_back(song["title"].toString().toStdString());
    // Sorted so that the test does not depend on the order in which the server lists its hits.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, c.titles) << c.target;
  }
  const QJsonObject sunny = Get("/api/search?q=sunny").Json().array().first().toObject();
  EXPECT_EQ(sunny["artist"].toString(), "Hebb");
  EXPECT_EQ(sunny["id"].toInteger(), SongId("Sunny"));
  EXPECT_TRUE(sunny["words"].toBool());
  EXPECT_EQ(sunny["length_s"].toInt(), 4);
  // A guest's page gets the song's id and never sees where the file lies on the host's disk.
  EXPECT_FALSE(sunny.contains("path"));
}

TEST_F(RequestServerTest, ARequestJoinsTheRotationAsThatSingersSongAndNamesStayText) {
  // A name that would run as script if it were put into a page as markup. It must come back from
  // the server letter for letter, neither escaped nor cut, so showing it as text is left to the
  // page.
  const QString markup = "<img src=x onerror=alert(1)>";
  // The id is cast to double to settle which of QJsonValue's number constructors is meant.
  const Response made = Post("/api/requests", {{"song", double(SongId("Moon River"))}, {"singer", "Ann"}});
  ASSERT_EQ(made.status, 201) << made.body.toStdString();
  EXPECT_FALSE(made.Json()["waiting"].toBool());
  ASSERT_EQ(Post("/api/requests", {{"song", double(SongId("Sunny"))}, {"singer", markup}}).status, 201);
  ASSERT_EQ(Post("/api/requests", {{"song", double(SongId("Sunny"))}, {"singer", "Ann"}}).status, 201);
  // Ann's second song waits for the other singer's turn.
  EXPECT_EQ(Rotation(), (std::vector<std::string>{"Ann:moon.kar", markup.toStdString() + ":sun.kar", "Ann:sun.kar"}));
  // Waits until every queued song is marked as read, so the titles and start times asked for next
  // do not depend on how far the reading has got.
  ASSERT_TRUE(ServeUntil([] {
    for (size_t i = 0; i < Queue().Queue().Size(); ++i)
      if (!Queue().Queue().At(i).read) return false;
    return true;
  }));
  const QJsonArray songs = Get("/api/rotation").Json()["songs"].toArray();
  ASSERT_EQ(songs.size(), 3);
  EXPECT_EQ(songs[1]["singer"].toString(), markup);
  EXPECT_EQ(songs[0]["title"].toString(), "Moon River");
  // The second song must start later than the first, so the first one's length has been counted.
  EXPECT_LT(songs[0]["start_s"].toDouble(), songs[1]["start_s"].toDouble());
}

TEST_F(RequestServerTest, WithApprovalRequestsWaitUntilTheHostApprovesOrRefuses) {
  // Set directly on the server's Api object, as the host would have it set, so the requests that
  // follow are held back from the queue.
  mServer->Api().SetApprovalNeeded(true);
  const Response moon = Post("/api/requests", {{"song", double(SongId("Moon River"))}, {"singer", "Ann"}});
  const Response sun = Post("/api/requests", {{"song", double(SongId("Sunny"))}, {"singer", "Bo"}});
  ASSERT_EQ(moon.status, 201);
  EXPECT_TRUE(moon.Json()["waiting"].toBool());
  EXPECT_TRUE(Rotation().empty());
  // Asked without a token: guests may see that requests are waiting, while the host's own pending
  // list needs the PIN.
  EXPECT_EQ(Get("/api/rotation").Json()["waiting"].toArray().size(), 2);

  const std::string token = Token();
  // Written out because Get has no way to pass a token.
  const QJsonArray pending = Exchange(mPort, Http(mPort, "GET", "/api/host/pending", {},
                                                  "Authorization: Bearer " + token + "\r\n")).Json().array();
  ASSERT_EQ(pending.size(), 2);
  EXPECT_EQ(pending[0]["singer"].toString(), "Ann");
  // The request number from the guest's own answer is what the host's actions take, so it is
  // handed back unchanged.
  EXPECT_EQ(Post("/api/host/approve", {{"request", moon.Json()["request"]}}, token).status, 200);
  EXPECT_EQ(Post("/api/host/refuse", {{"request", sun.Json()["request"]}}, token).status, 200);
  // A request that has been decided is gone from the list. Approving it after the refusal finds
  // nothing and must not queue the song, as the rotation checked next shows.
  EXPECT_EQ(Post("/api/host/approve", {{"request", sun.Json()["request"]}}, token).status, 404) << "refused twice over";
  EXPECT_EQ(Rotation(), std::vector<std::string>{"Ann:moon.kar"});
  EXPECT_TRUE(mServer->Api().Pending().empty());
}

TEST_F(RequestServerTest, HostActionsNeedTheTokenOfTheRightPin) {
  // A wrong PIN of the right shape is a refusal with 403, while a PIN sent as a number is a
  // malformed request and gets 400, even though its digits might look right.
  EXPECT_EQ(Post("/api/host/login", {{"pin", "not the pin"}}).status, 403);
  EXPECT_EQ(Post("/api/host/login", {{"pin", 123456}}).status, 400);
  ASSERT_EQ(Post("/api/requests", {{"song", double(SongId("Moon River"))}, {"singer", "Ann"}}).status, 201);
  ASSERT_EQ(Post("/api/requests", {{"song", double(SongId("Sunny"))}, {"singer", "Bo"}}).status, 201);
  const std::string token = Token();
  ASSERT_EQ(token.size(), 64u);
  // The removal index counts from the start of the whole queue, not from the upcoming part, so the
  // first waiting song is at this position. Two songs wait, which puts first + 5 past the end.
  const size_t first = Queue().Queue().Upcoming();
  EXPECT_EQ(Post("/api/host/away", {{"singer", "Ann"}, {"away", true}}).status, 401);
  // The status alone would not show that the refused action also left the singer as she was.
  EXPECT_FALSE(Queue().Rotation().Away("Ann"));
  EXPECT_EQ(Post("/api/host/away", {{"singer", "Ann"}, {"away", true}}, token).status, 200);
  EXPECT_TRUE(Queue().Rotation().Away("Ann"));
  EXPECT_EQ(Post("/api/host/away", {{"singer", "Nobody"}, {"away", true}}, token).status, 404);
  EXPECT_EQ(Post("/api/host/remove", {{"index", double(first + 5)}}, token).status, 400);
  // The index must be a JSON number: the text "0" is refused and not converted.
  EXPECT_EQ(Post("/api/host/remove", {{"index", "0"}}, token).status, 400);
  EXPECT_EQ(Post("/api/host/remove", {{"index", double(first)}}, token).status, 200);
  EXPECT_EQ(Rotation().size(), 1u);
  EXPECT_EQ(Post("/api/host/pause", {}, token).status, 409) << "paused with nothing playing";
}

TEST_F(RequestServerTest, AFloodOfRequestsIsRefusedAfterAFewAMinute) {
  const double id = double(SongId("Sunny"));
  // Each request carries another name, so the count cannot be kept per singer. The clock given in
  // Start stands still, so none of the allowance comes back while the loop runs, and the very next
  // request is one too many.
  for (int i = 0; i < requests::RequestApi::kRequestsPerMinute; ++i)
    EXPECT_EQ(Post("/api/requests", {{"song", id}, {"singer", QStringLiteral("Guest %1").arg(i)}}).status, 201);
  const Response refused = Post("/api/requests", {{"song", id}, {"singer", "One more"}});
  EXPECT_EQ(refused.status, 429);
  // The refused request must not have reached the queue, so the size equals the number accepted.
  EXPECT_EQ(Rotation().size(), size_t(requests::RequestApi::kRequestsPerMinute));
  EXPECT_EQ(Get("/api/search?q=sunny").status, 200) << "searches count apart";
}

TEST_F(RequestServerTest, AListeningPageHearsTheRotationChange) {
  // Set by the reading thread and polled by this one, hence atomic. It is declared before the
  // future, whose destructor waits for the thread, so it outlives the thread even when an
  // assertion leaves the test early.
  std::atomic<bool> firstHeard{false};
  const quint16 port = mPort;
  auto heard = std::async(std::launch::async, [port, &firstHeard] {
    std::string stream;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A read that gets nothing for 60 seconds returns an error and ends the loop. Otherwise a lost
    // event would leave the thread, and the future waiting for it, blocked for good.
    timeval wait{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      const std::string ask = Http(port, "GET", "/api/events");
      send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
      char buffer[4096];
      // Looks for the name before each read, so the thread stops as soon as the expected singer
      // has arrived and does not block on a stream that the server keeps open.
      for (ssize_t n; stream.find("Zed") == std::string::npos && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        stream.append(buffer, size_t(n));
        if (stream.find("data: ") != std::string::npos) firstHeard = true;
      }
    }
    close(fd);
    return stream;
  });
  // The request below waits until the page has had its first state. Otherwise the song could
  // already be part of that state, and the test would not show that a change is sent on.
  ASSERT_TRUE(ServeUntil([&] { return firstHeard.load(); }));
  EXPECT_EQ(mServer->Listeners(), 1u);
  ASSERT_EQ(Post("/api/requests", {{"song", double(SongId("Sunny"))}, {"singer", "Zed"}}).status, 201);
  ASSERT_TRUE(ServeUntil([&] { return heard.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  const std::string stream = heard.get();
  EXPECT_NE(stream.find("text/event-stream"), std::string::npos);
  // The last event is the one to judge, since earlier ones were sent before the song was queued.
  const size_t last = stream.rfind("data: ");
  ASSERT_NE(last, std::string::npos);
  // "data: " has 6 characters and an event ends with an empty line. With the marker at 300 and the
  // empty line at 500, the JSON starts at 306 and is 500 - 300 - 6 = 194 characters long.
  const QJsonObject state =
      QJsonDocument::fromJson(QByteArray::fromStdString(stream.substr(last + 6, stream.find("\n\n", last) - last - 6)))
          .object();
  EXPECT_EQ(state["rotation"]["songs"][0]["singer"].toString(), "Zed") << stream;
  EXPECT_FALSE(state["now"]["playing"].toBool());
  // The reading thread has closed its socket by now, but the server learns of it only through its
  // event loop, so the count is waited for and not read once.
  EXPECT_TRUE(ServeUntil([&] { return mServer->Listeners() == 0; })) << "a page gone is still listened to";
}

TEST_F(RequestServerTest, TheServerGoneThePortIsClosed) {
  const quint16 port = mPort;
  ASSERT_EQ(Get("/api/now").status, 200);
  EXPECT_FALSE(Get("/api/now").Json()["playing"].toBool());
  // Destroying the server must close its port too. Exchange then cannot connect and returns a
  // Response whose status is still 0.
  mServer.reset();
  EXPECT_EQ(Exchange(port, Http(port, "GET", "/")).status, 0);
}

TEST_F(RequestServerTest, TheQueueWindowsPanelShowsAddressPinAndCodeAndNamesAsText) {
  // The fixture's server goes first, leaving the panel's own as the only one over this queue.
  mServer.reset();
  QTcpServer probe;  // a port free now, for the panel's own server
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  // The probe lets go of the port before the panel tries to listen on it. Only the number is kept.
  probe.close();
  requests::RequestsPanel panel({.queue = Queue(), .library = [this] { return mDb.get(); }});
  EXPECT_FALSE(panel.OnBox()->isChecked());
  ASSERT_TRUE(panel.Start(port)) << panel.AddressLabel()->text().toStdString();
  EXPECT_TRUE(panel.OnBox()->isChecked());
  const QString lan = requests::LanAddress();
  // With no LAN address the label names localhost instead, so the test also holds on a machine
  // without a network.
  EXPECT_EQ(panel.AddressLabel()->text(),
            QStringLiteral("Guests open http://%1:%2/").arg(lan.isEmpty() ? "localhost" : lan).arg(port));
  EXPECT_TRUE(panel.PinLabel()->text().endsWith(panel.Server()->Pin().Pin()));
  ASSERT_NE(panel.QrLabel()->pixmap().isNull(), true);

  panel.Server()->Api().SetApprovalNeeded(true);
  // The body is joined by hand around the song's id. The tags in the name have to appear in the
  // label as plain characters and must not be taken as rich text.
  const std::string body = R"({"song":)" + std::to_string(SongId("Sunny")) + R"(,"singer":"<b>Bo</b>"})";
  ASSERT_EQ(Exchange(port, Http(port, "POST", "/api/requests", body)).status, 201);
  EXPECT_EQ(ShownLabel(panel.WaitingLabel()), "Waiting for your approval: <b>Bo</b>: Sunny");
  // Stopping drops the server object as well as the port, so pointers taken from Server() before
  // this call must not be used after it.
  panel.Stop();
  EXPECT_EQ(panel.Server(), nullptr);
  EXPECT_EQ(Exchange(port, Http(port, "GET", "/")).status, 0);
}

TEST_F(RequestServerTest, TheHostsTickServesThePageAtTheStoredPortAndIsRemembered) {
  mServer.reset();
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  {
    // The port is saved before the panel is made, in a block that ends the store's life. The tick
    // below gives no port, so the panel has to find this one itself.
    SettingsStore store;
    store.Write(settings::kRequestsPort, port);
    ASSERT_TRUE(store.Save());
  }
  requests::RequestsPanel panel({.queue = Queue(), .library = [this] { return mDb.get(); }});
  // Building the panel must not switch anything on: the stored choice is still off until the box
  // is ticked.
  EXPECT_FALSE(requests::StoredRequestsOn());
  // Ticking the box from code has the host's effect, and the server is there as soon as the call
  // returns, without events being served in between.
  panel.OnBox()->setChecked(true);
  ASSERT_NE(panel.Server(), nullptr) << panel.AddressLabel()->text().toStdString();
  EXPECT_EQ(panel.Server()->Port(), port);
  EXPECT_TRUE(requests::StoredRequestsOn());
  EXPECT_EQ(Exchange(port, Http(port, "GET", "/api/rotation")).status, 200);
  // Unticking undoes both halves: the server is dropped and its port closed, and the stored choice
  // goes back to off.
  panel.OnBox()->setChecked(false);
  EXPECT_EQ(panel.Server(), nullptr);
  EXPECT_FALSE(requests::StoredRequestsOn());
  EXPECT_EQ(Exchange(port, Http(port, "GET", "/")).status, 0);
}

}  // namespace
