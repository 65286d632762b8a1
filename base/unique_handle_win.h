// unique_handle_win.h: a Win32 handle that closes itself.
#pragma once

#include <windows.h>

namespace quillbrook {

// Owns one kernel handle and closes it when it goes out of scope or is replaced. Win32 calls give
// both null and INVALID_HANDLE_VALUE for "no handle", depending on the call; either is held as
// none.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) { Reset(handle); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept;
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr; }
  // Gives the handle up without closing it.
  HANDLE Release();
  // Closes the held handle, then holds `handle`.
  void Reset(HANDLE handle = nullptr);

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace quillbrook
