#include "karaoke/CWinKar.h"

#include <algorithm>

#include <QMetaObject>
#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QVariantAnimation>

#include "karaoke/DisplayText.h"
#include "karaoke/LogFontQt.h"
#include "platform/VyrError.h"

namespace {
// Long enough for the eye to follow the lyrics, short enough to be done well
// before the next line is sung.
constexpr int kScrollMs = 250;
}  // namespace

CWinKar::CWinKar(QTextEdit* theControl) : mControl(theControl), mTextH(NewHandle(0)) {
  if (!mControl || !mTextH) throw VyrError(kErrNilPointer);
  mScroll = new QVariantAnimation(mControl);
  mScroll->setDuration(kScrollMs);
  mScroll->setEasingCurve(QEasingCurve::OutCubic);
  QObject::connect(mScroll, &QVariantAnimation::valueChanged, mControl,
                   [this](const QVariant& v) { mControl->verticalScrollBar()->setValue(v.toInt()); });
  // Read-only rather than disabled: a disabled control greys the colours.
  mControl->setReadOnly(true);
  mControl->setTextInteractionFlags(Qt::NoTextInteraction);
  // The display scrolls to the words being sung; a scroll bar would only
  // cover them.
  mControl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ClearText();
}

CWinKar::~CWinKar() { DisposeHandle(mTextH); }

void CWinKar::RunOnControlThread(const KarStamp& stamp, const std::function<void()>& f) {
  // Checked when the call runs, not when it is made: while the caller waited,
  // the control's thread may have loaded another song.
  auto ifCurrent = [&] {
    if (stamp.Current()) f();
  };
  // A blocking call from the control's own thread would wait for itself.
  if (QThread::currentThread() == mControl->thread())
    ifCurrent();
  else
    QMetaObject::invokeMethod(mControl, ifCurrent, Qt::BlockingQueuedConnection);
}

void CWinKar::ClearOnControlThread() {
  QPalette pal = mControl->palette();
  pal.setColor(QPalette::Base, kBackColor);
  pal.setColor(QPalette::Text, kTextColor);
  mControl->setPalette(pal);
  mControl->clear();
  mControl->setAlignment(Qt::AlignHCenter);
  mControl->setTextColor(kTextColor);
  mCharStart.clear();
  mCharEnd.clear();
  mScroll->stop();
  mHiliteFirst = mHilitePast = -1;
}

void CWinKar::ClearText(const KarStamp& stamp) {
  RunOnControlThread(stamp, [this] { ClearOnControlThread(); });
}

void CWinKar::SetText(const KarStamp& stamp, const char* textP, int32_t textLen) {
  RunOnControlThread(stamp, [&] {
    ClearOnControlThread();
    const int32_t len = std::max<int32_t>(textLen, 0);
    DisplayText shown = DecodeDisplayText(textP, len, mEncoding);
    mControl->setPlainText(shown.text);

    QTextCursor all(mControl->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    QTextCharFormat plain;
    plain.setForeground(kTextColor);
    all.mergeCharFormat(plain);
    mCharStart = std::move(shown.charStart);
    mCharEnd = std::move(shown.charEnd);

    SetHandleSize(mTextH, len);
    // Without room for the copy, keep none: an empty copy highlights nothing.
    if (MemError() != kNoErr) SetHandleSize(mTextH, 0);
    else BlockMoveData(textP, *mTextH, len);
  });
}

Handle CWinKar::GetTextHandle() { return mTextH; }

void CWinKar::HiliteText(const KarStamp& stamp, int16_t startSel, int16_t endSel) {
  RunOnControlThread(stamp, [&] {
    const int size = static_cast<int>(mCharStart.size());
    const int first = std::clamp<int>(std::min(startSel, endSel), 0, size);
    const int past = std::clamp<int>(std::max(startSel, endSel), 0, size);
    if (first >= past) return;
    QTextCursor range(mControl->document());
    range.setPosition(mCharStart[first]);
    range.setPosition(mCharEnd[past - 1], QTextCursor::KeepAnchor);
    QTextCharFormat sung;
    sung.setForeground(kHiliteColor);
    range.mergeCharFormat(sung);
    mHiliteFirst = mCharStart[first];
    mHilitePast = mCharEnd[past - 1];
  });
}

void CWinKar::HiliteTexts(const KarStamp& stamp, const HiliteRange* ranges, int32_t n) {
  RunOnControlThread(stamp, [&] {
    // One edit block: the document is laid out again once, not once a range.
    QTextCursor block(mControl->document());
    block.beginEditBlock();
    for (int32_t i = 0; i < n; ++i) HiliteText(ranges[i].startSel, ranges[i].endSel);
    block.endEditBlock();
  });
}

void CWinKar::ShowHilitedText(const KarStamp& stamp) {
  RunOnControlThread(stamp, [this] { ScrollToHilite(); });
}

void CWinKar::ScrollToHilite() {
  if (mHiliteFirst < 0) return;
  // Lays the whole text out, so that positions and the scroll range are known.
  mControl->document()->documentLayout()->documentSize();
  QScrollBar* bar = mControl->verticalScrollBar();
  const int now = bar->value();
  // Judged from where a scroll under way is going, not from where it is.
  const int from = mScroll->state() == QAbstractAnimation::Running ? mScroll->endValue().toInt() : now;
  QTextCursor at(mControl->document());
  at.setPosition(mHiliteFirst);
  const QRect first = mControl->cursorRect(at);
  at.setPosition(mHilitePast);
  const QRect last = mControl->cursorRect(at);
  // In document coordinates: the sung line's top, and the bottom of the line after it.
  const int top = first.top() + now;
  const int wanted = last.bottom() + last.height() + now;
  const int height = mControl->viewport()->height();
  if (top >= from && wanted <= from + height) return;
  // The sung line a third of the way down leaves the next lines in view, so
  // that the window scrolls now and then rather than on every line.
  int target = std::max(top - height / 3, wanted - height);
  target = std::clamp(std::min(target, top), bar->minimum(), bar->maximum());
  if (target == from) return;
  mScroll->stop();
  mScroll->setStartValue(now);
  mScroll->setEndValue(target);
  mScroll->start();
}

void CWinKar::SetBeat(const KarStamp&, int32_t) {}

void CWinKar::SetEncoding(TextEncoding encoding) {
  RunOnControlThread(KarStamp{}, [&] { mEncoding = encoding; });
}

void CWinKar::SetFont(const LOGFONTA& theFont) {
  RunOnControlThread(KarStamp{}, [&] {
    mFont = theFont;
    if (const std::optional<QFont> font = FontFromLogFont(theFont)) mControl->setFont(*font);
  });
}
