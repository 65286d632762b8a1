// failure_reason_test.cpp: the plain reasons for failed runs, from the lines avrdude 7.1 printed
// here and the 6.x wordings of its documentation and sources; the bounded tail of error output.
#include "flash/failure_reason.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrook {
namespace {

using Lines = std::vector<std::string>;

TEST(FailureReasonTest, KnownWordingsOfBothVersionsGiveOnePlainReason) {
  struct Case {
    const char* name;
    Lines lines;
    const char* reason;
  };
  const std::string port = "port not found - is the board plugged in?";
  const std::string permission = "no permission for the port - is your user in the dialout group?";
  const std::string silent = "the board does not answer - wrong port, baud rate or board type?";
  const std::string usb = "programmer not found on USB";
  const std::string busy = "port busy - is another program using it?";
  const std::string hex = "HEX file not found";
  const Case cases[] = {
      // avrdude 7.1, as printed on this machine.
      {"7.1 missing port",
       {"avrdude OS error: cannot open port /dev/ttyNOPE: No such file or directory",
        "avrdude error: unable to open programmer arduino on port /dev/ttyNOPE", "",
        "avrdude done.  Thank you."},
       port.c_str()},
      {"7.1 port without permission",
       {"avrdude OS error: cannot open port /tmp/ttyfake: Permission denied",
        "avrdude error: unable to open programmer arduino on port /tmp/ttyfake", "",
        "avrdude done.  Thank you."},
       permission.c_str()},
      // On Windows a COM port is one program's at a time; both versions word the refusal so.
      {"Windows 6.x port held by another program",
       {"avrdude: ser_open(): can't open device \"\\\\.\\COM3\": Access is denied.", "",
        "avrdude done.  Thank you."},
       busy.c_str()},
      {"Windows 7.x port held by another program",
       {"avrdude OS error: cannot open port \\\\.\\COM3: Access is denied.",
        "avrdude error: unable to open programmer arduino on port COM3"},
       busy.c_str()},
      {"Windows port that is not there",
       {"avrdude: ser_open(): can't open device \"\\\\.\\COM9\": The system cannot find the "
        "file specified."},
       port.c_str()},
      {"7.1 device that never answers",
       {"avrdude: stk500_recv(): programmer is not responding",
        "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00",
        "avrdude: stk500_recv(): programmer is not responding",
        "avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x00", "",
        "avrdude done.  Thank you."},
       silent.c_str()},
      {"7.1 missing HEX file on a pseudo-terminal",
       {"avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device",
        "avrdude OS error: file /tmp/missing.hex is not readable: No such file or directory",
        "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device", "",
        "avrdude done.  Thank you."},
       hex.c_str()},
      {"7.1 USBasp not there",
       {"avrdude error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' "
        "product='USBasp'",
        "avrdude error: unable to open programmer usbasp on port usb", "",
        "avrdude done.  Thank you."},
       usb.c_str()},
      {"7.1 USBtiny not there",
       {"avrdude error: cannot find USBtiny device (0x1781/0xc9f)",
        "avrdude error: unable to open programmer usbtiny on port usb"},
       usb.c_str()},
      // avrdude 6.x.
      {"6.x missing port",
       {"avrdude: ser_open(): can't open device \"/dev/ttyACM0\": No such file or directory",
        "avrdude done.  Thank you."},
       port.c_str()},
      {"6.x port without permission",
       {"avrdude: ser_open(): can't open device \"/dev/ttyACM0\": Permission denied",
        "avrdude done.  Thank you."},
       permission.c_str()},
      {"6.x not in sync",
       {"avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x15"},
       silent.c_str()},
      {"6.x USBasp not there",
       {"avrdude: error: could not find USB device with vid=0x16c0 pid=0x5dc "
        "vendor='www.fischl.de' "
        "product='USBasp'"},
       usb.c_str()},
      {"6.x USBtiny not there",
       {"avrdude: Error: Could not find USBtiny device (0x1781/0xc9f)"},
       usb.c_str()},
      {"6.x missing HEX file",
       {"avrdude: can't open input file /tmp/x.hex: No such file or directory",
        "avrdude: read from file '/tmp/x.hex' failed"},
       hex.c_str()},
      {"6.x verification",
       {"avrdude: verification error, first mismatch at byte 0x0400", "         0xf8 != 0x2f",
        "avrdude: verification error; content mismatch"},
       "verification failed"},
      // Anything else: the last line marked as an error, as it stands.
      {"other error",
       {"avrdude error: cannot find programmer id dryrun", "", "Valid programmers are:",
        "  2232hio            = 2232hio based on FT2232H with buffer and LEDs"},
       "avrdude error: cannot find programmer id dryrun"},
      {"no error line", {"avrdude done.  Thank you."}, "avrdude ended with status 1"},
      {"no output", {}, "avrdude ended with status 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReasonForFailedRun(c.lines, RunEnd::Exited(1)), c.reason);
  }
  EXPECT_EQ(ReasonForFailedRun({}, RunEnd::Signalled(9)),
            "avrdude was ended by a signal (" + SignalName(9) + ")");
}

TEST(ErrorTailTest, KeepsTheLastLinesWithinItsBoundsWhateverArrives) {
  ErrorTail tail;
  tail.Append("first\r\nsec");
  tail.Append("ond\n\nWriting | ###");
  EXPECT_EQ(tail.Lines(), (Lines{"first", "second", "Writing | ###"}));

  // A run that prints without end: lines and their lengths stay bounded.
  const std::string longLine(100000, 'x');
  for (int i = 0; i < 1000; ++i) {
    tail.Append(longLine + "\n" + "line " + std::to_string(i) + "\n");
  }
  const Lines lines = tail.Lines();
  ASSERT_EQ(lines.size(), ErrorTail::kMaxLines);
  EXPECT_EQ(lines.back(), "line 999");
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), ErrorTail::kMaxLineLength);
  }
  tail.Clear();
  EXPECT_TRUE(tail.Lines().empty());
}

}  // namespace
}  // namespace quillbrook
