// panel_window_win32.h: the program's only window, a small caption-less panel that stays on top.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/one_shot_timer.h"
#include "base/window_rect.h"
#include "ui/panel_folding.h"
#include "ui/panel_geometry.h"
#include "ui/reaction_turn.h"
#include "ui/win32/control_fonts_win32.h"
#include "ui/win32/hint_display_win32.h"

namespace quillbrook {

struct ControlLayout;
class DropDownListWin32;
class HexPathEditWin32;
class ImageButtonWin32;
class InfoLinkWin32;
class StatusPictureWin32;

// Created hidden at its design size, centred on the primary screen, opaque and not on top. It has
// two heights: collapsed it shows only the status picture and the buttons of its top row, expanded
// all controls; every change of height keeps its left and top edges and its width. The user moves
// it by dragging its background and cannot resize it. Files dropped on it are taken only once it
// has been shown.
//
// The controls lie in a client-area window that fills the client area inside the system's thin
// border, at the places of the control table in client coordinates, each with the id
// kFirstControlId + its index in the table. What they do
// beyond what a control does belongs to the program, through the events.
class PanelWindowWin32 {
 public:
  static constexpr wchar_t kClassName[] = L"QuillbrookPanel";
  static constexpr wchar_t kTitle[] = L"Quillbrook";
  static constexpr int kDesignWidth = kPanelDesignWidth;
  static constexpr int kDesignHeight = kPanelDesignHeight;
  static constexpr int kCollapsedHeight = kPanelCollapsedHeight;
  static constexpr int kExpandedHeight = kPanelExpandedHeight;
  // Opacity after ApplyOverlay, out of 255.
  static constexpr int kOverlayAlpha = kPanelOverlayAlpha;
  static constexpr std::chrono::milliseconds kCollapseDelay = PanelFolding::kCollapseDelay;
  static constexpr int kFirstControlId = 1000;

  struct Events {
    // A close request, from the close button or from the system; the window stays until Destroy.
    std::function<void()> closeRequested;
    // The session ends: the window is about to go whether the program likes it or not.
    std::function<void()> sessionEnding;
    // A click on the button or the status picture of this index of the control table.
    std::function<void(std::size_t index)> clicked;
    // The user chose an item of the drop-down list of this index.
    std::function<void(std::size_t index)> userSelected;
    std::function<void(const std::string& text)> hexPathEdited;
    // Files dropped on the window, full paths in the order the source lists them. The window has
    // already expanded.
    std::function<void(const std::vector<std::string>& paths)> filesDropped;
    // The window is gone.
    std::function<void()> destroyed;
  };

  // The window's timers (the collapse and the hints') come from `timers`, which must outlive it.
  PanelWindowWin32(TimerFactory& timers, Events events);
  ~PanelWindowWin32();
  PanelWindowWin32(const PanelWindowWin32&) = delete;
  PanelWindowWin32& operator=(const PanelWindowWin32&) = delete;

  // The index of the control of this name in the control table.
  static std::size_t IndexOf(std::string_view name);

  HWND Handle() const { return window_; }
  HWND ClientArea() const { return client_; }
  // The window of the control of this index of the control table; null once the window is gone.
  HWND Control(std::size_t index) const;
  DropDownListWin32& TypeBox() const { return *typeBox_; }
  DropDownListWin32& PortBox() const { return *portBox_; }
  HexPathEditWin32& HexPathEdit() const { return *hexPathEdit_; }
  ImageButtonWin32& Button(std::size_t index) const;
  StatusPictureWin32& StatusPicture() const { return *statusPicture_; }
  InfoLinkWin32& InfoLink() const { return *infoLink_; }
  HintDisplayWin32& Hints() { return *hints_; }
  ControlFontsWin32& Fonts() { return fonts_; }

  // Outer geometry, frame included, in screen pixels.
  WindowRect OuterRect() const;
  void SetOuterRect(const WindowRect& rect);
  // Takes the place and size saved at an earlier close, unless no screen shows any of it: then the
  // window stays where it is.
  void ApplySavedRect(const WindowRect& saved);

  // Shows it, activated: a panel shown without activation does not get its place on top.
  void Show();
  // Takes it off the screen at a close. Its controls stay until the window object goes, so that
  // what the core still reads from them while it winds down (a settings reload that the close's
  // own write set off) finds them whole.
  void Hide();
  // Set by the first Show; until then its position is not worth saving and it takes no files.
  bool ShownOnce() const { return shownOnce_; }

  // The expanded and collapsed heights, as PanelFolding keeps them for this window.
  bool Expanded() const { return folding_->Expanded(); }
  void ToggleExpanded() { folding_->Toggle(); }
  void ExpandWindow() { folding_->Expand(); }
  void CollapseWindow() { folding_->Collapse(); }
  void StartCollapseTimer() { folding_->StartCollapseTimer(); }
  bool CollapseTimerRunning() const { return folding_->CollapseTimerRunning(); }

  // The window's own reactions to the user (the options button, a drop) are handed to `turn`,
  // which runs each at once or keeps it for later, in order with the program's own reactions.
  // Until it is set they run at once.
  void SetReactionTurn(ReactionTurn::Turn turn) { reactionTurn_.Set(std::move(turn)); }

  // Puts the window on top of others and makes it see-through to kOverlayAlpha of 255.
  void ApplyOverlay();
  bool OverlayApplied() const { return overlayApplied_; }

  void SetControlShown(std::size_t index, bool shown);

  // Brings the window back for a user who lost it among the others: shown, on top, expanded.
  void ComeForward();

  // Destroys the window (and its controls); Events::destroyed follows.
  void Destroy();

  // What a drop of these paths does; for the tests, which cannot drag from the desktop.
  void TakeDroppedFiles(const std::vector<std::string>& paths);

 private:
  static LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ClientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnPanelMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnClientMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  void CreateControls();
  void CreateControl(std::size_t index, const ControlLayout& layout);
  void SetOuterHeight(int height);
  void PlaceClientArea();
  void StartMove();
  void OnDropFiles(HDROP drop);

  TimerFactory& timers_;
  Events events_;
  ReactionTurn reactionTurn_;
  ControlFontsWin32 fonts_;
  std::unique_ptr<HintDisplayWin32> hints_;
  // Goes first when the window does, so that no countdown sizes a window on its way out.
  std::unique_ptr<PanelFolding> folding_;
  HBRUSH background_ = nullptr;
  HFONT labelFont_ = nullptr;  // the control font in bold
  HWND owner_ = nullptr;       // the hidden owner that keeps the panel off the task bar
  HWND window_ = nullptr;
  HWND client_ = nullptr;
  bool shownOnce_ = false;
  bool overlayApplied_ = false;

  std::vector<HWND> controls_;
  std::unique_ptr<StatusPictureWin32> statusPicture_;
  std::vector<std::unique_ptr<ImageButtonWin32>> buttons_;  // by index; null for other kinds
  std::unique_ptr<DropDownListWin32> typeBox_;
  std::unique_ptr<DropDownListWin32> portBox_;
  std::unique_ptr<HexPathEditWin32> hexPathEdit_;
  std::unique_ptr<InfoLinkWin32> infoLink_;
};

}  // namespace quillbrook
