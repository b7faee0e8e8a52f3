/*
 * Ties a checkbox to the life of a RequestServer: the server exists exactly while the page is
 * served, and mServer is the one record of being on. Start and Stop change mServer first, then the
 * box, then call Show, which redraws the labels from the server. The box's own handler relies on
 * that order to tell a user's click from a change made in code.
 */
#include "app/requests/RequestsPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include "app/requests/QrCode.h"
#include "app/requests/RequestServer.h"
#include "app/settings/SettingKeys.h"

namespace requests {

namespace {

void Remember(const BoolSetting& setting, bool on) {
  SettingsStore store;
  store.Write(setting, on);
  store.Save();
}

QLabel* PlainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // guests' names are shown as they typed them
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

bool StoredRequestsOn() { return SettingsStore().Read(settings::kRequestsOn); }

RequestsPanel::RequestsPanel(RequestApi::Parts parts, QWidget* parent)
    : QGroupBox(parent), mParts(std::move(parts)) {
  mOn = new QCheckBox(QStringLiteral("Requests from phones"), this);
  mApproval = new QCheckBox(QStringLiteral("Requests wait for my approval"), this);
  // Set before the handler below is connected, so loading the stored choice does not write it
  // back.
  mApproval->setChecked(SettingsStore().Read(settings::kRequestsApproval));
  mAddress = PlainLabel(this);
  mPin = PlainLabel(this);
  mWaiting = PlainLabel(this);
  mWaiting->setWordWrap(true);
  mQr = new QLabel(this);
  auto* layout = new QGridLayout(this);
  layout->addWidget(mOn, 0, 0);
  layout->addWidget(mApproval, 1, 0);
  layout->addWidget(mAddress, 2, 0);
  layout->addWidget(mPin, 3, 0);
  layout->addWidget(mWaiting, 4, 0);
  layout->addWidget(mQr, 0, 1, 5, 1);
  layout->setColumnStretch(0, 1);
  connect(mOn, &QCheckBox::toggled, this, [this](bool on) {
    // Start and Stop set the box too, which calls this handler again from inside them. By then
    // mServer already agrees with the box, and the nested call ends here.
    if (on == (mServer != nullptr)) return;
    on ? (void)Start() : Stop();
    // What is stored is the outcome, not the click: if the port could not be opened, mServer is
    // null and false is remembered.
    Remember(settings::kRequestsOn, mServer != nullptr);
  });
  connect(mApproval, &QCheckBox::toggled, this, [this](bool on) {
    if (mServer) mServer->Api().SetApprovalNeeded(on);
    Remember(settings::kRequestsApproval, on);
  });
  Show();
}

// Defined here because destroying the unique_ptr needs the complete RequestServer, which the
// header only declares.
RequestsPanel::~RequestsPanel() = default;

bool RequestsPanel::Start(quint16 port) {
  // A running server has to let go of its port first, or starting again on the same one would
  // fail.
  Stop();
  if (port == 0) port = static_cast<quint16>(SettingsStore().Read(settings::kRequestsPort));
  // mParts is copied, not moved, so that it is still there for the next start.
  auto server = std::make_unique<RequestServer>(mParts);
  QString whyNot;
  if (!server->Listen(port, &whyNot)) {
    mOn->setChecked(false);
    // Show hides the address label while off, so the reason is set and made visible only after it.
    Show();
    mAddress->setText(QStringLiteral("The request page cannot be served: %1").arg(whyNot));
    mAddress->setVisible(true);
    return false;
  }
  server->Api().SetApprovalNeeded(mApproval->isChecked());
  server->Api().OnPendingChanged([this] { Show(); });
  // Has to come before the box is ticked: with mServer still null, the handler would take the tick
  // for a click and call Start again.
  mServer = std::move(server);
  mOn->setChecked(true);
  Show();
  return true;
}

void RequestsPanel::Stop() {
  mServer.reset();  // the port closes with it
  mOn->setChecked(false);
  Show();
}

QString RequestsPanel::PageAddress() const { return mServer ? mServer->Address() : QString(); }

// Called after each change of the server and whenever the pending requests change; it rebuilds all
// the texts, so nothing needs updating piece by piece.
void RequestsPanel::Show() {
  const bool on = mServer != nullptr;
  for (QWidget* part : {static_cast<QWidget*>(mAddress), static_cast<QWidget*>(mPin),
                        static_cast<QWidget*>(mWaiting), static_cast<QWidget*>(mQr)})
    part->setVisible(on);
  if (!on) {
    mQr->clear();
    return;
  }
  const QString address = PageAddress();
  mAddress->setText(QStringLiteral("Guests open %1").arg(address));
  mPin->setText(QStringLiteral("Host's PIN: %1").arg(mServer->Pin().Pin()));
  mQr->setPixmap(QPixmap::fromImage(QrCodeImage(address, 3)));
  QStringList waiting;
  for (const PendingRequest& request : mServer->Api().Pending())
    waiting.push_back(QStringLiteral("%1: %2").arg(request.singer, request.title));
  mWaiting->setText(waiting.isEmpty() ? QString()
                                      : QStringLiteral("Waiting for your approval: %1").arg(waiting.join(QStringLiteral("; "))));
}

}  // namespace requests
