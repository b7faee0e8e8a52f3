#pragma once
// M3U and M3U8 playlists: reading them into songs to play, writing a list of
// songs back. No Qt: the terminal player reads them too. A playlist only ever
// names files; nothing in one is run, expanded or fetched.
#include <string>
#include <string_view>
#include <vector>

namespace playlist {

/// One song of a playlist.
struct Entry {
  std::string path;   ///< as the system opens it (bytes of the system's encoding)
  std::string title;  ///< from #EXTINF, UTF-8; empty when the playlist gives none
  int seconds = -1;   ///< from #EXTINF; -1 when unknown (a length of 0 or less says nothing)
};

/// What a playlist held: the songs in order, and a note per line left out.
struct ReadResult {
  std::vector<Entry> entries;
  std::vector<std::string> notes;
};

/// True for a path ending in .m3u or .m3u8, in any case.
bool IsPlaylistPath(std::string_view path);

/// True for .m3u8 (UTF-8 throughout); .m3u is in the system's encoding.
bool IsUtf8Playlist(std::string_view path);

/// The system's character encoding (nl_langinfo), "UTF-8" when the locale is
/// unset or says nothing useful.
std::string SystemEncoding();

/// Reads a playlist's bytes. `folder` resolves relative paths; `utf8` is true
/// for .m3u8; `systemEncoding` is what a .m3u's text is in (a byte-order mark
/// makes it UTF-8 anyway). Lines that are web addresses, or name no regular
/// file, are skipped with a note naming the line.
ReadResult ParseM3u(std::string_view bytes, const std::string& folder, bool utf8,
                    const std::string& systemEncoding);

/// Reads the playlist file at `path` (the format by its extension); a
/// playlist that cannot be read gives no entries and one note.
ReadResult ReadM3u(const std::string& path, const std::string& systemEncoding = SystemEncoding());

/// The text of a playlist of `entries` to be saved at `path`: #EXTM3U, an
/// #EXTINF line for each song with a title or length, paths relative to the
/// playlist's folder where the song lies inside it.
std::string FormatM3u(const std::vector<Entry>& entries, const std::string& path,
                      const std::string& systemEncoding = SystemEncoding());

/// Writes FormatM3u's text to `path` as a whole: beside it under a temporary
/// name, flushed, then renamed over it (an existing playlist keeps its
/// permissions). Empty when saved; else the system's reason ("No space left
/// on device"), with the old playlist left as it was.
std::string WriteM3u(const std::vector<Entry>& entries, const std::string& path,
                     const std::string& systemEncoding = SystemEncoding());

}  // namespace playlist
