// inotify_batch_tests.cpp: the records one inotify read yields, built from hand-made event bytes.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/watch/change_record_printer.h"
#include "watch/inotify_batch_linux.h"

namespace quillbrook {
namespace {

// Event bytes laid out as the kernel writes them: header, then the name padded with zero bytes.
class EventBytes {
 public:
  // On the directory's watch (1), or on another's.
  EventBytes& Add(std::uint32_t mask, const std::string& name = "", std::uint32_t padding = 4,
                  int wd = 1) {
    inotify_event event{};
    event.wd = (mask & IN_Q_OVERFLOW) != 0 ? -1 : wd;
    event.mask = mask;
    event.len = name.empty() ? 0 : static_cast<std::uint32_t>(name.size()) + padding;
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof event + event.len);
    std::memcpy(bytes_.data() + at, &event, sizeof event);
    std::memcpy(bytes_.data() + at + sizeof event, name.data(), name.size());
    return *this;
  }
  // Drops the last count bytes, as a read cut short would.
  EventBytes& Cut(std::size_t count) {
    bytes_.resize(bytes_.size() - count);
    return *this;
  }
  std::span<const std::byte> span() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

const std::string kDir = "/w/";
// The directory /w/ is watch 1; / is watch 2, for its entry "w".
const InotifyWatches kWatches{1, {{2, "w"}}};

TEST(DecodeInotifyBatch, EveryWayOfWritingAFileDirectlyInTheDirectoryAndNothingElse) {
  struct Case {
    const char* what;
    EventBytes bytes;
    std::vector<ChangeRecord> records;
    bool ended;
  };
  const Case cases[] = {
      {"a write", EventBytes().Add(IN_MODIFY, "blink.hex"), {{3, "/w/blink.hex"}}, false},
      {"name filling its whole length",
       EventBytes().Add(IN_MODIFY, "abcd", 0).Add(IN_MODIFY, "e", 15),
       {{3, "/w/abcd"}, {3, "/w/e"}},
       false},
      {"a subdirectory", EventBytes().Add(IN_MODIFY | IN_ISDIR, "sub"), {}, false},
      {"created, and renamed onto a name",
       EventBytes().Add(IN_CREATE, "a").Add(IN_MOVED_TO, "b"),
       {{3, "/w/a"}, {3, "/w/b"}},
       false},
      {"renamed away, deleted, touched, read, closed",
       EventBytes()
           .Add(IN_MOVED_FROM, "a")
           .Add(IN_DELETE, "a")
           .Add(IN_ATTRIB, "a")
           .Add(IN_ACCESS, "a")
           .Add(IN_CLOSE_WRITE, "a")
           .Add(IN_MODIFY),
       {},
       false},
      {"a subdirectory created", EventBytes().Add(IN_CREATE | IN_ISDIR, "sub"), {}, false},
      {"a watch no longer held", EventBytes().Add(IN_MODIFY, "a", 4, 9), {}, false},
      {"overflow", EventBytes().Add(IN_Q_OVERFLOW), {{0, "/w/"}}, false},
      {"overflow after writes",
       EventBytes().Add(IN_MODIFY, "a").Add(IN_MODIFY, "b").Add(IN_Q_OVERFLOW),
       {{3, "/w/a"}, {3, "/w/b"}, {0, "/w/"}},
       false},
      {"directory removed",
       EventBytes().Add(IN_MODIFY, "a").Add(IN_DELETE_SELF).Add(IN_IGNORED),
       {{3, "/w/a"}},
       true},
      {"directory moved away, then written in",
       EventBytes().Add(IN_MOVE_SELF).Add(IN_MODIFY, "a"),
       {},
       true},
      {"unmounted", EventBytes().Add(IN_UNMOUNT).Add(IN_IGNORED), {}, true},
      {"a cut event",
       EventBytes().Add(IN_MODIFY, "a").Add(IN_MODIFY, "bbbbbbbb").Cut(3),
       {{3, "/w/a"}},
       false},
      {"a cut header",
       EventBytes().Add(IN_MODIFY, "a").Add(IN_MODIFY, "b").Cut(20),
       {{3, "/w/a"}},
       false},
      {"nothing", EventBytes(), {}, false},
  };
  for (const Case& c : cases) {
    const InotifyBatch batch = DecodeInotifyBatch(c.bytes.span(), kDir, kWatches);
    EXPECT_EQ(batch.records, c.records) << c.what;
    EXPECT_EQ(batch.watchEnded, c.ended) << c.what;
    EXPECT_FALSE(batch.pathChanged) << c.what;
  }
}

TEST(DecodeInotifyBatch, TheWayToTheDirectoryChangesOnlyWithItsOwnEntry) {
  struct Case {
    const char* what;
    EventBytes bytes;
    bool changed;
  };
  const Case cases[] = {
      {"created", EventBytes().Add(IN_CREATE | IN_ISDIR, "w", 4, 2), true},
      {"renamed there", EventBytes().Add(IN_MOVED_TO | IN_ISDIR, "w", 4, 2), true},
      {"removed", EventBytes().Add(IN_DELETE | IN_ISDIR, "w", 4, 2), true},
      {"renamed away", EventBytes().Add(IN_MOVED_FROM | IN_ISDIR, "w", 4, 2), true},
      {"replaced by a link", EventBytes().Add(IN_CREATE, "w", 4, 2), true},
      {"the ancestor itself gone", EventBytes().Add(IN_DELETE_SELF, "", 4, 2), true},
      {"another entry", EventBytes().Add(IN_CREATE, "w2", 4, 2).Add(IN_DELETE, "x", 4, 2), false},
  };
  for (const Case& c : cases) {
    const InotifyBatch batch = DecodeInotifyBatch(c.bytes.span(), kDir, kWatches);
    EXPECT_EQ(batch.pathChanged, c.changed) << c.what;
    EXPECT_TRUE(batch.records.empty()) << c.what;
  }
}

}  // namespace
}  // namespace quillbrook
