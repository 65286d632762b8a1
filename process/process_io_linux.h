// process_io_linux.h: how many bytes a process and everything it started have read and written.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace quillbrook {

// The sum of rchar and wchar of /proc/PID/io over `root` and its descendants: bytes that read()
// and write() (and their kin) returned, through any descriptor. A read that fails or times out
// adds nothing, however often it is tried. nullopt when root's counts cannot be read (it is gone,
// or belongs to another user). The caller keeps root from being reaped meanwhile, so that its pid
// cannot name another process.
std::optional<std::uint64_t> BytesMovedByProcessTree(pid_t root);

}  // namespace quillbrook
