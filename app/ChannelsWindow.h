#pragma once
// The Channels window: one row per channel the current song uses, with the
// name of the track that plays it, its instrument in General MIDI words, a
// Mute and a Solo box, and a light that shows the channel playing. While
// shown, it follows the song, the engine's mute and solo sets and the
// channels' activity ten times a second; hidden, it does nothing.
#include <vector>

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
  /// Brings rows, boxes and lights up to date now.
  void Refresh();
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

  const IndSong* mSong = nullptr;
  bool mBuilt = false;
  std::vector<Row> mRows;
  QWidget* mTable = nullptr;  // the rows, remade for each song
  QTimer* mTimer;
};
