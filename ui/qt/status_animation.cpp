// status_animation.cpp: plays the picture of a flash state in the status picture and sets its hint.
#include "ui/qt/status_animation.h"

#include <QImageReader>
#include <QPainter>

#include "ui/qt/main_window.h"
#include "ui/qt/status_picture.h"

namespace quillbrook {

namespace {

QString PicturePath(FlashState state) {
  return QStringLiteral(":/streams/STREAM%1.gif").arg(static_cast<int>(state));
}

}  // namespace

StatusAnimation::StatusAnimation(MainWindow& window, TimerFactory& timers)
    : window_(window), player_(timers, [this](std::size_t index) {
        window_.statusPicture()->ShowFrame((*playing_)[index].image);
      }) {}

const std::vector<StatusAnimation::Frame>& StatusAnimation::FramesOf(FlashState state) {
  std::vector<Frame>& frames = frames_.at(static_cast<std::size_t>(state));
  if (frames.empty()) {
    // Qt's reader composes each frame over the earlier ones as the file's disposal rules say,
    // which the Windows front end does with ui/gif_frames.h.
    QImageReader reader(PicturePath(state));
    QImage image;
    while (reader.read(&image)) {
      QImage frame(kSize, kSize, QImage::Format_RGB32);
      frame.fill(Qt::white);
      QPainter painter(&frame);
      painter.drawImage(0, 0, image);
      painter.end();
      frames.push_back({frame, std::chrono::milliseconds(reader.nextImageDelay())});
    }
  }
  return frames;
}

void StatusAnimation::ShowStatusPicture(FlashState state) {
  player_.Stop();
  playing_ = &FramesOf(state);
  window_.statusPicture()->ShowProgress(kNoProgress);
  if (playing_->empty()) {
    // A picture that cannot be read shows white, as an empty picture does.
    QImage white(kSize, kSize, QImage::Format_RGB32);
    white.fill(Qt::white);
    window_.statusPicture()->ShowFrame(white);
    return;
  }
  std::vector<std::chrono::milliseconds> delays;
  delays.reserve(playing_->size());
  for (const Frame& frame : *playing_) {
    delays.push_back(frame.delay);
  }
  player_.Play(std::move(delays));
}

void StatusAnimation::ShowProgress(int percent) {
  window_.statusPicture()->ShowProgress(percent);
}

void StatusAnimation::SetStatusHint(const std::string& text) {
  window_.SetHint(window_.statusPicture(), QString::fromStdString(text));
}

}  // namespace quillbrook
