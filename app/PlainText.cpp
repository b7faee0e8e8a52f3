#include "app/PlainText.h"

#include <QTextDocument>

QString PlainToolTip(const QString& text) {
  // Qt's own test for a tooltip's format: what it takes for plain text stays as it is.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

QString PlainWindowTitle(const QString& text) {
  QString title = text;
  return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString PlainMenuText(const QString& text) {
  QString entry = text;
  return entry.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
