// main.cpp: the entry point: the information box, or the program's whole run.
#include <QApplication>
#include <QMessageBox>

#include "app/application.h"
#include "app/close_signals.h"
#include "app/command_line.h"
#include "flash/log_runner_posix.h"

#include <optional>

int main(int argc, char* argv[]) {
  // The private modes that run avrdude for a panel: no window, no Qt, no settings.
  if (const std::optional<int> status = quillbrook::RunPrivateMode(argc, argv)) {
    return *status;
  }
  // Before Qt starts any thread of its own.
  quillbrook::BlockCloseSignals();
  const bool infoBox = quillbrook::AsksForInfoBox(argc, argv);
  QApplication qtApp(argc, argv);
  if (infoBox) {
    // Nothing else exists on this path: no window, no settings read or written.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillbrook Info"),
                    QStringLiteral("Made with Qt."), QMessageBox::Ok);
    box.exec();
    return 0;
  }
  {
    quillbrook::Application application;
    application.Run();
  }
  return 0;
}
