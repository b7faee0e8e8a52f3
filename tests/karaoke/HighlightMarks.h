#pragma once
// The karaoke window's text as marks, one per character shown: '|' a line
// break, 'Y' sung (yellow), 'g' still to sing (light green), '?' any other
// colour. Compared with a string, it shows at a glance what is highlighted.
#include <string>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "karaoke/CWinKar.h"

inline std::string HighlightMarks(const QTextEdit& edit) {
  std::string out;
  const QTextDocument* doc = edit.document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b != doc->begin()) out += '|';
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QColor c = f.charFormat().foreground().color();
      const char m = c == CWinKar::kHiliteColor ? 'Y' : c == CWinKar::kTextColor ? 'g' : '?';
      out += std::string(size_t(f.length()), m);
    }
  }
  return out;
}
