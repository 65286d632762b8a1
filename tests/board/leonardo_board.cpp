// leonardo_board.cpp: a simulated Arduino Leonardo for end-to-end tests: an ATmega32U4 with native
// USB, whose serial port gives way to its AVR109 bootloader's port when a host opens it at 1200
// baud and closes it, and comes back when the bootloader leaves.
//
// Usage: leonardo_board FLASH_FILE [--ignore-touch] [--bootloader-timeout-ms N]
//
// Each port is a pseudo-terminal of its own, as each is a USB device of its own on the real board:
// the sketch's port answers nothing; the bootloader's port speaks AVR109 until the programmer tells
// it to leave ('E', after which it stays until the programmer has closed the port, half a second at
// most, as the real one stays) or nothing arrives for N ms (8000, like the real one); then the
// sketch's port is served anew on a fresh terminal.
// With --ignore-touch the board never starts its bootloader, like a board whose sketch has taken
// over its USB port or has crashed.
//
// Prints on standard output, one line each: "sketch DEVICE" when the sketch's port is served,
// "closed BAUD" when a host has closed it at another speed (0: one not named), "touched" once the
// host's 1200 baud close has taken that port away, "touch ignored" for such a close under
// --ignore-touch, "bootloader DEVICE" when the bootloader's port is served,
// "programmed N" after the Nth session (the flash image is saved first), "left" when the
// bootloader's port is gone. FLASH_FILE receives the whole flash image (32768 bytes) at start and
// each time a programmer leaves programming mode, before the programmer hears the answer; the file
// is replaced whole. SIGTERM or SIGINT ends it with status 0. Errors go to standard error and end
// it with status 1.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/board/atmega32u4.h"
#include "tests/board/avr109_bootloader.h"
#include "tests/board/board_runtime.h"
#include "tests/board/pseudo_terminal.h"

namespace quillbrook::board {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a host sets the sketch's port to when it wants the bootloader.
constexpr speed_t kTouchSpeed = B1200;
// What the sketch's port starts at, and is set back to after a touch it ignores, so that only a
// host that sets 1200 baud itself asks for the bootloader.
constexpr speed_t kSketchSpeed = B9600;
// How long the bootloader stays at most after the programmer told it to leave, for the answer to
// get out.
constexpr milliseconds kExitGrace{500};

std::error_code LastError() {
  return {errno, std::generic_category()};
}

// The speed as a number of baud, for the board's report; 0 for one the board does not name.
long BaudOf(speed_t speed) {
  static constexpr std::array<std::pair<speed_t, long>, 8> kSpeeds{{{B1200, 1200},
                                                                    {B2400, 2400},
                                                                    {B4800, 4800},
                                                                    {B9600, 9600},
                                                                    {B19200, 19200},
                                                                    {B38400, 38400},
                                                                    {B57600, 57600},
                                                                    {B115200, 115200}}};
  for (const auto& [code, baud] : kSpeeds) {
    if (code == speed) {
      return baud;
    }
  }
  return 0;
}

// What the board is set to do, and what it keeps across its ports.
struct Board {
  fs::path flash_file;
  bool ignore_touch = false;
  milliseconds bootloader_timeout{8000};
  int stop_signals = -1;
  Atmega32u4 chip;
  int sessions_saved = 0;
};

// How a port's service ended when it did not fail.
enum class Ending { kNextPort, kStopped };

// One served port: waits on it and on the stop signals, and reads what it has.
class PortWatch {
 public:
  PortWatch(PseudoTerminal& port, int stop_signals)
      : port_(port),
        watched_{{{port.master_fd(), POLLIN | POLLPRI, 0},
                  {port.opened_fd(), POLLIN, 0},
                  {stop_signals, POLLIN, 0}}} {}

  // Waits for the port or a stop signal, at most `timeout` (none: without end), then, unless a
  // stop was asked for, reads what the port has into `input`. Empty on success.
  std::string Next(std::optional<milliseconds> timeout, PseudoTerminal::Input& input) {
    if (std::string failure = Wait(timeout); !failure.empty() || stop_requested()) {
      return failure;
    }
    if (std::error_code error = port_.Receive(input)) {
      return "cannot read the pseudo-terminal: " + error.message();
    }
    // A port nobody has open is left out of the next waits until reopened.
    port_open_ = !input.port_closed;
    return {};
  }

  bool stop_requested() const { return watched_[2].revents != 0; }

 private:
  std::string Wait(std::optional<milliseconds> timeout) {
    // A port nobody has open reports a hang-up on every poll.
    watched_[0].fd = port_open_ ? port_.master_fd() : -1;
    const int wait =
        timeout ? static_cast<int>(std::max<milliseconds::rep>(timeout->count(), 0)) : -1;
    while (::poll(watched_.data(), watched_.size(), wait) < 0) {
      if (errno != EINTR) {
        return "poll: " + LastError().message();
      }
    }
    if (((watched_[0].revents | watched_[1].revents) & (POLLERR | POLLNVAL)) != 0) {
      return "the pseudo-terminal failed";
    }
    return {};
  }

  PseudoTerminal& port_;
  std::array<pollfd, 3> watched_;
  bool port_open_ = true;
};

std::optional<PseudoTerminal> OpenPort(std::string& failure) {
  std::error_code error;
  std::optional<PseudoTerminal> port = PseudoTerminal::Open(error);
  if (!port) {
    failure = "cannot open a pseudo-terminal: " + error.message();
  }
  return port;
}

// Serves the sketch's port until a host's 1200 baud close takes it away.
std::string ServeSketch(Board& board, Ending& ending) {
  std::string failure;
  std::optional<PseudoTerminal> port = OpenPort(failure);
  if (!port) {
    return failure;
  }
  if (std::error_code error = port->SetLineSpeed(kSketchSpeed)) {
    return "cannot set the port's speed: " + error.message();
  }
  std::cout << "sketch " << port->slave_path() << std::endl;
  PortWatch watch(*port, board.stop_signals);
  // Someone has opened the port since it was last found closed.
  bool opened = false;
  PseudoTerminal::Input input;
  for (;;) {
    if (failure = watch.Next(std::nullopt, input); !failure.empty()) {
      return failure;
    }
    if (watch.stop_requested()) {
      ending = Ending::kStopped;
      return {};
    }
    opened = opened || input.port_opened;
    if (!input.port_closed || !opened) {
      continue;  // what the sketch is sent goes nowhere
    }
    opened = false;
    speed_t speed = 0;
    if (std::error_code error = port->LineSpeed(speed)) {
      return "cannot read the port's speed: " + error.message();
    }
    if (speed != kTouchSpeed) {
      std::cout << "closed " << BaudOf(speed) << std::endl;
      continue;
    }
    if (!board.ignore_touch) {
      std::cout << "touched" << std::endl;
      ending = Ending::kNextPort;
      return {};
    }
    if (std::error_code error = port->SetLineSpeed(kSketchSpeed)) {
      return "cannot set the port's speed: " + error.message();
    }
    std::cout << "touch ignored" << std::endl;
  }
}

// Serves the bootloader's port until the programmer sends it away or stays away too long.
std::string ServeBootloader(Board& board, Ending& ending) {
  std::string failure;
  std::optional<PseudoTerminal> port = OpenPort(failure);
  if (!port) {
    return failure;
  }
  std::cout << "bootloader " << port->slave_path() << std::endl;
  Avr109Bootloader bootloader(board.chip);
  const int sessions_before = board.sessions_saved;
  PortWatch watch(*port, board.stop_signals);
  Clock::time_point leave_at = Clock::now() + board.bootloader_timeout;
  bool exiting = false;
  PseudoTerminal::Input input;
  std::vector<std::uint8_t> reply;
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(leave_at - Clock::now());
    if (left.count() <= 0) {
      std::cout << "left" << std::endl;
      ending = Ending::kNextPort;
      return {};
    }
    if (failure = watch.Next(left, input); !failure.empty()) {
      return failure;
    }
    if (watch.stop_requested()) {
      ending = Ending::kStopped;
      return {};
    }
    if (exiting && input.port_closed) {
      // The programmer has taken the answer and gone: nothing is left to wait for.
      leave_at = Clock::now();
      continue;
    }
    if (input.bytes.empty()) {
      continue;
    }
    reply.clear();
    bootloader.Receive(input.bytes, reply);
    if (sessions_before + bootloader.sessions_ended() != board.sessions_saved) {
      if (std::error_code error = ReplaceFile(board.flash_file, board.chip.flash())) {
        return "cannot write " + board.flash_file.string() + ": " + error.message();
      }
      board.sessions_saved = sessions_before + bootloader.sessions_ended();
      std::cout << "programmed " << board.sessions_saved << std::endl;
    }
    std::size_t dropped = 0;
    if (std::error_code error = port->Send(reply, dropped)) {
      return "cannot write the pseudo-terminal: " + error.message();
    }
    if (dropped != 0) {
      std::cerr << "leonardo_board: " << dropped << " answer bytes lost, nobody reads the port\n";
    }
    // Any word from the programmer keeps the bootloader waiting, until it is told to leave.
    if (!exiting) {
      exiting = bootloader.exit_requested();
      leave_at = Clock::now() + (exiting ? kExitGrace : board.bootloader_timeout);
    }
  }
}

// Reads the options; empty on success, else what is wrong.
std::string ReadOptions(int argc, char** argv, Board& board) {
  if (argc < 2) {
    return "no flash file";
  }
  board.flash_file = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--ignore-touch") {
      board.ignore_touch = true;
    } else if (option == "--bootloader-timeout-ms" && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value <= 0) {
        return "not a timeout: " + std::string(argv[i]);
      }
      board.bootloader_timeout = milliseconds(value);
    } else {
      return "unknown option: " + std::string(option);
    }
  }
  return {};
}

int Run(int argc, char** argv) {
  Board board;
  if (const std::string wrong = ReadOptions(argc, argv, board); !wrong.empty()) {
    std::cerr
        << "leonardo_board: " << wrong
        << "\nusage: leonardo_board FLASH_FILE [--ignore-touch] [--bootloader-timeout-ms N]\n";
    return 2;
  }
  std::error_code error;
  board.stop_signals = OpenStopSignals(error);
  if (error) {
    std::cerr << "leonardo_board: cannot watch for signals: " << error.message() << '\n';
    return 1;
  }
  if ((error = ReplaceFile(board.flash_file, board.chip.flash()))) {
    std::cerr << "leonardo_board: cannot write " << board.flash_file << ": " << error.message()
              << '\n';
    return 1;
  }
  Ending ending = Ending::kNextPort;
  std::string failure;
  while (ending == Ending::kNextPort && failure.empty()) {
    failure = ServeSketch(board, ending);
    if (ending == Ending::kNextPort && failure.empty()) {
      failure = ServeBootloader(board, ending);
    }
  }
  ::close(board.stop_signals);
  if (!failure.empty()) {
    std::cerr << "leonardo_board: " << failure << '\n';
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quillbrook::board

int main(int argc, char** argv) {
  return quillbrook::board::Run(argc, argv);
}
