// claim_socket_linux.cpp: the claim on a settings file as a Unix socket in the user's runtime
// directory, or in the abstract namespace with the holder's credentials checked.
#include "ui/qt/claim_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "base/path_text.h"

namespace quillbrook {

namespace {

constexpr int kAnswerTimeoutMs = 2000;
// A holder that is still setting up its socket, or is giving it up, does not answer for a moment:
// the claim is tried again a few times, a little later each time.
constexpr int kClaimAttempts = 5;
constexpr int kRetryDelayMs = 40;
constexpr std::string_view kComeForward = "come forward\n";

struct Address {
  sockaddr_un address{};
  socklen_t length = 0;
};

// The socket file in a directory, or a name in the abstract namespace (a leading NUL, no file);
// nullopt when the file's path is too long for a socket address.
std::optional<Address> AddressOf(const std::string& name, const ClaimPlace& place) {
  Address result;
  result.address.sun_family = AF_UNIX;
  std::string path;
  std::size_t offset = 0;
  if (place.directory.empty()) {
    path = name + "-uid" + std::to_string(place.user);
    offset = 1;
  } else {
    path = JoinPath(place.directory, name + ".socket");
  }
  if (offset + path.size() + 1 > sizeof result.address.sun_path) {
    return std::nullopt;
  }
  std::memcpy(result.address.sun_path + offset, path.data(), path.size());
  // The abstract name counts its leading NUL, the file's path its ending one.
  result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return result;
}

UniqueFd Listen(const Address& address) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid() ||
      ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) !=
          0 ||
      ::listen(socket.get(), 4) != 0) {
    return UniqueFd();
  }
  return socket;
}

// The user at the other end of a connected socket; for a listening socket's holder, the user who
// made it listen.
std::optional<uid_t> PeerUser(int socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return std::nullopt;
  }
  return credentials.uid;
}

enum class Answer { kCameForward, kOtherUser, kNone };

Answer AskToComeForward(const Address& address, uid_t user) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid() ||
      ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.address),
                address.length) != 0) {
    return Answer::kNone;
  }
  // Any local user can make a name in the abstract namespace listen: a holder must be our own.
  if (PeerUser(socket.get()) != user) {
    return Answer::kOtherUser;
  }
  pollfd writable{socket.get(), POLLOUT, 0};
  const bool sent = ::poll(&writable, 1, kAnswerTimeoutMs) == 1 &&
                    ::send(socket.get(), kComeForward.data(), kComeForward.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(kComeForward.size());
  return sent ? Answer::kCameForward : Answer::kNone;
}

// The lock that makes one start at a time the owner of the socket file; the kernel drops it with
// a panel that crashes, whose socket file the next owner then replaces.
UniqueFd TakeLock(const std::string& name, const ClaimPlace& place, bool& taken) {
  UniqueFd lock(::open(JoinPath(place.directory, name + ".lock").c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  taken = lock.valid() && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
  return lock;
}

}  // namespace

std::string PrivateRuntimeDirectory(std::string_view xdgRuntimeDirectory, uid_t user) {
  if (!IsAbsolutePath(xdgRuntimeDirectory)) {
    return {};
  }
  const std::string directory(xdgRuntimeDirectory);
  struct stat facts {};
  if (::stat(directory.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != user ||
      (facts.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return {};
  }
  return directory;
}

std::unique_ptr<ClaimSocket> ClaimSocket::Claim(const std::string& name, const ClaimPlace& given) {
  ClaimPlace place = given;
  std::optional<Address> address = AddressOf(name, place);
  if (!address) {
    place.directory.clear();  // a runtime directory too deep for a socket's path
    address = AddressOf(name, place);
  }
  const auto unclaimed = [&] {
    return std::unique_ptr<ClaimSocket>(new ClaimSocket(UniqueFd(), UniqueFd(), {}, place.user));
  };
  if (!address) {
    return unclaimed();
  }
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    if (attempt > 0) {
      ::poll(nullptr, 0, kRetryDelayMs * attempt);
    }
    if (place.directory.empty()) {
      if (UniqueFd listening = Listen(*address); listening.valid()) {
        return std::unique_ptr<ClaimSocket>(
            new ClaimSocket(std::move(listening), UniqueFd(), {}, place.user));
      }
    } else {
      bool taken = false;
      UniqueFd lock = TakeLock(name, place, taken);
      if (!lock.valid()) {
        return unclaimed();
      }
      if (taken) {
        const std::string socketFile(address->address.sun_path);
        ::unlink(socketFile.c_str());  // left by a panel that crashed
        UniqueFd listening = Listen(*address);
        if (!listening.valid()) {
          return unclaimed();
        }
        return std::unique_ptr<ClaimSocket>(
            new ClaimSocket(std::move(listening), std::move(lock), socketFile, place.user));
      }
    }
    switch (AskToComeForward(*address, place.user)) {
      case Answer::kCameForward:
        return nullptr;
      case Answer::kOtherUser:
        return unclaimed();
      case Answer::kNone:
        break;
    }
  }
  return unclaimed();
}

ClaimSocket::ClaimSocket(UniqueFd listening, UniqueFd lock, std::string socketFile, uid_t user)
    : listening_(std::move(listening)),
      lock_(std::move(lock)),
      socketFile_(std::move(socketFile)),
      user_(user) {}

ClaimSocket::~ClaimSocket() {
  if (!socketFile_.empty()) {
    // Still under our lock: no other panel can have made a file of that name yet.
    ::unlink(socketFile_.c_str());
  }
  listening_.Reset();
  lock_.Reset();
}

bool ClaimSocket::TakeComeForwardRequests() {
  bool asked = false;
  while (listening_.valid()) {
    UniqueFd connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) {
      break;  // none waiting (EAGAIN), or it gave up
    }
    if (PeerUser(connection.get()) != user_) {
      continue;
    }
    // A start that asks writes its few bytes right after connecting; it is waited for briefly.
    pollfd readable{connection.get(), POLLIN, 0};
    char request[32] = {};
    if (::poll(&readable, 1, kAnswerTimeoutMs) == 1 &&
        ::recv(connection.get(), request, sizeof request - 1, 0) > 0 &&
        std::string_view(request).starts_with(kComeForward)) {
      asked = true;
    }
  }
  return asked;
}

}  // namespace quillbrook
