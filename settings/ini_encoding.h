// ini_encoding.h: the settings file's bytes as text, whichever way a Windows editor saved them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

// How the bytes were saved: plain 8-bit or UTF-8 text, UTF-8 behind a byte-order mark (Notepad's
// "UTF-8 with BOM"), or UTF-16 with its byte-order mark (Notepad's "Unicode"), as the Windows
// profile functions read and write them.
enum class IniEncoding { kPlain, kUtf8Bom, kUtf16Le, kUtf16Be };

struct DecodedIni {
  std::string text;  // UTF-8 (or the plain bytes as they are)
  IniEncoding encoding = IniEncoding::kPlain;
  // False when the bytes could not be read back exactly (UTF-16 cut in a character, or with an
  // unpaired surrogate): writing the text back would change what the user wrote.
  bool writable = true;
};

// The text of the bytes; the mark is not part of it.
DecodedIni DecodeIniBytes(std::string_view bytes);

// The bytes of text saved as `encoding`: the mark first, then the text in that encoding.
std::string EncodeIniText(std::string_view text, IniEncoding encoding);

}  // namespace quillbrook
