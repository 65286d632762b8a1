// panel_claim.cpp: one panel per settings file: the first start claims the file, a later one hands
// over to it.
#include "app/panel_claim.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace quillbrook {

namespace {

constexpr int kAnswerTimeoutMs = 2000;
// A panel ending just as another starts leaves its name for a moment: the claim is tried again.
constexpr int kClaimAttempts = 5;
constexpr std::string_view kComeForward = "come forward\n";

// An address in the abstract namespace: a leading NUL, then the name; no file is made.
socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

UniqueFd Listen(const std::string& name) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_un address{};
  const socklen_t length = AbstractAddress(name, address);
  if (!socket.valid() || ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(socket.get(), 4) != 0) {
    return UniqueFd();
  }
  return socket;
}

bool AskToComeForward(const std::string& name) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  const socklen_t length = AbstractAddress(name, address);
  if (!socket.valid() ||
      ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    return false;
  }
  pollfd writable{socket.get(), POLLOUT, 0};
  return ::poll(&writable, 1, kAnswerTimeoutMs) == 1 &&
         ::send(socket.get(), kComeForward.data(), kComeForward.size(), MSG_NOSIGNAL) ==
             static_cast<ssize_t>(kComeForward.size());
}

}  // namespace

std::string PanelClaim::SocketName(const std::string& settingsPath) {
  std::error_code error;
  std::filesystem::path file = std::filesystem::weakly_canonical(settingsPath, error);
  if (error) {
    file = std::filesystem::absolute(settingsPath, error);
  }
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(file.string()),
                                                     QCryptographicHash::Sha256);
  return "quillbrook-" + digest.toHex().left(32).toStdString();
}

std::unique_ptr<PanelClaim> PanelClaim::Claim(const std::string& settingsPath) {
  const std::string name = SocketName(settingsPath);
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    if (UniqueFd listening = Listen(name); listening.valid()) {
      return std::unique_ptr<PanelClaim>(new PanelClaim(std::move(listening)));
    }
    if (AskToComeForward(name)) {
      return nullptr;
    }
  }
  // Neither claimed nor answered: better two panels than none.
  return std::unique_ptr<PanelClaim>(new PanelClaim(UniqueFd()));
}

PanelClaim::PanelClaim(UniqueFd listening) : listening_(std::move(listening)) {
  if (!listening_.valid()) {
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(listening_.get(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
}

void PanelClaim::Accept() {
  for (;;) {
    UniqueFd connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) {
      return;  // none waiting (EAGAIN), or it gave up
    }
    // A start that asks writes its few bytes right after connecting; it is waited for briefly.
    pollfd readable{connection.get(), POLLIN, 0};
    char request[32] = {};
    if (::poll(&readable, 1, kAnswerTimeoutMs) == 1 &&
        ::recv(connection.get(), request, sizeof request - 1, 0) > 0 &&
        std::string_view(request).starts_with(kComeForward)) {
      emit comeForwardRequested();
    }
  }
}

}  // namespace quillbrook
