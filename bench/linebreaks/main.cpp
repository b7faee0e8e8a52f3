// Line-break survey: every lyric line of a folder's songs (the shared corpus by
// default) that is wider than the room, broken by the karaoke window
// (BalancedBreaks, in pixels of a monospaced font) and by the terminal display
// (TermKar, in cells) at the same room, so that both measure alike: how many
// lines the two break differently, and how many use more rows than the fewest
// that fit.
//   QT_QPA_PLATFORM=offscreen build/bench/linebreaks/line_breaks_bench [FOLDER]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include "bench/MachineState.h"
#include "karaoke/KarLayout.h"
#include "karaoke/KarParagraph.h"
#include "karaoke/TermKar.h"
#include "lyrics/LyricsEncoding.h"
#include "lyrics/KarLyrics.h"
#include "lyrics/TextEncoding.h"
#include "songload/SongLoader.h"
#include "tests/support/TermRows.h"

namespace {

using Rows = std::vector<QString>;

// The terminal takes its indent and one column for the cursor off its width.
constexpr int kTerminalUsedColumns = 3;

/// The lines of the song's karaoke screens at path (as the karaoke engine
/// shows them), as UTF-8 of the characters a display shows.
std::vector<std::string> LyricLines(const std::string& path) {
  std::vector<std::string> lines;
  SongLoadResult loaded;
  try {
    loaded = LoadSongFromFile(path.c_str());
  } catch (...) {
    return lines;
  }
  if (!loaded.song) return lines;
  const IndSong* song = loaded.song.get();
  UHandle text, screens;
  KarTitles titles;
  if (!LoadLyricsText(song, &text, &titles)) return lines;
  const auto* bytes = reinterpret_cast<const unsigned char*>(*text.mMacH);
  if (LyricsDisplayFormat(song) == 1)
    AppendEveryParagraph1(bytes, text.mLength, &screens);
  else
    AppendParagraph0(bytes, text.mLength, 0, &screens);
  const TextEncoding encoding = SongTextEncoding(std::nullopt, song);
  const char* shown = reinterpret_cast<const char*>(*screens.mMacH);
  int32_t begin = 0;
  for (int32_t i = 0; i <= screens.mLength; ++i)
    if (i == screens.mLength || shown[i] == '\r' || shown[i] == '\n') {
      std::string line = DecodeShownText(shown + begin, i - begin, encoding);
      std::erase_if(line, [](char c) { return c == '\t'; });
      if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(line));
      begin = i + 1;
    }
  return lines;
}

/// A row wider than room characters as a control wrapping anywhere shows it.
void AddCut(const QString& row, int room, Rows* rows) {
  for (int i = 0; i < row.size(); i += room) rows->push_back(row.mid(i, room));
}

Rows WindowRows(const QString& line, const QFontMetricsF& metrics, int room) {
  // Half a character of slack: the room holds room characters, not one more.
  const qreal width = (room + 0.5) * metrics.horizontalAdvance(QLatin1Char('M'));
  Rows rows;
  int from = 0;
  std::vector<int> breaks = BalancedBreaks(line, metrics, width);
  breaks.push_back(int(line.size()));
  for (int at : breaks) {
    const QString row = line.mid(from, at - from).trimmed();
    if (!row.isEmpty()) AddCut(row, room, &rows);
    from = at + 1;
  }
  return rows;
}

Rows TerminalRows(const std::string& line, int room) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  {
    TermKar display(out, TermKar::Style::kAnsi, [] { return int64_t{0}; });
    display.SetColumns(room + kTerminalUsedColumns);
    const std::string text = "\r\n" + line;
    display.SetText(KarStamp{}, text.data(), static_cast<int32_t>(text.size()));
    display.HiliteText(KarStamp{}, 2, 3);
    display.ShowHilitedText(KarStamp{});
  }
  std::fclose(out);
  const std::string drawing(buffer, size);
  std::free(buffer);
  // The line's rows, up to the empty row where a next line would be.
  Rows rows;
  for (const ShownRow& row : ShownRows(drawing)) {
    const QString shown = QString::fromUtf8(row.text).trimmed();
    if (shown.isEmpty()) break;
    rows.push_back(shown);
  }
  return rows;
}

/// The fewest rows of at most room characters that hold line, broken at
/// spaces, a longer word cut: filling each row as far as it goes needs no more.
int FewestRows(const QString& line, int room) {
  int rows = 0;
  int rowStart = -1;  // where the row being filled starts
  for (int i = 0; i < line.size();) {
    if (line[i] == QLatin1Char(' ')) {
      ++i;
      continue;
    }
    int end = i;
    while (end < line.size() && line[end] != QLatin1Char(' ')) ++end;
    if (rowStart >= 0 && end - rowStart <= room) {
      i = end;
      continue;
    }
    // A new row; a word longer than room fills rows of its own, its last piece starting the next.
    rows += (end - i + room - 1) / room;
    rowStart = end - ((end - i) % room == 0 ? room : (end - i) % room);
    i = end;
  }
  return rows;
}

struct Tally {
  long wide = 0;        // lines wider than the room
  long different = 0;   // broken differently by the window and the terminal
  long windowExtra = 0; // using more rows than the fewest that fit
  long terminalExtra = 0;
  std::vector<std::string> examples;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  PrintMachineState();
  const std::string folder = argc > 1 ? argv[1] : VYR_CORPUS_DIR;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    std::fprintf(stderr, "line_breaks_bench: %s is not a folder\n", folder.c_str());
    return 2;
  }
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());

  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(20);
  const QFontMetricsF metrics(font);
  const int rooms[] = {24, 30, 37, 57, 77};
  Tally tallies[std::size(rooms)];
  long lines = 0;
  for (const std::string& path : paths)
    for (const std::string& utf8 : LyricLines(path)) {
      ++lines;
      const QString line = QString::fromUtf8(utf8);
      for (size_t r = 0; r < std::size(rooms); ++r) {
        const int room = rooms[r];
        if (line.size() <= room) continue;
        Tally& t = tallies[r];
        ++t.wide;
        const Rows window = WindowRows(line, metrics, room);
        const Rows terminal = TerminalRows(utf8, room);
        const int fewest = FewestRows(line, room);
        if (window != terminal) {
          ++t.different;
          if (t.examples.size() < 3) t.examples.push_back(utf8);
        }
        if (int(window.size()) > fewest) ++t.windowExtra;
        if (int(terminal.size()) > fewest) ++t.terminalExtra;
      }
    }
  std::printf("%zu files, %ld lyric lines; the font: %s, %.2f pixels a character\n", paths.size(), lines,
              qPrintable(QFontInfo(font).family()), metrics.horizontalAdvance(QLatin1Char('M')));
  for (size_t r = 0; r < std::size(rooms); ++r) {
    const Tally& t = tallies[r];
    std::printf("room %d characters: %ld lines wider; broken differently %ld (target 0); more rows than needed: "
                "window %ld, terminal %ld (target 0)\n",
                rooms[r], t.wide, t.different, t.windowExtra, t.terminalExtra);
    for (const std::string& example : t.examples) std::printf("  differs: \"%s\"\n", example.c_str());
  }
  return 0;
}
