// program.cpp: every part of the core, created in a fixed order and wired to the window's events.
#include "app/program.h"

#include <functional>
#include <utility>

#include "app/start_up.h"
#include "settings/setting_keys.h"

namespace quillbrook {

Program::Program(SettingsFile& settings, ProgramViews views, ProgramPlatform platform)
    : views_(std::move(views)),
      mainThread_(platform.mainThread),
      gatedTimers_(platform.timers, gate_),
      alive_(std::make_shared<bool>(true)),
      hexWatch_(GatedWatchers(platform.createWatcher),
                std::bind_front(&Program::OnHexFileChanged, this)),
      boardTypes_(settings, views_.typeBox, views_.portBox, views_.hexPath,
                  std::bind_front(&Program::RestartHexWatch, this), views_.openInDesktop),
      ports_(views_.portBox, std::move(platform.portSource), std::move(platform.portHolders),
             std::bind_front(&Program::RememberedPort, this),
             std::bind_front(&Program::RememberPort, this)),
      hexPathReactions_(views_.hexPath, std::bind_front(&Program::WriteHexPath, this),
                        std::bind_front(&Program::RestartHexWatch, this), views_.expandWindow),
      modes_(settings, views_.modeButtons),
      flashInputs_(boardTypes_, views_.portBox, views_.hexPath, modes_),
      portUse_(ports_),
      boardReset_(platform.resetPortSource
                      ? std::make_unique<PortBoardReset>(std::move(platform.resetPortSource),
                                                         gatedTimers_, platform.touchPort)
                      : nullptr),
      statusDisplay_(gatedTimers_, views_.status),
      launcher_(
          platform.createLauncher(LaunchEvents{std::bind_front(&Program::PostErrorOutput, this),
                                               std::bind_front(&Program::PostRunEnd, this)})),
      sequencer_(std::make_unique<FlashSequencer>(
          gatedTimers_, platform.timers, *launcher_, flashInputs_, &portUse_, boardReset_.get(),
          FlowHold{std::bind_front(&Program::HoldFlows, this),
                   std::bind_front(&Program::ReleaseFlows, this)})),
      settingsReload_(
          GatedWatchers(platform.createWatcher), gatedTimers_, settings.path(),
          SettingsReload::Steps{std::bind_front(&BoardTypes::LoadTypeList, &boardTypes_),
                                std::bind_front(&PortList::RescanPorts, &ports_),
                                std::bind_front(&BoardTypes::LoadHexPath, &boardTypes_)}),
      portMonitor_(platform.createPortMonitor ? platform.createPortMonitor(std::bind_front(
                                                    &Program::OnSerialPortsChanged, this))
                                              : nullptr) {
  sequencer_->AddListener(statusDisplay_);
  sequencer_->AddListener(portUse_);
  if (boardReset_) {
    boardReset_->SetPolling(portMonitor_ == nullptr);
  }
}

Program::~Program() {
  *alive_ = false;
}

void Program::OnHexFileChanged() {
  sequencer_->OnHexChanged();
}

void Program::RestartHexWatch(const std::string& path) {
  hexWatch_.RestartHexWatch(path);
}

std::string Program::RememberedPort() {
  return boardTypes_.ReadTypeSetting(keys::kPort.key);
}

bool Program::RememberPort(const std::string& port) {
  return boardTypes_.WriteTypeSetting(keys::kPort.key, port);
}

bool Program::WriteHexPath(const std::string& path) {
  return boardTypes_.WriteTypeSetting(keys::kHexFilePath.key, path);
}

void Program::HoldFlows() {
  gate_.Hold();
}

void Program::ReleaseFlows() {
  gate_.Release();
}

void Program::PostErrorOutput(RunId run, std::string chunk) {
  mainThread_.Post([this, alive = alive_, run, chunk = std::move(chunk)] {
    if (*alive) {
      sequencer_->OnErrorOutputArrived(run, chunk);
    }
  });
}

void Program::PostRunEnd(RunId run, RunEnd end) {
  mainThread_.Post([this, alive = alive_, run, end = std::move(end)] {
    if (*alive) {
      sequencer_->OnRunEnded(run, end);
    }
  });
}

void Program::OnSerialPortsChanged() {
  gate_.Run([this] {
    ports_.RescanPortsSkippingHeld();
    if (boardReset_) {
      boardReset_->OnPortsChanged();
    }
  });
}

void Program::ShowNoChanges() {
  statusDisplay_.Show(FlashState::kNoChanges);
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
      std::bind_front(&BoardTypes::LoadTypeList, &boardTypes_),
      std::bind_front(&PortList::RescanPorts, &ports_),
      std::bind_front(&Program::ShowNoChanges, this),
      std::bind_front(&BoardTypes::LoadHexPath, &boardTypes_),
      std::bind_front(&FlashModes::ApplyLogModeAtStartUp, &modes_),
      std::bind_front(&FlashModes::ApplyAutoModeAtStartUp, &modes_),
      views_.startCollapseTimer,
      views_.applyOverlay,
      std::bind_front(&SettingsReload::StartSettingsWatch, &settingsReload_),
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
