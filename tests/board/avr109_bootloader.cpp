// avr109_bootloader.cpp: the AVR109 bootloader protocol, in the dialect of the Caterina bootloader
// of the ATmega32U4 boards (Leonardo, Micro), answered on behalf of one simulated chip.
#include "tests/board/avr109_bootloader.h"

#include <string_view>

namespace quillbrook::board {

namespace {

constexpr std::uint8_t kDone = '\r';
constexpr std::uint8_t kUnknown = '?';
constexpr std::uint8_t kYes = 'Y';
constexpr std::uint8_t kEscape = 0x1B;

constexpr std::string_view kSoftwareId = "CATERIN";
constexpr std::string_view kSoftwareVersion = "10";
// The AVR910 code Caterina offers for every chip it runs on, and the end of that list.
constexpr std::uint8_t kDeviceCode = 0x44;
// Blocks are offered one flash page at a time.
constexpr std::size_t kBlockSize = Atmega32u4::kFlashPageSize;

bool IsBlockMemory(std::uint8_t type) {
  return type == 'F' || type == 'E';
}

std::size_t BlockLength(std::span<const std::uint8_t> command) {
  return (std::size_t{command[1]} << 8) | command[2];
}

// How many bytes the command begun in `bytes` takes, or as many as are needed to tell.
std::size_t CommandLength(std::span<const std::uint8_t> bytes) {
  switch (bytes[0]) {
    case 'A':
      return 3;
    case 'g':
      return 4;
    case 'B':
      // The data counts only once the memory is known to be one the bootloader writes.
      return bytes.size() >= 4 && IsBlockMemory(bytes[3]) ? 4 + BlockLength(bytes) : 4;
    case 'T':
    case 'x':
    case 'y':
    case 'l':
    case 'c':
    case 'C':
    case 'D':
      return 2;
    default:
      return 1;
  }
}

}  // namespace

Avr109Bootloader::Avr109Bootloader(Atmega32u4& chip) : chip_(chip) {}

void Avr109Bootloader::Receive(std::span<const std::uint8_t> bytes,
                               std::vector<std::uint8_t>& reply) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  std::size_t start = 0;
  for (;;) {
    const std::span<const std::uint8_t> rest = std::span(pending_).subspan(start);
    if (rest.empty()) {
      break;
    }
    const std::size_t length = CommandLength(rest);
    if (rest.size() < length) {
      break;
    }
    Answer(rest.first(length), reply);
    start += length;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

void Avr109Bootloader::Answer(std::span<const std::uint8_t> command,
                              std::vector<std::uint8_t>& reply) {
  switch (command[0]) {
    case kEscape:
      return;
    case 'S':
      reply.insert(reply.end(), kSoftwareId.begin(), kSoftwareId.end());
      return;
    case 'V':
      reply.insert(reply.end(), kSoftwareVersion.begin(), kSoftwareVersion.end());
      return;
    case 'p':
      reply.push_back('S');  // a serial programmer
      return;
    case 'a':
      reply.push_back(kYes);  // the address moves on by itself
      return;
    case 'b':
      reply.insert(reply.end(), {kYes, static_cast<std::uint8_t>(kBlockSize >> 8),
                                 static_cast<std::uint8_t>(kBlockSize & 0xFF)});
      return;
    case 't':
      reply.insert(reply.end(), {kDeviceCode, 0x00});
      return;
    case 's':
      // Last byte first, as Caterina sends it.
      reply.insert(reply.end(), Atmega32u4::kSignature.rbegin(), Atmega32u4::kSignature.rend());
      return;
    case 'r':
      reply.push_back(chip_.lock_bits());
      return;
    case 'F':
      reply.push_back(Atmega32u4::kLowFuse);
      return;
    case 'N':
      reply.push_back(Atmega32u4::kHighFuse);
      return;
    case 'Q':
      reply.push_back(Atmega32u4::kExtendedFuse);
      return;
    case 'A':
      address_ = ((std::size_t{command[1]} << 8) | command[2]) << 1;
      break;
    case 'e':
      chip_.EraseApplication();
      break;
    case 'l':
      chip_.ProgramLockBits(command[1]);
      break;
    case 'c':
      low_byte_ = command[1];
      break;
    case 'C':
      chip_.FillPageBuffer(address_, low_byte_, command[1]);
      address_ += 2;
      break;
    case 'm':
      chip_.WritePage(address_);
      break;
    case 'R':
      reply.insert(reply.end(), {chip_.ReadFlash(address_ + 1), chip_.ReadFlash(address_)});
      address_ += 2;
      return;
    case 'D':
      chip_.WriteEeprom(address_ >> 1, command[1]);
      address_ += 2;
      break;
    case 'd':
      reply.push_back(chip_.ReadEeprom(address_ >> 1));
      address_ += 2;
      return;
    case 'B':
      WriteBlock(command, reply);
      return;
    case 'g':
      ReadBlock(command, reply);
      return;
    case 'L':
      ++sessions_ended_;
      break;
    case 'E':
      exit_requested_ = true;
      break;
    case 'P':  // programming mode needs nothing of a bootloader
    case 'T':  // the device the host picked, which a bootloader for one chip ignores
    case 'x':  // the LED, which nobody sees
    case 'y':
      break;
    default:
      reply.push_back(kUnknown);
      return;
  }
  reply.push_back(kDone);
}

void Avr109Bootloader::WriteBlock(std::span<const std::uint8_t> command,
                                  std::vector<std::uint8_t>& reply) {
  if (!IsBlockMemory(command[3])) {
    reply.push_back(kUnknown);
    return;
  }
  const std::span<const std::uint8_t> data = command.subspan(4);
  if (command[3] == 'E') {
    for (const std::uint8_t byte : data) {
      chip_.WriteEeprom(address_ >> 1, byte);
      address_ += 2;
    }
  } else {
    const std::size_t page = address_;
    chip_.ErasePage(page);
    // Words are filled whole: an odd last byte is left out, as the real bootloader leaves it.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      chip_.FillPageBuffer(address_, data[i], data[i + 1]);
      address_ += 2;
    }
    chip_.WritePage(page);
  }
  reply.push_back(kDone);
}

void Avr109Bootloader::ReadBlock(std::span<const std::uint8_t> command,
                                 std::vector<std::uint8_t>& reply) {
  if (!IsBlockMemory(command[3])) {
    reply.push_back(kUnknown);
    return;
  }
  const std::size_t length = BlockLength(command);
  for (std::size_t i = 0; i < length; ++i) {
    if (command[3] == 'E') {
      reply.push_back(chip_.ReadEeprom(address_ >> 1));
      address_ += 2;
    } else {
      // A word at a time: the address moves on after its high byte.
      const bool high = i % 2 == 1;
      reply.push_back(chip_.ReadFlash(address_ + (high ? 1 : 0)));
      if (high) {
        address_ += 2;
      }
    }
  }
}

}  // namespace quillbrook::board
