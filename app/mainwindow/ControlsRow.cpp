/*
 * Builds a row of controls with local helpers that create, place and connect one widget each. A
 * click or a double-click on a value runs its action and then Refresh, which reads session and
 * guide afresh, so the row keeps no key, tempo or guide state of its own.
 */
#include "app/mainwindow/ControlsRow.h"

#include <functional>

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "app/DialogUnits.h"
#include "app/singing/MelodyGuide.h"
#include "app/mainwindow/PlayerActions.h"
#include "app/ShellGlobals.h"
#include "app/mainwindow/VolumeControl.h"
#include "engine/MIDIPlayerEngine.h"
#include "session/PlayerSession.h"

namespace {
/// A value that a double-click puts back to its default.
class ResettableValue : public QLabel {
 public:
  ResettableValue(QWidget* parent, std::function<void()> reset) : QLabel(parent), mReset(std::move(reset)) {}

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    mReset();
    event->accept();
  }

 private:
  std::function<void()> mReset;
};

QString KeyText(int key) {
  if (key == 0) return QStringLiteral("0");
  // The minus is U+2212, as on the buttons, so the number is negated to leave its digits only: -3
  // shows one sign, not two.
  return key > 0 ? QStringLiteral("+%1").arg(key) : QStringLiteral("\u2212%1").arg(-key);
}
}  // namespace

ControlsRow::ControlsRow(QWidget* parent, const DialogBaseUnits& units, int y, const WindowActions& actions)
    : QWidget(parent) {
  setObjectName(QStringLiteral("controlsRow"));
  setGeometry(DluToPixels(units, 0, y, 219, kHeight));
  // Positions in dialog units within the row.
  auto place = [&](QWidget* w, int x, int top, int width, int height) {
    w->setGeometry(DluToPixels(units, x, top, width, height));
  };
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);  // etched, as the window's other frames
  // Created before the controls, because siblings stack in order of creation: made later, the
  // frame would lie over them.
  place(frame, 2, 0, 216, 18);
  auto label = [&](const QString& text, int x, int width) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(l, x, 2, width, 14);
  };
  auto button = [&](const char* name, const QString& text, int x, int width, std::function<void()> action) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Tab reaches the button but a click does not take the focus, so the keyboard stays with the
    // widget that had it.
    b->setFocusPolicy(Qt::TabFocus);
    place(b, x, 2, width, 14);
    // The connection owns the action and ends with the row. Refresh comes second, or the row would
    // show the value from before the click.
    connect(b, &QPushButton::clicked, this, [action = std::move(action), this] {
      action();
      Refresh();
    });
    return b;
  };
  auto value = [&](const char* name, int x, int width, std::function<void()> reset) {
    auto* v = new ResettableValue(this, [reset = std::move(reset), this] {
      reset();
      Refresh();
    });
    v->setObjectName(QString::fromLatin1(name));
    v->setAlignment(Qt::AlignCenter);
    place(v, x, 2, width, 14);
    return v;
  };

  // Neighbours from the first button on stand one unit apart: keyDown ends at 19 + 12 = 31 and the
  // value starts at 32. Widening one means shifting all to its right; the last ends at 216, inside
  // the frame's 218.
  label(QStringLiteral("Key"), 4, 14);
  button("keyDown", QStringLiteral("\u2212"), 19, 12, [] { StepKey(-1); });
  mKey = value("keyValue", 32, 14, ResetKey);
  button("keyUp", QStringLiteral("+"), 47, 12, [] { StepKey(+1); });
  label(QStringLiteral("Tempo"), 60, 22);
  button("tempoDown", QStringLiteral("\u2212"), 84, 12, [] { StepTempo(-kTempoStep); });
  mTempo = value("tempoValue", 97, 23, ResetTempo);
  button("tempoUp", QStringLiteral("+"), 121, 12, [] { StepTempo(+kTempoStep); });
  place(new VolumeControl(this), 134, 2, 12, 14);
  // The guide: a note that stands pressed while the melody is heard.
  mGuide = new QToolButton(this);
  mGuide->setObjectName(QStringLiteral("guide"));
  mGuide->setText(QStringLiteral("\u266A"));
  mGuide->setCheckable(true);
  mGuide->setFocusPolicy(Qt::TabFocus);
  place(mGuide, 147, 2, 9, 14);
  // Connected to clicked, not toggled: Refresh calls setChecked, which would emit toggled and run
  // the guide again. The click has already flipped the button, and Refresh sets it to what
  // GuideOn() says.
  connect(mGuide, &QToolButton::clicked, this, [this, guide = OrNothing(actions.toggleGuide)] {
    guide();
    Refresh();
  });
  button("channels", QStringLiteral("Channels"), 157, 31, OrNothing(actions.showChannels));
  button("library", QStringLiteral("Library"), 189, 27, OrNothing(actions.showLibrary));
  // Comes last, since it writes to mKey, mTempo and mGuide, which have no value until created
  // above.
  Refresh();
}

void ControlsRow::Refresh() {
  // Without a session the row shows key 0 and the normal tempo.
  mKey->setText(KeyText(gSession ? gSession->Key() : 0));
  mTempo->setText(QStringLiteral("%1 %").arg(gSession ? gSession->TempoScale() : kTempoScaleNormal));
  mGuide->setEnabled(SongMelody().has_value());
  mGuide->setChecked(GuideOn());
}
