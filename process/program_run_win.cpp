// program_run_win.cpp: the run's thread: WaitForMultipleObjects over the process, overlapped pipe
// reads and a wake-up event.
#include "process/program_run_win.h"

#include <array>
#include <optional>
#include <string_view>

#include "process/pipe_win.h"

namespace quillbrook {

namespace {

// The exit code of what we kill. Never reported: we kill only runs that we end, whose end is not
// reported, and what a run left behind after its own end.
constexpr UINT kKilledExitCode = 1;

constexpr DWORD kEndWaitMs = 5000;

UniqueHandle ManualResetEvent() {
  return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

// Keeps one overlapped read going on a pipe; its event is signalled once the read is done.
class PipeReader {
 public:
  PipeReader(HANDLE pipe, HANDLE done) : pipe_(pipe), done_(done), ended_(pipe == nullptr) {}
  // The read may still write into the buffer and the OVERLAPPED: it is cancelled and awaited first.
  ~PipeReader() {
    if (pending_) {
      ::CancelIoEx(pipe_, &overlapped_);
      DWORD count = 0;
      ::GetOverlappedResult(pipe_, &overlapped_, &count, TRUE);
    }
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  bool open() const { return !ended_; }
  HANDLE done() const { return done_; }

  void Begin() {
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = done_;
    // Done at once or later, the event is signalled either way and Finish takes the result.
    if (::ReadFile(pipe_, buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr,
                   &overlapped_) ||
        ::GetLastError() == ERROR_IO_PENDING) {
      pending_ = true;
    } else {
      ended_ = true;  // ERROR_BROKEN_PIPE: every writer has closed its end
    }
  }

  // What the read that is done gave: 1 to kChunkSize bytes, or none when the pipe has ended (or a
  // writer wrote zero bytes, which a pipe passes on as a read of none).
  std::string_view Finish() {
    pending_ = false;
    DWORD count = 0;
    if (!::GetOverlappedResult(pipe_, &overlapped_, &count, FALSE)) {
      ended_ = true;
      return {};
    }
    return std::string_view(buffer_.data(), count);
  }

 private:
  const HANDLE pipe_;
  const HANDLE done_;
  bool ended_;
  bool pending_ = false;
  OVERLAPPED overlapped_{};
  std::array<char, WindowsProgramRun::kChunkSize> buffer_;
};

}  // namespace

WindowsProgramRun::WindowsProgramRun(ErrorOutputHandler onErrorOutput, EndHandler onEnded)
    : follower_(std::move(onErrorOutput), std::move(onEnded)) {}

std::unique_ptr<WindowsProgramRun> WindowsProgramRun::Start(
    const std::string& program, const std::vector<std::string>& arguments, ProcessWindow window,
    ErrorOutputHandler onErrorOutput, EndHandler onEnded) {
  std::unique_ptr<WindowsProgramRun> run(
      new WindowsProgramRun(std::move(onErrorOutput), std::move(onEnded)));
  run->wake_ = ManualResetEvent();
  if (!run->wake_.valid()) {
    return nullptr;
  }
  ProcessStartOptions options;
  options.window = window;
  // The child's ends are closed when this function returns: our copies would keep its output from
  // ever ending.
  std::optional<InputPipe> input;
  std::optional<OutputPipe> output;
  std::optional<OutputPipe> error;
  if (window == ProcessWindow::kHidden) {
    input = OpenInputPipe();
    output = OpenOutputPipe();
    error = OpenOutputPipe();
    run->standardOutputRead_ = ManualResetEvent();
    run->errorOutputRead_ = ManualResetEvent();
    if (!input || !output || !error || !run->standardOutputRead_.valid() ||
        !run->errorOutputRead_.valid()) {
      return nullptr;
    }
    options.standardInput = input->childReadEnd.get();
    options.standardOutput = output->childWriteEnd.get();
    options.standardError = error->childWriteEnd.get();
    run->standardInput_ = std::move(input->writeEnd);
    run->standardOutput_ = std::move(output->readEnd);
    run->errorOutput_ = std::move(error->readEnd);
  }
  std::optional<StartedProcess> started = StartProcessInJob(program, arguments, options);
  if (!started) {
    return nullptr;
  }
  // From here on the destructor kills the job if anything below fails.
  run->job_ = std::move(started->job);
  run->process_ = std::move(started->process);
  if (!run->follower_.Start([followed = run.get()] { followed->Follow(); })) {
    return nullptr;
  }
  return run;
}

WindowsProgramRun::~WindowsProgramRun() {
  // Everything in the job goes, even what avrdude left running.
  follower_.Stop(
      [this] {
        if (job_.valid()) {
          ::TerminateJobObject(job_.get(), kKilledExitCode);
        }
      },
      [this] { ::SetEvent(wake_.get()); });
  // Termination goes on after TerminateJobObject returns; the next avrdude could not open the port
  // while this one holds it. A process stuck in a driver call ends only when the call returns,
  // which the caller does not wait for beyond kEndWaitMs.
  if (process_.valid()) {
    ::WaitForSingleObject(process_.get(), kEndWaitMs);
  }
}

std::optional<std::uint64_t> WindowsProgramRun::BytesMoved() const {
  IO_COUNTERS counters{};
  if (!process_.valid() || !::GetProcessIoCounters(process_.get(), &counters)) {
    return std::nullopt;
  }
  return counters.ReadTransferCount + counters.WriteTransferCount;
}

void WindowsProgramRun::Follow() {
  PipeReader errorOutput(errorOutput_.get(), errorOutputRead_.get());
  PipeReader standardOutput(standardOutput_.get(), standardOutputRead_.get());
  if (errorOutput.open()) {
    errorOutput.Begin();
  }
  if (standardOutput.open()) {
    standardOutput.Begin();
  }
  bool exited = false;
  while (errorOutput.open() || standardOutput.open() || !exited) {
    // The first signalled handle in the list is the one returned: the wake-up goes before all.
    std::array<HANDLE, 4> waited{};
    DWORD count = 0;
    waited[count++] = wake_.get();
    if (errorOutput.open()) {
      waited[count++] = errorOutput.done();
    }
    if (standardOutput.open()) {
      waited[count++] = standardOutput.done();
    }
    if (!exited) {
      waited[count++] = process_.get();
    }
    const DWORD ready = ::WaitForMultipleObjects(count, waited.data(), FALSE, INFINITE);
    if (ready >= WAIT_OBJECT_0 + count) {
      // Only invalid handles get here; the run is cleaned up when it is ended.
      return;
    }
    const HANDLE signalled = waited[ready - WAIT_OBJECT_0];
    if (signalled == wake_.get()) {
      return;
    }
    if (signalled == errorOutput.done()) {
      const std::string_view chunk = errorOutput.Finish();
      if (!chunk.empty()) {
        follower_.ReportErrorOutput(std::string(chunk));
      }
      if (errorOutput.open()) {
        errorOutput.Begin();
      }
    } else if (signalled == standardOutput.done()) {
      // Drained only so that avrdude never blocks on a full pipe; nobody reads its output.
      standardOutput.Finish();
      if (standardOutput.open()) {
        standardOutput.Begin();
      }
    } else {
      // Whatever avrdude left running would hold the port past its end, and the pipes open.
      exited = true;
      ::TerminateJobObject(job_.get(), kKilledExitCode);
    }
  }
  // Both pipes are at their end and the process has exited: every chunk has been handed over.
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process_.get(), &exitCode);
  // An NTSTATUS such as 0xC0000005 (a crash) reads as a negative number.
  follower_.ReportEnd(RunEnd::Exited(static_cast<int>(exitCode)));
}

}  // namespace quillbrook
