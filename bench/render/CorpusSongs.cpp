/*
 * Measures songs by length and note density as they open for playing, and ranks a folder tree's
 * MIDI and karaoke files by density, unplayable ones dropping out because their length stays 0.
 */
#include "bench/render/CorpusSongs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "session/SongOpen.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"

Song MeasureSong(const std::string& path) {
  Song song{path};
  OpenedSong opened = OpenSongToPlay(path.c_str());
  if (!opened.song) return song;
  song.seconds = TempoMap(*opened.song).EndNs() / 1e9;
  int64_t noteOns = 0;
  for (int16_t t = 0; t < opened.song->GetNumTracks(); ++t) {
    const IndTrack* track = opened.song->GetTrack(t);
    if (!track) continue;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      // Adds 1 for a note-on with a velocity above 0; a velocity of 0 is a note-off in MIDI and is
      // left out.
      noteOns += (e.mStatus & 0xF0) == 0x90 && e.mDataLen >= 2 && e.DataPtr()[1] != 0;
    }
  }
  // A song of no length keeps density 0 instead of dividing by zero; 600 note-ons in 120 s give 5.
  if (song.seconds > 0) song.noteOnsPerSecond = noteOns / song.seconds;
  return song;
}

std::vector<Song> SongsOfCorpus(const std::string& dir) {
  std::vector<Song> songs;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".mid" && ext != ".midi" && ext != ".kar") continue;
    Song song = MeasureSong(entry.path().string());
    if (song.seconds >= kMinSongSeconds) songs.push_back(song);
  }
  std::sort(songs.begin(), songs.end(),
            [](const Song& a, const Song& b) { return a.noteOnsPerSecond > b.noteOnsPerSecond; });
  return songs;
}
