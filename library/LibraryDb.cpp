/*
 * Keeps the song library in one SQLite file: folders, songs with a full-text index, what is
 * remembered for each path, each singer's history and the settings. Open makes or upgrades the
 * schema, sets a damaged file aside and falls back to read-only when the write lock is held
 * elsewhere. The methods take a cached statement from Prepared, bind its values, and run it
 * through a Step, which resets it afterwards; Guarded turns database failures into LibraryError.
 * Begin, Commit and Rollback let a caller join many writes in one transaction.
 */
#include "library/LibraryDb.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// How long SQLite keeps retrying a lock held by another connection before it gives up with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 2000;

// Paths are BLOBs because file names are bytes that need not be valid text. songs_fts holds only
// the index and reads its columns from songs, so the three triggers must keep the two in step; the
// 'delete' rows need the old values exactly, or stale words stay in the index. The update trigger
// names its columns, so changing only the missing flag leaves the index alone. song_memory is
// keyed by path, without a reference to songs, and so outlives the removal of a song.
const char* const kSchema = R"sql(
CREATE TABLE folders(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  missing INTEGER NOT NULL DEFAULT 0);
CREATE TABLE songs(
  id INTEGER PRIMARY KEY,
  folder INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
  path BLOB NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime INTEGER NOT NULL,
  title TEXT NOT NULL,
  artist TEXT NOT NULL,
  length_ms INTEGER NOT NULL,
  word_count INTEGER NOT NULL,
  words TEXT NOT NULL,
  encoding TEXT NOT NULL,
  language TEXT NOT NULL,
  format INTEGER NOT NULL,
  channels TEXT NOT NULL,
  filename TEXT NOT NULL,
  missing INTEGER NOT NULL DEFAULT 0);
CREATE INDEX songs_folder ON songs(folder);
CREATE VIRTUAL TABLE songs_fts USING fts5(
  title, artist, words, filename,
  content='songs', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2', prefix='2 3');
CREATE TRIGGER songs_added AFTER INSERT ON songs BEGIN
  INSERT INTO songs_fts(rowid, title, artist, words, filename)
  VALUES (new.id, new.title, new.artist, new.words, new.filename);
END;
CREATE TRIGGER songs_removed AFTER DELETE ON songs BEGIN
  INSERT INTO songs_fts(songs_fts, rowid, title, artist, words, filename)
  VALUES ('delete', old.id, old.title, old.artist, old.words, old.filename);
END;
CREATE TRIGGER songs_changed AFTER UPDATE OF title, artist, words, filename ON songs BEGIN
  INSERT INTO songs_fts(songs_fts, rowid, title, artist, words, filename)
  VALUES ('delete', old.id, old.title, old.artist, old.words, old.filename);
  INSERT INTO songs_fts(rowid, title, artist, words, filename)
  VALUES (new.id, new.title, new.artist, new.words, new.filename);
END;
CREATE TABLE song_memory(
  path BLOB PRIMARY KEY,
  encoding TEXT,
  key_shift INTEGER,
  tempo INTEGER,
  guide INTEGER);
CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// Added in version 2: a song's integrated loudness (NULL: silent) with the
// stamp of the file it was measured from.
constexpr const char* kLoudnessSchema = R"sql(
CREATE TABLE song_loudness(
  path BLOB PRIMARY KEY,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  hash TEXT NOT NULL,
  lufs REAL);
)sql";

// Added in version 3: the songs each singer sang, with their key and tempo.
constexpr const char* kHistorySchema = R"sql(
CREATE TABLE singer_history(
  id INTEGER PRIMARY KEY,
  singer TEXT NOT NULL,
  path BLOB NOT NULL,
  title TEXT NOT NULL,
  sung_at INTEGER NOT NULL,
  key_shift INTEGER NOT NULL,
  tempo INTEGER NOT NULL);
CREATE INDEX singer_history_song ON singer_history(singer, path);
)sql";

// Songs found in tiers: every word in the title or artist, ranked; then in
// those and the words; then anywhere (the file name). Only the first tier is
// ranked by bm25, which reads every match's sizes: the others come in index
// order and stop at the limit, so that a common prefix over the words of
// 100,000 songs costs no more than reading its list.
const char* const kFoundSongs =
    "SELECT s.id, s.path, s.title, s.artist, s.language, s.length_ms, s.word_count, s.missing "
    "FROM songs_fts JOIN songs s ON s.id = songs_fts.rowid "
    "WHERE songs_fts MATCH ?1 AND (?2 = 0 OR s.word_count > 0) AND (?3 = '' OR s.language = ?3) ";
// bm25 gives better matches smaller values, so ascending order puts the best first; equal ranks go
// by title. The two weights are for title and artist, the first columns of songs_fts.
const std::string kRankedTier = std::string(kFoundSongs) + "ORDER BY bm25(songs_fts, 10.0, 10.0), s.title LIMIT ?4";
const std::string kTier = std::string(kFoundSongs) + "LIMIT ?4";
// FTS5 column filters: put before a query in parentheses, they confine all of its terms to these
// columns.
constexpr const char* kNameColumns = "{title artist}";
constexpr const char* kTextColumns = "{title artist words}";

bool IsDamage(int code) {
  // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xFF is 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLock(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// An error of the database, with SQLite's words.
struct DbFailure {
  int code;
  std::string what;
};

// Throws DbFailure for anything but the three codes of success. The message is the connection's
// latest one, so call this before another operation on db replaces it.
void Check(sqlite3* db, int rc, const char* doing) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  throw DbFailure{rc, std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

void ExecOn(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

int UserVersion(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  Check(db, sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr), "reading the schema version");
  const int rc = sqlite3_step(st);
  const int version = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
  // Finalized before the check, since Check may throw and the statement would then stay open and
  // keep the connection from closing.
  sqlite3_finalize(st);
  Check(db, rc, "reading the schema version");
  return version;
}

/// Reads enough of every table to find a file that is no database, or whose
/// tables are broken, without reading it all.
void Probe(sqlite3* db) {
  // Opening alone does not read the file; this first query does, and so finds one that is no
  // database.
  ExecOn(db, "SELECT count(*) FROM sqlite_schema");
  // A new file has version 0 and no tables yet, so the queries below would fail on it.
  if (UserVersion(db) > 0) {
    ExecOn(db, "SELECT max(id) FROM songs; SELECT max(id) FROM folders; SELECT count(*) FROM song_memory");
    // A prefix search goes through the full-text index itself, which the queries above do not
    // touch.
    ExecOn(db, "SELECT rowid FROM songs_fts WHERE songs_fts MATCH 'a*' LIMIT 1");
  }
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

void MakeFolders(const std::string& path) {
  // For "/a/b/songs.db" this makes "/a" and "/a/b"; the search starts at 1 to skip the root's
  // slash. Results are ignored: a folder that exists is the usual case, and a real failure shows
  // when the file is opened.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}

void Bind(sqlite3_stmt* st, int i, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed.
  sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
// For the path columns. SQLite never takes a text value as equal to a blob, so a path bound with
// Bind would match no row.
void BindBlob(sqlite3_stmt* st, int i, const std::string& bytes) {
  sqlite3_bind_blob(st, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}
std::string Text(sqlite3_stmt* st, int i) {
  // The blob is asked for before its size, the order SQLite recommends. It is null for NULL and
  // for zero length, and both become an empty string.
  const void* p = sqlite3_column_blob(st, i);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

/// Runs a prepared statement to its end, resetting it for the next use.
class Step {
 public:
  // Borrows both pointers. Column values must be read while the Step lives, because its end resets
  // the statement.
  Step(sqlite3* db, sqlite3_stmt* st) : mDb(db), mSt(st) {}
  ~Step() {
    // Statements are cached and shared: without the reset a finished or abandoned read would hold
    // its lock and the next bind would fail, and without the clearing old values would carry over
    // into the next use.
    sqlite3_reset(mSt);
    sqlite3_clear_bindings(mSt);
  }
  // True while there is a row to read, false at the end. A write is run by one call, which returns
  // false; an error throws, and the destructor still resets.
  bool Row() {
    const int rc = sqlite3_step(mSt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Check(mDb, rc, sqlite3_sql(mSt));
    return false;
  }

 private:
  sqlite3* mDb;
  sqlite3_stmt* mSt;
};

// Reads by position: the SELECT lists in kFoundSongs, RandomSong and SongById must keep this order
// of columns.
LibrarySong SongRow(sqlite3_stmt* st) {
  LibrarySong s;
  s.id = sqlite3_column_int64(st, 0);
  s.path = Text(st, 1);
  s.title = Text(st, 2);
  s.artist = Text(st, 3);
  s.language = Text(st, 4);
  s.lengthMs = sqlite3_column_int64(st, 5);
  s.wordCount = sqlite3_column_int(st, 6);
  s.missing = sqlite3_column_int(st, 7) != 0;
  return s;
}

enum class Attempt { kOpened, kDamaged, kLocked, kNewer, kFailed };

// db is set only with kOpened, and then belongs to the caller; version is set only with kNewer.
struct AttemptResult {
  Attempt attempt;
  sqlite3* db = nullptr;
  std::string what;
  int version = 0;
};

// Opens the file, tests it and, unless readOnly, brings its schema up to date. SQLite's failures
// come back as an Attempt, not as exceptions, so that Open can choose what to try next.
AttemptResult TryOpen(const std::string& path, bool readOnly) {
  sqlite3* db = nullptr;
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand out a connection even when opening fails: its message is copied first, then
    // it is closed. Closing null does nothing.
    AttemptResult r{IsDamage(rc) ? Attempt::kDamaged : Attempt::kFailed, nullptr, db ? sqlite3_errmsg(db) : ""};
    sqlite3_close(db);
    return r;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  try {
    // A search reads pages all over the index: they stay in a larger cache.
    ExecOn(db, "PRAGMA cache_size=-16384");
    Probe(db);
    const int version = UserVersion(db);
    // Tested before the journal mode or the schema is touched, so that a newer file is not written
    // to.
    if (version > LibraryDb::kSchemaVersion) {
      sqlite3_close(db);
      return {Attempt::kNewer, nullptr, {}, version};
    }
    if (!readOnly) {
      // With a write-ahead log, readers can go on while another connection writes.
      ExecOn(db, "PRAGMA journal_mode=WAL");
      // SQLite leaves foreign keys off by default and sets them per connection; without them,
      // removing a folder would leave its songs behind.
      ExecOn(db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON");
      if (version < LibraryDb::kSchemaVersion) {
        ExecOn(db, "BEGIN IMMEDIATE");
        try {
          // Read again under the write lock: another player may have done it.
          const int now = UserVersion(db);
          if (now == 0) ExecOn(db, kSchema);
          // Version 1 had no memory of the guide and no loudness; its songs keep what they had.
          if (now == 1) ExecOn(db, "ALTER TABLE song_memory ADD COLUMN guide INTEGER");
          // The steps add up: from version 0 come the base schema, loudness and history; from 1
          // the guide column, loudness and history; from 2 history alone. The base schema already
          // has the guide column, so version 0 skips the ALTER.
          if (now < 2) ExecOn(db, kLoudnessSchema);
          if (now < 3) ExecOn(db, kHistorySchema);
          if (now < LibraryDb::kSchemaVersion)
            ExecOn(db, ("PRAGMA user_version=" + std::to_string(LibraryDb::kSchemaVersion)).c_str());
          ExecOn(db, "COMMIT");
        } catch (...) {
          // Called directly, not through ExecOn, so that a failing rollback cannot replace the
          // error being passed on.
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
          throw;
        }
      } else {
        // Another player that holds the write lock for longer than the busy
        // timeout makes this one a reader.
        ExecOn(db, "BEGIN IMMEDIATE; COMMIT");
      }
    }
    return {Attempt::kOpened, db, {}};
  } catch (const DbFailure& f) {
    sqlite3_close(db);
    if (IsDamage(f.code)) return {Attempt::kDamaged, nullptr, f.what};
    // A file that refuses writes counts as locked too, so that Open tries it again read-only.
    if (IsLock(f.code) || (f.code & 0xFF) == SQLITE_READONLY) return {Attempt::kLocked, nullptr, f.what};
    return {Attempt::kFailed, nullptr, f.what};
  }
}

}  // namespace

// Returns the library with a notice for the user, empty when there is nothing to tell, or null
// with the reason. Damage is dealt with first, since the fresh file made then can itself turn out
// locked or fail, and goes through the checks below like any other.
LibraryDb::Opened LibraryDb::Open(const std::string& path) {
  MakeFolders(path);
  AttemptResult r = TryOpen(path, false);
  std::string notice;
  if (r.attempt == Attempt::kDamaged) {
    const std::string aside = path + ".damaged-" + Today();
    if (std::rename(path.c_str(), aside.c_str()) != 0)
      return {nullptr, "The song library \"" + path + "\" is damaged and cannot be moved aside: " +
                           std::strerror(errno) + "."};
    // The journal of the damaged file belongs to it, not to the new one.
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    // The -shm file is only an index of the log, which SQLite builds again when needed, so it is
    // not worth keeping.
    std::remove((path + "-shm").c_str());
    notice = "The song library was damaged (" + r.what + "); it was moved aside to \"" + aside +
             "\" and a new, empty one was made. Add your folders again to find your songs.";
    r = TryOpen(path, false);
  }
  if (r.attempt == Attempt::kLocked) {
    // When the read-only attempt fails as well, its result replaces the first one and is reported
    // by the checks below.
    r = TryOpen(path, true);
    if (r.attempt == Attempt::kOpened)
      return {std::unique_ptr<LibraryDb>(new LibraryDb(r.db, path, true)),
              "The song library is in use by another player: it is open read-only, and changes to it are not kept."};
  }
  if (r.attempt == Attempt::kNewer)
    return {nullptr, "The song library \"" + path + "\" was written by a newer version of the player (version " +
                         std::to_string(r.version) + "; this one reads up to version " +
                         std::to_string(kSchemaVersion) + "). It was left as it is."};
  if (r.attempt != Attempt::kOpened)
    return {nullptr, "The song library \"" + path + "\" cannot be opened: " + r.what + "."};
  return {std::unique_ptr<LibraryDb>(new LibraryDb(r.db, path, false)), notice};
}

// Takes over db, which the destructor closes.
LibraryDb::LibraryDb(sqlite3* db, std::string path, bool readOnly)
    : mDb(db), mPath(std::move(path)), mReadOnly(readOnly) {}

LibraryDb::~LibraryDb() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (auto& [sql, st] : mStatements) sqlite3_finalize(st);
  sqlite3_close(mDb);
}

// Prepares a statement on first use and keeps it until the destructor. The same SQL gives the same
// statement, so it must not be started again while a Step is still reading from it.
sqlite3_stmt* LibraryDb::Prepared(const char* sql) {
  auto it = mStatements.find(sql);
  if (it != mStatements.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  // The flag tells SQLite that the statement will be kept for long and used often.
  const int rc = sqlite3_prepare_v3(mDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) throw LibraryError(std::string("The song library cannot be read: ") + sqlite3_errmsg(mDb));
  mStatements.emplace(sql, st);
  return st;
}

void LibraryDb::Exec(const char* sql) {
  if (sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw LibraryError(std::string("The song library cannot be written: ") + sqlite3_errmsg(mDb));
}

namespace {
/// Runs fn, turning a database failure into a LibraryError.
template <class Fn>
auto Guarded(Fn fn) -> decltype(fn()) {
  try {
    // Only DbFailure is turned into another type: a LibraryError from Prepared or FolderId passes
    // through as it is.
    return fn();
  } catch (const DbFailure& f) {
    throw LibraryError("The song library: " + f.what);
  }
}
}  // namespace

std::vector<std::string> LibraryDb::Folders() {
  return Guarded([&] {
    std::vector<std::string> folders;
    sqlite3_stmt* st = Prepared("SELECT path FROM folders ORDER BY path");
    for (Step s(mDb, st); s.Row();) folders.push_back(Text(st, 0));
    return folders;
  });
}

// False only when the library is read-only. A folder already present keeps its row and id, and the
// answer is still true.
bool LibraryDb::AddFolder(const std::string& folder) {
  if (mReadOnly) return false;
  return Guarded([&] {
    sqlite3_stmt* st = Prepared("INSERT OR IGNORE INTO folders(path) VALUES (?1)");
    BindBlob(st, 1, folder);
    Step(mDb, st).Row();
    return true;
  });
}

bool LibraryDb::RemoveFolder(const std::string& folder) {
  if (mReadOnly) return false;
  return Guarded([&] {
    // The foreign key removes the folder's songs with it, and their delete trigger clears the
    // index. Memory, loudness and history have no link to folders and stay. An unknown folder
    // removes nothing and still gives true.
    sqlite3_stmt* st = Prepared("DELETE FROM folders WHERE path = ?1");
    BindBlob(st, 1, folder);
    Step(mDb, st).Row();
    return true;
  });
}

// Throws LibraryError for an unknown folder, so the callers need not test the id. It is called
// inside their Guarded blocks, which also cover its own database failures.
int64_t LibraryDb::FolderId(const std::string& folder) {
  sqlite3_stmt* st = Prepared("SELECT id FROM folders WHERE path = ?1");
  BindBlob(st, 1, folder);
  Step s(mDb, st);
  if (!s.Row()) throw LibraryError("The folder \"" + DisplayPath(folder) + "\" is not in the song library.");
  return sqlite3_column_int64(st, 0);
}

// Marks the folder and all its songs. Like the other methods that record a scan, it does not test
// mReadOnly: on a read-only library the write fails with a LibraryError.
void LibraryDb::SetFolderMissing(const std::string& folder, bool missing) {
  Guarded([&] {
    const int64_t id = FolderId(folder);
    sqlite3_stmt* st = Prepared("UPDATE folders SET missing = ?2 WHERE id = ?1");
    sqlite3_bind_int64(st, 1, id);
    sqlite3_bind_int(st, 2, missing);
    Step(mDb, st).Row();
    // The last condition leaves alone the songs that already have this value, which saves writing
    // their rows again.
    sqlite3_stmt* songs = Prepared("UPDATE songs SET missing = ?2 WHERE folder = ?1 AND missing != ?2");
    sqlite3_bind_int64(songs, 1, id);
    sqlite3_bind_int(songs, 2, missing);
    Step(mDb, songs).Row();
  });
}

// Takes the write lock at once, so that waiting for another player happens here and not halfway
// through the writes. Transactions do not nest: a second Begin before Commit or Rollback throws.
void LibraryDb::Begin() { Exec("BEGIN IMMEDIATE"); }
void LibraryDb::Commit() { Exec("COMMIT"); }
// Errors are ignored, as SQLite may already have rolled back by itself after a failure.
void LibraryDb::Rollback() { sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr); }

// The stored size and time of each song of the folder, by path, for comparison with the files on
// disk. Throws when the folder is unknown.
std::unordered_map<std::string, StoredStamp> LibraryDb::Stamps(const std::string& folder) {
  return Guarded([&] {
    std::unordered_map<std::string, StoredStamp> stamps;
    sqlite3_stmt* st = Prepared("SELECT path, id, size, mtime, missing FROM songs WHERE folder = ?1");
    sqlite3_bind_int64(st, 1, FolderId(folder));
    for (Step s(mDb, st); s.Row();)
      stamps.emplace(Text(st, 0), StoredStamp{sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                                              sqlite3_column_int64(st, 3), sqlite3_column_int(st, 4) != 0});
    return stamps;
  });
}

void LibraryDb::PutSong(const std::string& folder, const std::string& path, int64_t size, int64_t mtimeNs,
                        const SongFacts& f) {
  Guarded([&] {
    // A path already known is updated in place and keeps its id, where INSERT OR REPLACE would
    // delete the row and give it a new one. The song also moves to the folder given and is no
    // longer missing.
    sqlite3_stmt* st = Prepared(
        "INSERT INTO songs(folder, path, size, mtime, title, artist, length_ms, word_count, words, encoding, "
        "language, format, channels, filename, missing) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0) "
        "ON CONFLICT(path) DO UPDATE SET folder = excluded.folder, size = excluded.size, mtime = excluded.mtime, "
        "title = excluded.title, artist = excluded.artist, length_ms = excluded.length_ms, "
        "word_count = excluded.word_count, words = excluded.words, encoding = excluded.encoding, "
        "language = excluded.language, format = excluded.format, channels = excluded.channels, "
        "filename = excluded.filename, missing = 0");
    sqlite3_bind_int64(st, 1, FolderId(folder));
    BindBlob(st, 2, path);
    sqlite3_bind_int64(st, 3, size);
    sqlite3_bind_int64(st, 4, mtimeNs);
    Bind(st, 5, f.title);
    Bind(st, 6, f.artist);
    sqlite3_bind_int64(st, 7, f.lengthMs);
    sqlite3_bind_int(st, 8, f.wordCount);
    Bind(st, 9, f.words);
    Bind(st, 10, f.encoding);
    Bind(st, 11, f.language);
    sqlite3_bind_int(st, 12, f.format);
    Bind(st, 13, f.channels);
    // The index needs text, so the file name is stored in its display form, beside the exact bytes
    // of the path.
    Bind(st, 14, DisplayFileName(path));
    Step(mDb, st).Row();
  });
}

void LibraryDb::RemoveSong(int64_t id) {
  Guarded([&] {
    // An id that is not there removes nothing and is no error. The delete trigger takes the song
    // out of the index.
    sqlite3_stmt* st = Prepared("DELETE FROM songs WHERE id = ?1");
    sqlite3_bind_int64(st, 1, id);
    Step(mDb, st).Row();
  });
}

void LibraryDb::SetSongMissing(int64_t id, bool missing) {
  Guarded([&] {
    sqlite3_stmt* st = Prepared("UPDATE songs SET missing = ?2 WHERE id = ?1");
    sqlite3_bind_int64(st, 1, id);
    sqlite3_bind_int(st, 2, missing);
    Step(mDb, st).Row();
  });
}

// Searches in three tiers, best first, until the limit is filled. Missing songs are found too,
// with their flag set. An empty language means any.
std::vector<LibrarySong> LibraryDb::Find(const std::string& words, const SearchFilter& filter) {
  const std::string terms = FtsQuery(words);
  // An empty MATCH is a syntax error in FTS5, and SQLite reads a negative LIMIT as no limit.
  if (terms.empty() || filter.limit <= 0) return {};
  const std::string inNames = std::string(kNameColumns) + " : (" + terms + ")";
  const std::string inText = std::string(kTextColumns) + " : (" + terms + ")";
  // Each tier excludes what the one before it matches, so no song comes twice. For a search of two
  // words, a song with both in its title is in the first, one with a word in the title and the
  // other in the lyrics in the second, and one that needs its file name in the third.
  const struct {
    const char* sql;
    std::string match;
  } tiers[] = {
      {kRankedTier.c_str(), inNames},
      {kTier.c_str(), "(" + inText + ") NOT (" + inNames + ")"},
      {kTier.c_str(), "(" + terms + ") NOT (" + inText + ")"},
  };
  return Guarded([&] {
    std::vector<LibrarySong> songs;
    for (const auto& tier : tiers) {
      const size_t before = songs.size();
      if (before >= static_cast<size_t>(filter.limit)) break;
      sqlite3_stmt* st = Prepared(tier.sql);
      Bind(st, 1, tier.match);
      sqlite3_bind_int(st, 2, filter.wordsOnly);
      Bind(st, 3, filter.language);
      // Only the places left are asked for: with a limit of 50 and 30 songs from the first tier,
      // the second may add 20.
      sqlite3_bind_int(st, 4, filter.limit - static_cast<int>(before));
      for (Step s(mDb, st); s.Row();) songs.push_back(SongRow(st));
      // Within an unranked tier, in the order of their titles.
      if (tier.sql != kRankedTier.c_str())
        std::sort(songs.begin() + static_cast<std::ptrdiff_t>(before), songs.end(),
                  [](const LibrarySong& a, const LibrarySong& b) { return a.title < b.title; });
    }
    return songs;
  });
}

// Picks among the songs that are not missing and pass the filter, each about equally likely; none
// when there are none. The limit of the filter is not used.
std::optional<LibrarySong> LibraryDb::RandomSong(const SearchFilter& filter) {
  return Guarded([&]() -> std::optional<LibrarySong> {
    // A random offset among the matching rows: no sort of the whole table.
    sqlite3_stmt* count = Prepared(
        "SELECT count(*) FROM songs WHERE missing = 0 AND (?1 = 0 OR word_count > 0) AND (?2 = '' OR language = ?2)");
    sqlite3_bind_int(count, 1, filter.wordsOnly);
    Bind(count, 2, filter.language);
    int64_t n = 0;
    if (Step s(mDb, count); s.Row()) n = sqlite3_column_int64(count, 0);
    // Also keeps the remainder below from dividing by zero.
    if (n == 0) return std::nullopt;
    sqlite3_uint64 r = 0;
    sqlite3_randomness(sizeof r, &r);
    sqlite3_stmt* st = Prepared(
        "SELECT id, path, title, artist, language, length_ms, word_count, missing FROM songs "
        "WHERE missing = 0 AND (?1 = 0 OR word_count > 0) AND (?2 = '' OR language = ?2) LIMIT 1 OFFSET ?3");
    sqlite3_bind_int(st, 1, filter.wordsOnly);
    Bind(st, 2, filter.language);
    // The remainder is a valid offset from 0 to n - 1: with 5 songs and a random 17 it is 2. Both
    // queries must keep the same conditions, or the count would not fit the rows.
    sqlite3_bind_int64(st, 3, static_cast<int64_t>(r % static_cast<sqlite3_uint64>(n)));
    Step s(mDb, st);
    // Another player may have removed songs between the two queries, leaving the offset past the
    // end.
    if (!s.Row()) return std::nullopt;
    return SongRow(st);
  });
}

std::optional<LibrarySong> LibraryDb::SongById(int64_t id) {
  return Guarded([&]() -> std::optional<LibrarySong> {
    sqlite3_stmt* st = Prepared(
        "SELECT id, path, title, artist, language, length_ms, word_count, missing FROM songs WHERE id = ?1");
    sqlite3_bind_int64(st, 1, id);
    Step s(mDb, st);
    if (!s.Row()) return std::nullopt;
    return SongRow(st);
  });
}

int64_t LibraryDb::SongCount() {
  return Guarded([&] {
    // Missing songs are counted too.
    sqlite3_stmt* st = Prepared("SELECT count(*) FROM songs");
    Step s(mDb, st);
    return s.Row() ? sqlite3_column_int64(st, 0) : 0;
  });
}

int64_t LibraryDb::SongsWithWords() {
  return Guarded([&] {
    sqlite3_stmt* st = Prepared("SELECT count(*) FROM songs WHERE word_count > 0");
    Step s(mDb, st);
    return s.Row() ? sqlite3_column_int64(st, 0) : 0;
  });
}

std::vector<std::string> LibraryDb::Languages() {
  return Guarded([&] {
    std::vector<std::string> languages;
    sqlite3_stmt* st =
        Prepared("SELECT language FROM songs WHERE language != '' GROUP BY language ORDER BY count(*) DESC");
    for (Step s(mDb, st); s.Row();) languages.push_back(Text(st, 0));
    return languages;
  });
}

// What is remembered for the file at path; without a row, SongMemory keeps its defaults.
SongMemory LibraryDb::Memory(const std::string& path) {
  return Guarded([&] {
    SongMemory memory;
    sqlite3_stmt* st = Prepared("SELECT encoding, key_shift, tempo, guide FROM song_memory WHERE path = ?1");
    BindBlob(st, 1, path);
    if (Step s(mDb, st); s.Row()) {
      memory.encoding = Text(st, 0);
      // Each Remember method fills only its own columns, so the others may be NULL. SQLite reads
      // NULL as 0, which would pass for a remembered value, hence the test of the type.
      if (sqlite3_column_type(st, 1) != SQLITE_NULL) memory.key = sqlite3_column_int(st, 1);
      if (sqlite3_column_type(st, 2) != SQLITE_NULL) memory.tempo = sqlite3_column_int(st, 2);
      if (sqlite3_column_type(st, 3) != SQLITE_NULL) memory.guide = sqlite3_column_int(st, 3) != 0;
    }
    return memory;
  });
}

void LibraryDb::RememberEncoding(const std::string& path, const std::string& encoding) {
  if (mReadOnly) return;
  Guarded([&] {
    // An empty encoding is stored as NULL, which forgets the choice. On a known path only this
    // column changes, so key, tempo and guide stay.
    sqlite3_stmt* st = Prepared(
        "INSERT INTO song_memory(path, encoding) VALUES (?1, nullif(?2, '')) "
        "ON CONFLICT(path) DO UPDATE SET encoding = excluded.encoding");
    BindBlob(st, 1, path);
    Bind(st, 2, encoding);
    Step(mDb, st).Row();
  });
}

void LibraryDb::RememberKeyAndTempo(const std::string& path, int32_t key, int32_t tempo) {
  if (mReadOnly) return;
  Guarded([&] {
    // Key and tempo are written together; encoding and guide are left as they were.
    sqlite3_stmt* st = Prepared(
        "INSERT INTO song_memory(path, key_shift, tempo) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(path) DO UPDATE SET key_shift = excluded.key_shift, tempo = excluded.tempo");
    BindBlob(st, 1, path);
    sqlite3_bind_int(st, 2, key);
    sqlite3_bind_int(st, 3, tempo);
    Step(mDb, st).Row();
  });
}

// Has three answers: nothing when this state of the file was not measured, minus infinity when it
// was found silent, else the loudness. Size, time and hash must all match, so a changed file is
// measured afresh.
std::optional<double> LibraryDb::Loudness(const std::string& path, int64_t size, int64_t mtimeNs,
                                          const std::string& hash) {
  return Guarded([&]() -> std::optional<double> {
    sqlite3_stmt* st = Prepared(
        "SELECT lufs FROM song_loudness WHERE path = ?1 AND size = ?2 AND mtime_ns = ?3 AND hash = ?4");
    BindBlob(st, 1, path);
    sqlite3_bind_int64(st, 2, size);
    sqlite3_bind_int64(st, 3, mtimeNs);
    Bind(st, 4, hash);
    Step s(mDb, st);
    if (!s.Row()) return std::nullopt;
    if (sqlite3_column_type(st, 0) == SQLITE_NULL) return -std::numeric_limits<double>::infinity();
    return sqlite3_column_double(st, 0);
  });
}

void LibraryDb::RememberLoudness(const std::string& path, int64_t size, int64_t mtimeNs,
                                 const std::string& hash, double lufs) {
  if (mReadOnly) return;
  Guarded([&] {
    // One row for each path: a new measurement replaces the one of the file's earlier state.
    sqlite3_stmt* st = Prepared("INSERT OR REPLACE INTO song_loudness(path, size, mtime_ns, hash, lufs) "
                                "VALUES (?1, ?2, ?3, ?4, ?5)");
    BindBlob(st, 1, path);
    sqlite3_bind_int64(st, 2, size);
    sqlite3_bind_int64(st, 3, mtimeNs);
    Bind(st, 4, hash);
    // Minus infinity, the loudness of silence, is stored as NULL, which Loudness turns back.
    if (std::isfinite(lufs))
      sqlite3_bind_double(st, 5, lufs);
    else
      sqlite3_bind_null(st, 5);
    Step(mDb, st).Row();
  });
}

void LibraryDb::RememberGuide(const std::string& path, bool on) {
  if (mReadOnly) return;
  Guarded([&] {
    sqlite3_stmt* st = Prepared(
        "INSERT INTO song_memory(path, guide) VALUES (?1, ?2) "
        "ON CONFLICT(path) DO UPDATE SET guide = excluded.guide");
    BindBlob(st, 1, path);
    sqlite3_bind_int(st, 2, on ? 1 : 0);
    Step(mDb, st).Row();
  });
}

// Adds a row for each performance, also when the singer sang the song before, and returns its id
// for SetSungKeyAndTempo. Returns 0 when read-only, where nothing is stored.
int64_t LibraryDb::AddSung(const SungSong& sung) {
  if (mReadOnly) return 0;
  return Guarded([&] {
    sqlite3_stmt* st = Prepared(
        "INSERT INTO singer_history(singer, path, title, sung_at, key_shift, tempo) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Bind(st, 1, sung.singer);
    BindBlob(st, 2, sung.path);
    Bind(st, 3, sung.title);
    sqlite3_bind_int64(st, 4, sung.sungAt);
    sqlite3_bind_int(st, 5, sung.key);
    sqlite3_bind_int(st, 6, sung.tempo);
    Step(mDb, st).Row();
    return static_cast<int64_t>(sqlite3_last_insert_rowid(mDb));
  });
}

// Changes the entry AddSung made, for a key or tempo altered later. An unknown id changes nothing.
void LibraryDb::SetSungKeyAndTempo(int64_t id, int32_t key, int32_t tempo) {
  if (mReadOnly) return;
  Guarded([&] {
    sqlite3_stmt* st = Prepared("UPDATE singer_history SET key_shift = ?2, tempo = ?3 WHERE id = ?1");
    sqlite3_bind_int64(st, 1, id);
    sqlite3_bind_int(st, 2, key);
    sqlite3_bind_int(st, 3, tempo);
    Step(mDb, st).Row();
  });
}

namespace {
constexpr const char* kSungColumns = "SELECT id, singer, path, title, sung_at, key_shift, tempo FROM singer_history ";

// Reads by position, in the order of kSungColumns: change the two together.
SungSong SungRow(sqlite3_stmt* st) {
  SungSong sung;
  sung.id = sqlite3_column_int64(st, 0);
  sung.singer = Text(st, 1);
  sung.path = Text(st, 2);
  sung.title = Text(st, 3);
  sung.sungAt = sqlite3_column_int64(st, 4);
  sung.key = sqlite3_column_int(st, 5);
  sung.tempo = sqlite3_column_int(st, 6);
  return sung;
}

// The latest is the entry added last, by id, whatever its sung_at says.
const std::string kLastSung = std::string(kSungColumns) + "WHERE singer = ?1 AND path = ?2 ORDER BY id DESC LIMIT 1";
const std::string kHistory = std::string(kSungColumns) + "ORDER BY id DESC LIMIT ?1";
}  // namespace

std::optional<SungSong> LibraryDb::LastSung(const std::string& singer, const std::string& path) {
  return Guarded([&]() -> std::optional<SungSong> {
    sqlite3_stmt* st = Prepared(kLastSung.c_str());
    Bind(st, 1, singer);
    BindBlob(st, 2, path);
    Step s(mDb, st);
    if (!s.Row()) return std::nullopt;
    return SungRow(st);
  });
}

// Newest first, over all singers. A limit of 0 gives none, a negative one all.
std::vector<SungSong> LibraryDb::History(int limit) {
  return Guarded([&] {
    std::vector<SungSong> history;
    sqlite3_stmt* st = Prepared(kHistory.c_str());
    sqlite3_bind_int(st, 1, limit);
    for (Step s(mDb, st); s.Row();) history.push_back(SungRow(st));
    return history;
  });
}

std::optional<std::string> LibraryDb::Setting(const std::string& name) {
  return Guarded([&]() -> std::optional<std::string> {
    sqlite3_stmt* st = Prepared("SELECT value FROM settings WHERE name = ?1");
    Bind(st, 1, name);
    Step s(mDb, st);
    // A setting never stored gives nothing, which differs from one stored as an empty string.
    if (!s.Row()) return std::nullopt;
    return Text(st, 0);
  });
}

void LibraryDb::SetSetting(const std::string& name, const std::string& value) {
  if (mReadOnly) return;
  Guarded([&] {
    sqlite3_stmt* st = Prepared("INSERT OR REPLACE INTO settings(name, value) VALUES (?1, ?2)");
    Bind(st, 1, name);
    Bind(st, 2, value);
    Step(mDb, st).Row();
  });
}

// Turns typed words into an FTS5 query that asks for all of them, in any order: Don't stop becomes
// "Don"* "t" "stop"*. Text without a letter or digit gives an empty string, which Find takes as
// nothing to search.
std::string FtsQuery(const std::string& words) {
  std::string query;
  std::string term;
  int letters = 0;
  auto flush = [&] {
    if (!term.empty()) {
      if (!query.empty()) query += ' ';
      // In quotes, words such as AND, OR and NOT are searched for and not read as operators. A
      // quote mark typed by the user separates terms, so it never gets inside one.
      query += '"' + term + '"';
      // From two characters on, a term also matches longer words, with the help of the index's
      // prefix lists; a single one must be a whole word, as its prefix would match far too much.
      if (letters >= 2) query += '*';
    }
    term.clear();
    letters = 0;
  };
  for (char c : words) {
    // isalnum is undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    // ASCII punctuation separates terms as the tokenizer does; any other
    // character belongs to a word, whatever its script.
    if (u >= 0x80 || std::isalnum(u)) {
      term += c;
      // Counts characters, not bytes, by skipping UTF-8 continuation bytes: é is 0xC3 0xA9, and
      // only 0xC3 counts, so é alone gets no star.
      if ((u & 0xC0) != 0x80) ++letters;
    } else {
      flush();
    }
  }
  // The last term has no separator after it to end it.
  flush();
  return query;
}
