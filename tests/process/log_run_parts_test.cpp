// log_run_parts_test.cpp: how each terminal is told the command, and the runner's frames read back
// whole however the socket cuts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/log_run_protocol_linux.h"
#include "process/terminal_command_linux.h"

namespace quillbrook {
namespace {

using Words = std::vector<std::string>;

// The expected words are built as terminal path, then that case's own words, then the command
// unchanged, so the last word "-p m328p" must come through as one word with its space inside,
// never split.
TEST(TerminalCommandTest, EachTerminalGetsTheCommandWordByWordInItsOwnWay) {
  const Words command{"/usr/bin/quillbrook-runner", "--log-run", "/run/s", "/usr/bin/avrdude",
                      "-p m328p"};
  struct Case {
    const char* terminal;
    Words before;
  };
  // Kitty and foot expect the command straight after their path; a path that matches no listed
  // terminal expects "-e".
  const Case cases[] = {
      {"/usr/bin/xterm", {"-e"}},
      {"/usr/bin/x-terminal-emulator", {"-e"}},
      {"/usr/bin/konsole", {"-e"}},
      {"/usr/bin/alacritty", {"-e"}},
      {"/usr/bin/gnome-terminal", {"--"}},
      {"/usr/bin/xfce4-terminal", {"-x"}},
      {"/usr/bin/terminator", {"-x"}},
      {"/usr/bin/wezterm", {"start", "--"}},
      {"/usr/bin/kitty", {}},
      {"/usr/bin/foot", {}},
      {"/opt/odd/term", {"-e"}},  // unknown: the most common way
  };
  for (const Case& c : cases) {
    // All cases share one EXPECT_EQ, so the trace is what names the failing terminal.
    SCOPED_TRACE(c.terminal);
    Words expected{c.terminal};
    expected.insert(expected.end(), c.before.begin(), c.before.end());
    expected.insert(expected.end(), command.begin(), command.end());
    EXPECT_EQ(TerminalCommand(c.terminal, command), expected);
  }
}

// Four frames go into one stream, one with a 3000-byte payload and one with a NUL inside, and a
// fresh reader takes it in pieces of each cut size, so the small cuts split frames mid-way.
TEST(LogFrameReaderTest, FramesComeOutWholeWhereverTheBytesAreCut) {
  const std::string output(3000, 'o');
  const std::string stream = EncodeLogFrame(LogFrameType::kRunnerPid, "4242") +
                             EncodeLogFrame(LogFrameType::kOutput, output) +
                             EncodeLogFrame(LogFrameType::kOutput, std::string("a\0b", 3)) +
                             EncodeLogFrame(LogFrameType::kEnd, "1 0");
  for (const std::size_t cut :
       {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE(cut);
    LogFrameReader reader;
    std::vector<LogFrame> frames;
    // The last piece may be shorter than the cut, since substr stops at the end of the stream.
    for (std::size_t at = 0; at < stream.size(); at += cut) {
      reader.Append(std::string_view(stream).substr(at, cut));
      // One piece can complete several frames or none, so Next is drained after every Append.
      while (auto frame = reader.Next()) {
        frames.push_back(*frame);
      }
    }
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].type, LogFrameType::kRunnerPid);
    EXPECT_EQ(frames[0].payload, "4242");
    EXPECT_EQ(frames[1].payload, output);
    EXPECT_EQ(frames[2].payload, std::string("a\0b", 3));
    EXPECT_EQ(frames[3].type, LogFrameType::kEnd);
    EXPECT_EQ(frames[3].payload, "1 0");
    // A reader that has taken every frame whole must not mark the stream broken.
    EXPECT_FALSE(reader.broken());
  }
}

// For both inputs Next returns nothing and broken() turns true, so a reader of the socket can stop
// instead of waiting for bytes that would never make a frame.
TEST(LogFrameReaderTest, AnUnknownTypeOrAnOversizedFrameBreaksTheStream) {
  LogFrameReader unknown;
  unknown.Append(std::string("X\x01\0\0\0y", 6));
  EXPECT_FALSE(unknown.Next());
  EXPECT_TRUE(unknown.broken());

  LogFrameReader oversized;
  oversized.Append(std::string("O\xff\xff\xff\x7f", 5));
  EXPECT_FALSE(oversized.Next());
  EXPECT_TRUE(oversized.broken());
}

}  // namespace
}  // namespace quillbrook
