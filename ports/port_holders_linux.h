// port_holders_linux.h: who holds a device, read from the process table.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "ports/port_holders.h"

namespace quillbrook {

// A character device one process has open, known both by its device number and by the node it was
// opened through: a holder may have opened the device through another node of the same number, and
// a test bed's device node may be a stand-in whose number only the device's stat shows.
struct OpenCharacterDevice {
  dev_t deviceNumber;
  dev_t nodeFileSystem;
  ino_t nodeInode;
  pid_t pid;
};

// The process table's view, read from the descriptor links of every process in processTable
// (normally /proc). Processes whose descriptors this user may not read are passed over, so for an
// ordinary user it holds only the devices of its own processes. Empty when the table cannot be
// read.
class LinuxPortHolders final : public PortHolders {
 public:
  explicit LinuxPortHolders(std::string processTable = "/proc");

  void Read() override;
  std::optional<PortHolder> HolderOf(const std::string& devicePath) const override;

 private:
  std::string processTable_;
  std::vector<OpenCharacterDevice> open_;
};

}  // namespace quillbrook
