// patience.h: how long the watch tests wait for the real watcher. Every wait ends as soon as its
// condition holds; the bound only matters when something is wrong.
#pragma once

#include <chrono>

namespace quillbrook {

inline constexpr std::chrono::seconds kPatience(20);

}  // namespace quillbrook
