// main_win32.cpp: the entry point: help and version, the information box, or the program's whole
// run.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/program_options.h"
#include "base/wide_text_win.h"
#include "settings/settings_location.h"
#include "ui/win32/console_output_win32.h"
#include "ui/win32/panel_claim_win32.h"
#include "ui/win32/panel_program_win32.h"

namespace {

// The command line as the program's UTF-8 arguments, split by the system's own rules.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // When the system cannot split the line the program carries on with no arguments.
  if (wide == nullptr) {
    return arguments;
  }
  for (int i = 0; i < count; ++i) {
    arguments.push_back(quillbrook::Utf8FromWide(wide[i]));
  }
  // The whole argument array is one block for LocalFree, freed once every string has been copied.
  LocalFree(wide);
  return arguments;
}

// The reason is given twice, on the error stream and in a message box.
void ShowStartFailure(const std::string& reason) {
  const std::string message = "Quillbrook cannot start: " + reason;
  quillbrook::WriteToConsole(STD_ERROR_HANDLE, message + "\n");
  const std::wstring text = quillbrook::WideFromUtf8(message);
  MessageBoxW(nullptr, text.c_str(), L"Quillbrook", MB_OK | MB_ICONERROR);
}

// Returns 0 both when this start ran the panel and when another panel already held the settings
// file.
int RunPanel() {
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_STANDARD_CLASSES | ICC_LINK_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The shell's "open" may hand the page or the settings file to a COM server.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::string settingsPath = quillbrook::ChooseSettingsPath();
  const std::unique_ptr<quillbrook::PanelClaimWin32> claim =
      quillbrook::PanelClaimWin32::Claim(settingsPath);
  // A null claim means another panel holds this settings file; Claim has already asked it forward,
  // so this start just ends.
  if (claim) {
    quillbrook::PanelProgramWin32 program(settingsPath, *claim);
    program.Run();
  }
  // Every successful CoInitializeEx, S_FALSE included, is balanced here; a failed one is not.
  if (SUCCEEDED(com)) {
    CoUninitialize();
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using Kind = quillbrook::CommandLineRequest::Kind;
  const std::vector<std::string> arguments = Arguments();
  // The pointers point into arguments, which outlives the call; the trailing null ends argv the
  // way main's own argv ends.
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  const quillbrook::CommandLineRequest request = quillbrook::ReadCommandLine(argc, argv.data());
  const std::string program = "quillbrook";
  switch (request.kind) {
    case Kind::kHelp:
      quillbrook::WriteToConsole(STD_OUTPUT_HANDLE, quillbrook::UsageText(program));
      return 0;
    case Kind::kVersion:
      quillbrook::WriteToConsole(STD_OUTPUT_HANDLE, "quillbrook " QUILLBROOK_VERSION "\n");
      return 0;
    case Kind::kInfoBox:
      // Nothing else exists on this path: no window, no settings read or written.
      MessageBoxW(nullptr, L"Made with Qt.", L"Quillbrook Info", MB_OK);
      return 0;
    case Kind::kStart:
      break;
  }
  // Ignored options are reported only on a real start, since help, version and the information box
  // have already returned.
  for (const std::string& option : request.ignoredOptions) {
    quillbrook::WriteToConsole(STD_ERROR_HANDLE, quillbrook::IgnoredOptionLine(program, option));
  }
  // An exception from the panel's run, such as a message window that cannot be created, becomes a
  // shown failure and exit code 1.
  try {
    return RunPanel();
  } catch (const std::exception& error) {
    ShowStartFailure(error.what());
    return 1;
  }
}
