#pragma once
// The onboarding's welcome and core-concepts steps and its closing ready screen. They keep
// nothing but their own entrance state.

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string_view>

class QLabel;
class QVariantAnimation;

namespace lw {

class Executor;
class LineLimitedLabel;

class WelcomeStep final : public QWidget {
  Q_OBJECT

 public:
  // Our icon from the application's resources; without it the stacked-squares symbol stands in.
  static constexpr const char* kAppIconResource = ":/larchwise/larchwise.svg";

  explicit WelcomeStep(QWidget* parent = nullptr);
  bool appeared() const { return appeared_; }
  // Whether the application's own icon is shown (else the symbol).
  bool showsAppIcon() const { return showsAppIcon_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* group_;
  QLabel* tagline_;
  bool appeared_ = false;
  bool showsAppIcon_ = false;
};

struct Concept {
  std::string_view icon;  // a symbol of the catalogue
  QString title;
  QString description;
};

class ConceptRow final : public QWidget {
  Q_OBJECT

 public:
  ConceptRow(const Concept& entry, bool isActive, QWidget* parent = nullptr);

  bool isActive() const { return active_; }
  void setActive(bool active);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawIcon();

  std::string_view icon_;
  bool active_;
  double highlight_;  // 0 … 1, eased toward `active_`
  QLabel* iconLabel_;
  QVariantAnimation* animation_;
};

class ConceptsStep final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHighlightInterval = 1.5;  // seconds

  // The highlight steps on `main`'s clock.
  explicit ConceptsStep(Executor& main, QWidget* parent = nullptr);
  ~ConceptsStep() override;

  static std::array<Concept, 3> concepts();

  bool appeared() const { return appeared_; }
  const std::optional<int>& activeRow() const { return activeRow_; }
  ConceptRow* row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void scheduleTick();
  void advance();

  Executor& main_;
  std::array<ConceptRow*, 3> rows_{};
  QLabel* title_;
  bool appeared_ = false;
  std::optional<int> activeRow_;
  // Bumped when the step leaves the screen: a pending tick of an earlier showing does nothing.
  std::shared_ptr<unsigned> generation_ = std::make_shared<unsigned>(0);
};

class ReadyStep final : public QWidget {
  Q_OBJECT

 public:
  ReadyStep(Executor& main, const QString& workspaceName, QWidget* parent = nullptr);
  ~ReadyStep() override;

  void setWorkspaceName(const QString& name);
  QString message() const;
  LineLimitedLabel* messageLabel() const { return message_; }
  bool appeared() const { return appeared_; }
  bool checkmarkAppeared() const { return checkmarkAppeared_; }

  static QString messageFor(const QString& workspaceName);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void handleAppear();
  void drawCheckmark(double scale);

  Executor& main_;
  QLabel* checkmark_;
  QLabel* title_;
  LineLimitedLabel* message_;
  QVariantAnimation* checkmarkAnimation_;
  bool appeared_ = false;
  bool checkmarkAppeared_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lw
