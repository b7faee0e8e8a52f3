/*
 * Lays out a dialog of fixed size from positions in dialog units and runs it until it is closed.
 */
#include "app/mainwindow/AboutDialog.h"

#include <QLabel>

#include "app/DialogUnits.h"

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("About VYR"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  // Measured after setFont: the units follow the dialog's font, and taken earlier they would scale
  // everything by another one.
  const DialogBaseUnits units = BaseUnitsOf(font());
  auto line = [&](int id, const char* text, int x, int y, int w, int h) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    label->setObjectName(QStringLiteral("ctl%1").arg(id));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(DluToPixels(units, x, y, w, h));
  };
  line(AboutControl::kTitleLine, "Tovel's MIDI Player Lite for Win95/NT", 12, 10, 138, 12);
  line(AboutControl::kDescriptionLine, "MIDI and Karaoke Player", 10, 22, 138, 12);
  // One rectangle gives both place and size: the box is 160 by 120 units, moved to 72, 50.
  const QRect client = DluToPixels(units, 72, 50, 160, 120);
  setFixedSize(client.size());
  move(client.topLeft());
}

void DoAboutDialog(QWidget* owner) {
  AboutDialog about(owner);
  about.exec();  // closing it rejects: result 0
}
