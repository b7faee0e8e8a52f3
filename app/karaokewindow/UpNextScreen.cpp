/*
 * Turns the state of the queue into a card and shows it over the whole karaoke window. Refresh is
 * the hub: the timer, the queue's callbacks, Space and StartNow all lead to it, and it takes a new
 * card from UpNextCardOf, compares it with the one shown, then fills in texts and colours, fits
 * sizes or hides the screen. mShown is the shared state: whether it holds a card decides if the
 * Enter shortcuts are enabled and what Space does. Sizes follow the window's height, so Fit runs
 * again on each resize seen while the screen is visible.
 */
#include "app/karaokewindow/UpNextScreen.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/queue/QueuePlayer.h"
#include "app/mainwindow/Shortcuts.h"
#include "app/requests/QrCode.h"
#include "library/SongFacts.h"
#include "library/SongNaming.h"

namespace {

// Often enough that the count never lags a second it has reached by much.
constexpr int kTickMs = 200;

// Hands NameSong at most one title, songTitle before title, together with the file's name; with
// both titles empty the file name is the one source left.
SongName NameOf(const playlist::QueuedSong& song) {
  SongNameSources sources;
  const std::string& title = song.songTitle.empty() ? song.title : song.songTitle;
  if (!title.empty()) sources.karTitles.push_back(title);
  sources.fileName = DisplayFileName(song.path);
  return NameSong(sources);
}

// Appends the label to the layout at once, so the order of the calls is the order of the lines
// from top to bottom.
QLabel* Line(QWidget* parent, const char* name, QVBoxLayout* layout) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);  // names and titles come from files and people
  layout->addWidget(label);
  return label;
}

}  // namespace

QueuedUpNext NextOfQueue(const QueuePlayer& queue) {
  QueuedUpNext next;
  next.index = queue.WaitingSong();
  if (!next.index) return next;
  const playlist::QueuedSong& song = queue.Queue().At(*next.index);
  const SongName name = NameOf(song);
  next.singer = QString::fromStdString(song.singer);
  next.title = QString::fromStdString(name.title);
  next.artist = QString::fromStdString(name.artist);
  // Who sings after, in the rotation's order; the waiting song may count as
  // begun already (a held pause), its follower then first in the rotation.
  const UpNext up = queue.UpNextSongs();
  // Suppose song 3 waits. If UpNextSongs also names song 3, its followingSinger comes after; if it
  // names song 5, song 3 counts as begun and the singer of song 5 is the follower; if it names
  // none, the text stays empty and the title is tried below.
  const QString followingSinger = up.index == next.index ? up.followingSinger : up.index ? up.singer : QString();
  if (!followingSinger.isEmpty()) {
    next.following = followingSinger;
    return next;
  }
  // Without singers, the song after it once it is the current one.
  playlist::SongQueue after = queue.Queue();
  // The step forward is made on the local copy, as the queue passed in is only read.
  after.SetCurrent(*next.index);
  if (const auto following = after.Next(false))
    next.following = QString::fromStdString(NameOf(after.At(*following)).title);
  return next;
}

std::optional<UpNextCard> UpNextCardOf(const QueuePlayer& queue, std::optional<int> endedScore) {
  const QueuedUpNext next = NextOfQueue(queue);
  if (!next.index) return std::nullopt;
  const auto left = queue.PauseRemaining();
  // Rounds up, so that 1 stays on show until the pause has wholly run out: 4001 gives 5, 4000
  // gives 4 and 0 gives 0. The value -1 is kept apart for no pause at all, which Fill and Space
  // test with secondsLeft >= 0.
  const int seconds = left ? static_cast<int>((left->count() + 999) / 1000) : -1;
  return UpNextCard{next.singer, next.title, next.artist, next.following, seconds, queue.PauseHeld(), endedScore};
}

// mQueue is declared before mSources in the class, so sources.queue is read before sources is
// moved from. The screen is a child of the window but in none of its layouts; Fit sets its
// geometry by hand.
UpNextScreen::UpNextScreen(KaraokeDialog* window, UpNextSources sources)
    : QWidget(window), mQueue(sources.queue), mSources(std::move(sources)) {
  setObjectName(QStringLiteral("upNext"));
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(2);
  mHeading = Line(this, "upNextHeading", layout);
  mHeading->setText(QStringLiteral("Up next"));
  mSinger = Line(this, "upNextSinger", layout);
  mTitle = Line(this, "upNextTitle", layout);
  mArtist = Line(this, "upNextArtist", layout);
  layout->addStretch(1);
  mCountdown = Line(this, "upNextCountdown", layout);
  mKeys = Line(this, "upNextKeys", layout);
  mStart = new QPushButton(QStringLiteral("Start now"), this);
  mStart->setObjectName(QStringLiteral("upNextStart"));
  mStart->setFocusPolicy(Qt::NoFocus);  // Space stays the pause's
  layout->addWidget(mStart, 0, Qt::AlignHCenter);
  connect(mStart, &QPushButton::clicked, this, [this] { StartNow(); });
  layout->addStretch(1);
  mFollowing = Line(this, "upNextFollowing", layout);
  mScore = Line(this, "upNextScore", layout);
  layout->addStretch(2);
  // Outside the layout: placed in Fit, the centred lines kept clear of it.
  mRequestCorner = new QWidget(this);
  mRequestCorner->setObjectName(QStringLiteral("upNextRequests"));
  auto* corner = new QVBoxLayout(mRequestCorner);
  corner->setContentsMargins(0, 0, 0, 0);
  mRequestQr = new QLabel(mRequestCorner);
  mRequestQr->setObjectName(QStringLiteral("upNextRequestsQr"));
  mRequestQr->setAlignment(Qt::AlignCenter);
  corner->addWidget(mRequestQr);
  mRequestAddress = Line(mRequestCorner, "upNextRequestsAddress", corner);
  mRequestAddress->setWordWrap(false);
  mRequestCorner->hide();
  // Taken before ShowRequestPage first widens the margins, as it puts these back when the corner
  // goes.
  mLineMargins = layout->contentsMargins();
  // An explicit hide keeps the child from appearing along with its parent; Refresh shows it once
  // there is a card.
  hide();

  window->installEventFilter(this);
  // mShown is still empty here, so the shortcuts start disabled until a Refresh finds a waiting
  // song.
  TakeEnterIn(window);
  SpaceFirstTo([this] { return Space(); });
  if (mQueue)
    mQueue->AddWatcher({
        .changed = [screen = QPointer(this)] { if (screen) screen->Refresh(); },
        .noted = {},
        .installed = [screen = QPointer(this)](size_t) { if (screen) screen->Refresh(); },
        .started =
            [screen = QPointer(this)](size_t) {
              // The destructor does not take the watcher back, so each callback holds a QPointer,
              // which turns null when the screen is destroyed, and tests it first.
              if (!screen) return;
              // The ended song's score stays on the card through the wait and goes when the next
              // song starts.
              screen->mEndedScore.reset();
              screen->Refresh();
            },
        // Read before the next song is installed, which starts its own score.
        .ended =
            [screen = QPointer(this)](size_t) {
              if (!screen) return;
              screen->mEndedScore = screen->mSources.songScore ? screen->mSources.songScore() : std::nullopt;
              screen->Refresh();
            },
    });
  connect(&mTick, &QTimer::timeout, this, [this] { Refresh(); });
  mTick.start(kTickMs);
}

// The function registered in the constructor captures this, so it is replaced by an empty one
// before the screen goes.
UpNextScreen::~UpNextScreen() { SpaceFirstTo({}); }

void UpNextScreen::TakeEnterIn(QWidget* window) {
  // Qt has separate keys for the main Return and the keypad's Enter, so each needs its own
  // shortcut.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    // Only while the screen shows: Enter keeps its meaning elsewhere.
    shortcut->setEnabled(mShown.has_value());
    connect(shortcut, &QShortcut::activated, this, [this] { StartNow(); });
    // The shortcut belongs to its window, which may be destroyed before this screen; without the
    // erase Refresh would go on to use a dangling pointer.
    connect(shortcut, &QObject::destroyed, this,
            [this, shortcut] { std::erase(mEnterKeys, shortcut); });
    mEnterKeys.push_back(shortcut);
  }
}

void UpNextScreen::Refresh() {
  std::optional<UpNextCard> card = mQueue ? UpNextCardOf(*mQueue, mEndedScore) : std::nullopt;
  // Compared before the move below replaces the old card.
  const bool same = card == mShown;
  mShown = std::move(card);
  for (QShortcut* key : mEnterKeys) key->setEnabled(mShown.has_value());
  if (!mShown) {
    hide();
    return;
  }
  const KarColours colours = mSources.colours ? mSources.colours() : kKarColourSchemes[0];
  // The timer comes here several times a second, so texts and palettes are set again only when the
  // card or the scheme's name differs, or when the screen is about to appear.
  if (!same || colours.name != mColours.name || !isVisible()) Fill(*mShown, colours);
  const QString page = mSources.requestPage ? mSources.requestPage() : QString();
  if (page != mRequestPage) {
    mRequestPage = page;
    // While hidden the new address is just remembered; the Fit before show draws it.
    if (isVisible()) Fit();
  }
  if (!isVisible()) {
    // Fitted first, so that it appears at the window's present size and fonts.
    Fit();
    raise();
    show();
  }
}

void UpNextScreen::Fill(const UpNextCard& card, const KarColours& colours) {
  mColours = colours;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, colours.back);
  pal.setColor(QPalette::WindowText, colours.text);
  setPalette(pal);
  QPalette lit = pal;
  lit.setColor(QPalette::WindowText, colours.hilite);
  mSinger->setPalette(lit);
  mCountdown->setPalette(lit);

  mSinger->setText(card.singer);
  // Hidden rather than left blank, as a hidden label takes no room in the layout and the other
  // lines close up.
  mSinger->setVisible(!card.singer.isEmpty());
  mTitle->setText(card.title);
  mArtist->setText(card.artist);
  mArtist->setVisible(!card.artist.isEmpty());
  mCountdown->setText(card.secondsLeft >= 0 ? QString::number(card.secondsLeft) : QString());
  mCountdown->setVisible(card.secondsLeft >= 0);
  if (card.secondsLeft < 0)
    mKeys->setText(QStringLiteral("Enter starts the song"));
  else if (card.held)
    mKeys->setText(QStringLiteral("Held \u2014 Space lets it run, Enter starts the song"));
  else
    mKeys->setText(QStringLiteral("Space holds, Enter starts the song"));
  mFollowing->setText(card.following.isEmpty() ? QString() : QStringLiteral("Then: %1").arg(card.following));
  mFollowing->setVisible(!card.following.isEmpty());
  mScore->setText(card.score ? QStringLiteral("Score %1").arg(*card.score) : QString());
  mScore->setVisible(card.score.has_value());
}

void UpNextScreen::Fit() {
  QWidget* window = parentWidget();
  setGeometry(window->rect());
  // Sized to the window, so that it reads across a room in full screen.
  const int height = std::max(1, window->height());
  // The cast relies on the constructor taking a KaraokeDialog as parent; the screen must not be
  // given another one.
  QFont base = static_cast<KaraokeDialog*>(window)->LyricsControl()->font();
  auto sized = [&](QWidget* label, int divisor, bool bold) {
    QFont font = base;
    font.setPixelSize(std::max(10, height / divisor));
    font.setBold(bold);
    label->setFont(font);
  };
  sized(mHeading, 18, false);
  sized(mSinger, 7, true);
  sized(mTitle, 10, true);
  sized(mArtist, 14, false);
  sized(mCountdown, 8, true);
  sized(mKeys, 24, false);
  sized(mFollowing, 16, false);
  sized(mScore, 16, false);
  sized(mStart, 30, false);
  // Comes last because it measures with width() and height(), which setGeometry above has just
  // set.
  ShowRequestPage(mRequestPage);
}

void UpNextScreen::ShowRequestPage(const QString& address) {
  QVBoxLayout* lines = static_cast<QVBoxLayout*>(layout());
  const int gap = std::max(4, height() / 40);
  // Drawn at scale 1 to learn whether there is a code and how wide it is. At height 1080 a width
  // of 45 gives a scale of 1080 / 5 / 45 = 4, so 180 pixels.
  const QImage code = address.isEmpty() ? QImage() : QrCodeImage(address, 1);
  if (code.isNull()) {
    mRequestCorner->hide();
    mRequestQr->clear();
    lines->setContentsMargins(mLineMargins);
    return;
  }
  // About a fifth of the height, in whole pixels a module so phones read it.
  const int scale = std::max(2, height() / 5 / code.width());
  mRequestQr->setPixmap(QPixmap::fromImage(QrCodeImage(address, scale)));
  mRequestAddress->setText(address);
  QFont small = mRequestAddress->font();
  small.setPixelSize(std::max(10, height() / 40));
  mRequestAddress->setFont(small);
  // The picture, text and font must be set by now, since the corner's size is taken from them.
  mRequestCorner->adjustSize();
  const QSize size = mRequestCorner->sizeHint();
  mRequestCorner->setGeometry(width() - size.width() - gap, height() - size.height() - gap, size.width(), size.height());
  // The centred lines keep out of the corner's column on both sides.
  const int side = size.width() + 2 * gap;
  // Equal margins keep the lines centred in the window: at height 1080 the gap is 27, so a corner
  // 200 wide gives 254 on each side.
  lines->setContentsMargins(side, mLineMargins.top(), side, mLineMargins.bottom());
  mRequestCorner->show();
  mRequestCorner->raise();
}

bool UpNextScreen::eventFilter(QObject* watched, QEvent* event) {
  // Nothing is missed while hidden, as Refresh fits the screen again before showing it. Events are
  // watched and passed on, not consumed.
  if (watched != parentWidget() || !isVisible()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::Resize) Fit();
  // The full-screen hint raises itself on these: the screen stays above it.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange)
    QTimer::singleShot(0, this, [this] { raise(); });
  return QWidget::eventFilter(watched, event);
}

bool UpNextScreen::Space() {
  // The card may be one timer tick old, so it is renewed before the choice between holding and
  // starting is made on it.
  Refresh();
  if (!mShown || !mQueue) return false;
  if (mShown->secondsLeft >= 0)
    mQueue->HoldPause(!mShown->held);
  else
    mQueue->StartNow();
  // Shows the result at once instead of at the next tick.
  Refresh();
  return true;
}

void UpNextScreen::StartNow() {
  if (!mQueue) return;
  // mShown is not tested here: the button is visible only with the screen, and Refresh enables the
  // shortcuts only while there is a card.
  mQueue->StartNow();
  Refresh();
}
