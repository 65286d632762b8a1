// touch_port_tool_win.cpp: touches the COM port its command line names at 1200 baud and prints
// what came of it, for the tests that watch the port's other end under Wine.
#include <cstdio>
#include <string>

#include "ports/serial_port_touch.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: touch_port_tool COMn\n");
    return 2;
  }
  const std::string reason = quillbrook::TouchAt1200Baud(argv[1]);
  std::printf("%s\n", reason.empty() ? "done" : ("failed: " + reason).c_str());
  return reason.empty() ? 0 : 1;
}
