/*
 * Shows engine log lines in a text view for as long as the window exists. The constructor
 * registers a sink that appends each line, and showing or closing the window switches the logging
 * that feeds it.
 */
#include "ui/tiling-extras/log_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "tiling-extras/engine_log.h"

namespace lw {

QFont logFont() {
  const QString monaco = QStringLiteral("Monaco");
  QFont font =
      QFontDatabase::families().contains(monaco) ? QFont(monaco) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  return font;
}

LogWindow::LogWindow(EngineLog& log, QWidget* parent) : QWidget(parent, Qt::Window), log_(log) {
  setWindowTitle(tr("Log"));
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setFont(logFont());
  // The text view holds the focus and gets the keys first, so the shortcuts are caught there.
  text_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  resize(640, 400);
  log_.setSink([this](const std::string& line) { appendLine(QString::fromStdString(line)); });
}

// The sink captures this window, so it must be taken off before the window goes.
LogWindow::~LogWindow() { log_.setSink({}); }

void LogWindow::clear() { text_->clear(); }

void LogWindow::appendLine(const QString& line) { text_->appendPlainText(line); }

void LogWindow::showEvent(QShowEvent* event) {
  log_.setLogging(true);
  QWidget::showEvent(event);
}

void LogWindow::closeEvent(QCloseEvent* event) {
  // hide() does not come through here, which is why hiding keeps both the lines and the logging.
  log_.setLogging(false);
  clear();
  QWidget::closeEvent(event);
}

bool LogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::ControlModifier) {
      if (key->key() == Qt::Key_W) {
        close();
        return true;
      }
      if (key->key() == Qt::Key_H) {
        hide();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lw
