// example_board_types.h: ready board types for the common boards, offered as comments in a first
// settings file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillbrook {

struct ExampleBoardType {
  std::string_view name;
  std::string_view avrdudeParam;
  std::string_view note;  // a comment line of its own above the example; may be empty
  // A board with native USB, reset into its bootloader by a 1200-baud touch (touch_1200bps=1).
  bool touch1200bps = false;
};

// Uno, both Nanos, Mega 2560, Leonardo/Micro and a USBasp.
std::span<const ExampleBoardType> ExampleBoardTypes();

// The text of a settings file made on a first start: how to add a board type, then every example,
// all as comment lines, so that the program has written no section of its own.
std::string FirstSettingsFileText();

}  // namespace quillbrook
