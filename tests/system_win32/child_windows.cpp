// child_windows.cpp: prints a running program's top-level window and every window inside it, for
// the tests that hold the Windows program's window against its control table under Wine.
//
// Usage: child_windows.exe [WINDOW_CLASS]   (QuillbrookPanel when not given)
// One line per window, fields separated by tabs, text UTF-8 with tabs, line breaks and backslashes
// escaped as \t, \n, \r and \\:
//   window <class> <title> <left> <top> <width> <height> <client-left> <client-top>
//          <client-width> <client-height> <style> <ex-style> <visible>
//   child  <class> <id> <parent-id> <x> <y> <width> <height> <style> <ex-style> <visible> <items>
//          <text>
// The window's rectangle and its client area's origin are in screen coordinates, a child's in the
// client coordinates of the top-level window; styles in hex; visible is IsWindowVisible (1/0);
// items is a combo box's number of items, -1 for every other class. After a combo box, its items:
//   item   <control id> <text>
// Then the program's other top-level windows, shown or not (a hint's window has its text):
//   popup  <class> <visible> <text>
// The status is 0 when the window was found, 1 when not.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/wide_text_win.h"

namespace {

constexpr UINT kAnswerTimeoutMs = 2000;

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ClassOf(HWND window) {
  wchar_t name[256];
  const int length = ::GetClassNameW(window, name, 256);
  return quillbrook::Utf8FromWide(std::wstring_view(name, length > 0 ? length : 0));
}

// Asked of the window itself (WM_GETTEXT, which the system carries across processes): an edit
// field's or a combo box's text is theirs, not the caption GetWindowText reads from another
// process.
std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                            &length) == 0) {
    return "<no answer>";
  }
  std::vector<wchar_t> buffer(length + 1);
  DWORD_PTR copied = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                            reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                            kAnswerTimeoutMs, &copied) == 0) {
    return "<no answer>";
  }
  return quillbrook::Utf8FromWide(std::wstring_view(buffer.data(), copied));
}

long ItemCount(HWND window, const std::string& className) {
  if (::lstrcmpiA(className.c_str(), "ComboBox") != 0) {
    return -1;
  }
  DWORD_PTR count = 0;
  if (::SendMessageTimeoutW(window, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                            &count) == 0) {
    return -2;
  }
  return static_cast<long>(count);
}

// A combo box's items, each asked for with CB_GETLBTEXT, which the system carries across processes
// as it does WM_GETTEXT.
void PrintItems(HWND combo, long count) {
  for (long i = 0; i < count; ++i) {
    DWORD_PTR length = 0;
    if (::SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0, SMTO_ABORTIFHUNG,
                              kAnswerTimeoutMs, &length) == 0 ||
        static_cast<LRESULT>(length) == CB_ERR) {
      continue;
    }
    std::vector<wchar_t> text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (::SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                              reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                              kAnswerTimeoutMs, &copied) == 0 ||
        static_cast<LRESULT>(copied) == CB_ERR) {
      continue;
    }
    std::printf("item\t%d\t%s\n", ::GetDlgCtrlID(combo),
                Escaped(quillbrook::Utf8FromWide(std::wstring_view(text.data(), copied))).c_str());
  }
}

struct Walk {
  HWND top;
};

BOOL CALLBACK PrintChild(HWND child, LPARAM context) {
  const HWND top = reinterpret_cast<const Walk*>(context)->top;
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&rect), 2);
  const HWND parent = ::GetParent(child);
  const std::string className = ClassOf(child);
  std::printf("child\t%s\t%d\t%d\t%ld\t%ld\t%ld\t%ld\t%08lx\t%08lx\t%d\t%ld\t%s\n",
              Escaped(className).c_str(), ::GetDlgCtrlID(child),
              parent == top ? 0 : ::GetDlgCtrlID(parent), rect.left, rect.top,
              rect.right - rect.left, rect.bottom - rect.top,
              static_cast<unsigned long>(::GetWindowLongW(child, GWL_STYLE)),
              static_cast<unsigned long>(::GetWindowLongW(child, GWL_EXSTYLE)),
              ::IsWindowVisible(child) ? 1 : 0, ItemCount(child, className),
              Escaped(TextOf(child)).c_str());
  PrintItems(child, ItemCount(child, className));
  return TRUE;
}

// The program's other top-level windows (its hint, an open list), which are not inside the panel.
struct PopupSearch {
  HWND panel;
  DWORD processId;
};

BOOL CALLBACK PrintPopup(HWND window, LPARAM context) {
  const auto* search = reinterpret_cast<const PopupSearch*>(context);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  if (processId == search->processId && window != search->panel) {
    std::printf("popup\t%s\t%d\t%s\n", Escaped(ClassOf(window)).c_str(),
                ::IsWindowVisible(window) ? 1 : 0, Escaped(TextOf(window)).c_str());
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  const std::wstring className = quillbrook::WideFromUtf8(argc > 1 ? argv[1] : "QuillbrookPanel");
  const HWND top = ::FindWindowW(className.c_str(), nullptr);
  if (top == nullptr) {
    std::fprintf(stderr, "no window of class %s\n", argc > 1 ? argv[1] : "QuillbrookPanel");
    return 1;
  }
  RECT rect{};
  ::GetWindowRect(top, &rect);
  RECT client{};
  ::GetClientRect(top, &client);
  POINT origin{0, 0};
  ::ClientToScreen(top, &origin);
  std::printf("window\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%08lx\t%08lx\t%d\n",
              Escaped(ClassOf(top)).c_str(), Escaped(TextOf(top)).c_str(), rect.left, rect.top,
              rect.right - rect.left, rect.bottom - rect.top, origin.x, origin.y, client.right,
              client.bottom, static_cast<unsigned long>(::GetWindowLongW(top, GWL_STYLE)),
              static_cast<unsigned long>(::GetWindowLongW(top, GWL_EXSTYLE)),
              ::IsWindowVisible(top) ? 1 : 0);
  Walk walk{top};
  ::EnumChildWindows(top, PrintChild, reinterpret_cast<LPARAM>(&walk));
  PopupSearch search{top, 0};
  ::GetWindowThreadProcessId(top, &search.processId);
  ::EnumWindows(PrintPopup, reinterpret_cast<LPARAM>(&search));
  std::fflush(stdout);
  return 0;
}
