// panel_claim_win32.h: one panel per settings file: the first start claims the file, a later one
// hands over to it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/unique_handle_win.h"
#include "ui/win32/message_window_win32.h"

namespace quillbrook {

// Two panels on one settings file would fight: each reload follows the other's writes, and one HEX
// rewrite would start two avrdude runs on one port. The panel that runs holds a named mutex of its
// session, named after the file, and a message-only window of the same name; a later start finds
// the mutex taken, asks that window to bring its panel forward and ends.
class PanelClaimWin32 {
 public:
  // The claim on settingsPath, or null when a running panel holds it: that panel has then been
  // asked to come forward. When the system offers no mutex at all, the claim holds nothing and the
  // panel runs unguarded, as it did before there were claims.
  static std::unique_ptr<PanelClaimWin32> Claim(const std::string& settingsPath);

  // The name for a settings file: the same for every spelling of the path that leads to the file,
  // Windows names being blind to letter case.
  static std::wstring ClaimName(const std::string& settingsPath);

  ~PanelClaimWin32();

  bool Holds() const { return mutex_.valid(); }
  // Runs on this thread when a later start asks this panel to come forward.
  void SetComeForward(std::function<void()> comeForward) { comeForward_ = std::move(comeForward); }

 private:
  PanelClaimWin32(UniqueHandle mutex, const std::wstring& name);
  bool OnMessage(UINT message);

  UniqueHandle mutex_;
  std::function<void()> comeForward_;
  MessageWindowWin32 window_;
};

}  // namespace quillbrook
