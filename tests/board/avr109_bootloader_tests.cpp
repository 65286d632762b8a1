// avr109_bootloader_tests.cpp: the simulated Leonardo bootloader's answers to AVR109 commands, byte
// for byte, and what its writes, erases and reads do to the chip's memories.
#include "tests/board/avr109_bootloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "tests/board/atmega32u4.h"

namespace quillbrook::board {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kCr = '\r';
constexpr std::size_t kPage = Atmega32u4::kFlashPageSize;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) {
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes Address(unsigned address) {
  return {'A', static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF)};
}

Bytes WriteBlock(char memory, const Bytes& data) {
  Bytes command(4 + data.size());
  command[0] = 'B';
  command[1] = static_cast<std::uint8_t>(data.size() >> 8);
  command[2] = static_cast<std::uint8_t>(data.size() & 0xFF);
  command[3] = static_cast<std::uint8_t>(memory);
  std::copy(data.begin(), data.end(), command.begin() + 4);
  return command;
}

Bytes ReadBlock(char memory, std::size_t length) {
  return {'g', static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF),
          static_cast<std::uint8_t>(memory)};
}

Bytes Counting(std::size_t size, std::uint8_t first) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

Bytes FlashAt(const Atmega32u4& chip, std::size_t address, std::size_t size) {
  const auto flash = chip.flash().subspan(address, size);
  return Bytes(flash.begin(), flash.end());
}

class Avr109BootloaderTest : public ::testing::Test {
 protected:
  Bytes Talk(const Bytes& bytes) {
    Bytes reply;
    bootloader_.Receive(bytes, reply);
    return reply;
  }

  Atmega32u4 chip_;
  Avr109Bootloader bootloader_{chip_};
};

TEST_F(Avr109BootloaderTest, AnswersEachCommandAsCaterinaDoes) {
  const struct {
    std::string what;
    Bytes command;
    Bytes reply;
  } cases[] = {
      {"escape, then software id", {0x1B, 'S'}, Text("CATERIN")},
      {"software version", {'V'}, Text("10")},
      {"hardware version is unknown", {'v'}, {'?'}},
      {"programmer type: serial", {'p'}, {'S'}},
      {"address moves on by itself", {'a'}, {'Y'}},
      {"blocks of one page", {'b'}, {'Y', 0x00, 0x80}},
      {"device codes, ended by 0", {'t'}, {0x44, 0x00}},
      {"device selected", {'T', 0x44}, {kCr}},
      {"programming mode entered and left", {'P', 'L'}, {kCr, kCr}},
      {"LED on and off", {'x', 0xFF, 'y', 0xFF}, {kCr, kCr}},
      {"signature, last byte first", {'s'}, {0x87, 0x95, 0x1E}},
      {"fuses: low, high, extended", {'F', 'N', 'Q'}, {0xFF, 0xD8, 0xCB}},
      {"lock bits", {'r'}, {0xEF}},
      {"lock bits programmed, never released",
       {'l', 0x0C, 'r', 'l', 0xFF, 'r'},
       {kCr, 0xCC, kCr, 0xCC}},
      {"address", Address(0x1234), {kCr}},
      {"exit", {'E'}, {kCr}},
      {"unknown commands, the extended address among them",
       {'H', 0x00, 0x01, 'Z'},
       {'?', '?', '?', '?'}},
      {"block of an unknown memory: its length and data read as commands",
       Join({{'B', 0x00, 0x01, 'X'}, {'V'}}), Join({{'?'}, Text("10")})},
      {"read block of an unknown memory", {'g', 0x00, 0x02, 'U'}, {'?'}},
  };
  for (const auto& [what, command, reply] : cases) {
    SCOPED_TRACE(what);
    Atmega32u4 chip;
    Avr109Bootloader bootloader(chip);
    Bytes answer;
    bootloader.Receive(command, answer);
    EXPECT_EQ(answer, reply);
  }
}

TEST_F(Avr109BootloaderTest, CommandsArrivingInPiecesAreAnsweredOnceWhole) {
  const Bytes page = Counting(kPage, 1);
  const Bytes conversation =
      Join({Address(0x0040), WriteBlock('F', page), Address(0x0040), ReadBlock('F', kPage), {'s'}});
  const Bytes expected = Join({{kCr, kCr, kCr}, page, {0x87, 0x95, 0x1E}});
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{97}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    Atmega32u4 chip;
    Avr109Bootloader bootloader(chip);
    Bytes reply;
    for (std::size_t at = 0; at < conversation.size(); at += piece) {
      const std::size_t end = std::min(conversation.size(), at + piece);
      bootloader.Receive(Bytes(conversation.begin() + at, conversation.begin() + end), reply);
    }
    EXPECT_EQ(reply, expected);
  }
}

TEST_F(Avr109BootloaderTest, BlocksWrittenAsAvrdudeDoesReadBackAndMoveTheAddressOn) {
  // Two pages in a row from one address, the way a programmer writes a file, then read back in
  // pieces of other sizes from the word address of the first.
  const Bytes first = Counting(kPage, 0x10);
  const Bytes second = Counting(kPage, 0x90);
  EXPECT_EQ(Talk(Join({Address(0x0100 / 2), WriteBlock('F', first), WriteBlock('F', second)})),
            Bytes({kCr, kCr, kCr}));
  EXPECT_EQ(FlashAt(chip_, 0x0100, 2 * kPage), Join({first, second}));
  EXPECT_EQ(FlashAt(chip_, 0x00FF, 1), Bytes{0xFF});
  EXPECT_EQ(FlashAt(chip_, 0x0200, 1), Bytes{0xFF});

  EXPECT_EQ(Talk(Join({Address(0x0100 / 2), ReadBlock('F', 100), ReadBlock('F', 156)})),
            Join({{kCr}, first, second}));
  // The low/high byte commands of the oldest programmers reach the same words.
  EXPECT_EQ(Talk(Join({Address(0x0102 / 2), {'R', 'R'}})), Bytes({kCr, 0x13, 0x12, 0x15, 0x14}));
}

TEST_F(Avr109BootloaderTest, AFlashBlockReplacesItsWholePageAndLeavesTheOthers) {
  const Bytes zeros = WriteBlock('F', Bytes(kPage, 0x00));
  ASSERT_EQ(Talk(Join({Address(0), zeros, zeros, zeros})), Bytes(4, kCr));
  // A block starting inside page 1: the page is erased whole before its buffer is programmed, so
  // the bytes in front of the start come back erased. An odd last byte is no whole word and stays
  // out.
  Talk(Join({Address((kPage + 4) / 2), WriteBlock('F', {0xA1, 0xA2, 0xA3})}));
  Bytes page(kPage, 0xFF);
  page[4] = 0xA1;
  page[5] = 0xA2;
  EXPECT_EQ(FlashAt(chip_, kPage, kPage), page);
  EXPECT_EQ(FlashAt(chip_, 0, kPage), Bytes(kPage, 0x00));
  EXPECT_EQ(FlashAt(chip_, 2 * kPage, kPage), Bytes(kPage, 0x00));

  // A block longer than the page the bootloader offers runs round its page buffer: the words past
  // the page land on its first words, and the next page is not touched.
  const Bytes longer = Counting(kPage + 2, 0);
  Talk(Join({Address(2 * kPage / 2), WriteBlock('F', longer)}));
  Bytes wrapped(longer.begin(), longer.begin() + kPage);
  wrapped[0] = longer[kPage];
  wrapped[1] = longer[kPage + 1];
  EXPECT_EQ(FlashAt(chip_, 2 * kPage, kPage), wrapped);
  EXPECT_EQ(FlashAt(chip_, 3 * kPage, 2), Bytes(2, 0xFF));
}

TEST_F(Avr109BootloaderTest, PageBufferFilledByteByByteIsProgrammedWithoutAnErase) {
  // Programming without an erase only clears bits: 0x0F over 0xF0 leaves 0x00.
  Talk(Join({Address(0), WriteBlock('F', Bytes(kPage, 0xF0))}));
  EXPECT_EQ(
      Talk(Join({Address(0), {'c', 0x0F, 'C', 0xFF, 'c', 0x11, 'C', 0x22}, Address(0), {'m'}})),
      Bytes(7, kCr));
  EXPECT_EQ(FlashAt(chip_, 0, 5), Bytes({0x00, 0xF0, 0x10, 0x20, 0xF0}));
}

TEST_F(Avr109BootloaderTest, ChipEraseClearsTheApplicationAndSparesEepromAndBootloader) {
  Talk(Join({Address(0), WriteBlock('F', Bytes(kPage, 0x00)), Address(0x0010),
             WriteBlock('E', {0x42, 0x43})}));
  ASSERT_EQ(FlashAt(chip_, 0, 1), Bytes{0x00});
  EXPECT_EQ(Talk({'e'}), Bytes{kCr});
  EXPECT_TRUE(std::ranges::all_of(chip_.flash(), [](std::uint8_t byte) { return byte == 0xFF; }));
  EXPECT_EQ(Talk(Join({Address(0x0010), ReadBlock('E', 2)})), Bytes({kCr, 0x42, 0x43}));
}

TEST_F(Avr109BootloaderTest, TheLockedBootloaderSectionIgnoresWritesAndTheAnswerHidesIt) {
  // The last application page is written; the first bootloader page is not, though the answer is
  // the same: only reading back tells, as on the real board.
  const std::size_t last_application_page = Atmega32u4::kApplicationSize - kPage;
  EXPECT_EQ(Talk(Join({Address(last_application_page / 2), WriteBlock('F', Bytes(kPage, 0x5A)),
                       WriteBlock('F', Bytes(kPage, 0x5A))})),
            Bytes({kCr, kCr, kCr}));
  EXPECT_EQ(FlashAt(chip_, last_application_page, kPage), Bytes(kPage, 0x5A));
  EXPECT_EQ(FlashAt(chip_, Atmega32u4::kApplicationSize, kPage), Bytes(kPage, 0xFF));
}

TEST_F(Avr109BootloaderTest, EepromTakesByteAddressesThroughBlocksAndSingleBytes) {
  EXPECT_EQ(Talk(Join({Address(0x03FE), WriteBlock('E', {1, 2, 3, 4})})), Bytes({kCr, kCr}));
  // Past the end of the 1 KiB the address wraps to its start, as the chip's address register does.
  EXPECT_EQ(chip_.eeprom()[0x03FE], 1);
  EXPECT_EQ(chip_.eeprom()[0x03FF], 2);
  EXPECT_EQ(chip_.eeprom()[0x0000], 3);
  EXPECT_EQ(Talk(Join({Address(0x0001),
                       {'D', 0x77, 'D', 0x78},
                       Address(0x0000),
                       {'d', 'd', 'd'},
                       ReadBlock('E', 1)})),
            Bytes({kCr, kCr, kCr, kCr, 3, 0x77, 0x78, 0xFF}));
  // Flash was not touched by any of it.
  EXPECT_EQ(FlashAt(chip_, 0, 4), Bytes(4, 0xFF));
}

TEST_F(Avr109BootloaderTest, CountsSessionsAndNotesTheRequestToLeave) {
  EXPECT_EQ(bootloader_.sessions_ended(), 0);
  EXPECT_FALSE(bootloader_.exit_requested());
  Talk({'P', 'L', 'P', 'L'});
  EXPECT_EQ(bootloader_.sessions_ended(), 2);
  EXPECT_FALSE(bootloader_.exit_requested());
  Talk({'E'});
  EXPECT_TRUE(bootloader_.exit_requested());
}

}  // namespace
}  // namespace quillbrook::board
