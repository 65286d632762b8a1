// atmega32u4.cpp: the memories of a simulated ATmega32U4 as its own bootloader reaches them,
// through self-programming.
#include "tests/board/atmega32u4.h"

#include <algorithm>

namespace quillbrook::board {

namespace {

constexpr std::uint8_t kErased = 0xFF;
// Bits 7 and 6 of the lock byte do not exist and read as 1.
constexpr std::uint8_t kLockBitsUnused = 0xC0;

}  // namespace

Atmega32u4::Atmega32u4() : flash_(kFlashSize, kErased), eeprom_(kEepromSize, kErased) {
  page_buffer_.fill(kErased);
}

std::optional<std::size_t> Atmega32u4::WritablePage(std::size_t byte_address) const {
  const std::size_t page = (byte_address % kFlashSize) / kFlashPageSize * kFlashPageSize;
  if (page >= kApplicationSize) {
    return std::nullopt;
  }
  return page;
}

void Atmega32u4::FillPageBuffer(std::size_t byte_address, std::uint8_t low, std::uint8_t high) {
  const std::size_t offset = byte_address % kFlashPageSize & ~std::size_t{1};
  page_buffer_[offset] = low;
  page_buffer_[offset + 1] = high;
}

void Atmega32u4::ErasePage(std::size_t byte_address) {
  if (const std::optional<std::size_t> page = WritablePage(byte_address)) {
    std::fill_n(flash_.begin() + static_cast<std::ptrdiff_t>(*page), kFlashPageSize, kErased);
  }
}

void Atmega32u4::WritePage(std::size_t byte_address) {
  if (const std::optional<std::size_t> page = WritablePage(byte_address)) {
    for (std::size_t i = 0; i < kFlashPageSize; ++i) {
      flash_[*page + i] &= page_buffer_[i];
    }
  }
  page_buffer_.fill(kErased);
}

void Atmega32u4::EraseApplication() {
  std::fill_n(flash_.begin(), kApplicationSize, kErased);
}

void Atmega32u4::ProgramLockBits(std::uint8_t bits) {
  lock_bits_ &= bits | kLockBitsUnused;
}

std::uint8_t Atmega32u4::ReadFlash(std::size_t byte_address) const {
  return flash_[byte_address % kFlashSize];
}

std::uint8_t Atmega32u4::ReadEeprom(std::size_t address) const {
  return eeprom_[address % kEepromSize];
}

void Atmega32u4::WriteEeprom(std::size_t address, std::uint8_t value) {
  eeprom_[address % kEepromSize] = value;
}

}  // namespace quillbrook::board
