// port_holders.cpp: which process holds a serial port open.
#include "ports/port_holders.h"

namespace quillbrook {

std::string PortHolder::Describe() const {
  return name + " (pid " + std::to_string(pid) + ")";
}

}  // namespace quillbrook
