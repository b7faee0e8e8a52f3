#include "app/mainwindow/MainDialog.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

#include "app/mainwindow/AboutDialog.h"
#include "app/mainwindow/ClockText.h"
#include "app/mainwindow/CommonDialogs.h"
#include "app/mainwindow/ControlsRow.h"
#include "app/DialogUnits.h"
#include "app/mainwindow/FileDrop.h"
#include "app/karaokewindow/KaraokeDialog.h"
#include "app/sound/OutputLoss.h"
#include "app/PlainText.h"
#include "app/sound/SoundLoader.h"
#include "app/mainwindow/PathLine.h"
#include "app/queue/QueueWindow.h"
#include "app/mainwindow/RecentSongs.h"
#include "app/mainwindow/SeekSlider.h"
#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "engine/MIDIPlayerEngine.h"
#include "platform/VyrError.h"
#include "session/PlayerSession.h"

namespace {

using namespace MainControl;

QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

struct ButtonLayout {
  int id;
  const char* text;
  int x, y, w, h;
};

// Template order, which is also the order of keyboard focus.
constexpr ButtonLayout kLeftButtons[] = {
    {kOpen, "Open ...", 2, 2, 40, 14},
    {kAbout, "About ...", 2, 18, 40, 14},
    {kKaraoke, "Karaoke", 2, 40, 40, 14},
    {kFont, "Font ...", 2, 56, 40, 14},
};
constexpr ButtonLayout kTransportButtons[] = {
    {kPlay, "Play", 57, 28, 40, 14},
    {kStop, "Stop", 109, 28, 40, 14},
    {kPause, "Pause", 161, 28, 40, 14},
};

}  // namespace

MainDialog::MainDialog(WindowActions actions) : mActions(std::move(actions)) {
  setWindowTitle(kShellTitle);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  setFont(DialogFont());
  const DialogBaseUnits units = BaseUnitsOf(font());

  auto frame = [&](int id, int x, int y, int w, int h) {
    auto* f = new QFrame(this);
    f->setObjectName(ControlName(id));
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);  // etched
    f->setGeometry(DluToPixels(units, x, y, w, h));
  };
  auto button = [&](const ButtonLayout& layout) {
    auto* b = new QPushButton(QString::fromLatin1(layout.text), this);
    b->setObjectName(ControlName(layout.id));
    b->setGeometry(DluToPixels(units, layout.x, layout.y, layout.w, layout.h));
    connect(b, &QPushButton::clicked, this, [this, id = layout.id] { Command(id); });
    return b;
  };

  frame(kTopFrame, 44, 2, 174, 20);
  QPushButton* open = button(kLeftButtons[0]);
  open->setToolTip(QStringLiteral("Open a song (right click: recent songs)"));
  open->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(open, &QWidget::customContextMenuRequested, this, [this, open](const QPoint& at) {
    QMenu* menu = RecentSongsMenu(open, [this](const QString& path) {
      if (mActions.openSongs) mActions.openSongs({path});
    });
    AddQueueItems(menu, mActions);
    // The window's own entries (the lyrics' screen) last.
    if (!open->window()->actions().isEmpty()) {
      menu->addSeparator();
      menu->addActions(open->window()->actions());
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(open->mapToGlobal(at));
  });
  mLine = new PathLine(this);
  mLine->setObjectName(ControlName(kLine));
  mLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  mLine->setGeometry(DluToPixels(units, 50, 6, 160, 9));
  mLine->SetFullText(QStringLiteral("(no song)"));
  for (int i = 1; i < 4; ++i) button(kLeftButtons[i]);
  frame(kTransportFrame, 44, 24, 174, 46);
  for (const ButtonLayout& layout : kTransportButtons) button(layout);

  mSlider = new SeekSlider(this);
  mSlider->setObjectName(ControlName(kSlider));
  mSlider->setRange(0, 0);
  mSlider->setGeometry(DluToPixels(units, 79, 47, 100, 21));
  auto clock = [&](const char* name, int x, Qt::Alignment side) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(side | Qt::AlignVCenter);
    label->setGeometry(DluToPixels(units, x, 50, 30, 14));
    return label;
  };
  mElapsed = clock("elapsed", 47, Qt::AlignRight);
  mTotal = clock("total", 181, Qt::AlignLeft);
  mSliderSpan = mSlider->width();
  // Dragging the thumb, or a click that puts it at the point clicked, holds
  // the updates; the release moves playback there.
  connect(mSlider, &QSlider::sliderPressed, this, [] { gUpdateProgress = false; });
  connect(mSlider, &QSlider::sliderMoved, this, [](int) { gUpdateProgress = false; });
  // A key (Page Up, Page Down) moves the thumb; the next update puts it back.
  connect(mSlider, &QSlider::actionTriggered, this, [this](int) {
    mSliderShowsLatest = false;
    if (gSession) gSession->Wake();  // it may be asleep, with nothing playing
  });
  connect(mSlider, &QSlider::sliderReleased, this, [this] {
    if (gSession) gSession->SeekTo(mSlider->value());
    gUpdateProgress = true;
  });

  constexpr int kRowTop = 72;
  mControls = new ControlsRow(this, units, kRowTop, mActions);

  const QRect client = DluToPixels(units, 79, 56, 219, kRowTop + ControlsRow::kHeight);
  setFixedSize(client.size());
  move(client.topLeft());
}

void MainDialog::SetLine(const QString& text) {
  mLine->SetFullText(text);
  setWindowTitle(kShellTitle);
}

void MainDialog::SetSongPath(const QString& path) {
  mLine->SetFullText(path, path);
}

void MainDialog::SetSongTitle(const QString& title) {
  setWindowTitle(PlainWindowTitle(QStringLiteral("%1 \u2014 %2").arg(title, kShellTitle)));
}

QString MainDialog::Line() const { return mLine->FullText(); }

QWidget* MainDialog::Control(int id) const { return findChild<QWidget*>(ControlName(id)); }

void MainDialog::Command(int id) {
  switch (id) {
    case kPlay:
      if (gSession && SoundReadyToPlay()) gSession->Start();
      break;
    case kStop:
      if (gSession) gSession->Stop();
      break;
    case kPause:
      if (gSession) gSession->PauseOrContinue();
      break;
    case kOpen: DoOpenDialog(this, mActions.openSongs); break;
    case kFont: DoFontDialog(this); break;
    case kAbout: DoAboutDialog(this); break;
    case kKaraoke:
      if (gKaraokeDialog) gKaraokeDialog->ShowInFront();
      break;
    default: break;
  }
  AdjustButtons(this);
}

void MainDialog::ListenToMessage(int32_t inMessage, void*) {
  if (inMessage == msg_PlayerStateChanged)
    QMetaObject::invokeMethod(this, [this] { AdjustButtons(this); }, Qt::QueuedConnection);
  if (inMessage == msg_OutputLost) QMetaObject::invokeMethod(this, [] { TellOutputLost(); }, Qt::QueuedConnection);
  // The guide button follows the melody channel's mute and the song opened.
  if (inMessage == msg_KeyChanged || inMessage == msg_TempoScaleChanged || inMessage == msg_ChannelsChanged ||
      inMessage == msg_PlayerStateChanged)
    QMetaObject::invokeMethod(mControls, [this] { mControls->Refresh(); }, Qt::QueuedConnection);
}

void MainDialog::closeEvent(QCloseEvent* event) {
  // The window lives on until shutdown; the event loop serves it until then.
  event->ignore();
  gEndRequested = true;
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (CarriesUrls(event->mimeData())) event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
  if (OpenDroppedFiles(event->mimeData(), mActions.openSongs)) event->acceptProposedAction();
}

void MainDialog::PostProgress(int32_t position, int32_t length) {
  // Nothing moves while stopped or paused: the user-interface thread then
  // sleeps instead of being woken on every background pass.
  if (mSliderShowsLatest && position == mPosition && length == mLength) return;
  // While a song runs, passes come 20 times a second and sooner for karaoke
  // messages: the slider moves only when its thumb would move a pixel, and not
  // again within 40 ms. Once the song stops, the last pass shows the exact values.
  const int32_t max = std::max(length, 0);
  const int pixel = QStyle::sliderPositionFromValue(0, max, std::clamp(position, 0, max), mSliderSpan);
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  std::optional<int64_t> songNs;
  if (length > 0 && gSession) songNs = gSession->SongNsAt(position);
  const int64_t second = songNs ? *songNs / 1'000'000'000 : -1;
  if (mSliderShowsLatest && length == mLength && gSession && gSession->NeedsPasses() && second == mShownSecond &&
      (pixel == mShownPixel || now - mLastPostMs < kMinProgressIntervalMs))
    return;
  mShownSecond = second;
  mShownPixel = pixel;
  mLastPostMs = now;
  mPosition = position;
  mLength = length;
  mSliderShowsLatest = true;
  if (mProgressQueued.exchange(true)) return;  // the queued update will show these values
  QMetaObject::invokeMethod(this, [this] { ShowProgress(); }, Qt::QueuedConnection);
}

void MainDialog::RefreshProgress() {
  mSliderShowsLatest = false;
  AdjustProgressScroll(this);
}

void MainDialog::ShowProgress() {
  mProgressQueued = false;
  // The user may have taken the thumb since the update was queued; it is
  // brought up to date after the release.
  if (!gUpdateProgress) {
    mSliderShowsLatest = false;
    return;
  }
  mSlider->setMaximum(mLength);
  mSlider->setValue(mPosition);
  ShowTimes();
}

void MainDialog::ShowTimes() {
  // The session's tempo map times the slider: a song's map is made once.
  std::optional<int64_t> elapsedNs, totalNs;
  if (gSession && gSession->SongPlayable()) {
    const int32_t position = mPosition, length = mLength;
    if (length > 0) {
      elapsedNs = gSession->SongNsAt(position);
      totalNs = gSession->SongNsAt(length);
    } else {
      // Stopped, or after its end, the song is still there to be played again:
      // its start and its length stay beside the slider.
      elapsedNs = gSession->SongNsAt(0);
      totalNs = gSession->SongEndNs();
    }
  }
  mElapsed->setText(elapsedNs ? MinutesSeconds(*elapsedNs / 1'000'000) : QString());
  mTotal->setText(totalNs ? MinutesSeconds(SongLengthSeconds(*totalNs) * 1000) : QString());
}

void AdjustButtons(MainDialog* dlg) {
  if (!dlg || !gKaraokeDialog || !gSession) return;
  auto* play = qobject_cast<QPushButton*>(dlg->Control(kPlay));
  auto* stop = qobject_cast<QPushButton*>(dlg->Control(kStop));
  auto* pause = qobject_cast<QPushButton*>(dlg->Control(kPause));
  if (!play || !stop || !pause) throw VyrError(kErrNilPointer);
  const bool playable = gSession->SongPlayable();
  const bool playing = gSession->Playing();
  const bool paused = gSession->Paused();
  play->setEnabled(playable && !playing);
  stop->setEnabled(playing);
  pause->setEnabled(playing);
  pause->setText(paused ? QStringLiteral("Continue") : QStringLiteral("Pause"));
}

void AdjustProgressScroll(MainDialog* dlg) {
  if (!dlg) throw VyrError(kErrNilPointer);
  if (!gUpdateProgress || !gSession) return;
  int32_t position = 0, length = 0;
  gSession->PositionTicks(&position, &length);
  dlg->PostProgress(position, length);
}
