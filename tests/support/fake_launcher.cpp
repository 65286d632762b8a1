// fake_launcher.cpp: an avrdude launcher that starts nothing, records launches, raises events.
#include "tests/support/fake_launcher.h"

#include <thread>

namespace quillbrook::testing {

LaunchResult FakeAvrdudeLauncher::LaunchWithLog(const std::vector<std::string>& arguments,
                                                RunId run) {
  return Record(Kind::kWithLog, arguments, run);
}

LaunchResult FakeAvrdudeLauncher::LaunchWithoutLog(const std::vector<std::string>& arguments,
                                                   RunId run) {
  return Record(Kind::kWithoutLog, arguments, run);
}

LaunchResult FakeAvrdudeLauncher::Record(Kind kind, const std::vector<std::string>& arguments,
                                         RunId run) {
  launches_.push_back(Launch{kind, arguments, now_()});
  EndRun();
  if (result == LaunchResult::kStarted) {
    currentRun_ = run;
  }
  return result;
}

void FakeAvrdudeLauncher::EndRun() {
  if (currentRun_ != 0) {
    ++endedRuns_;
    currentRun_ = 0;
  }
}

std::optional<std::uint64_t> FakeAvrdudeLauncher::RunBytesMoved() {
  if (currentRun_ == 0 || !bytesMoved) {
    return std::nullopt;
  }
  return bytesMoved();
}

void FakeAvrdudeLauncher::EmitErrorOutputFromReaderThread(const std::string& chunk) {
  std::thread reader([this, run = currentRun_, chunk] {
    if (events_.errorOutputArrived) {
      events_.errorOutputArrived(run, chunk);
    }
  });
  reader.join();
}

void FakeAvrdudeLauncher::EmitRunEndFromReaderThread(RunEnd end) {
  const RunId run = currentRun_;
  currentRun_ = 0;
  std::thread reader([this, run, end] {
    if (events_.runEnded) {
      events_.runEnded(run, end);
    }
  });
  reader.join();
}

void PrintTo(const FakeAvrdudeLauncher::Launch& launch, std::ostream* out) {
  *out << "{" << (launch.kind == FakeAvrdudeLauncher::Kind::kWithLog ? "with log" : "without log")
       << ",";
  for (const std::string& argument : launch.arguments) {
    *out << " \"" << argument << "\"";
  }
  *out << ", " << launch.at.count() << " ms}";
}

}  // namespace quillbrook::testing
