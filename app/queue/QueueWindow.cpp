/*
 * Shows the queue and its singers, and turns clicks, drags and keys into calls on QueuePlayer. The
 * table model keeps no songs of its own: it reads the player's queue whenever the view asks, and
 * stores only the row count last announced and the estimated starts. The watcher registered in the
 * constructor calls Refresh, which brings the table, the singers and the controls in line with the
 * player. A timer renews the starts while the window is shown. The first show also looks for a
 * place clear of the other windows.
 */
#include "app/queue/QueueWindow.h"

#include <algorithm>
#include <functional>

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QKeySequence>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/mainwindow/ClockText.h"
#include "app/PlainText.h"
#include "app/queue/QueuePlayer.h"
#include "app/mainwindow/RecentSongs.h"
#include "app/queue/SingerHistoryView.h"
#include "app/queue/SingerNameDialog.h"
#include "app/SongTitle.h"
#include "app/ShellStrings.h"
#include "app/UserMessage.h"
#include "app/WindowFrame.h"

namespace {

// The type of a dragged row, whose data is the row number in decimal digits. Drops without this
// type are refused.
constexpr const char* kRowMime = "application/x-vyrplayer-queue-row";
// The least it shrinks to on its first show to keep clear of the others: a
// few rows of titles.
constexpr QSize kLeastSize(360, 240);

// A negative length means unknown and shows as nothing. The seconds are widened before the
// multiplication, so that a large value does not overflow int.
QString Length(int seconds) { return seconds < 0 ? QString() : MinutesSeconds(int64_t{seconds} * 1000); }

// The model's columns; the singer is shown before the title.
enum Column { kMark, kTitle, kLength, kSinger, kStart, kColumns };
// How often the start times are told again as the clock moves.
constexpr int kClockMs = 15000;

// For display only: the list items keep the real name, which may be empty, under Qt::UserRole.
QString SingerShown(const std::string& name) {
  return name.empty() ? QStringLiteral("(no singer)") : QString::fromStdString(name);
}

}  // namespace

/// The queue as a table: a mark for the current song, the title, the length,
/// the singer and the estimated start.
class QueueModel : public QAbstractTableModel {
 public:
  explicit QueueModel(QueuePlayer* player, QObject* parent) : QAbstractTableModel(parent), mPlayer(player) {}

  void Reload() {
    // Titles and lengths arrive one by one: the same rows keep the user's selection.
    const int rows = rowCount({});
    // An equal count is taken as the same rows and only their contents are announced. The check
    // for rows keeps an empty queue from asking for row -1.
    if (rows == mRows) {
      if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, kColumns - 1));
      return;
    }
    // A different count resets the model, which also clears the view's selection.
    beginResetModel();
    mRows = rows;
    endResetModel();
  }

  /// The start times anew, as they are now.
  void ReloadStarts() {
    // The starts and the clock are taken together, because StartShown combines them; renewing one
    // alone would shift the times shown.
    mStarts = mPlayer->StartsInMs();
    mNow = QDateTime::currentDateTime();
    if (mRows > 0) emit dataChanged(index(0, kStart), index(mRows - 1, kStart));
  }

  // Rows have no children, so a valid parent has none. The count is read live from the queue and
  // can differ from mRows until Reload runs.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(mPlayer->Queue().Size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kColumns; }

  QVariant data(const QModelIndex& index, int role) const override {
    // The queue may have shrunk before the view hears of it, so the row is checked against the
    // live size before At is called.
    if (!index.isValid() || index.row() >= rowCount({})) return {};
    const size_t row = static_cast<size_t>(index.row());
    const playlist::QueuedSong& song = mPlayer->Queue().At(row);
    // Current gives an optional: when it is empty the comparison is false for every row, and no
    // song is marked.
    const bool current = mPlayer->Queue().Current() == row;
    const QString path = QFile::decodeName(song.path.c_str());
    const QString problem = mPlayer->Problem(song.path);
    switch (role) {
      case Qt::DisplayRole:
        switch (index.column()) {
          case kMark: return current ? QStringLiteral("\u25B6") : QString();
          case kTitle: return mPlayer->TitleOf(row);
          case kSinger: return QString::fromStdString(song.singer);
          case kStart: return StartShown(row);
          // Only the length column arrives here. A song with a problem shows a dash in place of
          // its length, and the tooltip gives the reason.
          default: return problem.isEmpty() ? Length(song.seconds) : QStringLiteral("\u2014");
        }
      case Qt::ToolTipRole: return PlainToolTip(problem.isEmpty() ? path : problem);
      case Qt::FontRole: {
        if (!current) return {};
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      case Qt::TextAlignmentRole:
        return index.column() == kLength || index.column() == kStart ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                     : QVariant();
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The names follow the order of Column. Sections are numbered logically, so showing the singer
    // before the title does not change this order.
    static const char* const kNames[] = {"", "Title", "Length", "Singer", "Starts"};
    return QString::fromLatin1(kNames[section]);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The invalid index accepts drops too: that is what the view passes for a drop between the
    // rows or below the last one.
    const Qt::ItemFlags base = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
  }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override { return {QString::fromLatin1(kRowMime)}; }

  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    if (indexes.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    // One row is carried, that of the first index, even when several are selected.
    data->setData(QString::fromLatin1(kRowMime), QByteArray::number(indexes.first().row()));
    return data;
  }

  // Turns the drop into a single Move on the player. The number read back must parse and lie
  // within the queue as it is now, which may have changed since the drag began.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) override {
    if (action != Qt::MoveAction || !data->hasFormat(QString::fromLatin1(kRowMime))) return false;
    bool ok = false;
    const int from = data->data(QString::fromLatin1(kRowMime)).toInt(&ok);
    if (!ok || from < 0 || from >= rowCount({})) return false;
    // Dropped on a row: before it; between rows: at row; below the last: at the end.
    int before = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount({});
    // Taking the song out shifts those after it up by one: row 1 dropped before row 4 ends at 3,
    // while row 4 dropped before row 1 ends at 1.
    int to = before > from ? before - 1 : before;
    // The source row was found to exist, so there is at least one row and the upper bound is not
    // below 0.
    to = std::clamp(to, 0, rowCount({}) - 1);
    mPlayer->Move(static_cast<size_t>(from), static_cast<size_t>(to));
    // The queue has moved the song itself: the view must not remove the source row.
    return false;
  }

 private:
  QString StartShown(size_t row) const {
    if (mPlayer->Held(row)) return QStringLiteral("away");
    // mStarts can be shorter than the queue: Refresh announces new rows before it renews the
    // starts. Such a row stays blank for that moment, as does one without an estimate.
    if (row >= mStarts.size() || !mStarts[row]) return {};
    return StartText(*mStarts[row], mNow);
  }

  QueuePlayer* mPlayer;
  int mRows = 0;  // as the view last heard
  // By queue row, in milliseconds counted from mNow; empty where there is no estimate.
  std::vector<std::optional<int64_t>> mStarts;
  QDateTime mNow;
};

// Builds the widgets before the watcher is added and Refresh is called, since Refresh touches the
// list, the singers and the controls. The object names matter too: ShowSingers finds four of the
// buttons by theirs.
QueueWindow::QueueWindow(QueuePlayer* player) : mPlayer(player) {
  setWindowTitle(QStringLiteral("Queue \u2014 %1").arg(kShellTitle));
  setObjectName(QStringLiteral("queueWindow"));

  mModel = new QueueModel(player, this);
  mList = new QTreeView(this);
  mList->setObjectName(QStringLiteral("queueList"));
  mList->setModel(mModel);
  mList->setRootIsDecorated(false);
  mList->setUniformRowHeights(true);
  mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With InternalMove the view takes only drags begun in itself; dropMimeData does the actual
  // reordering.
  mList->setDragDropMode(QAbstractItemView::InternalMove);
  mList->setDragDropOverwriteMode(false);
  mList->setDefaultDropAction(Qt::MoveAction);
  mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mList->header()->setStretchLastSection(false);
  mList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  mList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  mList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  mList->header()->setSectionResizeMode(kSinger, QHeaderView::ResizeToContents);
  mList->header()->setSectionResizeMode(kStart, QHeaderView::ResizeToContents);
  // moveSection takes visual positions, still equal to the column numbers here: 3 moves to 1,
  // giving mark, singer, title, length, start. The model's column numbers stay as they were.
  mList->header()->moveSection(kSinger, kTitle);
  mList->setToolTip(QStringLiteral("Double-click: play; drag: reorder; Delete: remove"));
  connect(mList, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { mPlayer->PlayAt(static_cast<size_t>(index.row())); });
  auto* remove = new QShortcut(QKeySequence::Delete, mList);
  // Delete removes songs only while the list itself has the focus, not while another control of
  // the window does.
  remove->setContext(Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, [this] {
    // The rows are gathered first and removed in one call, so that their numbers all refer to the
    // same state of the queue.
    std::vector<size_t> rows;
    for (const QModelIndex& index : mList->selectionModel()->selectedRows()) rows.push_back(static_cast<size_t>(index.row()));
    mPlayer->Remove(rows);
  });

  auto button = [this](const char* name, const char* text, const char* tip) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(tip));
    return b;
  };
  QPushButton* previous = button("previous", "Previous", "Previous song (Page Up)");
  QPushButton* next = button("next", "Next", "Next song (Page Down)");
  connect(previous, &QPushButton::clicked, this, [this] { mPlayer->PlayPrevious(); });
  connect(next, &QPushButton::clicked, this, [this] { mPlayer->PlayNext(); });

  mRepeat = new QComboBox(this);
  mRepeat->setObjectName(QStringLiteral("repeat"));
  mRepeat->addItems({QStringLiteral("Repeat off"), QStringLiteral("Repeat queue"), QStringLiteral("Repeat song")});
  mRepeat->setToolTip(QStringLiteral("At the queue's end start again, or play one song again and again"));
  // The item's index is cast to playlist::Repeat, and Refresh casts it back, so the items must
  // follow the enumerators' values. activated reports the user's choices only, so setting the
  // index from Refresh does not come back here.
  connect(mRepeat, &QComboBox::activated, this,
          [this](int choice) { mPlayer->SetRepeat(static_cast<playlist::Repeat>(choice)); });
  mShuffle = new QCheckBox(QStringLiteral("Shuffle"), this);
  mShuffle->setObjectName(QStringLiteral("shuffle"));
  mShuffle->setToolTip(QStringLiteral("Play the other songs in a random order"));
  connect(mShuffle, &QCheckBox::clicked, this, [this](bool on) { mPlayer->SetShuffle(on); });
  mPause = new QSpinBox(this);
  mPause->setObjectName(QStringLiteral("pause"));
  mPause->setRange(0, QueuePlayer::kMaxPauseMs / 1000);
  mPause->setSuffix(QStringLiteral(" s"));
  mPause->setToolTip(QStringLiteral("The pause between one song's end and the next one's start"));
  // valueChanged also fires when Refresh sets the box, hence the comparison. A stored 2500 ms
  // shows as 2, and 2 equals 2500 / 1000, so the 2500 stays; choosing 3 stores 3000.
  connect(mPause, &QSpinBox::valueChanged, this, [this](int seconds) {
    // Whole seconds here; a pause stored in milliseconds stays until changed.
    if (seconds != mPlayer->PauseMs() / 1000) mPlayer->SetPauseMs(seconds * 1000);
  });
  auto* pauseLabel = new QLabel(QStringLiteral("Pause"), this);
  pauseLabel->setBuddy(mPause);

  QPushButton* open = button("openPlaylist", "Open playlist ...", "Open an M3U or M3U8 playlist in place of the queue");
  QPushButton* save = button("savePlaylist", "Save playlist ...", "Save the queue as an M3U or M3U8 playlist");
  connect(open, &QPushButton::clicked, this, [this] { OpenPlaylistDialog(); });
  connect(save, &QPushButton::clicked, this, [this] { SavePlaylistDialog(); });

  QPushButton* singer = button("singer", "Singer\u2026", "Who sings the selected songs");
  connect(singer, &QPushButton::clicked, this, [this] { SingerDialog(); });
  QPushButton* history = button("history", "History\u2026", "The songs the singers sang, with their key and tempo");
  connect(history, &QPushButton::clicked, this, [this] { ShowHistory(); });

  // The singers in turn order, with what the host does to them.
  mSingers = new QListWidget(this);
  mSingers->setObjectName(QStringLiteral("singers"));
  mSingers->setToolTip(QStringLiteral("The singers in the order they take turns"));
  mRotation = new QCheckBox(QStringLiteral("Rotation"), this);
  mRotation->setObjectName(QStringLiteral("rotation"));
  mRotation->setToolTip(QStringLiteral("The singers take turns, each singing their next song; off: the queue's order"));
  connect(mRotation, &QCheckBox::clicked, this, [this](bool on) { mPlayer->SetRotationOn(on); });
  QPushButton* up = button("singerUp", "Up", "The singer's turn earlier");
  QPushButton* down = button("singerDown", "Down", "The singer's turn later");
  mAway = button("singerAway", "Away", "The singer keeps their place, skipped until back");
  QPushButton* leave = button("singerRemove", "Remove", "The singer and their songs leave the queue");
  connect(up, &QPushButton::clicked, this, [this] { mPlayer->MoveSinger(ChosenSinger(), -1); });
  connect(down, &QPushButton::clicked, this, [this] { mPlayer->MoveSinger(ChosenSinger(), 1); });
  // One button both ways: it sets the opposite of the singer's present state, and ShowSingers
  // labels it to match.
  connect(mAway, &QPushButton::clicked, this, [this] {
    const QString name = ChosenSinger();
    mPlayer->SetSingerAway(name, !mPlayer->Rotation().Away(name.toStdString()));
  });
  connect(leave, &QPushButton::clicked, this, [this] { mPlayer->RemoveSinger(ChosenSinger()); });
  // A new choice changes which buttons are usable and whether one reads Away or Back. ShowSingers
  // rebuilds the very list that sent this signal, which is why it blocks the list's signals.
  connect(mSingers, &QListWidget::currentRowChanged, this, [this] { ShowSingers(); });
  for (QPushButton* b : {up, down, mAway, leave}) b->setEnabled(false);

  mNote = new QLabel(this);
  mNote->setObjectName(QStringLiteral("note"));
  mNote->setWordWrap(true);
  // Notes are shown literally, so that a name holding angle brackets is not taken for markup.
  mNote->setTextFormat(Qt::PlainText);

  auto* controls = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(previous), static_cast<QWidget*>(next), static_cast<QWidget*>(mRepeat),
                     static_cast<QWidget*>(mShuffle), static_cast<QWidget*>(pauseLabel), static_cast<QWidget*>(mPause)})
    controls->addWidget(w);
  controls->addStretch();
  // Kept in a member because AddPlaylistControl adds to this row later.
  auto* files = mFiles = new QHBoxLayout;
  files->addWidget(open);
  files->addWidget(save);
  files->addStretch();
  // Below the songs, a few rows high, so that a narrow window keeps the titles readable.
  mSingers->setMaximumHeight(mSingers->fontMetrics().height() * 4);
  mList->setMinimumHeight(mList->fontMetrics().height() * 9);
  auto* singerButtons = new QGridLayout;
  singerButtons->addWidget(mRotation, 0, 0, 1, 2);
  singerButtons->addWidget(up, 1, 0);
  singerButtons->addWidget(down, 1, 1);
  singerButtons->addWidget(mAway, 2, 0);
  singerButtons->addWidget(leave, 2, 1);
  // Beside the singers, so that the playlist row stays narrow enough for a
  // place clear of the lyrics.
  singerButtons->addWidget(singer, 3, 0);
  singerButtons->addWidget(history, 3, 1);
  auto* singers = new QHBoxLayout;
  singers->addWidget(mSingers, 1);
  singers->addLayout(singerButtons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mList, 1);
  layout->addLayout(singers);
  layout->addLayout(controls);
  layout->addLayout(files);
  layout->addWidget(mNote);
  resize(560, 440);

  // Not started here: showEvent starts it and hideEvent stops it, so a hidden window does no clock
  // work.
  mClock = new QTimer(this);
  mClock->setInterval(kClockMs);
  connect(mClock, &QTimer::timeout, this, [this] { mModel->ReloadStarts(); });

  // The first callback brings the window up to date, the second shows notes; the other three are
  // left empty. Both capture this window, which must therefore exist whenever the player calls
  // them.
  player->AddWatcher({[this] { Refresh(); }, [this](const QStringList& notes) { ShowNotes(notes); }, {}, {}, {}});
  Refresh();
}

// Reload goes first: ReloadStarts announces mRows rows, and the index scrolled to must exist in
// the model. The scroll's column 1 is the title.
void QueueWindow::Refresh() {
  mModel->Reload();
  mModel->ReloadStarts();
  ShowSingers();
  if (const auto current = mPlayer->Queue().Current()) mList->scrollTo(mModel->index(static_cast<int>(*current), 1));
  mRepeat->setCurrentIndex(static_cast<int>(mPlayer->Queue().RepeatMode()));
  mShuffle->setChecked(mPlayer->Queue().Shuffled());
  // Compared in whole seconds, as the box shows them, so that a pause with a fraction is left
  // alone.
  if (mPause->value() != mPlayer->PauseMs() / 1000) mPause->setValue(mPlayer->PauseMs() / 1000);
}

QString QueueWindow::NoteText() const { return mNote->text(); }

// Rebuilds the list and chooses the same singer again by name rather than by row, so that the
// choice follows a singer moved up or down.
void QueueWindow::ShowSingers() {
  const QString chosen = ChosenSinger();
  const std::vector<evening::Singer>& singers = mPlayer->Rotation().Singers();
  // Clearing the list and setting its current item would emit currentRowChanged, and the
  // constructor's connection would call this function again in the middle of the rebuild.
  const QSignalBlocker quiet(mSingers);
  mSingers->clear();
  for (const evening::Singer& singer : singers) {
    auto* item = new QListWidgetItem(singer.away ? QStringLiteral("%1 (away)").arg(SingerShown(singer.name))
                                                 : SingerShown(singer.name),
                                     mSingers);
    item->setData(Qt::UserRole, QString::fromStdString(singer.name));
    if (item->data(Qt::UserRole).toString() == chosen) mSingers->setCurrentItem(item);
  }
  // If the chosen singer has left, no item is current, and the four buttons that act on a singer
  // are disabled.
  const bool one = mSingers->currentItem() != nullptr;
  for (const char* name : {"singerUp", "singerDown", "singerAway", "singerRemove"})
    findChild<QPushButton*>(QString::fromLatin1(name))->setEnabled(one);
  mAway->setText(one && mPlayer->Rotation().Away(chosen.toStdString()) ? QStringLiteral("Back") : QStringLiteral("Away"));
  mRotation->setChecked(mPlayer->RotationOn());
}

// Takes the name from the item's data, since the text shown may carry "(away)" or stand for an
// empty name. Without a current item the result is a null string.
QString QueueWindow::ChosenSinger() const {
  const QListWidgetItem* item = mSingers->currentItem();
  return item ? item->data(Qt::UserRole).toString() : QString();
}

void QueueWindow::SingerDialog() {
  std::vector<size_t> rows;
  for (const QModelIndex& index : mList->selectionModel()->selectedRows()) rows.push_back(static_cast<size_t>(index.row()));
  if (rows.empty()) return;
  // The dialog begins with the singer of the first selected row; the name given then applies to
  // all the selected songs.
  const QString current = QString::fromStdString(mPlayer->Queue().At(rows.front()).singer);
  if (const auto name = AskSingerName(this, *mPlayer, QStringLiteral("Singer"), current)) mPlayer->SetSinger(rows, *name);
}

void QueueWindow::ShowHistory() {
  auto* view = new SingerHistoryView(mPlayer->History(), this);
  // A new view is made at each call and is this window's child. Without this attribute closed
  // views would pile up until the window itself is destroyed.
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->show();
}

void QueueWindow::AddPlaylistControl(QWidget* control) {
  control->setParent(this);
  // The stretch is the last item, so count - 1 puts the control just before it: with two buttons
  // and the stretch that is index 2, and the next control gets 3. Controls thus stand in the order
  // they were added.
  mFiles->insertWidget(mFiles->count() - 1, control);  // before the stretch
}

// Panels go to the end of the window's layout, below the note, in the order they are added.
void QueueWindow::AddPanel(QWidget* panel) {
  panel->setParent(this);
  layout()->addWidget(panel);
}

// notes must hold at least one entry, because first() is read in both cases. The count is filled
// in before the note's text, so that a percent sign and digit within the note are not taken for a
// placeholder.
void QueueWindow::ShowNotes(const QStringList& notes) {
  // A playlist may leave out many lines: the line gives their count and the
  // first, the tooltip every one.
  mNote->setText(notes.size() == 1 ? notes.first()
                                   : QStringLiteral("%1 notes (all in the tooltip), the first: %2")
                                         .arg(notes.size())
                                         .arg(notes.first()));
  mNote->setToolTip(notes.join(QLatin1Char('\n')));
}

void QueueWindow::ShowInFront() {
  // Only the minimized flag is cleared, so a maximized window comes back maximized; show alone
  // would leave it minimized.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

// Order matters: showEvent treats the first window as the main one and the rest as the lyrics. A
// QPointer turns null when its window is destroyed, so the list may outlive the windows.
void QueueWindow::PlaceClearOf(std::vector<QPointer<QWidget>> windows) { mKeepClearOf = std::move(windows); }

void QueueWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  mClock->stop();
}

void QueueWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The timer stood still while the window was hidden; without this the old starts would stay
  // until its first tick, 15 seconds later.
  mModel->ReloadStarts();
  mClock->start();
  // Placed once its size is known, before it appears on the screen.
  if (mPlaced || event->spontaneous()) return;
  // Set before the checks below, so placing is tried once even if the first window is missing or
  // hidden. Later shows leave the window where the user put it.
  mPlaced = true;
  const QWidget* first = mKeepClearOf.empty() ? nullptr : mKeepClearOf.front().data();
  if (!first || !first->isVisible()) return;
  // Narrower beside the others rather than over them; over the main window
  // rather than over the lyrics.
  const std::vector<QSize> sizes{size(), minimumSizeHint().expandedTo(kLeastSize).boundedTo(size())};
  // The second size is the smaller choice, at least kLeastSize but no larger than the window is
  // now: a hint of 300 x 500 in a window of 560 x 440 gives 360 x 440.
  std::optional<QRect> place = ClearPlace(sizes, mKeepClearOf);
  // Skipping the first entry is valid here: first was not null, so the list is not empty.
  std::vector<QPointer<QWidget>> lyrics(mKeepClearOf.begin() + 1, mKeepClearOf.end());
  if (!place && !lyrics.empty()) place = ClearPlace(sizes, lyrics);
  // With no clear place at all, the window keeps its full size and is placed by the first window.
  setGeometry(place ? *place : PlaceOver(size(), first));
}

void QueueWindow::OpenPlaylistDialog() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open playlist"), LastSongFolder(),
                                                    QStringLiteral("Playlists (*.m3u *.m3u8);;All files (*)"));
  // A cancelled dialog returns an empty path, and the queue stays as it is.
  if (!path.isEmpty()) mPlayer->OpenPlaylist(path);
}

void QueueWindow::SavePlaylistDialog() {
  QFileDialog dialog(this, QStringLiteral("Save playlist"), LastSongFolder());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("M3U8 playlists, UTF-8 (*.m3u8)"),
                         QStringLiteral("M3U playlists, the system's encoding (*.m3u)")});
  // Added to a name typed without an ending.
  dialog.setDefaultSuffix(QStringLiteral("m3u8"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString whyNot;
  if (!mPlayer->SavePlaylist(dialog.selectedFiles().first(), &whyNot)) TellUser(kShellTitle, whyNot);
}

void AddQueueItems(QMenu* menu, const WindowActions& actions) {
  // value(0) gives null for an empty menu, and inserting before null appends. Otherwise each entry
  // goes before the same old first action, so the new ones stand on top in the order written here.
  QAction* first = menu->actions().value(0);
  auto add = [&](const QString& text, const std::function<void()>& act) {
    auto* action = new QAction(text, menu);
    QObject::connect(action, &QAction::triggered, menu, act);
    menu->insertAction(first, action);
  };
  // The text after the tab is shown in the menu's shortcut column; it does not bind the key.
  add(QStringLiteral("Queue ...\tQ"), OrNothing(actions.showQueue));
  add(QStringLiteral("Open playlist ..."), OrNothing(actions.openPlaylist));
  add(QStringLiteral("Save playlist ..."), OrNothing(actions.savePlaylist));
  menu->insertSeparator(first);
}
