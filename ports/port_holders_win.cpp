// port_holders_win.cpp: Windows keeps which process has a device open to itself; a held COM port
// shows at avrdude's open, which fails with a plain reason.
#include "ports/port_holders.h"

namespace quillbrook {
namespace {

class WindowsPortHolders final : public PortHolders {
 public:
  void Read() override {}
  std::optional<PortHolder> HolderOf(const std::string&) const override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<PortHolders> CreatePortHolders() {
  return std::make_unique<WindowsPortHolders>();
}

}  // namespace quillbrook
