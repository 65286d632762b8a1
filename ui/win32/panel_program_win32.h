// panel_program_win32.h: owns every part of the running Windows program and orders its start and
// its end.
#pragma once

#include <string>

#include "app/program.h"
#include "settings/settings_file.h"
#include "ui/win32/close_in_turn_win32.h"
#include "ui/win32/main_thread_win32.h"
#include "ui/win32/panel_claim_win32.h"
#include "ui/win32/panel_views_win32.h"
#include "ui/win32/panel_window_win32.h"
#include "ui/win32/status_animation_win32.h"
#include "ui/win32/timer_factory_win32.h"

namespace quillbrook {

// Parts are members in the order of their creation, so that they are destroyed in reverse: the
// core (its watches, timers and a hidden avrdude run) goes before the window it reports to.
class PanelProgramWin32 {
 public:
  // claim: this panel's claim on the settings file at settingsPath; must outlive the program.
  PanelProgramWin32(const std::string& settingsPath, PanelClaimWin32& claim);
  PanelProgramWin32(const PanelProgramWin32&) = delete;
  PanelProgramWin32& operator=(const PanelProgramWin32&) = delete;

  // Runs the start-up sequence and shows the window at its saved place.
  void Start();
  // Start, then the message loop until the window has gone.
  void Run();

  PanelWindowWin32& Window() { return window_; }

 private:
  PanelWindowWin32::Events WindowEvents();
  void OnClicked(std::size_t index);
  void OnUserSelected(std::size_t index);
  void CloseWindow();

  SettingsFile settings_;
  TimerFactoryWin32 timers_;
  MainThreadWin32 mainThread_;
  PanelWindowWin32 window_;
  DropDownListViewWin32 typeBox_;
  DropDownListViewWin32 portBox_;
  HexPathEditViewWin32 hexPath_;
  StatusAnimationWin32 status_;
  ModeButtonsViewWin32 modeButtons_;
  Program program_;
  CloseInTurnWin32 closeInTurn_;
};

}  // namespace quillbrook
