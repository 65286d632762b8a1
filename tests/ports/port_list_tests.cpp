// port_list_tests.cpp: the port list's order, hints, held ports and selection, on fakes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fake_choice_list.h"
#include "ports/com_port_names.h"
#include "ports/port_list.h"
#include "ports/serial_port.h"
#include "tests/support/fake_serial_ports.h"

namespace quillbrook {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Collects the device paths in the ports' current order, so a whole ordering can be checked with
// one EXPECT_EQ against a list of strings.
std::vector<std::string> PathsOf(const std::vector<SerialPort>& ports) {
  std::vector<std::string> paths;
  for (const SerialPort& port : ports) {
    paths.push_back(port.devicePath);
  }
  return paths;
}

// The resolver is called once per name, so the asked list pins the scan's count and both its ends;
// COM257 resolves yet is absent from the result because it is never asked for. A resolver that
// accepts nothing yields an empty list.
TEST(KnownComPorts, AsksForEachNameFromCom1ToCom256AndKeepsThoseThatResolve) {
  std::vector<std::string> asked;
  const std::vector<std::string> known = KnownComPorts([&](std::string_view name) {
    asked.emplace_back(name);
    return name == "COM1" || name == "COM3" || name == "COM256" || name == "COM257";
  });
  EXPECT_EQ(known, (std::vector<std::string>{"COM1", "COM3", "COM256"}));
  ASSERT_EQ(asked.size(), 256u);
  EXPECT_EQ(asked.front(), "COM1");
  EXPECT_EQ(asked.back(), "COM256");
  EXPECT_TRUE(KnownComPorts([](std::string_view) { return false; }).empty());
}

TEST(SortInListOrder, PutsTheKnownKindsFirstEachByNumberThenTheRestByName) {
  // The expected order: ttyACM, ttyUSB, ttyS, ttyAMA, then COM, each kind by its number rather
  // than its text (ACM2 before ACM10, COM3 before COM12). After them come the names that fit no
  // kind as written (a bare prefix, letters after the number, an overlong number, an unlisted
  // prefix), in the order shown here.
  const std::vector<std::string> ordered{
      "/dev/ttyACM0", "/dev/ttyACM2", "/dev/ttyACM10",
      "/dev/ttyUSB0", "/dev/ttyUSB9", "/dev/ttyUSB11",
      "/dev/ttyS0",   "/dev/ttyS4",   "/dev/ttyS31",
      "/dev/ttyAMA0", "/dev/ttyAMA1", "COM1",
      "COM3",         "COM12",        "COM",
      "/dev/rfcomm0", "/dev/ttyACM",  "/dev/ttyCH341USB0",
      "/dev/ttyS1a",  "/dev/ttySAC2", "/dev/ttyUSB99999999999",
  };
  std::vector<SerialPort> ports;
  for (const std::string& path : ordered) {
    ports.push_back({path, {}});
  }
  // A fixed seed makes the five shuffles the same on every run, so a failure repeats; each round
  // reshuffles the previous round's sorted result.
  std::mt19937 random(12);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(ports.begin(), ports.end(), random);
    SortInListOrder(ports);
    EXPECT_EQ(PathsOf(ports), ordered);
  }
}

// The details are given in order as product, maker, vendor id, product id, serial number and by-id
// path. The maker is parenthesised only after a product. The USB line needs both ids, and a serial
// number joins it after a comma. Without ids the serial number stands alone as "Serial number 42".
// Empty details give an empty hint.
TEST(PortHint, NamesEachThingKnownOnItsOwnLine) {
  const struct {
    SerialPortDetails details;
    std::string hint;
  } cases[] = {
      {{"Arduino Uno", "Arduino LLC", "2341", "0043", "7503", "/dev/serial/by-id/usb-Uno-if00"},
       "Arduino Uno (Arduino LLC)\nUSB 2341:0043, serial number 7503\n"
       "/dev/serial/by-id/usb-Uno-if00"},
      {{"USB Serial", "", "1a86", "7523", "", ""}, "USB Serial\nUSB 1a86:7523"},
      {{"", "FTDI", "0403", "6001", "A50285BI", ""}, "FTDI\nUSB 0403:6001, serial number A50285BI"},
      {{"", "", "", "", "", "/dev/serial/by-id/pci-x"}, "/dev/serial/by-id/pci-x"},
      {{"", "", "", "", "42", ""}, "Serial number 42"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PortHint(c.details), c.hint);
  }
}

// The fakes read present and held when the list asks, so a test may change them after MakeList.
// The lambdas capture this, so remembered, saved and saveSucceeds also act between calls.
class PortListTest : public ::testing::Test {
 protected:
  PortList MakeList() {
    auto holders = std::make_unique<testing::FakePortHolders>(held);
    // The list owns the holders, so the read counter is reached through this pointer; it is valid
    // only while the list from this MakeList lives.
    holderReads = &holders->reads;
    return PortList(
        portBox, std::make_unique<testing::FakeSerialPortSource>(present), std::move(holders),
        [this] { return remembered; },
        [this](const std::string& port) {
          saved.push_back(port);
          return saveSucceeds;
        });
  }

  testing::FakeChoiceList portBox;
  std::set<std::string> present;
  std::map<std::string, PortHolder> held;
  const int* holderReads = nullptr;
  std::string remembered;
  std::vector<std::string> saved;
  bool saveSucceeds = true;
};

// The ports are given in set order and listed in list order, with ttyAMA63 last. With nothing
// remembered, the first listed port is selected.
TEST_F(PortListTest, ListsThePortsInTheirOrderAndSelectsTheFirst) {
  present = {"/dev/ttyS0", "/dev/ttyACM10", "/dev/ttyUSB0", "/dev/ttyACM2", "/dev/ttyAMA63"};
  PortList list = MakeList();

  list.RescanPorts();

  EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyACM2", "/dev/ttyACM10", "/dev/ttyUSB0",
                                           "/dev/ttyS0", "/dev/ttyAMA63"));
  EXPECT_EQ(portBox.Text(), "/dev/ttyACM2");
}

// One list is rescanned for every case, so each case also shows that a rescan replaces the
// previous selection; after ttyUSB1, an absent remembered port clears it. Matching ignores letter
// case, and a trailing * matches as a prefix, so "/dev/ttyusb*" picks ttyUSB0, the first in list
// order.
TEST_F(PortListTest, ReselectsTheRememberedPortAndSavesNothing) {
  present = {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
  const struct {
    std::string remembered;
    std::string selected;
  } cases[] = {
      {"", "/dev/ttyACM0"},              // nothing remembered: the first port stays
      {"/dev/ttyUSB1", "/dev/ttyUSB1"},  // remembered and present
      {"/DEV/TTYusb1", "/dev/ttyUSB1"},  // letter case does not count
      {"/dev/ttyusb*", "/dev/ttyUSB0"},  // a prefix picks the first port it begins
      {"/dev/ttyUSB7", ""},              // remembered but absent: no port
      {"COM3", ""},                      // a name from another system: no port
  };
  PortList list = MakeList();
  for (const auto& c : cases) {
    SCOPED_TRACE("remembered: " + c.remembered);
    remembered = c.remembered;

    list.RescanPorts();

    EXPECT_EQ(portBox.Text(), c.selected);
    EXPECT_THAT(portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"));
  }
  EXPECT_THAT(saved, IsEmpty());
}

// Rescans that skip held ports leave out ACM0 (held by screen) and USB1 (held by ModemManager).
// The exception is the port set in use, which stays listed. The remembered ACM0 is selected only
// in the case where it stays listed. An in-use port that no holder has changes nothing.
TEST_F(PortListTest, LeavesOutPortsOtherProgramsHoldButKeepsTheRunningFlashsPort) {
  present = {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
  held = {{"/dev/ttyACM0", {812, "screen"}}, {"/dev/ttyUSB1", {97, "ModemManager"}}};
  remembered = "/dev/ttyACM0";
  PortList list = MakeList();
  const struct {
    std::string inUse;
    std::vector<std::string> listed;
    std::string selected;
  } cases[] = {
      {"", {"/dev/ttyUSB0"}, ""},
      {"/dev/ttyACM0", {"/dev/ttyACM0", "/dev/ttyUSB0"}, "/dev/ttyACM0"},
      {"/dev/ttyUSB0", {"/dev/ttyUSB0"}, ""},  // in use, but by none of the holders
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("in use: " + c.inUse);
    list.SetPortInUse(c.inUse);

    list.RescanPortsSkippingHeld();

    EXPECT_EQ(portBox.Items(), c.listed);
    EXPECT_EQ(portBox.Text(), c.selected);
  }
  // The process table is read once per rescan, not once per port.
  EXPECT_EQ(*holderReads, 3);
}

// A new list per case resets holderReads, so each count is that one rescan's reads.
TEST_F(PortListTest, OnlyTheRescanSkippingHeldPortsReadsTheProcessTable) {
  held = {{"/dev/ttyACM0", {812, "screen"}}};
  remembered = "/dev/ttyACM0";
  const std::set<std::string> boards{"/dev/ttyACM0", "/dev/ttyUSB0"};
  const struct {
    const char* name;
    // A pointer to member picks which rescan the case calls through (list.*c.rescan)().
    void (PortList::*rescan)();
    std::set<std::string> present;
    int reads;
    std::vector<std::string> listed;
    std::string selected;
  } cases[] = {
      // A settings reload on every keystroke: no walk through the process table.
      {"plain",
       &PortList::RescanPorts,
       boards,
       0,
       {"/dev/ttyACM0", "/dev/ttyUSB0"},
       "/dev/ttyACM0"},
      {"skipping held", &PortList::RescanPortsSkippingHeld, boards, 1, {"/dev/ttyUSB0"}, ""},
      // With no port there is nobody to ask about.
      {"skipping held, no port", &PortList::RescanPortsSkippingHeld, {}, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    present = c.present;
    PortList list = MakeList();

    (list.*c.rescan)();

    EXPECT_EQ(*holderReads, c.reads);
    EXPECT_EQ(portBox.Items(), c.listed);
    EXPECT_EQ(portBox.Text(), c.selected);
  }
}

// Each HolderOf call reads the holders again, so held changed after the first call shows in the
// next. The answer reads "name (pid N)", and a port nobody holds gives an empty string.
TEST_F(PortListTest, HolderOfReadsTheHoldersAnew) {
  present = {"/dev/ttyACM0"};
  PortList list = MakeList();
  EXPECT_EQ(list.HolderOf("/dev/ttyACM0"), "");

  held = {{"/dev/ttyACM0", {4711, "minicom"}}};

  EXPECT_EQ(list.HolderOf("/dev/ttyACM0"), "minicom (pid 4711)");
  EXPECT_EQ(list.HolderOf("/dev/ttyUSB0"), "");
}

// The remembered port is absent after the second rescan, so both the items and the selection end
// empty.
TEST_F(PortListTest, ARescanThatFindsNothingLeavesAnEmptyListWithoutSelection) {
  present = {"/dev/ttyUSB0"};
  PortList list = MakeList();
  list.RescanPorts();
  ASSERT_EQ(portBox.Text(), "/dev/ttyUSB0");

  present.clear();
  remembered = "/dev/ttyUSB0";
  list.RescanPorts();

  EXPECT_THAT(portBox.Items(), IsEmpty());
  EXPECT_EQ(portBox.Text(), "");
}

// Each SavePort passes the selected item's text, ttyUSB3 at index 1, to the save callback and
// returns what the callback returns. A failed write is still recorded as a write.
TEST_F(PortListTest, SavePortWritesTheChosenPortAsListedAndReportsTheWrite) {
  present = {"/dev/ttyACM0", "/dev/ttyUSB3"};
  PortList list = MakeList();
  list.RescanPorts();
  portBox.Select(1);

  EXPECT_TRUE(list.SavePort());
  saveSucceeds = false;
  EXPECT_FALSE(list.SavePort());

  EXPECT_THAT(saved, ElementsAre("/dev/ttyUSB3", "/dev/ttyUSB3"));
}

}  // namespace
}  // namespace quillbrook
