#include "app/mainwindow/VolumeControl.h"

#include <QAction>
#include <QMenu>

#include "app/ShellGlobals.h"
#include "app/sound/SongLevel.h"
#include "app/settings/SettingKeys.h"
#include "engine/MIDIPlayerEngine.h"
#include "session/PlayerSession.h"

namespace {

VolumeControl* gShown = nullptr;  // the slider that keys move too

int16_t Volume() { return gSession ? gSession->Volume() : kVolumeMax; }

void SetVolume(int percent) {
  if (gSession) gSession->SetVolume(static_cast<int16_t>(percent));
}

void SetAndStore(int percent) {
  SetVolume(percent);
  SettingsStore store;
  store.Write(settings::kVolume, Volume());
  store.Save();
}

}  // namespace

VolumeControl::VolumeControl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("volume"));
  setRange(0, kVolumeMax);
  setSingleStep(kVolumeStep);
  setPageStep(4 * kVolumeStep);
  setFocusPolicy(Qt::TabFocus);
  SetVolume(SettingsStore().Read(settings::kVolume));
  Show(Volume());
  // A key step sets the engine first, so the slider's change may find it
  // there already: the tooltip follows every change all the same.
  connect(this, &QSlider::valueChanged, this, [this](int percent) {
    if (percent != Volume()) SetAndStore(percent);
    Show(Volume());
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
  SetAndStore(Volume() + percent);
  if (gShown) gShown->setValue(Volume());
}
