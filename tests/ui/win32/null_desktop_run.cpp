// null_desktop_run.cpp: runs a Windows program under Wine on a desktop of its own that uses Wine's
// null graphics driver: null_desktop_run PROGRAM [ARGUMENTS...]; its exit status is the program's.
//
// Under Wine, windows need a graphics driver: without an X display none loads and CreateWindow
// fails. The null driver creates, paints and prints windows without any display, but it is chosen
// per desktop, and a process takes the driver of the desktop it starts on (the common controls
// already touch it as they load). So Wine's desktop process is asked for a desktop on that driver,
// and the program is started on it: the tests need no X server and leave the prefix's settings
// and every other program's windows alone. This runner itself loads no window library. On Windows
// itself the program runs on the user's desktop.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>

#include "tests/support/wine_win.h"

namespace {

// Given to this runner when the desktop process starts it on the new desktop, to say that the
// desktop is ready.
constexpr wchar_t kReadyOption[] = L"--desktop-ready=";

void Fail(const char* what) {
  std::fprintf(stderr, "null_desktop_run: %s (error %lu)\n", what, GetLastError());
}

// Where the first word of the command line ends, and where the rest begins.
std::pair<std::size_t, std::size_t> FirstWord(const std::wstring& line) {
  bool quoted = false;
  std::size_t end = 0;
  for (; end < line.size(); ++end) {
    if (line[end] == L'"') {
      quoted = !quoted;
    } else if (!quoted && (line[end] == L' ' || line[end] == L'\t')) {
      break;
    }
  }
  std::size_t rest = end;
  while (rest < line.size() && (line[rest] == L' ' || line[rest] == L'\t')) {
    ++rest;
  }
  return {end, rest};
}

// The program's name as Windows knows it: CTest names it by its Unix path, which Wine's own
// conversion turns into its drive letter path.
std::wstring WindowsPath(std::wstring path) {
  if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') {
    path = path.substr(1, path.size() - 2);
  }
  using DosFileName = wchar_t*(__cdecl*)(const char*);
  const auto convert = reinterpret_cast<DosFileName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (path.starts_with(L"/") && convert != nullptr) {
    std::string unixPath(static_cast<std::size_t>(WideCharToMultiByte(
                             CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr)),
                         '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, unixPath.data(),
                        static_cast<int>(unixPath.size()), nullptr, nullptr);
    if (wchar_t* dosPath = convert(unixPath.c_str())) {
      path = dosPath;
      HeapFree(GetProcessHeap(), 0, dosPath);
    }
  }
  return L"\"" + path + L"\"";
}

// The command line after this runner's own name, the program named as Windows knows it.
std::wstring ProgramCommandLine() {
  const std::wstring line = GetCommandLineW();
  const std::wstring command = line.substr(FirstWord(line).second);
  if (command.empty() || command.starts_with(kReadyOption)) {
    return command;
  }
  const auto [end, rest] = FirstWord(command);
  return WindowsPath(command.substr(0, end)) + (rest < command.size() ? L" " : L"") +
         command.substr(rest);
}

// Starts the command (on `desktop` unless null) and gives its exit status; 1 if it cannot start.
int Run(std::wstring command, wchar_t* desktop) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION child{};
  // Its output goes where the runner's goes.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &child)) {
    Fail("could not start the program");
    return 1;
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  return static_cast<int>(status);
}

}  // namespace

int wmain() {
  const std::wstring command = ProgramCommandLine();
  if (command.starts_with(kReadyOption)) {
    // Started by the desktop process: the desktop is ready.
    if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE,
                                  command.substr(std::wcslen(kReadyOption)).c_str())) {
      SetEvent(ready);
      CloseHandle(ready);
    }
    return 0;
  }
  if (command.empty()) {
    std::fprintf(stderr, "usage: null_desktop_run PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  if (!quillbrook::testing::RunningUnderWine()) {
    return Run(command, nullptr);
  }

  const std::wstring name = L"quillbrook-test-" + std::to_wstring(GetCurrentProcessId());
  // The desktop process starts its command once its desktop window exists; a window made on the
  // desktop before that would have Wine start another desktop process, on the default driver.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (name + L"-ready").c_str());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring desktopCommand = L"explorer.exe /desktop=" + name + L",1024x768,null \"" + self +
                                L"\" " + kReadyOption + name + L"-ready";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION explorer{};
  if (ready == nullptr || !CreateProcessW(nullptr, desktopCommand.data(), nullptr, nullptr, FALSE,
                                          0, nullptr, nullptr, &startup, &explorer)) {
    Fail("could not start Wine's desktop process");
    return 1;
  }
  CloseHandle(explorer.hThread);
  int status = 1;
  // A desktop process can take some seconds when Wine starts anew.
  if (WaitForSingleObject(ready, 60000) == WAIT_OBJECT_0) {
    std::wstring desktop = L"WinSta0\\" + name;
    status = Run(command, desktop.data());
  } else {
    Fail("Wine's desktop process did not get its desktop ready");
  }
  CloseHandle(ready);
  // Nothing else lives on that desktop.
  TerminateProcess(explorer.hProcess, 0);
  WaitForSingleObject(explorer.hProcess, 10000);
  CloseHandle(explorer.hProcess);
  return status;
}
