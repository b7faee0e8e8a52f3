/*
 * Lets the user pick the player's sound from one list covering each back end in OutputBackEnds, or
 * browse for a SoundFont. Fill builds the rows and gives each sound a text code; Use or a double
 * click decodes that code into a SoundRequest and hands it to LoadSound. When a sound change is
 * reported, Fill runs again and moves the tick. One dialog is kept and shown again, reached from a
 * menu on the main window's line.
 */
#include "app/sound/SoundDialog.h"

#include <algorithm>

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/mainwindow/MainDialog.h"
#include "app/ShellStrings.h"
#include "app/sound/SoundLoader.h"
#include "output/OutputBackEnds.h"

namespace {

constexpr int kRequestRole = Qt::UserRole;       // the back end's row, ":" and its choice; "" the default
constexpr const char* kInUse = "\u2713 ";        // marks the sound in use

// For the table's second row and the choice "hw:2" the code is "1:hw:2". The row is only a
// position in the table, so a code means nothing once the table's order changes.
QString Encode(const OutputBackEnd* backEnd, const std::string& choice) {
  const auto& table = OutputBackEnds();
  const auto row = std::find(table.begin(), table.end(), backEnd) - table.begin();
  return QStringLiteral("%1:").arg(row) + QString::fromLocal8Bit(choice.c_str());
}

QString Encode(const SoundRequest& r) {
  const OutputBackEnd* backEnd = BackEndOf(r);
  return backEnd ? Encode(backEnd, r.*backEnd->choice) : QString();
}

// Splits at the first colon, so a choice may hold colons itself: "1:hw:2" gives row 1 and "hw:2".
// The default's empty code has no colon; colon > 0 keeps it from being read as row 0, and the
// request stays empty.
SoundRequest Decode(const QString& code) {
  SoundRequest r;
  const qsizetype colon = code.indexOf(QLatin1Char(':'));
  const auto& table = OutputBackEnds();
  if (const qsizetype row = code.left(colon).toLongLong(); colon > 0 && row >= 0 && row < qsizetype(table.size()))
    r.*table[size_t(row)]->choice = code.mid(colon + 1).toLocal8Bit().toStdString();
  return r;
}

class SoundDialog : public QDialog {
 public:
  explicit SoundDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("soundDialog"));
    setWindowTitle(QStringLiteral("Sound \u2014 %1").arg(kShellTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Play with a SoundFont, or through a MIDI output port:"), this));
    mList = new QListWidget(this);
    mList->setObjectName(QStringLiteral("sounds"));
    mList->setMinimumSize(520, 300);
    layout->addWidget(mList);
    mState = new QLabel(this);
    mState->setObjectName(QStringLiteral("soundState"));
    layout->addWidget(mState);
    auto* buttons = new QHBoxLayout;
    auto* browse = new QPushButton(QStringLiteral("Browse ..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    auto* use = new QPushButton(QStringLiteral("Use"), this);
    use->setObjectName(QStringLiteral("use"));
    use->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(browse);
    buttons->addStretch();
    buttons->addWidget(use);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(use, &QPushButton::clicked, this, [this] { UseSelected(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(mList, &QListWidget::itemDoubleClicked, this, [this] { UseSelected(); });
    WatchSoundChanges([this] { Fill(); });
    Fill();
  }
  // The watcher captures this dialog, so it must be taken away before the dialog goes.
  ~SoundDialog() override { WatchSoundChanges(nullptr); }

  void Fill() {
    QString current = Encode(InstalledSound());
    // Read before clear() drops the items, so a refill keeps the user's selection; the first fill
    // selects the sound in use.
    const QString selected = mList->currentItem() ? mList->currentItem()->data(kRequestRole).toString() : current;
    mList->clear();
    Add(QStringLiteral("Default: the player's own choice (the first General MIDI SoundFont installed)"), QString());
    const SoundRequest& inUse = InstalledSound();
    for (const OutputBackEnd* backEnd : OutputBackEnds()) {
      AddHeading(QString::fromLatin1(backEnd->heading));
      const std::string& chosen = inUse.*backEnd->choice;
      // With nothing chosen for this back end there is no row to look for, so none is added below.
      bool currentListed = chosen.empty();
      const SoundOffers offers = backEnd->offers();
      for (const SoundOffer& offer : offers.offers) {
        const QString code = Encode(backEnd, offer.choice);
        Add(QString::fromUtf8(offer.text.c_str()), code);
        // A sound chosen by another name (a link to the file) is this one.
        if (!currentListed && backEnd->same(offer.choice, chosen)) current = code;
        currentListed |= current == code;
      }
      // A chosen sound outside the offers, such as a file browsed to, gets a row of its own.
      if (!currentListed && backEnd->describe) Add(QString::fromUtf8(backEnd->describe(chosen).c_str()), current);
      if (offers.offers.empty() && !offers.noneText.empty()) AddHeading(QString::fromUtf8(offers.noneText.c_str()));
    }
    // A second pass, because current may have changed while the rows were added.
    for (int i = 0; i < mList->count(); ++i) {
      QListWidgetItem* item = mList->item(i);
      // Headings carry no code, which reads as the default's empty one; without this test they
      // would be ticked with it.
      if (!(item->flags() & Qt::ItemIsSelectable)) continue;
      const QString code = item->data(kRequestRole).toString();
      if (code == current && SoundInstalled()) item->setText(QString::fromUtf8(kInUse) + item->text());
      if (code == selected) mList->setCurrentItem(item);
    }
    mState->setText(SoundLoading() ? QStringLiteral("Loading sound ...") : QString());
  }

 private:
  void Add(const QString& text, const QString& code) {
    auto* item = new QListWidgetItem(text, mList);
    item->setData(kRequestRole, code);
  }
  void AddHeading(const QString& text) {
    auto* item = new QListWidgetItem(text, mList);
    item->setFlags(Qt::ItemIsEnabled);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
  }
  void Apply(const SoundRequest& request) {
    LoadSound(request, true);
    // Shown at once; the next Fill sets the text again from SoundLoading.
    mState->setText(QStringLiteral("Loading sound ..."));
  }
  void UseSelected() {
    if (QListWidgetItem* item = mList->currentItem(); item && (item->flags() & Qt::ItemIsSelectable))
      Apply(Decode(item->data(kRequestRole).toString()));
  }
  void Browse() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a SoundFont"), QDir::homePath(),
                                                      QStringLiteral("SoundFonts (*.sf2 *.sf3 *.SF2 *.SF3);;All files (*)"));
    // A cancelled dialog gives an empty path, which as a request would mean the default sound.
    if (path.isEmpty()) return;
    SoundRequest request;
    request.soundFont = path.toLocal8Bit().toStdString();
    Apply(request);
  }

  QListWidget* mList;
  QLabel* mState;
};

// Becomes null when the owner deletes the dialog, so the next call makes a new one; closing only
// hides it.
QPointer<SoundDialog> gDialog;

}  // namespace

void ShowSoundDialog(QWidget* owner) {
  if (!owner) return;
  if (!gDialog) gDialog = new SoundDialog(owner);
  gDialog->show();
  gDialog->raise();
  gDialog->activateWindow();
}

void InstallSoundMenu(MainDialog* dlg) {
  QWidget* line = dlg->Control(MainControl::kLine);
  if (!line) return;
  line->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(line, &QWidget::customContextMenuRequested, line, [dlg, line](const QPoint& at) {
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    auto* menu = new QMenu(line);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The text after the tab is only shown as the shortcut; it binds no key.
    menu->addAction(QStringLiteral("Sound ...\tCtrl+D"), [dlg] { ShowSoundDialog(dlg); });
    menu->popup(line->mapToGlobal(at));
  });
}
