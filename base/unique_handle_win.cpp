// unique_handle_win.cpp: a Win32 handle that closes itself.
#include "base/unique_handle_win.h"

namespace quillbrook {

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept {
  if (this != &other) {
    Reset(other.Release());
  }
  return *this;
}

HANDLE UniqueHandle::Release() {
  HANDLE handle = handle_;
  handle_ = nullptr;
  return handle;
}

void UniqueHandle::Reset(HANDLE handle) {
  if (handle_ != nullptr) {
    ::CloseHandle(handle_);
  }
  handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

}  // namespace quillbrook
