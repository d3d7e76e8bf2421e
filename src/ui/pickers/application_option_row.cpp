/*
 * Shows one launch option as an editable row and passes each edit on to its model. The constructor
 * builds the widgets to suit the option's kind, and `refresh` then copies the model's state into
 * them. Handlers for the checkbox, the name's Return key, the click on the name and the path panel
 * change the model first and call `refresh` after; typing in a field only updates the model.
 */
#include "ui/pickers/application_option_row.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "ui/common/confirming_delete_button.h"
#include "ui/common/dialogs.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// Passes the length along because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

// Setting a line edit's text moves its cursor to the end and drops the selection, so equal text is
// left alone.
void setFieldText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

}  // namespace

ApplicationOptionRow::ApplicationOptionRow(Binding<AppOption> option, std::function<void()> onDelete, Dialogs& dialogs,
                                           QWidget* parent)
    : BoundView(parent), model_(std::move(option), std::move(onDelete)), dialogs_(dialogs) {
  setObjectName("applicationOptionRow");
  // The kind is read once, here: symbol, placeholder, font and the choice of value editor are not
  // revisited by `refresh`.
  const AppOption o = model_.option();
  const LaunchOptionKindStyle& kind = ApplicationOptionRowModel::kindStyle(o.type);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(8);

  enabled_ = new QCheckBox(this);
  enabled_->setObjectName("optionEnabled");
  enabled_->setAccessibleName(tr("Enabled"));
  // `clicked` reports only the user's action, so the `setChecked` call in `refresh` does not come
  // back as an edit.
  connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
    model_.setEnabled(on);
    refresh();
  });
  row->addWidget(enabled_);

  symbol_ = new QLabel(this);
  symbol_->setObjectName("optionKindSymbol");
  symbol_->setFixedWidth(14);
  symbol_->setPixmap(tintedSymbol(kind.symbol, 14, QColor(qtext(kind.color)), devicePixelRatioF()));
  row->addWidget(symbol_);

  nameLabel_ = new QLabel(this);
  nameLabel_->setObjectName("optionName");
  nameLabel_->setFont(sized(font(), 13, QFont::Medium));
  nameLabel_->setCursor(Qt::IBeamCursor);
  // A QLabel has no click signal, so `eventFilter` watches for the press that starts editing the
  // name.
  nameLabel_->installEventFilter(this);
  row->addWidget(nameLabel_);
  nameField_ = new QLineEdit(this);
  nameField_->setObjectName("optionNameField");
  nameField_->setPlaceholderText(tr("Name"));
  nameField_->setFrame(false);
  nameField_->setFont(sized(font(), 14));
  nameField_->setFixedWidth(80);
  // `textEdited` fires for typing but not for `setText`, which keeps `refresh` from writing the
  // shown text back into the model.
  connect(nameField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.editName(text.toStdString()); });
  // Only Return ends the editing; leaving the field keeps it open.
  connect(nameField_, &QLineEdit::returnPressed, this, [this] {
    model_.endEditingName();
    refresh();
  });
  row->addWidget(nameField_);

  auto* colon = new QLabel(":", this);
  colon->setFont(sized(font(), 14));
  colon->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(colon);

  value_ = new QLineEdit(this);
  value_->setObjectName("optionValue");
  value_->setPlaceholderText(qtext(kind.placeholder));
  value_->setFont(kind.monospaced ? sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 12) : sized(font(), 14));
  if (ApplicationOptionRowModel::hasPathValue(o.type)) {
    // Shows the path's short form; only the panel changes it.
    value_->setFrame(false);
    value_->setReadOnly(true);
    value_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(value_, 1);
    // Only kinds with a path get this button, hence the test on `browse_` in `refresh`.
    browse_ = new QPushButton(tr("Browse"), this);
    browse_->setObjectName("browseButton");
    browse_->setFlat(true);
    browse_->setFont(sized(font(), 14));
    QPalette blue = browse_->palette();
    blue.setColor(QPalette::ButtonText, QColor("blue"));
    browse_->setPalette(blue);
    connect(browse_, &QPushButton::clicked, this, [this] { browseForPath(); });
    row->addWidget(browse_);
  } else {
    if (o.type == AppOptionType::secretField) value_->setEchoMode(QLineEdit::Password);  // never revealed
    connect(value_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editValue(text.toStdString()); });
    row->addWidget(value_, 1);
  }
  row->addStretch(0);

  // The message is left empty here because it depends on the option; `refresh` fills it in.
  delete_ = new ConfirmingDeleteButton(
      qtext(ApplicationOptionRowModel::deleteTitle()), {}, [this] { model_.confirmDelete(); }, this);
  delete_->setObjectName("deleteOptionButton");
  delete_->setFlat(true);
  delete_->setIcon(
      QIcon(tintedSymbol("xmark.circle.fill", 14, palette().color(QPalette::PlaceholderText), devicePixelRatioF())));
  delete_->setToolTip(tr("Delete Launch Option"));
  row->addWidget(delete_);
  refresh();
}

void ApplicationOptionRow::refresh() {
  const AppOption o = model_.option();
  enabled_->setChecked(o.isEnabled);
  const bool editing = model_.isEditing();
  // Label and field share one place in the row, and exactly one of them is visible.
  nameLabel_->setVisible(!editing);
  nameField_->setVisible(editing);
  setTextIfChanged(nameLabel_, QString::fromStdString(o.name));
  // A field with focus is skipped, so a refresh cannot replace text while it is being typed.
  if (!nameField_->hasFocus()) setFieldText(nameField_, QString::fromStdString(o.name));
  // A read-only field has no typing to protect, so it takes the new short path in any case.
  if (!value_->hasFocus() || value_->isReadOnly()) setFieldText(value_, QString::fromStdString(model_.shownValue()));
  value_->setEnabled(o.isEnabled);
  if (browse_) browse_->setEnabled(o.isEnabled);
  QPalette text = value_->palette();
  text.setColor(QPalette::Text, palette().color(o.isEnabled ? QPalette::Text : QPalette::PlaceholderText));
  value_->setPalette(text);
  delete_->setMessage(QString::fromStdString(ApplicationOptionRowModel::deleteMessage(o)));
  // The grey wash in `paintEvent` depends on the enabled state, which may just have changed.
  update();
}

void ApplicationOptionRow::browseForPath() {
  const AppOptionType type = model_.option().type;
  const PathPanel panel = ApplicationOptionRowModel::browsePanel(type);
  // A folder option opens the folder chooser; a file, or whatever other kind has a path, opens the
  // file chooser.
  model_.browsed(type == AppOptionType::folder ? dialogs_.chooseFolder(window(), panel)
                                               : dialogs_.chooseFile(window(), panel));
  refresh();
}

void ApplicationOptionRow::paintEvent(QPaintEvent*) {
  // An enabled option gets no background; a disabled one gets grey at 5% opacity.
  if (model_.option().isEnabled) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor gray(Qt::gray);
  gray.setAlphaF(0.05);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 3, 3);
  painter.fillPath(shape, gray);
}

bool ApplicationOptionRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == nameLabel_ && event->type() == QEvent::MouseButtonPress) {
    model_.beginEditingName();
    // The refresh comes before the focus: it makes the field visible and, as the field is not yet
    // focused, fills in the current name.
    refresh();
    nameField_->setFocus();
    // The press is used up here and does not go on to the label.
    return true;
  }
  return BoundView::eventFilter(watched, event);
}

}  // namespace lw
