/*
 * Draws the melody of the lyric line at the current song time as bars, with the syllables beneath
 * and the singer's pitch above them. While the strip is visible a timer calls Tick, where LayBars
 * finds the line and the sounding note, and FollowVoice then extends the voice's trace and reads
 * the scores. paintEvent draws from the state these two leave behind. SongChanged must run
 * whenever the song's words or notes are replaced, because mLineStarts holds indices into the
 * syllables.
 */
#include "app/karaokewindow/NoteBars.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

#include "app/singing/MelodyGuide.h"
#include "app/ShellGlobals.h"
#include "app/settings/SettingKeys.h"
#include "app/singing/VoiceScoring.h"
#include "session/PlayerSession.h"

namespace {
/// A line's last syllable is held this long when no note says longer.
constexpr int64_t kLastSyllableNs = 500'000'000;
/// The scale spans at least this many semitones, with room above and below the
/// line's notes, so that the Key control moves the bars rather than the scale.
constexpr int kMinRows = 15;
constexpr int kRoom = 3;

const QColor kBackground(18, 18, 36);
const QColor kGrid(38, 38, 66);
const QColor kBar(86, 136, 220);
const QColor kNowLine(255, 255, 255);
const QColor kSyllable(224, 224, 224);
const QColor kVoice(96, 240, 128);

/// The voice's trace spans this much of the song's time before the instant.
constexpr int64_t kTraceNs = 1'000'000'000;

bool StoredWanted() { return SettingsStore().Read(settings::kNoteBars); }
}  // namespace

const QColor NoteBars::kSoundingBar(255, 196, 48);

NoteBars::NoteBars(QWidget* parent, std::function<void()> shownChanged)
    : QWidget(parent), mShownChanged(std::move(shownChanged)), mWanted(StoredWanted()) {
  setObjectName(QStringLiteral("noteBars"));
  // Qt does not clear the background for this attribute, so paintEvent has to fill every pixel it
  // is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  mEntry = new QAction(QStringLiteral("Note bars"), this);
  mEntry->setObjectName(QStringLiteral("noteBarsEntry"));
  mEntry->setCheckable(true);
  // Set before toggled is connected, so that building the strip does not write the setting back.
  mEntry->setChecked(mWanted);
  connect(mEntry, &QAction::toggled, this, [this](bool on) { SetWanted(on); });
  mFrames = new QTimer(this);
  mFrames->setInterval(1000 / kNoteBarsFps);
  connect(mFrames, &QTimer::timeout, this, [this] { Tick(); });
  hide();
}

// Tells whether the strip should be seen, not whether it is: the owner asks this to decide on the
// band's height and then shows or hides the widget.
bool NoteBars::Shows() const { return mWanted && !SongMelodyNotes().empty(); }

void NoteBars::SetWanted(bool on) {
  if (on == mWanted) return;
  mWanted = on;
  SettingsStore store;
  store.Write(settings::kNoteBars, on);
  store.Save();
  // The owner lays out its window anew; the strip's visibility changes there, and showEvent or
  // hideEvent starts or stops the timer.
  if (mShownChanged) mShownChanged();
}

void NoteBars::SongChanged() {
  mLineStarts.clear();
  const std::vector<SungSyllable>& syllables = SongSungWords().syllables;
  // The first syllable begins a line even when it is not marked so, which leaves no syllable
  // outside a line.
  for (size_t i = 0; i < syllables.size(); ++i)
    if (i == 0 || syllables[i].lineStart) mLineStarts.push_back(i);
  mSpan = {};
  mSpan.endSyllable = size_t(-1);  // no line yet: the next Tick lays one out
  mTrace.clear();
  mScores.clear();
  mEndScore.reset();
  mLatestNs = 0;
  // Called after the state is reset, since the owner may show the strip, and showEvent runs Tick
  // at once.
  if (mShownChanged) mShownChanged();
  Tick();
}

// Fills span with the line's syllables, time and key range; false when the song has no lines. With
// lines beginning at 10 s and 14 s, 12 s gives the first, 14 s the second and 3 s the first. The
// search needs syllables in order of time. mKey must be up to date, as the range is widened for
// it.
bool NoteBars::LineAt(int64_t ns, Span* span) const {
  const std::vector<SungSyllable>& syllables = SongSungWords().syllables;
  if (mLineStarts.empty()) return false;
  // The last line begun by ns, the first before any.
  auto next = std::upper_bound(mLineStarts.begin(), mLineStarts.end(), ns,
                               [&](int64_t t, size_t i) { return t < syllables[i].ns; });
  const auto line = next == mLineStarts.begin() ? next : std::prev(next);
  next = std::next(line);
  span->firstSyllable = *line;
  span->endSyllable = next == mLineStarts.end() ? syllables.size() : *next;
  span->startNs = syllables[span->firstSyllable].ns;
  const int64_t lastNs = syllables[span->endSyllable - 1].ns;
  // The end is found in steps. With the last syllable at 13 s it starts as 13.5 s, a note of the
  // line held to 14.2 s moves it there, and a next line at 14 s cuts it back to 14 s.
  span->endNs = lastNs + kLastSyllableNs;
  int low = 127, high = 0;
  for (const MelodyNote& note : SongMelodyNotes()) {
    // Notes come in order of their start, so none after this one can belong to the line.
    if (note.ns > lastNs + kMelodyWindowNs) break;
    if (note.endNs <= span->startNs) continue;
    // A note begun well before the line still counts for the scale, but does not lengthen the
    // line.
    if (note.ns >= span->startNs - kMelodyWindowNs) span->endNs = std::max(span->endNs, note.endNs);
    low = std::min<int>(low, note.key);
    high = std::max<int>(high, note.key);
  }
  if (next != mLineStarts.end()) span->endNs = std::min(span->endNs, syllables[*next].ns);
  // XOf divides by the length, so it must not be zero.
  span->endNs = std::max(span->endNs, span->startNs + 1);
  // No note in the line: centred on 60, the range becomes 57 to 63 with the room, then 53 to 67 to
  // reach 15 rows.
  if (low > high) low = high = 60;
  low -= kRoom;
  high += kRoom;
  if (const int missing = kMinRows - (high - low + 1); missing > 0) {
    low -= missing / 2;
    high += missing - missing / 2;
  }
  // Keys moved past the room still get a row.
  span->low = std::min(low, low + kRoom + mKey - 1);
  // A shift of up to two semitones changes nothing. With notes up to 72 the top is 75; a key of +5
  // takes the highest bar to 77 and the top to 78, one row above it.
  span->high = std::max(high, high - kRoom + mKey + 1);
  return true;
}

// The lowest fifth, at least 12 pixels, is left for the syllables: a strip 100 pixels high has
// bars from 2 to 77.
QRect NoteBars::BarsArea() const {
  const int textRow = std::max(12, height() / 5);
  return QRect(0, 2, width(), std::max(1, height() - textRow - 4));
}

// Times outside the line are clamped to its edges, so a note that crosses them is cut there. In a
// line from 10 s to 14 s on 800 pixels, 11 s falls at 200. The product is taken in 64 bits, as
// nanoseconds times pixels overflow an int.
int NoteBars::XOf(int64_t ns) const {
  const QRect area = BarsArea();
  const int64_t length = mSpan.endNs - mSpan.startNs;
  return area.left() + int((std::clamp(ns, mSpan.startNs, mSpan.endNs) - mSpan.startNs) * area.width() / length);
}

// Takes the key as sung, with mKey already added. Each row's bottom is computed as the next row's
// top, so rounding leaves no gaps between rows; the pixel taken off the width keeps repeated notes
// apart.
QRect NoteBars::BarRect(int key, int64_t startNs, int64_t endNs) const {
  const QRect area = BarsArea();
  const int rows = mSpan.high - mSpan.low + 1;
  const int row = mSpan.high - key;
  const int top = area.top() + row * area.height() / rows;
  const int bottom = area.top() + (row + 1) * area.height() / rows;
  const int left = XOf(startNs);
  return QRect(left, top, std::max(2, XOf(endNs) - left - 1), std::max(1, bottom - top));
}

// Notes the instant, its column and the bar sounding; -1 and an empty rectangle mean none. Where
// notes overlap, the one begun last wins.
void NoteBars::Layout(int64_t nowNs) {
  mNowNs = nowNs;
  const bool inSpan = nowNs >= mSpan.startNs && nowNs < mSpan.endNs;
  mNowX = inSpan ? XOf(nowNs) : -1;
  mNowKey = -1;
  mNowBar = {};
  if (!inSpan) return;
  for (const MelodyNote& note : SongMelodyNotes()) {
    if (note.ns > nowNs) break;
    if (note.endNs > nowNs) {
      mNowKey = note.key + mKey;
      mNowBar = BarRect(mNowKey, note.ns, note.endNs);
    }
  }
}

void NoteBars::Tick() {
  // The interpolated time while playing; the position the slider shows while paused.
  int64_t nowUs = gSession ? gSession->SongTimeNowUs() : 0;
  if (int64_t lengthUs = 0; nowUs == 0 && gSession) gSession->PositionUs(&nowUs, &lengthUs);
  const int64_t now = nowUs * 1000;
  // The bars go first: FollowVoice folds the pitch toward mNowKey and the scale set here.
  LayBars(now);
  if (FollowVoice(now)) update();
}

void NoteBars::LayBars(int64_t now) {
  const int key = gSession ? gSession->Key() : 0;
  Span span;
  const bool line = Shows() && LineAt(now, &span);
  if (!line) {
    mNowKey = mNowX = -1;
    mNowBar = {};
    return;
  }
  // The line is compared by its syllables. After SongChanged or a resize endSyllable matches no
  // real line, which forces this branch. LineAt runs again because the call above still used the
  // old mKey.
  if (key != mKey || span.firstSyllable != mSpan.firstSyllable || span.endSyllable != mSpan.endSyllable) {
    mKey = key;
    LineAt(now, &mSpan);  // the scale made room for the new key
    Layout(now);
    update();
    return;
  }
  const int oldX = mNowX;
  const QRect oldBar = mNowBar;
  Layout(now);
  // Only the columns of the line at the instant and the bars that lit or went out.
  if (oldX != mNowX) {
    if (oldX >= 0) update(QRect(oldX - 1, 0, 3, height()));
    if (mNowX >= 0) update(QRect(mNowX - 1, 0, 3, height()));
  }
  if (oldBar != mNowBar) {
    update(oldBar.adjusted(-1, -1, 1, 1));
    update(mNowBar.adjusted(-1, -1, 1, 1));
  }
}

// Returns whether the whole strip needs painting: at each frame while the song is scored, and once
// more afterwards to wipe the trace and scores left over.
bool NoteBars::FollowVoice(int64_t nowNs) {
  if (!ScoringSong()) {
    const bool had = !mTrace.empty() || !mScores.isEmpty();
    mTrace.clear();
    mScores.clear();
    return had;
  }
  // Drawn where it was sung in the song: a pause adds nothing, a seek starts afresh.
  const std::optional<VoiceFrame> sung = VoiceSungNow();
  // A pitch of 0 stands for silence and is kept in the trace as a gap.
  const float heard = sung ? sung->pitch : 0;
  const int64_t heardNs = sung ? sung->ns : nowNs;
  float folded = 0;
  if (heard > 0 && Shows()) {
    // To the octave of the note sounding, else of the scale's middle.
    const double toward = mNowKey >= 0 ? mNowKey : (mSpan.low + mSpan.high) / 2.0;
    // Moves the voice by whole octaves to the nearest place: 45.3 against a note at 60 gives
    // round(1.225) = 1 octave, so 57.3. A singer an octave below is thus drawn beside the bar.
    folded = heard + 12 * static_cast<float>(std::round((toward - heard) / 12));
  }
  if (!mTrace.empty() && (mTrace.back().ns > heardNs || heardNs > nowNs + kTraceNs)) mTrace.clear();  // moved
  while (!mTrace.empty() && mTrace.front().ns < nowNs - kTraceNs) mTrace.pop_front();
  // A frame with the time of the last one is already in the trace.
  if (mTrace.empty() || mTrace.back().ns != heardNs) mTrace.push_back({heardNs, folded});

  const std::optional<SongScore> score = VoiceScoreNow();
  mScores.clear();
  if (score) {
    // mSpan.firstSyllable is itself an entry of mLineStarts, so its position there is the line's
    // number, by which the line scores are looked up.
    const auto line = std::lower_bound(mLineStarts.begin(), mLineStarts.end(), mSpan.firstSyllable);
    const size_t index = static_cast<size_t>(line - mLineStarts.begin());
    const std::optional<int> lineScore = index < score->lines.size() ? score->lines[index].score : std::nullopt;
    mScores = lineScore ? QStringLiteral("line %1  song %2").arg(*lineScore).arg(score->score)
                        : QStringLiteral("song %1").arg(score->score);
  }
  // The song's end: its last note begun, then the position past its end (or
  // back at the start once it stopped there).
  const std::vector<MelodyNote>& notes = SongMelodyNotes();
  if (score && !notes.empty() && !mEndScore) {
    // The furthest time is kept because the position may fall back to 0 on stopping. With a last
    // note from 180 s to 182 s, having reached 181 s and then reading 0 still counts as the end.
    // The score is taken once and stays until SongChanged.
    mLatestNs = std::max(mLatestNs, nowNs);
    if (mLatestNs >= notes.back().ns && (nowNs == 0 || nowNs >= notes.back().endNs)) mEndScore = score->score;
  }
  return true;
}

void NoteBars::PaintVoice(QPainter& p) const {
  const QRect area = BarsArea();
  const double rows = mSpan.high - mSpan.low + 1;
  const auto y = [&](float pitch) {
    // The half puts a pitch in the middle of its row, level with the bar of that key; a pitch off
    // the scale is held at the edge.
    return std::clamp(area.top() + (mSpan.high + 0.5 - pitch) * area.height() / rows, double(area.top()),
                      double(area.bottom()));
  };
  p.setPen(QPen(kVoice, 2));
  for (size_t i = 1; i < mTrace.size(); ++i) {
    const Heard& a = mTrace[i - 1];
    const Heard& b = mTrace[i];
    // Silence on either side breaks the line, as does a point outside the lyric line on display.
    if (a.pitch <= 0 || b.pitch <= 0 || a.ns < mSpan.startNs || b.ns >= mSpan.endNs) continue;
    p.drawLine(QPointF(XOf(a.ns), y(a.pitch)), QPointF(XOf(b.ns), y(b.pitch)));
  }
  QFont font = p.font();
  if (!mScores.isEmpty()) {
    font.setPixelSize(std::max(8, area.height() / 8));
    p.setFont(font);
    p.setPen(kSyllable);
    p.drawText(area.adjusted(4, 2, -4, 0), Qt::AlignRight | Qt::AlignTop, mScores);
  }
  if (mEndScore) {
    font.setPixelSize(std::max(10, area.height() / 2));
    font.setBold(true);
    p.setFont(font);
    p.setPen(kSoundingBar);
    p.drawText(area, Qt::AlignCenter, QStringLiteral("Score %1").arg(*mEndScore));
  }
}

// Draws everything from the stored layout, clipped to the region asked for, so the narrow updates
// of LayBars repaint little. Later layers cover earlier ones: grid, bars, syllables, the line at
// the instant, then the voice.
void NoteBars::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setClipRegion(event->region());
  p.fillRect(rect(), kBackground);
  if (!Shows() || mLineStarts.empty()) return;
  const QRect area = BarsArea();
  // A line at each C, the scale's octaves.
  for (int key = mSpan.low; key <= mSpan.high; ++key)
    if (key % 12 == 0) {
      const QRect row = BarRect(key, mSpan.startNs, mSpan.endNs);
      p.fillRect(QRect(area.left(), row.bottom(), area.width(), 1), kGrid);
    }
  for (const MelodyNote& note : SongMelodyNotes()) {
    if (note.ns >= mSpan.endNs) break;
    if (note.endNs <= mSpan.startNs) continue;
    const QRect bar = BarRect(note.key + mKey, note.ns, note.endNs);
    // mNowX is -1 when the instant lies outside the line, and then no bar is lit.
    const bool sounding = note.ns <= mNowNs && mNowNs < note.endNs && mNowX >= 0;
    p.fillRect(bar, sounding ? kSoundingBar : kBar);
  }
  // The syllables under their notes, each cut where the next begins.
  QFont font = p.font();
  font.setPixelSize(std::max(8, (height() - area.bottom()) * 2 / 3));
  p.setFont(font);
  p.setPen(kSyllable);
  const std::vector<SungSyllable>& syllables = SongSungWords().syllables;
  const QRect textRow(0, area.bottom() + 2, width(), height() - area.bottom() - 2);
  for (size_t i = mSpan.firstSyllable; i < mSpan.endSyllable; ++i) {
    const int x = XOf(syllables[i].ns);
    // The line's last syllable has no successor and may run to the strip's right edge.
    const int right = i + 1 < mSpan.endSyllable ? XOf(syllables[i + 1].ns) : width();
    const QString text = QString::fromStdString(syllables[i].text);
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, right - x));
    p.drawText(QRect(x, textRow.top(), std::max(0, right - x), textRow.height()), Qt::AlignLeft | Qt::AlignVCenter,
               shown);
  }
  if (mNowX >= 0) p.fillRect(QRect(mNowX, 0, 1, height()), kNowLine);
  PaintVoice(p);
}

void NoteBars::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  mFrames->start();
  // Brings the layout up to date now instead of at the timer's first timeout, since nothing was
  // followed while hidden.
  Tick();
}

void NoteBars::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  mFrames->stop();
}

void NoteBars::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  mSpan.endSyllable = size_t(-1);  // laid out anew at the new size
  Tick();
}
