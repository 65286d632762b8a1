// failure_reason_test.cpp: the plain reasons for failed runs, from the lines avrdude 7.1 printed
// here and the 6.x wordings of its documentation and sources; the bounded tail of error output.
#include "flash/failure_reason.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillbrook {
namespace {

using Lines = std::vector<std::string>;

// avrdude's list of what it knows (programmers, parts) follows the line that names the fault: 130
// lines, longer than any tail of a few dozen lines.
Lines ProgrammerList(Lines before) {
  // This appends 130 list lines after the given ones. The fault line then sits more than a hundred
  // lines above the end, so a search of only the last few dozen lines would miss it.
  for (int i = 0; i < 130; ++i) {
    // Each list line is distinct, because it carries its index i.
    before.push_back("  programmer" + std::to_string(i) + "            = one more of the list");
  }
  // The closing empty line stays last; the reason must still come from the fault line far above
  // it.
  before.push_back("");
  // The caller's lines come back with the list appended, since `before` was taken by value.
  return before;
}

// Each case is the output of one failed run that exited with status 1, and each expects exactly
// one plain reason. Wordings of the same fault from 7.1, 6.x and Windows share one expected
// string, so every version must map to the same text.
TEST(FailureReasonTest, KnownWordingsOfBothVersionsGiveOnePlainReason) {
  // The name feeds SCOPED_TRACE. The reason is a C string, compared against the std::string that
  // ReasonForFailedRun returns.
  struct Case {
    const char* name;
    Lines lines;
    const char* reason;
  };
  // The cases below keep c_str() pointers into these strings. The strings are declared first, so
  // they outlive the cases array and the pointers stay valid.
  const std::string port = "port not found - is the board plugged in?";
  const std::string permission = "no permission for the port - is your user in the dialout group?";
  const std::string silent = "the board does not answer - wrong port, baud rate or board type?";
  const std::string usb = "programmer not found on USB";
  const std::string busy = "port busy - is another program using it?";
  const std::string hex = "HEX file not found";
  const std::string unknownProgrammer =
      "avrdude does not know the programmer (-c) of the board type's template";
  const std::string unknownPart =
      "avrdude does not know the chip (-p) of the board type's template";
  const std::string wrongChip =
      "the board's chip is not the one the template names (-p) - wrong board type?";
  // The cases run from the telling faults to the fallbacks at the end. Without a known wording,
  // the last line marked as an error is given as it stands. The ioctl noise line is used only when
  // nothing else is marked. With no marked line, or no output at all, the reason is "avrdude ended
  // with status 1".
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
      // avrdude 7.1, as printed here on the simulated board; the ioctl line it prints on every
      // pseudo-terminal comes after the telling one and must not win.
      {"7.1 unknown programmer before its list",
       ProgrammerList({"", "avrdude error: cannot find programmer id nosuchprog", "",
                       "Valid programmers are:"}),
       unknownProgrammer.c_str()},
      {"6.x unknown programmer",
       {"avrdude: Can't find programmer id \"nosuchprog\"", "", "Valid programmers are:"},
       unknownProgrammer.c_str()},
      {"7.1 unknown part before its list",
       ProgrammerList({"avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device", "",
                       "avrdude error: AVR part m999 not found", "", "Valid parts are:"}),
       unknownPart.c_str()},
      {"6.x unknown part",
       {"avrdude: AVR Part \"m999\" not found.", "", "Valid parts are:"},
       unknownPart.c_str()},
      {"7.1 wrong chip",
       {"avrdude: device signature = 0x1e950f (probably m328p)",
        "avrdude error: expected signature for ATmega2560 is 1E 98 01",
        "        double check chip or use -F to override this check",
        "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device", "",
        "avrdude done.  Thank you."},
       wrongChip.c_str()},
      {"6.x wrong chip",
       {"avrdude: Expected signature for ATmega2560 is 1E 98 01",
        "         Double check chip, or use -F to override this check."},
       wrongChip.c_str()},
      {"7.1 file without records",
       {"avrdude: erasing chip", "avrdude error: no valid record found in Intel Hex file x.hex",
        "avrdude error: read from file x.hex failed",
        "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device"},
       "the HEX file holds no valid record - is it Intel HEX?"},
      {"6.x file without records",
       {"avrdude: ERROR: No valid record found in Intel Hex file \"x.hex\"",
        "avrdude: read from file 'x.hex' failed"},
       "the HEX file holds no valid record - is it Intel HEX?"},
      {"7.1 wrong checksum",
       {"avrdude error: checksum mismatch at line 3 of cks.hex",
        "        checksum=0x00, computed checksum=0x58",
        "avrdude error: read from file cks.hex failed",
        "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device"},
       "the HEX file is damaged (a record's checksum is wrong)"},
      {"6.x invalid signature",
       {"avrdude: Yikes!  Invalid device signature.",
        "         Double check connections and try again, or use -F to override"},
       "the chip answered with an invalid signature - check the wiring and the board type"},
      // Anything else: the last line marked as an error, as it stands; noise only when nothing
      // else is marked.
      {"other error",
       {"avrdude error: programmer does not support this", "", "Valid programmers are:",
        "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device",
        "avrdude done.  Thank you."},
       "avrdude error: programmer does not support this"},
      {"noise alone",
       {"avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device",
        "avrdude done.  Thank you."},
       "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device"},
      {"no error line", {"avrdude done.  Thank you."}, "avrdude ended with status 1"},
      {"no output", {}, "avrdude ended with status 1"},
  };
  // SCOPED_TRACE names the case in any failure message, because one loop checks all of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The status 1 given to Exited is the number that appears in the fallback reason of the last
    // two cases.
    EXPECT_EQ(ReasonForFailedRun(c.lines, RunEnd::Exited(1)), c.reason);
  }
  // A run ended by a signal, here with no output at all, gets a reason built around SignalName of
  // that signal rather than an exit status.
  EXPECT_EQ(ReasonForFailedRun({}, RunEnd::Signalled(9)),
            "avrdude was ended by a signal (" + SignalName(9) + ")");
}

// A "Device or resource busy" line, in either version's wording, makes ReasonForFailedRun call the
// lookup. An empty answer gives the text about another user's program. A non-empty answer is put
// into the reason as returned, e.g. "screen (pid 4242)" gives "port busy - held by screen (pid
// 4242)".
TEST(FailureReasonTest, ABusyPortNamesItsHolderOrAnotherUsersProgram) {
  struct Case {
    const char* name;
    const char* line;
    const char* holder;  // what a look at the processes we can see finds
    const char* reason;
  };
  const Case cases[] = {
      {"7.x, held by nobody we see",
       "avrdude OS error: cannot open port /dev/ttyACM0: Device or resource busy", "",
       "the port is busy - another user's program holds it (for example ModemManager)"},
      {"6.x, held by nobody we see",
       "avrdude: ser_open(): can't open device \"/dev/ttyACM0\": Device or resource busy", "",
       "the port is busy - another user's program holds it (for example ModemManager)"},
      {"7.x, held by a program we see",
       "avrdude OS error: cannot open port /dev/ttyACM0: Device or resource busy",
       "screen (pid 4242)", "port busy - held by screen (pid 4242)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter lets the test demand exactly one call to the lookup per run.
    int looks = 0;
    // holder is copied into a std::string so the lambda, which captures by reference, returns a
    // fresh copy on each call.
    const std::string holder = c.holder;
    const PortHolderLookup lookup = [&] {
      ++looks;
      return holder;
    };
    // The "unable to open programmer" line follows the busy line as avrdude prints it. The busy
    // line must still decide the reason.
    EXPECT_EQ(ReasonForFailedRun({c.line, "avrdude error: unable to open programmer arduino"},
                                 RunEnd::Exited(1), lookup),
              c.reason);
    EXPECT_EQ(looks, 1);
  }
  // Asking who holds a port goes through every process: only a busy port is worth it.
  bool looked = false;
  // A run that failed for another reason must not call the lookup at all. The lambda only records
  // that it was called, and its empty result would otherwise be meaningless.
  ReasonForFailedRun({"avrdude: stk500_recv(): programmer is not responding"}, RunEnd::Exited(1),
                     [&] {
                       looked = true;
                       return std::string();
                     });
  EXPECT_FALSE(looked);
}

// The usage text of avrdude 7.1 as it printed it here after a rejected option (shortened).
Lines UsageAfter(const std::string& complaint) {
  // The complaint comes first, then the usage text, then the version line. An empty complaint
  // leaves an empty first line, which stands for the usage text alone.
  return {complaint,
          "Usage: avrdude [options]",
          "Options:",
          "  -p <partno>                Specify AVR device",
          "  -P <port>                  Specify connection port",
          "  -?                         Display this usage",
          "",
          "avrdude version 7.1, URL: <https://github.com/avrdudes/avrdude>"};
}

// The expected values show the rule. Output without usage text gives nullopt. Otherwise the reason
// is the rejected text, with the offending option in parentheses when one can be named.
TEST(FailureReasonTest, AUsageTextMeansTheOptionsWereRejected) {
  struct Case {
    const char* name;
    Lines lines;
    Lines arguments;
    // This is optional so that a good run can expect std::nullopt instead of some text.
    std::optional<std::string> reason;
  };
  const std::string rejected = "avrdude did not accept the template's options";
  // These arguments are used only by the good run, whose output holds no usage text.
  const Lines flash = {"-c", "arduino", "-P", "/dev/ttyACM0", "-U", "flash:w:a.hex:i"};
  // Traced through the expectations, a complaint about '-' names no option, so the reason takes
  // the long argument from the list ("--bogus-option", "--port"). A complaint about 'Z' or 'p'
  // matches the argument "-Z" or "-p", with or without quotes. In "-vZ" no argument is "-Z", so
  // the complaint line itself goes in the parentheses.
  const Case cases[] = {
      {"a long option",
       UsageAfter("avrdude: invalid option -- '-'"),
       {"-c", "arduino", "--bogus-option", "-U", "flash:w:a.hex:i"},
       rejected + " (--bogus-option)"},
      {"--port written the long way",
       UsageAfter("avrdude: invalid option -- '-'"),
       {"-c", "arduino", "--port", "x", "-U", "flash:w:a.hex:i"},
       rejected + " (--port)"},
      {"an unknown letter",
       UsageAfter("avrdude: invalid option -- 'Z'"),
       {"-c", "arduino", "-Z", "-U", "flash:w:a.hex:i"},
       rejected + " (-Z)"},
      {"an option without its value",
       UsageAfter("avrdude: option requires an argument -- 'p'"),
       {"-c", "arduino", "-p"},
       rejected + " (-p)"},
      {"a complaint without quotes",
       UsageAfter("avrdude.exe: invalid option -- Z"),
       {"-Z"},
       rejected + " (-Z)"},
      {"a letter hidden in a group",
       UsageAfter("avrdude: invalid option -- 'Z'"),
       {"-vZ"},
       rejected + " (avrdude: invalid option -- 'Z')"},
      {"the usage text alone", UsageAfter(""), {"-?"}, rejected},
      {"a good run",
       {"avrdude: 300 bytes of flash verified", "avrdude done.  Thank you."},
       flash,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the lines and the arguments are passed, because the option named comes from the
    // arguments while the complaint comes from the output.
    EXPECT_EQ(ReasonForRejectedOptions(c.lines, c.arguments), c.reason);
  }
}

// ErrorTail receives raw chunks and hands back whole lines.
TEST(ErrorTailTest, KeepsTheLastLinesWithinItsBoundsWhateverArrives) {
  ErrorTail tail;
  // The chunk boundaries here cut "second" in two. The expected result shows that the pieces are
  // joined, that "\r\n" ends a line like "\n", that the empty line is dropped, and that the
  // unterminated last piece is already returned.
  tail.Append("first\r\nsec");
  tail.Append("ond\n\nWriting | ###");
  EXPECT_EQ(tail.Lines(), (Lines{"first", "second", "Writing | ###"}));

  // A run that prints without end: lines and their lengths stay bounded.
  const std::string longLine(100000, 'x');
  // There are 1000 rounds of a 100000-character line plus a short one, about 100 MB in all, far
  // beyond any bound.
  for (int i = 0; i < 1000; ++i) {
    tail.Append(longLine + "\n" + "line " + std::to_string(i) + "\n");
  }
  const Lines lines = tail.Lines();
  // The newest line is last, so old lines are the ones dropped.
  EXPECT_EQ(lines.back(), "line 999");
  std::size_t bytes = 0;
  for (const std::string& line : lines) {
    // No kept line is longer than kMaxLineLength, so even a single giant line cannot fill the
    // tail.
    EXPECT_LE(line.size(), ErrorTail::kMaxLineLength);
    bytes += line.size();
  }
  EXPECT_LE(bytes, ErrorTail::kMaxBytes);
  // Old lines are dropped only until the total fits. The tail therefore falls short of kMaxBytes
  // by less than one maximal line.
  EXPECT_GT(bytes, ErrorTail::kMaxBytes - ErrorTail::kMaxLineLength) << "the tail is kept full";
  tail.Clear();

  // Within the bound, the whole output is kept: the first line of a long run is still there.
  tail.Append("avrdude error: cannot find programmer id nosuchprog\n");
  // 1000 short list lines stay within kMaxBytes. Nothing is dropped, so the fault line before a
  // long list is still first, which the unknown-programmer reason depends on.
  for (int i = 0; i < 1000; ++i) {
    tail.Append("  programmer" + std::to_string(i) + " = one of the list\n");
  }
  EXPECT_EQ(tail.Lines().front(), "avrdude error: cannot find programmer id nosuchprog");
  // Clear empties the tail so a new run starts without the old lines.
  tail.Clear();
  EXPECT_TRUE(tail.Lines().empty());
}

}  // namespace
}  // namespace quillbrook
