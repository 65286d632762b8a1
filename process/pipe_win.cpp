// pipe_win.cpp: a named pipe for each output stream, since anonymous pipes cannot be read with
// OVERLAPPED; an anonymous one for the input, which we never read or write.
#include "process/pipe_win.h"

#include <atomic>
#include <string>

namespace quillbrook {

namespace {

// Big enough for avrdude's progress lines to pass without it waiting for the reader.
constexpr DWORD kPipeBuffer = 64 * 1024;

// Ours alone: the process id and a count keep it from any other pipe of ours, and
// FILE_FLAG_FIRST_PIPE_INSTANCE makes creating it fail, rather than join, should any other
// process have taken the name.
std::wstring UniquePipeName() {
  static std::atomic<unsigned long> count{0};
  return L"\\\\.\\pipe\\quillbrook-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(count.fetch_add(1));
}

SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof(attributes);
  attributes.bInheritHandle = TRUE;
  return attributes;
}

}  // namespace

std::optional<OutputPipe> OpenOutputPipe() {
  const std::wstring name = UniquePipeName();
  // One instance, so that once the child's end is connected nobody else can connect.
  UniqueHandle readEnd(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
      kPipeBuffer, 0, nullptr));
  if (!readEnd.valid()) {
    return std::nullopt;
  }
  SECURITY_ATTRIBUTES inheritable = Inheritable();
  UniqueHandle writeEnd(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!writeEnd.valid()) {
    return std::nullopt;
  }
  return OutputPipe{std::move(readEnd), std::move(writeEnd)};
}

std::optional<InputPipe> OpenInputPipe() {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  SECURITY_ATTRIBUTES inheritable = Inheritable();
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    return std::nullopt;
  }
  InputPipe pipe{UniqueHandle(readEnd), UniqueHandle(writeEnd)};
  if (!::SetHandleInformation(pipe.writeEnd.get(), HANDLE_FLAG_INHERIT, 0)) {
    return std::nullopt;
  }
  return pipe;
}

}  // namespace quillbrook
