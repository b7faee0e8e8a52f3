#pragma once
// The Channels window: one row per channel the current song uses, with the
// name of the track that plays it, its instrument in General MIDI words, a
// Mute and a Solo box, and a light that shows the channel playing. While
// shown, it follows the song, the engine's mute and solo sets and the
// channels' activity ten times a second; hidden, it does nothing.
#include <vector>

#include <QPointer>
#include <QWidget>

class IndSong;
class QCheckBox;
class QLabel;
class QTimer;

class ChannelsWindow : public QWidget {
 public:
  /// Built for the current song; not shown yet.
  ChannelsWindow();

  /// Shows the window, restored if minimised, above the others and active.
  void ShowInFront();
  /// Puts the window's client area at place's top-left (a place kept from
  /// before); its size stays the song's.
  void SetPlace(const QRect& place);
  /// Unless given a place before, its first show puts the window where it
  /// covers none of windows that are shown (frames included), nearest the
  /// first of them, with room to grow to every channel when the screen has
  /// it; over the first when the screen has no such room.
  void PlaceClearOf(std::vector<QPointer<QWidget>> windows);
  /// Brings rows, boxes and lights up to date now.
  void Refresh();
  /// The rows made anew, their track names decoded in the encoding now in use.
  void ShowSongTextsAnew();
  /// The channels listed, in order.
  std::vector<int> ListedChannels() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Row {
    int channel;
    QCheckBox* mute;
    QCheckBox* solo;
    QLabel* light;
  };
  void Rebuild();
  /// The window's size with rows for the heading and lines lines.
  QSize SizeFor(int lines) const;
  void PlaceClearOfTheOthers();

  const IndSong* mSong = nullptr;
  bool mBuilt = false;
  std::vector<Row> mRows;
  QWidget* mTable = nullptr;  // the rows, remade for each song
  QTimer* mTimer;
  bool mPlaced = false;
  std::vector<QPointer<QWidget>> mKeepClearOf;
};
