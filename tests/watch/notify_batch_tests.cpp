// notify_batch_tests.cpp: the decoding of ReadDirectoryChangesW's records, well formed or not.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "watch/notify_batch_win.h"

namespace quillbrook {

void PrintTo(const NotifyEntry& entry, std::ostream* out) {
  *out << '{' << entry.action << ", " << entry.name.size() << " characters}";
}

namespace {

using Bytes = std::vector<std::byte>;

// One FILE_NOTIFY_INFORMATION record as the system lays it out, followed by `padding` zero bytes.
Bytes Record(std::uint32_t next, std::uint32_t action, std::wstring_view name,
             std::size_t padding = 0) {
  const auto nameBytes = static_cast<std::uint32_t>(name.size() * sizeof(wchar_t));
  Bytes bytes(offsetof(FILE_NOTIFY_INFORMATION, FileName) + nameBytes + padding);
  std::memcpy(bytes.data(), &next, 4);
  std::memcpy(bytes.data() + 4, &action, 4);
  std::memcpy(bytes.data() + 8, &nameBytes, 4);
  std::memcpy(bytes.data() + 12, name.data(), nameBytes);
  return bytes;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(NotifyBatchTest, DecodesEveryRecordItCanTrustAndStopsAtTheFirstItCannot) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<NotifyEntry> expected;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one record",
       Record(0, FILE_ACTION_MODIFIED, L"blink.hex"),
       {{FILE_ACTION_MODIFIED, L"blink.hex"}}},
      {"a chain, each record padded to a DWORD",
       Joined({Record(24, FILE_ACTION_RENAMED_OLD_NAME, L"a.tmp", 2),
               Record(0, FILE_ACTION_RENAMED_NEW_NAME, L"blink.hex")}),
       {{FILE_ACTION_RENAMED_OLD_NAME, L"a.tmp"}, {FILE_ACTION_RENAMED_NEW_NAME, L"blink.hex"}}},
      {"a link to a record that is not aligned",
       Joined({Record(14, FILE_ACTION_ADDED, L"x"), Record(0, FILE_ACTION_MODIFIED, L"x")}),
       {{FILE_ACTION_ADDED, L"x"}, {FILE_ACTION_MODIFIED, L"x"}}},
      {"an empty name", Record(0, FILE_ACTION_MODIFIED, L""), {{FILE_ACTION_MODIFIED, L""}}},
      {"a header cut short", Bytes(11), {}},
      {"a name reaching past the end",
       [] {
         Bytes bytes = Record(0, FILE_ACTION_MODIFIED, L"blink.hex");
         bytes.resize(bytes.size() - 2);
         return bytes;
       }(),
       {}},
      {"a link past the end",
       Joined({Record(200, FILE_ACTION_ADDED, L"a"), Record(0, FILE_ACTION_ADDED, L"b")}),
       {{FILE_ACTION_ADDED, L"a"}}},
      {"a link to a record cut short",
       Joined({Record(16, FILE_ACTION_ADDED, L"a", 2), Bytes(8)}),
       {{FILE_ACTION_ADDED, L"a"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeNotifyBatch(c.bytes), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quillbrook
