// serial_port_touch.h: the 1200-baud touch that sends a board with native USB to its bootloader.
#pragma once

#include <string>

namespace quillbrook {

// Opens the port at 1200 baud and closes it with DTR (and RTS) dropped: a board whose USB serial
// port is on its own chip (an ATmega32U4's Leonardo, Micro, Pro Micro) takes that as the sign to
// restart into its bootloader, which then shows as a new serial port for a few seconds. Nothing is
// written to the port.
//
// Returns "" once done; else a plain reason for the user: "port not found - is the board plugged
// in?", "port busy - is another program using it?", or what the system says went wrong.
std::string TouchAt1200Baud(const std::string& port);

}  // namespace quillbrook
