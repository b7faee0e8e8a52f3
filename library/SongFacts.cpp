#include "library/SongFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <exception>

#include "library/SongLanguage.h"
#include "library/SongNaming.h"
#include "lyrics/KarLyrics.h"
#include "lyrics/KarTextEvent.h"
#include "lyrics/LyricsEncoding.h"
#include "lyrics/TextEncoding.h"
#include "midi/GeneralMidi.h"
#include "song/ChannelSummary.h"
#include "songload/LoadMessages.h"
#include "songload/SongLoader.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"

namespace {

constexpr int kDrumChannel = 9;
constexpr unsigned char kCopyrightType = 0x02;  // the copyright notice meta event

/// Bytes decoded as the karaoke window shows them: controls out, a line break
/// as '\n'.
std::string Decoded(const unsigned char* bytes, size_t len, const TextDecoder& decoder) {
  // A break is written only after text that does not already end in one, so leading breaks and
  // blank lines vanish and "\r\n" counts once: "a\r\n\r\nb" becomes "a\nb".
  std::string out;
  ForEachChar(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(len), decoder, [&](int32_t, int, char32_t c) {
    if (c == U'\r' || c == U'\n') {
      if (!out.empty() && out.back() != '\n') out += '\n';
    } else if (c >= 0x20 && IsShownChar(c)) {
      AppendUtf8(c, &out);
    }
  });
  return out;
}

// The first byte of a Pascal string is its length, hence the + 1.
std::string Decoded(const LStr255& s, const TextDecoder& decoder) { return Decoded(s.PStr() + 1, s.Length(), decoder); }

// Counts the steps from a non-letter into a letter or digit. Bytes from 0x80 up count as letters
// so that an accented character does not split its word; an apostrophe does split, so "l'été 2"
// counts 3.
int32_t CountWords(const std::string& text) {
  int32_t count = 0;
  bool inWord = false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool letter = u >= 0x80 || std::isalnum(u);
    if (letter && !inWord) ++count;
    inWord = letter;
  }
  return count;
}

/// Whether path is a regular file that begins as a MIDI file, read without
/// blocking on a fifo or a device.
std::string RefusalBeforeLoading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == EACCES ? "no permission" : std::string("cannot be opened: ") + std::strerror(errno);
  struct stat st {};
  char magic[4] = {};
  std::string refusal;
  // Asks the open descriptor, not the path, so the type is that of the very file read next.
  // Nothing is read unless it is a regular file, and one shorter than four bytes fails the length
  // test.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refusal = "not a regular file";
  else if (read(fd, magic, sizeof magic) != static_cast<ssize_t>(sizeof magic) || std::memcmp(magic, "MThd", 4) != 0)
    refusal = "not a MIDI file";
  close(fd);
  return refusal;
}

std::string Channels(const IndSong& song) {
  std::string out;
  for (const ChannelUse& use : ChannelsUsed(song)) {
    out += std::to_string(use.channel + 1);
    out += ' ';
    // Channel 9, counted from 0, is listed as "10 Drums" whatever its program; on other channels a
    // negative program is listed under the name of program 0.
    if (use.channel == kDrumChannel) out += "Drums";
    else if (use.program >= 0) out += GeneralMidiProgramName(use.program);
    else out += GeneralMidiProgramName(0);
    out += '\n';
  }
  return out;
}

}  // namespace

// Cuts before decoding, so that the bytes of the folder names have no say in the encoding chosen
// for the file name. A path ending in '/' gives "".
std::string DisplayFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return DisplayPath(slash == std::string::npos ? path : path.substr(slash + 1));
}

// For display: control characters are dropped and the bytes may be re-encoded, so the result need
// not open the file.
std::string DisplayPath(const std::string& path) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
  return Decoded(bytes, path.size(), TextDecoder(EncodingOf(path.data(), static_cast<int32_t>(path.size()))));
}

SongReading ReadSongFacts(const std::string& path) {
  SongReading reading;
  reading.reason = RefusalBeforeLoading(path);
  if (!reading.reason.empty()) return reading;
  SongLoadResult loaded;
  try {
    loaded = LoadSongFromFile(path.c_str());
  } catch (const std::exception& e) {
    reading.reason = LoadErrorReason(e);
    return reading;
  }
  if (!LoadProblemMessage(path.c_str(), loaded).empty()) {
    // The order matters: the song is looked into only once the file is known to have opened.
    reading.reason = !loaded.opened                                  ? OpenErrorReason(loaded.openErrno)
                     : !tempo::IsUsableDivision(loaded.song->GetDivision()) ? "its time division cannot be timed"
                                                                            : "not a MIDI file";
    return reading;
  }
  const IndSong& song = *loaded.song;
  UHandle text;
  KarTitles titles;
  LoadLyricsText(&song, &text, &titles);
  const std::string tag = KarLanguageTag(&song);
  const TextEncoding encoding = LyricsEncoding(text, titles, tag);
  const TextDecoder decoder(encoding);

  SongFacts& facts = reading.facts;
  facts.words = Decoded(reinterpret_cast<const unsigned char*>(*text.mMacH), static_cast<size_t>(text.mLength), decoder);
  while (!facts.words.empty() && facts.words.front() == '\n') facts.words.erase(facts.words.begin());
  facts.wordCount = CountWords(facts.words);
  facts.encoding = encoding.Name();
  facts.language = SongLanguage(tag, facts.words);
  facts.format = song.GetFormat();
  // Whole milliseconds, the rest cut off: 1,999,999 ns gives 1.
  facts.lengthMs = TempoMap(song).EndNs() / 1000000;
  facts.channels = Channels(song);

  SongNameSources sources;
  // The karaoke virtual track, appended last, is none of the file's.
  const int16_t fileTracks = static_cast<int16_t>(song.GetNumTracks() - (song.mKarVirtualTrack ? 1 : 0));
  // Stops after the first track that yields titles; titles in later tracks are not added.
  for (int16_t i = 0; i < fileTracks && sources.karTitles.empty(); ++i) {
    KarTitles found;
    GetTitles(song.GetTrack(i), found);
    for (int16_t t = 0; t < found.numTitles; ++t) sources.karTitles.push_back(Decoded(found.titles[t], decoder));
  }
  if (fileTracks > 0) sources.firstTrackName = Decoded(song.GetTrack(0)->GetName(), decoder);
  for (int16_t i = 0; i < fileTracks; ++i) {
    for (TextEventCursor c(*song.GetTrack(i)); !c.AtEnd(); c.Next()) {
      unsigned char type;
      const unsigned char* bytes;
      int16_t n;
      // The type is compared only after GetKarTextEvent succeeded, as the three variables start
      // out unset.
      if (GetKarTextEvent(c.Event(), &type, &bytes, &n) && type == kCopyrightType)
        sources.copyrights.push_back(Decoded(bytes, static_cast<size_t>(n), decoder));
    }
  }
  sources.fileName = DisplayFileName(path);
  SongName name = NameSong(sources);
  facts.title = std::move(name.title);
  facts.artist = std::move(name.artist);
  reading.isSong = true;
  return reading;
}
