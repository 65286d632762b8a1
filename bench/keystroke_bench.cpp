// keystroke_bench.cpp: one keystroke in the HEX path field through the whole program, from the edit
// until the settings reload it sets off has run, beside a plain write of the same value.
//
// Usage: keystroke_bench PORTS | --system [--keystrokes N | --writes N]
// The program runs with the real port probe of this platform (udev's serial ports, the holders
// read from the process table, the udev monitor), a real settings file and real directory watches;
// only the window and avrdude are stand-ins. A keystroke writes the HEX path into the settings
// file; the settings watch reports the write and the reload lists the types, rescans the ports
// and loads the HEX path back. With a number the ports are on a mocked udev (umockdev) with PORTS
// USB serial ports plugged in, so that a port is there to have holders; with --system they are
// this machine's own. The reference writes the same value into a copy of the same file.
//
// With --keystrokes N (--writes N) the bench makes N keystrokes (N reference writes) and measures
// nothing: run under `strace -f -c` beside a run with N = 0, the difference of the counts is what
// N of them cost in system calls (keystroke_syscalls.py does that).
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/program.h"
#include "bench/sample_summary.h"
#include "ports/port_holders.h"
#include "ports/serial_port_source.h"
#include "ports/serial_port_touch.h"
#include "settings/settings_file.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/fake_main_thread.h"
#include "tests/support/fake_views.h"
#include "tests/support/serial_test_bed.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"
#include "watch/directory_watcher.h"

namespace {

namespace testing = quillbrook::testing;

constexpr int kRounds = 100;
constexpr int kBoardTypes = 8;
// Long enough for any real notification on a loaded machine; only a failed keystroke waits it out.
constexpr std::chrono::seconds kPatience{20};

// A file as a user keeps it: a few board types, the last one chosen.
std::string SettingsText(const std::string& hexDirectory) {
  std::string text = "[init]\nauto=1\nconsol=0\ntype=Board" + std::to_string(kBoardTypes) + "\n\n";
  for (int number = 1; number <= kBoardTypes; ++number) {
    const std::string name = "Board" + std::to_string(number);
    text += "[" + name + "]\n";
    text += "avrdude_param=-c arduino -p m328p -P %1 -b 115200 -D -U flash:w:\"%2\":i\n";
    text += "port=/dev/ttyUSB0\n";
    text += "hex_file_path=" + hexDirectory + "blink.hex\n\n";
  }
  return text;
}

// The window and the program, on the real probe, watches and settings file.
class KeystrokeRig {
 public:
  explicit KeystrokeRig(const std::string& settingsPath)
      : settings_(settingsPath),
        program_(
            settings_,
            quillbrook::ProgramViews{typeBox_, portBox_, hexPath_, status_, modeButtons_, [] {},
                                     [] {}, [] {}, [](const std::string&) { return false; }},
            quillbrook::ProgramPlatform{
                clock_, main_,
                [this](quillbrook::DirectoryWatcher::ChangeHandler onChange) {
                  return quillbrook::CreateDirectoryWatcher(main_, std::move(onChange));
                },
                [this](quillbrook::LaunchEvents events) {
                  return std::make_unique<testing::FakeAvrdudeLauncher>(
                      std::move(events), [this] { return clock_.Now(); });
                },
                quillbrook::CreateSerialPortSource(), quillbrook::CreatePortHolders(),
                [this](std::function<void()> onChange) {
                  return quillbrook::CreateSerialPortMonitor(main_, std::move(onChange));
                },
                quillbrook::CreateSerialPortSource(), &quillbrook::TouchAt1200Baud}) {
    hexPath_.onEdit = [this](const std::string& text) { program_.OnHexPathEdited(text); };
    program_.StartUp();
  }

  // The user's keystroke leaves the field holding text; true once the reload it set off has run
  // and loaded text back from the file.
  bool Keystroke(const std::string& text) {
    const int loadsBefore = typeBox_.clears();
    hexPath_.UserType(text);
    return main_.RunUntil([&] { return typeBox_.clears() > loadsBefore; }, kPatience) &&
           typeBox_.Items().size() == kBoardTypes && hexPath_.Text() == text;
  }

  std::size_t ListedPorts() const { return portBox_.Items().size(); }

 private:
  testing::VirtualClock clock_;
  testing::FakeMainThread main_;
  testing::FakeChoiceListView typeBox_{"TypeBox", nullptr};
  testing::FakeChoiceListView portBox_{"PortBox", nullptr};
  testing::FakeHexPathView hexPath_{nullptr};
  testing::FakeStatusView status_{[this] { return clock_.Now(); }, nullptr};
  testing::FakeModeButtons modeButtons_{nullptr};
  quillbrook::SettingsFile settings_;
  quillbrook::Program program_;
};

// What a run does: measures both sides, or only makes `count` keystrokes or reference writes.
struct Task {
  enum class Kind { kMeasure, kKeystrokes, kWrites } kind = Kind::kMeasure;
  int count = 0;
};

int Run(const std::string& label, Task task) {
  const testing::TempDir root;
  const std::string settingsDirectory = root.File("settings");
  const std::string referenceDirectory = root.File("reference");
  const std::string hexDirectory = root.File("hex") + "/";
  for (const std::string& directory : {settingsDirectory, referenceDirectory, hexDirectory}) {
    std::filesystem::create_directory(directory);
  }
  const std::string settingsPath = settingsDirectory + "/quillbrook.ini";
  const std::string referencePath = referenceDirectory + "/quillbrook.ini";
  const std::string content = SettingsText(hexDirectory);
  if (!testing::WriteBytes(settingsPath, content) || !testing::WriteBytes(referencePath, content)) {
    std::cerr << "keystroke_bench: cannot write the settings files\n";
    return 1;
  }
  KeystrokeRig rig(settingsPath);
  quillbrook::SettingsFile reference(referencePath);
  const std::string chosenType = "Board" + std::to_string(kBoardTypes);

  // A character typed and taken back in turn: every keystroke changes the file's size.
  int typed = 0;
  int written = 0;
  auto nextText = [&](int& count) {
    return hexDirectory + (++count % 2 == 0 ? "blink.hex" : "blink.hex~");
  };
  auto keystroke = [&] { return rig.Keystroke(nextText(typed)); };
  auto plainWrite = [&] {
    return reference.WriteSettingString(chosenType, "hex_file_path", nextText(written));
  };

  if (task.kind != Task::Kind::kMeasure) {
    const bool keystrokes = task.kind == Task::Kind::kKeystrokes;
    for (int round = 0; round < task.count; ++round) {
      if (!(keystrokes ? keystroke() : plainWrite())) {
        std::cerr << "keystroke_bench: "
                  << (keystrokes ? "a keystroke was not reloaded\n" : "a reference write failed\n");
        return 1;
      }
    }
    std::cout << label << ": " << (keystrokes ? "keystrokes " : "reference writes ") << task.count
              << ", ports listed " << rig.ListedPorts() << '\n';
    return 0;
  }

  const auto samples = quillbrook::bench::MeasureInterleaved(kRounds, keystroke, plainWrite);
  if (!samples) {
    std::cerr << "keystroke_bench: " << label
              << ": a keystroke's reload did not run or did not load the written path\n";
    return 1;
  }
  std::cout << label << ": settings file " << content.size() << " bytes, " << kBoardTypes
            << " board types, ports listed " << rig.ListedPorts() << ", rounds " << kRounds << '\n';
  return quillbrook::bench::PrintFigure("hex_path_keystroke_us " + label, samples->ours,
                                        "reference_settings_write", samples->reference,
                                        "ports=" + std::to_string(rig.ListedPorts()))
             ? 0
             : 1;
}

bool IsCount(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value < 100000;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string ports = argc >= 2 ? argv[1] : "";
  Task task;
  if (argc == 4 && IsCount(argv[3])) {
    const std::string_view option = argv[2];
    task.kind = option == "--keystrokes" ? Task::Kind::kKeystrokes
                : option == "--writes"   ? Task::Kind::kWrites
                                         : Task::Kind::kMeasure;
    task.count = std::stoi(argv[3]);
  }
  const bool validTask = argc == 2 || (argc == 4 && task.kind != Task::Kind::kMeasure);
  if (!validTask || (ports != "--system" && (!IsCount(ports) || ports.size() > 2))) {
    std::cerr << "usage: keystroke_bench PORTS | --system [--keystrokes N | --writes N]\n";
    return 2;
  }
  if (ports == "--system") {
    return Run("devices=system", task);
  }
  testing::EnsureTestBedPreload(argv);
  testing::SerialTestBed bed;
  const quillbrook::SerialPortDetails adapter{"USB Serial", "QinHeng", "1a86", "7523", "", ""};
  for (int number = 0; number < std::stoi(ports); ++number) {
    bed.AddUsbPort("ttyUSB" + std::to_string(number), adapter);
  }
  return Run("usb_ports=" + ports, task);
}
