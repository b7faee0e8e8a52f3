#include "app/PlainText.h"

#include <QTextDocument>

QString PlainToolTip(const QString& text) {
  // Empty stays empty: no tooltip at all.
  return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString PlainWindowTitle(const QString& text) {
  QString title = text;
  return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString PlainMenuText(const QString& text) {
  QString entry = text;
  return entry.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
