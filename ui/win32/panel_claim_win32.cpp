// panel_claim_win32.cpp: one panel per settings file: the first start claims the file, a later one
// hands over to it.
#include "ui/win32/panel_claim_win32.h"

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "base/wide_text_win.h"

namespace quillbrook {

namespace {

constexpr UINT kComeForward = WM_APP + 2;
constexpr wchar_t kMessageClass[] = L"QuillbrookMessages";

void AskToComeForward(const std::wstring& name) {
  HWND holder = FindWindowExW(HWND_MESSAGE, nullptr, kMessageClass, name.c_str());
  if (holder == nullptr) {
    return;  // the panel that holds the file is still starting, and shows itself anyway
  }
  // Only the process the user started may bring a window forward; it lends that right.
  DWORD process = 0;
  GetWindowThreadProcessId(holder, &process);
  AllowSetForegroundWindow(process);
  PostMessageW(holder, kComeForward, 0, 0);
}

}  // namespace

std::wstring PanelClaimWin32::ClaimName(const std::string& settingsPath) {
  std::error_code error;
  const std::filesystem::path given(WideFromUtf8(settingsPath));
  std::filesystem::path file = std::filesystem::weakly_canonical(given, error);
  if (error) {
    file = std::filesystem::absolute(given, error);
  }
  std::wstring text = file.wstring();
  CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  // FNV-1a over the UTF-16 units: stable from one build to the next, unlike std::hash.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const wchar_t unit : text) {
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ULL;
  }
  wchar_t digits[17] = {};
  std::swprintf(digits, 17, L"%016llx", static_cast<unsigned long long>(hash));
  // Local\: the user's session, so that another user's panel on a shared file is none of ours.
  return std::wstring(L"Local\\Quillbrook-") + digits;
}

std::unique_ptr<PanelClaimWin32> PanelClaimWin32::Claim(const std::string& settingsPath) {
  const std::wstring name = ClaimName(settingsPath);
  SetLastError(ERROR_SUCCESS);
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  if (mutex.valid() && GetLastError() == ERROR_ALREADY_EXISTS) {
    AskToComeForward(name);
    return nullptr;
  }
  return std::unique_ptr<PanelClaimWin32>(new PanelClaimWin32(std::move(mutex), name));
}

PanelClaimWin32::PanelClaimWin32(UniqueHandle mutex, const std::wstring& name)
    : mutex_(std::move(mutex)),
      window_([this](UINT message, WPARAM, LPARAM) { return OnMessage(message); }) {
  if (mutex_.valid()) {
    SetWindowTextW(window_.Handle(), name.c_str());
  }
}

PanelClaimWin32::~PanelClaimWin32() = default;

bool PanelClaimWin32::OnMessage(UINT message) {
  if (message != kComeForward) {
    return false;
  }
  if (comeForward_) {
    comeForward_();
  }
  return true;
}

}  // namespace quillbrook
