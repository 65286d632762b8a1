// hex_path_edit_win32.h: the one-line field holding the HEX file's path, which tells the user's
// edits from the program's.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/control_win32.h"

namespace quillbrook {

// Every change of the text runs onEdited, except the one change made by SetTextWithoutEcho; the
// empty field shows the cue text in grey. Both ways of setting the text keep the caret where the
// selection started before.
class HexPathEditWin32 : public ControlWin32 {
 public:
  HexPathEditWin32(HWND parent, int id, const RECT& place, HFONT font, const std::string& cue,
                   std::function<void(const std::string& text)> onEdited);

  std::string Text() const;
  // Replaces the text as typing would: runs onEdited once, also when the text is unchanged.
  void SetTextWithEcho(const std::string& text);
  // Replaces the text without running onEdited, so that a loaded value is not written back.
  void SetTextWithoutEcho(const std::string& text);

  bool OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void ReplaceKeepingCaret(const std::string& text);

  std::function<void(const std::string& text)> onEdited_;
  bool echo_ = true;
};

}  // namespace quillbrook
