// inotify_batch_tests.cpp: the records one inotify read yields, built from hand-made event bytes.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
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

// The files of the directory as the fake look finds them; a name not listed is gone.
using FileTable = std::map<std::string, FileTimes>;

ModificationTimes::Look LookIn(const FileTable& files) {
  return [&files](const std::string& name) -> std::optional<FileTimes> {
    const auto found = files.find(name);
    return found == files.end() ? std::nullopt : std::optional<FileTimes>(found->second);
  };
}

// Times of a file last written at `modified` whose last change of any kind came at `changed`.
FileTimes At(std::int64_t modified, std::int64_t changed) {
  return FileTimes{modified, changed};
}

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
      {"renamed away, deleted, attributes changed once gone, read, closed",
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
  const FileTable files;
  for (const Case& c : cases) {
    ModificationTimes times(LookIn(files));
    const InotifyBatch batch = DecodeInotifyBatch(c.bytes.span(), kDir, kWatches, times);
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
  const FileTable files;
  for (const Case& c : cases) {
    ModificationTimes times(LookIn(files));
    const InotifyBatch batch = DecodeInotifyBatch(c.bytes.span(), kDir, kWatches, times);
    EXPECT_EQ(batch.pathChanged, c.changed) << c.what;
    EXPECT_TRUE(batch.records.empty()) << c.what;
  }
}

// An attribute change is a write when it moved the file's modification time: touch(1) does, a
// chmod, a chown or an access time set alone do not. Each case is a sequence of events on one
// file, the times the file has at each, and the records they give.
TEST(DecodeInotifyBatch, AnAttributeChangeIsAWriteOnlyWhenItMovedTheModificationTime) {
  struct Step {
    std::uint32_t mask;
    std::optional<FileTimes> times;  // nullopt: the file is gone by then
    bool reported;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"touched, not seen before: both times now", {{IN_ATTRIB, At(50, 50), true}}},
      {"permissions changed, not seen before", {{IN_ATTRIB, At(10, 50), false}}},
      {"gone before it was looked at", {{IN_ATTRIB, std::nullopt, false}}},
      {"written, then its permissions changed",
       {{IN_MODIFY, At(10, 10), true}, {IN_ATTRIB, At(10, 20), false}}},
      {"written, then its time set to a moment past",
       {{IN_MODIFY, At(10, 10), true}, {IN_ATTRIB, At(5, 20), true}}},
      {"touched twice, owner changed between",
       {{IN_ATTRIB, At(50, 50), true},
        {IN_ATTRIB, At(50, 60), false},
        {IN_ATTRIB, At(70, 70), true}}},
      {"its time set to a moment past twice, the same moment both times",
       {{IN_ATTRIB, At(50, 50), true},
        {IN_ATTRIB, At(5, 60), true},
        {IN_ATTRIB, At(5, 70), false}}},
      {"deleted and made anew: the new file is not compared with the old one",
       {{IN_ATTRIB, At(50, 50), true},
        {IN_ATTRIB, std::nullopt, false},
        {IN_ATTRIB, At(60, 80), false}}},
      {"a subdirectory's attributes", {{IN_ATTRIB | IN_ISDIR, At(50, 50), false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileTable files;
    ModificationTimes times(LookIn(files));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      files.erase("blink.hex");
      if (step.times) {
        files["blink.hex"] = *step.times;
      }
      const InotifyBatch batch = DecodeInotifyBatch(EventBytes().Add(step.mask, "blink.hex").span(),
                                                    kDir, kWatches, times);
      const std::vector<ChangeRecord> expected =
          step.reported ? std::vector<ChangeRecord>{{3, "/w/blink.hex"}}
                        : std::vector<ChangeRecord>{};
      EXPECT_EQ(batch.records, expected) << "event " << i;
    }
  }
  // The directory's own attributes concern no file in it.
  FileTable files{{"", At(50, 50)}};
  ModificationTimes times(LookIn(files));
  EXPECT_TRUE(DecodeInotifyBatch(EventBytes().Add(IN_ATTRIB).span(), kDir, kWatches, times)
                  .records.empty());
}

// Files come and go in a build directory; the memory of their times stays bounded, and a file
// forgotten that way falls back to the comparison of its two times.
TEST(ModificationTimes, ForgetsEverythingWhenFullAndThenJudgesAsIfUnseen) {
  FileTable files;
  ModificationTimes times(LookIn(files));
  files["kept"] = At(5, 20);  // its time set to a moment past
  times.NoteWrite("kept");
  for (std::size_t i = 0; i + 1 < ModificationTimes::kMaxRemembered; ++i) {
    const std::string name = "tmp" + std::to_string(i);
    files[name] = At(1, 1);
    times.NoteWrite(name);
  }
  files["kept"] = At(6, 30);
  EXPECT_TRUE(times.NoteAttributeChange("kept")) << "still remembered: 5 moved to 6";
  files["one more"] = At(1, 1);
  times.NoteWrite("one more");  // one too many: the memory starts afresh
  files["kept"] = At(7, 40);
  EXPECT_FALSE(times.NoteAttributeChange("kept")) << "forgotten: 7 is not its change time";
  files["kept"] = At(8, 50);
  EXPECT_TRUE(times.NoteAttributeChange("kept")) << "remembered again: 7 moved to 8";
}

}  // namespace
}  // namespace quillbrook
