// atmega32u4.h: the memories of a simulated ATmega32U4 as its own bootloader reaches them, through
// self-programming.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillbrook::board {

// The top 4 KiB of the flash hold the bootloader, which the lock bits of a Leonardo (0x2F) keep
// from self-programming: erasing or writing a page there changes nothing, as on the real chip, so
// a programmer that writes there finds out when it verifies. That section reads as erased: the
// bootloader's own code is not simulated.
class Atmega32u4 {
 public:
  static constexpr std::size_t kFlashSize = 32 * 1024;
  static constexpr std::size_t kBootloaderSize = 4 * 1024;
  static constexpr std::size_t kApplicationSize = kFlashSize - kBootloaderSize;
  static constexpr std::size_t kFlashPageSize = 128;
  static constexpr std::size_t kEepromSize = 1024;
  static constexpr std::array<std::uint8_t, 3> kSignature = {0x1E, 0x95, 0x87};
  // The fuses of a Leonardo as it leaves the factory; a bootloader can read but not change them.
  static constexpr std::uint8_t kLowFuse = 0xFF;
  static constexpr std::uint8_t kHighFuse = 0xD8;
  static constexpr std::uint8_t kExtendedFuse = 0xCB;

  Atmega32u4();

  std::span<const std::uint8_t> flash() const { return flash_; }
  std::span<const std::uint8_t> eeprom() const { return eeprom_; }
  std::uint8_t lock_bits() const { return lock_bits_; }

  // Self-programming as the SPM instruction offers it. Flash byte addresses wrap within the flash.
  // One word of the temporary page buffer, at the place `byte_address` has within its page.
  void FillPageBuffer(std::size_t byte_address, std::uint8_t low, std::uint8_t high);
  void ErasePage(std::size_t byte_address);
  // Programs the page holding `byte_address` from the page buffer, which is erased again.
  // Programming only clears bits, so a page not erased first keeps every 0 it had.
  void WritePage(std::size_t byte_address);
  // Erases every page outside the bootloader section.
  void EraseApplication();
  // Lock bits can only be programmed (cleared), never released, from inside the chip.
  void ProgramLockBits(std::uint8_t bits);

  std::uint8_t ReadFlash(std::size_t byte_address) const;
  // EEPROM addresses wrap within the EEPROM, as its 10-bit address register does.
  std::uint8_t ReadEeprom(std::size_t address) const;
  void WriteEeprom(std::size_t address, std::uint8_t value);

 private:
  // The start of the page holding `byte_address`, or nothing when that page is locked.
  std::optional<std::size_t> WritablePage(std::size_t byte_address) const;

  std::vector<std::uint8_t> flash_;
  std::vector<std::uint8_t> eeprom_;
  std::array<std::uint8_t, kFlashPageSize> page_buffer_;
  // A Leonardo's 0x2F, with the two bits the chip lacks reading as 1.
  std::uint8_t lock_bits_ = 0xEF;
};

}  // namespace quillbrook::board
