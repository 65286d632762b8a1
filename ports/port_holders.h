// port_holders.h: which process holds a serial port open.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quillbrook {

struct PortHolder {
  int pid = 0;
  std::string name;  // the program's name as the system keeps it

  // "name (pid N)"
  std::string Describe() const;

  bool operator==(const PortHolder&) const = default;
};

// Tells who has a device open. A port with a holder is not free for a flash: the system lets two
// processes use a serial port at once, and avrdude takes no lock, so an upload beside a serial
// monitor fails after a minute of retries or leaves a corrupt image.
class PortHolders {
 public:
  virtual ~PortHolders() = default;
  // Reads who holds what now; HolderOf answers from this reading until the next.
  virtual void Read() = 0;
  // A process that has the device at devicePath open, or none. A path that names no device has no
  // holder.
  virtual std::optional<PortHolder> HolderOf(const std::string& devicePath) const = 0;
};

// The holders of this platform.
std::unique_ptr<PortHolders> CreatePortHolders();

}  // namespace quillbrook
