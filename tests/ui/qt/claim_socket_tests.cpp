// claim_socket_tests.cpp: one panel per settings file and user, on real sockets: in a private
// runtime directory and in the abstract namespace; another user's claim and requests ignored, the
// other user being this one under another id.
#include "ui/qt/claim_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "base/unique_fd.h"
#include "tests/support/temp_dir.h"

namespace quillbrook {
namespace {

using testing::TempDir;

const uid_t kMe = ::geteuid();
// Claims made for this id stand for another user's: this process is not that user.
const uid_t kSomeoneElse = kMe + 1;

// A name no other test run shares: the abstract namespace is the machine's.
std::string FreshName() {
  std::random_device entropy;
  return "quillbrook-test-" + std::to_string(entropy()) + std::to_string(entropy());
}

// Connects to a holder's own address, as any program could, and sends `request`.
void ConnectAndSend(const ClaimSocket& holder, std::string_view request) {
  sockaddr_un address{};
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(holder.descriptor(), reinterpret_cast<sockaddr*>(&address), &length), 0);
  const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
}

// Each test runs in both places: a private directory, and the abstract namespace ("").
class ClaimSocketTest : public ::testing::TestWithParam<bool> {
 protected:
  ClaimPlace Place(uid_t user) const { return {GetParam() ? dir_.path().string() : "", user}; }

  TempDir dir_;
  const std::string name_ = FreshName();
};

TEST_P(ClaimSocketTest, TheFirstStartHoldsTheClaimAndALaterOneBringsItForward) {
  const std::unique_ptr<ClaimSocket> first = ClaimSocket::Claim(name_, Place(kMe));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->holds());
  EXPECT_FALSE(first->TakeComeForwardRequests()) << "nobody asked yet";

  EXPECT_EQ(ClaimSocket::Claim(name_, Place(kMe)), nullptr) << "handed over to the first";
  EXPECT_TRUE(first->TakeComeForwardRequests());
  EXPECT_FALSE(first->TakeComeForwardRequests()) << "each request is taken once";

  // Another settings file is another claim.
  const std::unique_ptr<ClaimSocket> other = ClaimSocket::Claim(FreshName(), Place(kMe));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->holds());
  EXPECT_FALSE(first->TakeComeForwardRequests());
}

TEST_P(ClaimSocketTest, AClaimGivenUpIsFreeForTheNextStart) {
  std::unique_ptr<ClaimSocket> first = ClaimSocket::Claim(name_, Place(kMe));
  ASSERT_TRUE(first && first->holds());
  first.reset();
  if (GetParam()) {
    // The socket file goes with its claim; only the lock file stays.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
  }
  const std::unique_ptr<ClaimSocket> next = ClaimSocket::Claim(name_, Place(kMe));
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->holds());
}

TEST_P(ClaimSocketTest, AnotherUsersClaimIsIgnoredAndThePanelStartsUnclaimed) {
  // The holder sits where kSomeoneElse's claim belongs, but this process made it: to kSomeoneElse
  // it is another user's, as a claim of a user who computed the name beforehand would be.
  const std::unique_ptr<ClaimSocket> theirs = ClaimSocket::Claim(name_, Place(kSomeoneElse));
  ASSERT_TRUE(theirs && theirs->holds());

  const std::unique_ptr<ClaimSocket> mine = ClaimSocket::Claim(name_, Place(kSomeoneElse));
  ASSERT_NE(mine, nullptr) << "another user's panel must not keep this one from starting";
  EXPECT_FALSE(mine->holds());
  EXPECT_FALSE(theirs->TakeComeForwardRequests()) << "and it was not asked to come forward";
}

TEST_P(ClaimSocketTest, OnlyTheHoldersOwnUserCanBringItForward) {
  const std::unique_ptr<ClaimSocket> mine = ClaimSocket::Claim(name_, Place(kMe));
  ASSERT_TRUE(mine && mine->holds());
  ConnectAndSend(*mine, "come forward\n");
  EXPECT_TRUE(mine->TakeComeForwardRequests());
  ConnectAndSend(*mine, "something else\n");
  EXPECT_FALSE(mine->TakeComeForwardRequests());

  const std::unique_ptr<ClaimSocket> othersHolder =
      ClaimSocket::Claim(FreshName(), Place(kSomeoneElse));
  ASSERT_TRUE(othersHolder && othersHolder->holds());
  ConnectAndSend(*othersHolder, "come forward\n");
  EXPECT_FALSE(othersHolder->TakeComeForwardRequests()) << "a stranger's request";
}

INSTANTIATE_TEST_SUITE_P(Places, ClaimSocketTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "RuntimeDirectory" : "Abstract");
                         });

TEST(ClaimSocketFileTest, ASocketFileLeftByACrashedPanelIsReplaced) {
  const TempDir dir;
  const std::string name = FreshName();
  const ClaimPlace place{dir.path().string(), kMe};
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Claims and dies without giving the claim up.
    const std::unique_ptr<ClaimSocket> claim = ClaimSocket::Claim(name, place);
    ::_exit(claim && claim->holds() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
      << "the dead panel's socket file and lock are left";

  const std::unique_ptr<ClaimSocket> next = ClaimSocket::Claim(name, place);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->holds());
  EXPECT_EQ(ClaimSocket::Claim(name, place), nullptr);
  EXPECT_TRUE(next->TakeComeForwardRequests());
}

TEST(PrivateRuntimeDirectoryTest, OnlyADirectoryOfThisUserClosedToOthersIsUsed) {
  const TempDir dir;
  const std::string runtime = dir.MakeDirectory("runtime");
  const std::string file = dir.File("file");
  ASSERT_TRUE(testing::WriteBytes(file, ""));
  ASSERT_EQ(::chmod(file.c_str(), 0700), 0);
  const struct {
    const char* why;
    mode_t mode;
    std::string path;
    uid_t user;
    bool used;
  } cases[] = {
      {"this user's, closed to others", 0700, runtime, kMe, true},
      {"also with a trailing slash", 0700, runtime + "/", kMe, true},
      {"group may read it", 0750, runtime, kMe, false},
      {"others may enter it", 0701, runtime, kMe, false},
      {"another user's", 0700, runtime, kSomeoneElse, false},
      {"not a directory", 0700, file, kMe, false},
      {"missing", 0700, dir.File("missing"), kMe, false},
      {"relative", 0700, "runtime", kMe, false},
      {"unset", 0700, "", kMe, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::chmod(runtime.c_str(), c.mode), 0);
    EXPECT_EQ(PrivateRuntimeDirectory(c.path, c.user), c.used ? c.path : "") << c.why;
  }
}

}  // namespace
}  // namespace quillbrook
