#pragma once
// The title and artist a song is listed under, from what its file says about
// itself, all texts already decoded to UTF-8.
#include <string>
#include <vector>

struct SongNameSources {
  std::vector<std::string> karTitles;   // the "@T" information lines, in order
  std::string firstTrackName;           // the name of track 0 (the song's name in format 1)
  std::vector<std::string> copyrights;  // the copyright texts of every track
  std::string fileName;                 // the file's name, without its folder
};

struct SongName {
  std::string title;   // never empty for a file with a name
  std::string artist;  // empty when nothing names one
};

/// Title: the first karaoke title with a letter, else a meaningful track-0
/// name (not "Untitled", "Track 1", an instrument's name...), else the file
/// name without its extension; site names and '_' cleaned out. A title "X by Y"
/// gives the artist Y. Artist: the next karaoke title that is not the
/// sequencer's credit, else the copyright text without its "(c) 1999", else
/// the left part of an "Artist - Title" file name.
SongName NameSong(const SongNameSources& sources);

/// text with '_' as spaces, site names ("www.x.com", "x.ru") and control
/// characters out, runs of spaces as one, no space or dash at either end.
std::string CleanedName(const std::string& text);
