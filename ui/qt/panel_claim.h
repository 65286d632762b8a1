// panel_claim.h: one panel per settings file: the first start claims the file, a later one hands
// over to it.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <string>

#include "ui/qt/claim_socket.h"

namespace quillbrook {

// Two panels on one settings file would fight: each reload follows the other's writes, and one HEX
// rewrite would start two avrdude runs on one port. The panel that runs holds a local socket named
// after the file, where only its user can reach it (see ClaimSocket); a later start of the same
// user finds it, asks it to come forward and ends. Plain sockets, not Qt's network module, which
// would load a dozen libraries at every start for this one socket.
class PanelClaim : public QObject {
  Q_OBJECT

 public:
  // This user's claim on settingsPath, or null when a running panel of this user holds it: that
  // panel has then been asked to come forward.
  static std::unique_ptr<PanelClaim> Claim(const std::string& settingsPath);

  // The socket name for a settings file: the same for every path that leads to the file.
  static std::string SocketName(const std::string& settingsPath);

 signals:
  // A later start on the same settings file asks this panel to come forward.
  void comeForwardRequested();

 private:
  explicit PanelClaim(std::unique_ptr<ClaimSocket> socket);

  std::unique_ptr<ClaimSocket> socket_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quillbrook
