/*
 * Keeps the Channels window's place and the karaoke full-screen state between runs. Saving and
 * applying open the same user-scope store with the same keys, so either key must change for both
 * at once.
 */
#include "app/ShellSettings.h"

#include <QRect>
#include <QSettings>

#include "app/ChannelsWindow.h"
#include "app/KaraokeDialog.h"
#include "app/KaraokeFullScreen.h"
#include "app/ScreenFit.h"
#include "app/ShellGlobals.h"
#include "app/StoredValues.h"

namespace {
constexpr const char* kVyrKey = "TovelsMidiPlayer";
constexpr const char* kChannelsKey = "channelsWindow";
constexpr const char* kFullScreenKey = "karaokeFullScreen";
}  // namespace

bool SaveShellSettings(const ChannelsWindow* channels) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kVyrKey);
  // The whole geometry is stored, though ApplyShellSettings takes only its top left corner.
  if (channels) store.setValue(kChannelsKey, channels->normalGeometry());
  store.setValue(kFullScreenKey, KaraokeFullScreen());
  // Writes the values out now, so that status() covers the write itself.
  store.sync();
  return store.status() == QSettings::NoError;
}

void ApplyShellSettings(ChannelsWindow* channels, QWidget* mainWindow) {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kVyrKey);
  if (channels) {
    const QRect stored = store.value(kChannelsKey).toRect();
    // A missing entry reads as a null rectangle, which is not valid.
    if (stored.isValid()) {
      // Its size follows the song; only the place is kept.
      const QRect wanted(stored.topLeft(), channels->size());
      channels->SetPlace(ClampToArea(wanted, AvailableAreaFor(wanted)));
    } else {
      // Placed when first shown, where the other windows are by then.
      channels->PlaceClearOf({mainWindow, gKaraokeDialog});
    }
  }
  SetKaraokeFullScreen(StoredBool(store.value(kFullScreenKey), false));
}
