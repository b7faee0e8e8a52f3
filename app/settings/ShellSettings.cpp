#include "app/settings/ShellSettings.h"

#include <QRect>

#include "app/ChannelsWindow.h"
#include "app/karaokewindow/KaraokeDialog.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/karaokewindow/ScreenFit.h"
#include "app/ShellGlobals.h"
#include "app/settings/SettingKeys.h"

bool SaveShellSettings(const ChannelsWindow* channels) {
  SettingsStore store;
  if (channels) store.Write(settings::kChannelsWindow, channels->normalGeometry());
  store.Write(settings::kKaraokeFullScreen, KaraokeFullScreen());
  return store.Save();
}

void ApplyShellSettings(ChannelsWindow* channels, QWidget* mainWindow) {
  const SettingsStore store;
  if (channels) {
    const QRect stored = store.Read(settings::kChannelsWindow);
    if (stored.isValid()) {
      // Its size follows the song; only the place is kept.
      const QRect wanted(stored.topLeft(), channels->size());
      channels->SetPlace(ClampToArea(wanted, AvailableAreaFor(wanted)));
    } else {
      // Placed when first shown, where the other windows are by then.
      channels->PlaceClearOf({mainWindow, gKaraokeDialog});
    }
  }
  SetKaraokeFullScreen(store.Read(settings::kKaraokeFullScreen));
}
