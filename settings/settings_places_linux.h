// settings_places_linux.h: the rule of the XDG base directories for the user's config.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

// $XDG_CONFIG_HOME, where an unset, empty or relative value means $HOME/.config; "" when neither
// gives an absolute directory. Empty values stand for unset ones.
std::string XdgConfigHome(std::string_view xdgConfigHome, std::string_view home);

}  // namespace quillbrook
