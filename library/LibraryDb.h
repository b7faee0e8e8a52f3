#pragma once
// The song library's database: the folders, their songs with what each file
// says about itself, a full-text index over titles, artists, words and file
// names, and what the player remembers per song. SQLite; one LibraryDb per
// thread (the scanner has its own), all of them over one file in WAL mode so
// that searches never wait for a scan.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/SongFacts.h"

struct sqlite3;
struct sqlite3_stmt;

/// A database error, in words; the scanner and the windows show it.
class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A song as a search lists it.
struct LibrarySong {
  int64_t id = 0;
  std::string path;  // bytes, as the file system has them
  std::string title, artist, language;
  int64_t lengthMs = 0;
  int32_t wordCount = 0;
  bool missing = false;  // its folder is not there now
};

struct SearchFilter {
  bool wordsOnly = false;
  std::string language;  // "" for all
  int limit = 200;
};

/// What the player remembers of a song, by path.
struct SongMemory {
  std::string encoding;            // the lyrics encoding chosen; "" when none was
  std::optional<int32_t> key;      // the last key shift, in semitones
  std::optional<int32_t> tempo;    // the last tempo, in percent
  std::optional<bool> guide;       // whether the melody was heard; none when never switched
};

/// A song a singer sang, with the key and tempo they sang it at.
struct SungSong {
  int64_t id = 0;
  std::string singer;  // UTF-8
  std::string path;    // bytes, as the file system has them
  std::string title;   // as the queue showed it, UTF-8
  int64_t sungAt = 0;  // seconds since 1970
  int32_t key = 0;     // semitones
  int32_t tempo = 100; // percent
};

/// What the scanner knows of a song already stored.
struct StoredStamp {
  int64_t id;
  int64_t size;
  int64_t mtimeNs;
  bool missing;
};

class LibraryDb {
 public:
  static constexpr int kSchemaVersion = 3;  // 2: song_loudness, song_memory.guide; 3: singer_history

  /// How the database could be opened, with what the user is told.
  struct Opened {
    std::unique_ptr<LibraryDb> db;  // nil when it cannot be used at all
    std::string notice;             // "" when all is well
  };
  /// Opens (making it and its folder when needed) the database at path. A
  /// damaged one is moved aside to "path.damaged-DATE" and a new one made; one
  /// locked by another player is opened read-only; one of a newer schema is
  /// left alone (no db). Each of these is said in notice.
  static Opened Open(const std::string& path);

  ~LibraryDb();
  LibraryDb(const LibraryDb&) = delete;
  LibraryDb& operator=(const LibraryDb&) = delete;

  const std::string& Path() const { return mPath; }
  bool ReadOnly() const { return mReadOnly; }

  // Folders, as the user added them (paths in bytes).
  std::vector<std::string> Folders();
  /// Adds folder (no effect when there); false when read-only.
  bool AddFolder(const std::string& folder);
  /// Removes folder and its songs.
  bool RemoveFolder(const std::string& folder);
  /// Marks folder's songs missing (or back).
  void SetFolderMissing(const std::string& folder, bool missing);

  // The scanner's writes; each batch between Begin and Commit is one transaction.
  void Begin();
  void Commit();
  void Rollback();
  std::unordered_map<std::string, StoredStamp> Stamps(const std::string& folder);
  /// Inserts or replaces the song at path.
  void PutSong(const std::string& folder, const std::string& path, int64_t size, int64_t mtimeNs,
               const SongFacts& facts);
  void RemoveSong(int64_t id);
  void SetSongMissing(int64_t id, bool missing);

  // Queries.
  /// The songs whose title, artist, words or file name hold every word of
  /// words (in any order, each a prefix from its second letter; case and
  /// accents folded), best first: title and artist, then words, then file
  /// name. Empty words: none.
  std::vector<LibrarySong> Find(const std::string& words, const SearchFilter& filter = {});
  /// A song picked at random among those the filter lets through.
  std::optional<LibrarySong> RandomSong(const SearchFilter& filter = {});
  /// The song of that id; none when the library has no such song.
  std::optional<LibrarySong> SongById(int64_t id);
  int64_t SongCount();
  int64_t SongsWithWords();
  /// The languages of the songs, commonest first.
  std::vector<std::string> Languages();

  // Per-song memory, for any song (in the library or not).
  SongMemory Memory(const std::string& path);
  void RememberEncoding(const std::string& path, const std::string& encoding);
  void RememberKeyAndTempo(const std::string& path, int32_t key, int32_t tempo);
  /// A song's integrated loudness as measured when the file had this size,
  /// modification time and content hash (-inf: silent); nullopt when it was
  /// not, or the file was different then.
  std::optional<double> Loudness(const std::string& path, int64_t size, int64_t mtimeNs, const std::string& hash);
  void RememberLoudness(const std::string& path, int64_t size, int64_t mtimeNs, const std::string& hash,
                        double lufs);
  void RememberGuide(const std::string& path, bool on);
  // The singers' history, kept across evenings.
  /// Adds a song sung; returns its id (0 when read-only).
  int64_t AddSung(const SungSong& sung);
  /// The key and tempo the song of that id was sung at, as changed while it played.
  void SetSungKeyAndTempo(int64_t id, int32_t key, int32_t tempo);
  /// The last time singer sang the song at path; none when never.
  std::optional<SungSong> LastSung(const std::string& singer, const std::string& path);
  /// The songs sung, the latest first, at most limit of them.
  std::vector<SungSong> History(int limit = 1000);

  /// A setting of the library's own (what was taken over from elsewhere).
  std::optional<std::string> Setting(const std::string& name);
  void SetSetting(const std::string& name, const std::string& value);

 private:
  LibraryDb(sqlite3* db, std::string path, bool readOnly);
  sqlite3_stmt* Prepared(const char* sql);
  void Exec(const char* sql);
  int64_t FolderId(const std::string& folder);

  sqlite3* mDb;
  std::string mPath;
  bool mReadOnly;
  std::unordered_map<const char*, sqlite3_stmt*> mStatements;  // by their SQL text's address
};

/// The FTS5 query for what a user typed: each word's letters and digits as
/// terms that must all match, each a prefix when two letters or longer; ""
/// when nothing is left to look for.
std::string FtsQuery(const std::string& words);
