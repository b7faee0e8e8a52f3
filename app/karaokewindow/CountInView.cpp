#include "app/karaokewindow/CountInView.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "karaoke/CWinKar.h"

namespace {
// How often the view looks while no count-in is near: a seek or a pause
// shows within this much.
constexpr int kLookMs = 100;
constexpr int64_t kNsPerMs = 1'000'000;
}  // namespace

CountInView::CountInView(QTextEdit* lyrics, const CWinKar* display, SongClock clock)
    : QWidget(lyrics->viewport()), mLyrics(lyrics), mDisplay(display), mClock(std::move(clock)) {
  setObjectName(QStringLiteral("countIn"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  mTimer = new QTimer(this);
  mTimer->setSingleShot(true);
  mTimer->setTimerType(Qt::PreciseTimer);
  connect(mTimer, &QTimer::timeout, this, [this] { Tick(); });
  hide();
}

void CountInView::SongChanged(CountIns countIns) {
  mCountIns = std::move(countIns);
  Tick();
}

void CountInView::Tick() {
  const int64_t now = mClock.nowNs ? mClock.nowNs() : 0;
  mLookedAtNs = now;
  const std::optional<CountInNow> in = mCountIns.At(now);
  const int left = in ? in->beatsLeft : 0;
  const int beats = in ? static_cast<int>(in->countIn->beatNs.size()) : 0;
  if (left != mBeatsLeft || beats != mBeats) {
    mBeatsLeft = left;
    mBeats = beats;
    update();
  }
  if (in) {
    const QRect band = Band();
    if (band != geometry()) setGeometry(band);
    if (!isVisible()) {
      show();
      raise();
    }
  } else if (isVisible()) {
    hide();
  }
  if (mCountIns.All().empty()) {
    mTimer->stop();
    return;
  }
  // Woken on the next beat or the count-in's end, in the wall time the
  // Tempo control makes of it, and never later than the next look.
  int wait = kLookMs;
  if (const std::optional<int64_t> next = mCountIns.NextChangeNs(now)) {
    const int64_t percent = std::max<int16_t>(mClock.tempoPercent ? mClock.tempoPercent() : 100, 1);
    const int64_t ms = ((*next - now) * 100 / percent + kNsPerMs - 1) / kNsPerMs;
    wait = static_cast<int>(std::clamp<int64_t>(ms, 1, kLookMs));
  }
  mTimer->start(wait);
}

QRect CountInView::Band() const {
  const QWidget* view = mLyrics->viewport();
  // The room above the first line in view that holds words (a screen starts
  // with a blank line and is centred), else below the last one: never over
  // the words themselves while there is room beside them.
  const int scrolled = mLyrics->verticalScrollBar()->value();
  int first = view->height();
  int last = 0;
  const QTextDocument* doc = mLyrics->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b.text().trimmed().isEmpty()) continue;
    const QRectF r = doc->documentLayout()->blockBoundingRect(b).translated(0, -scrolled);
    if (r.bottom() <= 0 || r.top() >= view->height()) continue;
    first = std::min(first, static_cast<int>(r.top()));
    last = std::max(last, static_cast<int>(r.bottom()));
  }
  const int least = std::max(12, view->height() / 16);
  const int most = std::max(least, view->height() / 8);
  const int below = view->height() - last;
  if (first < least && below >= least) {
    const int height = std::min(below, most);
    return QRect(0, view->height() - height, view->width(), height);
  }
  return QRect(0, 0, view->width(), std::clamp(first, least, most));
}

void CountInView::paintEvent(QPaintEvent*) {
  if (mBeats == 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KarColours& colours = mDisplay->Colours();
  const int diameter = std::max(6, height() * 3 / 5);
  const int gap = diameter;
  const int width = mBeats * diameter + (mBeats - 1) * gap;
  int x = (this->width() - width) / 2;
  const int y = (height() - diameter) / 2;
  for (int b = 0; b < mBeats; ++b, x += diameter + gap) {
    const QRectF dot(x, y, diameter, diameter);
    // The beats to come in the colour of words still to sing, those gone as
    // faint rings: the sung colour stays the words' own.
    if (b < mBeats - mBeatsLeft) {
      QColor faint = colours.text;
      faint.setAlpha(110);
      p.setPen(QPen(faint, std::max(1, diameter / 8)));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(dot.adjusted(diameter / 16.0, diameter / 16.0, -diameter / 16.0, -diameter / 16.0));
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(colours.text);
      p.drawEllipse(dot);
    }
  }
}
