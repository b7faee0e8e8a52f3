#include "app/karaokewindow/KaraokeDialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTextEdit>

#include "app/DialogUnits.h"
#include "app/mainwindow/FileDrop.h"
#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/karaokewindow/NoteBars.h"
#include "app/karaokewindow/ScreenFit.h"

KaraokeDialog::KaraokeDialog(WindowActions actions) : mActions(std::move(actions)) {
  setWindowTitle(QStringLiteral("VYR Karaoke"));
  setWindowFlags(Qt::Window);  // caption, system menu, sizing border, minimize and maximize
  setAcceptDrops(true);
  setFont(DialogFont());
  const DialogBaseUnits units = BaseUnitsOf(font());

  mLyrics = new QTextEdit(this);
  mLyrics->setObjectName(QStringLiteral("ctl104"));
  mLyrics->setFrameStyle(QFrame::NoFrame);
  mLyrics->setFocusPolicy(Qt::NoFocus);
  InstallEncodingMenu(mLyrics);
  // Drops go to the window, which opens the file, not into the text.
  mLyrics->setAcceptDrops(false);
  mLyrics->viewport()->setAcceptDrops(false);

  mNoteBars = new NoteBars(this, [this] { AdjustKarSize(width(), height()); });

  const QRect client = DluToPixels(units, 60, 64, 204, 162);
  // The template's size holds barely two words a line of lyrics read across a
  // room: a first run takes half the screen's width, in the shape of a
  // television picture. A stored placement replaces it.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? FirstRunKaraokeSize(screen->availableGeometry()) : client.size();
  mLyrics->setGeometry(QRect(QPoint(0, 0), size));
  resize(size);
  move(client.topLeft());
}

void KaraokeDialog::ShowInFront() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void KaraokeDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void KaraokeDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AdjustKarSize(event->size().width(), event->size().height());
}

void KaraokeDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (CarriesUrls(event->mimeData())) event->acceptProposedAction();
}

void KaraokeDialog::dropEvent(QDropEvent* event) {
  if (OpenDroppedFiles(event->mimeData(), mActions.openSongs)) event->acceptProposedAction();
}

void KaraokeDialog::AdjustKarSize(int width, int height) {
  // The bars take a band of their own: nothing covers the words.
  const int band = mNoteBars->Shows() ? height / 5 : 0;
  mLyrics->setGeometry(0, 0, width, height - band);
  mNoteBars->setGeometry(0, height - band, width, band);
  mNoteBars->setVisible(band > 0);
}
