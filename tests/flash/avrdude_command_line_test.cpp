// avrdude_command_line_test.cpp: stripping avrdude's command line and the arguments a template
// gives.
#include "flash/avrdude_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrook {
namespace {

using namespace std::string_literals;
using Words = std::vector<std::string>;

TEST(StripCommandLine, RemovesBlanksAndControlCharactersAtBothEndsOnly) {
  EXPECT_EQ(StripCommandLine(""), "");
  EXPECT_EQ(StripCommandLine(" \t\r\n\x01\x1f "), "");
  EXPECT_EQ(StripCommandLine("\0 avrdude -v \n\0"s), "avrdude -v");
  EXPECT_EQ(StripCommandLine("a \x01\t b"), "a \x01\t b");
  // Code 127 and the bytes of UTF-8 text are above 32 and stay.
  EXPECT_EQ(StripCommandLine("\x7f\xc3\xa9 x \xc3\xa9\x7f"), "\x7f\xc3\xa9 x \xc3\xa9\x7f");
}

TEST(AvrdudeArguments, OnlyTheStrippedFormLosesTrailingBlanksAndControlCharacters) {
  const std::string paramTemplate = "  -v \"x y \t\r\n";
  EXPECT_EQ(AvrdudeArguments(paramTemplate, "", "", CommandLineForm::kAsBuilt),
            (Words{"-v", "x y \t\r\n"}));
  EXPECT_EQ(AvrdudeArguments(paramTemplate, "", "", CommandLineForm::kStripped),
            (Words{"-v", "x y"}));
  EXPECT_EQ(AvrdudeArguments("\x01-v", "", "", CommandLineForm::kStripped), (Words{"\x01-v"}));
  // Stripping takes the template's ends, never a value's: a HEX path ending in a blank keeps it.
  EXPECT_EQ(AvrdudeArguments("-U flash:w:%2", "", "a.hex ", CommandLineForm::kStripped),
            (Words{"-U", "flash:w:a.hex "}));
  for (const CommandLineForm form : {CommandLineForm::kAsBuilt, CommandLineForm::kStripped}) {
    EXPECT_EQ(AvrdudeArguments("", "COM3", "a.hex", form), Words{});
    EXPECT_EQ(AvrdudeArguments(" \t ", "COM3", "a.hex", form), Words{});
    EXPECT_EQ(AvrdudeArguments(R"(-P COM3 -U "flash:w:a b.hex:i")", "", "", form),
              (Words{"-P", "COM3", "-U", "flash:w:a b.hex:i"}));
  }
}

// What avrdude receives for values that would have changed the arguments had they been inserted
// before the split: each lands whole inside its word, whatever it holds.
TEST(AvrdudeArguments, NothingInAPortOrAHexPathCanChangeTheWords) {
  struct Case {
    const char* name;
    const char* paramTemplate;
    const char* port;
    std::string hexPath;
    Words expected;
  };
  const char* const quoted = R"(-P %1 -U flash:w:"%2":i)";
  const char* const bare = "-P %1 -U flash:w:%2:i";
  const Case cases[] = {
      {"quote in the path",
       quoted,
       "/dev/ttyACM0",
       R"(/fw/a"b.hex)",
       {"-P", "/dev/ttyACM0", "-U", R"(flash:w:/fw/a"b.hex:i)"}},
      {"an option smuggled in",
       quoted,
       "/dev/ttyACM0",
       R"(x.hex" -U "lfuse:w:0x00:m)",
       {"-P", "/dev/ttyACM0", "-U", R"(flash:w:x.hex" -U "lfuse:w:0x00:m:i)"}},
      {"backslashes before a quote",
       quoted,
       "/dev/ttyACM0",
       R"(/fw/a\\"b.hex)",
       {"-P", "/dev/ttyACM0", "-U", R"(flash:w:/fw/a\\"b.hex:i)"}},
      {"trailing backslash",
       quoted,
       "/dev/ttyACM0",
       R"(/fw/dir\)",
       {"-P", "/dev/ttyACM0", "-U", R"(flash:w:/fw/dir\:i)"}},
      {"spaces, quoted",
       quoted,
       "/dev/ttyACM0",
       "/my fw/a b.hex",
       {"-P", "/dev/ttyACM0", "-U", "flash:w:/my fw/a b.hex:i"}},
      // Changed on purpose: unquoted, a path with spaces still stays one argument.
      {"spaces, unquoted",
       bare,
       "/dev/ttyACM0",
       "/my fw/a b.hex",
       {"-P", "/dev/ttyACM0", "-U", "flash:w:/my fw/a b.hex:i"}},
      {"percent signs",
       bare,
       "COM%1",
       "/fw/100%%2.hex",
       {"-P", "COM%1", "-U", "flash:w:/fw/100%%2.hex:i"}},
      {"port holding %2", bare, "p%2", "h.hex", {"-P", "ph.hex", "-U", "flash:w:h.hex:i"}},
      {"port with blanks and a tab",
       bare,
       "/dev/tty A\tB",
       "a.hex",
       {"-P", "/dev/tty A\tB", "-U", "flash:w:a.hex:i"}},
      {"no port: the bare word goes", bare, "", "a.hex", {"-P", "-U", "flash:w:a.hex:i"}},
      {"no port, quoted: an empty word", R"(-P "%1" -U x)", "", "a.hex", {"-P", "", "-U", "x"}},
      {"template quoting and escapes",
       R"(-C "a b\"c" %%1 %10)",
       "P",
       "H",
       {"-C", R"(a b"c)", "%1", "%10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AvrdudeArguments(c.paramTemplate, c.port, c.hexPath, CommandLineForm::kAsBuilt),
              c.expected);
  }
}

}  // namespace
}  // namespace quillbrook
