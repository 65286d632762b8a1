// font_preload_fontconfig.cpp: reads the desktop's font configuration on a thread of its own while
// Qt starts; on Linux Qt's fonts come from fontconfig.
#include <fontconfig/fontconfig.h>

#include "ui/qt/font_preload.h"

namespace quillbrook {

FontPreload::FontPreload() : thread_([] { FcInit(); }) {}

FontPreload::~FontPreload() {
  Wait();
}

void FontPreload::Wait() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace quillbrook
