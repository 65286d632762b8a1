// ini_encoding.cpp: the settings file's bytes as text, whichever way a Windows editor saved them.
#include "settings/ini_encoding.h"

#include <cstdint>

namespace quillbrook {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void AppendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  out.push_back(bigEndian ? high : low);
  out.push_back(bigEndian ? low : high);
}

DecodedIni DecodeUtf16(std::string_view bytes, bool bigEndian) {
  DecodedIni decoded;
  decoded.encoding = bigEndian ? IniEncoding::kUtf16Be : IniEncoding::kUtf16Le;
  const auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? static_cast<std::uint32_t>(first << 8 | second)
                     : static_cast<std::uint32_t>(second << 8 | first);
  };
  if (bytes.size() % 2 != 0) {
    decoded.writable = false;
  }
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::uint32_t code = unitAt(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
      const std::uint32_t next = unitAt(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
        i += 2;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      decoded.writable = false;
      code = 0xFFFD;
    }
    AppendUtf8(decoded.text, code);
  }
  return decoded;
}

}  // namespace

DecodedIni DecodeIniBytes(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return {std::string(bytes.substr(kUtf8Mark.size())), IniEncoding::kUtf8Bom, true};
  }
  if (bytes.substr(0, 2) == kUtf16LeMark) {
    return DecodeUtf16(bytes.substr(2), false);
  }
  if (bytes.substr(0, 2) == kUtf16BeMark) {
    return DecodeUtf16(bytes.substr(2), true);
  }
  return {std::string(bytes), IniEncoding::kPlain, true};
}

std::string EncodeIniText(std::string_view text, IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::kPlain:
      return std::string(text);
    case IniEncoding::kUtf8Bom:
      return std::string(kUtf8Mark) + std::string(text);
    case IniEncoding::kUtf16Le:
    case IniEncoding::kUtf16Be:
      break;
  }
  const bool bigEndian = encoding == IniEncoding::kUtf16Be;
  std::string out(bigEndian ? kUtf16BeMark : kUtf16LeMark);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      AppendUnit(out, 0xD800 + (code >> 10), bigEndian);
      AppendUnit(out, 0xDC00 + (code & 0x3FF), bigEndian);
    } else {
      AppendUnit(out, code, bigEndian);
    }
  }
  return out;
}

}  // namespace quillbrook
