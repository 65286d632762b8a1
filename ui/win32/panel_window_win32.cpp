// panel_window_win32.cpp: the program's only window, a small caption-less panel that stays on top.
#include "ui/win32/panel_window_win32.h"

#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "base/wide_text_win.h"
#include "ui/control_layout.h"
#include "ui/win32/drop_down_list_win32.h"
#include "ui/win32/hex_path_edit_win32.h"
#include "ui/win32/image_button_win32.h"
#include "ui/win32/info_link_win32.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/status_picture_win32.h"
#include "ui/win32/text_fit_win32.h"
#include "ui/window_placement.h"

namespace quillbrook {

namespace {

// The client area has a class of its own, so that its messages reach ClientProcedure and not the
// panel's procedure.
constexpr wchar_t kClientClassName[] = L"QuillbrookClientArea";
constexpr wchar_t kOwnerClassName[] = L"QuillbrookPanelOwner";
// One white serves both the client area's erase and the labels' background, so the labels show no
// box of another shade.
constexpr COLORREF kBackground = RGB(255, 255, 255);

// The function-local static registers the three classes once per process; later calls reuse the
// result and ignore their arguments. A failed first registration leaves it false, so every later
// window throws too.
void RegisterClasses(WNDPROC panel, WNDPROC client) {
  static const bool registered = [panel, client] {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // IDC_ARROW, which the headers spell for the ANSI call only without UNICODE defined.
    HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof(panelClass);
    panelClass.lpfnWndProc = panel;
    panelClass.hInstance = instance;
    panelClass.hCursor = arrow;
    panelClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(QUILLBROOK_ICON));
    panelClass.lpszClassName = PanelWindowWin32::kClassName;
    WNDCLASSEXW clientClass{};
    clientClass.cbSize = sizeof(clientClass);
    clientClass.lpfnWndProc = client;
    clientClass.hInstance = instance;
    clientClass.hCursor = arrow;
    clientClass.lpszClassName = kClientClassName;
    WNDCLASSEXW ownerClass{};
    ownerClass.cbSize = sizeof(ownerClass);
    // The owner is never shown and handles nothing itself, so the default procedure is all it
    // needs.
    ownerClass.lpfnWndProc = &DefWindowProcW;
    ownerClass.hInstance = instance;
    ownerClass.hIcon = panelClass.hIcon;
    ownerClass.lpszClassName = kOwnerClassName;
    // Short-circuits: if the panel class fails, the other two are not tried.
    return RegisterClassExW(&panelClass) != 0 && RegisterClassExW(&clientClass) != 0 &&
           RegisterClassExW(&ownerClass) != 0;
  }();
  if (!registered) {
    throw std::runtime_error("the window classes of the panel cannot be registered");
  }
}

// Turns origin and size into edges: x 10, y 20, width 100, height 30 give {10, 20, 110, 50}.
RECT PlaceOf(const ControlLayout& layout) {
  return RECT{layout.x, layout.y, layout.x + layout.width, layout.y + layout.height};
}

// EnumDisplayMonitors calls this once per monitor with its rectangle; the LPARAM carries the
// vector, and TRUE asks for the next monitor.
BOOL CALLBACK AddScreen(HMONITOR, HDC, LPRECT area, LPARAM screens) {
  reinterpret_cast<std::vector<WindowRect>*>(screens)->push_back(
      {area->left, area->top, area->right - area->left, area->bottom - area->top});
  return TRUE;
}

}  // namespace

// Members are built in declaration order, so fonts_ exists before hints_ takes its hint font;
// folding_ sizes this window through SetOuterHeight.
PanelWindowWin32::PanelWindowWin32(TimerFactory& timers, Events events)
    : timers_(timers),
      events_(std::move(events)),
      hints_(std::make_unique<HintDisplayWin32>(timers_, fonts_.Hint())),
      folding_(
          std::make_unique<PanelFolding>(timers_, [this](int height) { SetOuterHeight(height); })),
      background_(CreateSolidBrush(kBackground)) {
  // The bold font copies the control font's description and changes only its weight; labelFont_ is
  // deleted in the destructor.
  LOGFONTW bold{};
  GetObjectW(fonts_.Control(), sizeof(bold), &bold);
  bold.lfWeight = FW_BOLD;
  labelFont_ = CreateFontIndirectW(&bold);
  // The classes must exist before the first CreateWindowExW names them.
  RegisterClasses(&PanelWindowWin32::PanelProcedure, &PanelWindowWin32::ClientProcedure);
  // Centred for the design size; the saved position, if any, replaces this at the first show.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kDesignWidth) / 2;
  // With a screen 1920 wide and a design width of 300, left is (1920 - 300) / 2 = 810.
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kDesignHeight) / 2;
  // An owned window gets no task-bar button; its owner, never shown, is a tool window, which gets
  // none either. The panel itself keeps the role of an ordinary window: a thin border and no title
  // bar. Staying on top and the see-through come later, with the overlay.
  owner_ =
      CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, kOwnerClassName, kTitle, WS_POPUP, 0,
                      0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // `this` goes in as the creation parameter, so PanelProcedure can bind the object at
  // WM_NCCREATE; owner_ as parent makes the panel an owned window.
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, kTitle,
                            WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, left, top, kDesignWidth,
                            kDesignHeight, owner_, nullptr, GetModuleHandleW(nullptr), this);
  if (owner_ == nullptr || window_ == nullptr) {
    throw std::runtime_error("the panel's window cannot be created (system error " +
                             std::to_string(GetLastError()) + ")");
  }
  // The client area inside the frame, which the controls are placed in; it follows every change of
  // the panel's size.
  RECT inside{};
  // The client rectangle excludes the border, so the client window, placed at 0,0 with this size,
  // fills exactly the inside.
  GetClientRect(window_, &inside);
  // WS_EX_CONTROLPARENT lets IsDialogMessageW in the message loop move the focus into the client
  // area's children.
  client_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClientClassName, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, inside.right,
                            inside.bottom, window_, nullptr, GetModuleHandleW(nullptr), this);
  if (client_ == nullptr) {
    throw std::runtime_error("the panel's client area cannot be created (system error " +
                             std::to_string(GetLastError()) + ")");
  }
  // LR_SHARED icons belong to the system and are not destroyed by this object.
  HICON big = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QUILLBROOK_ICON), IMAGE_ICON,
                 GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
  HICON small = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QUILLBROOK_ICON), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // Comes last: the controls need client_, the fonts and hints_.
  CreateControls();
}

// folding_ goes first, so no countdown can call SetOuterHeight while the window is being
// destroyed; clearing events_ keeps WM_NCDESTROY from firing destroyed.
PanelWindowWin32::~PanelWindowWin32() {
  folding_.reset();
  if (window_ != nullptr) {
    // Gone with its controls; their objects below find their windows destroyed. No event reaches
    // the owner, which may be gone already.
    events_ = Events{};
    // Destroys the children too; the control objects then find their windows already gone.
    DestroyWindow(window_);
  }
  if (owner_ != nullptr) {
    // The owner goes after the window it owns.
    DestroyWindow(owner_);
  }
  // The brush and font are freed only after every window that drew with them is gone.
  DeleteObject(background_);
  DeleteObject(labelFont_);
}

// A linear search of the control table; an unknown name throws, so a misspelt name fails at its
// first use.
std::size_t PanelWindowWin32::IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < kControlLayout.size(); ++i) {
    if (kControlLayout[i].name == name) {
      return i;
    }
  }
  throw std::out_of_range("no control of this name");
}

void PanelWindowWin32::CreateControls() {
  // controls_ and buttons_ are sized to the table, so every index lines up; the slots in buttons_
  // of controls that are not buttons stay null.
  controls_.assign(kControlLayout.size(), nullptr);
  buttons_.resize(kControlLayout.size());
  for (std::size_t i = 0; i < kControlLayout.size(); ++i) {
    const ControlLayout& layout = kControlLayout[i];
    CreateControl(i, layout);
    HWND control = controls_[i];
    // Any control that fails to come into being stops the construction, naming that control.
    if (control == nullptr) {
      throw std::runtime_error("the control " + std::string(layout.name) +
                               " cannot be created (system error " +
                               std::to_string(GetLastError()) + ")");
    }
    // SW_SHOWNA shows a control without activating it.
    ShowWindow(control, layout.shown ? SW_SHOWNA : SW_HIDE);
    // The status picture gets a tip even when its hint text in the table is empty.
    if (!layout.hint.empty() || layout.kind == ControlKind::kStatusPicture) {
      hints_->AddTip(control, std::string(layout.hint));
    }
  }
}

void PanelWindowWin32::CreateControl(std::size_t index, const ControlLayout& layout) {
  // The id is kFirstControlId plus the index: index 3 gets 1003.
  const int id = kFirstControlId + static_cast<int>(index);
  const RECT place = PlaceOf(layout);
  HWND control = nullptr;
  switch (layout.kind) {
    case ControlKind::kStatusPicture:
      // The status picture takes no id at construction, so its GWLP_ID is set right after.
      statusPicture_ =
          std::make_unique<StatusPictureWin32>(client_, layout.x, layout.y, [this, index] {
            // events_ is checked at the time of the click, so a click after the destructor has
            // cleared the events goes nowhere.
            if (events_.clicked) {
              events_.clicked(index);
            }
          });
      control = statusPicture_->Handle();
      SetWindowLongPtrW(control, GWLP_ID, id);
      break;
    case ControlKind::kButton: {
      std::function<void()> onClick = [this, index] {
        if (events_.clicked) {
          events_.clicked(index);
        }
      };
      // These two buttons replace the generic click: Close posts WM_CLOSE, and Options folds the
      // panel itself; neither reports a click to the program.
      if (layout.name == "CloseButton") {
        // Posted, as the system's close is: the button must not go with its window while it still
        // handles its click.
        onClick = [this] { PostMessageW(window_, WM_CLOSE, 0, 0); };
      } else if (layout.name == "OptionsButton") {
        // The toggle goes through reactionTurn_, so it waits in line with the program's reactions
        // when the turn is held.
        onClick = [this] { reactionTurn_.Run([this] { ToggleExpanded(); }); };
      }
      buttons_[index] = std::make_unique<ImageButtonWin32>(client_, id, place, layout.picture,
                                                           std::move(onClick));
      control = buttons_[index]->Handle();
      break;
    }
    case ControlKind::kLabel: {
      // SS_NOPREFIX shows '&' as it is; SS_CENTERIMAGE centres a single line of text vertically.
      const std::wstring text = WideFromUtf8(layout.text);
      // SS_NOTIFY: a press on a label is the label's, not a grab of the window.
      control = CreateWindowExW(
          0, L"STATIC", text.c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_NOTIFY | SS_CENTERIMAGE,
          place.left, place.top, layout.width, layout.height, client_,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
      // Bold; where the text does not fit even so, the fitting takes a smaller regular one.
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_), FALSE);
      // A font wider than the one it was drawn for shrinks rather than cuts it.
      static_cast<void>(FitLabelText(control, layout.width, fonts_));
      // The fit's result is ignored; the label keeps whichever font the fitting left on it.
      break;
    }
    case ControlKind::kDropDownList: {
      // The list reports only its index; the selected text it passes is dropped, and the program
      // reads it back through the view.
      auto list = std::make_unique<DropDownListWin32>(client_, id, place, fonts_.Control(), *hints_,
                                                      [this, index](const std::string&) {
                                                        if (events_.userSelected) {
                                                          events_.userSelected(index);
                                                        }
                                                      });
      control = list->Handle();
      (layout.name == "TypeBox" ? typeBox_ : portBox_) = std::move(list);
      break;
    }
    case ControlKind::kHexPathEdit:
      hexPathEdit_ = std::make_unique<HexPathEditWin32>(client_, id, place, fonts_.Control(),
                                                        std::string(layout.text),
                                                        [this](const std::string& text) {
                                                          if (events_.hexPathEdited) {
                                                            events_.hexPathEdited(text);
                                                          }
                                                        });
      control = hexPathEdit_->Handle();
      break;
    case ControlKind::kInfoLink: {
      // The only control sized by its text; it must not run past the frame.
      RECT inside{};
      // The link's width runs to the client area's right edge: with a client area 300 wide and x
      // at 12, it gets 288.
      GetClientRect(client_, &inside);
      infoLink_ = std::make_unique<InfoLinkWin32>(client_, id, layout.x, layout.y,
                                                  inside.right - layout.x, fonts_.Control());
      control = infoLink_->Handle();
      break;
    }
  }
  // Stored only after the switch; a kind that yields no handle leaves null here, which
  // CreateControls reports.
  controls_[index] = control;
}

HWND PanelWindowWin32::Control(std::size_t index) const {
  // An index outside the table gives null rather than an exception, unlike Button.
  return index < controls_.size() ? controls_[index] : nullptr;
}

ImageButtonWin32& PanelWindowWin32::Button(std::size_t index) const {
  // Throws both for an index past the table and for a control that is not a button.
  if (index >= buttons_.size() || buttons_[index] == nullptr) {
    throw std::out_of_range("no button at this index");
  }
  return *buttons_[index];
}

WindowRect PanelWindowWin32::OuterRect() const {
  RECT rect{};
  // GetWindowRect gives screen coordinates with the frame included, turned here into origin and
  // size.
  GetWindowRect(window_, &rect);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void PanelWindowWin32::SetOuterRect(const WindowRect& rect) {
  // SWP_NOZORDER keeps the window's place in the z-order, topmost included; SWP_NOACTIVATE leaves
  // the focus where it is.
  SetWindowPos(window_, nullptr, rect.left, rect.top, rect.width, rect.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceClientArea();
}

void PanelWindowWin32::ApplySavedRect(const WindowRect& saved) {
  std::vector<WindowRect> screens;
  // Every monitor's rectangle is collected so that ReachablePlace can judge whether the saved
  // place is still on a screen.
  EnumDisplayMonitors(nullptr, nullptr, &AddScreen, reinterpret_cast<LPARAM>(&screens));
  SetOuterRect(ReachablePlace(saved, OuterRect(), screens));
}

void PanelWindowWin32::Show() {
  // UpdateWindow paints at once instead of waiting for the queue.
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  if (!shownOnce_) {
    shownOnce_ = true;
    // Files are accepted only from the first show on, so no WM_DROPFILES arrives before.
    DragAcceptFiles(window_, TRUE);
  }
}

void PanelWindowWin32::Hide() {
  ShowWindow(window_, SW_HIDE);
}

// Called by the folding with a new height; left, top and width are kept.
void PanelWindowWin32::SetOuterHeight(int height) {
  WindowRect rect = OuterRect();
  rect.height = height;
  SetOuterRect(rect);
}

void PanelWindowWin32::PlaceClientArea() {
  // Sizing during the panel's own CreateWindowExW runs here before client_ has been created.
  if (client_ == nullptr) {
    return;  // the panel's first sizes come before its client area exists
  }
  RECT rect{};
  GetClientRect(window_, &rect);
  MoveWindow(client_, 0, 0, rect.right, rect.bottom, TRUE);
}

void PanelWindowWin32::ApplyOverlay() {
  // The layered style is set before SetLayeredWindowAttributes, which needs it; kOverlayAlpha is
  // out of 255.
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowLongPtrW(window_, GWL_EXSTYLE, GetWindowLongPtrW(window_, GWL_EXSTYLE) | WS_EX_LAYERED);
  SetLayeredWindowAttributes(window_, 0, kOverlayAlpha, LWA_ALPHA);
  overlayApplied_ = true;
}

void PanelWindowWin32::SetControlShown(std::size_t index, bool shown) {
  // Does nothing for an index outside the table or once the window is gone.
  if (HWND control = Control(index); control != nullptr) {
    ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
  }
}

void PanelWindowWin32::ComeForward() {
  // A minimized panel is restored to its normal size, not just shown.
  ShowWindow(window_, IsIconic(window_) != FALSE ? SW_RESTORE : SW_SHOW);
  // Without SWP_NOACTIVATE this activates the window, and it makes it topmost even before
  // ApplyOverlay has run.
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(window_);
  ExpandWindow();
}

void PanelWindowWin32::Destroy() {
  // After WM_NCDESTROY window_ is null, so a second call does nothing.
  if (window_ != nullptr) {
    DestroyWindow(window_);
  }
}

void PanelWindowWin32::StartMove() {
  // As if the title bar the panel does not have had been grabbed.
  ReleaseCapture();
  SendMessageW(window_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void PanelWindowWin32::TakeDroppedFiles(const std::vector<std::string>& paths) {
  // Drops before the first show, or with no paths, are ignored; the tests call this directly,
  // bypassing DragAcceptFiles.
  if (!shownOnce_ || paths.empty()) {
    return;
  }
  // The paths are copied into the reaction, which may run after this call has returned.
  reactionTurn_.Run([this, paths] {
    ExpandWindow();
    if (events_.filesDropped) {
      events_.filesDropped(paths);
    }
  });
}

void PanelWindowWin32::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files rather than a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Whole: a path cut to a buffer's size would name another file.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
    // A failed copy returns 0, leaving an empty path that is skipped.
    path.resize(copied);
    if (!path.empty()) {
      paths.push_back(Utf8FromWide(path));
    }
  }
  // DragFinish frees the drop's data; the paths were copied out first.
  DragFinish(drop);
  TakeDroppedFiles(paths);
}

LRESULT CALLBACK PanelWindowWin32::PanelProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  // WM_NCCREATE binds the object; earlier messages find no user data and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* created = static_cast<PanelWindowWin32*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    // Its messages begin before CreateWindowExW returns the handle.
    created->window_ = window;
  }
  auto* self = reinterpret_cast<PanelWindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Clears every handle the object keeps, keeping controls_ at its size so indices stay valid but
  // yield null.
  if (message == WM_NCDESTROY) {
    // The last message of the window, its children already gone.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->client_ = nullptr;
    self->controls_.assign(self->controls_.size(), nullptr);
    if (self->events_.destroyed) {
      self->events_.destroyed();
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->OnPanelMessage(message, wParam, lParam);
}

LRESULT PanelWindowWin32::OnPanelMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // BeginPaint and EndPaint validate the region; without them WM_PAINT would keep coming.
    case WM_PAINT: {
      // The client area covers it all; the frame is the system's.
      PAINTSTRUCT paint{};
      BeginPaint(window_, &paint);
      EndPaint(window_, &paint);
      return 0;
    }
    // Claims the erase as done; the client area paints over everything.
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      PlaceClientArea();
      return 0;
    // A press that reaches the panel itself starts the same drag as one on the client area's
    // background.
    case WM_LBUTTONDOWN:
      StartMove();
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    // Returning 0 keeps DefWindowProcW from destroying the window; only with no handler set does
    // it go at once.
    case WM_CLOSE:
      if (events_.closeRequested) {
        events_.closeRequested();
      } else {
        Destroy();
      }
      return 0;
    case WM_QUERYENDSESSION:
      // TRUE lets the session end.
      return TRUE;
    case WM_ENDSESSION:
      // wParam is FALSE when the session end was cancelled; only a real end closes at once.
      if (wParam != FALSE && events_.sessionEnding) {
        events_.sessionEnding();
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK PanelWindowWin32::ClientProcedure(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  // The client area keeps only the object pointer; client_ gets its handle from CreateWindowExW's
  // return.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PanelWindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Cleared so that no later message reaches the object through a window that is gone.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  LRESULT result = 0;
  if (self != nullptr && self->OnClientMessage(message, wParam, lParam, result)) {
    return result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool PanelWindowWin32::OnClientMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result) {
  // Messages that ReflectToControl takes are answered there, before the client area's own
  // handling.
  if (ReflectToControl(message, wParam, lParam, result)) {
    return true;
  }
  switch (message) {
    case WM_ERASEBKGND: {
      RECT rect{};
      GetClientRect(client_, &rect);
      // Fills the whole client area with the white brush; a result of 1 marks the background as
      // erased.
      FillRect(reinterpret_cast<HDC>(wParam), &rect, background_);
      result = 1;
      return true;
    }
    case WM_CTLCOLORSTATIC: {
      // Labels and the link on the window's white, in black.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, kBackground);
      // The returned brush paints the label's background; it stays the window's and is freed in
      // the destructor.
      result = reinterpret_cast<LRESULT>(background_);
      return true;
    }
    // Reaches the client area only where no child took the press, that is on its background.
    case WM_LBUTTONDOWN:
      // Only the background moves the window; a press on a control is the control's.
      StartMove();
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace quillbrook
