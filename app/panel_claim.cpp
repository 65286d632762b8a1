// panel_claim.cpp: one panel per settings file: the first start claims the file, a later one hands
// over to it.
#include "app/panel_claim.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>

#include <filesystem>
#include <system_error>
#include <utility>

namespace quillbrook {

namespace {

constexpr int kAnswerTimeoutMs = 2000;
// A panel ending just as another starts leaves its name for a moment: the claim is tried again.
constexpr int kClaimAttempts = 5;
constexpr char kComeForward[] = "come forward\n";

bool AskToComeForward(const QString& name) {
  QLocalSocket socket;
  socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(name);
  if (!socket.waitForConnected(kAnswerTimeoutMs)) {
    return false;
  }
  socket.write(kComeForward);
  return socket.waitForBytesWritten(kAnswerTimeoutMs);
}

}  // namespace

QString PanelClaim::SocketName(const std::string& settingsPath) {
  std::error_code error;
  std::filesystem::path file = std::filesystem::weakly_canonical(settingsPath, error);
  if (error) {
    file = std::filesystem::absolute(settingsPath, error);
  }
  const QByteArray digest = QCryptographicHash::hash(
      QFile::encodeName(QString::fromStdString(file.string())), QCryptographicHash::Sha256);
  return QStringLiteral("quillbrook-") + QString::fromLatin1(digest.toHex().left(32));
}

std::unique_ptr<PanelClaim> PanelClaim::Claim(const std::string& settingsPath) {
  const QString name = SocketName(settingsPath);
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (server->listen(name)) {
      return std::unique_ptr<PanelClaim>(new PanelClaim(std::move(server)));
    }
    if (AskToComeForward(name)) {
      return nullptr;
    }
  }
  // Neither claimed nor answered: better two panels than none.
  return std::unique_ptr<PanelClaim>(new PanelClaim(nullptr));
}

PanelClaim::PanelClaim(std::unique_ptr<QLocalServer> server) : server_(std::move(server)) {
  if (!server_) {
    return;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->readAll().contains("come forward")) {
          emit comeForwardRequested();
        }
      });
    }
  });
}

}  // namespace quillbrook
