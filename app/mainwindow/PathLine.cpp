/*
 * Keeps the whole text apart from the shortened one on screen and cuts it anew on each new text or
 * width, so a wider line regains dropped characters.
 */
#include "app/mainwindow/PathLine.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include "app/PlainText.h"

PathLine::PathLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // a path is never taken for markup
}

void PathLine::SetFullText(const QString& text, const QString& tip) {
  mFull = text;
  setToolTip(PlainToolTip(tip));
  Elide();
}

void PathLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void PathLine::Elide() { setText(fontMetrics().elidedText(mFull, Qt::ElideLeft, contentsRect().width())); }
