#pragma once
// What Qt shows of a text in a widget, for tests that read windows back as
// the user sees them.
#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace shelltest {

/// What Qt shows of a text that it reads as rich text when it looks like
/// markup (a tooltip; a label or message box in its automatic format).
inline QString ShownAuto(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

inline QString ShownLabel(const QLabel* label) {
  return label->textFormat() == Qt::PlainText ? label->text() : ShownAuto(label->text());
}

/// What a menu shows of an entry's text: "&&" is an "&", a single "&" marks the key.
inline QString ShownMenuText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) shown += text[i];
    else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) shown += text[++i];
  }
  return shown;
}

}  // namespace shelltest
