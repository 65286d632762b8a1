// claim_socket.h: the local socket by which one user's panel holds a settings file, and by which a
// later start of the same user asks it to come forward.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace quillbrook {

// Where the claims of one user live.
struct ClaimPlace {
  // A directory no other user can reach, where the claim is a socket file guarded by a lock file;
  // "" for the abstract socket namespace, which every local user shares: the name then carries the
  // user's id, and a holder of another user is found out by its credentials.
  std::string directory;
  // The user whose claims count; a connection of any other user is ignored either way.
  uid_t user = 0;
};

// xdgRuntimeDirectory ($XDG_RUNTIME_DIR) when it is an absolute path to a directory that `user`
// owns and that grants nothing to group and others, as the XDG rules promise; "" otherwise, and
// the claims go to the abstract namespace.
std::string PrivateRuntimeDirectory(std::string_view xdgRuntimeDirectory, uid_t user);

class ClaimSocket {
 public:
  // Claims `name` in `place`. Null when a panel of place.user already holds it: that panel has then
  // been asked to come forward. A claim held by another user is ignored, and so is a holder that
  // never answers: the result then holds nothing (holds() is false) and the panel runs all the
  // same, since two panels are better than none.
  static std::unique_ptr<ClaimSocket> Claim(const std::string& name, const ClaimPlace& place);

  ClaimSocket(const ClaimSocket&) = delete;
  ClaimSocket& operator=(const ClaimSocket&) = delete;
  // Gives up the claim: the socket file goes before the socket, so that a panel claiming anew at
  // this moment never loses its own file to ours.
  ~ClaimSocket();

  bool holds() const { return listening_.valid(); }
  // The listening socket, readable when a later start connects; -1 when nothing is held.
  int descriptor() const { return listening_.get(); }

  // Accepts every connection waiting; true when one of them was a request of place.user to come
  // forward. Another user's connection is closed unread.
  bool TakeComeForwardRequests();

 private:
  ClaimSocket(UniqueFd listening, UniqueFd lock, std::string socketFile, uid_t user);

  UniqueFd listening_;
  UniqueFd lock_;
  std::string socketFile_;  // "" in the abstract namespace
  uid_t user_;
};

}  // namespace quillbrook
