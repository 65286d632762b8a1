// mode_buttons_widget_view.cpp: the four mode buttons of the window as the core's mode switches.
#include "ui/qt/mode_buttons_widget_view.h"

#include "ui/qt/image_button.h"
#include "ui/qt/main_window.h"

namespace quillbrook {

void ModeButtonsWidgetView::SetModeButtonVisible(ModeButton button, bool visible) {
  ImageButton* widget = nullptr;
  switch (button) {
    case ModeButton::kAutoFlash:
      widget = window_.autoFlashButton();
      break;
    case ModeButton::kManualFlash:
      widget = window_.manualFlashButton();
      break;
    case ModeButton::kLogShown:
      widget = window_.logShownButton();
      break;
    case ModeButton::kNoLog:
      widget = window_.noLogButton();
      break;
  }
  widget->setVisible(visible);
}

}  // namespace quillbrook
