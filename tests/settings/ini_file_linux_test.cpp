// ini_file_linux_test.cpp: what the INI engine keeps of a file on Linux: its mode and its links,
// one rename a watch sees once, other processes' writes under the file's lock, and a FIFO refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "tests/settings/ini_file_fixture.h"

namespace quillbrook {
namespace {

using namespace std::string_literals;
using testing::IniFileTest;
using testing::kDefault;
using testing::ReadBytes;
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
  std::string value;
  int status = 0;
  for (int i = 0; ::waitpid(appender, &status, WNOHANG) == 0; ++i) {
    value.assign(static_cast<std::size_t>(i % 37), 'v');
    ASSERT_TRUE(file_.WriteString("init", "type", value));
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string after = ReadBytes(path_).value_or("");
  for (int i = 0; i < kAppends; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "\nappended=line %04d of the other writer\n", i);
    EXPECT_NE(after.find(line), std::string::npos) << "appended line " << i << " lost or damaged";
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
