// program.h: every part of the core, created in a fixed order and wired to the window's events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/flow_gate.h"
#include "app/port_board_reset.h"
#include "app/port_use_link.h"
#include "app/window_flash_inputs.h"
#include "base/choice_list_view.h"
#include "base/main_thread.h"
#include "base/one_shot_timer.h"
#include "flash/avrdude_launcher.h"
#include "flash/flash_modes.h"
#include "flash/flash_sequencer.h"
#include "flash/flash_state.h"
#include "flash/flash_status_display.h"
#include "ports/port_list.h"
#include "settings/board_types.h"
#include "settings/settings_file.h"
#include "settings/settings_reload.h"
#include "watch/directory_watcher.h"
#include "watch/hex_path_reactions.h"
#include "watch/hex_path_view.h"
#include "watch/hex_watch.h"

namespace quillbrook {

// What the window offers the core. Everything here outlives the Program.
struct ProgramViews {
  ChoiceListView& typeBox;
  ChoiceListView& portBox;
  HexPathView& hexPath;
  StatusIndicatorView& status;
  ModeButtonsView& modeButtons;
  std::function<void()> expandWindow;
  std::function<void()> startCollapseTimer;
  std::function<void()> applyOverlay;
  std::function<bool(const std::string& path)> openInDesktop;
};

// The platform's facilities, real in the program and fake in the tests.
struct ProgramPlatform {
  TimerFactory& timers;
  MainThread& mainThread;
  std::function<std::unique_ptr<DirectoryWatcher>(DirectoryWatcher::ChangeHandler)> createWatcher;
  std::function<std::unique_ptr<AvrdudeLauncher>(LaunchEvents)> createLauncher;
  std::unique_ptr<SerialPortSource> portSource;
  std::unique_ptr<PortHolders> portHolders;
  // Null, or a monitor that returns null: the port list follows only rescans.
  std::function<std::unique_ptr<SerialPortMonitor>(std::function<void()> onChange)>
      createPortMonitor;
  // The ports a native-USB board's reset compares (null: such a board cannot be flashed), and the
  // touch that resets it.
  std::unique_ptr<SerialPortSource> resetPortSource;
  PortBoardReset::TouchPort touchPort;
};

// The parts are members in the order of their creation and so are destroyed in reverse: the
// port monitor and the settings watch first, then the flash timers and a hidden avrdude run, the
// HEX watch last. Each part reaches another through a named member function below or a small
// interface (what a flash reads, who uses a port), never through the part that created it.
class Program {
 public:
  Program(SettingsFile& settings, ProgramViews views, ProgramPlatform platform);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Fills the window from the settings file before its first show; writes nothing.
  void StartUp();

  // The window's events: only the user's gestures raise them. Those that write the settings file
  // return false when the write failed; the program shows nothing either way. While a run with
  // log goes on they wait, and return true.
  bool OnTypeChosen();
  bool OnPortChosen();
  bool OnHexPathEdited(const std::string& text);
  void OnFilesDropped(const std::vector<std::string>& paths);
  void OnStatusPictureClicked();
  // False when the settings file could neither be created nor handed to the desktop.
  bool OnAddTypeClicked();
  void OnRescanPortsClicked();
  bool OnModeButtonClicked(ModeButton button);

  // A reaction of the window's own (its options button, a drop, a call to come forward): runs now,
  // or after the run with log that goes on, in order with everything else that waited.
  void RunInTurn(std::function<void()> reaction);
  // A close request from the window or the desktop. While a run with log goes on, `close` waits
  // for its end like every other reaction, and the result is true: the user who wants out at once
  // closes the log's terminal, which ends avrdude. Nothing that came after the request runs any
  // more. Otherwise the result is false, `close` is dropped and the caller closes at once; a run
  // without log ends with the program.
  bool DeferClose(std::function<void()> close);

  // For the tests: what the parts hold.
  const HexWatch& hexWatch() const { return hexWatch_; }
  const FlashModes& modes() const { return modes_; }
  const FlashSequencer& sequencer() const { return *sequencer_; }

 private:
  // What the parts ask of each other.
  void OnHexFileChanged();
  void RestartHexWatch(const std::string& path);
  std::string RememberedPort();
  bool RememberPort(const std::string& port);
  bool WriteHexPath(const std::string& path);
  void HoldFlows();
  void ReleaseFlows();
  // The reader thread's events belong to the main thread, where the sequencer lives. They are the
  // run's own, so no hold keeps them back.
  void PostErrorOutput(RunId run, std::string chunk);
  void PostRunEnd(RunId run, RunEnd end);
  // A device plugged in or pulled out: a rescan like the user's, held as one during a run with log.
  void OnSerialPortsChanged();
  void ShowNoChanges();

  // A watcher of the platform whose changes enter through the gate.
  std::function<std::unique_ptr<DirectoryWatcher>(DirectoryWatcher::ChangeHandler)> GatedWatchers(
      std::function<std::unique_ptr<DirectoryWatcher>(DirectoryWatcher::ChangeHandler)> create);
  // Runs a gesture's reaction through the gate; true while it waits.
  bool Gated(std::function<bool()> reaction);

  ProgramViews views_;
  MainThread& mainThread_;
  FlowGate gate_;
  GatedTimerFactory gatedTimers_;
  // Set false first thing in the destructor: a chunk of avrdude's output handed over by the reader
  // thread may still be queued for the main thread after the sequencer is gone.
  std::shared_ptr<bool> alive_;

  HexWatch hexWatch_;
  BoardTypes boardTypes_;
  PortList ports_;
  HexPathReactions hexPathReactions_;
  FlashModes modes_;
  WindowFlashInputs flashInputs_;
  PortUseLink portUse_;
  std::unique_ptr<PortBoardReset> boardReset_;
  FlashStatusDisplay statusDisplay_;
  std::unique_ptr<AvrdudeLauncher> launcher_;
  std::unique_ptr<FlashSequencer> sequencer_;
  SettingsReload settingsReload_;
  std::unique_ptr<SerialPortMonitor> portMonitor_;
};

}  // namespace quillbrook
