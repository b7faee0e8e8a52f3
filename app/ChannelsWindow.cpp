/*
 * Shows a table of the song's channels and keeps it in step with the session by polling. A timer
 * started by showEvent and stopped by hideEvent calls Refresh, which copies the session's mute,
 * solo and activity bits into the rows, and first calls Rebuild when the song is another one or
 * mBuilt is false. Rebuild makes the labels, boxes and lights again and fixes the window's size to
 * the number of lines. Clicks go the other way, from a box's toggled signal to the session, so
 * Refresh has to silence those signals while it sets the boxes.
 */
#include "app/ChannelsWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>

#include "app/DialogUnits.h"
#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/singing/MelodyGuide.h"
#include "app/PlainText.h"
#include "app/ShellGlobals.h"
#include "app/WindowFrame.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/DisplayText.h"
#include "midi/GeneralMidi.h"
#include "session/PlayerSession.h"
#include "song/ChannelSummary.h"

namespace {
constexpr int kRefreshMs = 100;
// Layout in dialog units: a heading line, then one line per channel.
constexpr int kWidth = 236;
constexpr int kLine = 12;
constexpr int kTop = 4;
constexpr int kMostLines = 1 + 16;  // the heading and every channel
struct Column {
  const char* heading;
  int x, w;
};
// Each column starts two units after the one before it ends (Track: 18 + 80 = 98, Instrument at
// 100), and the light ends at 232, which leaves 4 of kWidth as margin. Widening one column means
// moving those to its right.
constexpr Column kChannelCol{"Ch", 4, 12};
constexpr Column kTrackCol{"Track", 18, 80};
constexpr Column kInstrumentCol{"Instrument", 100, 80};
constexpr Column kMuteCol{"Mute", 182, 20};
constexpr Column kSoloCol{"Solo", 204, 18};
constexpr Column kLightCol{"", 224, 8};

const QColor kLightOn{64, 220, 64};
const QColor kLightOff{40, 60, 40};

// The drum channel is named by its number alone, whatever program it holds; elsewhere a negative
// program is shown as program 0.
QString InstrumentName(const ChannelUse& use) {
  if (use.channel == kDrumChannel) return QStringLiteral("Drums");
  return QString::fromLatin1(GeneralMidiProgramName(use.program < 0 ? 0 : use.program));
}

// The colour goes into the palette's Window role, which a label paints only with
// autoFillBackground on, as Rebuild sets it. The "lit" property holds the same state for reading
// back without comparing colours.
void SetLight(QLabel* light, bool on) {
  QPalette p = light->palette();
  p.setColor(QPalette::Window, on ? kLightOn : kLightOff);
  light->setPalette(p);
  light->setProperty("lit", on);
}
}  // namespace

ChannelsWindow::ChannelsWindow() : mTimer(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Channels"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // Set before Rebuild, which takes its dialog units and so the window's size from this font.
  setFont(DialogFont());
  mTimer->setInterval(kRefreshMs);
  connect(mTimer, &QTimer::timeout, this, [this] { Refresh(); });
  Rebuild();
}

void ChannelsWindow::ShowInFront() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void ChannelsWindow::SetPlace(const QRect& place) {
  // Only the corner is taken from place, because the size follows the song's rows; mPlaced then
  // keeps the first show from moving the window.
  setGeometry(QRect(place.topLeft(), size()));
  mPlaced = true;
}

void ChannelsWindow::PlaceClearOf(std::vector<QPointer<QWidget>> windows) { mKeepClearOf = std::move(windows); }

void ChannelsWindow::PlaceClearOfTheOthers() {
  // The pointers are QPointers, so a window destroyed since PlaceClearOf reads as null here and
  // the position is left alone.
  const QWidget* first = mKeepClearOf.empty() ? nullptr : mKeepClearOf.front().data();
  if (!first || !first->isVisible()) return;
  // With room to grow to every channel when the screen has it.
  const std::optional<QRect> clear = ClearPlace({SizeFor(kMostLines), size()}, mKeepClearOf);
  setGeometry(QRect(clear ? clear->topLeft() : PlaceOver(size(), first).topLeft(), size()));
}

std::vector<int> ChannelsWindow::ListedChannels() const {
  std::vector<int> out;
  for (const Row& r : mRows) out.push_back(r.channel);
  return out;
}

void ChannelsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Refresh comes before the placing because it may rebuild the rows and change the size that the
  // placing uses.
  Refresh();
  // Placed once its size is known, before it appears on the screen.
  if (!mPlaced && !event->spontaneous()) {
    // Set whether or not a place is found, so only the first show moves the window and a later one
    // leaves it where the user put it.
    mPlaced = true;
    PlaceClearOfTheOthers();
  }
  mTimer->start();
}

void ChannelsWindow::hideEvent(QHideEvent* event) {
  mTimer->stop();
  // While hidden it does not watch the song: a later song could take the
  // address of the one it shows, so it is built afresh when shown again.
  mBuilt = false;
  QWidget::hideEvent(event);
}

void ChannelsWindow::Refresh() {
  // The song is deleted only on this thread, after the engine has let it go;
  // while shown, a new song is allocated before the old one is deleted.
  if (!gSession) return;
  if (!mBuilt || gSession->Song() != mSong) Rebuild();
  const uint16_t muted = gSession->MutedChannels();
  const uint16_t soloed = gSession->SoloChannels();
  const uint16_t active = gSession->TakeChannelActivity();
  for (const Row& r : mRows) {
    // Channel n is bit n of all three masks: channel 3 is tested with 1 << 3 = 8.
    const uint16_t bit = uint16_t(1u << r.channel);
    // Without the blockers, setChecked would emit toggled and send the session's own state back to
    // it as if the user had clicked.
    const QSignalBlocker muteQuiet(r.mute), soloQuiet(r.solo);
    r.mute->setChecked(muted & bit);
    r.solo->setChecked(soloed & bit);
    SetLight(r.light, active & bit);
  }
}

void ChannelsWindow::ShowSongTextsAnew() {
  // Clearing the flag forces a rebuild although the song is the same; a hidden window gets its
  // rebuild at the next show.
  mBuilt = false;
  if (isVisible()) Refresh();
}

void ChannelsWindow::Rebuild() {
  mBuilt = true;
  mSong = gSession ? gSession->Song() : nullptr;
  const std::vector<ChannelUse> used = mSong ? ChannelsUsed(*mSong) : std::vector<ChannelUse>{};
  // Deleting the table deletes its child labels and boxes with it, so the rows that point at them
  // are dropped in the same step.
  delete mTable;
  mRows.clear();
  mTable = new QWidget(this);
  const DialogBaseUnits units = BaseUnitsOf(font());
  auto place = [&](QWidget* w, const Column& c, int line) {
    w->setGeometry(DluToPixels(units, c.x, kTop + line * kLine, c.w, kLine - 2));
  };
  // A text too long for its column ends in an ellipsis; the tooltip has it whole.
  auto text = [&](const QString& s, const Column& c, int line) {
    auto* l = new QLabel(mTable);
    l->setTextFormat(Qt::PlainText);
    place(l, c, line);
    // The label was given its width by place just before; the text is cut to that width.
    const QString shown = l->fontMetrics().elidedText(s, Qt::ElideRight, l->width());
    l->setText(shown);
    if (shown != s) l->setToolTip(PlainToolTip(s));
    return l;
  };
  for (const Column& c : {kChannelCol, kTrackCol, kInstrumentCol, kMuteCol, kSoloCol})
    text(QString::fromLatin1(c.heading), c, 0);
  if (used.empty()) text(QStringLiteral("(no song)"), kTrackCol, 1);
  int line = 1;
  for (const ChannelUse& use : used) {
    const int ch = use.channel;
    text(QString::number(ch + 1), kChannelCol, line)->setObjectName(QStringLiteral("channel%1").arg(ch));
    QString trackName = DecodeSongText(use.trackName.data(), int32_t(use.trackName.size()), SongEncodingInUse());
    const bool melody = SongMelody() && SongMelody()->channel == ch;
    // The trim is for a track without a name, where the two spaces after "melody" would be left at
    // the end.
    if (melody) trackName = QStringLiteral("\u266A melody  %1").arg(trackName).trimmed();
    QLabel* track = text(trackName, kTrackCol, line);
    track->setObjectName(QStringLiteral("track%1").arg(ch));
    text(InstrumentName(use), kInstrumentCol, line)->setObjectName(QStringLiteral("instrument%1").arg(ch));
    auto* mute = new QCheckBox(mTable);
    mute->setObjectName(QStringLiteral("mute%1").arg(ch));
    mute->setToolTip(melody ? QStringLiteral("Mute channel %1: the melody, as the guide (G) does").arg(ch + 1)
                            : QStringLiteral("Mute channel %1").arg(ch + 1));
    place(mute, kMuteCol, line);
    // ch is captured by value because the loop moves on, and the session is looked up at the click
    // since it may be gone by then.
    connect(mute, &QCheckBox::toggled, this, [ch](bool on) {
      if (gSession) gSession->SetChannelMute(int16_t(ch), on);
    });
    auto* solo = new QCheckBox(mTable);
    solo->setObjectName(QStringLiteral("solo%1").arg(ch));
    solo->setToolTip(QStringLiteral("Hear channel %1 alone (with the other soloed ones)").arg(ch + 1));
    place(solo, kSoloCol, line);
    connect(solo, &QCheckBox::toggled, this, [ch](bool on) {
      if (gSession) gSession->SetChannelSolo(int16_t(ch), on);
    });
    auto* light = new QLabel(mTable);
    light->setObjectName(QStringLiteral("light%1").arg(ch));
    light->setAutoFillBackground(true);
    light->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Two units lower and four less high than the other cells, so the light sits in the middle of
    // its line: 2 to 8 within 0 to 10.
    light->setGeometry(DluToPixels(units, kLightCol.x, kTop + line * kLine + 2, kLightCol.w, kLine - 6));
    SetLight(light, false);
    mRows.push_back({ch, mute, solo, light});
    ++line;
  }
  // line is now one past the last row, which is the number of lines with the heading: three
  // channels give 4, so 8 + 48 = 56 units of height. With no channels it is 1, and the 2 keeps
  // room for "(no song)".
  const QSize size = SizeFor(std::max(line, 2));
  mTable->setGeometry(QRect(QPoint(0, 0), size));
  // A child added to a window already on screen stays hidden until it is shown explicitly.
  mTable->show();
  setFixedSize(size);
}

QSize ChannelsWindow::SizeFor(int lines) const {
  return DluToPixels(BaseUnitsOf(font()), 0, 0, kWidth, kTop * 2 + lines * kLine).size();
}
