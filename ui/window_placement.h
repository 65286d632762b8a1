// window_placement.h: where the panel is shown at its start: the saved place if the user can see
// it there, else centred.
#pragma once

#include <span>

#include "base/window_rect.h"

namespace quillbrook {

// `saved` unchanged when at least one of its pixels lies on one of `screens`: a panel the user put
// half over an edge stays there. Otherwise `centred`: a saved place on no screen (a monitor
// unplugged since, another desktop's layout) would put the panel where no one can see it or reach
// it. An empty rectangle shows nothing and counts as on no screen.
WindowRect ReachablePlace(const WindowRect& saved, const WindowRect& centred,
                          std::span<const WindowRect> screens);

}  // namespace quillbrook
