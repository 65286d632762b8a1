// settings_write_bench.cpp: one write of a value into a settings file of 200 board types, beside a
// plain write of the same bytes.
//
// Ours reads the file under its lock, writes the new version beside it, flushes it to the disk and
// renames it over the file; the reference opens the file, truncates it and writes the bytes once,
// which is what the program did before and what loses another writer's lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "bench/sample_summary.h"
#include "settings/ini_file.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kBoardTypes = 200;
constexpr int kRounds = 100;

std::string LargeSettingsFile() {
  std::string text = "[init]\nauto=1\nconsol=0\ntype=Board200\n\n";
  for (int number = 1; number <= kBoardTypes; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "Board%03d", number);
    text += std::string("[") + name + "]\n";
    text += "avrdude_param=-c arduino -p m328p -P %1 -b 115200 -D -U flash:w:\"%2\":i\n";
    text += "port=/dev/ttyUSB" + std::to_string(number % 64) + "\n";
    text += "hex_file_path=/home/me/fw/" + std::string(name) + ".hex\n\n";
  }
  return text;
}

}  // namespace

int main() {
  const quillbrook::testing::TempDir root;
  const std::string ours = root.File("quillbrook.ini");
  const std::string plain = root.File("plain.ini");
  const std::string content = LargeSettingsFile();
  if (!quillbrook::testing::WriteBytes(ours, content)) {
    std::cerr << "settings_write_bench: cannot write " << ours << '\n';
    return 1;
  }
  quillbrook::IniFile file(ours);
  int round = 0;
  const auto samples = quillbrook::bench::MeasureInterleaved(
      kRounds,
      [&] {
        // Two values of different lengths in turn, so that every write changes the file's size.
        return file.WriteString("Board200", "port",
                                ++round % 2 == 0 ? "/dev/ttyACM0" : "/dev/ttyUSB10");
      },
      [&] {
        const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, content.data(), content.size()) ==
                                            static_cast<ssize_t>(content.size());
        return ::close(fd) == 0 && written;
      });
  if (!samples || file.ReadString("Board200", "port").empty()) {
    std::cerr << "settings_write_bench: a write failed\n";
    return 1;
  }
  std::cout << "settings file: " << content.size() << " bytes, " << kBoardTypes << " board types\n";
  return quillbrook::bench::PrintFigure("settings_write_us", samples->ours, "reference_plain_write",
                                        samples->reference)
             ? 0
             : 1;
}
