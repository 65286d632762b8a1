// message_pump.cpp: runs the test thread's window messages, as the program's message loop would.
#include "tests/ui/win32/message_pump.h"

#include <windows.h>

namespace quillbrook::testing {

// Removes and dispatches queued messages until PeekMessageW finds none, so messages posted by
// dispatched handlers are handled in the same call.
void PumpPendingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpPendingMessages();
    if (done()) {
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return done();
    }
    // Blocks until any input reaches this thread's queue or the time left runs out; with no
    // handles, only the queue wakes it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
  }
}

}  // namespace quillbrook::testing
