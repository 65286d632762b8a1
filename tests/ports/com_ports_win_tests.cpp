// com_ports_win_tests.cpp: the COM ports of this Windows system, listed without opening any.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ports/port_holders.h"
#include "ports/serial_port_source.h"

namespace quillbrook {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::MatchesRegex;
using ::testing::Not;

std::vector<std::string> Listed() {
  std::vector<std::string> paths;
  for (const SerialPort& port : CreateSerialPortSource()->ListSerialPorts()) {
    paths.push_back(port.devicePath);
  }
  return paths;
}

bool Resolves(const wchar_t* name) {
  wchar_t target[MAX_PATH];
  return ::QueryDosDeviceW(name, target, MAX_PATH) != 0;
}

TEST(ComPortsTest, ListsOnlyComNamesThatLeadToADevice) {
  const std::vector<std::string> listed = Listed();
  EXPECT_THAT(listed, Each(MatchesRegex("COM\\d+")));
  for (const std::string& name : listed) {
    EXPECT_TRUE(Resolves(std::wstring(name.begin(), name.end()).c_str())) << name;
  }
}

// A name of this session's own, pointing at the null device. Wine makes no such name (its
// DefineDosDeviceW fails), so there the test sees only the ports Wine found itself.
TEST(ComPortsTest, APortDefinedForTheSessionIsListedWhileItExists) {
  const wchar_t* kName = L"COM242";
  if (!::DefineDosDeviceW(DDD_RAW_TARGET_PATH, kName, L"\\Device\\Null") || !Resolves(kName)) {
    EXPECT_FALSE(Resolves(kName));
    EXPECT_THAT(Listed(), Not(Contains("COM242")));
    return;
  }
  EXPECT_THAT(Listed(), Contains("COM242"));
  ::DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, kName,
                     L"\\Device\\Null");
  EXPECT_THAT(Listed(), Not(Contains("COM242")));
}

TEST(ComPortsTest, NamesNoHolder) {
  const std::unique_ptr<PortHolders> holders = CreatePortHolders();
  holders->Read();
  EXPECT_EQ(holders->HolderOf("COM1"), std::nullopt);
}

}  // namespace
}  // namespace quillbrook
