// serial_ports_udev_tests.cpp: the port list on udev: which ports it lists and in what order, their
// hints, hot-plug, held ports, and that no device is opened to find out; on a mocked udev whose
// device nodes are pseudo-terminals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fake_choice_list.h"
#include "ports/port_holders.h"
#include "ports/port_list.h"
#include "ports/serial_port_source.h"
#include "pty_fixtures.h"
#include "tests/support/fake_main_thread.h"
#include "tests/support/serial_test_bed.h"
#include "tests/support/test_run.h"

namespace quillbrook {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SerialTestBed;

// How long RunUntil and WaitForPending wait for a hot-plug report to arrive.
constexpr std::chrono::seconds kPatience{20};

// kUno carries every detail and kCh340 only a product and the ids, so the two produce hints of
// different shapes.
const SerialPortDetails kUno{"Arduino Uno",
                             "Arduino (www.arduino.cc)",
                             "2341",
                             "0043",
                             "85036313530351A0E1E1",
                             "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_"
                             "85036313530351A0E1E1-if00"};
const SerialPortDetails kCh340{"USB Serial", "", "1a86", "7523", "", ""};

// The list runs on the real port source and holders over the test bed; its save callback always
// fails.
class UdevPortList : public ::testing::Test {
 protected:
  PortList MakeList() {
    return PortList(
        portBox, CreateSerialPortSource(), CreatePortHolders(), [this] { return remembered; },
        [](const std::string&) { return false; });
  }

  SerialTestBed bed;
  testing::FakeChoiceList portBox;
  std::string remembered;
};

// ttyS1, said to have no UART behind it, and the virtual terminal tty0 are not listed. The rest
// are ordered ACM by number, then USB, then S by number, then AMA, with ttyCH341USB0, of no known
// kind, last.
TEST_F(UdevPortList, ListsEveryKindOfPortInItsOrderAndNothingWithoutAPortBehindIt) {
  bed.AddUartPort("ttyS10", 4);
  bed.AddUsbPort("ttyUSB1", kCh340);
  bed.AddUartPort("ttyS1", 0);  // a legacy name with no UART behind it
  bed.AddUsbPort("ttyCH341USB0", kCh340);
  bed.AddUsbPort("ttyACM10", kUno);
  bed.AddVirtualTerminal("tty0");
  bed.AddUartPort("ttyAMA0", 83);
  bed.AddUartPort("ttyS2", 4);
  bed.AddUsbPort("ttyACM2", kUno);
  PortList list = MakeList();

  list.RescanPorts();

  EXPECT_THAT(portBox.Items(),
              ElementsAre("/dev/ttyACM2", "/dev/ttyACM10", "/dev/ttyUSB1", "/dev/ttyS2",
                          "/dev/ttyS10", "/dev/ttyAMA0", "/dev/ttyCH341USB0"));
  EXPECT_EQ(portBox.Text(), "/dev/ttyACM2");
}

// The UART port gets an empty hint. kUno's maker, which has its own parentheses, appears inside
// the hint's parentheses as it stands.
TEST_F(UdevPortList, EachPortsHintNamesWhatUdevKnowsOfItsDevice) {
  bed.AddUsbPort("ttyACM0", kUno);
  bed.AddUsbPort("ttyUSB0", kCh340);
  bed.AddUartPort("ttyS0", 4);
  PortList list = MakeList();

  list.RescanPorts();

  ASSERT_THAT(portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyS0"));
  EXPECT_THAT(portBox.Hints(), ElementsAre("Arduino Uno (Arduino (www.arduino.cc))\n"
                                           "USB 2341:0043, serial number 85036313530351A0E1E1\n"
                                           "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_"
                                           "85036313530351A0E1E1-if00",
                                           "USB Serial\nUSB 1a86:7523", ""));
}

// IN_OPEN watches on each port's terminal report every open, so no event after two rescans shows
// that listing opens no device.
TEST_F(UdevPortList, ARescanOpensNoDeviceNode) {
  const std::array<const char*, 3> names{"ttyACM0", "ttyUSB0", "ttyS0"};
  bed.AddUsbPort(names[0], kUno);
  bed.AddUsbPort(names[1], kCh340);
  bed.AddUartPort(names[2], 4);
  const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(opens, 0);
  for (const char* name : names) {
    ASSERT_GE(::inotify_add_watch(opens, bed.TerminalOf(name).c_str(), IN_OPEN), 0) << name;
  }
  // Events on a watched file carry no name, so the bytes read divided by the event size counts
  // them.
  const auto openEvents = [opens] {
    std::array<char, 4096> buffer{};
    const ssize_t got = ::read(opens, buffer.data(), buffer.size());
    return got > 0 ? static_cast<std::size_t>(got) / sizeof(inotify_event) : 0u;
  };
  PortList list = MakeList();

  list.RescanPorts();
  list.RescanPorts();

  EXPECT_EQ(portBox.Items().size(), names.size());
  EXPECT_EQ(openEvents(), 0u);
  // The watch does see an open: the node the program would open is the one watched.
  const int port = ::open("/dev/ttyUSB0", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(port, 0);
  ::close(port);
  EXPECT_GE(openEvents(), 1u);
  ::close(opens);
}

TEST_F(UdevPortList, APortAnotherProgramHoldsIsLeftOutOnRequestUnlessItIsTheRunningFlashs) {
  bed.AddUsbPort("ttyACM0", kUno);
  bed.AddUsbPort("ttyUSB0", kCh340);
  remembered = "/dev/ttyACM0";
  PortList list = MakeList();
  // The holder opens without exclusive use, so its open does not stop others from opening the
  // port.
  testing::HoldingProcess holder("/dev/ttyACM0", false);

  // The plain rescan of the start-up and the settings reloads does not look for holders.
  list.RescanPorts();
  EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0"));
  EXPECT_EQ(portBox.Text(), "/dev/ttyACM0");

  // ACM0 is held, so it drops out and the selection clears even though it is remembered.
  list.RescanPortsSkippingHeld();
  EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyUSB0"));
  EXPECT_EQ(portBox.Text(), "");
  EXPECT_EQ(list.HolderOf("/dev/ttyACM0"), std::string(testing::HoldingProcess::kName) + " (pid " +
                                               std::to_string(holder.pid()) + ")");
  EXPECT_EQ(list.HolderOf("/dev/ttyUSB0"), "");

  // Our own avrdude holding the port during a flash: a rescan meanwhile keeps it, selected.
  list.SetPortInUse("/dev/ttyACM0");
  list.RescanPortsSkippingHeld();
  EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0"));
  EXPECT_EQ(portBox.Text(), "/dev/ttyACM0");

  list.SetPortInUse("");
  // Release waits for the holder to end, so the next rescan sees the port free and lists it again.
  holder.Release();
  list.RescanPortsSkippingHeld();
  EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0"));
  EXPECT_EQ(list.HolderOf("/dev/ttyACM0"), "");
}

// Reports run on the fake main thread only while RunUntil works its queue, and each one rescans
// skipping held ports. Before the plug, the remembered port is absent and nothing is selected.
// After the plug, the upper-case remembered name selects ACM0. After the pull, the selection
// clears. changes counts at least the plug and the pull.
TEST_F(UdevPortList, FollowsPortsPluggedInAndPulledOutAndReselectsTheRememberedOne) {
  testing::FakeMainThread mainThread;
  bed.AddUsbPort("ttyUSB0", kCh340);
  remembered = "/DEV/TTYACM0";  // letter case does not count
  PortList list = MakeList();
  int changes = 0;
  const std::unique_ptr<SerialPortMonitor> monitor = CreateSerialPortMonitor(mainThread, [&] {
    ++changes;
    list.RescanPortsSkippingHeld();
  });
  ASSERT_NE(monitor, nullptr);
  list.RescanPorts();
  ASSERT_THAT(portBox.Items(), ElementsAre("/dev/ttyUSB0"));
  ASSERT_EQ(portBox.Text(), "");

  const std::string board = bed.AddUsbPort("ttyACM0", kUno);
  ASSERT_TRUE(mainThread.RunUntil([&] { return portBox.Items().size() == 2; }, kPatience));
  EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0"));
  EXPECT_EQ(portBox.Text(), "/dev/ttyACM0");

  bed.Remove(board);
  ASSERT_TRUE(mainThread.RunUntil([&] { return portBox.Items().size() == 1; }, kPatience));
  EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyUSB0"));
  EXPECT_EQ(portBox.Text(), "");
  EXPECT_GE(changes, 2);
}

// A report is pending before the monitor is destroyed. Running it afterwards must not reach the
// callback, so changes stays 0.
TEST_F(UdevPortList, NoReportReachesTheMainThreadAfterTheMonitorIsGone) {
  testing::FakeMainThread mainThread;
  int changes = 0;
  std::unique_ptr<SerialPortMonitor> monitor =
      CreateSerialPortMonitor(mainThread, [&] { ++changes; });
  ASSERT_NE(monitor, nullptr);
  bed.AddUsbPort("ttyACM0", kUno);
  ASSERT_TRUE(mainThread.WaitForPending(1, kPatience));

  monitor.reset();
  mainThread.RunPending();

  EXPECT_EQ(changes, 0);
}

// A virtual terminal alone gives no port, so even a remembered port leaves no selection.
TEST_F(UdevPortList, WithNoSerialDeviceTheListIsEmptyWithoutSelection) {
  bed.AddVirtualTerminal("console");
  remembered = "/dev/ttyACM0";
  PortList list = MakeList();

  list.RescanPorts();

  EXPECT_THAT(portBox.Items(), IsEmpty());
  EXPECT_EQ(portBox.Text(), "");
}

}  // namespace
}  // namespace quillbrook

int main(int argc, char** argv) {
  // Called with argv before InitGoogleMock takes its flags out of argv.
  quillbrook::testing::EnsureTestBedPreload(argv);
  ::testing::InitGoogleMock(&argc, argv);
  return quillbrook::testing::RunAllTests();
}
