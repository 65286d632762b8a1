// hint_display_win32.h: the tooltips of the window's controls, one tip window for them all.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "base/one_shot_timer.h"
#include "ui/hint_rules.h"

namespace quillbrook {

// The controls' own messages tell where the pointer is and what it does (each control is
// subclassed while it has a tooltip); the common controls' tooltip is not used, since it cannot
// give these delays on our timers, the margins of 0 or the one-pixel border. The tip is a popup of
// its own: topmost, never activated and never in the way of a click, white with a one-pixel black
// border, its text in the hint font, plain (an ampersand shows as typed), not wrapped and without
// margins. Its window title is the text too, which accessibility tools and window lists read.
class HintDisplayWin32 : private HintSurface {
 public:
  static constexpr std::chrono::milliseconds kRestDelay = HintRules::kRestDelay;
  static constexpr std::chrono::milliseconds kShowTime = HintRules::kShowTime;

  // `timers` must outlive the display; `hintFont` too (the window's ControlFontsWin32 owns it).
  HintDisplayWin32(TimerFactory& timers, HFONT hintFont);
  ~HintDisplayWin32() override;
  HintDisplayWin32(const HintDisplayWin32&) = delete;
  HintDisplayWin32& operator=(const HintDisplayWin32&) = delete;

  // Empty text: shows nothing until set.
  void AddTip(HWND control, const std::string& text);
  bool HasTip(HWND control) const;
  std::string Hint(HWND control) const;
  // On screen at once if shown for it. A control without a tooltip is left alone: false.
  bool SetHint(HWND control, const std::string& text);
  bool IsShown() const;
  HWND ShownFor() const;
  HWND TipWindow() const;

 private:
  static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK TipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam);
  void Watch(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  void PaintTip(HDC dc) const;
  // Sizes the tip to its text and places it for the pointer, kept on the pointer's monitor.
  void Place();

  void Show(HintControl control, const std::string& text, ScreenPoint pointer) override;
  void SetText(const std::string& text) override;
  void Hide() override;
  bool IsVisible(HintControl control) const override;

  HFONT font_;
  HWND tip_ = nullptr;
  std::wstring text_;
  ScreenPoint pointer_{0, 0};
  std::set<HWND> watched_;
  // The control whose WM_MOUSELEAVE is asked for; its next move after a leave is an enter.
  HWND tracked_ = nullptr;
  HintRules rules_;
};

}  // namespace quillbrook
