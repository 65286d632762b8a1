// hex_check_bench.cpp: what the completeness check of a 100 KB Intel HEX file costs before an
// automatic flash, beside reading that file into memory once.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "bench/sample_summary.h"
#include "flash/hex_file_check.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRounds = 200;

// About 100 KB: data records of 16 bytes each, then the end-of-file record.
std::string LargeHexFile() {
  std::string text;
  for (unsigned address = 0; text.size() < 100 * 1024; address += 16) {
    unsigned sum = 16 + (address >> 8 & 0xff) + (address & 0xff);
    char line[64];
    int at = std::snprintf(line, sizeof line, ":10%04X00", address & 0xffff);
    for (unsigned i = 0; i < 16; ++i) {
      const unsigned byte = (address + i * 7) & 0xff;
      sum += byte;
      at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%02X", byte);
    }
    std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%02X\n",
                  (256 - sum % 256) % 256);
    text += line;
  }
  return text + ":00000001FF\n";
}

bool ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  std::string text;
  std::array<char, 16384> buffer;
  ssize_t count = 0;
  while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
  ::close(fd);
  return count == 0 && !text.empty();
}

}  // namespace

int main() {
  const quillbrook::testing::TempDir root;
  const std::string path = root.File("big.hex");
  const std::string text = LargeHexFile();
  if (!quillbrook::testing::WriteBytes(path, text)) {
    std::fprintf(stderr, "hex_check_bench: cannot write %s\n", path.c_str());
    return 1;
  }
  const auto samples = quillbrook::bench::MeasureInterleaved(
      kRounds,
      [&] {
        return quillbrook::CheckIntelHexFile(path).result ==
               quillbrook::HexFileCheck::Result::kComplete;
      },
      [&] { return ReadWhole(path); });
  if (!samples) {
    std::fprintf(stderr, "hex_check_bench: the file was not found whole\n");
    return 1;
  }
  return quillbrook::bench::PrintFigure("hex_check_us size=" + std::to_string(text.size()),
                                        samples->ours, "reference_read_file", samples->reference)
             ? 0
             : 1;
}
