#include "ui/editor/editor_item_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/json.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/browser_group_card.h"
#include "ui/editor/editor_section.h"

namespace lw::EditorItemViews {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QLabel* mutedLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  QPalette muted = label->palette();
  muted.setColor(QPalette::WindowText, label->palette().color(QPalette::PlaceholderText));
  label->setPalette(muted);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A deeplink's icon, name and address, read-only.
class QuickLinkSummary final : public BoundView {
 public:
  QuickLinkSummary(QuickLinkRowArgs args, QWidget* parent) : BoundView(parent), args_(std::move(args)) {
    setObjectName("quickLinkRow");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    icon_ = new QLabel(this);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new QLabel(this);
    name_->setObjectName("quickLinkName");
    texts->addWidget(name_);
    url_ = mutedLabel(this, "quickLinkURL");
    texts->addWidget(url_);
    row->addLayout(texts, 1);
    refresh();
  }

  void refresh() override {
    const QuickLink link = args_.quickLink();
    if (link.iconName() != shownIcon_) {
      shownIcon_ = link.iconName();
      icon_->setPixmap(tintedSymbol(shownIcon_, 16, palette().color(QPalette::Highlight)));
    }
    setTextIfChanged(name_, qtext(link.name));
    setTextIfChanged(url_, qtext(link.url));
    setEnabled(link.isEnabled);
  }

 private:
  QuickLinkRowArgs args_;
  std::string shownIcon_;
  QLabel* icon_;
  QLabel* name_;
  QLabel* url_;
};

}  // namespace

BoundView* browserGroupCard(BrowserGroupCardArgs args, QWidget* parent) {
  return new BrowserGroupCard(std::move(args), parent);
}

BoundView* quickLinkRow(QuickLinkRowArgs args, QWidget* parent) {
  return new QuickLinkSummary(std::move(args), parent);
}

}  // namespace lw::EditorItemViews
