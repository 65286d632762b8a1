// com_ports_win_tests.cpp: the COM ports of this Windows system, listed without opening any, and
// the wait for a new one on that list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ports/new_port_wait.h"
#include "ports/port_holders.h"
#include "ports/serial_port_source.h"
#include "tests/support/virtual_clock.h"

// Where a driver puts the names of its devices; mingw-w64's headers do not declare it.
extern "C" NTSTATUS NTAPI NtCreateSymbolicLinkObject(PHANDLE link, ACCESS_MASK access,
                                                     POBJECT_ATTRIBUTES attributes,
                                                     PUNICODE_STRING target);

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

// A COM port as a serial driver makes one when its device is plugged in: a name in the object
// directory of the DOS device names, there until Remove. Wine builds its COM ports only as it
// starts, from its registry and the serial devices it finds; a name made this way is the one kind
// of COM port that can come and go while a program runs there, and on Windows it is the same
// kind of name a plugged-in device gets.
class PluggedComPort {
 public:
  explicit PluggedComPort(const std::wstring& name) : name_(name) { Plug(); }
  ~PluggedComPort() { Remove(); }
  PluggedComPort(const PluggedComPort&) = delete;
  PluggedComPort& operator=(const PluggedComPort&) = delete;

  void Plug() {
    const std::wstring path = L"\\??\\" + name_;
    UNICODE_STRING linkName{static_cast<USHORT>(path.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(path.size() * sizeof(wchar_t)),
                            const_cast<wchar_t*>(path.c_str())};
    std::wstring device = L"\\Device\\Null";
    UNICODE_STRING target{static_cast<USHORT>(device.size() * sizeof(wchar_t)),
                          static_cast<USHORT>(device.size() * sizeof(wchar_t)), device.data()};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &linkName, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    // Not permanent: the name lives as long as this handle, so a failed test leaves none behind.
    const NTSTATUS status =
        NtCreateSymbolicLinkObject(&link_, STANDARD_RIGHTS_REQUIRED | 0x1, &attributes, &target);
    ASSERT_EQ(status, 0) << "the name could not be made";
  }
  void Remove() {
    if (link_ != nullptr) {
      ::CloseHandle(link_);
      link_ = nullptr;
    }
  }

 private:
  std::wstring name_;
  HANDLE link_ = nullptr;
};

TEST(ComPortsTest, APluggedPortIsListedUntilItIsRemoved) {
  std::optional<PluggedComPort> port(std::in_place, L"COM245");
  EXPECT_THAT(Listed(), Contains("COM245"));
  port.reset();
  EXPECT_THAT(Listed(), Not(Contains("COM245")));
}

// The wait on the system's own list, as the program runs it where there is no port monitor: a
// look every 250 ms, on the virtual clock here, each a real listing of the COM ports.
TEST(NewPortWaitOnComPorts, ReportsAPortPluggedInWhileItPollsAndOneThatCameBack) {
  using namespace std::chrono_literals;
  const std::unique_ptr<SerialPortSource> source = CreateSerialPortSource();
  testing::VirtualClock clock;
  NewPortWait wait(*source, clock);
  std::vector<std::string> reports;
  const auto arrived = [&](const std::string& port) { reports.push_back(port); };

  {
    SCOPED_TRACE("plugged in while it polls");
    wait.Begin(true, arrived);
    clock.Advance(500ms);
    EXPECT_THAT(reports, ::testing::IsEmpty());
    // Two at once, as a board and its bootloader may overlap: the one first in the list.
    PluggedComPort later(L"COM247");
    PluggedComPort first(L"COM246");
    clock.Advance(249ms);
    EXPECT_THAT(reports, ::testing::IsEmpty());
    clock.Advance(1ms);
    EXPECT_THAT(reports, ::testing::ElementsAre("COM246"));
    EXPECT_FALSE(wait.waiting());
  }
  {
    SCOPED_TRACE("gone at one look, back at the next");
    reports.clear();
    PluggedComPort board(L"COM246");
    wait.Begin(true, arrived);
    clock.Advance(250ms);
    board.Remove();
    clock.Advance(250ms);
    EXPECT_THAT(reports, ::testing::IsEmpty());
    board.Plug();
    clock.Advance(250ms);
    EXPECT_THAT(reports, ::testing::ElementsAre("COM246"));
  }
  {
    SCOPED_TRACE("gone and back between two looks: the same port");
    reports.clear();
    PluggedComPort board(L"COM246");
    wait.Begin(true, arrived);
    clock.Advance(100ms);
    board.Remove();
    board.Plug();
    clock.Advance(2000ms);
    EXPECT_THAT(reports, ::testing::IsEmpty());
    EXPECT_TRUE(wait.waiting());
    wait.End();
  }
}

TEST(ComPortsTest, NamesNoHolder) {
  const std::unique_ptr<PortHolders> holders = CreatePortHolders();
  holders->Read();
  EXPECT_EQ(holders->HolderOf("COM1"), std::nullopt);
}

}  // namespace
}  // namespace quillbrook
