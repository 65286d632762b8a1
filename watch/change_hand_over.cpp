// change_hand_over.cpp: the hand-over of change records from a watcher's worker to the main thread.
#include "watch/change_hand_over.h"

#include <utility>

namespace quillbrook {

ChangeHandOver::ChangeHandOver(MainThread& mainThread,
                               std::shared_ptr<const DirectoryWatcher::ChangeHandler> handler)
    : mainThread_(mainThread), handler_(std::move(handler)) {}

bool ChangeHandOver::HandOver(std::vector<ChangeRecord> records) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      return false;
    }
    batchDone_ = false;
  }
  mainThread_.Post(
      [self = shared_from_this(), records = std::move(records)] { self->Deliver(records); });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return batchDone_ || stopped_; });
  return !stopped_;
}

void ChangeHandOver::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

void ChangeHandOver::Deliver(const std::vector<ChangeRecord>& records) {
  for (const ChangeRecord& record : records) {
    if (IsStopped()) {
      break;
    }
    (*handler_)(record.action, record.fullPath);
  }
  {
    std::lock_guard lock(mutex_);
    batchDone_ = true;
  }
  changed_.notify_all();
}

bool ChangeHandOver::IsStopped() {
  std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace quillbrook
