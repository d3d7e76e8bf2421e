#pragma once
// The tiling engine's log window: a read-only text of the lines execution builds. Opening it
// switches logging on; closing it (Ctrl+W or the window's close button) switches logging off and
// empties it; Ctrl+H only hides it and logging stays on.

#include <QWidget>

class QPlainTextEdit;

namespace lw {

class EngineLog;

class LogWindow : public QWidget {
  Q_OBJECT

 public:
  // Becomes the log's sink; the log outlives the window.
  explicit LogWindow(EngineLog& log, QWidget* parent = nullptr);
  ~LogWindow() override;

  QPlainTextEdit* textView() const { return text_; }
  void clear();
  void appendLine(const QString& line);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EngineLog& log_;
  QPlainTextEdit* text_ = nullptr;
};

// Monaco at 10 points where installed, else the fixed system font at 10 points.
QFont logFont();

}  // namespace lw
