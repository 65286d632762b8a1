// qt_start_guard.cpp: a window system Qt cannot reach ends the program with one plain line, not an
// abort.
#include "ui/qt/qt_start_guard.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbrook {

namespace {

struct HeldMessage {
  QtMsgType type;
  const char* category;  // Qt's category names are string literals
  QString text;
};

// A message handler is a plain function: the guard's state lives here.
struct GuardState {
  std::string program;
  QtMessageHandler previous = nullptr;
  std::mutex mutex;  // Qt's own threads may speak while the application is being built
  std::vector<HeldMessage> held;
};
std::optional<GuardState> state;

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The first non-empty line of Qt's messages, in the order it gave them, is the reason shown.
std::string NoDisplayLine(const std::string& program, const std::string& reasons) {
  std::string_view rest = reasons;
  std::string_view reason;
  while (reason.empty() && !rest.empty()) {
    const auto end = rest.find('\n');
    reason = Trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  std::string line = program + ": no display found";
  if (!reason.empty()) {
    line += " (" + std::string(reason) + ")";
  }
  return line + "\n";
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard lock(state->mutex);
  if (type != QtFatalMsg) {
    state->held.push_back({type, context.category, text});
    return;
  }
  std::string reasons;
  for (const HeldMessage& message : state->held) {
    reasons += message.text.toStdString() + "\n";
  }
  reasons += text.toStdString();
  std::fputs(NoDisplayLine(state->program, reasons).c_str(), stderr);
  // Qt is half built: no destructor or exit handler may run into it.
  std::_Exit(1);
}

}  // namespace

QtStartGuard::QtStartGuard(std::string program) {
  state.emplace();
  state->program = std::move(program);
  state->previous = qInstallMessageHandler(HoldMessage);
}

QtStartGuard::~QtStartGuard() {
  qInstallMessageHandler(state->previous);
  std::vector<HeldMessage> held;
  {
    const std::lock_guard lock(state->mutex);
    held.swap(state->held);
  }
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category);
    qt_message_output(message.type, context, message.text);
  }
}

}  // namespace quillbrook
