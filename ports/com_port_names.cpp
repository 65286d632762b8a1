// com_port_names.cpp: the names Windows gives its serial ports.
#include "ports/com_port_names.h"

namespace quillbrook {

std::vector<std::string> KnownComPorts(const std::function<bool(std::string_view name)>& resolves) {
  std::vector<std::string> ports;
  for (int number = 1; number <= kHighestComPort; ++number) {
    std::string name = "COM" + std::to_string(number);
    if (resolves(name)) {
      ports.push_back(std::move(name));
    }
  }
  return ports;
}

}  // namespace quillbrook
