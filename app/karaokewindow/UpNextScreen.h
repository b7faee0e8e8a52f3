#pragma once
// The up-next screen: while the queue waits between songs (and before the
// first one), the karaoke window shows who sings next in large type, the
// song's title and artist, the pause counting down in whole seconds, who
// follows, and the score of the song that ended when it was scored. Space
// holds the pause and lets it run again; Enter or "Start now" starts the song
// at once. While the request page is served, its address and QR code sit in
// the bottom right corner, beside the centred lines.
#include <functional>
#include <optional>

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "karaoke/KarColours.h"

class KaraokeDialog;
class QLabel;
class QPushButton;
class QShortcut;
class QueuePlayer;

/// What the up-next screen shows.
struct UpNextCard {
  QString singer;     // empty when the song has no singer
  QString title;
  QString artist;     // empty when nothing names one
  QString following;  // who (or what) comes after; empty when nothing
  int secondsLeft;    // the pause left, whole seconds rounded up; -1 when no pause counts down
  bool held;          // the host holds the pause
  std::optional<int> score;  // the song that ended, 0-100; none when it was not scored

  bool operator==(const UpNextCard&) const = default;
};

/// The song the queue waits to start and the one after it: its singer, title
/// and artist from the titles the queue read, and who follows in the
/// rotation (without singers, the following song's title).
struct QueuedUpNext {
  std::optional<size_t> index;
  QString singer, title, artist, following;
};
QueuedUpNext NextOfQueue(const QueuePlayer& queue);

/// The card while the queue waits for a song; none while a song plays, is
/// paused or stopped by the user, and when nothing is to come.
std::optional<UpNextCard> UpNextCardOf(const QueuePlayer& queue, std::optional<int> endedScore);

/// What the screen reads from the rest of the player.
struct UpNextSources {
  QueuePlayer* queue;
  std::function<KarColours()> colours;            // the lyrics' scheme
  std::function<std::optional<int>()> songScore;  // the song's score now; none when not scored
  std::function<QString()> requestPage;           // the request page's address; empty while it is off
};

class UpNextScreen : public QWidget {
 public:
  /// Covers window's client area whenever the queue waits; hidden otherwise.
  UpNextScreen(KaraokeDialog* window, UpNextSources sources);
  ~UpNextScreen() override;

  /// Enter starts the waiting song in window too (the host's main window).
  void TakeEnterIn(QWidget* window);
  /// Shows what the queue says now, or hides.
  void Refresh();
  /// Space while the screen shows: holds or lets the pause run, or starts the
  /// song when no pause counts down. False when the screen is hidden.
  bool Space();
  /// Enter or "Start now": the waiting song starts.
  void StartNow();

  /// What is shown, for tests and screenshots; none while hidden.
  const std::optional<UpNextCard>& Shown() const { return mShown; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill(const UpNextCard& card, const KarColours& colours);
  void ShowRequestPage(const QString& address);
  void Fit();

  QPointer<QueuePlayer> mQueue;
  UpNextSources mSources;
  std::optional<int> mEndedScore;
  std::optional<UpNextCard> mShown;
  KarColours mColours{};  // as last filled in
  QTimer mTick;
  std::vector<QShortcut*> mEnterKeys;
  QLabel* mHeading;
  QLabel* mSinger;
  QLabel* mTitle;
  QLabel* mArtist;
  QLabel* mCountdown;
  QLabel* mKeys;
  QLabel* mFollowing;
  QLabel* mScore;
  QPushButton* mStart;
  QMargins mLineMargins;  // the layout's own, while no corner shows
  QString mRequestPage;  // as last shown; empty when none
  QWidget* mRequestCorner;
  QLabel* mRequestQr;
  QLabel* mRequestAddress;
};
