// main.cpp: the entry point: help and version, the information box, or the program's whole run.
#include <QApplication>
#include <QMessageBox>

#include "app/program_options.h"
#include "process/log_runner_linux.h"
#include "settings/settings_location.h"
#include "ui/qt/application.h"
#include "ui/qt/close_signals.h"
#include "ui/qt/font_preload.h"
#include "ui/qt/panel_claim.h"
#include "ui/qt/qt_platform_choice.h"
#include "ui/qt/qt_start_guard.h"

#include <malloc.h>

// Plain stdio for the few messages: <iostream> would set up the standard streams and their
// locale at every start, a few hundred kilobytes of the C++ library paged in for nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

int main(int argc, char* argv[]) {
  // Every thread allocates from the one heap. The C library would give each thread that allocates
  // an arena of its own, and the font thread's would keep fontconfig's scratch memory, freed but
  // never reused by the main thread (about 150 KB of the resident memory). Our threads allocate
  // rarely, so sharing the heap's lock costs nothing; should the setting be refused, each thread
  // keeps its own arena, which only costs that memory.
  static_cast<void>(::mallopt(M_ARENA_MAX, 1));
  // The private modes that run avrdude for a panel: no window, no Qt, no settings.
  if (const std::optional<int> status = quillbrook::RunPrivateMode(argc, argv)) {
    return *status;
  }
  using Kind = quillbrook::CommandLineRequest::Kind;
  const quillbrook::CommandLineRequest request = quillbrook::ReadCommandLine(argc, argv);
  const std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("quillbrook");
  switch (request.kind) {
    case Kind::kHelp:
      std::fputs(quillbrook::UsageText(program).c_str(), stdout);
      return 0;
    case Kind::kVersion:
      std::fputs("quillbrook " QUILLBROOK_VERSION "\n", stdout);
      return 0;
    case Kind::kStart:
    case Kind::kInfoBox:
      break;
  }
  for (const std::string& option : request.ignoredOptions) {
    std::fputs(quillbrook::IgnoredOptionLine(program, option).c_str(), stderr);
  }
  // Before Qt starts any thread of its own.
  quillbrook::BlockCloseSignals();
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
  };
  const std::optional<std::string> platform =
      quillbrook::ChooseQtPlatform({variable("WAYLAND_DISPLAY"), variable("DISPLAY"),
                                    variable("QT_QPA_PLATFORM"), request.choosesPlatform});
  if (platform) {
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
  }
  quillbrook::FontPreload fonts;
  std::optional<quillbrook::QtStartGuard> guard(std::in_place, program);
  QApplication qtApp(argc, argv);
  guard.reset();
  fonts.Wait();
  if (platform) {
    // The terminal of the log and whatever else the panel starts choose their own.
    ::unsetenv("QT_QPA_PLATFORM");
  }
  if (request.kind == Kind::kInfoBox) {
    // Nothing else exists on this path: no window, no settings read or written.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillbrook Info"),
                    QStringLiteral("Made with Qt."), QMessageBox::Ok);
    box.exec();
    return 0;
  }
  const std::string settingsPath = quillbrook::ChooseSettingsPath();
  const std::unique_ptr<quillbrook::PanelClaim> claim = quillbrook::PanelClaim::Claim(settingsPath);
  if (!claim) {
    return 0;  // the panel already running on this settings file came forward instead
  }
  {
    quillbrook::Application application(settingsPath, *claim);
    application.Run();
  }
  return 0;
}
