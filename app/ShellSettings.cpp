/*
 * Copies two pieces of window state to and from the user's settings file, reaching the Channels
 * window through its global, so both saving and applying count on it being there at that moment.
 */
#include "app/ShellSettings.h"

#include <QRect>
#include <QSettings>

#include "app/ChannelsWindow.h"
#include "app/KaraokeDialog.h"
#include "app/KaraokeFullScreen.h"
#include "app/MainDialog.h"
#include "app/ScreenFit.h"
#include "app/ShellGlobals.h"
#include "app/StoredValues.h"

namespace {
constexpr const char* kVyrKey = "TovelsMidiPlayer";
constexpr const char* kChannelsKey = "channelsWindow";
constexpr const char* kFullScreenKey = "karaokeFullScreen";
}  // namespace

bool SaveShellSettings() {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kVyrKey);
  // Without the window the key is left alone, so a place stored earlier survives.
  if (gChannelsWindow) store.setValue(kChannelsKey, gChannelsWindow->normalGeometry());
  store.setValue(kFullScreenKey, KaraokeFullScreen());
  // The write is forced here because status() can only report a failure once the file has been
  // tried.
  store.sync();
  return store.status() == QSettings::NoError;
}

void ApplyShellSettings() {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kVyrKey);
  if (gChannelsWindow) {
    const QRect stored = store.value(kChannelsKey).toRect();
    // A key never stored reads as a null rectangle, which is not valid and so leads to first-time
    // placing.
    if (stored.isValid()) {
      // Its size follows the song; only the place is kept.
      const QRect wanted(stored.topLeft(), gChannelsWindow->size());
      gChannelsWindow->SetPlace(ClampToArea(wanted, AvailableAreaFor(wanted)));
    } else {
      // Placed when first shown, where the other windows are by then.
      gChannelsWindow->PlaceClearOf({gMainDialog, gKaraokeDialog});
    }
  }
  SetKaraokeFullScreen(StoredBool(store.value(kFullScreenKey), false));
}
