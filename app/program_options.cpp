// program_options.cpp: reads the command line: the information box, help, version, Qt's own
// options.
#include "app/program_options.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace quillbrook {

namespace {

// The options QGuiApplication and QApplication take for themselves, each with whether a value
// follows it as the next argument (also accepted as -option=value).
struct QtOption {
  std::string_view name;
  bool takesValue;
};
constexpr std::array<QtOption, 24> kQtOptions{{
    {"-platform", true},      {"-platformpluginpath", true},
    {"-platformtheme", true}, {"-plugin", true},
    {"-display", true},       {"-geometry", true},
    {"-style", true},         {"-stylesheet", true},
    {"-session", true},       {"-qwindowgeometry", true},
    {"-qwindowicon", true},   {"-qwindowtitle", true},
    {"-name", true},          {"-title", true},
    {"-visual", true},        {"-ncols", true},
    {"-qmljsdebugger", true}, {"-reverse", false},
    {"-widgetcount", false},  {"-nograb", false},
    {"-dograb", false},       {"-sync", false},
    {"-cmap", false},         {"-testability", false},
}};

const QtOption* FindQtOption(std::string_view argument) {
  const std::string_view name = argument.substr(0, argument.find('='));
  const auto found = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                  [name](const QtOption& option) { return option.name == name; });
  return found == kQtOptions.end() ? nullptr : &*found;
}

}  // namespace

bool AsksForInfoBox(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) {
    return false;
  }
  std::string_view first = argv[1];
  // A launcher that passes the argument through a Windows-style command line may leave its quotes
  // on.
  if (first.size() >= 2 && first.front() == '"' && first.back() == '"') {
    first = first.substr(1, first.size() - 2);
  }
  return first == "/ih";
}

CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
  using Kind = CommandLineRequest::Kind;
  if (AsksForInfoBox(argc, argv)) {
    return {Kind::kInfoBox, {}};
  }
  bool choosesPlatform = false;
  std::vector<std::string> ignored;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      break;
    }
    if (argument == "--help") {
      return {Kind::kHelp, {}};
    }
    if (argument == "--version") {
      return {Kind::kVersion, {}};
    }
    if (argument.size() < 2 || argument.front() != '-') {
      continue;  // not an option: a normal start leaves it alone
    }
    // Qt also takes its options with two dashes.
    const std::string_view single = argument.starts_with("--") ? argument.substr(1) : argument;
    if (const QtOption* qt = FindQtOption(single)) {
      choosesPlatform = choosesPlatform || qt->name == "-platform";
      if (qt->takesValue && single.find('=') == std::string_view::npos) {
        ++i;
      }
      continue;
    }
    ignored.emplace_back(argument);
  }
  return {Kind::kStart, std::move(ignored), choosesPlatform};
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [OPTION]\n"
         "A small always-on-top panel that flashes AVR boards through avrdude when their HEX\n"
         "file is written anew.\n"
         "\n"
         "  /ih            show the information box and exit\n"
         "  --help         show this help and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "Qt's own options (-platform, -display, -style, ...) are passed on to Qt; any other\n"
         "argument is ignored and the panel starts.\n"
         "The settings are kept in quillbrook.ini beside the program when that file is there\n"
         "or can be made there, else in $XDG_CONFIG_HOME/quillbrook/.\n";
}

std::string IgnoredOptionLine(const std::string& program, const std::string& option) {
  return program + ": ignoring unknown option '" + option + "'\n";
}

}  // namespace quillbrook
