// log_run_protocol_linux.cpp: what the log runner inside the terminal tells the waiting program.
#include "process/log_run_protocol_linux.h"

namespace quillbrook {

// Payload "0 0" with kEnd encodes as 'E', bytes 03 00 00 00, then "0 0": 8 bytes in all.
std::string EncodeLogFrame(LogFrameType type, std::string_view payload) {
  std::string frame;
  frame.reserve(kLogFrameHeader + payload.size());
  frame.push_back(static_cast<char>(type));
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int shift = 0; shift < 32; shift += 8) {
    frame.push_back(static_cast<char>((size >> shift) & 0xff));
  }
  frame.append(payload);
  return frame;
}

void LogFrameReader::Append(std::string_view bytes) {
  buffer_.append(bytes);
}

// The header is examined without being consumed. A partial frame returns nullopt and stays
// buffered for the next Append. broken_ is never cleared, so every later call returns nullopt.
std::optional<LogFrame> LogFrameReader::Next() {
  if (broken_ || buffer_.size() < kLogFrameHeader) {
    return std::nullopt;
  }
  const char type = buffer_[0];
  std::uint32_t size = 0;
  // Bytes are read as unsigned char so that a byte of 0x80 or more is not sign-extended: bytes 03
  // 00 00 00 give size 3.
  for (int i = 0; i < 4; ++i) {
    size |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[1 + i])) << (8 * i);
  }
  const bool known = type == static_cast<char>(LogFrameType::kRunnerPid) ||
                     type == static_cast<char>(LogFrameType::kOutput) ||
                     type == static_cast<char>(LogFrameType::kEnd);
  if (!known || size > kLogFrameMaxPayload) {
    broken_ = true;
    return std::nullopt;
  }
  if (buffer_.size() < kLogFrameHeader + size) {
    return std::nullopt;
  }
  LogFrame frame{static_cast<LogFrameType>(type), buffer_.substr(kLogFrameHeader, size)};
  buffer_.erase(0, kLogFrameHeader + size);
  return frame;
}

}  // namespace quillbrook
