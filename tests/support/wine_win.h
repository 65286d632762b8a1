// wine_win.h: what the Windows tests need to know of Wine, under which they run here.
#pragma once

#include <windows.h>

namespace quillbrook::testing {

// Wine's ntdll exports its version; Windows' does not.
inline bool RunningUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Whether a CreateProcessW that failed with `error` (its last error, taken before anything else
// could change it) was failed by Wine itself. Wine (8.0) now and then loses a new process in its
// own start-up, about once in some thousand starts of a busy machine, and then gives
// ERROR_INTERNAL_ERROR. Such a start may be made once more, as cmake/wine_run.sh does for the test
// programs themselves; Windows has no such failure.
inline bool WineFailedTheStart(DWORD error) {
  return error == ERROR_INTERNAL_ERROR && RunningUnderWine();
}

}  // namespace quillbrook::testing
