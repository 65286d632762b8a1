// message_pump.h: runs the test thread's window messages, as the program's message loop would.
#pragma once

#include <chrono>
#include <functional>

namespace quillbrook::testing {

// Dispatches the messages already queued for this thread, those they cause included.
void PumpPendingMessages();

// Dispatches messages as they arrive until done() holds (checked first and after each batch) or
// timeout has passed; waits for messages, never sleeps. Returns done().
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace quillbrook::testing
