#include "app/CountInView.h"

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
  // Above the first line in view that holds words: a screen starts with a
  // blank line and is centred, so that is where the singer looks next.
  const int scrolled = mLyrics->verticalScrollBar()->value();
  int top = view->height();
  const QTextDocument* doc = mLyrics->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b.text().trimmed().isEmpty()) continue;
    const QRectF r = doc->documentLayout()->blockBoundingRect(b);
    if (r.bottom() - scrolled <= 0) continue;
    top = static_cast<int>(r.top()) - scrolled;
    break;
  }
  const int least = std::max(12, view->height() / 16);
  const int most = std::max(least, view->height() / 8);
  return QRect(0, 0, view->width(), std::clamp(top, least, most));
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
    // The beats gone are rings; the ones to come are lit.
    if (b < mBeats - mBeatsLeft) {
      p.setPen(QPen(colours.text, std::max(1, diameter / 8)));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(dot.adjusted(diameter / 16.0, diameter / 16.0, -diameter / 16.0, -diameter / 16.0));
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(colours.hilite);
      p.drawEllipse(dot);
    }
  }
}
