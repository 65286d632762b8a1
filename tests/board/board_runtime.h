// board_runtime.h: what the process of every simulated board needs around its bootloader: its flash
// image saved whole, and the request to end seen by poll().
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace quillbrook::board {

// Writes `bytes` to a new file beside `path` and renames it over `path`, so that a reader never
// sees half of it.
std::error_code ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Blocks SIGTERM and SIGINT and returns a descriptor that becomes readable when one arrives, or
// -1 with `error` set.
int OpenStopSignals(std::error_code& error);

}  // namespace quillbrook::board
