/*
 * Shows one environment item as an editable card and keeps its widgets in step with
 * CredentialRowModel. The constructor builds the fixed widgets once and ends with refresh(), which
 * fills them and creates the value editor. After that, the input handlers change the model first
 * and then call refresh(), which reads the item back and updates names, warnings, value and path
 * status. The model therefore holds the truth, and the widgets merely display it. The value editor
 * is the one part replaced during the row's life, when the item's type or its use of the AWS
 * chooser changes.
 */
#include "ui/editor/credential_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/confirming_delete_button.h"
#include "ui/common/dialogs.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/paste_whole_line_edit.h"
#include "ui/pickers/aws_profile_dropdown.h"

namespace lw {

namespace {

constexpr int kIndent = 40;

// Passes the length explicitly because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void setFontSize(QWidget* widget, qreal size, QFont::Weight weight = QFont::Normal, bool monospaced = false,
                 bool italic = false) {
  QFont font = widget->font();
  if (monospaced) {
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
  }
  font.setPointSizeF(size);
  font.setWeight(weight);
  font.setItalic(italic);
  widget->setFont(font);
}

// Sets both roles because labels draw with WindowText and line edits with Text.
void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

QColor markerColor(MarkerColor marker, const QPalette& palette) {
  switch (marker) {
    case MarkerColor::accent:
      return palette.color(QPalette::Highlight);
    case MarkerColor::green:
      return qColor(ProfileColor::green);
    case MarkerColor::red:
      return qColor(ProfileColor::red);
    case MarkerColor::indigo:
      return qColor(ProfileColor::indigo);
  }
  // Reached by a value outside the enumerators, which falls back to the accent colour.
  return palette.color(QPalette::Highlight);
}

QLabel* symbolLabel(const char* symbol, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(tintedSymbol(symbol, size, color));
  return label;
}

// A line of symbol and text under the name; `styleSheet` gives the warnings their tinted box.
QWidget* noticeLine(const char* objectName, const char* symbol, int symbolSize, const QColor& color,
                    const QString& text, qreal textSize, QWidget* parent, QLabel** textLabel = nullptr) {
  // The text label's object name is derived from the line's, so "pasteToast" yields
  // "pasteToastText". A caller that must change the text later receives the label through
  // textLabel.
  auto* line = new QFrame(parent);
  line->setObjectName(objectName);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(symbolLabel(symbol, symbolSize, color, line));
  auto* label = new QLabel(text, line);
  label->setObjectName(QString(objectName) + "Text");
  label->setWordWrap(true);
  setFontSize(label, textSize);
  row->addWidget(label, 1);
  if (textLabel) *textLabel = label;
  return line;
}

// Keeps the field's text in step with the model without moving the caret needlessly.
void showText(QLineEdit* field, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  // An unchanged text returns early, because setText would drop the selection and the undo history
  // while the user types.
  if (field->text() == shown) return;
  const int caret = field->cursorPosition();
  // setText moves the caret to the end, so the old position is restored, limited to the new
  // length: caret 5 in a text now 3 long lands at 3. It does not emit textEdited, so the edit
  // handlers are not triggered from here.
  field->setText(shown);
  field->setCursorPosition(std::min<int>(caret, static_cast<int>(shown.size())));
}

}  // namespace

// Services keeps a reference to the dialogs object, which must outlive the row. The handlers
// connected below capture this, and the widgets sending the signals are children of the row.
CredentialRow::CredentialRow(Binding<AppOption> option, std::function<void()> onDelete,
                             CredentialRowModel::PasteHandler onPasteMultipleEnvVars, Services services,
                             QWidget* parent)
    : BoundView(parent),
      model_(std::move(option), std::move(onDelete), std::move(onPasteMultipleEnvVars)),
      services_(std::move(services)) {
  setObjectName("credentialRow");
  // A snapshot for building the fixed parts; handlers that run later ask the model again instead
  // of using it.
  const AppOption item = model_.option();
  const CredentialKindStyle& style = CredentialRowModel::kindStyle(item.type);
  const QColor marker = markerColor(style.marker, palette());
  const QColor secondary = palette().color(QPalette::PlaceholderText);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(10);

  // Header: switch, marker, symbol, name over subtitle, delete.
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  enabled_ = new QCheckBox(this);
  enabled_->setObjectName("enabledToggle");
  enabled_->setToolTip(tr("Apply this item at launch"));
  // Reacts to the user's switch alone: refresh() blocks the checkbox's signals when it sets the
  // state itself.
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setEnabled(on);
    refresh();
  });
  header->addWidget(enabled_);
  dot_ = new QLabel(this);
  dot_->setFixedSize(6, 6);
  dot_->setStyleSheet(QString("background: %1; border-radius: 3px;").arg(marker.name()));
  header->addWidget(dot_);
  symbol_ = symbolLabel(style.symbol.data(), 14, marker, this);
  symbol_->setFixedWidth(18);
  header->addWidget(symbol_);

  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  nameArea_ = new QStackedWidget(this);
  nameArea_->setObjectName("nameArea");
  keyField_ = new QLineEdit(nameArea_);
  keyField_->setObjectName("keyField");
  keyField_->setFrame(false);
  keyField_->setPlaceholderText(tr("KEY (e.g. DATABASE_URL)"));
  setFontSize(keyField_, 14, QFont::Medium, true);
  // The row watches this field's focus in eventFilter, since the model has to know whether the key
  // is being edited.
  keyField_->installEventFilter(this);
  connect(keyField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.editKey(text.toStdString());
    // The model may store something other than what was typed. showNameForm leaves a focused key
    // field untouched, so the stored name has to be written back here.
    showText(keyField_, model_.option().name);
    refresh();
  });
  nameArea_->addWidget(keyField_);
  nameField_ = new QLineEdit(nameArea_);
  nameField_->setObjectName("nameField");
  nameField_->setFrame(false);
  nameField_->setPlaceholderText(tr("Name"));
  setFontSize(nameField_, 14, QFont::Medium);
  connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.editName(text.toStdString());
    refresh();
  });
  // Return ends the renaming in the model, and the refresh then shows whichever form the model now
  // reports.
  connect(nameField_, &QLineEdit::returnPressed, this, [this] {
    model_.endEditingName();
    refresh();
  });
  nameArea_->addWidget(nameField_);
  nameLabel_ = new QLabel(nameArea_);
  nameLabel_->setObjectName("nameLabel");
  // The name is the user's text, so characters such as < must appear as typed and not be read as
  // markup.
  nameLabel_->setTextFormat(Qt::PlainText);
  nameLabel_->setCursor(Qt::IBeamCursor);
  // A label has no click signal; eventFilter turns a press on it into the start of renaming.
  nameLabel_->installEventFilter(this);
  setFontSize(nameLabel_, 14, QFont::Medium);
  nameArea_->addWidget(nameLabel_);
  nameArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  titles->addWidget(nameArea_);
  subtitle_ = new QLabel(this);
  subtitle_->setObjectName("subtitle");
  setFontSize(subtitle_, 13);
  setTextColor(subtitle_, secondary);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);

  // The message starts empty because refresh() sets it from the current item. The model is told to
  // delete from the button's callback, not from a plain click.
  delete_ = new ConfirmingDeleteButton(
      tr("Delete Environment Item?"), {}, [this] { model_.confirmDelete(); }, this);
  delete_->setObjectName("deleteButton");
  delete_->setFlat(true);
  delete_->setIcon(QIcon(tintedSymbol("trash", 14, qColor(ProfileColor::red))));
  delete_->setToolTip(tr("Delete"));
  header->addWidget(delete_);
  column->addLayout(header);

  // The warnings; the secret one names the sync, the other the launcher's rule.
  const QColor orange = qColor(ProfileColor::orange);
  // The text carries a <code> tag, which the label's default automatic format renders as rich
  // text.
  auto* secretWarning =
      noticeLine("secretWarning", "exclamationmark.triangle.fill", 12, orange,
                 tr("This looks like a secret. Environment variables are synced to your other machines "
                    "when sync is set up. Consider using a <code>.env</code> file (path-only sync, "
                    "content read locally) instead."),
                 11, this);
  // The box rule names the frame by its object name because QLabel derives from QFrame: a bare
  // QFrame selector would tint the labels inside as well.
  secretWarning->setStyleSheet(
      "QFrame#secretWarning { background: rgba(255,149,0,13); border-radius: 4px; } QLabel { color: rgb(255,149,0); }");
  secretWarning->layout()->setContentsMargins(8, 6, 8, 6);
  // The member keeps the indented wrapper, not the inner frame. Hiding the wrapper also removes
  // its spacing from the column, so an absent warning leaves no gap.
  secretWarning_ = indented(secretWarning);
  column->addWidget(secretWarning_);
  auto* nameWarning = noticeLine("nameWarning", "exclamationmark.triangle.fill", 12, orange,
                                 tr("Not a valid variable name \u2014 skipped at launch"), 11, this);
  nameWarning->setStyleSheet("QLabel { color: rgb(255,149,0); }");
  nameWarning_ = indented(nameWarning);
  column->addWidget(nameWarning_);
  // Created without text; refresh() fills toastText_ when the model has a paste notice and hides
  // the line otherwise.
  auto* toast =
      noticeLine("pasteToast", "checkmark.circle.fill", 13, qColor(ProfileColor::green), {}, 12, this, &toastText_);
  toastText_->setTextFormat(Qt::PlainText);
  setTextColor(toastText_, secondary);
  toast_ = indented(toast);
  column->addWidget(toast_);

  // Value line.
  auto* valueBox = new QWidget(this);
  valueBox->setObjectName("valueLine");
  // Kept as a member because buildValueEditor puts each new editor into this layout, after the
  // title.
  valueLine_ = new QHBoxLayout(valueBox);
  valueLine_->setContentsMargins(0, 0, 0, 0);
  valueLine_->setSpacing(8);
  auto* valueTitle = new QLabel(tr("Value:"), valueBox);
  setFontSize(valueTitle, 13);
  setTextColor(valueTitle, secondary);
  valueLine_->addWidget(valueTitle);
  column->addWidget(indented(valueBox));

  auto* awsHint = new QLabel(tr("Larchwise reads only profile names from your AWS config and credentials files. Secret "
                                "keys are never stored or transmitted."),
                             this);
  awsHint->setObjectName("awsHint");
  awsHint->setWordWrap(true);
  setFontSize(awsHint, 11, QFont::Normal, false, true);
  setTextColor(awsHint, secondary);
  awsHint_ = indented(awsHint);
  column->addWidget(awsHint_);

  auto* pathStatus = new QWidget(this);
  pathStatus->setObjectName("pathStatus");
  auto* statusRow = new QHBoxLayout(pathStatus);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(8);
  pathMark_ = new QLabel(pathStatus);
  statusRow->addWidget(pathMark_);
  pathText_ = new QLabel(pathStatus);
  pathText_->setObjectName("pathStatusText");
  pathText_->setTextFormat(Qt::PlainText);
  setFontSize(pathText_, 13);
  statusRow->addWidget(pathText_, 1);
  pathStatus_ = indented(pathStatus);
  column->addWidget(pathStatus_);

  // Fills the widgets for the first time. editorKey_ is still empty here, so this call also builds
  // the first value editor.
  refresh();
}

CredentialRow::~CredentialRow() = default;

// Wraps the content in a line with a left margin and returns the wrapper, which the caller adds to
// the column. The content needs its object name beforehand, as the wrapper's is derived from it:
// "awsHint" gives "awsHintLine".
QWidget* CredentialRow::indented(QWidget* content) {
  auto* line = new QWidget(this);
  line->setObjectName(content->objectName() + "Line");
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(kIndent, 0, 0, 0);
  row->setSpacing(0);
  content->setParent(line);
  row->addWidget(content, 1);
  return line;
}

// Replaces the value editor with one for the item's kind. It creates the controls and connects
// them; the value, enabled state and icons are filled in by refreshValueEditor straight
// afterwards.
void CredentialRow::buildValueEditor(const AppOption& item) {
  if (valueEditor_) {
    // Later: this may run inside one of the old editor's own signals.
    valueLine_->removeWidget(valueEditor_);
    valueEditor_->hide();
    valueEditor_->setParent(nullptr);
    valueEditor_->deleteLater();
  }
  // These pointers belong to the old editor. They are cleared because refreshValueEditor tests
  // them to learn which controls exist, and each kind creates just some of them.
  valueField_ = nullptr;
  reveal_ = nullptr;
  browse_ = nullptr;
  awsDropdown_ = nullptr;
  // Recorded before the controls are made, so a refresh that finds the same type and AWS choice
  // keeps this editor, along with its focus and caret.
  editorKey_ = ValueEditorKey{item.type, CredentialRowModel::isAWSProfileDropdown(item)};

  auto* editor = new QWidget(this);
  editor->setObjectName("valueEditor");
  auto* row = new QHBoxLayout(editor);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  valueEditor_ = editor;
  valueLine_->addWidget(editor, 1);

  if (editorKey_->aws) {
    // The dropdown gets a getter and a setter in place of a copied value, so it reads the model's
    // current value and its choices pass through the same edit and refresh as typed text.
    auto* dropdown = new AWSProfileDropdown({[this] { return model_.option().value; },
                                             [this](const std::string& value) {
                                               model_.editValue(value);
                                               refresh();
                                             }},
                                            item.isEnabled, true, services_.aws, editor);
    awsDropdown_ = dropdown;
    row->addWidget(dropdown, 1);
    // This path creates no line edit, so valueField_ stays null and callers of valueField() must
    // expect that.
    return;
  }

  auto* field = new PasteWholeLineEdit(editor);
  field->setObjectName("valueField");
  field->setPlaceholderText(qtext(CredentialRowModel::kindStyle(item.type).placeholder));
  setFontSize(field, 13, QFont::Normal,
              item.type == AppOptionType::terminalCommand || item.type == AppOptionType::deeplink);
  valueField_ = field;
  row->addWidget(field, 1);
  // For this kind, typed text and pastes both go through handleValueChange, because a paste may
  // concern more than this one value. The other kinds store the typed text with editValue.
  if (item.type == AppOptionType::textField) {
    field->setPasteHandler([this](const QString& text) {
      model_.handleValueChange(text.toStdString());
      refresh();
    });
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
      model_.handleValueChange(text.toStdString());
      refresh();
    });
  } else {
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
      model_.editValue(text.toStdString());
      refresh();
    });
  }

  if (item.type == AppOptionType::secretField) {
    // Masked until revealed; a masked field gives nothing to copy or drag.
    field->setEchoMode(QLineEdit::Password);
    reveal_ = new QToolButton(editor);
    reveal_->setObjectName("revealButton");
    reveal_->setAutoRaise(true);
    reveal_->setToolTip(tr("Show or hide the value"));
    // The shown state lives in the model; the refresh applies it to the echo mode and the button's
    // icon.
    connect(reveal_, &QToolButton::clicked, this, [this] {
      model_.toggleSecretShown();
      refresh();
    });
    row->addWidget(reveal_);
  } else if (item.type == AppOptionType::folder || item.type == AppOptionType::file) {
    browse_ = new QPushButton(tr("Browse"), editor);
    browse_->setObjectName("browseButton");
    browse_->setFlat(true);
    setFontSize(browse_, 13);
    setTextColor(browse_, palette().color(QPalette::Highlight));
    // The type is read at the time of the click, so the panel matches the item as it is then.
    connect(browse_, &QPushButton::clicked, this, [this] { browseForPath(model_.option().type); });
    row->addWidget(browse_);
  }
}

void CredentialRow::browseForPath(AppOptionType kind) {
  const bool folder = kind == AppOptionType::folder;
  PathPanel panel{folder ? tr("Select Folder").toStdString() : tr("Select File").toStdString(), true};
  auto chosen =
      folder ? services_.dialogs.chooseFolder(window(), panel) : services_.dialogs.chooseFile(window(), panel);
  // No choice, as when the panel is cancelled, leaves the value as it was.
  if (!chosen) return;
  model_.editValue(*chosen);
  refresh();
}

// Shows the page for the form the model reports, updating its text without disturbing an edit in
// progress.
void CredentialRow::showNameForm() {
  const AppOption item = model_.option();
  switch (model_.nameForm()) {
    case CredentialRowModel::NameForm::keyField:
      nameArea_->setCurrentWidget(keyField_);
      // While the field has focus its text belongs to the typing user, and the textEdited handler
      // does the writing back.
      if (!keyField_->hasFocus()) showText(keyField_, item.name);
      break;
    case CredentialRowModel::NameForm::nameField:
      // The first switch to this page sets the text and takes the focus. Later refreshes, which
      // follow each keystroke, go through showText so that the caret stays in place.
      if (nameArea_->currentWidget() != nameField_) {
        nameField_->setText(QString::fromStdString(item.name));  // the caret at the end
        nameArea_->setCurrentWidget(nameField_);
        nameField_->setFocus();
      } else {
        showText(nameField_, item.name);
      }
      break;
    case CredentialRowModel::NameForm::label:
      nameArea_->setCurrentWidget(nameLabel_);
      setTextIfChanged(nameLabel_, QString::fromStdString(item.name));
      break;
  }
  // A stacked widget sizes itself for its largest page, so the height is fixed to the current page
  // to keep a label from taking a field's height.
  nameArea_->setFixedHeight(nameArea_->currentWidget()->sizeHint().height());
}

void CredentialRow::refreshValueEditor(const AppOption& item) {
  const ValueEditorKey key{item.type, CredentialRowModel::isAWSProfileDropdown(item)};
  // An empty editorKey_ differs from any key, which is how the first refresh builds the editor.
  // Rebuilding on each refresh instead would destroy the field while the user types in it.
  if (editorKey_ != key) buildValueEditor(item);
  if (awsDropdown_) {
    // The cast holds because buildValueEditor stores nothing but an AWSProfileDropdown in this
    // pointer.
    static_cast<AWSProfileDropdown*>(awsDropdown_)->setControlEnabled(item.isEnabled);
    awsDropdown_->refresh();
    return;
  }
  showText(valueField_, item.value);
  valueField_->setEnabled(item.isEnabled);
  const QColor text = item.isEnabled ? palette().color(QPalette::Text) : palette().color(QPalette::PlaceholderText);
  QPalette fieldPalette = valueField_->palette();
  // Without a colour group, setColor covers all groups, so the chosen colour applies while the
  // field is disabled too.
  fieldPalette.setColor(QPalette::Text, text);
  valueField_->setPalette(fieldPalette);
  if (reveal_) {
    valueField_->setEchoMode(model_.isShowingSecret() ? QLineEdit::Normal : QLineEdit::Password);
    const char* symbol = model_.isShowingSecret() ? "eye.slash" : "eye";
    reveal_->setIcon(QIcon(tintedSymbol(symbol, 13, palette().color(QPalette::PlaceholderText))));
    // Stores the symbol's name beside the icon, since a QIcon cannot tell which symbol it was made
    // from.
    reveal_->setProperty("symbol", symbol);
    reveal_->setEnabled(item.isEnabled);
  }
  if (browse_) browse_->setEnabled(item.isEnabled);
}

// Brings the whole row in line with the model and may be called at any time on the GUI thread. It
// works from one copy of the item, so the parts taken from that copy agree with each other.
void CredentialRow::refresh() {
  const AppOption item = model_.option();
  if (enabled_->isChecked() != item.isEnabled) {
    // Without the blocker, setChecked would emit toggled, whose handler writes to the model and
    // calls refresh() again from inside this one.
    const QSignalBlocker block(enabled_);
    enabled_->setChecked(item.isEnabled);
  }
  showNameForm();
  setTextIfChanged(subtitle_, QString::fromStdString(CredentialRowModel::optionSubtitle(item)));
  delete_->setMessage(QString::fromStdString(CredentialRowModel::deleteMessage(item)));
  secretWarning_->setVisible(CredentialRowModel::looksLikeSecret(item));
  nameWarning_->setVisible(CredentialRowModel::hasRefusedVariableName(item));
  toast_->setVisible(model_.lastPasteToast().has_value());
  if (model_.lastPasteToast()) setTextIfChanged(toastText_, QString::fromStdString(*model_.lastPasteToast()));
  refreshValueEditor(item);
  awsHint_->setVisible(CredentialRowModel::isAWSProfileDropdown(item));

  // No status means there is no path to report on, and the line is hidden; otherwise it shows the
  // name found or a notice that nothing is there.
  const auto status = CredentialRowModel::pathStatus(item);
  pathStatus_->setVisible(status.has_value());
  if (status) {
    const QColor color = status->found ? qColor(ProfileColor::green) : qColor(ProfileColor::orange);
    pathMark_->setPixmap(
        tintedSymbol(status->found ? "checkmark.circle.fill" : "exclamationmark.triangle.fill", 13, color));
    const QString text = status->found ? QString::fromStdString(status->name) : tr("Nothing found at this path");
    // Cuts the middle so that the start and the end of the name stay readable, with the full text
    // in the tooltip. The width is at least 80: a label 30 wide is treated as 80, one 300 wide as
    // 300.
    pathText_->setText(pathText_->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(80, pathText_->width())));
    pathText_->setToolTip(text);
  }
}

bool CredentialRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == keyField_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Focus events are noted and then passed on, so the field still handles them itself. The model
    // learns of the change before the queued refresh asks which name form to show.
    model_.setKeyFieldFocused(event->type() == QEvent::FocusIn);
    // Leaving the key field shows the name as a label; the switch waits for the event to finish.
    if (event->type() == QEvent::FocusOut)
      QMetaObject::invokeMethod(
          this, [this] { refresh(); }, Qt::QueuedConnection);
  } else if (watched == nameLabel_ && event->type() == QEvent::MouseButtonPress) {
    model_.beginEditingName();
    refresh();
    // Consumes the press: the label's page has just been replaced by the name field, which now
    // holds the focus.
    return true;
  }
  return BoundView::eventFilter(watched, event);
}

void CredentialRow::paintEvent(QPaintEvent* event) {
  BoundView::paintEvent(event);
  // The card is drawn on the row itself; child widgets are painted after their parent and so
  // appear on top of it.
  card_.paint(*this);
}

}  // namespace lw
