#pragma once
// The Queue window's part of the request page: "Requests from phones" on or
// off (remembered), whether requests wait for the host, and while it is on
// the page's address, its QR code, the host's PIN and the requests waiting.
#include <functional>
#include <memory>

#include <QGroupBox>

#include "app/requests/RequestApi.h"

class QCheckBox;
class QLabel;

namespace requests {

class RequestServer;

class RequestsPanel : public QGroupBox {
 public:
  /// parts: what the server serves (its hosts are its own).
  explicit RequestsPanel(RequestApi::Parts parts, QWidget* parent = nullptr);
  ~RequestsPanel() override;

  /// Serves the page at port (0: the stored one; the box is ticked and
  /// remembered). False, with the reason shown in the panel, when it cannot.
  bool Start(quint16 port = 0);
  void Stop();
  /// Nil while off.
  RequestServer* Server() const { return mServer.get(); }
  /// The address guests open, as this panel and the up-next screen show it;
  /// empty while off.
  QString PageAddress() const;

  QCheckBox* OnBox() const { return mOn; }
  QLabel* AddressLabel() const { return mAddress; }
  QLabel* PinLabel() const { return mPin; }
  QLabel* QrLabel() const { return mQr; }
  QLabel* WaitingLabel() const { return mWaiting; }

 private:
  void Show();

  RequestApi::Parts mParts;
  std::unique_ptr<RequestServer> mServer;
  QCheckBox* mOn;
  QCheckBox* mApproval;
  QLabel* mAddress;
  QLabel* mPin;
  QLabel* mQr;
  QLabel* mWaiting;
};

/// Stored: whether the page was on when the player last ran.
bool StoredRequestsOn();

}  // namespace requests
