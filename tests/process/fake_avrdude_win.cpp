// fake_avrdude_win.cpp: stands in for avrdude in the Windows launch tests, as its environment
// tells it.
//
// Records how it was started, then writes, exits or hangs:
//   FAKE_AVRDUDE_RECORD_DIR     where "avrdude-<pid>.argv" goes: argv as the C runtime split the
//                               command line, in UTF-8, each word followed by a NUL
//   FAKE_AVRDUDE_CHILD          "1": first starts a copy of itself, which inherits its standard
//                               streams, records itself as "child-<pid>" and hangs
//   FAKE_AVRDUDE_STDOUT_BYTES   this many bytes 'o' to standard output (written first)
//   FAKE_AVRDUDE_STDERR         this text to the error output (written next)
//   FAKE_AVRDUDE_CHATTER        "1": then numbered lines to the error output without end
//   FAKE_AVRDUDE_HANG           "1": sleep until killed instead of exiting
//   FAKE_AVRDUDE_EXIT           the exit code (default 0)
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/wide_text_win.h"
#include "tests/process/record_file.h"
#include "tests/support/wine_win.h"

namespace {

using quillbrook::Utf8FromWide;
using quillbrook::WideFromUtf8;

constexpr std::wstring_view kChildSwitch = L"--fake-child";

std::string Variable(const char* name) {
  const wchar_t* value = ::_wgetenv(WideFromUtf8(name).c_str());
  return value != nullptr ? Utf8FromWide(value) : std::string();
}

bool WriteAll(DWORD stream, std::string_view text) {
  const HANDLE handle = ::GetStdHandle(stream);
  while (!text.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

// Does nothing when the variable is unset; false when the record could not be written.
bool RecordStart(const char* role, int argc, wchar_t** argv) {
  const wchar_t* directory =
      ::_wgetenv(WideFromUtf8(quillbrook::testing::kRecordDirVariable).c_str());
  if (directory == nullptr) {
    return true;
  }
  std::string arguments;
  for (int i = 0; i < argc; ++i) {
    arguments += Utf8FromWide(argv[i]);
    arguments += '\0';
  }
  const std::wstring name =
      WideFromUtf8(role) + L"-" + std::to_wstring(::GetCurrentProcessId()) + L".argv";
  return quillbrook::testing::WriteWhole(std::filesystem::path(directory) / name, arguments);
}

[[noreturn]] void Hang() {
  while (true) {
    ::Sleep(INFINITE);
  }
}

// Starts the copy that stands for whatever avrdude might start, and returns once it has recorded
// itself, so that a test sees it before this process can end.
bool StartChild() {
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  const HANDLE recorded = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  wchar_t self[MAX_PATH];
  if (recorded == nullptr || ::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) {
    return false;
  }
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + std::wstring(kChildSwitch) +
                             L" " + std::to_wstring(reinterpret_cast<std::uintptr_t>(recorded));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  const auto start = [&] {
    return ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &info);
  };
  if (!start() && (!quillbrook::testing::WineFailedTheStart(::GetLastError()) || !start())) {
    return false;
  }
  ::CloseHandle(info.hThread);
  const HANDLE waited[] = {recorded, info.hProcess};
  // The child's end would mean it could not record itself.
  return ::WaitForMultipleObjects(2, waited, FALSE, INFINITE) == WAIT_OBJECT_0;
}

int RunChild(int argc, wchar_t** argv) {
  if (argc < 3 || !RecordStart("child", argc, argv)) {
    return 3;
  }
  ::SetEvent(
      reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(argv[2], nullptr, 10))));
  Hang();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && argv[1] == kChildSwitch) {
    return RunChild(argc, argv);
  }
  if (!RecordStart("avrdude", argc, argv)) {
    return 3;
  }
  if (Variable("FAKE_AVRDUDE_CHILD") == "1" && !StartChild()) {
    return 5;
  }
  const std::string filler(std::strtoul(Variable("FAKE_AVRDUDE_STDOUT_BYTES").c_str(), nullptr, 10),
                           'o');
  if (!WriteAll(STD_OUTPUT_HANDLE, filler) ||
      !WriteAll(STD_ERROR_HANDLE, Variable("FAKE_AVRDUDE_STDERR"))) {
    return 4;
  }
  if (Variable("FAKE_AVRDUDE_CHATTER") == "1") {
    for (unsigned long line = 0;
         WriteAll(STD_ERROR_HANDLE, "chatter " + std::to_string(line) + "\n"); ++line) {
    }
    return 4;
  }
  if (Variable("FAKE_AVRDUDE_HANG") == "1") {
    Hang();
  }
  // Read wide enough for any exit code Windows has, NTSTATUS values included.
  return static_cast<int>(std::strtoll(Variable("FAKE_AVRDUDE_EXIT").c_str(), nullptr, 10));
}
