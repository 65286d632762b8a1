// program.cpp: every part of the core, created in a fixed order and wired to the window's events.
#include "app/program.h"

#include <utility>

#include "app/start_up.h"
#include "settings/setting_keys.h"

namespace quillbrook {

Program::Program(SettingsFile& settings, ProgramViews views, ProgramPlatform platform)
    : views_(std::move(views)),
      mainThread_(platform.mainThread),
      gatedTimers_(platform.timers, gate_),
      alive_(std::make_shared<bool>(true)),
      hexWatch_(GatedWatchers(platform.createWatcher), [this] { sequencer_->OnHexChanged(); }),
      boardTypes_(
          settings, views_.typeBox, views_.portBox, views_.hexPath,
          [this](const std::string& path) { hexWatch_.RestartHexWatch(path); },
          views_.openInDesktop),
      ports_(
          views_.portBox, std::move(platform.portSource), std::move(platform.portHolders),
          [this] { return boardTypes_.ReadTypeSetting(keys::kPort.key); },
          [this](const std::string& port) {
            return boardTypes_.WriteTypeSetting(keys::kPort.key, port);
          },
          [this] { return sequencer_ ? sequencer_->portInUse() : std::string(); }),
      hexPathReactions_(
          views_.hexPath,
          [this](const std::string& path) {
            return boardTypes_.WriteTypeSetting(keys::kHexFilePath.key, path);
          },
          [this](const std::string& path) { hexWatch_.RestartHexWatch(path); },
          views_.expandWindow),
      modes_(settings, views_.modeButtons),
      launcher_(platform.createLauncher(LaunchEvents{
          // The reader thread's events belong to the main thread, where the sequencer lives. They
          // are the run's own, so no hold keeps them back.
          [this, alive = alive_](RunId run, std::string chunk) {
            mainThread_.Post([this, alive, run, chunk = std::move(chunk)] {
              if (*alive) {
                sequencer_->OnErrorOutputArrived(run, chunk);
              }
            });
          },
          [this, alive = alive_](RunId run, RunEnd end) {
            mainThread_.Post([this, alive, run, end] {
              if (*alive) {
                sequencer_->OnRunEnded(run, end);
              }
            });
          }})),
      sequencer_(std::make_unique<FlashSequencer>(
          gatedTimers_, platform.timers, *launcher_, views_.status,
          FlashSources{[this] { return boardTypes_.ReadTypeSetting(keys::kAvrdudeParam.key); },
                       [this] { return views_.portBox.Text(); },
                       [this] { return views_.hexPath.Text(); },
                       [this] { return modes_.autoMode(); }, [this] { return modes_.logMode(); },
                       [this] { return CheckIntelHexFile(views_.hexPath.Text()); },
                       [this](const std::string& port) { return ports_.HolderOf(port); }},
          FlowHold{[this] { gate_.Hold(); }, [this] { gate_.Release(); }})),
      settingsReload_(GatedWatchers(platform.createWatcher), gatedTimers_, settings.path(),
                      SettingsReload::Steps{[this] { boardTypes_.LoadTypeList(); },
                                            [this] { ports_.RescanPorts(); },
                                            [this] { boardTypes_.LoadHexPath(); }}),
      // A device plugged in or pulled out is a rescan like the user's, held as one during a run
      // with log.
      portMonitor_(platform.createPortMonitor ? platform.createPortMonitor([this] {
        gate_.Run([this] { ports_.RescanPortsSkippingHeld(); });
      })
                                              : nullptr) {}

Program::~Program() {
  *alive_ = false;
}

std::function<std::unique_ptr<DirectoryWatcher>(DirectoryWatcher::ChangeHandler)>
Program::GatedWatchers(
    std::function<std::unique_ptr<DirectoryWatcher>(DirectoryWatcher::ChangeHandler)> create) {
  return [this, create = std::move(create)](DirectoryWatcher::ChangeHandler onChange) {
    return create([this, onChange = std::move(onChange)](int action, const std::string& path) {
      gate_.Run([onChange, action, path] { onChange(action, path); });
    });
  };
}

bool Program::Gated(std::function<bool()> reaction) {
  if (gate_.held()) {
    gate_.Run([reaction = std::move(reaction)] { reaction(); });
    return true;
  }
  return reaction();
}

void Program::StartUp() {
  quillbrook::StartUp(StartUpSteps{
      [this] { boardTypes_.LoadTypeList(); },
      [this] { ports_.RescanPorts(); },
      [this] { sequencer_->ShowFlashState(FlashState::kNoChanges); },
      [this] { boardTypes_.LoadHexPath(); },
      [this] { modes_.ApplyLogModeAtStartUp(); },
      [this] { modes_.ApplyAutoModeAtStartUp(); },
      views_.startCollapseTimer,
      views_.applyOverlay,
      [this] { settingsReload_.StartSettingsWatch(); },
  });
}

bool Program::OnTypeChosen() {
  return Gated([this] { return boardTypes_.ChooseType(); });
}

bool Program::OnPortChosen() {
  return Gated([this] { return ports_.SavePort(); });
}

bool Program::OnHexPathEdited(const std::string& text) {
  return Gated([this, text] { return hexPathReactions_.OnUserEdit(text); });
}

void Program::OnFilesDropped(const std::vector<std::string>& paths) {
  gate_.Run([this, paths] { hexPathReactions_.OnFilesDropped(paths); });
}

void Program::OnStatusPictureClicked() {
  gate_.Run([this] { sequencer_->RequestFlash(); });
}

bool Program::OnAddTypeClicked() {
  return Gated([this] { return boardTypes_.OpenSettingsFile(); });
}

void Program::OnRescanPortsClicked() {
  gate_.Run([this] { ports_.RescanPortsSkippingHeld(); });
}

bool Program::OnModeButtonClicked(ModeButton button) {
  return Gated([this, button] {
    switch (button) {
      case ModeButton::kAutoFlash:
        return modes_.SetAutoMode(0);
      case ModeButton::kManualFlash:
        return modes_.SetAutoMode(1);
      case ModeButton::kLogShown:
        return modes_.SetLogMode(0);
      case ModeButton::kNoLog:
        return modes_.SetLogMode(1);
    }
    return false;
  });
}

void Program::RunInTurn(std::function<void()> reaction) {
  gate_.Run(std::move(reaction));
}

bool Program::DeferClose(std::function<void()> close) {
  if (!gate_.held()) {
    return false;
  }
  gate_.Run([this, close = std::move(close)] {
    close();
    // The program ends here: what the user did after asking to close is moot, and waits with the
    // gate held until it is dropped with the program. Held only now, so that the window's second
    // look at the close request lets it through.
    gate_.Hold();
  });
  return true;
}

}  // namespace quillbrook
