// command_line_test.cpp: splitting a command line as the Windows C runtime does, and joining words
// into one that splits back into them.
#include "process/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrook {
namespace {

using namespace std::string_literals;
using Words = std::vector<std::string>;

struct SplitCase {
  std::string line;
  Words words;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheWords) {
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Blanks, SplitCommandLineTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{" \t  ", {}},
                      SplitCase{"a b\tc", {"a", "b", "c"}},
                      SplitCase{"  -p  m328p\t\t-v ", {"-p", "m328p", "-v"}},
                      // Only space and tab separate; other control characters are text.
                      SplitCase{"a\nb\rc\vd", {"a\nb\rc\vd"}},
                      SplitCase{"a\x01 b", {"a\x01", "b"}}));

INSTANTIATE_TEST_SUITE_P(
    Quotes, SplitCommandLineTest,
    ::testing::Values(SplitCase{R"("a b" c)", {"a b", "c"}},
                      SplitCase{R"(a"b c"d e)", {"ab cd", "e"}}, SplitCase{R"("a"b"c")", {"abc"}},
                      SplitCase{R"(a""b)", {"ab"}}, SplitCase{R"("")", {""}},
                      SplitCase{R"(a "" b)", {"a", "", "b"}}, SplitCase{R"("" "")", {"", ""}},
                      SplitCase{"\"a\tb  c\"", {"a\tb  c"}},
                      // An unclosed quote runs to the end of the line, blanks included.
                      SplitCase{R"(-U "flash:w:my file.hex )", {"-U", "flash:w:my file.hex "}},
                      SplitCase{R"(")", {""}}));

// Two quotes in a row inside quotes are one literal quote, and quoting goes on, as the Windows C
// runtime has it; outside quotes the first opens and the second closes.
INSTANTIATE_TEST_SUITE_P(
    DoubledQuotes, SplitCommandLineTest,
    ::testing::Values(SplitCase{R"("a""b")", {R"(a"b)"}}, SplitCase{R"("""a""")", {R"("a")"}},
                      SplitCase{R"("""")", {R"(")"}}, SplitCase{R"("a"" b" c)", {R"(a" b)", "c"}},
                      SplitCase{R"(a""""b)", {R"(a"b)"}}, SplitCase{R"("""" "")", {R"(")", ""}},
                      SplitCase{R"("\""x")", {R"("x)"}}, SplitCase{R"(""""x")", {R"("x)"}},
                      SplitCase{R"(""")", {R"(")"}}));

INSTANTIATE_TEST_SUITE_P(
    Backslashes, SplitCommandLineTest,
    ::testing::Values(SplitCase{R"(C:\fw\a.hex)", {R"(C:\fw\a.hex)"}},
                      SplitCase{R"(a\\b \\\c)", {R"(a\\b)", R"(\\\c)"}},
                      SplitCase{R"(a\ b\)", {R"(a\)", R"(b\)"}}, SplitCase{R"(a\"b)", {R"(a"b)"}},
                      SplitCase{R"(a\\"b c")", {R"(a\b c)"}},
                      SplitCase{R"(a\\\"b c)", {R"(a\"b)", "c"}},
                      SplitCase{R"(a\\\\"b c")", {R"(a\\b c)"}},
                      SplitCase{R"("a\"b" c)", {R"(a"b)", "c"}},
                      // The Windows pitfall: a directory's trailing backslash escapes the quote.
                      SplitCase{R"("C:\Program Files\" -v)", {R"(C:\Program Files" -v)"}},
                      SplitCase{R"("C:\Program Files\\" -v)", {R"(C:\Program Files\)", "-v"}}));

INSTANTIATE_TEST_SUITE_P(ShellCharacters, SplitCommandLineTest,
                         ::testing::Values(SplitCase{R"(;|&$() $(rm x) `id` 'a b' *.hex ~ >out)",
                                                     {";|&$()", "$(rm", "x)", "`id`", "'a", "b'",
                                                      "*.hex", "~", ">out"}},
                                           SplitCase{"100% %PATH%", {"100%", "%PATH%"}}));

struct JoinCase {
  Words words;
  std::string line;
};

class JoinCommandLineTest : public ::testing::TestWithParam<JoinCase> {};

// The line is pinned, not only its split: a word is quoted only when it must be, so that the
// command line a Windows user sees in a process list reads as the template was written.
TEST_P(JoinCommandLineTest, QuotesOnlyWhatMustBeQuotedAndSplitsBackIntoTheWords) {
  EXPECT_EQ(JoinCommandLine(GetParam().words), GetParam().line);
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Plain, JoinCommandLineTest,
    ::testing::Values(JoinCase{{}, ""}, JoinCase{{"-p", "m328p", "-v"}, "-p m328p -v"},
                      JoinCase{{R"(C:\fw\a.hex)"}, R"(C:\fw\a.hex)"},
                      JoinCase{{R"(C:\fw\)", "-v"}, R"(C:\fw\ -v)"},
                      JoinCase{{";|&$()", "%PATH%", "^<>", "'a"}, ";|&$() %PATH% ^<> 'a"},
                      JoinCase{{"Gr\xc3\xbc\xc3\x9f"
                                "e.hex"},
                               "Gr\xc3\xbc\xc3\x9f"
                               "e.hex"}));

INSTANTIATE_TEST_SUITE_P(
    Quoted, JoinCommandLineTest,
    ::testing::Values(JoinCase{{""}, R"("")"}, JoinCase{{"a", "", "b"}, R"(a "" b)"},
                      JoinCase{{"a b", "c"}, R"("a b" c)"}, JoinCase{{"a\tb"}, "\"a\tb\""},
                      JoinCase{{"a\nb", "a\vb"}, "\"a\nb\" \"a\vb\""},
                      JoinCase{{R"(a"b)"}, R"("a\"b")"}, JoinCase{{R"(")"}, R"("\"")"},
                      JoinCase{{R"("")"}, R"("\"\"")"}));

// Backslashes are doubled only where a quote follows them: one of the word's, or the closing one.
INSTANTIATE_TEST_SUITE_P(
    Backslashes, JoinCommandLineTest,
    ::testing::Values(JoinCase{{R"(C:\Program Files\)", "-v"}, R"("C:\Program Files\\" -v)"},
                      JoinCase{{R"(a\"b)"}, R"("a\\\"b")"},
                      JoinCase{{R"(a\\"b c)"}, R"("a\\\\\"b c")"}, JoinCase{{R"(\ )"}, R"("\ ")"},
                      JoinCase{{R"( \)"}, R"(" \\")"}, JoinCase{{R"(\\ \\)"}, R"("\\ \\\\")"},
                      JoinCase{{"-U", R"(flash:w:C:\my fw\a "b".hex:i)"},
                               R"(-U "flash:w:C:\my fw\a \"b\".hex:i")"}));

// Every word of up to four characters from those that matter to the split, alone and between
// others, comes back as it went.
TEST(JoinCommandLine, EveryShortWordOfTheTrickyCharactersSplitsBackWhole) {
  const std::string alphabet = "a \t\"\\";
  std::vector<std::string> words{""};
  for (std::size_t from = 0, length = 1; length <= 4; ++length) {
    const std::size_t to = words.size();
    for (std::size_t i = from; i < to; ++i) {
      for (const char c : alphabet) {
        words.push_back(words[i] + c);
      }
    }
    from = to;
  }
  ASSERT_EQ(words.size(), 1u + 5u + 25u + 125u + 625u);
  for (const std::string& word : words) {
    for (const Words& line : {Words{word}, Words{"x", word, "y"}, Words{word, word}}) {
      ASSERT_EQ(SplitCommandLine(JoinCommandLine(line)), line) << JoinCommandLine(line);
    }
  }
}

}  // namespace
}  // namespace quillbrook
