// application.h: owns every part of the running program and orders its start and its end.
#pragma once

#include <string>

#include "app/program.h"
#include "settings/settings_file.h"
#include "ui/qt/close_in_turn.h"
#include "ui/qt/close_signals.h"
#include "ui/qt/drop_down_list_view.h"
#include "ui/qt/hex_path_edit_view.h"
#include "ui/qt/main_window.h"
#include "ui/qt/mode_buttons_widget_view.h"
#include "ui/qt/panel_claim.h"
#include "ui/qt/qt_main_thread.h"
#include "ui/qt/qt_timer_factory.h"
#include "ui/qt/status_animation.h"

namespace quillbrook {

// Parts are members in the order of their creation, so that they are destroyed in reverse: the
// core (its watches, timers and a hidden avrdude run) goes before the window it reports to.
class Application {
 public:
  // claim: this panel's claim on the settings file at settingsPath; must outlive the application.
  Application(const std::string& settingsPath, PanelClaim& claim);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the start-up sequence, shows the window and the event loop until the window has closed.
  void Run();

 private:
  void ConnectWindowEvents();
  void ComeForward();
  void ShowFirstTime();

  SettingsFile settings_;
  QtTimerFactory timers_;
  QtMainThread mainThread_;
  MainWindow window_;
  DropDownListView typeBox_;
  DropDownListView portBox_;
  HexPathEditView hexPath_;
  StatusAnimation status_;
  ModeButtonsWidgetView modeButtons_;
  Program program_;
  CloseInTurn closeInTurn_;
  CloseSignals closeSignals_;
};

}  // namespace quillbrook
