#pragma once
// The onboarding's shared look: text tones, labels in its sizes, the entrance motion of a step and
// a label that stops after a number of lines.

#include <QFont>
#include <QLabel>
#include <QString>

class QWidget;

namespace lw {

// Label colour, secondary, tertiary and quaternary label colours: the text colour at falling opacity.
enum class Tone { label, secondary, tertiary, quaternary };

QColor toneColor(const QWidget* widget, Tone tone);
void setTone(QWidget* widget, Tone tone);

QLabel* makeLabel(const QString& text, const char* objectName, int pointSize, QFont::Weight weight, Tone tone,
                  QWidget* parent);

// Fades the widget in from transparent while it rises `rise` points into place, ease-out, after
// `delayMs`. The widget starts transparent at once.
void playEntrance(QWidget* widget, int durationMs = 240, int delayMs = 0, int rise = 8);

// Word-wrapped text cut after `maxLines` lines, the last one ending in an ellipsis when text is left.
class LineLimitedLabel final : public QLabel {
  Q_OBJECT

 public:
  LineLimitedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

  QString fullText() const { return fullText_; }
  void setFullText(const QString& text);
  // The lines shown at the current width.
  QStringList shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();

  QString fullText_;
  int maxLines_;
};

}  // namespace lw
