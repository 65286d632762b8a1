// change_record_printer.h: shows change records readably in test failures, and counts them in
// bursts.
#pragma once

#include <algorithm>
#include <ostream>
#include <vector>

#include "watch/directory_watcher.h"

namespace quillbrook {

inline void PrintTo(const ChangeRecord& record, std::ostream* out) {
  *out << '{' << record.action << ", \"" << record.fullPath << "\"}";
}

// The records with each run of equal ones taken as one: one way of writing a file may give
// several (a file created, then written), and the program counts them as one change burst.
template <typename Record>
std::vector<Record> Bursts(std::vector<Record> records) {
  records.erase(std::unique(records.begin(), records.end()), records.end());
  return records;
}

}  // namespace quillbrook
