#include "app/settings/ShellSettings.h"

#include <QRect>

#include "app/ChannelsWindow.h"
#include "app/KaraokeDialog.h"
#include "app/KaraokeFullScreen.h"
#include "app/MainDialog.h"
#include "app/ScreenFit.h"
#include "app/ShellGlobals.h"
#include "app/settings/SettingKeys.h"

bool SaveShellSettings() {
  SettingsStore store;
  if (gChannelsWindow) store.Write(settings::kChannelsWindow, gChannelsWindow->normalGeometry());
  store.Write(settings::kKaraokeFullScreen, KaraokeFullScreen());
  return store.Save();
}

void ApplyShellSettings() {
  const SettingsStore store;
  if (gChannelsWindow) {
    const QRect stored = store.Read(settings::kChannelsWindow);
    if (stored.isValid()) {
      // Its size follows the song; only the place is kept.
      const QRect wanted(stored.topLeft(), gChannelsWindow->size());
      gChannelsWindow->SetPlace(ClampToArea(wanted, AvailableAreaFor(wanted)));
    } else {
      // Placed when first shown, where the other windows are by then.
      gChannelsWindow->PlaceClearOf({gMainDialog, gKaraokeDialog});
    }
  }
  SetKaraokeFullScreen(store.Read(settings::kKaraokeFullScreen));
}
