// command_line.cpp: the Windows C runtime's rules of a command line, both ways.
#include "process/command_line.h"

#include <algorithm>

namespace quillbrook {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A double quote that no backslash escapes, at `at`: inside quotes, a second one right after it
// makes the pair one literal quote and quoting goes on (so "a""b" is a"b, as the Windows C
// runtime reads it); otherwise it switches quoting. Returns where reading goes on.
std::size_t TakeQuote(std::string_view commandLine, std::size_t at, bool& quoted,
                      CommandLineWord& word) {
  word.quoted = true;
  if (quoted && at + 1 < commandLine.size() && commandLine[at + 1] == '"') {
    word.text.push_back('"');
    return at + 2;
  }
  quoted = !quoted;
  return at + 1;
}

// The word as SplitCommandLine reads it back. Newline and vertical tab do not separate words, but
// some Windows programs split on them by rules of their own: they are quoted too.
void AppendQuotedWord(std::string_view word, std::string& line) {
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line.append(word);
    return;
  }
  line.push_back('"');
  std::size_t i = 0;
  while (true) {
    const std::size_t runEnd = std::min(word.find_first_not_of('\\', i), word.size());
    const std::size_t backslashes = runEnd - i;
    if (runEnd == word.size()) {
      // Before the closing quote, backslashes are doubled so that none of them escapes it.
      line.append(backslashes * 2, '\\');
      break;
    }
    line.append(word[runEnd] == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    line.push_back(word[runEnd]);
    i = runEnd + 1;
  }
  line.push_back('"');
}

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      line.push_back(' ');
    }
    AppendQuotedWord(words[i], line);
  }
  return line;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> words;
  for (CommandLineWord& word : SplitCommandLineWords(commandLine)) {
    words.push_back(std::move(word.text));
  }
  return words;
}

std::vector<CommandLineWord> SplitCommandLineWords(std::string_view commandLine) {
  std::vector<CommandLineWord> words;
  CommandLineWord word;
  bool inWord = false;  // a word has begun, possibly empty so far ("" is a word)
  bool quoted = false;
  std::size_t i = 0;
  while (i < commandLine.size()) {
    const char c = commandLine[i];
    if (!quoted && IsBlank(c)) {
      if (inWord) {
        words.push_back(std::move(word));
        word = CommandLineWord{};
        inWord = false;
      }
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      const std::size_t runEnd = commandLine.find_first_not_of('\\', i);
      const std::size_t backslashes =
          (runEnd == std::string_view::npos ? commandLine.size() : runEnd) - i;
      if (runEnd != std::string_view::npos && commandLine[runEnd] == '"') {
        word.text.append(backslashes / 2, '\\');
        i = runEnd;
        if (backslashes % 2 == 1) {
          word.text.push_back('"');
          ++i;
        } else {
          i = TakeQuote(commandLine, i, quoted, word);
        }
      } else {
        word.text.append(backslashes, '\\');
        i += backslashes;
      }
    } else if (c == '"') {
      i = TakeQuote(commandLine, i, quoted, word);
    } else {
      word.text.push_back(c);
      ++i;
    }
  }
  if (inWord) {
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace quillbrook
