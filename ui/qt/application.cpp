// application.cpp: owns every part of the running program and orders its start and its end.
#include "ui/qt/application.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <unistd.h>

#include "flash/avrdude_launcher.h"
#include "flash/flash_state.h"
#include "ports/port_holders.h"
#include "ports/serial_port_source.h"
#include "ports/serial_port_touch.h"
#include "settings/settings_location.h"
#include "settings/settings_places.h"
#include "settings/window_position.h"
#include "ui/qt/drop_down_list.h"
#include "ui/qt/hex_path_edit.h"
#include "ui/qt/image_button.h"
#include "ui/qt/qt_platform_choice.h"
#include "ui/qt/status_picture.h"
#include "watch/directory_watcher.h"

namespace quillbrook {

namespace {

// The program that runs avrdude for us: the small runner beside ours, which starts in a
// millisecond, else our own program, which knows the same private modes but loads Qt first.
std::string RunnerProgram() {
  // An empty ProgramDirectory would leave a bare name resolved against the working directory, so
  // the runner beside us is taken only when that directory is known and access grants execute
  // permission.
  const std::string beside = ProgramDirectory() + "quillbrook-runner";
  if (!ProgramDirectory().empty() && ::access(beside.c_str(), X_OK) == 0) {
    return beside;
  }
  return ProgramFile();
}

// QFile::encodeName turns each dropped path into the local file-name encoding, keeping the order,
// so the core gets byte paths the system can open.
std::vector<std::string> LocalPaths(const QStringList& paths) {
  std::vector<std::string> local;
  local.reserve(static_cast<std::size_t>(paths.size()));
  for (const QString& path : paths) {
    local.push_back(QFile::encodeName(path).toStdString());
  }
  return local;
}

}  // namespace

// Members are built in their declaration order, so the view wrappers can take references into
// window_ and program_ receives them all; the lambdas capturing `this` run only later, once
// construction has finished.
Application::Application(const std::string& settingsPath, PanelClaim& claim)
    : settings_(settingsPath),
      window_(timers_),
      typeBox_(*window_.typeBox()),
      portBox_(*window_.portBox()),
      hexPath_(*window_.hexPathEdit()),
      status_(window_, timers_),
      modeButtons_(window_),
      program_(
          settings_,
          ProgramViews{typeBox_, portBox_, hexPath_, status_, modeButtons_,
                       [this] { window_.ExpandWindow(); }, [this] { window_.StartCollapseTimer(); },
                       [this] { window_.ApplyOverlay(); },
                       [](const std::string& path) {
                         // decodeName reverses the local encoding of the path; openUrl's result
                         // tells the core whether the file could be opened.
                         return QDesktopServices::openUrl(
                             QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
                       }},
          ProgramPlatform{timers_, mainThread_,
                          [this](DirectoryWatcher::ChangeHandler onChange) {
                            return CreateDirectoryWatcher(mainThread_, std::move(onChange));
                          },
                          [](LaunchEvents events) {
                            return CreateAvrdudeLauncher(
                                ReadLaunchEnvironment(ProgramDirectory(), RunnerProgram()),
                                std::move(events));
                          },
                          CreateSerialPortSource(), CreatePortHolders(),
                          [this](std::function<void()> onChange) {
                            return CreateSerialPortMonitor(mainThread_, std::move(onChange));
                          },
                          CreateSerialPortSource(), &TouchAt1200Baud}),
      closeInTurn_(window_, [this](std::function<void()> close) {
        // Each close of the window is handed to program_.DeferClose, so a close waits its turn
        // like any other reaction.
        return program_.DeferClose(std::move(close));
      }) {
  QApplication::setWindowIcon(window_.windowIcon());
  ConnectWindowEvents();
  // A request from a later start waits in RunInTurn like any user action, so it never interrupts a
  // run with log.
  QObject::connect(&claim, &PanelClaim::comeForwardRequested,
                   [this] { program_.RunInTurn([this] { ComeForward(); }); });
}

void Application::ConnectWindowEvents() {
  // During a run with log, what the user does waits for its end, a close request too; the user
  // who wants out at once closes the log's terminal.
  window_.SetReactionTurn(
      [this](std::function<void()> reaction) { program_.RunInTurn(std::move(reaction)); });
  // closeSignals_ is the last member built, so its signal can reach closeInTurn_ only once
  // closeInTurn_ exists.
  QObject::connect(&closeSignals_, &CloseSignals::closeRequested,
                   [this] { closeInTurn_.CloseAtOnce(); });
  QObject::connect(&window_, &MainWindow::closing, [this] {
    // The position is saved as the window closes; shownOnce tells SaveWindowPosition whether
    // ShowFirstTime has run.
    SaveWindowPosition(settings_, window_.shownOnce(), window_.outerRect());
  });
  QObject::connect(window_.typeBox(), &DropDownList::userSelected,
                   [this] { program_.OnTypeChosen(); });
  QObject::connect(window_.portBox(), &DropDownList::userSelected,
                   [this] { program_.OnPortChosen(); });
  QObject::connect(window_.hexPathEdit(), &HexPathEdit::echoedTextChanged,
                   [this](const QString& text) { program_.OnHexPathEdited(text.toStdString()); });
  QObject::connect(&window_, &MainWindow::filesDropped, [this](const QStringList& paths) {
    program_.OnFilesDropped(LocalPaths(paths));
  });
  QObject::connect(window_.statusPicture(), &StatusPicture::clicked,
                   [this] { program_.OnStatusPictureClicked(); });
  QObject::connect(window_.addTypeButton(), &ImageButton::clicked,
                   [this] { program_.OnAddTypeClicked(); });
  QObject::connect(window_.rescanPortsButton(), &ImageButton::clicked,
                   [this] { program_.OnRescanPortsClicked(); });
  const std::pair<ImageButton*, ModeButton> modeButtons[] = {
      {window_.autoFlashButton(), ModeButton::kAutoFlash},
      {window_.manualFlashButton(), ModeButton::kManualFlash},
      {window_.logShownButton(), ModeButton::kLogShown},
      {window_.noLogButton(), ModeButton::kNoLog},
  };
  for (const auto& [button, mode] : modeButtons) {
    // The init-capture copies each structured binding's value into its own lambda, so each button
    // reports its own mode.
    QObject::connect(button, &ImageButton::clicked,
                     [this, mode = mode] { program_.OnModeButtonClicked(mode); });
  }
}

void Application::ComeForward() {
  // Started again by a user who lost it among the windows: shown, on top, with every control.
  window_.showNormal();
  window_.raise();
  window_.activateWindow();
  window_.ExpandWindow();
}

void Application::Run() {
  // StartUp runs before the window is shown, so the first paint already shows the first state; the
  // hint replaces that state's text.
  program_.StartUp();
  if (!PlatformKeepsWindowsOnTop(QGuiApplication::platformName().toStdString())) {
    // Said once, with the first state: a user who finds the panel behind the editor knows why.
    status_.SetStatusHint(FlashStateText(FlashState::kNoChanges) +
                          " - this desktop does not let the panel stay on top");
  }
  ShowFirstTime();
  // exec blocks until the event loop quits, which happens once the window has closed.
  QApplication::exec();
}

void Application::ShowFirstTime() {
  // The saved rect is applied before show, with the current outer rect as the fallback, so the
  // window first appears where it was; markShownOnce comes after show.
  window_.ApplySavedRect(LoadWindowPosition(settings_, window_.outerRect()));
  window_.show();
  window_.markShownOnce();
}

}  // namespace quillbrook
