// panel_program_win32.cpp: owns every part of the running Windows program and orders its start and
// its end.
#include "ui/win32/panel_program_win32.h"

#include <shellapi.h>

#include "base/wide_text_win.h"
#include "flash/avrdude_launcher.h"
#include "flash/mode_buttons_view.h"
#include "ports/port_holders.h"
#include "ports/serial_port_source.h"
#include "ports/serial_port_touch.h"
#include "settings/settings_location.h"
#include "settings/window_position.h"
#include "ui/control_layout.h"
#include "ui/win32/drop_down_list_win32.h"
#include "watch/directory_watcher.h"

namespace quillbrook {

namespace {

bool OpenInDesktop(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(
             ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace

PanelProgramWin32::PanelProgramWin32(const std::string& settingsPath, PanelClaimWin32& claim)
    : settings_(settingsPath),
      window_(timers_, WindowEvents()),
      typeBox_(window_.TypeBox()),
      portBox_(window_.PortBox()),
      hexPath_(window_.HexPathEdit()),
      status_(window_.StatusPicture(), window_.Hints(), timers_),
      modeButtons_(window_),
      program_(
          settings_,
          ProgramViews{typeBox_, portBox_, hexPath_, status_, modeButtons_,
                       [this] { window_.ExpandWindow(); }, [this] { window_.StartCollapseTimer(); },
                       [this] { window_.ApplyOverlay(); }, &OpenInDesktop},
          ProgramPlatform{timers_, mainThread_,
                          [this](DirectoryWatcher::ChangeHandler onChange) {
                            return CreateDirectoryWatcher(mainThread_, std::move(onChange));
                          },
                          [](LaunchEvents events) {
                            // Windows gives avrdude a console of its own for the log: no
                            // runner is needed between them.
                            return CreateAvrdudeLauncher(
                                ReadLaunchEnvironment(ProgramDirectory(), std::string()),
                                std::move(events));
                          },
                          CreateSerialPortSource(), CreatePortHolders(),
                          [this](std::function<void()> onChange) {
                            return CreateSerialPortMonitor(mainThread_, std::move(onChange));
                          },
                          CreateSerialPortSource(), &TouchAt1200Baud}),
      closeInTurn_(
          [this](std::function<void()> close) { return program_.DeferClose(std::move(close)); },
          [this] { CloseWindow(); }) {
  // During a run with log, what the user does waits for its end, a close request too; the user
  // who wants out at once closes avrdude's console.
  window_.SetReactionTurn(
      [this](std::function<void()> reaction) { program_.RunInTurn(std::move(reaction)); });
  claim.SetComeForward([this] { program_.RunInTurn([this] { window_.ComeForward(); }); });
}

PanelWindowWin32::Events PanelProgramWin32::WindowEvents() {
  PanelWindowWin32::Events events;
  events.closeRequested = [this] { closeInTurn_.Request(); };
  events.sessionEnding = [this] { closeInTurn_.CloseAtOnce(); };
  events.clicked = [this](std::size_t index) { OnClicked(index); };
  events.userSelected = [this](std::size_t index) { OnUserSelected(index); };
  events.hexPathEdited = [this](const std::string& text) { program_.OnHexPathEdited(text); };
  events.filesDropped = [this](const std::vector<std::string>& paths) {
    program_.OnFilesDropped(paths);
  };
  events.destroyed = [] { PostQuitMessage(0); };
  return events;
}

void PanelProgramWin32::OnClicked(std::size_t index) {
  const std::string_view name = kControlLayout.at(index).name;
  if (name == "StatusPicture") {
    program_.OnStatusPictureClicked();
  } else if (name == "AddTypeButton") {
    program_.OnAddTypeClicked();
  } else if (name == "RescanPortsButton") {
    program_.OnRescanPortsClicked();
  } else if (name == "AutoFlashButton") {
    program_.OnModeButtonClicked(ModeButton::kAutoFlash);
  } else if (name == "ManualFlashButton") {
    program_.OnModeButtonClicked(ModeButton::kManualFlash);
  } else if (name == "LogShownButton") {
    program_.OnModeButtonClicked(ModeButton::kLogShown);
  } else if (name == "NoLogButton") {
    program_.OnModeButtonClicked(ModeButton::kNoLog);
  }
}

void PanelProgramWin32::OnUserSelected(std::size_t index) {
  if (kControlLayout.at(index).name == "TypeBox") {
    program_.OnTypeChosen();
  } else {
    program_.OnPortChosen();
  }
}

void PanelProgramWin32::CloseWindow() {
  SaveWindowPosition(settings_, window_.ShownOnce(), window_.OuterRect());
  // Not destroyed here: the core goes first, with the program, and may still read the controls
  // until then (the position's write can create the settings folder, whose watch then reloads).
  window_.Hide();
  PostQuitMessage(0);
}

void PanelProgramWin32::Start() {
  program_.StartUp();
  window_.ApplySavedRect(LoadWindowPosition(settings_, window_.OuterRect()));
  window_.Show();
}

void PanelProgramWin32::Run() {
  Start();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and the arrow keys move between the lists, the field and the link, as in any dialog;
    // Enter in the field does nothing.
    if (window_.Handle() != nullptr && IsDialogMessageW(window_.Handle(), &message) != FALSE) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace quillbrook
