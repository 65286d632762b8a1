// port_holders_pty_tests.cpp: who holds a port, read from the process table, on real
// pseudo-terminals; and the port list wired to a real settings file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "fake_choice_list.h"
#include "ports/port_holders_linux.h"
#include "ports/port_list.h"
#include "pty_fixtures.h"
#include "settings/board_types.h"
#include "settings/setting_keys.h"
#include "settings/settings_file.h"
#include "tests/support/fake_serial_ports.h"
#include "watch/hex_path_view.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class FakeHexPath : public HexPathView {
 public:
  std::string Text() const override { return text_; }
  void SetTextWithEcho(const std::string& text) override { text_ = text; }
  void SetTextWithoutEcho(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

std::optional<PortHolder> HolderNow(const std::string& devicePath,
                                    const std::string& processTable = "/proc") {
  LinuxPortHolders holders(processTable);
  holders.Read();
  return holders.HolderOf(devicePath);
}

TEST(LinuxPortHolders, NameTheProcessThatHoldsAPortHoweverItOpenedIt) {
  testing::PseudoTerminal port;
  testing::TempDir devices;
  const std::string link = devices.File("ttyACM0");
  fs::create_symlink(port.port(), link);
  EXPECT_EQ(HolderNow(port.port()), std::nullopt);

  for (const bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "held for exclusive use" : "held");
    testing::HoldingProcess holder(port.port(), exclusive);
    const PortHolder expected{holder.pid(), testing::HoldingProcess::kName};

    EXPECT_EQ(HolderNow(port.port()), expected);
    // Through another name of the same device, as /dev/serial/by-id names a port.
    EXPECT_EQ(HolderNow(link), expected);
    EXPECT_EQ(expected.Describe(), std::string(testing::HoldingProcess::kName) + " (pid " +
                                       std::to_string(holder.pid()) + ")");

    holder.Release();
    EXPECT_EQ(HolderNow(port.port()), std::nullopt);
  }
}

TEST(LinuxPortHolders, AnswerFromTheirLastReading) {
  testing::PseudoTerminal port;
  LinuxPortHolders holders;
  holders.Read();
  testing::HoldingProcess holder(port.port(), false);

  EXPECT_EQ(holders.HolderOf(port.port()), std::nullopt);
  holders.Read();
  EXPECT_NE(holders.HolderOf(port.port()), std::nullopt);
}

TEST(LinuxPortHolders, APathThatNamesNoDeviceHasNoHolder) {
  testing::TempDir directory;
  std::ofstream(directory.File("file")) << "held open below\n";
  const int file = ::open(directory.File("file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  for (const std::string& path : {directory.File("file"), directory.File("missing"),
                                  directory.path().string(), std::string("usb"), std::string()}) {
    EXPECT_EQ(HolderNow(path), std::nullopt) << path;
  }
  ::close(file);
}

TEST(LinuxPortHolders, WithoutAProcessTableNobodyHoldsAnything) {
  testing::PseudoTerminal port;
  testing::HoldingProcess holder(port.port(), false);
  testing::TempDir directory;

  EXPECT_EQ(HolderNow(port.port(), directory.File("no-proc")), std::nullopt);
  EXPECT_NE(HolderNow(port.port()), std::nullopt);
}

// Wired as the program wires it: the remembered port is the current board type's.
TEST(PortListSettingsFile, ARescanWritesNothingAndSavePortWritesTheChoice) {
  const std::string acm0 = "/dev/ttyACM0";
  const std::string usb0 = "/dev/ttyUSB0";
  const std::set<std::string> present{acm0, usb0};
  testing::TempDir home;
  const fs::path file = home.path() / "quillbrook.ini";
  const std::string content = "[init]\ntype=Uno\n\n[Nano]\nport=" + acm0 +
                              "\n\n[Uno]\navrdude_param=-P %1\nport=" + UpperCase(usb0) +
                              "\n; the user's own note\n";
  std::ofstream(file, std::ios::binary) << content;
  SettingsFile settings(file.string());
  testing::FakeChoiceList typeBox;
  testing::FakeChoiceList portBox;
  FakeHexPath hexPath;
  BoardTypes boardTypes(
      settings, typeBox, portBox, hexPath, [](const std::string&) {},
      [](const std::string&) { return false; });
  PortList list(
      portBox, std::make_unique<testing::FakeSerialPortSource>(present), CreatePortHolders(),
      [&] { return boardTypes.ReadTypeSetting(keys::kPort.key); },
      [&](const std::string& port) { return boardTypes.WriteTypeSetting(keys::kPort.key, port); });
  boardTypes.LoadTypeList();

  list.RescanPorts();
  list.RescanPorts();

  EXPECT_EQ(portBox.Text(), usb0);
  EXPECT_EQ(ReadBytes(file), content);

  portBox.Select(0);
  ASSERT_TRUE(list.SavePort());
  EXPECT_EQ(settings.ReadSettingString("Uno", "port"), acm0);
  EXPECT_EQ(settings.ReadSettingString("Nano", "port"), acm0);
  list.RescanPorts();
  EXPECT_EQ(portBox.Text(), acm0);
}

}  // namespace
}  // namespace quillbrook
