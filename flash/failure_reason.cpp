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
  // The reason depends on whether a process we can see holds the port.
  bool portBusy = false;
};

constexpr std::string_view kBusyUnseen =
    "the port is busy - another user's program holds it (for example ModemManager)";

// In order of how much each tells: a port that cannot be opened explains the "unable to open
// programmer" that follows it, a missing file the write that never began, a wrong chip the
// verification that was never reached.
const std::vector<Explanation>& Explanations() {
  static const std::vector<Explanation> table = {
      {{{{"permission denied", "port"}},     // 7.x: cannot open port ...: Permission denied
        {{"permission denied", "device"}}},  // 6.x: can't open device "...": Permission denied
       "no permission for the port - is your user in the dialout group?"},
      // Windows opens a COM port for one program at a time and says so in these words.
      {{{{"access is denied", "device"}}, {{"access is denied", "port"}}},
       "port busy - is another program using it?"},
      // Linux: a program that opened the port for itself alone (TIOCEXCL), as ModemManager does.
      {{{{"device or resource busy", "port"}},     // 7.x: cannot open port ...: Device or ...
        {{"device or resource busy", "device"}}},  // 6.x: can't open device "...": Device or ...
       "",
       true},
      {{{{"can't open device", ""}},  // 6.x: ser_open(): can't open device "...": No such file
        {{"cannot open port", ""}},   // 7.x: OS error: cannot open port ...: No such file
        {{"cannot open", "no such file"}}},
       "port not found - is the board plugged in?"},
      {{{{"cannot find programmer id", ""}},  // 7.x: cannot find programmer id nosuchprog
        {{"can't find programmer id", ""}}},  // 6.x: Can't find programmer id "nosuchprog"
       "avrdude does not know the programmer (-c) of the board type's template"},
      {{{{"avr part", "not found"}}},  // 7.x: AVR part m999 not found; 6.x: AVR Part "m999" ...
       "avrdude does not know the chip (-p) of the board type's template"},
      {{{{"can't open input file", ""}},  // 6.x
        {{"is not readable", ""}},        // 7.x: OS error: file ... is not readable
        {{"input file", "no such file"}}},
       "HEX file not found"},
      {{{{"no valid record found", ""}}},  // 7.x and 6.x: no valid record found in Intel Hex file
       "the HEX file holds no valid record - is it Intel HEX?"},
      {{{{"checksum mismatch at line", ""}}},  // 7.x and 6.x: checksum mismatch at line 3 of ...
       "the HEX file is damaged (a record's checksum is wrong)"},
      {{{{"expected signature for", ""}}},  // 7.x: expected signature for ATmega2560 is 1E 98 01
       "the board's chip is not the one the template names (-p) - wrong board type?"},
      {{{{"invalid device signature", ""}}},  // both: Yikes!  Invalid device signature.
       "the chip answered with an invalid signature - check the wiring and the board type"},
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

// avrdude 7.x asks every serial port for its modem lines and complains wherever the device has
// none (a pseudo-terminal, some USB adapters): marked as an error, yet harmless.
bool Noise(const std::string& lowered) {
  return lowered.find("ioctl(\"tiocm") != std::string::npos;
}

std::string Trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return {};
  }
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// The option getopt names in "invalid option -- 'x'" or "option requires an argument -- 'x'"
// (glibc quotes it, others do not); nullopt for a line that is neither.
std::optional<char> RejectedOptionLetter(const std::string& line) {
  static constexpr std::array<std::string_view, 2> kComplaints = {
      "invalid option -- ", "option requires an argument -- "};
  for (const std::string_view complaint : kComplaints) {
    const std::size_t at = line.find(complaint);
    if (at == std::string::npos) {
      continue;
    }
    std::string_view rest = std::string_view(line).substr(at + complaint.size());
    if (!rest.empty() && rest.front() == '\'') {
      rest.remove_prefix(1);
    }
    if (!rest.empty()) {
      return rest.front();
    }
  }
  return std::nullopt;
}

// The argument that holds the option getopt rejected: for '-', the first long option (avrdude has
// none); else the first word that begins with the letter.
std::optional<std::string> ArgumentOf(char letter, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    const bool found = letter == '-'
                           ? argument.rfind("--", 0) == 0
                           : argument.size() >= 2 && argument[0] == '-' && argument[1] == letter;
    if (found) {
      return argument;
    }
  }
  return std::nullopt;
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
  bytes_ += partial_.size();
  lines_.push_back(std::move(partial_));
  partial_.clear();
  while (bytes_ > kMaxBytes) {
    bytes_ -= lines_.front().size();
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
  bytes_ = 0;
  partial_.clear();
}

std::string ReasonForFailedRun(const std::vector<std::string>& errorLines, const RunEnd& end,
                               const PortHolderLookup& portHolder) {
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
        if (!Matches(line, wording)) {
          continue;
        }
        if (!explanation.portBusy) {
          return std::string(explanation.reason);
        }
        const std::string holder = portHolder ? portHolder() : std::string();
        return holder.empty() ? std::string(kBusyUnseen) : "port busy - held by " + holder;
      }
    }
  }
  // "avrdude done.  Thank you." ends failures too; the last line marked as an error says more.
  for (const bool noiseToo : {false, true}) {
    for (std::size_t i = errorLines.size(); i-- > 0;) {
      if (MarkedAsError(lowered[i]) && (noiseToo || !Noise(lowered[i]))) {
        return Trimmed(errorLines[i]);
      }
    }
  }
  if (end.signal != 0) {
    return "avrdude was ended by a signal (" + SignalName(end.signal) + ")";
  }
  return "avrdude ended with status " + std::to_string(end.exitStatus);
}

std::optional<std::string> ReasonForRejectedOptions(const std::vector<std::string>& errorLines,
                                                    const std::vector<std::string>& arguments) {
  // "Usage: avrdude [options]" in 6.x and 7.x alike; on Windows the program may be avrdude.exe.
  const bool usage = std::any_of(errorLines.begin(), errorLines.end(), [](const std::string& line) {
    return Lowered(line).rfind("usage: avrdude", 0) == 0;
  });
  if (!usage) {
    return std::nullopt;
  }
  constexpr std::string_view kReason = "avrdude did not accept the template's options";
  for (const std::string& line : errorLines) {
    if (const std::optional<char> letter = RejectedOptionLetter(line)) {
      const std::optional<std::string> argument = ArgumentOf(*letter, arguments);
      return std::string(kReason) + " (" + (argument ? *argument : Trimmed(line)) + ")";
    }
  }
  return std::string(kReason);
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
