// com_port_names.h: the names Windows gives its serial ports, found without opening any of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

// The serial drivers of Windows name their ports COM1 to COM256.
inline constexpr int kHighestComPort = 256;

// The names COM1 to COM256 that `resolves` says the system knows, in that order. Asking the
// system for a name's target opens nothing; an open would raise DTR, and the auto-reset circuit
// of most boards restarts the board on it.
std::vector<std::string> KnownComPorts(const std::function<bool(std::string_view name)>& resolves);

}  // namespace quillbrook
