/*
 * Appends one JSON object about a loaded song to the caller's JsonWriter, which is the only state
 * the functions share. WriteSongReport opens the object, writes the load outcome and header
 * values, then calls the section writers, whose call order is the order of members in the output.
 * Each section writer adds its own keys to the object still open, so it can only be called between
 * BeginObject and EndObject. An error raised midway leaves the writer holding an unfinished
 * document.
 */
#include "tools/vyrinfo/SongReport.h"

#include <cstddef>

#include "lyrics/KarLyrics.h"
#include "lyrics/KarTrackBuilder.h"
#include "lyrics/LyricsEncoding.h"
#include "melody/MelodyFinder.h"
#include "platform/VyrError.h"
#include "song/KaraokeRecord.h"
#include "song/TrackCursor.h"

namespace {

void WriteLStr(JsonWriter& w, const LStr255& s) { w.Latin1String(s.View()); }

// Compares pointers, not contents, so the result is the track's zero-based place in the "tracks"
// array.
std::optional<int16_t> TrackIndex(const IndSong& song, const IndTrack* track) {
  for (int16_t i = 0; i < song.GetNumTracks(); ++i)
    if (song.GetTrack(i) == track) return i;
  return std::nullopt;
}

}  // namespace

void WriteSongReport(JsonWriter& w, const IndSong& song, const LoadOutcome& outcome) {
  w.BeginObject();
  w.Key("read_result");
  w.Int(outcome.readResult);
  w.Key("build_ok");
  w.Bool(outcome.built);
  w.Key("error");
  if (outcome.raisedCode) w.Latin1String(VyrError::CodeText(*outcome.raisedCode));
  else w.Null();
  w.Key("format");
  w.Int(song.GetFormat());
  w.Key("division");
  w.Int(song.GetDivision());
  w.Key("tempo");
  w.Int(song.GetTempo());
  w.Key("time_signature");
  w.BeginArray();
  w.Int(song.GetTimeSignature().num);
  w.Int(song.GetTimeSignature().den);
  w.EndArray();
  w.Key("last_date");
  w.Int(song.GetLastDate());
  WriteTracks(w, song);
  WriteKaraoke(w, song);
  WriteLyrics(w, song);
  WriteMelody(w, song);
  w.EndObject();
}

void WriteTracks(JsonWriter& w, const IndSong& song) {
  w.Key("tracks");
  w.BeginArray();
  for (int16_t i = 0; i < song.GetNumTracks(); ++i) {
    const IndTrack& t = *song.GetTrack(i);
    w.BeginObject();
    w.Key("name");
    WriteLStr(w, t.GetName());
    w.Key("instrument");
    WriteLStr(w, t.GetInstrument());
    w.Key("channel");
    w.Int(t.mChannel);
    w.Key("programs");
    w.BeginArray();
    // Programs are numbered from 1 to GetNumProgs() inclusive, unlike tracks, which count from 0:
    // three programs are read as 1, 2, 3.
    for (int16_t p = 1; p <= t.GetNumProgs(); ++p) {
      const SProgInfo prog = t.GetProg(p);
      w.BeginArray();
      w.Int(prog.chan);
      w.Int(prog.prog);
      w.EndArray();
    }
    w.EndArray();
    w.Key("events");
    w.Int(t.mNEvents);
    w.Key("last_date");
    w.Int(t.GetLastDate());
    w.Key("invisible");
    w.Bool(t.mIsInvisible != 0);
    w.EndObject();
  }
  w.EndArray();
}

void WriteKaraoke(JsonWriter& w, const IndSong& song) {
  w.Key("karaoke");
  w.BeginObject();
  w.Key("source_track");
  // The condition tests whether an index was found, not its value, so a source track at index 0 is
  // written as 0 and not as null.
  if (const auto index = TrackIndex(song, song.mKarSourceTrack)) w.Int(*index);
  else w.Null();
  w.Key("source");
  if (const char* source = KarSourceName(LyricsOf(&song).source)) w.Latin1String(source);
  else w.Null();
  w.Key("records");
  w.BeginArray();
  // Without a karaoke track the loop is skipped and "records" is an empty array, never null.
  if (const IndTrack* kar = song.mKarVirtualTrack) {
    for (TrackCursor c(*kar); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      // The karaoke track holds only karaoke events.
      KaraokeEventView view;
      // The decoding happens inside the assertion and is what fills view, so this condition must
      // be evaluated in every build. The status test comes first so that only 0xFF events reach
      // the decoder.
      VyrAssert(e.mStatus == 0xFF && DecodeKaraokeEvent(e.DataPtr(), e.mDataLen, &view));
      const KaraokePrmRec& rec = view.rec;
      w.BeginObject();
      w.Key("date");
      w.Int(e.mDate);
      w.Key("left");
      w.Int(rec.relPosLeft);
      w.Key("right");
      w.Int(rec.relPosRight);
      w.Key("paragraph");
      w.Int(rec.prgrNum);
      w.Key("text");
      w.Latin1String(view.text, static_cast<std::size_t>(rec.txtLen));
      w.EndObject();
    }
  }
  w.EndArray();
  w.EndObject();
}

void WriteLyrics(JsonWriter& w, const IndSong& song) {
  UHandle text;
  KarTitles titles;
  // Loading comes first because everything below reads text and titles. The result decides only
  // whether title_text is built; the other members are written either way.
  const bool loaded = LoadLyricsText(&song, &text, &titles);
  w.Key("lyrics");
  w.Latin1String(*text.mMacH, static_cast<std::size_t>(text.mLength));
  w.Key("titles");
  w.BeginArray();
  for (int16_t i = 0; i < titles.numTitles; ++i) WriteLStr(w, titles.titles[i]);
  w.EndArray();
  w.Key("title_text");
  UHandle titleText;
  if (loaded && LyricsDisplayFormat(&song) == 1) GetTitleText(&titles, &titleText);
  w.Latin1String(*titleText.mMacH, static_cast<std::size_t>(titleText.mLength));
  const TextEncoding encoding = SongLyricsEncoding(&song, text, titles);
  w.Key("encoding");
  w.Latin1String(encoding.Name());
  w.Key("shown_titles");
  w.BeginArray();
  // The same titles as above, now decoded: byte 0xCF appears as "Ï" in "titles", but as "П" here
  // when the encoding is WINDOWS-1251.
  for (int16_t i = 0; i < titles.numTitles; ++i)
    w.Utf8String(DecodeShownText(titles.titles[i].Chars(), titles.titles[i].Length(), encoding));
  w.EndArray();
}

void WriteMelody(JsonWriter& w, const IndSong& song) {
  w.Key("melody");
  const std::optional<MelodyChoice> melody = FindMelody(song);
  // The key is already written, so a value must follow before returning.
  if (!melody) {
    w.Null();
    return;
  }
  w.BeginObject();
  w.Key("channel");
  w.Int(melody->channel);
  w.Key("track");
  w.Int(melody->track);
  w.Key("confidence");
  w.Fraction(melody->confidence);
  w.EndObject();
}
