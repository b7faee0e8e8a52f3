#include "app/VolumeControl.h"

#include <QAction>
#include <QMenu>

#include "app/SongLevel.h"
#include "app/settings/SettingKeys.h"
#include "engine/MIDIPlayerEngine.h"

namespace {

VolumeControl* gShown = nullptr;  // the slider that keys move too

void SetAndStore(int percent) {
  MIDIPlayer_SetVolume(static_cast<int16_t>(percent));
  SettingsStore store;
  store.Write(settings::kVolume, MIDIPlayer_GetVolume());
  store.Save();
}

}  // namespace

VolumeControl::VolumeControl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("volume"));
  setRange(0, kVolumeMax);
  setSingleStep(kVolumeStep);
  setPageStep(4 * kVolumeStep);
  setFocusPolicy(Qt::TabFocus);
  MIDIPlayer_SetVolume(static_cast<int16_t>(SettingsStore().Read(settings::kVolume)));
  Show(MIDIPlayer_GetVolume());
  // A key step sets the engine first, so the slider's change may find it
  // there already: the tooltip follows every change all the same.
  connect(this, &QSlider::valueChanged, this, [this](int percent) {
    if (percent != MIDIPlayer_GetVolume()) SetAndStore(percent);
    Show(MIDIPlayer_GetVolume());
  });
  // Its right-click menu: the one switch of loudness matching, beside the level it adjusts.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    QAction* matching = menu.addAction(QStringLiteral("Match loudness"));
    matching->setCheckable(true);
    matching->setChecked(LoudnessMatching());
    connect(matching, &QAction::toggled, this, [](bool on) { SetLoudnessMatching(on); });
    menu.exec(mapToGlobal(at));
  });
  gShown = this;
}

VolumeControl::~VolumeControl() {
  if (gShown == this) gShown = nullptr;
}

void VolumeControl::Show(int percent) {
  setValue(percent);
  setToolTip(QStringLiteral("Volume %1 % (Ctrl+Up, Ctrl+Down)").arg(percent));
}

void StepVolume(int percent) {
  SetAndStore(MIDIPlayer_GetVolume() + percent);
  if (gShown) gShown->setValue(MIDIPlayer_GetVolume());
}
