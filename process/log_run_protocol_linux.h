// log_run_protocol_linux.h: how the panel starts its runner's private modes, and what the log
// runner tells it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

// The private command-line switch that makes the program the log runner:
//   <program> --log-run <socket path> <avrdude path> [avrdude arguments...]
inline constexpr std::string_view kLogRunSwitch = "--log-run";

// The private switch that makes the program run another program tied to the given parent
// process, which it outlives by nothing (see RunTiedToParent):
//   <program> --tied-to-parent <parent pid> <program path> [arguments...]
inline constexpr std::string_view kTiedToParentSwitch = "--tied-to-parent";

// Frames on the runner's socket: one type byte, the payload's length as four bytes (least
// significant first), the payload. The runner sends its pid first, then avrdude's error output as
// it comes, then how avrdude ended.
enum class LogFrameType : char {
  kRunnerPid = 'P',  // payload: the runner's pid, in decimal
  kOutput = 'O',     // payload: a chunk of avrdude's error output
  kEnd = 'E',        // payload: "<exit status> <signal>", in decimal
};

inline constexpr std::size_t kLogFrameHeader = 5;
inline constexpr std::size_t kLogFrameMaxPayload = 64 * 1024;

std::string EncodeLogFrame(LogFrameType type, std::string_view payload);

struct LogFrame {
  LogFrameType type;
  std::string payload;
};

// Takes bytes as they arrive and hands out whole frames.
class LogFrameReader {
 public:
  void Append(std::string_view bytes);
  // The next whole frame, if one is in; a frame of unknown type or with an oversized payload
  // makes the stream broken.
  std::optional<LogFrame> Next();
  bool broken() const { return broken_; }

 private:
  std::string buffer_;
  bool broken_ = false;
};

}  // namespace quillbrook
