#pragma once
// The rows a terminal shows of the karaoke terminal display's drawing in
// place: the moves and erasures out, the colours read.
#include <string>
#include <vector>

struct ShownRow {
  std::string text;  // what the terminal shows
  std::string sung;  // the characters in the sung colour
  size_t chars = 0;
};

inline std::vector<ShownRow> ShownRows(const std::string& drawing) {
  std::vector<ShownRow> rows;
  bool sung = false;
  for (size_t i = 0; i < drawing.size(); ++i) {
    if (drawing.compare(i, 5, "\r\033[2K") == 0) {
      rows.emplace_back();
      i += 4;
    } else if (drawing[i] == '\033') {
      const size_t end = drawing.find_first_of("ABCDJKm", i);
      sung = drawing.compare(i, end - i, "\033[1;33") == 0;
      i = end;
    } else if (drawing[i] != '\n' && !rows.empty()) {
      rows.back().text += drawing[i];
      if (sung) rows.back().sung += drawing[i];
      if ((drawing[i] & 0xC0) != 0x80) ++rows.back().chars;
    }
  }
  return rows;
}
