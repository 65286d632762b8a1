// serial_port_source_win.cpp: the COM ports whose names the system resolves, none of them opened.
#include "ports/serial_port_source.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/wide_text_win.h"
#include "ports/com_port_names.h"

namespace quillbrook {
namespace {

// Whether the name leads to a device: QueryDosDeviceW gives its target and opens nothing.
bool Resolves(std::string_view name) {
  wchar_t target[MAX_PATH];
  return ::QueryDosDeviceW(WideFromUtf8(name).c_str(), target, MAX_PATH) != 0 ||
         ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

class WindowsSerialPortSource final : public SerialPortSource {
 public:
  std::vector<SerialPort> ListSerialPorts() override {
    std::vector<SerialPort> ports;
    for (std::string& name : KnownComPorts(Resolves)) {
      ports.push_back({std::move(name), {}});
    }
    return ports;
  }
};

}  // namespace

std::unique_ptr<SerialPortSource> CreateSerialPortSource() {
  return std::make_unique<WindowsSerialPortSource>();
}

// Windows tells of plugging through window messages (WM_DEVICECHANGE), which reach the window and
// not the core; until the window passes them on, the list follows rescans.
std::unique_ptr<SerialPortMonitor> CreateSerialPortMonitor(MainThread&, std::function<void()>) {
  return nullptr;
}

}  // namespace quillbrook
