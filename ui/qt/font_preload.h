// font_preload.h: reads the desktop's font configuration on a thread of its own while Qt starts.
#pragma once

#include <thread>

namespace quillbrook {

// The first text Qt measures makes it load the system's font configuration, dozens of small files
// and the font caches, several milliseconds before the window can be shown. Created before the Qt
// application, this does that work on a thread of its own while Qt connects to the display; Wait()
// (or the end of its life) joins the thread, which must happen before Qt measures any text, so that
// Qt finds the configuration loaded instead of loading a second one beside it.
class FontPreload {
 public:
  FontPreload();
  ~FontPreload();
  FontPreload(const FontPreload&) = delete;
  FontPreload& operator=(const FontPreload&) = delete;

  void Wait();

 private:
  std::thread thread_;
};

}  // namespace quillbrook
