// wide_text_win.h: the program's UTF-8 text as the UTF-16 text of the Win32 calls, and back.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

// Text that is not UTF-8 (or not UTF-16) is converted with the replacement character where it
// fails, which names no file that exists; it never becomes another, existing name.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace quillbrook
