// flash_listener.h: what the flash tells those who follow it: the status picture, the port list.
#pragma once

#include <string>

#include "flash/flash_outcome.h"
#include "flash/flash_progress.h"

namespace quillbrook {

// Each event comes on the main thread, in the order of the flash's steps. A flash begins with
// OnFlashStarted and ends with one OnFlashEnded; a rewrite of the HEX file may come between them,
// and an automatic flash that cannot begin (its HEX file stays cut short) ends without a start.
// A listener takes up only the events it needs.
class FlashListener {
 public:
  virtual ~FlashListener() = default;
  // The HEX file was written anew.
  virtual void OnChangesDetected() {}
  // A flash goes ahead: "Flashing ..." until its outcome.
  virtual void OnFlashStarted() {}
  // avrdude's progress bars moved.
  virtual void OnFlashProgress(const FlashProgress&) {}
  // The port our own avrdude holds from now on; "" once none does.
  virtual void OnPortInUse(const std::string&) {}
  virtual void OnFlashEnded(const FlashOutcome&) {}
};

}  // namespace quillbrook
