#include "karaoke/CWinKar.h"

#include <algorithm>

#include <QMetaObject>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

#include "karaoke/DisplayText.h"
#include "karaoke/LogFontQt.h"
#include "platform/VyrError.h"

CWinKar::CWinKar(QTextEdit* theControl) : mControl(theControl), mTextH(NewHandle(0)) {
  if (!mControl || !mTextH) throw VyrError(kErrNilPointer);
  // Read-only rather than disabled: a disabled control greys the colours.
  mControl->setReadOnly(true);
  mControl->setTextInteractionFlags(Qt::NoTextInteraction);
  ClearText();
}

CWinKar::~CWinKar() { DisposeHandle(mTextH); }

void CWinKar::RunOnControlThread(const std::function<void()>& f) {
  // A blocking call from the control's own thread would wait for itself.
  if (QThread::currentThread() == mControl->thread())
    f();
  else
    QMetaObject::invokeMethod(mControl, f, Qt::BlockingQueuedConnection);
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
}

void CWinKar::ClearText() {
  RunOnControlThread([this] { ClearOnControlThread(); });
}

void CWinKar::SetText(const char* textP, int32_t textLen) {
  RunOnControlThread([&] {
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

void CWinKar::HiliteText(int16_t startSel, int16_t endSel) {
  RunOnControlThread([&] {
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
  });
}

void CWinKar::ShowHilitedText() {}

void CWinKar::SetBeat(int32_t) {}

void CWinKar::SetEncoding(TextEncoding encoding) {
  RunOnControlThread([&] { mEncoding = encoding; });
}

void CWinKar::SetFont(const LOGFONTA& theFont) {
  RunOnControlThread([&] {
    mFont = theFont;
    if (const std::optional<QFont> font = FontFromLogFont(theFont)) mControl->setFont(*font);
  });
}
