/*
 * Chooses a title and then an artist by trying the sources in a fixed order and keeping the first
 * usable answer. NameSong passes the candidates through CleanedName, which drops site names and
 * stray separators, and uses IsMeaningless and IsCredit to turn down sequencer defaults and
 * credits. The title has to be settled first: the search for an artist starts after the karaoke
 * line that gave the title, and the file name's artist is compared with it.
 */
#include "library/SongNaming.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

#include "midi/GeneralMidi.h"

namespace {

// Works byte by byte and keeps the length, so a position found in the lowered copy is valid in the
// original. SplitBy and FromCopyright depend on that.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// Any byte of a multi-byte UTF-8 character counts as a letter: the names are
/// decoded, and scripts other than Latin are letters all the same.
bool HasLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalpha(u);
  });
}

// Brackets and punctuation around the word are stripped before the test: "(midi.ru)," becomes
// "midi.ru", whose ending is in the list. "Mr." loses its dot and is no site.
bool IsSiteWord(std::string_view word) {
  std::string w = Lower(word);
  while (!w.empty() && std::strchr("([{<\"'", w.front())) w.erase(w.begin());
  while (!w.empty() && std::strchr(")]}>\"'.,;:!", w.back())) w.pop_back();
  if (w.starts_with("www.") || w.starts_with("http:") || w.starts_with("https:")) return true;
  const size_t dot = w.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  static constexpr std::array<std::string_view, 16> kDomains = {
      "com", "net", "org", "ru", "info", "de", "uk", "fr", "it", "pl", "ua", "biz", "us", "nl", "su", "es"};
  const std::string_view tld = std::string_view(w).substr(dot + 1);
  return std::find(kDomains.begin(), kDomains.end(), tld) != kDomains.end();
}

// Strips separators as well as blanks from both ends, so "- Intro." gives "Intro"; those inside
// stay. Text made of nothing else gives "".
std::string Trimmed(std::string_view s) {
  const char* kEdge = " \t-~|/\\,;:.";
  const size_t b = s.find_first_not_of(kEdge);
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(kEdge);
  return std::string(s.substr(b, e - b + 1));
}

/// The sequencer's credit, a version line or a site: not the artist.
bool IsCredit(const std::string& line) {
  const std::string lower = Lower(line);
  for (const char* word : {"sequenc", "midi by", "arranged", "karaoke by", "created by", "made by", "converted",
                           "version", "copyright", "(c)", "\xc2\xa9"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

/// A name that says nothing of the song: a sequencer's default, a bare
/// number, an instrument.
bool IsMeaningless(const std::string& name) {
  if (!HasLetter(name) || IsCredit(name)) return true;
  // Without digits and separators, "Track 01" and "TRACK-1" both come down to "track". The whole
  // remainder must match a default, so a longer name that merely contains one is kept.
  std::string bare;
  for (char c : Lower(name))
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ' ' && c != '#' && c != '-' && c != '.') bare += c;
  static constexpr std::array<std::string_view, 26> kDefaults = {
      "track",      "sequence",   "seq",        "midi",      "song",       "words",      "lyrics",
      "karaoke",    "softkaraoke", "melody",    "tempo",     "conductor",  "tempotrack", "tempomap",
      "controltrack", "conductortrack", "copyright", "noname", "newsong",  "title",      "unnamed",
      "intro",      "vocal",      "voice",      "setup",     "system"};
  // "Untitled", "Untitled Song", "Untitled 3": a sequencer's default.
  if (bare.starts_with("untitled") || std::find(kDefaults.begin(), kDefaults.end(), bare) != kDefaults.end())
    return true;
  // An instrument's name must be the entire text to be refused; a title with an instrument in it
  // passes.
  const std::string lower = Lower(Trimmed(name));
  for (int program = 0; program < 128; ++program)
    if (lower == Lower(GeneralMidiProgramName(program))) return true;
  return false;
}

/// "X by Y": X and Y; nothing without " by ".
bool SplitBy(const std::string& text, std::string* before, std::string* after) {
  // Splits at the last " by ", so "Day by Day by X" gives "Day by Day" and "X". The outputs may be
  // written even when the result is false, so use them only on true.
  const std::string lower = Lower(text);
  const size_t at = lower.rfind(" by ");
  if (at == std::string::npos) return false;
  *before = Trimmed(std::string_view(text).substr(0, at));
  *after = Trimmed(std::string_view(text).substr(at + 4));
  return HasLetter(*before) && HasLetter(*after);
}

std::string FromCopyright(const std::string& text) {
  std::string s = Lower(text);
  std::string out = text;
  // Words and years of the notice go; what is left names who holds it.
  for (const char* word : {"copyright", "(c)", "\xc2\xa9", "all rights reserved", "by ", "von "}) {
    for (size_t at; (at = s.find(word)) != std::string::npos;) {
      s.erase(at, std::strlen(word));
      out.erase(at, std::strlen(word));
    }
  }
  std::string kept;
  for (size_t i = 0; i < out.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(out[i]))) kept += out[i];
  const std::string name = CleanedName(kept);
  // A notice with just a year leaves nothing, and NameSong then tries the next one.
  return IsMeaningless(name) ? std::string() : name;
}

// Cuts at the last dot only: "a.b.kar" gives "a.b". A name whose only dot comes first, such as
// ".mid", stays whole.
std::string WithoutExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace

std::string CleanedName(const std::string& text) {
  std::string spaced;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Done before the words are split, so that a site joined to the title by '_' becomes a word of
    // its own and can be dropped.
    spaced += (c == '_' || u < 0x20 || u == 0x7F) ? ' ' : c;
  }
  std::string out;
  size_t i = 0;
  while (i < spaced.size()) {
    while (i < spaced.size() && spaced[i] == ' ') ++i;
    size_t end = spaced.find(' ', i);
    if (end == std::string::npos) end = spaced.size();
    if (end > i) {
      const std::string_view word = std::string_view(spaced).substr(i, end - i);
      if (!IsSiteWord(word)) {
        if (!out.empty()) out += ' ';
        out += word;
      }
    }
    i = end;
  }
  std::string trimmed = Trimmed(out);
  // Brackets left empty by a site name that stood in them.
  for (const char* empty : {"()", "[]", "{}", "<>"})
    for (size_t at; (at = trimmed.find(empty)) != std::string::npos;) trimmed.erase(at, 2);
  // Trimmed again because removing brackets can bare a separator: "Song - ()" becomes "Song - "
  // and then "Song".
  return Trimmed(trimmed);
}

SongName NameSong(const SongNameSources& sources) {
  SongName name;
  // One past the last line means that no karaoke title was used; the artist loop below then has
  // nothing to go through.
  size_t titleLine = sources.karTitles.size();
  for (size_t i = 0; i < sources.karTitles.size(); ++i) {
    const std::string t = CleanedName(sources.karTitles[i]);
    if (HasLetter(t)) {
      name.title = t;
      titleLine = i;
      break;
    }
  }
  if (name.title.empty()) {
    const std::string track = CleanedName(sources.firstTrackName);
    if (!IsMeaningless(track)) name.title = track;
  }
  const std::string stem = CleanedName(WithoutExtension(sources.fileName));
  std::string fileArtist, fileTitle;
  // The first " - " divides, so "A - B - C" gives artist "A" and title "B - C". The stem is
  // already cleaned, so "A_-_B.kar" divides too.
  if (const size_t dash = stem.find(" - "); dash != std::string::npos) {
    fileArtist = Trimmed(std::string_view(stem).substr(0, dash));
    fileTitle = Trimmed(std::string_view(stem).substr(dash + 3));
  }
  // Half a split is not trusted: unless both sides have text, the whole stem is the title.
  if (name.title.empty()) name.title = !fileTitle.empty() && !fileArtist.empty() ? fileTitle : stem;
  if (name.title.empty()) name.title = sources.fileName;

  std::string before, after;
  // Applies to a title from any source. One that reads as a credit, such as "Song arranged by X",
  // stays whole, so X is not taken for the artist.
  if (SplitBy(name.title, &before, &after) && !IsCredit(name.title)) {
    name.title = before;
    name.artist = after;
  }
  for (size_t i = titleLine + 1; i < sources.karTitles.size() && name.artist.empty(); ++i) {
    std::string line = CleanedName(sources.karTitles[i]);
    if (IsMeaningless(line)) continue;
    if (Lower(line).starts_with("by ")) line = Trimmed(std::string_view(line).substr(3));
    if (HasLetter(line)) name.artist = line;
  }
  for (size_t i = 0; i < sources.copyrights.size() && name.artist.empty(); ++i)
    name.artist = FromCopyright(sources.copyrights[i]);
  // A left part equal to the title means the name is probably "Title - Artist": with title "Blue",
  // the file "Blue - Band.kar" gives no artist.
  if (name.artist.empty() && !fileArtist.empty() && !fileTitle.empty() && Lower(fileArtist) != Lower(name.title))
    name.artist = fileArtist;
  return name;
}
