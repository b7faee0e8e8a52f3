#include "tools/vyrplay/LyricsExport.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "karaoke/ClassicColours.h"
#include "melody/MelodyFinder.h"
#include "platform/ReplacingFile.h"
#include "platform/VyrError.h"
#include "songload/LoadMessages.h"
#include "songload/SongLoader.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int64_t kNsPerCenti = 10'000'000;
// The last syllable of a line lasts as its note does, else this long at most.
constexpr int64_t kLastSyllableNs = 1'000'000'000;
// A subtitle line shows this long before its first syllable when there is room.
constexpr int64_t kAssLeadCentis = 50;
// UltraStar times notes in beats of 15 / BPM seconds: 1500 makes a beat 10 ms,
// so that every syllable keeps its time to the centisecond whatever the tempo map.
constexpr int kUltraStarBpm = 1500;
// UltraStar's pitch 0 is middle C.
constexpr int kUltraStarMiddleC = 60;

// A syllable as exported: its times in centiseconds of the played song.
struct Timed {
  const SungSyllable* syllable;
  int64_t cs;     // when it is sung
  int64_t endCs;  // when it ends: the next syllable of its line, or its note's end
  int pitch;      // the melody's key with it, moved by the Key control; -1 without one
};

int64_t PlayedNs(int64_t ns, int16_t tempoPercent) {
  const __int128 scaled = static_cast<__int128>(ns) * 100 / std::max<int16_t>(tempoPercent, 1);
  return scaled > INT64_MAX ? INT64_MAX : static_cast<int64_t>(scaled);
}

int64_t Centis(int64_t ns) { return ns / kNsPerCenti; }

// The note of notes (by start) that starts nearest ns within the melody window,
// else the one sounding at ns; nil when none.
const MelodyNote* NoteWith(const std::vector<MelodyNote>& notes, int64_t ns) {
  const MelodyNote* nearest = nullptr;
  const auto from = std::lower_bound(notes.begin(), notes.end(), ns - kMelodyWindowNs,
                                     [](const MelodyNote& n, int64_t t) { return n.ns < t; });
  for (auto it = from; it != notes.end() && it->ns <= ns + kMelodyWindowNs; ++it)
    if (!nearest || std::llabs(it->ns - ns) < std::llabs(nearest->ns - ns)) nearest = &*it;
  if (nearest) return nearest;
  for (auto it = notes.begin(); it != notes.end() && it->ns <= ns; ++it)
    if (it->endNs > ns) nearest = &*it;
  return nearest;
}

std::vector<Timed> TimeSyllables(const IndSong& song, const SungWords& words, const ExportOptions& options) {
  // The melody's channel, else the channel that follows the words best.
  int16_t channel = -1;
  if (const std::optional<MelodyChoice> melody = FindMelody(song, words)) channel = melody->channel;
  else if (const std::vector<MelodyCandidate> c = MelodyCandidates(song, words); !c.empty()) channel = c[0].channel;
  const std::vector<MelodyNote> notes = channel >= 0 ? ChannelNotes(song, channel) : std::vector<MelodyNote>{};

  std::vector<Timed> timed;
  const std::vector<SungSyllable>& s = words.syllables;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const MelodyNote* note = NoteWith(notes, s[i].ns);
    const bool lastOfLine = i + 1 == s.size() || s[i + 1].lineStart;
    int64_t endNs = i + 1 < s.size() ? s[i + 1].ns : INT64_MAX;
    if (lastOfLine) endNs = std::min(endNs, note && note->endNs > s[i].ns ? note->endNs : s[i].ns + kLastSyllableNs);
    int pitch = -1;
    if (note) pitch = std::clamp(note->key + options.key, 0, 127);
    timed.push_back({&s[i], Centis(PlayedNs(s[i].ns, options.tempoPercent)),
                     Centis(PlayedNs(endNs, options.tempoPercent)), pitch});
  }
  return timed;
}

std::string Printf(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// mm:ss.xx, minutes as many as it takes.
std::string LrcClock(int64_t cs) {
  return Printf("%02lld:%02lld.%02lld", static_cast<long long>(cs / 6000), static_cast<long long>(cs / 100 % 60),
                static_cast<long long>(cs % 100));
}

// H:MM:SS.cc
std::string AssClock(int64_t cs) {
  return Printf("%lld:%02lld:%02lld.%02lld", static_cast<long long>(cs / 360000),
                static_cast<long long>(cs / 6000 % 60), static_cast<long long>(cs / 100 % 60),
                static_cast<long long>(cs % 100));
}

std::string Title(const SungWords& words, std::size_t i) { return i < words.titles.size() ? words.titles[i] : ""; }

// The line starts: indexes of the syllables that begin a line, then the end.
std::vector<std::size_t> LineStarts(const std::vector<Timed>& timed) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < timed.size(); ++i)
    if (i == 0 || timed[i].syllable->lineStart) starts.push_back(i);
  starts.push_back(timed.size());
  return starts;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Lrc(const SungWords& words, const std::vector<Timed>& timed) {
  std::string out = "[ti:" + Title(words, 0) + "]\n[ar:" + Title(words, 1) + "]\n";
  const std::vector<std::size_t> starts = LineStarts(timed);
  for (std::size_t l = 0; l + 1 < starts.size(); ++l) {
    out += "[" + LrcClock(timed[starts[l]].cs) + "]";
    for (std::size_t i = starts[l]; i < starts[l + 1]; ++i)
      out += "<" + LrcClock(timed[i].cs) + ">" + (i + 1 == starts[l + 1] ? TrimEnd(timed[i].syllable->text) : timed[i].syllable->text);
    out += "<" + LrcClock(timed[starts[l + 1] - 1].endCs) + ">\n";
  }
  return out;
}

// &HAABBGGRR, opaque.
std::string AssColour(KarRgb c) { return Printf("&H00%02X%02X%02X", c.blue, c.green, c.red); }

// Override blocks are the only markup of an event's text: braces and
// backslashes in the words would open one.
std::string AssText(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '{' && c != '}' && c != '\\') out += c;
  return out;
}

std::string Ass(const SungWords& words, const std::vector<Timed>& timed) {
  std::string titles;
  for (const std::string& t : words.titles) titles += (titles.empty() ? "" : "\\N") + AssText(t);
  // Sung words are filled with the highlight (the primary colour) over the
  // text colour (the secondary), on a box of the window's background.
  std::string out = "[Script Info]\nTitle: " + AssText(Title(words, 0)) +
                    "\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\nWrapStyle: 0\nScaledBorderAndShadow: yes\n\n"
                    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, "
                    "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                    "Style: Karaoke,Sans,48," + AssColour(kClassicHilite) + "," + AssColour(kClassicText) + "," +
                    AssColour(kClassicBack) + "," + AssColour(kClassicBack) +
                    ",0,0,0,0,100,100,0,0,3,12,0,5,40,40,40,1\n\n"
                    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  const std::vector<std::size_t> starts = LineStarts(timed);
  if (!titles.empty() && timed.front().cs > 0)
    out += "Dialogue: 0," + AssClock(0) + "," + AssClock(std::max<int64_t>(0, timed.front().cs - kAssLeadCentis)) +
           ",Karaoke,,0,0,0,," + titles + "\n";
  int64_t shownUntil = 0;
  for (std::size_t l = 0; l + 1 < starts.size(); ++l) {
    const Timed& first = timed[starts[l]];
    const int64_t end = timed[starts[l + 1] - 1].endCs;
    const int64_t begin = std::max(shownUntil, first.cs - kAssLeadCentis);
    out += "Dialogue: 0," + AssClock(std::min(begin, first.cs)) + "," + AssClock(end) + ",Karaoke,,0,0,0,karaoke,";
    if (first.cs > begin) out += Printf("{\\k%lld}", static_cast<long long>(first.cs - begin));
    // Each duration is the difference of two times cut to centiseconds, so
    // that the durations add up to the line's length exactly.
    for (std::size_t i = starts[l]; i < starts[l + 1]; ++i) {
      const int64_t until = i + 1 < starts[l + 1] ? timed[i + 1].cs : end;
      out += Printf("{\\kf%lld}", static_cast<long long>(until - timed[i].cs)) +
             AssText(i + 1 == starts[l + 1] ? TrimEnd(timed[i].syllable->text) : timed[i].syllable->text);
    }
    out += "\n";
    shownUntil = end;
  }
  return out;
}

std::string UltraStar(const SungWords& words, const std::vector<Timed>& timed, const ExportOptions& options) {
  const int64_t gap = timed.front().cs;
  std::string out = "#ENCODING:UTF8\n#TITLE:" + Title(words, 0) + "\n#ARTIST:" + Title(words, 1) + "\n";
  if (!options.audioFile.empty()) out += "#MP3:" + options.audioFile + "\n";
  out += Printf("#BPM:%d\n#GAP:%lld\n", kUltraStarBpm, static_cast<long long>(gap * 10));
  int64_t lastEnd = 0;
  int lastPitch = 0;
  for (std::size_t i = 0; i < timed.size(); ++i) {
    const Timed& t = timed[i];
    const int64_t beat = t.cs - gap;
    if (i > 0 && t.syllable->lineStart) out += Printf("- %lld\n", static_cast<long long>(std::min(lastEnd, beat)));
    const int64_t length = std::max<int64_t>(1, t.endCs - t.cs);
    // A syllable with no note of its own keeps the pitch before it.
    if (t.pitch >= 0) lastPitch = t.pitch - kUltraStarMiddleC;
    const bool lastOfLine = i + 1 == timed.size() || timed[i + 1].syllable->lineStart;
    out += Printf(": %lld %lld %d ", static_cast<long long>(beat), static_cast<long long>(length), lastPitch) +
           (lastOfLine ? TrimEnd(t.syllable->text) : t.syllable->text) + "\n";
    lastEnd = beat + length;
  }
  return out + "E\n";
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "vyrplay: %s\n", text.c_str());
  return kExitFailed;
}

}  // namespace

std::optional<ExportFormat> ExportFormatFor(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  const char* ext = path.c_str() + dot;
  if (strcasecmp(ext, ".lrc") == 0) return ExportFormat::kLrc;
  if (strcasecmp(ext, ".ass") == 0) return ExportFormat::kAss;
  if (strcasecmp(ext, ".txt") == 0) return ExportFormat::kUltraStar;
  return std::nullopt;
}

std::string ExportText(ExportFormat format, const IndSong& song, const SungWords& words, const ExportOptions& options) {
  const std::vector<Timed> timed = TimeSyllables(song, words, options);
  switch (format) {
    case ExportFormat::kLrc:
      return Lrc(words, timed);
    case ExportFormat::kAss:
      return Ass(words, timed);
    case ExportFormat::kUltraStar:
      return UltraStar(words, timed, options);
  }
  return {};
}

int ExportLyricsToFile(const std::string& outPath, const char* songPath, const ExportOptions& options) {
  const std::optional<ExportFormat> format = ExportFormatFor(outPath);
  if (!format) return Fail("\"" + outPath + "\": the file's name must end in .lrc, .ass or .txt.");
  SongLoadResult loaded;
  try {
    LoadSongFromFileInto(songPath, &loaded);
  } catch (const std::exception& e) {
    return Fail(LoadErrorMessage(songPath, e));
  }
  if (const std::string problem = LoadProblemMessage(songPath, loaded); !problem.empty()) return Fail(problem);
  const SungWords words = SungWordsOf(*loaded.song, options.encoding);
  if (words.syllables.empty()) return Fail("\"" + std::string(songPath) + "\" has no words to export.");
  ReplacingFile file(outPath);
  if (!file.Ok() || !file.Write(ExportText(*format, *loaded.song, words, options)) || !file.Commit())
    return Fail("\"" + outPath + "\" cannot be written: " + file.Error() + ".");
  std::printf("%s: %zu syllables\n", outPath.c_str(), words.syllables.size());
  return kExitOk;
}
