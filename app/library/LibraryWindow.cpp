/*
 * Builds the library's window, searches the database as the user types and hands the chosen song
 * to the player. Find fills the list from the search field, the check box and the language;
 * ChosenPath reads the current row back for playing and queueing. Scans are followed by polling:
 * the library's notice starts mScanWatch, whose ticks run ShowScan until the end has been
 * reported, when the folders, languages and results are read anew. Where a LibraryError is caught,
 * its text goes to the note under the list.
 */
#include "app/library/LibraryWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/queue/SingerNameDialog.h"
#include "app/queue/QueuePlayer.h"
#include "app/ShellStrings.h"
#include "app/library/SongLibrary.h"

namespace {

constexpr int kScanWatchMs = 100;
// Results and folders keep the path's own bytes under this role, because the text shown has been
// decoded and need not turn back into the same bytes.
constexpr int kPathRole = Qt::UserRole;
// The order must match the header labels set in the constructor; kColumns comes last and so is
// their number.
enum Column { kTitle, kArtist, kLength, kWords, kLanguage, kFolder, kColumns };

// Rounds to the nearest second before splitting, so 59500 ms shows as 1:00 rather than 0:60, and
// 125400 ms as 2:05.
QString Length(int64_t ms) {
  const int64_t s = (ms + 500) / 1000;
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString Counts(const ScanCounts& c) {
  return QStringLiteral("%1 files: %2 songs read, %3 unchanged, %4 skipped")
      .arg(c.files)
      .arg(c.read)
      .arg(c.unchanged)
      .arg(c.skipped);
}

}  // namespace

// library is used without a test, here and in the destructor, so it must exist and outlive the
// window; player is tested before each use.
LibraryWindow::LibraryWindow(SongLibrary* library, QueuePlayer* player) : mLibrary(library), mPlayer(player) {
  setWindowTitle(QStringLiteral("Library \u2014 %1").arg(kShellTitle));
  setObjectName(QStringLiteral("libraryWindow"));
  auto* layout = new QVBoxLayout(this);

  auto* searchRow = new QHBoxLayout;
  mSearch = new QLineEdit(this);
  mSearch->setObjectName(QStringLiteral("librarySearch"));
  mSearch->setPlaceholderText(QStringLiteral("Title, artist, words or file name"));
  mSearch->setClearButtonEnabled(true);
  // The same filter is set on the results below, so that Enter and Ctrl+Enter work alike from
  // both.
  mSearch->installEventFilter(this);
  searchRow->addWidget(mSearch, 1);
  mWordsOnly = new QCheckBox(QStringLiteral("With words"), this);
  searchRow->addWidget(mWordsOnly);
  mLanguage = new QComboBox(this);
  searchRow->addWidget(mLanguage);
  layout->addLayout(searchRow);

  mResults = new QTreeWidget(this);
  mResults->setObjectName(QStringLiteral("libraryResults"));
  mResults->setRootIsDecorated(false);
  // Lets the view take one row's height for all instead of measuring each, which counts in a long
  // list.
  mResults->setUniformRowHeights(true);
  mResults->setColumnCount(kColumns);
  mResults->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Length"),
                             QStringLiteral("Words"), QStringLiteral("Language"), QStringLiteral("Folder")});
  mResults->header()->setStretchLastSection(true);
  for (const auto& [column, width] : {std::pair{kTitle, 230}, {kArtist, 150}, {kLength, 55}, {kWords, 50}, {kLanguage, 70}})
    mResults->header()->resizeSection(column, width);
  mResults->setContextMenuPolicy(Qt::CustomContextMenu);
  mResults->installEventFilter(this);
  layout->addWidget(mResults, 1);

  auto* actions = new QHBoxLayout;
  // Makes a button in the given row and returns it, so callers can add a tooltip or keep the
  // pointer. The window is the context of the connection, so the action goes with it.
  auto button = [&](const QString& text, QLayout* row, auto action) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  button(QStringLiteral("Play"), actions, [this] { PlayChosen(); })->setToolTip(QStringLiteral("Play now (Enter)"));
  button(QStringLiteral("Queue"), actions, [this] { QueueChosen(); })
      ->setToolTip(QStringLiteral("Put in the queue (Ctrl+Enter)"));
  QPushButton* forSinger = button(QStringLiteral("Add for singer\u2026"), actions, [this] { QueueForSinger(); });
  forSinger->setObjectName(QStringLiteral("addForSinger"));
  forSinger->setToolTip(QStringLiteral("Put in the queue for a singer, who takes turns with the others"));
  button(QStringLiteral("Random song"), actions, [this] { PlayRandom(); })
      ->setToolTip(QStringLiteral("Play a song with words, picked at random"));
  actions->addStretch(1);
  layout->addLayout(actions);

  auto* folders = new QGroupBox(QStringLiteral("Folders"), this);
  auto* folderLayout = new QHBoxLayout(folders);
  mFolders = new QListWidget(folders);
  mFolders->setMaximumHeight(80);
  folderLayout->addWidget(mFolders, 1);
  auto* folderButtons = new QVBoxLayout;
  button(QStringLiteral("Add ..."), folderButtons, [this] { AddFolder(); });
  mRemove = button(QStringLiteral("Remove"), folderButtons, [this] { RemoveFolder(); });
  mRescan = button(QStringLiteral("Rescan"), folderButtons, [this] { Rescan(); });
  folderLayout->addLayout(folderButtons);
  layout->addWidget(folders);

  auto* scanRow = new QHBoxLayout;
  mProgress = new QProgressBar(this);
  mProgress->setRange(0, 0);  // the number of files is known only at the end
  scanRow->addWidget(mProgress);
  mCounts = new QLabel(this);
  scanRow->addWidget(mCounts, 1);
  mCancel = button(QStringLiteral("Cancel"), scanRow, [this] { mLibrary->Scanner().Cancel(); });
  layout->addLayout(scanRow);
  mNote = new QLabel(this);
  mNote->setWordWrap(true);
  mNote->setTextFormat(Qt::PlainText);  // it quotes titles and singers' names
  layout->addWidget(mNote);

  connect(mSearch, &QLineEdit::textChanged, this, [this] { Find(); });
  connect(mWordsOnly, &QCheckBox::toggled, this, [this] { Find(); });
  connect(mLanguage, &QComboBox::currentIndexChanged, this, [this] { Find(); });
  connect(mResults, &QTreeWidget::itemDoubleClicked, this, [this] { PlayChosen(); });
  connect(mResults, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // No menu over empty space, where the actions would fall on the current row instead of one
    // under the pointer.
    if (!mResults->itemAt(at)) return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Play now"), this, [this] { PlayChosen(); });
    menu.addAction(QStringLiteral("Add to the queue"), this, [this] { QueueChosen(); });
    menu.addAction(QStringLiteral("Add for singer\u2026"), this, [this] { QueueForSinger(); });
    // The position comes in the viewport's coordinates, not those of the whole widget with its
    // header, so it is mapped from the viewport.
    menu.exec(mResults->viewport()->mapToGlobal(at));
  });
  mScanWatch.setInterval(kScanWatchMs);
  connect(&mScanWatch, &QTimer::timeout, this, [this] { ShowScan(); });
  // The timer starts on the library's notice and not in the Rescan button's code, so a scan need
  // not be begun from this window to be followed.
  mLibrary->OnScanStarted([this] { mScanWatch.start(); });

  resize(720, 480);
  if (!mLibrary->Db()) {
    // Without a database everything but the note is disabled, which stays readable to show the
    // library's notice. Methods that use the database test for it again.
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(w == mNote);
  }
  Note(mLibrary->Notice());
  ShowFolders();
  ShowScan();
}

// The callback captures this window and its timer, so it must not stay with the library after
// them.
LibraryWindow::~LibraryWindow() { mLibrary->OnScanStarted({}); }

void LibraryWindow::ShowInFront() {
  show();
  // Clears only the minimized flag, so a maximized window comes back maximized.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
  mSearch->setFocus();
  // With the old text selected, typing at once replaces the last search.
  mSearch->selectAll();
}

QString LibraryWindow::NoteText() const { return mNote->text(); }

void LibraryWindow::Note(const QString& text) { mNote->setText(text); }

bool LibraryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Returning true keeps the key from the field or the list, so it is not acted on a second time
    // there.
    if (key->modifiers() & Qt::ControlModifier) QueueChosen();
    else PlayChosen();
    return true;
  }
  // Up and Down in the search field move through the songs found.
  if (watched == mSearch && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && mResults->topLevelItemCount()) {
    // Without a current row -1 stands in, so Down gives 0 and Up gives -2, clamped to 0. On the
    // last of five rows Down gives 5, clamped back to 4. The test above for a non-empty list keeps
    // the upper bound from falling below 0.
    const int row = mResults->currentItem() ? mResults->indexOfTopLevelItem(mResults->currentItem()) : -1;
    const int next = std::clamp(row + (key->key() == Qt::Key_Down ? 1 : -1), 0, mResults->topLevelItemCount() - 1);
    mResults->setCurrentItem(mResults->topLevelItem(next));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void LibraryWindow::Find() {
  LibraryDb* db = mLibrary->Db();
  if (!db) return;
  SearchFilter filter;
  filter.wordsOnly = mWordsOnly->isChecked();
  // The entry's data is the filter, not its label: "All languages" carries an empty string.
  filter.language = mLanguage->currentData().toString().toStdString();
  // Stays empty if the search throws, so the list is then cleared and the note tells why, rather
  // than old results standing under a new search text.
  std::vector<LibrarySong> songs;
  try {
    songs = db->Find(mSearch->text().toStdString(), filter);
  } catch (const LibraryError& e) {
    Note(QString::fromStdString(e.what()));
  }
  mResults->clear();
  QList<QTreeWidgetItem*> items;
  for (const LibrarySong& s : songs) {
    // Made without a parent; the tree takes ownership when all of them are added in one call
    // below.
    auto* item = new QTreeWidgetItem;
    const QString path = Shown(s.path);
    item->setText(kTitle, QString::fromStdString(s.title));
    item->setText(kArtist, QString::fromStdString(s.artist));
    item->setText(kLength, Length(s.lengthMs));
    item->setText(kWords, s.wordCount > 0 ? QStringLiteral("\u2713") : QString());
    item->setText(kLanguage, QString::fromStdString(s.language));
    item->setText(kFolder, QFileInfo(path).path());
    item->setToolTip(kTitle, s.missing ? QStringLiteral("%1 (its folder is not there now)").arg(path) : path);
    item->setData(kTitle, kPathRole, QByteArray::fromStdString(s.path));
    if (s.missing) item->setDisabled(true);
    items.push_back(item);
  }
  mResults->addTopLevelItems(items);
  // The first song found becomes current, so Enter in the search field acts on it without a step
  // into the list.
  if (!items.isEmpty()) mResults->setCurrentItem(items.front());
}

// Empty when no row is current; the callers test for that before they turn to the player.
QString LibraryWindow::ChosenPath() const {
  const QTreeWidgetItem* item = mResults->currentItem();
  if (!item) return {};
  return QFile::decodeName(item->data(kTitle, kPathRole).toByteArray());
}

void LibraryWindow::PlayChosen() {
  const QString path = ChosenPath();
  if (!path.isEmpty() && mPlayer) mPlayer->Open({path});
}

void LibraryWindow::QueueChosen() {
  const QString path = ChosenPath();
  if (path.isEmpty() || !mPlayer) return;
  mPlayer->Enqueue({path});
  Note(QStringLiteral("\"%1\" is in the queue.").arg(mResults->currentItem()->text(kTitle)));
}

void LibraryWindow::QueueForSinger() {
  const QString path = ChosenPath();
  if (path.isEmpty() || !mPlayer) return;
  // No value ends the matter with nothing queued. An empty name is a valid answer: the song is
  // queued and the note leaves the singer out.
  const auto singer = AskSingerName(this, *mPlayer, QStringLiteral("Add for singer"));
  if (!singer) return;
  mPlayer->Enqueue({path}, *singer);
  const QString title = mResults->currentItem()->text(kTitle);
  Note(singer->isEmpty() ? QStringLiteral("\"%1\" is in the queue.").arg(title)
                         : QStringLiteral("\"%1\" is in the queue for %2.").arg(title, *singer));
}

void LibraryWindow::PlayRandom() {
  LibraryDb* db = mLibrary->Db();
  if (!db || !mPlayer) return;
  SearchFilter filter;
  // Set whatever the "With words" box says; the language chosen in the window does apply.
  filter.wordsOnly = true;
  filter.language = mLanguage->currentData().toString().toStdString();
  try {
    if (const std::optional<LibrarySong> song = db->RandomSong(filter)) mPlayer->Open({Shown(song->path)});
    else Note(QStringLiteral("The library has no song with words yet."));
  } catch (const LibraryError& e) {
    Note(QString::fromStdString(e.what()));
  }
}

void LibraryWindow::AddFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Add a folder of songs"));
  // The dialog returns an empty string when it is cancelled.
  if (folder.isEmpty() || !mLibrary->Db()) return;
  // Made absolute and encoded to the file system's bytes, the form in which ShowFolders gets
  // folders back and decodes them.
  const std::string bytes = QFile::encodeName(QFileInfo(folder).absoluteFilePath()).toStdString();
  if (!mLibrary->Db()->AddFolder(bytes)) {
    Note(QStringLiteral("The library is read-only: the folder cannot be added."));
    return;
  }
  ShowFolders();
  // Called after the folder is in the database, as is the scan, which covers just the new folder.
  // If another scan is running the folder stays in the list and the note asks for a rescan later.
  mLibrary->WatchFolders();
  if (!mLibrary->Rescan({bytes})) Note(QStringLiteral("A scan is running: rescan the folder when it has ended."));
  ShowScan();
}

void LibraryWindow::RemoveFolder() {
  const QListWidgetItem* item = mFolders->currentItem();
  if (!item || !mLibrary->Db()) return;
  try {
    // Takes the bytes stored with the item, so the folder is named just as the database gave it.
    mLibrary->Db()->RemoveFolder(item->data(kPathRole).toByteArray().toStdString());
  } catch (const LibraryError& e) {
    Note(QString::fromStdString(e.what()));
  }
  mLibrary->WatchFolders();
  ShowFolders();
  // Follows ShowFolders, which may change the chosen language that Find filters by. Both run after
  // a failed removal too, so the window shows what the database holds.
  Find();
}

void LibraryWindow::Rescan() {
  mLibrary->Rescan();
  ShowScan();
}

void LibraryWindow::ShowFolders() {
  LibraryDb* db = mLibrary->Db();
  if (!db) return;
  mFolders->clear();
  try {
    for (const std::string& folder : db->Folders()) {
      auto* item = new QListWidgetItem(Shown(folder), mFolders);
      item->setData(kPathRole, QByteArray::fromStdString(folder));
    }
    // Remembered because the box is emptied and filled again below.
    const QString chosen = mLanguage->currentData().toString();
    // Clearing and filling the box would emit currentIndexChanged and run Find along the way. The
    // signals stay blocked to the end of the try block; RemoveFolder and ShowScan call Find
    // themselves afterwards.
    const QSignalBlocker quiet(mLanguage);
    mLanguage->clear();
    mLanguage->addItem(QStringLiteral("All languages"), QString());
    for (const std::string& language : db->Languages())
      mLanguage->addItem(QString::fromStdString(language), QString::fromStdString(language));
    // findData gives -1 when the language is no longer there, which becomes 0, the entry for all
    // languages.
    mLanguage->setCurrentIndex(std::max(0, mLanguage->findData(chosen)));
  } catch (const LibraryError& e) {
    Note(QString::fromStdString(e.what()));
  }
}

// Called by the timer and straight after the window's own actions, so it must cope with any state:
// a scan running, one ended but not yet reported, or nothing new.
void LibraryWindow::ShowScan() {
  const bool scanning = mLibrary->Scanner().Running();
  mProgress->setVisible(scanning);
  mCancel->setVisible(scanning);
  mCounts->setVisible(scanning);
  // A folder removed while it is scanned would end the scan in an error.
  mRemove->setEnabled(!scanning && mLibrary->Db() && !mLibrary->Db()->ReadOnly());
  mRescan->setEnabled(!scanning && mLibrary->Db() && !mLibrary->Db()->ReadOnly());
  // Compared with the number last reported, so a scan that began and ended between two ticks is
  // still noticed, and one already reported is not reported again.
  const int ended = mLibrary->Scanner().Ended();
  if (!scanning && ended == mScansShown) {
    // The end is reported on one call and the timer stopped on the next, when the numbers agree.
    mScanWatch.stop();  // no scan: nothing to watch until the next starts
    return;
  }
  const ScanCounts counts = mLibrary->Scanner().Counts();
  mCounts->setText(Counts(counts));
  if (scanning) return;
  // Noted before the report, so that the next call finds nothing new.
  mScansShown = ended;
  QString end = counts.cancelled ? QStringLiteral("Scan cancelled: %1.") : QStringLiteral("Scan done: %1.");
  // Filled in before the folders are appended, so a "%1" in a folder's name is not taken for a
  // place to fill.
  end = end.arg(Counts(counts));
  for (const std::string& missing : counts.missingFolders)
    end += QStringLiteral(" \"%1\" is not there: its songs are kept, marked missing.").arg(Shown(missing));
  // An error takes the place of the whole text, the counts and missing folders included.
  if (!counts.error.empty()) end = QString::fromStdString(counts.error);
  Note(end);
  // Comes before Find, which reads the language box that this refills with the languages now in
  // the database.
  ShowFolders();
  Find();
}
