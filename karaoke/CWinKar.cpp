#include "karaoke/CWinKar.h"

#include <algorithm>

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QThread>
#include <QVariantAnimation>

#include "karaoke/DisplayText.h"
#include "karaoke/KarLayout.h"
#include "karaoke/LogFontQt.h"
#include "platform/VyrError.h"

namespace {
// Long enough for the eye to follow the lyrics, short enough to be done well
// before the next line is sung.
constexpr int kScrollMs = 250;
// A blank line between verses is a small gap, not a row that pushes the next
// line out of view.
constexpr int kBlankLinePercent = 35;
// Rows the font leaves room for in the window's height: the sung line, the
// next, and one before them.
constexpr int kRowsInView = 3;
// Pixels kept free beside the longest line, against rounding in the layout.
constexpr int kWidthSlack = 2;
// The rows of a line broken to fit stand this close (in % of a line's
// height): a continuation, not a line of its own.
constexpr int kContinuationPercent = 85;

/// Runs a function when the control or its viewport is resized or shown, or
/// the control's font changes.
class LayoutWatcher : public QObject {
 public:
  LayoutWatcher(QObject* parent, std::function<void()> changed) : QObject(parent), mChanged(std::move(changed)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange || e->type() == QEvent::Show) mChanged();
    return false;
  }

 private:
  std::function<void()> mChanged;
};

/// Puts c in place of the character at position at, keeping its format: the
/// positions of the text stay the same.
void ReplaceChar(QTextDocument* doc, int at, QChar c) {
  QTextCursor cursor(doc);
  cursor.setPosition(at + 1);
  const QTextCharFormat format = cursor.charFormat();
  cursor.setPosition(at);
  cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
  cursor.insertText(QString(c), format);
}

/// Gives the text in was's unsung and sung colours now's.
void Recolour(QTextDocument* doc, const KarColours& was, const KarColours& now) {
  struct Span {
    int from, to;
    QColor colour;
  };
  // Collected first: recolouring splits and merges the fragments.
  std::vector<Span> spans;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QColor c = f.charFormat().foreground().color();
      if (c == was.hilite) spans.push_back({f.position(), f.position() + f.length(), now.hilite});
      else if (c == was.text) spans.push_back({f.position(), f.position() + f.length(), now.text});
    }
  for (const Span& s : spans) {
    QTextCursor range(doc);
    range.setPosition(s.from);
    range.setPosition(s.to, QTextCursor::KeepAnchor);
    QTextCharFormat recoloured;
    recoloured.setForeground(s.colour);
    range.mergeCharFormat(recoloured);
  }
}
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
  // Whole lines fit the width: nothing to scroll sideways.
  mControl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Highlights are not edits a user could undo; the history would only grow.
  mControl->document()->setUndoRedoEnabled(false);
  mCover = new QWidget(mControl);
  mCover->setObjectName(QStringLiteral("cutLineCover"));
  mCover->setAttribute(Qt::WA_TransparentForMouseEvents);
  mCover->setAutoFillBackground(true);
  mCover->hide();
  auto* watcher = new LayoutWatcher(mControl, [this] { Relayout(); });  // owned by the control
  mControl->installEventFilter(watcher);
  mControl->viewport()->installEventFilter(watcher);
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

void CWinKar::ApplyPalette() {
  QPalette pal = mControl->palette();
  pal.setColor(QPalette::Base, mColours.back);
  pal.setColor(QPalette::Text, mColours.text);
  mControl->setPalette(pal);
  QPalette cover = mCover->palette();
  cover.setColor(QPalette::Window, mColours.back);
  mCover->setPalette(cover);
}

void CWinKar::ClearOnControlThread() {
  ApplyPalette();
  mCover->hide();
  mControl->clear();
  mControl->setAlignment(Qt::AlignHCenter);
  mControl->setTextColor(mColours.text);
  mCharStart.clear();
  mCharEnd.clear();
  mBreaks.clear();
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
    plain.setForeground(mColours.text);
    all.mergeCharFormat(plain);
    for (QTextBlock b = mControl->document()->begin(); b.isValid(); b = b.next()) {
      if (!b.text().trimmed().isEmpty()) continue;
      QTextCursor blank(b);
      QTextBlockFormat gap;
      gap.setLineHeight(kBlankLinePercent, QTextBlockFormat::ProportionalHeight);
      blank.mergeBlockFormat(gap);
    }
    mCharStart = std::move(shown.charStart);
    mCharEnd = std::move(shown.charEnd);
    Relayout();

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
    sung.setForeground(mColours.hilite);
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
  RunOnControlThread(stamp, [this] { ScrollToHilite(true); });
}

void CWinKar::Relayout() {
  // Laying out can resize the viewport (the control places it only after its
  // own resize has been heard): a change met meanwhile is laid out again.
  if (mLayingOut) {
    mLayoutAsked = true;
    return;
  }
  mLayingOut = true;
  bool shown = false;
  for (int pass = 0; pass < 3 && (pass == 0 || mLayoutAsked); ++pass) {
    mLayoutAsked = false;
    shown = LayOut();
  }
  mLayingOut = false;
  if (shown) ScrollToHilite(false);
}

bool CWinKar::LayOut() {
  QTextDocument* doc = mControl->document();
  // Breaks made for another width become spaces again before measuring.
  for (int at : mBreaks) ReplaceChar(doc, at, QLatin1Char(' '));
  mBreaks.clear();
  // A control never shown has no width yet; showing it lays it out.
  if (!mControl->isVisible()) return false;
  std::vector<QString> lines;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    if (!b.text().trimmed().isEmpty()) lines.push_back(b.text());

  const QFont base = mControl->font();
  const int largest =
      base.pixelSize() > 0 ? base.pixelSize() : qRound(base.pointSizeF() * mControl->logicalDpiY() / 72.0);
  const qreal margin = doc->documentMargin();
  const QSize view = mControl->viewport()->size();
  const QSizeF room(view.width() - 2 * margin - kWidthSlack, view.height() - 2 * margin);
  const KarSizeRange range = SizeRangeFor(largest);
  mPixelSize = FitPixelSize(base, lines, room, range, kRowsInView);
  if (const std::optional<int> song = SongPixelSize(base, room, range)) mPixelSize = std::min(mPixelSize, *song);
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  QTextCharFormat sized;
  sized.setProperty(QTextFormat::FontPixelSize, mPixelSize);
  all.mergeCharFormat(sized);

  QFont font = base;
  font.setPixelSize(mPixelSize);
  const QFontMetricsF metrics(font);
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (int i : BalancedBreaks(b.text(), metrics, room.width())) mBreaks.push_back(b.position() + i);
  for (int at : mBreaks) ReplaceChar(doc, at, QChar::LineSeparator);
  MarkContinuations(metrics);

  // Room under the last line, so that any line can be scrolled to the top.
  QTextFrameFormat frame = doc->rootFrame()->frameFormat();
  frame.setBottomMargin(std::max<qreal>(margin, view.height()));
  doc->rootFrame()->setFrameFormat(frame);
  CentreVertically(margin);
  return true;
}

std::optional<int> CWinKar::SongPixelSize(const QFont& base, const QSizeF& room, KarSizeRange range) {
  if (mSongScreens.empty()) return std::nullopt;
  const QString font = base.key();
  if (!mSongFit || mSongFit->font != font || mSongFit->room != room) {
    const DisplayText shown = DecodeDisplayText(mSongScreens.data(), int32_t(mSongScreens.size()), mEncoding);
    std::vector<QString> lines;
    for (const QString& line : shown.text.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) lines.push_back(line);
    mSongFit = SongFit{font, room, FitPixelSize(base, lines, room, range, kRowsInView)};
  }
  return mSongFit->pixels;
}

void CWinKar::MarkContinuations(const QFontMetricsF& metrics) {
  // The room the tighter rows save goes under the line, so that the next
  // line stands where it would.
  const qreal saved = metrics.lineSpacing() * (100 - kContinuationPercent) / 100;
  for (QTextBlock b = mControl->document()->begin(); b.isValid(); b = b.next()) {
    if (b.text().trimmed().isEmpty()) continue;
    const bool broken = b.text().contains(QChar::LineSeparator);
    QTextBlockFormat rows;
    if (broken) rows.setLineHeight(kContinuationPercent, QTextBlockFormat::ProportionalHeight);
    else rows.setLineHeight(0, QTextBlockFormat::SingleHeight);
    rows.setBottomMargin(broken ? saved : 0);
    QTextCursor(b).mergeBlockFormat(rows);
  }
}

void CWinKar::CentreVertically(qreal margin) {
  QTextDocument* doc = mControl->document();
  QTextFrameFormat frame = doc->rootFrame()->frameFormat();
  frame.setTopMargin(margin);
  doc->rootFrame()->setFrameFormat(frame);
  const std::vector<Row> rows = Rows();
  const auto first = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return !r.blank; });
  const auto last = std::find_if(rows.rbegin(), rows.rend(), [](const Row& r) { return !r.blank; });
  if (first == rows.end()) return;
  const int height = mControl->viewport()->height();
  const int words = last->bottom - first->top;
  if (words > height) return;
  frame.setTopMargin(std::max<qreal>(0, margin + (height - words) / 2 - first->top));
  doc->rootFrame()->setFrameFormat(frame);
}

std::vector<CWinKar::Row> CWinKar::Rows() const {
  std::vector<Row> rows;
  const QTextDocument* doc = mControl->document();
  // Lays the whole text out, so that positions and the scroll range are known.
  doc->documentLayout()->documentSize();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QTextLayout* layout = b.layout();
    const bool blank = b.text().trimmed().isEmpty();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const QRectF r = line.rect().translated(layout->position());
      rows.push_back({int(std::floor(r.top())), int(std::ceil(r.bottom())), blank, b.position() + line.textStart()});
    }
  }
  return rows;
}

void CWinKar::ScrollToHilite(bool smoothly) {
  QScrollBar* bar = mControl->verticalScrollBar();
  const std::vector<Row> rows = Rows();
  const int now = bar->value();
  // Judged from where a scroll under way is going, not from where it is.
  const int from = mScroll->state() == QAbstractAnimation::Running ? mScroll->endValue().toInt() : now;
  const int height = mControl->viewport()->height();
  int target = 0;
  if (mHiliteFirst >= 0 && !rows.empty()) {
    const int sungAt = std::max(mHiliteFirst, mHilitePast - 1);
    std::size_t sung = 0;
    while (sung + 1 < rows.size() && rows[sung + 1].first <= sungAt) ++sung;
    std::size_t next = sung + 1;
    while (next < rows.size() && rows[next].blank) ++next;
    if (next == rows.size()) next = sung;
    const int top = rows[sung].top;
    const int wanted = rows[next].bottom;
    const bool atLineTop =
        from == 0 || std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.top == from; });
    if (atLineTop && top >= from && wanted <= from + height) {
      target = from;
    } else {
      // The sung line a third of the way down leaves the next lines in view,
      // so that the window scrolls now and then rather than on every line.
      const int aim = std::min(std::max(top - height / 3, wanted - height), top);
      target = top;
      for (const Row& r : rows)
        if (r.top >= aim) {
          target = r.top;
          break;
        }
      if (aim <= rows.front().top) target = 0;
    }
  }
  target = std::clamp(target, bar->minimum(), bar->maximum());
  CoverCutLine(rows, target);
  if (target == from && (target == now || smoothly)) return;
  mScroll->stop();
  if (!smoothly) {
    bar->setValue(target);
    return;
  }
  mScroll->setStartValue(now);
  mScroll->setEndValue(target);
  mScroll->start();
}

void CWinKar::CoverCutLine(const std::vector<Row>& rows, int top) {
  const QRect view = mControl->viewport()->geometry();
  const int edge = top + view.height();
  int lastWhole = top;
  bool cut = false;
  for (const Row& r : rows) {
    if (r.bottom <= edge) lastWhole = std::max(lastWhole, r.bottom);
    else if (r.top < edge && !r.blank) cut = true;
  }
  if (!cut) {
    mCover->hide();
    return;
  }
  mCover->setGeometry(view.left(), view.top() + lastWhole - top, view.width(), edge - lastWhole);
  mCover->raise();
  mCover->show();
}

void CWinKar::SetBeat(const KarStamp&, int32_t) {}

void CWinKar::SetEncoding(TextEncoding encoding) {
  RunOnControlThread(KarStamp{}, [&] {
    mEncoding = encoding;
    mSongFit.reset();
  });
}

void CWinKar::SetSongScreens(const char* textP, int32_t textLen) {
  RunOnControlThread(KarStamp{}, [&] {
    mSongScreens.assign(textP, std::size_t(std::max<int32_t>(textLen, 0)));
    mSongFit.reset();
  });
}

void CWinKar::SetColours(const KarColours& colours) {
  RunOnControlThread(KarStamp{}, [&] {
    const KarColours was = mColours;
    mColours = colours;
    ApplyPalette();
    mControl->setTextColor(mColours.text);
    Recolour(mControl->document(), was, mColours);
  });
}

void CWinKar::SetFont(const LOGFONTA& theFont) {
  RunOnControlThread(KarStamp{}, [&] {
    mFont = theFont;
    if (const std::optional<QFont> font = FontFromLogFont(theFont)) mControl->setFont(*font);
  });
}

QString CWinKar::SungLine() const {
  if (mHiliteFirst < 0) return {};
  const int at = std::max(mHiliteFirst, mHilitePast - 1);
  const QTextBlock block = mControl->document()->findBlock(at);
  if (!block.isValid()) return {};
  // A block is a paragraph's line as the file breaks it; a space shown as a break splits it further.
  int start = block.position(), end = block.position() + block.length() - 1;
  for (const int lineBreak : mBreaks) {
    if (lineBreak < at && lineBreak >= start) start = lineBreak + 1;
    if (lineBreak >= at && lineBreak < end) end = lineBreak;
  }
  return block.text().mid(start - block.position(), end - start).trimmed();
}
