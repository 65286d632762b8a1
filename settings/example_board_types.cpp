// example_board_types.cpp: ready board types for the common boards, offered as comments in a first
// settings file.
#include "settings/example_board_types.h"

#include <array>

namespace quillbrook {

namespace {

// -D keeps the bootloader's chip erase from running: a bootloader erases each page as it writes it.
constexpr std::array<ExampleBoardType, 6> kExamples{{
    {"Arduino Uno", R"(-c arduino -p m328p -P %1 -b 115200 -D -U flash:w:"%2":i)", ""},
    {"Arduino Nano (old bootloader)", R"(-c arduino -p m328p -P %1 -b 57600 -D -U flash:w:"%2":i)",
     "Nanos made before 2018, and most clones, answer at 57600 baud."},
    {"Arduino Nano", R"(-c arduino -p m328p -P %1 -b 115200 -D -U flash:w:"%2":i)", ""},
    {"Arduino Mega 2560", R"(-c wiring -p m2560 -P %1 -b 115200 -D -U flash:w:"%2":i)", ""},
    {"Arduino Leonardo or Micro", R"(-c avr109 -p m32u4 -P %1 -b 57600 -D -U flash:w:"%2":i)",
     "Native USB: each flash opens its port at 1200 baud, which starts the bootloader on a port of "
     "its own; choose the board's usual port.",
     true},
    {"USBasp", R"(-c usbasp -p m328p -P usb -U flash:w:"%2":i)",
     "A programmer on the ISP header, not a serial port; set -p to the chip on the board."},
}};

constexpr std::string_view kHowTo =
    "; Quillbrook settings. Each board type is a section of its own. To add one, copy an example\n"
    "; below without the semicolons, save the file, and it appears in the type list.\n"
    "; In avrdude_param, %1 is the serial port, %2 the HEX file and %% a percent sign.\n"
    "; The program fills in port and hex_file_path of a type as you choose them.\n";

}  // namespace

std::span<const ExampleBoardType> ExampleBoardTypes() {
  return kExamples;
}

std::string FirstSettingsFileText() {
  std::string text(kHowTo);
  for (const ExampleBoardType& example : kExamples) {
    text += ";\n";
    if (!example.note.empty()) {
      text += "; " + std::string(example.note) + "\n";
    }
    text += "; [" + std::string(example.name) + "]\n";
    text += "; avrdude_param=" + std::string(example.avrdudeParam) + "\n";
    if (example.touch1200bps) {
      text += "; touch_1200bps=1\n";
    }
  }
  return text;
}

}  // namespace quillbrook
