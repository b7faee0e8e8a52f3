/*
 * Lets the user pick the sound the player uses: the default, an installed SoundFont, a SoundFont
 * file browsed for, or a MIDI output port. Each selectable row carries its choice as a short code,
 * which Encode and Decode translate to and from a SoundRequest. A choice goes to LoadSound, and
 * the callback given to WatchSoundChanges fills the list anew when the sound changes. One dialog
 * at most exists at a time, held in gDialog.
 */
#include "app/SoundDialog.h"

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

#include "app/MainDialog.h"
#include "app/ShellStrings.h"
#include "app/SoundLoader.h"
#include "output/MidiPorts.h"
#include "output/SoundFonts.h"

namespace {

constexpr int kRequestRole = Qt::UserRole;       // "f" + SoundFont path, "p" + port name, "" the default
constexpr const char* kInUse = "\u2713 ";        // marks the sound in use

// A port takes precedence over a SoundFont when a request names both. A port called "fluid"
// becomes "pfluid"; only the first letter tells the kind, so the name itself may begin with any
// letter.
QString Encode(const SoundRequest& r) {
  if (!r.port.empty()) return QStringLiteral("p") + QString::fromStdString(r.port);
  if (!r.soundFont.empty()) return QStringLiteral("f") + QString::fromLocal8Bit(r.soundFont.c_str());
  return {};
}

// The reverse of Encode: "f/a/b.sf2" gives the SoundFont "/a/b.sf2". An empty code sets neither
// field, which is the request for the default sound.
SoundRequest Decode(const QString& code) {
  SoundRequest r;
  if (code.startsWith(QLatin1Char('p'))) r.port = code.mid(1).toStdString();
  if (code.startsWith(QLatin1Char('f'))) r.soundFont = code.mid(1).toLocal8Bit().toStdString();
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
    // The callback holds this dialog's address, so the destructor has to withdraw it.
    WatchSoundChanges([this] { Fill(); });
    Fill();
  }
  ~SoundDialog() override { WatchSoundChanges(nullptr); }

  // Rebuilds the whole list from the sounds and ports present now, then restores the selection and
  // marks the sound in use. It runs at construction and again on sound changes, so it must not
  // lose what the user has selected meanwhile.
  void Fill() {
    QString current = Encode(InstalledSound());
    // Read before clear(), which deletes the items. With nothing selected yet, the sound in use is
    // selected.
    const QString selected = mList->currentItem() ? mList->currentItem()->data(kRequestRole).toString() : current;
    mList->clear();
    Add(QStringLiteral("Default: the player's own choice (the first General MIDI SoundFont installed)"), QString());
    AddHeading(QStringLiteral("SoundFonts"));
    // Tells whether the SoundFont in use still needs a row of its own. The default and ports start
    // as true, since they never get one in the SoundFont part.
    bool currentListed = current.isEmpty() || current.startsWith(QLatin1Char('p'));
    for (const InstalledSoundFont& font : InstalledSoundFonts()) {
      const QString path = QString::fromLocal8Bit(font.path.c_str());
      Add(QStringLiteral("%1\n    %2").arg(QString::fromLocal8Bit(font.name.c_str()), path), QStringLiteral("f") + path);
      // A sound chosen by another name of the file (a link) is this one.
      if (!currentListed && SameSoundFontFile(font.path, InstalledSound().soundFont)) current = QStringLiteral("f") + path;
      currentListed |= current == QStringLiteral("f") + path;
    }
    // A SoundFont in use from outside the installed ones, such as one browsed for, gets its own
    // row.
    if (!currentListed) {
      const std::string path = InstalledSound().soundFont;
      Add(QStringLiteral("%1\n    %2").arg(QString::fromLocal8Bit(SoundFontName(path).c_str()),
                                          QString::fromLocal8Bit(path.c_str())),
          current);
    }
    AddHeading(QStringLiteral("MIDI output ports"));
    const MidiPortList ports = MidiOutputPorts();
    for (const MidiPort& port : ports.ports)
      Add(QStringLiteral("%1 (%2)").arg(QString::fromStdString(port.name), port.jack ? QStringLiteral("JACK")
                                                                                        : QStringLiteral("ALSA")),
          QStringLiteral("p") + QString::fromStdString(port.name));
    if (ports.ports.empty()) AddHeading(NoPortsText(ports));
    for (int i = 0; i < mList->count(); ++i) {
      QListWidgetItem* item = mList->item(i);
      // Headings carry no code and would otherwise read as the default, whose code is empty too.
      if (!(item->flags() & Qt::ItemIsSelectable)) continue;
      const QString code = item->data(kRequestRole).toString();
      // Marked only once a sound is installed; until then an empty current code would put the mark
      // on the default.
      if (code == current && SoundInstalled()) item->setText(QString::fromUtf8(kInUse) + item->text());
      if (code == selected) mList->setCurrentItem(item);
    }
    mState->setText(SoundLoading() ? QStringLiteral("Loading sound ...") : QString());
  }

 private:
  static QString NoPortsText(const MidiPortList& ports) {
    if (ports.alsaRuns && ports.jackRuns)
      return QStringLiteral("    none: the ALSA sequencer and the JACK server run, but no program on them takes MIDI");
    // Exactly one of the two runs here, so jackRuns alone decides which is named.
    if (ports.alsaRuns || ports.jackRuns)
      return QStringLiteral("    none: the %1 runs, but no program on it takes MIDI")
          .arg(ports.jackRuns ? QStringLiteral("JACK server") : QStringLiteral("ALSA sequencer"));
    return QStringLiteral("    none: no ALSA sequencer or JACK server runs");
  }
  void Add(const QString& text, const QString& code) {
    auto* item = new QListWidgetItem(text, mList);
    item->setData(kRequestRole, code);
  }
  void AddHeading(const QString& text) {
    auto* item = new QListWidgetItem(text, mList);
    // Enabled without being selectable: the heading is drawn in normal colours but cannot be
    // chosen.
    item->setFlags(Qt::ItemIsEnabled);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
  }
  void Apply(const SoundRequest& request) {
    LoadSound(request, true);
    mState->setText(QStringLiteral("Loading sound ..."));
  }
  void UseSelected() {
    // Double-clicks come here too, also those on a heading, hence the check of the flags.
    if (QListWidgetItem* item = mList->currentItem(); item && (item->flags() & Qt::ItemIsSelectable))
      Apply(Decode(item->data(kRequestRole).toString()));
  }
  void Browse() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a SoundFont"), QDir::homePath(),
                                                      QStringLiteral("SoundFonts (*.sf2 *.sf3 *.SF2 *.SF3);;All files (*)"));
    // An empty path means that the user cancelled; the sound stays as it is.
    if (path.isEmpty()) return;
    SoundRequest request;
    // Converted to the local 8-bit encoding, the one Encode and Decode use for SoundFont paths.
    request.soundFont = path.toLocal8Bit().toStdString();
    Apply(request);
  }

  QListWidget* mList;
  QLabel* mState;
};

// Becomes null by itself when the owner deletes the dialog, so the next ShowSoundDialog makes a
// new one instead of using a dead pointer.
QPointer<SoundDialog> gDialog;

}  // namespace

void ShowSoundDialog(QWidget* owner) {
  if (!owner) return;
  // Closing only hides the dialog, so a later call shows the same one again, with its selection.
  if (!gDialog) gDialog = new SoundDialog(owner);
  gDialog->show();
  gDialog->raise();
  gDialog->activateWindow();
}

void InstallSoundMenu(MainDialog* dlg) {
  QWidget* line = dlg->Control(MainControl::kLine);
  if (!line) return;
  line->setContextMenuPolicy(Qt::CustomContextMenu);
  // With line as the context object, the connection ends when line is destroyed.
  QObject::connect(line, &QWidget::customContextMenuRequested, line, [dlg, line](const QPoint& at) {
    auto* menu = new QMenu(line);
    // popup() returns at once, so the menu has to outlive this function and delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Sound ...\tCtrl+D"), [dlg] { ShowSoundDialog(dlg); });
    menu->popup(line->mapToGlobal(at));
  });
}
