/*
 * Chooses the screen for full-screen lyrics and remembers it by name in the settings. A menu entry
 * stores its screen's name and then switches the window to full screen; LyricsScreen later turns
 * the stored name back into a connected screen, or nullptr.
 */
#include "app/karaokewindow/BigScreen.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/karaokewindow/ScreenFit.h"
#include "app/ShellStrings.h"
#include "app/settings/SettingKeys.h"

namespace {

void FullScreenOn(QWidget* window, const QString& name) {
  // Stored before the test below, because LyricsScreen() reads the name back from the settings.
  StoreLyricsScreen(name);
  // Full screen on another one: left first, so that the window's normal place moves.
  if (window->isFullScreen() && window->screen() != LyricsScreen()) SetKaraokeFullScreen(false);
  SetKaraokeFullScreen(true);
}

void ListScreens(QMenu* menu, QWidget* window) {
  menu->clear();
  auto* group = new QActionGroup(menu);
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QString name = screen->name();
    const QRect area = screen->geometry();
    QAction* entry = menu->addAction(QStringLiteral("%1 (%2\u00D7%3)").arg(name).arg(area.width()).arg(area.height()));
    entry->setCheckable(true);
    // While the window is not full screen, no entry is checked.
    entry->setChecked(window->isFullScreen() && window->screen() == screen);
    entry->setData(name);
    group->addAction(entry);
    // Captures the name, not the QScreen pointer, which could dangle if the screen were unplugged
    // while the menu is open.
    QObject::connect(entry, &QAction::triggered, window, [window, name] { FullScreenOn(window, name); });
  }
}
}  // namespace

QString StoredLyricsScreen() { return SettingsStore().Read(settings::kKaraokeScreen); }

void StoreLyricsScreen(const QString& name) {
  SettingsStore store;
  store.Write(settings::kKaraokeScreen, name);
  store.Save();
}

QScreen* LyricsScreen() {
  const QString name = StoredLyricsScreen();
  if (name.isEmpty()) return nullptr;
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->name() == name) return screen;
  return nullptr;
}

void MoveToLyricsScreen(QWidget* window) {
  QScreen* target = LyricsScreen();
  const QScreen* own = window->screen();
  if (!target || !own || own == target) return;
  // Keeps the window's offset from its screen's corner: at (300, 200) on a screen at (0, 0), it
  // goes to (2220, 200) on one at (1920, 0).
  const QRect place(target->geometry().topLeft() + (window->pos() - own->geometry().topLeft()), window->size());
  window->setScreen(target);
  // Clamping matters when the target is smaller; only the corner is used, so the window's size
  // stays.
  window->move(ClampToArea(place, target->availableGeometry()).topLeft());
}

QMenu* MakeLyricsScreenMenu(QWidget* window) {
  auto* menu = new QMenu(QStringLiteral("Full screen on"), window);
  menu->setObjectName(QStringLiteral("lyricsScreenMenu"));
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, window] { ListScreens(menu, window); });
  // Filled once here too, so entries exist before the first opening.
  ListScreens(menu, window);
  return menu;
}
