// ini_file_linux_test.cpp: what the INI engine keeps of a file on Linux: its mode, links, owner
// and read-only state, one rename a watch sees once, other processes' writes with and without the
// file's lock, a lock held for good, an editor's half save, and a FIFO refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/ini_file.h"
#include "settings/ini_file_io.h"
#include "settings/write_waits.h"
#include "tests/settings/ini_file_fixture.h"
#include "tests/support/in_place_editor_linux.h"

namespace quillbrook {
namespace {

using namespace std::string_literals;
using testing::IniFileTest;
using testing::kDefault;
using testing::kEditorOverran;
using testing::ReadBytes;
using testing::StartInPlaceEditor;
using testing::TempDir;
using testing::WriteBytes;

// Another process that takes the file's lock as a careful tool does: the lock of the version it
// opened, opened anew when that version was replaced meanwhile. Runs `change` on the locked
// version's path, then unlocks. Only system calls: it runs in a forked child.
template <typename Change>
void UnderTheFilesLock(const char* path, Change change) {
  for (;;) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      ::_exit(3);
    }
    ::flock(fd, LOCK_EX);
    struct stat locked {};
    struct stat now {};
    if (::fstat(fd, &locked) == 0 && ::stat(path, &now) == 0 && locked.st_ino == now.st_ino) {
      change();
      ::close(fd);
      return;
    }
    ::close(fd);
  }
}

void WriteWhole(const char* path, const char* text, int flags) {
  const int fd = ::open(path, flags, 0644);
  if (fd < 0 || ::write(fd, text, std::strlen(text)) != static_cast<ssize_t>(std::strlen(text))) {
    ::_exit(4);
  }
  ::close(fd);
}

TEST_F(IniFileTest, WritesEachVersionWholeByRenameWhichAWatchSeesOnceAndKeepsTheMode) {
  ASSERT_TRUE(WriteBytes(path_, "[a]\nk=1\n"));
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);

  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir().path().c_str(), IN_MODIFY | IN_MOVED_TO), 0);
  for (const char* value : {"22", "3"}) {  // longer, then shorter
    ASSERT_TRUE(file_.WriteString("a", "k", value));
    int movedOnto = 0;
    int modifiedInPlace = 0;
    char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string_view(event->name) == "quillbrook.ini") {
          movedOnto += (event->mask & IN_MOVED_TO) != 0 ? 1 : 0;
          modifiedInPlace += (event->mask & IN_MODIFY) != 0 ? 1 : 0;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    EXPECT_EQ(movedOnto, 1) << value;
    EXPECT_EQ(modifiedInPlace, 0) << "never written in place, where a reader could see half";
  }
  ::close(watch);

  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadBytes(path_), "[a]\nk=3\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir().path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left behind";
}

TEST_F(IniFileTest, ALinkIsWrittenThroughToItsFileAndStaysALink) {
  const std::string real = dir().File("elsewhere.ini");
  ASSERT_TRUE(WriteBytes(real, "[a]\nk=1\n"));
  ASSERT_EQ(::symlink(real.c_str(), path_.c_str()), 0);
  ASSERT_TRUE(file_.WriteString("a", "k", "2"));
  struct stat link {};
  ASSERT_EQ(::lstat(path_.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadBytes(real), "[a]\nk=2\n");
}

// Our writer changes one value, of a length that varies, as fast as it can, while other processes
// append lines and save the whole file (truncate-and-write, and temporary file and rename), all
// taking the file's lock; a reader that takes no lock reads all the while.
TEST_F(IniFileTest, WritesNeverMixWithOtherWritersOrLoseTheirLines) {
  constexpr int kAppends = 600;
  constexpr int kSaves = 300;
  const std::string header = "; the user's comment\n[init]\nauto=1\n";
  ASSERT_TRUE(WriteBytes(path_, header));
  const std::string temporary = dir().File("editor-save.tmp");
  const char* path = path_.c_str();

  const pid_t appender = ::fork();
  ASSERT_GE(appender, 0);
  if (appender == 0) {
    char line[64];
    for (int i = 0; i < kAppends; ++i) {
      std::snprintf(line, sizeof line, "appended=line %04d of the other writer\n", i);
      UnderTheFilesLock(path, [&] { WriteWhole(path, line, O_WRONLY | O_APPEND | O_CLOEXEC); });
    }
    ::_exit(0);
  }
  // A script's `echo >> quillbrook.ini`: no lock, one open and one append per line.
  const pid_t unlocked = ::fork();
  ASSERT_GE(unlocked, 0);
  if (unlocked == 0) {
    char line[64];
    for (int i = 0; i < kAppends; ++i) {
      std::snprintf(line, sizeof line, "unlocked=line %04d of a script\n", i);
      WriteWhole(path, line, O_WRONLY | O_APPEND | O_CLOEXEC);
      ::usleep(500);
    }
    ::_exit(0);
  }
  std::string value;
  int status = 0;
  int unlockedStatus = 0;
  bool unlockedDone = false;
  for (int i = 0; ::waitpid(appender, &status, WNOHANG) == 0 || !unlockedDone; ++i) {
    unlockedDone = unlockedDone || ::waitpid(unlocked, &unlockedStatus, WNOHANG) == unlocked;
    value.assign(static_cast<std::size_t>(i % 37), 'v');
    ASSERT_TRUE(file_.WriteString("init", "type", value));
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(WIFEXITED(unlockedStatus) && WEXITSTATUS(unlockedStatus) == 0);
  const std::string after = ReadBytes(path_).value_or("");
  for (int i = 0; i < kAppends; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "\nappended=line %04d of the other writer\n", i);
    EXPECT_NE(after.find(line), std::string::npos) << "appended line " << i << " lost or damaged";
    std::snprintf(line, sizeof line, "\nunlocked=line %04d of a script\n", i);
    EXPECT_NE(after.find(line), std::string::npos) << "unlocked line " << i << " lost or damaged";
  }
  EXPECT_EQ(after.rfind(header, 0), 0u) << "the user's first lines are kept";

  // Whole saves: each version names itself; ours keep what they were based on.
  const pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    char text[128];
    for (int i = 0; i < kSaves; ++i) {
      std::snprintf(text, sizeof text, "; the user's comment\n[init]\nauto=1\nsaved=%04d\n", i);
      UnderTheFilesLock(path, [&] {
        if (i % 2 == 0) {
          WriteWhole(path, text, O_WRONLY | O_TRUNC | O_CLOEXEC);
        } else {
          WriteWhole(temporary.c_str(), text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
          ::rename(temporary.c_str(), path);
        }
      });
    }
    ::_exit(0);
  }
  int lastSaved = -1;
  int written = 0;
  std::string mixed;
  for (int i = 0; ::waitpid(saver, &status, WNOHANG) == 0; ++i) {
    value.assign(static_cast<std::size_t>(i % 37), 'w');
    // Against a writer this busy a write may give up after its few attempts, as a failed write
    // does; what it must never do is mix.
    written += file_.WriteString("init", "type", value) ? 1 : 0;
    // A reader without the lock sees one whole version, or the editor's own truncated moment.
    const std::string seen = ReadBytes(path_).value_or("");
    const std::size_t init = seen.find("[init]");
    if (!seen.empty() &&
        (seen.rfind(header, 0) != 0 || seen.find("[init]", init + 1) != std::string::npos)) {
      mixed = seen;
    }
    const std::size_t saved = seen.find("saved=");
    if (saved != std::string::npos) {
      const int number = std::atoi(seen.c_str() + saved + 6);
      EXPECT_GE(number, lastSaved) << "an older save came back";
      lastSaved = number;
    }
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(mixed, "");
  EXPECT_GT(written, 0);
  ASSERT_TRUE(file_.WriteString("init", "type", "last"));
  const std::string final = ReadBytes(path_).value_or("");
  char lastSave[16];
  std::snprintf(lastSave, sizeof lastSave, "saved=%04d", kSaves - 1);
  EXPECT_NE(final.find(lastSave), std::string::npos)
      << "the last save is the base of our last write: " << final;
  EXPECT_NE(final.find("type=last"), std::string::npos);
}

// Runs `write` in a child process as a user other than the files' owner (nobody, when the tests
// run as root; the test's own user otherwise, who then owns them) and gives its exit code: 0 when
// the write succeeded, 1 when it failed.
template <typename Write>
int WriteAsAnotherUser(Write write) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(5);
    }
    ::_exit(write() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// What a rename would break is kept: a file the user may not write is not written at all, and a
// file in a directory the user may not write, one with a second name and one of another owner are
// written in place, under the lock, keeping the file, its names and its owner.
TEST_F(IniFileTest, WritesOnlyAFileTheUserMayWriteAndInPlaceWhereARenameWouldBreakIt) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    mode_t fileMode;
    mode_t directoryMode;
    bool secondName;
    bool otherOwner;  // the file stays root's while another user writes it: needs root to set up
    bool written;
    bool byOwner = false;  // written by the test's own user, root in a container
  };
  for (const Case& c : {
           Case{"read-only file", 0444, 0777, false, false, false},
           Case{"read-only file, written by its owner", 0444, 0777, false, false, false, true},
           Case{"read-only file, read-only directory", 0444, 0555, false, false, false},
           Case{"writable file in a read-only directory", 0666, 0555, false, false, true},
           Case{"file with a second name", 0666, 0777, true, false, true},
           Case{"file of another owner", 0666, 0777, false, true, true},
       }) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && !root) {
      continue;  // only root can hand a file to another user
    }
    const TempDir place;
    const std::string directory = place.MakeDirectory("settings");
    const std::string path = directory + "/quillbrook.ini";
    const std::string secondName = place.File("second-name.ini");
    const std::string before = "; by hand\n[a]\nk=1\n";
    ASSERT_TRUE(WriteBytes(path, before));
    if (c.secondName) {
      ASSERT_EQ(::link(path.c_str(), secondName.c_str()), 0);
    }
    if (root && !c.otherOwner && !c.byOwner) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);  // the writer's own file
    }
    ASSERT_EQ(::chmod(place.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(directory.c_str(), c.directoryMode), 0);
    struct stat old {};
    ASSERT_EQ(::stat(path.c_str(), &old), 0);

    const auto write = [&] { return IniFile(path).WriteString("a", "k", "2"); };
    if (c.byOwner) {
      EXPECT_EQ(write(), c.written);
    } else {
      EXPECT_EQ(WriteAsAnotherUser(write), c.written ? 0 : 1);
    }
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadBytes(path), c.written ? "; by hand\n[a]\nk=2\n" : before);
    EXPECT_EQ(after.st_ino, old.st_ino) << "the same file, never replaced";
    EXPECT_EQ(after.st_uid, old.st_uid);
    EXPECT_EQ(after.st_gid, old.st_gid);
    EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    if (c.secondName) {
      EXPECT_EQ(ReadBytes(secondName), ReadBytes(path)) << "both names still name one file";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left behind";
  }
}

// Waits on a clock that moves only by the pauses it is asked for.
class PausedClock final : public WaitClock {
 public:
  std::chrono::nanoseconds Now() const override { return now_; }
  void Pause(std::chrono::nanoseconds span) override {
    longest_ = std::max(longest_, span);
    now_ += span;
  }
  std::chrono::nanoseconds longest() const { return longest_; }

 private:
  std::chrono::nanoseconds now_{0};
  std::chrono::nanoseconds longest_{0};
};

// Another process holds the lock for good (a stuck copy of the program): our write waits the limit
// on its clock, in pauses, writes nothing and gives up; once the lock is free, the next write goes.
TEST_F(IniFileTest, AWriteGivesUpOnALockHeldPastTheLimitAndTheNextOneWrites) {
  ASSERT_TRUE(WriteBytes(path_, "[a]\nk=1\n"));
  int locked[2];
  int release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    char byte = 'x';
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(locked[1], &byte, 1) != 1 ||
        ::read(release[0], &byte, 1) != 1) {
      ::_exit(3);
    }
    ::_exit(0);  // the lock goes with the process
  }
  char byte = 0;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);

  PausedClock clock;
  bool asked = false;
  const FileReplaced result = ReplaceFileVersion(
      path_,
      [&](const std::optional<std::string>&) -> std::optional<std::string> {
        asked = true;
        return "[a]\nk=2\n";
      },
      clock);
  EXPECT_EQ(result, FileReplaced::kFailed);
  EXPECT_FALSE(asked) << "nothing is made without the lock";
  EXPECT_GE(clock.Now(), kWaitLimit);
  EXPECT_LE(clock.Now(), kWaitLimit + std::chrono::milliseconds(50));
  EXPECT_LE(clock.longest(), std::chrono::milliseconds(50)) << "looked at again and again";
  EXPECT_EQ(ReadBytes(path_), "[a]\nk=1\n");

  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(file_.WriteString("a", "k", "3"));
  EXPECT_EQ(ReadBytes(path_), "[a]\nk=3\n");
  for (const int fd : {locked[0], locked[1], release[0], release[1]}) {
    ::close(fd);
  }
}

// A file just changed by another program is waited out before it is used, unless the change only
// appended lines to the version this process wrote (a script's `echo >>`, which would otherwise
// hold every write for the whole wait while it runs).
TEST_F(IniFileTest, WaitsOutAFreshSaveButNotLinesAppendedToItsOwnVersion) {
  struct Case {
    const char* name;
    const char* change;
    int flags;
    bool waits;
  };
  for (const Case& c : {Case{"a line appended", "; appended\n", O_WRONLY | O_APPEND, false},
                        Case{"saved whole", "[a]\nk=1\n; saved\n", O_WRONLY | O_TRUNC, true},
                        Case{"cut", "[a]\n", O_WRONLY | O_TRUNC, true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(file_.WriteString("a", "k", "1"));
    const int fd = ::open(path_.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, c.change, std::strlen(c.change)),
              static_cast<ssize_t>(std::strlen(c.change)));
    ::close(fd);
    const std::string changed = ReadBytes(path_).value_or("");
    PausedClock clock;
    std::optional<std::string> base;
    ASSERT_EQ(ReplaceFileVersion(
                  path_,
                  [&](const std::optional<std::string>& current) {
                    base = current;
                    return current;
                  },
                  clock),
              FileReplaced::kDone);
    EXPECT_EQ(base, changed);
    if (c.waits) {
      EXPECT_GE(clock.Now(), kSettleTime / 2) << "a fresh save is let settle";
    } else {
      EXPECT_EQ(clock.Now(), std::chrono::nanoseconds::zero());
    }
  }
}

// An editor that saves in place without the lock: truncates, pauses, writes. Our writes meanwhile
// never start from its empty or cut moment, and never lose its save.
TEST_F(IniFileTest, WritesNeverStartFromAnotherProgramsHalfSave) {
  constexpr int kSaves = 30;
  std::string handWritten = "; the user's notes\n[init]\nauto=1\n[Uno]\nport=/dev/ttyACM0\n";
  for (int i = 0; i < 40; ++i) {
    handWritten += "; hand-written line " + std::to_string(i) + "\n";
  }
  // A run whose editor was held up past the settle time proves nothing; another is made.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string path = dir().File("edited-" + std::to_string(attempt) + ".ini");
    ASSERT_TRUE(WriteBytes(path, handWritten));
    IniFile file(path);
    const pid_t editor = StartInPlaceEditor(
        {path, kSaves, std::chrono::milliseconds(10), std::chrono::milliseconds(30),
         std::chrono::milliseconds(60),
         [&](int save) { return handWritten + "saved=" + std::to_string(save) + "\n"; }});
    ASSERT_GE(editor, 0);
    int status = 0;
    std::string cut;
    for (int i = 0; ::waitpid(editor, &status, WNOHANG) == 0; ++i) {
      const std::string value = "t" + std::to_string(i);
      if (!file.WriteString("init", "type", value)) {
        continue;  // a failed write changes nothing
      }
      // Our version is whole: with our value in it, everything the user wrote is there too.
      const std::string seen = ReadBytes(path).value_or("");
      if (seen.find("type=") != std::string::npos &&
          seen.find("hand-written line 39\n") == std::string::npos) {
        cut = seen;
      }
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kEditorOverran) {
      continue;
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(cut, "") << "a write started from a half-saved file";
    ASSERT_TRUE(file.WriteString("init", "type", "last"));
    const std::string final = ReadBytes(path).value_or("");
    EXPECT_NE(final.find("hand-written line 39\n"), std::string::npos) << final;
    EXPECT_NE(final.find("saved=" + std::to_string(kSaves - 1)), std::string::npos) << final;
    EXPECT_NE(final.find("type=last"), std::string::npos) << final;
    return;
  }
  FAIL() << "the editor was held up past the settle time in every run";
}

TEST_F(IniFileTest, CreatesFileWithModeAllowedByUmask) {
  // Umasks that let different modes through, so that only 0666 less the umask matches each.
  struct Case {
    mode_t umask;
    mode_t expected;
  };
  for (const Case& c : {Case{0, 0666}, Case{022, 0644}, Case{027, 0640}}) {
    SCOPED_TRACE(c.umask);
    IniFile written(dir().File("written-" + std::to_string(c.umask) + ".ini"));
    IniFile created(dir().File("created-" + std::to_string(c.umask) + ".ini"));
    const mode_t old = ::umask(c.umask);
    const bool wrote = written.WriteString("a", "k", "v");
    const bool made = created.CreateIfMissing("; comment\n");
    ::umask(old);
    ASSERT_TRUE(wrote);
    ASSERT_TRUE(made);
    for (const IniFile* file : {&written, &created}) {
      struct stat info {};
      ASSERT_EQ(::stat(file->path().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, c.expected) << file->path();
    }
  }
}

TEST_F(IniFileTest, RefusesAFifoWithoutBlocking) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  EXPECT_EQ(file_.ReadString("a", "k"), "");
  EXPECT_TRUE(file_.ListSections().empty());
  EXPECT_FALSE(file_.WriteString("a", "k", "v"));
}

}  // namespace
}  // namespace quillbrook
