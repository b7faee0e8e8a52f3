/*
 * Turns a song's tracks into karaoke records and the lyrics text they point into, both filled by
 * one builder call so that they agree. The chosen words come either from a fallback's syllables,
 * which return early with their own titles, or from a layer of the source track. UpdateKarTrack
 * wraps this for a song and stores the results back in it.
 */
#include "lyrics/SongLyricsBuilder.h"

#include <memory>
#include <vector>

#include "lyrics/KarTrackBuilder.h"
#include "lyrics/KarWordsChoice.h"
#include "lyrics/LyricsText.h"

SongLyrics BuildSongLyrics(const SongTracks& song, IndTrack* karTrack) {
  KarTrackBuilder builder;
  builder.SetDestTrack(karTrack);
  SongLyrics lyrics;
  lyrics.sourceTrack = song.mKarSourceTrack;
  const KarWords words = ChooseKarWords(song);
  lyrics.source = words.source;
  if (words.source == KarSource::kLyricEvents || words.source == KarSource::kTextEvents) {
    const std::vector<KarSyllable> syllables = FallbackSyllables(words.fallback, song.GetDivision());
    if (!syllables.empty()) {
      lyrics.sourceTrack = words.fallback.track;
      // The syllables hold no line feed to convert: the fallback has made each a mark.
      builder.BuildFromSyllables(syllables, &lyrics.text);
      SongTracks found = song;
      found.mKarSourceTrack = lyrics.sourceTrack;
      GetFallbackTitles(found, lyrics.titles);
      lyrics.hasTitles = true;
      lyrics.displayFormat = 1;
      return lyrics;
    }
    // No syllables came out: go on with words.layer, which ChooseKarWords fills with the rule's
    // layer even when it picks a fallback.
    lyrics.source = KarSource::kNone;
  }

  const int16_t format = song.GetFormat();
  // Format 1 keeps its words in the third track: without one there is no text.
  lyrics.loaded = format != 1 || FileTrackCount(song) >= 3;
  // Without text the records are still built; format 2, for example, is loaded but gets no text.
  const bool shown = lyrics.loaded && (format == 0 || format == 1);
  builder.BuildLayer(words.layer, shown ? &lyrics.text : nullptr);
  // Records of blanks alone are still the rule's.
  if (karTrack->mNEvents > 0) lyrics.source = KarSource::kKar;
  if (format == 0 && words.layer.convention) {
    GetTitles(song.GetTrack(0), lyrics.titles);
    lyrics.hasTitles = true;
  } else if (format == 1 && lyrics.loaded) {
    GetTitles(song.GetTrack(2), lyrics.titles);
    lyrics.hasTitles = true;
  }
  lyrics.displayFormat = format == 0 && words.layer.convention ? 1 : format;
  return lyrics;
}

void UpdateKarTrack(IndSong* song) {
  SongTracks tracks;
  tracks.mTracks = song->mTracks;
  tracks.mNTracks = song->mNTracks;
  tracks.mFormat = song->mFormat;
  tracks.mDivision = song->mDivision;
  tracks.mKarVirtualTrack = song->mKarVirtualTrack;
  tracks.mKarSourceTrack = song->mKarSourceTrack;
  auto lyrics = std::make_shared<SongLyrics>(BuildSongLyrics(tracks, song->mKarVirtualTrack));
  // Read before the move below, which leaves the local pointer empty. A later call then starts
  // from this track.
  song->mKarSourceTrack = lyrics->sourceTrack;
  song->mLyrics = std::move(lyrics);
}
