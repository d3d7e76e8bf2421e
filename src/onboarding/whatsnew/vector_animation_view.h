#pragma once
// A looping vector animation (Lottie JSON, drawn by rlottie) from the application's animations
// folder, loaded when the view first comes on screen. Under reduce motion nothing is loaded; a
// missing or damaged file leaves a transparent placeholder of the size the parent gives.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

namespace rlottie {
class Animation;
}

namespace lw {

class VectorAnimationView final : public QWidget {
  Q_OBJECT

 public:
  // `file` is the animation's JSON file.
  VectorAnimationView(std::filesystem::path file, std::function<bool()> reduceMotion, QWidget* parent = nullptr);
  ~VectorAnimationView() override;

  bool isLoaded() const { return static_cast<bool>(animation_); }
  // The frame on screen; null while nothing is loaded.
  const QImage& frame() const { return frame_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void loadAnimation();
  void renderFrame();

  std::filesystem::path file_;
  std::function<bool()> reduceMotion_;
  bool loadAttempted_ = false;
  std::unique_ptr<rlottie::Animation> animation_;
  std::size_t frameNumber_ = 0;
  QImage frame_;
  QTimer timer_;
};

}  // namespace lw
