// directory_watcher_win.cpp: the directory watcher on ReadDirectoryChangesW, the reads completed
// on an I/O completion port that one worker thread per watch waits on.
#include "watch/directory_watcher.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/path_text.h"
#include "base/wide_text_win.h"
#include "watch/change_hand_over.h"
#include "watch/files_present.h"
#include "watch/notify_batch_win.h"

namespace quillbrook {
namespace {

// Stop's wake-up comes with key 0 and no OVERLAPPED; a read's packet with kReadKey and the
// read's own OVERLAPPED, which tells the reads apart.
constexpr ULONG_PTR kWakeKey = 0;
constexpr ULONG_PTR kReadKey = 1;

// Every way of writing a file: created or renamed onto its name (FILE_NAME), written in place
// (its size or last write time changes).
constexpr DWORD kFilesFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
// On the way to the directory only directories lead on.
constexpr DWORD kEntryFilter = FILE_NOTIFY_CHANGE_DIR_NAME;

// A read of a directory on a network share may ask for 64 KiB at most. Changes made while no read
// is in flight are kept in a buffer of the same size, so this is also what a hand-over that keeps
// the worker waiting may collect before they are lost.
constexpr std::size_t kFilesBufferBytes = 64 * 1024;
// A directory on the way only ever tells that something changed there.
constexpr std::size_t kEntryBufferBytes = 4 * 1024;

// The packets of cancelled reads come at once; one that never comes would be the system's fault,
// and must not hang Stop on the main thread.
constexpr DWORD kCancelPatienceMs = 10'000;

// Owns one handle and closes it. The calls that make handles fail with either null or
// INVALID_HANDLE_VALUE; both mean none.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (valid()) {
      ::CloseHandle(handle_);
    }
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Which directory a handle holds: a path may come to lead to another one.
struct DirectoryIdentity {
  DWORD volume = 0;
  std::uint64_t index = 0;

  bool operator==(const DirectoryIdentity&) const = default;
};

struct OpenedDirectory {
  UniqueHandle handle;
  DirectoryIdentity identity;
};

// Shared for reading, writing and deleting: the watch must never stand in the way of a build that
// writes into the directory, renames it or removes it. Nothing when the path holds no directory
// that can be opened (missing, being deleted, not allowed).
std::optional<OpenedDirectory> OpenDirectory(const std::wstring& path) {
  UniqueHandle handle(::CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  const std::uint64_t index =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return OpenedDirectory{std::move(handle), {info.dwVolumeSerialNumber, index}};
}

enum class ReadPurpose {
  kFiles,  // the watched directory: writes to its files
  kEntry,  // a directory on the way: changes of the names of its subdirectories
};

// One directory with its read. The system writes into overlapped and buffer until the read's
// packet has been taken from the port, so a read lives until then, even once given up.
struct DirectoryRead {
  OVERLAPPED overlapped{};
  UniqueHandle directory;
  DirectoryIdentity identity;
  ReadPurpose purpose = ReadPurpose::kFiles;
  std::wstring entry;         // kEntry: the name on the way that lies in this directory
  std::vector<DWORD> buffer;  // of DWORDs, as ReadDirectoryChangesW wants its buffer aligned
  bool inFlight = false;
  std::uint64_t serial = 0;  // tells a read from one made later, wherever memory puts it

  std::span<const std::byte> Bytes(DWORD count) const {
    return std::as_bytes(std::span(buffer)).first(count);
  }
};

// The reads of one watch on its completion port: issues them, gives them up, and keeps each one
// given up until its packet has come. Its destruction gives up every read and waits for them.
class ReadSet {
 public:
  explicit ReadSet(HANDLE port) : port_(port) {}
  ~ReadSet();
  ReadSet(const ReadSet&) = delete;
  ReadSet& operator=(const ReadSet&) = delete;

  // Ties the directory to the port and issues its first read: the system records changes from
  // then on. Null when that fails.
  DirectoryRead* Add(OpenedDirectory directory, ReadPurpose purpose, std::wstring entry);
  // Issues the next read into the same buffer; false when the system refuses it.
  bool Reissue(DirectoryRead& read);
  // Cancels the read and closes its directory, so that nothing of the watch holds it any more.
  void GiveUp(DirectoryRead* read);
  // The read that a packet completed; null for one given up, which is done with now.
  DirectoryRead* Completed(OVERLAPPED* overlapped);

 private:
  HANDLE port_;
  std::uint64_t serials_ = 0;
  std::vector<std::unique_ptr<DirectoryRead>> live_;
  std::vector<std::unique_ptr<DirectoryRead>> givenUp_;
};

ReadSet::~ReadSet() {
  while (!live_.empty()) {
    GiveUp(live_.back().get());
  }
  while (!givenUp_.empty()) {
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    const BOOL got =
        ::GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, kCancelPatienceMs);
    if (overlapped != nullptr) {
      Completed(overlapped);
    } else if (!got) {
      // No packet came: the system may still write into these reads, so their memory is left to
      // it rather than freed under it.
      for (std::unique_ptr<DirectoryRead>& read : givenUp_) {
        [[maybe_unused]] DirectoryRead* leftToTheSystem = read.release();
      }
      givenUp_.clear();
    }
  }
}

DirectoryRead* ReadSet::Add(OpenedDirectory directory, ReadPurpose purpose, std::wstring entry) {
  auto read = std::make_unique<DirectoryRead>();
  read->directory = std::move(directory.handle);
  read->identity = directory.identity;
  read->purpose = purpose;
  read->entry = std::move(entry);
  read->serial = ++serials_;
  read->buffer.resize((purpose == ReadPurpose::kFiles ? kFilesBufferBytes : kEntryBufferBytes) /
                      sizeof(DWORD));
  if (::CreateIoCompletionPort(read->directory.get(), port_, kReadKey, 0) == nullptr ||
      !Reissue(*read)) {
    return nullptr;
  }
  live_.push_back(std::move(read));
  return live_.back().get();
}

bool ReadSet::Reissue(DirectoryRead& read) {
  read.overlapped = OVERLAPPED{};
  DWORD unusedForOverlappedReads = 0;
  read.inFlight =
      ::ReadDirectoryChangesW(read.directory.get(), read.buffer.data(),
                              static_cast<DWORD>(read.buffer.size() * sizeof(DWORD)), FALSE,
                              read.purpose == ReadPurpose::kFiles ? kFilesFilter : kEntryFilter,
                              &unusedForOverlappedReads, &read.overlapped, nullptr) != 0;
  return read.inFlight;
}

void ReadSet::GiveUp(DirectoryRead* read) {
  for (auto it = live_.begin(); it != live_.end(); ++it) {
    if (it->get() != read) {
      continue;
    }
    std::unique_ptr<DirectoryRead> owned = std::move(*it);
    live_.erase(it);
    if (owned->inFlight) {
      ::CancelIoEx(owned->directory.get(), &owned->overlapped);
      owned->directory.Close();
      givenUp_.push_back(std::move(owned));
    }
    return;
  }
}

DirectoryRead* ReadSet::Completed(OVERLAPPED* overlapped) {
  for (const std::unique_ptr<DirectoryRead>& read : live_) {
    if (&read->overlapped == overlapped) {
      read->inFlight = false;
      return read.get();
    }
  }
  for (auto it = givenUp_.begin(); it != givenUp_.end(); ++it) {
    if (&(*it)->overlapped == overlapped) {
      givenUp_.erase(it);
      break;
    }
  }
  return nullptr;
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// How much of an absolute path is its root, which lies in no directory: "C:\", "\\server\share\",
// and the same behind "\\?\" or "\\?\UNC\".
std::size_t RootLength(std::wstring_view path) {
  std::size_t at = 0;
  bool share = false;
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    at = 8;
    share = true;
  } else if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
    at = 4;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    at = 2;
    share = true;
  }
  if (!share) {
    const bool drive = path.size() >= at + 2 && path[at + 1] == L':';
    return drive ? std::min(path.size(), at + 3) : at;
  }
  for (int part = 0; part < 2; ++part) {  // the server, then the share
    const std::size_t end = path.find_first_of(L"\\/", at);
    if (end == std::wstring_view::npos) {
      return path.size();
    }
    at = end + 1;
  }
  return at;
}

// The directory, then each directory it lies in up to its root, none with a separator at its end
// but the root.
std::vector<std::wstring> WayUp(std::wstring path) {
  std::vector<std::wstring> way;
  const std::size_t root = RootLength(path);
  for (;;) {
    while (path.size() > root && IsSeparator(path.back())) {
      path.pop_back();
    }
    way.push_back(path);
    if (path.size() <= root) {
      return way;
    }
    const std::size_t last = path.find_last_of(L"\\/");
    path.resize(last == std::wstring::npos || last < root ? root : last);
  }
}

// The name by which way[at] lies in way[at + 1].
std::wstring EntryName(const std::vector<std::wstring>& way, std::size_t at) {
  std::wstring name = way[at].substr(way[at + 1].size());
  while (!name.empty() && IsSeparator(name.front())) {
    name.erase(0, 1);
  }
  return name;
}

std::wstring Join(const std::wstring& directory, const std::wstring& name) {
  if (directory.empty() || IsSeparator(directory.back())) {
    return directory + name;
  }
  return directory + L'\\' + name;
}

// Resolved against the current directory, as every later call would resolve it otherwise.
std::wstring Absolute(const std::string& directory) {
  const std::wstring wide = WideFromUtf8(directory);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      return {};
    }
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

// Where a watch stands: the reads that keep it.
struct Placement {
  DirectoryRead* files = nullptr;       // the watched directory, while it can be watched
  std::vector<DirectoryRead*> entries;  // directories on the way, for their subdirectories' names
};

enum class Armed { kWatching, kWaiting, kImpossible };

struct ArmResult {
  Armed armed = Armed::kImpossible;
  bool directoryIsNew = false;  // the directory's read was not there before
};

// The deepest directory on the way that exists and can be read, opened; at is way.size() when
// there is none. The directory whose read ended is passed over: it is being deleted.
struct Nearest {
  std::size_t at = 0;
  std::optional<OpenedDirectory> directory;
  bool nameTaken = false;  // the directory's own name holds something that is no directory

  std::optional<DirectoryIdentity> identity() const {
    return directory ? std::optional(directory->identity) : std::nullopt;
  }
};

Nearest FindNearest(const std::vector<std::wstring>& way,
                    const std::optional<DirectoryIdentity>& ended) {
  Nearest nearest;
  for (; nearest.at < way.size(); ++nearest.at) {
    const DWORD attributes = ::GetFileAttributesW(way[nearest.at].c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      continue;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      nearest.nameTaken = nearest.nameTaken || nearest.at == 0;
      continue;
    }
    nearest.directory = OpenDirectory(way[nearest.at]);
    if (nearest.directory && nearest.at == 0 && ended && nearest.directory->identity == *ended) {
      nearest.directory.reset();
    }
    if (nearest.directory) {
      break;
    }
  }
  return nearest;
}

// Puts the reads where `nearest` says: on the directory's files when it exists, else on the nearest
// directory on the way, for the next entry; and on the directory that one lies in, since Windows
// lets a directory that is held open be renamed or deleted, though not the directories above it,
// which therefore need no read. Reads that stand where they are needed again are kept, with what
// they have recorded; the others are given up.
void Place(ReadSet& reads, const std::vector<std::wstring>& way, Nearest nearest,
           Placement& placement) {
  std::vector<DirectoryRead*> old = placement.entries;
  old.push_back(placement.files);
  const auto take = [&](OpenedDirectory opened, ReadPurpose purpose,
                        std::wstring entry) -> DirectoryRead* {
    for (DirectoryRead*& read : old) {
      if (read != nullptr && read->purpose == purpose && read->entry == entry &&
          read->identity == opened.identity && (read->inFlight || reads.Reissue(*read))) {
        return std::exchange(read, nullptr);
      }
    }
    return reads.Add(std::move(opened), purpose, std::move(entry));
  };
  Placement next;
  const std::size_t at = nearest.at;
  if (nearest.directory && at + 1 < way.size()) {
    if (std::optional<OpenedDirectory> above = OpenDirectory(way[at + 1])) {
      if (DirectoryRead* read = take(std::move(*above), ReadPurpose::kEntry, EntryName(way, at))) {
        next.entries.push_back(read);
      }
    }
  }
  if (nearest.directory && at == 0) {
    next.files = take(std::move(*nearest.directory), ReadPurpose::kFiles, std::wstring());
  } else if (nearest.directory) {
    if (DirectoryRead* read =
            take(std::move(*nearest.directory), ReadPurpose::kEntry, EntryName(way, at - 1))) {
      next.entries.push_back(read);
    }
  }
  for (DirectoryRead* read : old) {
    if (read != nullptr) {
      reads.GiveUp(read);
    }
  }
  placement = std::move(next);
}

// Puts the watch where the way leads now. A read records only what happens after it was issued, so
// the way is looked at again once the reads are in place: a directory made, or one renamed, in
// between would otherwise never be told. kImpossible when the directory's name holds something
// else or nothing on the way can be read; the reads that wait for the name to change are in place
// all the same.
ArmResult Arm(ReadSet& reads, const std::vector<std::wstring>& way, Placement& placement,
              const std::optional<DirectoryIdentity>& ended) {
  const std::uint64_t filesBefore = placement.files != nullptr ? placement.files->serial : 0;
  Nearest nearest = FindNearest(way, ended);
  for (;;) {
    const std::size_t placedAt = nearest.at;
    const std::optional<DirectoryIdentity> placedIdentity = nearest.identity();
    Place(reads, way, std::move(nearest), placement);
    nearest = FindNearest(way, ended);
    if (nearest.at == placedAt && nearest.identity() == placedIdentity) {
      break;
    }
  }
  if (nearest.nameTaken || !nearest.directory || (nearest.at == 0 && placement.files == nullptr)) {
    return {Armed::kImpossible, false};
  }
  if (nearest.at != 0) {
    return {Armed::kWaiting, false};
  }
  return {Armed::kWatching, placement.files->serial != filesBefore};
}

// A short 8.3 name, which the system may give in place of the long one, as its long name, by which
// the program knows the file.
std::wstring LongName(const std::wstring& fullPath, std::wstring name) {
  if (name.find(L'~') == std::wstring::npos) {
    return name;
  }
  std::wstring full(fullPath.size() + MAX_PATH, L'\0');
  const DWORD length =
      ::GetLongPathNameW(fullPath.c_str(), full.data(), static_cast<DWORD>(full.size()));
  if (length == 0 || length >= full.size()) {
    return name;
  }
  full.resize(length);
  const std::size_t last = full.find_last_of(L"\\/");
  return last == std::wstring::npos ? full : full.substr(last + 1);
}

// The records of one read of the watched directory: every way of writing a name is a
// modification. A subdirectory's last write time changes with what is written in it, which says
// nothing about a file of this directory, so names that are directories give nothing.
std::vector<ChangeRecord> WrittenFiles(std::span<const std::byte> bytes,
                                       const std::wstring& absolute, const std::string& reported) {
  std::vector<ChangeRecord> records;
  for (NotifyEntry& entry : DecodeNotifyBatch(bytes)) {
    if ((entry.action != FILE_ACTION_ADDED && entry.action != FILE_ACTION_MODIFIED &&
         entry.action != FILE_ACTION_RENAMED_NEW_NAME) ||
        entry.name.empty()) {
      continue;
    }
    const std::wstring full = Join(absolute, entry.name);
    const DWORD attributes = ::GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;
    }
    records.push_back({kFileModified, reported + Utf8FromWide(LongName(full, entry.name))});
  }
  return records;
}

enum class ReadOutcome {
  kRecords,  // changes, in the buffer
  kLost,     // more changes than the buffer holds: the system dropped them
  kAborted,  // cancelled from outside, by the end of the thread that issued it on old systems
  kEnded,    // the directory is being deleted, or can no longer be read
};

ReadOutcome OutcomeOf(bool succeeded, DWORD error, DWORD bytes) {
  if (succeeded) {
    return bytes > 0 ? ReadOutcome::kRecords : ReadOutcome::kLost;
  }
  if (error == ERROR_NOTIFY_ENUM_DIR) {
    return ReadOutcome::kLost;
  }
  return error == ERROR_OPERATION_ABORTED ? ReadOutcome::kAborted : ReadOutcome::kEnded;
}

// What one watch's worker works with.
struct WatchRoute {
  std::vector<std::wstring> way;  // the directory, absolute, then the directories above it
  std::string reported;           // the directory as given, with its separator
};

// The worker of one watch. It ends when woken with kWakeKey, when the watch is stopped during a
// hand-over, or when the port fails. A directory that goes away, or whose path comes to lead
// elsewhere, is found again as soon as it exists.
void RunWorker(std::shared_ptr<ChangeHandOver> handOver, HANDLE port,
               std::unique_ptr<ReadSet> reads, Placement placement, WatchRoute route) {
  // The directory whose read ended while it was being deleted: until its name leads elsewhere, it
  // is waited for on that name rather than read again.
  std::optional<DirectoryIdentity> ended;
  for (;;) {
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    const bool succeeded =
        ::GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, INFINITE) != 0;
    if (overlapped == nullptr) {
      return;  // Stop's wake-up, or the port failed
    }
    const ReadOutcome outcome = OutcomeOf(succeeded, succeeded ? 0 : ::GetLastError(), bytes);
    DirectoryRead* read = reads->Completed(overlapped);
    if (read == nullptr) {
      continue;
    }
    std::vector<ChangeRecord> records;
    bool rearm = false;
    if (read == placement.files) {
      if (outcome == ReadOutcome::kRecords) {
        records = WrittenFiles(read->Bytes(bytes), route.way.front(), route.reported);
      } else if (outcome == ReadOutcome::kLost) {
        records.push_back({kChangesLost, route.reported});
      }
      // Issued again before the hand-over: the changes made meanwhile go straight to the buffer.
      if (outcome == ReadOutcome::kEnded || !reads->Reissue(*read)) {
        ended = read->identity;
        rearm = true;
      }
    } else {
      // A short name may stand for the entry's long one, so any change of a name there is looked
      // into; the reads that still stand are kept.
      rearm = outcome != ReadOutcome::kAborted || !reads->Reissue(*read);
    }
    if (!records.empty() && !handOver->HandOver(std::move(records))) {
      return;
    }
    if (!rearm) {
      continue;
    }
    const ArmResult armed = Arm(*reads, route.way, placement, ended);
    if (armed.armed != Armed::kWatching) {
      continue;
    }
    ended.reset();
    if (armed.directoryIsNew) {
      std::vector<ChangeRecord> present = FilesPresent(route.way.front(), route.reported);
      if (!present.empty() && !handOver->HandOver(std::move(present))) {
        return;
      }
    }
  }
}

// Start opens the directory and issues its first read itself, so a false result is known at once
// and nothing written after Start returns is missed. Between changes the worker waits on the
// completion port without a time-out; Stop wakes it with a packet of its own, or through the
// hand-over when it waits for the main thread, and joins it.
class WindowsDirectoryWatcher : public DirectoryWatcher {
 public:
  WindowsDirectoryWatcher(MainThread& mainThread, ChangeHandler onChange);
  ~WindowsDirectoryWatcher() override;

  WindowsDirectoryWatcher(const WindowsDirectoryWatcher&) = delete;
  WindowsDirectoryWatcher& operator=(const WindowsDirectoryWatcher&) = delete;

  bool Start(const std::string& directory) override;
  void Stop() override;

 private:
  // The port first: the worker waits on it until it is joined.
  struct Running {
    UniqueHandle port;
    std::shared_ptr<ChangeHandOver> handOver;
    std::thread worker;
  };

  MainThread& mainThread_;
  const std::shared_ptr<const ChangeHandler> onChange_;
  std::unique_ptr<Running> running_;
};

WindowsDirectoryWatcher::WindowsDirectoryWatcher(MainThread& mainThread, ChangeHandler onChange)
    : mainThread_(mainThread),
      onChange_(std::make_shared<const ChangeHandler>(std::move(onChange))) {}

WindowsDirectoryWatcher::~WindowsDirectoryWatcher() {
  Stop();
}

bool WindowsDirectoryWatcher::Start(const std::string& directory) {
  Stop();
  if (directory.empty()) {
    return false;
  }
  const std::wstring absolute = Absolute(directory);
  UniqueHandle port(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (absolute.empty() || !port.valid()) {
    return false;
  }
  // After the port, so that the reads are given up and waited for while it is still open.
  auto reads = std::make_unique<ReadSet>(port.get());
  WatchRoute route{WayUp(absolute), WithTrailingSeparator(directory)};
  Placement placement;
  if (Arm(*reads, route.way, placement, std::nullopt).armed == Armed::kImpossible) {
    return false;
  }
  auto running = std::make_unique<Running>();
  running->port = std::move(port);
  running->handOver = std::make_shared<ChangeHandOver>(mainThread_, onChange_);
  try {
    running->worker = std::thread(RunWorker, running->handOver, running->port.get(),
                                  std::move(reads), std::move(placement), std::move(route));
  } catch (const std::system_error&) {
    return false;
  }
  running_ = std::move(running);
  return true;
}

void WindowsDirectoryWatcher::Stop() {
  if (!running_) {
    return;
  }
  const std::unique_ptr<Running> running = std::move(running_);
  running->handOver->Stop();
  // The worker may be gone already, or waiting in the hand-over, which the line above ended.
  ::PostQueuedCompletionStatus(running->port.get(), 0, kWakeKey, nullptr);
  running->worker.join();
}

}  // namespace

std::unique_ptr<DirectoryWatcher> CreateDirectoryWatcher(MainThread& mainThread,
                                                         DirectoryWatcher::ChangeHandler onChange) {
  return std::make_unique<WindowsDirectoryWatcher>(mainThread, std::move(onChange));
}

}  // namespace quillbrook
