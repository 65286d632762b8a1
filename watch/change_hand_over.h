// change_hand_over.h: how every directory watcher backend hands its batches of change records from
// its worker thread to the main thread, and how a stop ends that without waiting for the main
// thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "base/main_thread.h"
#include "watch/directory_watcher.h"

namespace quillbrook {

// One per running watch, shared by its worker, the batches it has posted and the watcher. A
// backend's worker calls HandOver for each batch; the watcher's Stop calls Stop on the main
// thread, then wakes its worker by the platform's means and joins it.
class ChangeHandOver : public std::enable_shared_from_this<ChangeHandOver> {
 public:
  // handler is shared with every batch in flight, so that a handler that destroys its watcher is
  // not itself destroyed while it runs.
  ChangeHandOver(MainThread& mainThread,
                 std::shared_ptr<const DirectoryWatcher::ChangeHandler> handler);

  ChangeHandOver(const ChangeHandOver&) = delete;
  ChangeHandOver& operator=(const ChangeHandOver&) = delete;

  // On the worker: posts the batch to the main thread and waits until the main thread has run the
  // handler for every record, and every reaction with it, or until the watch is stopped. False when
  // the watch is stopped: the worker is to end.
  bool HandOver(std::vector<ChangeRecord> records);

  // On the main thread: nothing more reaches the handler, not even of a batch already queued, and a
  // worker waiting in HandOver returns false. Never waits for anything.
  void Stop();

 private:
  // On the main thread: each record in turn, until the watch is stopped (the handler itself may
  // stop it, or destroy the watcher).
  void Deliver(const std::vector<ChangeRecord>& records);
  bool IsStopped();

  MainThread& mainThread_;
  const std::shared_ptr<const DirectoryWatcher::ChangeHandler> handler_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  bool batchDone_ = false;
};

}  // namespace quillbrook
