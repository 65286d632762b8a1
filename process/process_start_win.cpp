// process_start_win.cpp: CreateProcessW with the command line built from the arguments, the
// inherited handles listed one by one, and the process put into its job before it runs.
#include "process/process_start_win.h"

#include <array>
#include <memory>
#include <string_view>

#include "base/ascii_case.h"
#include "base/wide_text_win.h"
#include "process/command_line.h"

namespace quillbrook {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// CreateProcessW hands a file whose name ends so to cmd.exe, whatever the file holds.
bool GoesToTheCommandShell(std::string_view program) {
  return EndsWithIgnoringCase(program, ".bat") || EndsWithIgnoringCase(program, ".cmd");
}

UniqueHandle CreateKillingJob() {
  UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) {
    return {};
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // A crashing avrdude ends at once instead of waiting in the error report dialog, port held.
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits))) {
    return {};
  }
  return job;
}

// The attribute list that names the only handles a child inherits. Without it a child given
// bInheritHandles inherits every inheritable handle of ours, including those that another thread
// has just made inheritable for a child of its own.
class InheritedHandleList {
 public:
  explicit InheritedHandleList(const std::array<HANDLE, 3>& handles) : handles_(handles) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<char[]>(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      return;
    }
    list_ = list;
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     sizeof(handles_), nullptr, nullptr)) {
      Delete();
    }
  }
  InheritedHandleList(const InheritedHandleList&) = delete;
  InheritedHandleList& operator=(const InheritedHandleList&) = delete;
  ~InheritedHandleList() { Delete(); }

  // Null when the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  void Delete() {
    if (list_ != nullptr) {
      ::DeleteProcThreadAttributeList(list_);
      list_ = nullptr;
    }
  }

  std::array<HANDLE, 3> handles_;  // read by CreateProcessW, so kept until the list goes
  std::unique_ptr<char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

std::optional<StartedProcess> StartProcessInJob(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                const ProcessStartOptions& options) {
  if (GoesToTheCommandShell(program)) {
    return std::nullopt;
  }
  UniqueHandle job = CreateKillingJob();
  if (!job.valid()) {
    return std::nullopt;
  }
  // argv[0] is read by simpler rules (up to the closing quote, backslashes as they are), which
  // give the same for a full path: it holds no quote and does not end in a backslash.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::wstring commandLine = WideFromUtf8(JoinCommandLine(words));
  const std::wstring application = WideFromUtf8(program);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  // Suspended until it is in the job, so that nothing it starts can escape the job.
  DWORD flags = CREATE_SUSPENDED;
  BOOL inheritHandles = FALSE;
  std::optional<InheritedHandleList> inherited;
  if (options.window == ProcessWindow::kHidden) {
    inherited.emplace(std::array<HANDLE, 3>{options.standardInput, options.standardOutput,
                                            options.standardError});
    if (inherited->get() == nullptr) {
      return std::nullopt;
    }
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = options.standardInput;
    startup.StartupInfo.hStdOutput = options.standardOutput;
    startup.StartupInfo.hStdError = options.standardError;
    startup.lpAttributeList = inherited->get();
    flags |= CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT;
    inheritHandles = TRUE;
  } else {
    flags |= CREATE_NEW_CONSOLE;
  }

  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, inheritHandles,
                        flags, nullptr, nullptr, &startup.StartupInfo, &info)) {
    return std::nullopt;
  }
  UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  if (!::AssignProcessToJobObject(job.get(), process.get())) {
    ::TerminateProcess(process.get(), 1);
    return std::nullopt;
  }
  if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    return std::nullopt;  // the job goes, and the process with it
  }
  return StartedProcess{std::move(job), std::move(process)};
}

}  // namespace quillbrook
