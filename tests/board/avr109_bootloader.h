// avr109_bootloader.h: the AVR109 bootloader protocol, in the dialect of the Caterina bootloader of
// the ATmega32U4 boards (Leonardo, Micro), answered on behalf of one simulated chip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/board/atmega32u4.h"

namespace quillbrook::board {

// Every command is one letter and a fixed number of argument bytes, except a block write, which
// carries its data. Commands that set something answer a carriage return; ESC, which programmers
// send to wake a bootloader up, is taken without an answer; a command the bootloader does not know
// is answered '?', its would-be arguments then being taken as commands of their own, as the real
// bootloader does. That goes for a block command naming a memory other than flash or EEPROM too:
// the data of such a block write is read as commands.
//
// The address is kept as Caterina keeps it: 'A' sets a flash word address, which is an EEPROM byte
// address for EEPROM commands; reads and writes move it on. A flash block write erases the page
// its address lies in, fills the page buffer from there and programs that page.
class Avr109Bootloader {
 public:
  explicit Avr109Bootloader(Atmega32u4& chip);

  // Takes the host's bytes as they arrive, in pieces of any size, and appends to `reply` the answer
  // to every command they complete.
  void Receive(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& reply);

  // How many times the host has left programming mode, which it does at the end of each session.
  int sessions_ended() const { return sessions_ended_; }
  // The host has told the bootloader to start the application.
  bool exit_requested() const { return exit_requested_; }

 private:
  // Answers one complete command.
  void Answer(std::span<const std::uint8_t> command, std::vector<std::uint8_t>& reply);
  void WriteBlock(std::span<const std::uint8_t> command, std::vector<std::uint8_t>& reply);
  void ReadBlock(std::span<const std::uint8_t> command, std::vector<std::uint8_t>& reply);

  Atmega32u4& chip_;
  std::vector<std::uint8_t> pending_;
  // Twice the address given by 'A': a flash byte address.
  std::size_t address_ = 0;
  // The low byte of a flash word given by 'c', waiting for its high byte.
  std::uint8_t low_byte_ = 0xFF;
  int sessions_ended_ = 0;
  bool exit_requested_ = false;
};

}  // namespace quillbrook::board
