/*
 * Ties the context menu, the display and the settings together. At installation the stored name is
 * looked up in kKarColourSchemes, and the index found sets both the display's colours and the
 * ticked entry; a click later goes through ChooseColours, which applies a scheme and saves its
 * name.
 */
#include "app/karaokewindow/KaraokeColours.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "app/settings/SettingKeys.h"
#include "karaoke/CWinKar.h"
#include "karaoke/KarColours.h"

namespace {
int StoredScheme() {
  const QString name = SettingsStore().Read(settings::kKaraokeColours);
  for (std::size_t i = 0; i < kKarColourSchemes.size(); ++i)
    if (name == QLatin1String(kKarColourSchemes[i].name)) return int(i);
  return 0;
}
}  // namespace

void ChooseColours(CWinKar* display, int index) {
  if (!display || index < 0 || index >= int(kKarColourSchemes.size())) return;
  display->SetColours(kKarColourSchemes[std::size_t(index)]);
  SettingsStore store;
  store.Write(settings::kKaraokeColours, QLatin1String(kKarColourSchemes[std::size_t(index)].name));
  store.Save();
}

void InstallColourChoice(QWidget* window, CWinKar* display) {
  const int stored = StoredScheme();
  display->SetColours(kKarColourSchemes[std::size_t(stored)]);
  auto* menu = new QMenu(QStringLiteral("Colours"), window);
  auto* group = new QActionGroup(menu);
  for (std::size_t i = 0; i < kKarColourSchemes.size(); ++i) {
    QAction* scheme = menu->addAction(QLatin1String(kKarColourSchemes[i].name));
    scheme->setObjectName(QStringLiteral("colours%1").arg(i));
    scheme->setCheckable(true);
    scheme->setChecked(int(i) == stored);
    // A QActionGroup is exclusive by default, so ticking one scheme unticks the one before.
    group->addAction(scheme);
    // The connection ends with window, its context object, but display is held as a bare pointer
    // and must live as long as the entries can be clicked.
    QObject::connect(scheme, &QAction::triggered, window, [display, i] { ChooseColours(display, int(i)); });
  }
  window->addAction(menu->menuAction());
  window->setContextMenuPolicy(Qt::ActionsContextMenu);
}
