// failure_reason.cpp: one plain reason for a failed flash, from how avrdude ended and what it
// printed.
#include "flash/failure_reason.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillbrook {

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// A line matches when it holds every one of its fragments (in lower case).
struct Wording {
  std::array<std::string_view, 2> fragments;
};

struct Explanation {
  std::vector<Wording> wordings;
  std::string_view reason;
};

// In order of how much each tells: a port that cannot be opened explains the "unable to open
// programmer" that follows it, a missing file the write that never began.
const std::vector<Explanation>& Explanations() {
  static const std::vector<Explanation> table = {
      {{{{"permission denied", "port"}},     // 7.x: cannot open port ...: Permission denied
        {{"permission denied", "device"}}},  // 6.x: can't open device "...": Permission denied
       "no permission for the port - is your user in the dialout group?"},
      // Windows opens a COM port for one program at a time and says so in these words.
      {{{{"access is denied", "device"}}, {{"access is denied", "port"}}},
       "port busy - is another program using it?"},
      {{{{"can't open device", ""}},  // 6.x: ser_open(): can't open device "...": No such file
        {{"cannot open port", ""}},   // 7.x: OS error: cannot open port ...: No such file
        {{"cannot open", "no such file"}}},
       "port not found - is the board plugged in?"},
      {{{{"can't open input file", ""}},  // 6.x
        {{"is not readable", ""}},        // 7.x: OS error: file ... is not readable
        {{"input file", "no such file"}}},
       "HEX file not found"},
      {{{{"could not find usb device", ""}},  // 6.x usbasp
        {{"cannot find usb device", ""}},     // 7.x usbasp
        {{"could not find usbtiny", ""}},     // 6.x usbtiny
        {{"cannot find usbtiny", ""}},        // 7.x usbtiny
        {{"usb device", "not found"}}},
       "programmer not found on USB"},
      {{{{"verification error", ""}},  // 6.x: verification error, first mismatch at byte
        {{"verification mismatch", ""}},
        {{"content mismatch", ""}}},
       "verification failed"},
      {{{{"not in sync", ""}}, {{"not responding", ""}}, {{"timeout communicating", ""}}},
       "the board does not answer - wrong port, baud rate or board type?"},
  };
  return table;
}

bool Matches(const std::string& lowered, const Wording& wording) {
  return std::all_of(wording.fragments.begin(), wording.fragments.end(),
                     [&](std::string_view fragment) {
                       return fragment.empty() || lowered.find(fragment) != std::string::npos;
                     });
}

// avrdude marks its errors "avrdude: error: ...", "avrdude error: ...", "avrdude OS error: ..."
// (7.x) or "avrdude: ... error ..." (6.x).
bool MarkedAsError(const std::string& lowered) {
  return lowered.find("error") != std::string::npos;
}

std::string Trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return {};
  }
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void ErrorTail::Append(std::string_view chunk) {
  for (const char c : chunk) {
    if (c == '\n' || c == '\r') {
      EndLine();
    } else if (partial_.size() < kMaxLineLength) {
      partial_.push_back(c);
    }
  }
}

void ErrorTail::EndLine() {
  if (partial_.empty()) {
    return;
  }
  lines_.push_back(std::move(partial_));
  partial_.clear();
  if (lines_.size() > kMaxLines) {
    lines_.pop_front();
  }
}

std::vector<std::string> ErrorTail::Lines() const {
  std::vector<std::string> lines(lines_.begin(), lines_.end());
  if (!partial_.empty()) {
    lines.push_back(partial_);
  }
  return lines;
}

void ErrorTail::Clear() {
  lines_.clear();
  partial_.clear();
}

std::string ReasonForFailedRun(const std::vector<std::string>& errorLines, const RunEnd& end) {
  if (!end.problem.empty()) {
    return end.problem;
  }
  std::vector<std::string> lowered;
  lowered.reserve(errorLines.size());
  for (const std::string& line : errorLines) {
    lowered.push_back(Lowered(line));
  }
  for (const Explanation& explanation : Explanations()) {
    for (const std::string& line : lowered) {
      for (const Wording& wording : explanation.wordings) {
        if (Matches(line, wording)) {
          return std::string(explanation.reason);
        }
      }
    }
  }
  // "avrdude done.  Thank you." ends failures too; the last line marked as an error says more.
  for (std::size_t i = errorLines.size(); i-- > 0;) {
    if (MarkedAsError(lowered[i])) {
      return Trimmed(errorLines[i]);
    }
  }
  if (end.signal != 0) {
    return "avrdude was ended by a signal (" + SignalName(end.signal) + ")";
  }
  return "avrdude ended with status " + std::to_string(end.exitStatus);
}

std::string ReasonForLaunch(LaunchResult result) {
  switch (result) {
    case LaunchResult::kStarted:
      return {};
    case LaunchResult::kAvrdudeNotFound:
      return "avrdude not found - install avrdude or put it beside quillbrook";
    case LaunchResult::kTerminalNotFound:
      return "no terminal emulator found for the log";
    case LaunchResult::kInvalidArguments:
      return "the template gives an argument with a NUL character";
    case LaunchResult::kStartFailed:
      return "avrdude could not be started";
  }
  return "avrdude could not be started";
}

}  // namespace quillbrook
