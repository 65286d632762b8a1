// panel_claim.cpp: one panel per settings file: the first start claims the file, a later one hands
// over to it.
#include "ui/qt/panel_claim.h"

#include <unistd.h>

#include <QCryptographicHash>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quillbrook {

std::string PanelClaim::SocketName(const std::string& settingsPath) {
  std::error_code error;
  // weakly_canonical resolves links and dots in the part of the path that exists, so every
  // spelling of one file gives the same name; if that fails, the plain absolute path is used and
  // links stay unresolved.
  std::filesystem::path file = std::filesystem::weakly_canonical(settingsPath, error);
  if (error) {
    file = std::filesystem::absolute(settingsPath, error);
  }
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(file.string()),
                                                     QCryptographicHash::Sha256);
  // 32 hex characters, half of the SHA-256 digest, keep the socket name short while still telling
  // files apart.
  return "quillbrook-" + digest.toHex().left(32).toStdString();
}

std::unique_ptr<PanelClaim> PanelClaim::Claim(const std::string& settingsPath) {
  const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
  const uid_t user = ::geteuid();
  // An unset XDG_RUNTIME_DIR is passed on as an empty string.
  const ClaimPlace place{
      PrivateRuntimeDirectory(runtimeDirectory != nullptr ? runtimeDirectory : "", user), user};
  std::unique_ptr<ClaimSocket> socket = ClaimSocket::Claim(SocketName(settingsPath), place);
  if (!socket) {
    return nullptr;
  }
  return std::unique_ptr<PanelClaim>(new PanelClaim(std::move(socket)));
}

PanelClaim::PanelClaim(std::unique_ptr<ClaimSocket> socket) : socket_(std::move(socket)) {
  // Without the claim held there is no notifier, so this panel never hears come-forward requests.
  if (!socket_->holds()) {
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(socket_->descriptor(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    if (socket_->TakeComeForwardRequests()) {
      emit comeForwardRequested();
    }
  });
}

}  // namespace quillbrook
