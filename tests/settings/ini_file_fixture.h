// ini_file_fixture.h: a settings file in a fresh directory of its own, for the tests of the INI
// engine.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file.h"
#include "tests/support/temp_dir.h"

namespace quillbrook::testing {

inline constexpr int kDefault = 77;

class IniFileTest : public ::testing::Test {
 protected:
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;  // first, so that it exists before the members below use it

 protected:
  std::string path_ = dir_.File("quillbrook.ini");
  IniFile file_{path_};
};

}  // namespace quillbrook::testing
