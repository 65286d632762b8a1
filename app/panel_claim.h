// panel_claim.h: one panel per settings file: the first start claims the file, a later one hands
// over to it.
#pragma once

#include <QLocalServer>
#include <QObject>

#include <memory>
#include <string>

namespace quillbrook {

// Two panels on one settings file would fight: each reload follows the other's writes, and one HEX
// rewrite would start two avrdude runs on one port. The panel that runs holds a local socket named
// after the file (in the abstract namespace, so that nothing is left behind by a crash); a later
// start finds it, asks it to come forward and ends.
class PanelClaim : public QObject {
  Q_OBJECT

 public:
  // The claim on settingsPath, or null when a running panel holds it: that panel has then been
  // asked to come forward.
  static std::unique_ptr<PanelClaim> Claim(const std::string& settingsPath);

  // The socket name for a settings file: the same for every path that leads to the file.
  static QString SocketName(const std::string& settingsPath);

 signals:
  // A later start on the same settings file asks this panel to come forward.
  void comeForwardRequested();

 private:
  explicit PanelClaim(std::unique_ptr<QLocalServer> server);

  std::unique_ptr<QLocalServer> server_;
};

}  // namespace quillbrook
