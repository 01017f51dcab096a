// The leaf widgets: label, combo box, edit, memo, check box and radio button, spin edit, slider
// and colour picker.
#include "controls/ControlWidgets.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "engine/CCDeverir.h"
#include "core/SizeDateTexts.h"
#include "widgets/ExEditor.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"
#include "widgets/ColorPicker.h"
#include "widgets/ColorTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QFileDialog>
#include <QFileInfo>
#include <QCalendarWidget>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolTip>
#include <QPlainTextEdit>
#include <QWheelEvent>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextBlock>
#include <QScrollBar>
#include <QPointer>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

// Labels ----------------------------------------------------------------------------------------

TControlLabel::TControlLabel(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TLabel(parent), TControlWidget(frame, handle, std::make_unique<TCMControlLabel>())
{
  setWordWrap(false);
  resize(frame.Scaled(3), height());
}

void TControlLabel::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const QSize before = size();
  {
    auto& model = static_cast<TCMControlLabel&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    SizeType = model.SizeType();
    FColorStyle = model.ColorStyle_Cache;
  }
  setText(Model().Description_Cache);
  // A title is set in 11 points; the size stays when the label later takes another style.
  if (FColorStyle == ControlColorStyleTitle && font().pointSizeF() != TitlePointSize) {
    QFont title = font();
    title.setPointSizeF(TitlePointSize);
    setFont(title);
  }
  setEnabled(ParentEnabled(this));
  FitToRoom();
  if (layoutParent && size() != before)
    FFrame.RequestParentLayout(this);
}

void TControlLabel::SetRoom(int room)
{
  FRoom = room;
  FitToRoom();
}

void TControlLabel::FitToRoom()
{
  setWordWrap(false);
  adjustSize();
  if (FRoom <= 0 || width() <= FRoom)
    return;
  setWordWrap(true);
  resize(FRoom, heightForWidth(FRoom));
}

// Hints and titles draw their text in their role's colour; other labels, warnings and errors
// among them, in the label's own colour as any label.
void TControlLabel::paintEvent(QPaintEvent* event)
{
  QColor colour;
  switch (FColorStyle) {
  case ControlColorStyleHint:
    colour = ThemeQColor(TThemeColor::ControlHintText);
    break;
  case ControlColorStyleTitle:
    colour = ThemeQColor(TThemeColor::ControlTitleText);
    break;
  default:
    TLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(colour);
  painter.drawText(contentsRect(), int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0), text());
}

// Inputs ----------------------------------------------------------------------------------------

namespace {

// Empties the undo steps of a text box where the host's own undo takes the edits: setting the
// same text clears them, and the cursor goes back where the user left it.
void ForgetUndo(QLineEdit* edit)
{
  if (!edit || (!edit->isUndoAvailable() && !edit->isRedoAvailable()))
    return;
  const int cursor = edit->cursorPosition();
  const QSignalBlocker blocker(edit);
  edit->setText(edit->text());
  edit->setCursorPosition(cursor);
}

} // namespace

TControlInputWidget::TControlInputWidget(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent,
                                         std::unique_ptr<TCMControlInput> model)
    : QWidget(parent), TControlWidget(frame, handle, std::move(model)), FDescriptionLabel(new TLabel(this))
{}

void TControlInputWidget::ReadInput(TCMControlInput& model)
{
  model.fetchProperties();
  IndentLevel = model.IndentLevel();
  SizeType = model.SizeType();
  FDescriptionPosition = model.DescriptionPosition();
  FControlChangeInterval = model.ChangeInterval();
}

void TControlInputWidget::Refreshed(bool layoutParent)
{
  const QString description = Model().Description_Cache;
  const bool changed = FDescriptionLabel->text() != description;
  FDescriptionLabel->setText(description);
  FDescriptionLabel->adjustSize();
  FDescriptionLabel->setVisible(!description.isEmpty());
  setEnabled(ParentEnabled(this));
  if (layoutParent && changed)
    FFrame.RequestParentLayout(this);
}

void TControlInputWidget::Place(const QRect& label, const QRect& content)
{
  const QRect whole = !FDescriptionLabel->isHidden() ? label.united(content) : content;
  setGeometry(whole);
  FDescriptionLabel->setGeometry(label.translated(-whole.topLeft()));
  PlaceContent(content.translated(-whole.topLeft()));
}

void TControlInputWidget::PlaceContent(const QRect& content) { Content()->setGeometry(content); }

void TControlInputWidget::WriteAndReport(const std::function<void(TCMControlInput&)>& write)
{
  auto& model = static_cast<TCMControlInput&>(Model());
  {
    const TCMReadWriteAccess access(model);
    write(model);
  }
  CCDeverir->controlChanged(FFrame.ControlService(), CCHandle());
}

void TControlInputWidget::HoldChange(const std::function<void()>& change)
{
  FChangeHandler.ActivateControlChange(this, change, FControlChangeInterval);
}

void TControlInputWidget::HoldWrite(const std::function<void(TCMControlInput&)>& write)
{
  HoldChange([this, write] { WriteAndReport(write); });
}

void TControlInputWidget::Flush() { FChangeHandler.DeactivateControlChange(this); }

void TControlInputWidget::setIsModified(bool value)
{
  FIsModified = value;
  if (!value) {
    ShowModifiedColour(nullptr);
    return;
  }
  const TColor edit = ThemeGridEditColor();
  const QColor modified =
    ColorRefToQColor(BlendColors(QColorToColorRef(palette().color(QPalette::Base)), edit, 0.4));
  ShowModifiedColour(&modified);
}

void TControlInputWidget::ShowModifiedColour(const QColor* colour)
{
  QWidget* control = Content();
  if (!colour) {
    // Back to the colours of the theme around it.
    control->setPalette(QPalette());
    return;
  }
  // An edit part fills with Base; a fixed list draws as a button.
  QPalette colours;
  colours.setColor(QPalette::Base, *colour);
  colours.setColor(QPalette::Button, *colour);
  control->setPalette(colours);
}

// Enter and leaving the control send a held change now.
bool TControlInputWidget::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Content()) {
    if (event->type() == QEvent::FocusOut)
      Flush();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Flush();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Combo boxes -------------------------------------------------------------------------------------

TControlComboBox::TControlComboBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlInputWidget(frame, handle, parent, std::make_unique<TCMControlComboBox>()), FCombo(new TComboBox(this))
{
  FCombo->installEventFilter(this);
  // Typed text is the value; it never becomes an entry of the list.
  FCombo->setInsertPolicy(QComboBox::NoInsert);
  connect(FCombo, &QComboBox::activated, this, &TControlComboBox::Chosen);
  resize(frame.Scaled(145), FCombo->sizeHint().height());
}

void TControlComboBox::objectToControl(bool layoutParent, bool refreshChildList)
{
  objectToControl(layoutParent, refreshChildList, !refreshChildList);
}

void TControlComboBox::objectToControl(bool layoutParent, bool refreshChildList, bool skipFetch)
{
  (void)refreshChildList;
  bool fetching = false;
  bool multiple = false;
  bool modified = false;
  {
    auto& model = static_cast<TCMControlComboBox&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    FIntValue = model.IntValue_Cache;
    FStringValue = model.StringValue_Cache;
    FValueType = model.ValueType_Cache;
    FFetchType = TCMControlComboBoxFetchType(model.FetchType());
    FIsFixed = model.SelectionsType() == 0;
    multiple = model.IsMultiple();
    FMarkModifiedOnChange = model.MarkModifiedOnChange();
    modified = model.IsModified();
    fetching = FFetchType == ControlComboBoxFetchTypeDefault && !skipFetch && model.NeedFetch();
  }
  FRefreshing = true;
  {
    const QSignalBlocker blocker(FCombo);
    FCombo->setEditable(!FIsFixed);
    if (FCombo->lineEdit())
      connect(FCombo->lineEdit(), &QLineEdit::textEdited, this, &TControlComboBox::Typed, Qt::UniqueConnection);
    FCombo->setPlaceholderText(QString());
    if (!fetching) {
      FillOwnItems();
      ShowValue(multiple);
    }
  }
  setIsModified(modified);
  FRefreshing = false;
  Refreshed(layoutParent && !fetching);
  if (fetching)
    FFrame.Fetch(this);
}

void TControlComboBox::FillOwnItems()
{
  QStringList texts;
  switch (FFetchType) {
  case ControlComboBoxFetchTypeFontName:
  case ControlComboBoxFetchTypeFontNameWithDefault:
    texts = QFontDatabase::families();
    // A system font named "Default" would read as the default entry.
    texts.removeAll(u"Default"_s);
    if (FFetchType == ControlComboBoxFetchTypeFontNameWithDefault)
      texts.prepend(tr("Default"));
    break;
  case ControlComboBoxFetchTypeFontSize:
    texts = u"10,12,14,16,18,20,24,28,36,48,72,96,120"_s.split(u',');
    break;
  default:
    return; // the choices stay as the last fetch left them
  }
  FCombo->clear();
  FCombo->addItems(texts);
}

QString TControlComboBox::DisplayValue(const QString& value) const
{
  return FFetchType == ControlComboBoxFetchTypeFontNameWithDefault && value == u"Default"_s && FCombo->count() > 0
           ? FCombo->itemText(0)
           : value;
}

void TControlComboBox::ShowValue(bool multiple)
{
  const QString text = DisplayValue(FStringValue);
  // An integer value is found by its number, a text one by its text in any case.
  const int at = FValueType == ControlComboBoxValueTypeInt
                   ? FCombo->findData(QVariant::fromValue<qlonglong>(FIntValue))
                   : FCombo->findText(text, Qt::MatchFixedString);
  FCombo->setCurrentIndex(at);
  if (at < 0 && FIsFixed)
    FCombo->setPlaceholderText(text);
  else if (at < 0)
    FCombo->setEditText(text);
  if (FCombo->placeholderText().isEmpty() && multiple)
    FCombo->setPlaceholderText(tr("Multiple"));
  if (FCombo->lineEdit())
    FCombo->lineEdit()->setPlaceholderText(FCombo->placeholderText());
}

void TControlComboBox::SetItems(const QList<QPair<QString, int64_t>>& items)
{
  const QSignalBlocker blocker(FCombo);
  FCombo->clear();
  for (const auto& [text, value] : items)
    FCombo->addItem(text, QVariant::fromValue<qlonglong>(value));
}

// A choice from the list counts at once.
void TControlComboBox::Chosen(int index)
{
  if (FRefreshing || index < 0)
    return;
  if (FPendingText) {
    Flush();
    if (!FPendingText)
      return; // the held change went out, with the choice's text
  }
  controlChange();
}

void TControlComboBox::Typed()
{
  if (FRefreshing)
    return;
  if (!EnableUndo)
    ForgetUndo(FCombo->lineEdit());
  FPendingText = true;
  HoldChange([this] { controlChange(); });
}

void TControlComboBox::controlChange()
{
  FPendingText = false;
  if (FMarkModifiedOnChange)
    setIsModified(true);
  // The typed text picks the entry it names; font lists hold no values, so they write 0.
  const QString text = FCombo->currentText();
  const int at = FIsFixed ? FCombo->currentIndex() : FCombo->findText(text, Qt::MatchFixedString);
  const bool defaultEntry = at == 0 && FFetchType == ControlComboBoxFetchTypeFontNameWithDefault;
  const QString value = at < 0 ? text : defaultEntry ? u"Default"_s : FCombo->itemText(at);
  const int64_t number = at < 0 ? 0 : FCombo->itemData(at).toLongLong();
  const bool modified = IsModified();
  WriteAndReport([&](TCMControlInput& input) {
    auto& model = static_cast<TCMControlComboBox&>(input);
    model.SetStringValue(value);
    model.SetIntValue(number);
    model.SetIsModified(modified);
  });
}

// Advanced combo boxes ----------------------------------------------------------------------------

namespace {

// Draws the entries of an advanced combo box: indented, in the shadow colour when they cannot be
// chosen, with the list text of their own, and separators as a thin line across the row.
class TAdvancedComboEntryDelegate : public QStyledItemDelegate {
public:
  TAdvancedComboEntryDelegate(TControlAdvancedComboBox* box, int indentWidth, qreal scale)
      : QStyledItemDelegate(box), FBox(box), FIndentWidth(indentWidth), FScale(scale)
  {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TControlAdvancedComboBoxEntry* entry = FBox->EntryAt(index.row());
    if (entry && entry->IsSeparator_Cache) {
      painter->fillRect(option.rect, option.palette.base());
      painter->setPen(ThemeQColor(TThemeColor::ControlComboSeparator));
      const int middle = option.rect.top() + option.rect.height() / 2;
      painter->drawLine(option.rect.left() + 2, middle, option.rect.right() - 2, middle);
      return;
    }
    QStyleOptionViewItem shown(option);
    if (entry) {
      shown.rect.setLeft(shown.rect.left() + FIndentWidth * int(entry->IndentLevel_Cache));
      if (!entry->Selectable_Cache)
        shown.palette.setColor(QPalette::Text, shown.palette.color(QPalette::Disabled, QPalette::Text));
    }
    QStyledItemDelegate::paint(painter, shown, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TControlAdvancedComboBoxEntry* entry = FBox->EntryAt(index.row());
    if (entry && entry->IsSeparator_Cache)
      return {option.rect.width(), int(std::floor(8 * FScale))};
    return QStyledItemDelegate::sizeHint(option, index);
  }

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    const TControlAdvancedComboBoxEntry* entry = FBox->EntryAt(index.row());
    if (entry && !entry->ItemHint_Cache.isEmpty())
      option->text = entry->ItemHint_Cache;
  }

private:
  TControlAdvancedComboBox* FBox;
  int FIndentWidth;
  qreal FScale;
};

} // namespace

TControlAdvancedComboBox::TControlAdvancedComboBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlInputWidget(frame, handle, parent, std::make_unique<TCMControlComboBox>()),
      FCombo(new TDeverirComboBox(this))
{
  FCombo->installEventFilter(this);
  // Every commit of the box is a choice; the box's own pause timer stays off.
  FCombo->TimerEnabled = false;
  FCombo->OnChange = [this](TDeverirComboBox*) { controlChange(); };
  // An entry that is not to be chosen, or a text that is no entry of a fixed list, is refused.
  FCombo->OnCanSelect = [this](TDeverirComboBox*, QObject* object) {
    const auto* entry = qobject_cast<TControlAdvancedComboBoxEntry*>(object);
    return entry ? entry->Selectable_Cache : FCombo->AllowCustomText;
  };
  FCombo->OnGetIndentLevel = [](TDeverirComboBox*, QObject* object) {
    const auto* entry = qobject_cast<TControlAdvancedComboBoxEntry*>(object);
    return entry ? int(entry->IndentLevel_Cache) : 0;
  };
  FCombo->setItemDelegate(new TAdvancedComboEntryDelegate(this, frame.Scaled(10), frame.Scaled(100) / 100.0));
  resize(frame.Scaled(145), FCombo->sizeHint().height());
}

QWidget* TControlAdvancedComboBox::Content() const { return FCombo; }

void TControlAdvancedComboBox::objectToControl(bool layoutParent, bool refreshChildList)
{
  objectToControl(layoutParent, refreshChildList, !refreshChildList);
}

void TControlAdvancedComboBox::objectToControl(bool layoutParent, bool refreshChildList, bool skipFetch)
{
  (void)refreshChildList;
  bool needFetch = false;
  bool multiple = false;
  bool modified = false;
  auto& model = static_cast<TCMControlComboBox&>(Model());
  {
    const TCMReadAccess access(model);
    ReadInput(model);
    FCombo->AllowCustomText = model.SelectionsType() == 1;
    multiple = model.IsMultiple();
    needFetch = !skipFetch && model.NeedFetch();
    FMarkModifiedOnChange = model.MarkModifiedOnChange();
    modified = model.IsModified();
  }
  setIsModified(modified);
  FRefreshing = true;
  FCombo->lineEdit()->setPlaceholderText(multiple ? tr("Multiple") : QString());
  if (!needFetch) {
    // An integer value names an entry by its handle, a text value by its text.
    int at = -1;
    if (model.ValueType_Cache == 0) {
      const QObject* entry = FItemMap.value(TDeverirHandle(model.IntValue_Cache));
      for (int i = 0; entry && i < FCombo->Items()->Count() && at < 0; ++i)
        if (FCombo->Items()->Object(i) == entry)
          at = i;
    } else {
      for (int i = 0; i < FCombo->Items()->Count() && at < 0; ++i)
        if (FCombo->Items()->Text(i) == model.StringValue_Cache)
          at = i;
    }
    FCombo->SetItemIndex(at);
    if (at < 0)
      FCombo->lineEdit()->setText(model.StringValue_Cache);
    const TControlAdvancedComboBoxEntry* chosen = EntryAt(at);
    FCombo->setToolTip(chosen ? chosen->EditHint_Cache : QString());
  }
  FRefreshing = false;
  if (needFetch) {
    FFrame.Fetch(this);
    return;
  }
  Refreshed(layoutParent);
}

void TControlAdvancedComboBox::clearItems()
{
  // The box forgets its chosen entry before the entries go.
  FCombo->SetItemIndex(-1);
  FCombo->Items()->Clear();
  qDeleteAll(FItemMap);
  FItemMap.clear();
}

void TControlAdvancedComboBox::addItem(const QString& text, std::unique_ptr<TControlAdvancedComboBoxEntry> item)
{
  TControlAdvancedComboBoxEntry* entry = item.release();
  entry->setParent(this);
  delete FItemMap.value(entry->CCHandle());
  FItemMap.insert(entry->CCHandle(), entry);
  FCombo->Items()->Add(text, entry);
}

void TControlAdvancedComboBox::SetEntries(const QList<QPair<QString, int64_t>>& entries)
{
  const QSignalBlocker blocker(FCombo);
  clearItems();
  for (const auto& [text, value] : entries) {
    auto entry = std::make_unique<TControlAdvancedComboBoxEntry>();
    entry->setCCHandle(TDeverirHandle(value));
    {
      const TCMReadAccess access(*entry);
      entry->fetchProperties();
    }
    addItem(text, std::move(entry));
  }
  FCombo->setMaxVisibleItems(FCombo->count() < 32 ? 16 : 24);
}

const TControlAdvancedComboBoxEntry* TControlAdvancedComboBox::EntryAt(int index) const
{
  return qobject_cast<const TControlAdvancedComboBoxEntry*>(FCombo->Items()->Object(index));
}

// A committed choice goes out at once: the chosen entry's text and handle, or the typed text.
void TControlAdvancedComboBox::controlChange()
{
  if (FRefreshing)
    return;
  if (FMarkModifiedOnChange)
    setIsModified(true);
  const TControlAdvancedComboBoxEntry* entry = EntryAt(FCombo->IndexOfEditItem());
  const QString text = FCombo->currentText();
  const bool modified = IsModified();
  WriteAndReport([&](TCMControlInput& input) {
    auto& model = static_cast<TCMControlComboBox&>(input);
    model.SetStringValue(text);
    model.SetIntValue(entry ? int64_t(entry->CCHandle()) : 0);
    model.SetIsModified(modified);
  });
}

// Tool pictures inside an edit or a memo ---------------------------------------------------------

TInsideToolPanel::TInsideToolPanel(QWidget* owner, TControlFrameServices& frame)
    : QObject(owner), FOwner(owner), FFrame(frame)
{}

void TInsideToolPanel::Attach(QWidget* field, bool framed, std::function<void()> click)
{
  FField = field;
  FFramed = framed;
  FClick = std::move(click);
  FField->installEventFilter(this);
}

TControlToolInputWidget::TControlToolInputWidget(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent,
                                                 std::unique_ptr<TCMControlInput> model)
    : TControlInputWidget(frame, handle, parent, std::move(model)), FInsideTool(this, frame)
{}

void TInsideToolPanel::Update(bool wanted, int32_t imageType, const QString& hint)
{
  FUsed = wanted;
  if (!wanted) {
    if (FOuter)
      FOuter->hide();
    return;
  }
  const int32_t previous = std::exchange(FImageType, imageType);
  if (!FOuter)
    Create();
  else if (previous != imageType)
    Redraw();
  FImage->setToolTip(hint);
  FOuter->setToolTip(hint);
  FOuter->hide();
  UpdateVisibility();
}

void TInsideToolPanel::Create()
{
  // The mouse over the panel or its picture counts as over the field, and a click on either is
  // the tool's click.
  FOuter = NewNamedPanel(FOwner, u"InsideToolButtonPanelOuter"_s);
  FOuter->setCursor(Qt::PointingHandCursor);
  FInner = new QWidget(FOuter);
  FImage = new QLabel(FInner);
  FImage->setAlignment(Qt::AlignCenter);
  FImage->setCursor(Qt::PointingHandCursor);
  for (QWidget* part : {FOuter, static_cast<QWidget*>(FImage)})
    part->installEventFilter(this);
  ApplyColours();
  Redraw();
  FOuter->hide();
}

void TInsideToolPanel::Redraw()
{
  const QImage glyph = CreateGlyphImage(FImageType, false, FFrame.Scaled(100) / 100.0);
  // A type without a picture keeps the one shown.
  if (!glyph.isNull())
    FImage->setPixmap(QPixmap::fromImage(glyph));
}

void TInsideToolPanel::Place(const QRect& square)
{
  if (!FOuter)
    return;
  FOuter->setGeometry(square);
  const int inset = FFramed ? 1 : 0;
  FInner->setGeometry(FOuter->rect().adjusted(inset, inset, -inset, -inset));
  FImage->setGeometry(FInner->rect());
  FOuter->raise();
}

void TInsideToolPanel::ApplyColours()
{
  // The edit's panel shows the field's own colour through it.
  if (!FOuter || !FFramed)
    return;
  SetPanelColor(FOuter, ThemeColor(TThemeColor::ControlMemoToolFrame));
  SetPanelColor(FInner, ThemeColor(TThemeColor::ControlMemoToolFace));
}

void TInsideToolPanel::SetIsShowingTourHint(bool value)
{
  FIsShowingTourHint = value;
  UpdateVisibility();
}

void TInsideToolPanel::UpdateVisibility()
{
  if (FUsed && FOuter)
    FOuter->setVisible(FIsMouseEntered || FIsFocused || FIsShowingTourHint);
}

bool TInsideToolPanel::eventFilter(QObject* watched, QEvent* event)
{
  const bool panel = FOuter && (watched == FOuter || watched == FImage);
  switch (event->type()) {
  case QEvent::Enter:
    FIsMouseEntered = true;
    UpdateVisibility();
    break;
  case QEvent::Leave:
    // Moving from the field onto its picture stays over the field.
    if (!FField->rect().contains(FField->mapFromGlobal(QCursor::pos()))) {
      FIsMouseEntered = false;
      UpdateVisibility();
    }
    break;
  case QEvent::FocusIn:
  case QEvent::FocusOut:
    if (watched == FField) {
      FIsFocused = event->type() == QEvent::FocusIn;
      UpdateVisibility();
    }
    break;
  case QEvent::MouseButtonRelease:
    if (panel && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      FClick();
      return true;
    }
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

// Edits -----------------------------------------------------------------------------------------

TControlEdit::TControlEdit(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlToolInputWidget(frame, handle, parent, std::make_unique<TCMControlEdit>()), FEdit(new TEdit(this)),
      FToolButton(new TButton(u"..."_s, this)), FClearButton(new QToolButton(this)), FScaledDpi(logicalDpiX())
{
  FInsideTool.Attach(FEdit, false, [this] { ToolClick(); });
  FEdit->installEventFilter(this);
  // Typing waits for a pause, Enter or leaving the edit; a refresh's text is no edit.
  connect(FEdit, &QLineEdit::textChanged, this, [this] {
    if (FRefreshing)
      return;
    if (!EnableUndo)
      ForgetUndo(FEdit);
    HoldChange([this] { controlChange(); });
  });
  FToolButton->hide();
  connect(FToolButton, &QPushButton::clicked, this, &TControlEdit::ToolClick);
  FClearButton->hide();
  FClearButton->setAutoRaise(true);
  FClearButton->setToolTip(tr("Remove"));
  UpdateClearIcon();
  connect(FClearButton, &QToolButton::clicked, this, &TControlEdit::ClearClick);
  resize(frame.Scaled(121), FEdit->sizeHint().height());
}

void TControlEdit::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  QString text;
  QString caption;
  bool readOnly = false;
  bool multiple = false;
  bool modified = false;
  {
    auto& model = static_cast<TCMControlEdit&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    text = model.Text_Cache;
    FPath = model.Path();
    FPlaceholder = model.PlaceHolder();
    multiple = model.IsMultiple();
    readOnly = model.ReadOnly();
    FToolPosition = model.ToolPosition();
    FTool = model.Tool();
    FToolImageType = model.ToolImageType();
    FToolHint = model.ToolHint();
    caption = model.ToolCaption();
    FMarkModifiedOnChange = model.MarkModifiedOnChange();
    modified = model.IsModified();
  }
  ShowText(text);
  if (FPlaceholder.isEmpty() && multiple)
    FPlaceholder = tr("Multiple");
  // The edit shortens a placeholder longer than itself with an ellipsis; its tooltip tells it whole.
  FEdit->setPlaceholderText(FPlaceholder);
  FEdit->setToolTip(FPlaceholder);
  FEdit->setReadOnly(readOnly);
  // A read-only edit reads as a text on its panel: no frame and no margin before the text.
  FEdit->setFrame(!readOnly);
  setIsModified(modified);
  const QRect room = ContentRoom();
  FToolButton->setText(caption + u"..."_s);
  FToolButton->setVisible(FToolPosition == ControlEditToolPositionRight && FTool != ControlEditToolNone &&
                          FToolImageType == ControlImageTypeNone);
  FClearButton->setVisible(readOnly && !FToolButton->isHidden() && !text.isEmpty());
  FInsideTool.Update(FToolPosition == ControlEditToolPositionInside && FTool != ControlEditToolNone &&
                       FToolImageType != ControlImageTypeNone,
                     FToolImageType, FToolHint);
  MeasureCaptions(text);
  FToolCaptionWidth =
    FToolButton->isHidden() ? FToolCaptionWidth : FToolButton->fontMetrics().horizontalAdvance(FToolButton->text());
  PlaceContent(room);
  Refreshed(layoutParent);
}

void TControlEdit::ShowText(const QString& text)
{
  FRefreshing = true;
  if (FEdit->text() != text)
    FEdit->setText(text);
  FRefreshing = false;
}

void TControlEdit::MeasureCaptions(const QString& text)
{
  if (SizeType != ControlSizeTypeAuto)
    return;
  // The first and last 16 characters around "..."; a text that is no longer than that is shown
  // whole in every room.
  constexpr qsizetype Kept = 16;
  FFullCaption = text;
  FCaption = text.size() > 2 * Kept + 3 ? text.left(Kept) + u"..."_s + text.right(Kept) : text;
  const QFontMetrics metrics(FEdit->font());
  FCaptionWidth = metrics.horizontalAdvance(FCaption);
  FFullCaptionWidth = metrics.horizontalAdvance(FFullCaption);
}

int TControlEdit::TextChrome() const
{
  const QMargins margins = FEdit->textMargins();
  // The frame, the style's inner margin on both sides and the cursor's pixel.
  const int frame = FEdit->hasFrame() ? 2 * FEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, FEdit) : 0;
  return frame + margins.left() + margins.right() + 2 * 2 + 1;
}

bool TControlEdit::AutoWidth(int maxWidth)
{
  const bool shortened = FEdit->isReadOnly() && SizeType == ControlSizeTypeAuto && maxWidth < FFullCaptionWidth;
  FAutoEditWidth = (shortened ? FCaptionWidth : FFullCaptionWidth) + TextChrome();
  if (!FEdit->isReadOnly() || SizeType != ControlSizeTypeAuto)
    return false;
  ShowText(shortened ? FCaption : FFullCaption);
  FEdit->setToolTip(shortened ? FFullCaption : FPlaceholder);
  return shortened;
}

int TControlEdit::AutoContentWidth() const { return FAutoEditWidth + ButtonsWidth(); }

void TControlEdit::ChangeScale(int M, int D)
{
  if (M <= 0 || D <= 0 || M == D)
    return;
  for (int* width : {&FCaptionWidth, &FFullCaptionWidth, &FToolCaptionWidth})
    *width = int(std::lround(double(*width) * M / D));
  if (FInsideTool.Outer() && !FInsideTool.Outer()->isHidden())
    FInsideTool.Redraw();
}

bool TControlEdit::event(QEvent* event)
{
  const bool handled = TControlInputWidget::event(event);
  if (event->type() == QEvent::ScreenChangeInternal && logicalDpiX() != FScaledDpi)
    ChangeScale(logicalDpiX(), std::exchange(FScaledDpi, logicalDpiX()));
  return handled;
}

QFileDialog* TControlEdit::ToolDialog() const { return FToolDialog; }

void TControlEdit::UpdateClearIcon()
{
  if (ImageCollection16x16Module)
    FClearButton->setIcon(ImageCollection16x16Module->ImageCollection16x16.Icon(540, IsDarkTheme()));
}

void TControlEdit::changeEvent(QEvent* event)
{
  TControlInputWidget::changeEvent(event);
  // The theme switched: the clear button takes the picture drawn for it.
  if (event->type() == QEvent::StyleChange)
    UpdateClearIcon();
}

QRect TControlEdit::ContentRoom() const
{
  QRect room = FEdit->geometry();
  for (const QWidget* button : {static_cast<QWidget*>(FClearButton), static_cast<QWidget*>(FToolButton)})
    if (!button->isHidden())
      room |= button->geometry();
  return room;
}

QSize TControlEdit::ContentSize() const { return ContentRoom().size(); }

int TControlEdit::ButtonsWidth() const
{
  // The buttons are as high as the frame places the edit: its preferred height.
  const int gap = FFrame.Scaled(2);
  const int height = FEdit->sizeHint().height();
  const int toolWidth = FToolButton->fontMetrics().horizontalAdvance(FToolButton->text()) + FFrame.Scaled(12);
  return (FClearButton->isHidden() ? 0 : gap + height) + (FToolButton->isHidden() ? 0 : gap + toolWidth);
}

void TControlEdit::PlaceContent(const QRect& content)
{
  // The clear button, then the tool button, right of the edit in its room; a room too small for
  // a usable edit beside them is widened.
  const int gap = FFrame.Scaled(2);
  const int height = content.height();
  const int toolWidth = FToolButton->fontMetrics().horizontalAdvance(FToolButton->text()) + FFrame.Scaled(12);
  const int buttons =
    (FClearButton->isHidden() ? 0 : gap + height) + (FToolButton->isHidden() ? 0 : gap + toolWidth);
  const int editWidth = std::max(content.width() - buttons, FFrame.Scaled(60));
  FEdit->setGeometry(content.x(), content.y(), editWidth, height);
  // Text stops short of the inside picture.
  FEdit->setTextMargins(FEdit->isReadOnly() ? 0 : FFrame.Scaled(3), 0, FInsideTool.Used() ? height : 0, 0);
  // The inside picture covers the edit's right end, a square of its height inside its frame.
  const int inset = FEdit->hasFrame() ? 1 : 0;
  const int side = height - 2 * inset;
  FInsideTool.Place(QRect(content.x() + editWidth - inset - side, content.y() + inset, side, side));
  int x = content.x() + editWidth;
  if (!FClearButton->isHidden()) {
    FClearButton->setGeometry(x + gap, content.y(), height, height);
    x += gap + height;
  }
  if (!FToolButton->isHidden()) {
    FToolButton->setGeometry(x + gap, content.y(), toolWidth, height);
    x += gap + toolWidth;
  }
  if (x > width())
    resize(x, this->height());
  // A widened room is laid out again by the frame once the present layout is over.
  if (x > content.right() + 1)
    QMetaObject::invokeMethod(
      this, [this] { FFrame.RequestParentLayout(this); }, Qt::QueuedConnection);
}

void TControlEdit::controlChange()
{
  if (FMarkModifiedOnChange)
    setIsModified(true);
  // An editable edit's path is its text; a read-only edit's path comes from its tool only.
  if (!FEdit->isReadOnly())
    FPath = FEdit->text();
  const QString text = FEdit->text();
  const QString path = FPath;
  const bool modified = IsModified();
  WriteAndReport([&](TCMControlInput& input) {
    auto& model = static_cast<TCMControlEdit&>(input);
    model.SetText(text);
    model.SetPath(path);
    model.SetIsModified(modified);
  });
}

void TControlEdit::ToolClick()
{
  switch (FTool) {
  case ControlEditToolDateTime:
  case ControlEditToolDate:
  case ControlEditToolTime:
    OpenDateTimeEditor();
    break;
  case ControlEditToolFilePath:
  case ControlEditToolImage:
  case ControlEditToolFolderPath:
    OpenFileDialog();
    break;
  case ControlEditToolCustom:
    CCDeverir->controlClicked(FFrame.ControlService(), CCHandle());
    break;
  default:
    break;
  }
}

void TControlEdit::OpenDateTimeEditor()
{
  auto* editor = new TExEditorForm(this);
  editor->setObjectName(u"ControlEditDateTimePicker"_s);
  editor->SetExEditorType(FTool == ControlEditToolDate   ? TExEditorType::eeDate
                          : FTool == ControlEditToolTime ? TExEditorType::eeTime
                                                         : TExEditorType::eeDateTime);
  // The edit's date and time, or today and now for a text that is none.
  TDateTime date = 0;
  TDateTime time = 0;
  QString fraction;
  ParseDateTimeParts(FEdit->text(), date, time, fraction);
  editor->MonthCalendar()->setSelectedDate(DateTimeToQDateTime(date, Qt::UTC).date());
  editor->DateTimePicker()->setTime(QTime::fromMSecsSinceStartOfDay(int(std::llround(time * MSecsPerDay))));
  editor->TimeParts().FractionalSeconds = fraction;
  editor->TimeParts().FSPrecision = fraction.isEmpty() ? 0 : 3;
  const QPointer<TControlEdit> self(this);
  // OK writes the picked date and time of day back, without fractions of a second.
  editor->UpdateProcedure = [self](TExEditorForm* picker) {
    if (!self)
      return;
    const QString format = self->FTool == ControlEditToolDate   ? u"yyyy-mm-dd"_s
                           : self->FTool == ControlEditToolTime ? u"hh:nn:ss"_s
                                                                : u"yyyy-mm-dd hh:nn:ss"_s;
    const TDateTime day = QDateTimeToDateTime(picker->MonthCalendar()->selectedDate().startOfDay(Qt::UTC));
    const TDateTime clock = picker->DateTimePicker()->time().msecsSinceStartOfDay() / double(MSecsPerDay);
    self->SetTextByTool(FormatDateTimeParts(day, clock, false, false, 0, format));
  };
  // Under the picture inside the edit, or at the tool button beside it.
  const QWidget* tool = FInsideTool.Used() ? FInsideTool.Outer() : FToolButton;
  const QPoint corner = tool->mapToGlobal(QPoint(0, 0));
  editor->Popup(corner.x(), corner.y());
}

void TControlEdit::OpenFileDialog()
{
  auto* dialog = new QFileDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  const QFileInfo path(FPath);
  if (FTool == ControlEditToolFolderPath) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(tr("Select a folder"));
    dialog->setLabelText(QFileDialog::Accept, tr("Select"));
    dialog->setDirectory(FPath);
  } else {
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(path.absolutePath());
    dialog->selectFile(path.fileName());
    if (FTool == ControlEditToolImage)
      dialog->setNameFilters({tr("All Images") + u" (*.bmp *.jpg *.jpeg *.png)"_s, u"BMP - Windows Bitmap (*.bmp)"_s,
                              u"JPG/JPEG - JPG Files (*.jpg *.jpeg)"_s,
                              u"PNG - Portable Network Graphics (*.png)"_s, tr("All files (*.*)") + u" (*)"_s});
  }
  // A cancelled dialog changes nothing.
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
    FPath = chosen;
    SetTextByTool(chosen);
  });
  FToolDialog = dialog;
  dialog->open();
}

void TControlEdit::SetTextByTool(const QString& text)
{
  // Reported through the change handler, as typing is.
  FEdit->setText(text);
  const QRect room = ContentRoom();
  FClearButton->setVisible(FEdit->isReadOnly() && !FToolButton->isHidden() && !text.isEmpty());
  PlaceContent(room);
}

void TControlEdit::ClearClick()
{
  FEdit->clear();
  const QRect room = ContentRoom();
  FClearButton->hide();
  PlaceContent(room);
  FFrame.RequestParentLayout(this);
}

// Memos -----------------------------------------------------------------------------------------

TControlMemo::TControlMemo(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlToolInputWidget(frame, handle, parent, std::make_unique<TCMControlMemo>()), FMemo(new TMemo(this)),
      FToolButton(new TButton(u"..."_s, this)), FResizeTimer(new QTimer(this)), FScaledDpi(logicalDpiX())
{
  FInsideTool.Attach(FMemo, true, [this] { ToolClick(); });
  FMemo->installEventFilter(this);
  FMemo->viewport()->installEventFilter(this);
  // The memo reports a change of its text alone, not of its layout.
  connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (FRefreshing || FMemo->toPlainText() == FShownText)
      return;
    FShownText = FMemo->toPlainText();
    HoldChange([this] { controlChange(); });
  });
  FToolButton->hide();
  connect(FToolButton, &QPushButton::clicked, this, &TControlMemo::ToolClick);
  // A wrapping memo that changed its width counts its lines again once the resizing rests.
  FResizeTimer->setSingleShot(true);
  FResizeTimer->setInterval(100);
  connect(FResizeTimer, &QTimer::timeout, this, [this] { AdjustAutoHeight(true); });
  resize(frame.Scaled(200), frame.Scaled(150));
}

void TControlMemo::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  QString text;
  QString placeholder;
  QString toolHint;
  bool readOnly = false;
  bool scrollBar = true;
  bool modified = false;
  bool toolShown = false;
  bool insideTool = false;
  int32_t toolImageType = ControlImageTypeNone;
  const int before = FAutoHeight;
  const bool toolBefore = !FToolButton->isHidden();
  {
    auto& model = static_cast<TCMControlMemo&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    text = model.Text();
    placeholder = model.PlaceHolder();
    readOnly = model.ReadOnly();
    scrollBar = model.ShowVerticalScrollBar();
    VerticalSizeType = model.VerticalSizeType();
    FAutoSizeMaxNumOfLines = model.AutoSizeMaxNumOfLines();
    FColorStyle = model.ColorStyle();
    FTool = model.Tool();
    toolImageType = model.ToolImageType();
    toolShown = model.ToolPosition() == ControlMemoToolPositionRight && FTool != ControlMemoToolNone &&
                toolImageType == ControlImageTypeNone;
    insideTool = model.ToolPosition() == ControlMemoToolPositionInside && FTool != ControlMemoToolNone &&
                 toolImageType != ControlImageTypeNone;
    toolHint = model.ToolHint();
    FMarkModifiedOnChange = model.MarkModifiedOnChange();
    modified = model.IsModified();
  }
  FRefreshing = true;
  // Where the host's own undo takes the edits, the memo keeps no steps of its own.
  FMemo->setUndoRedoEnabled(EnableUndo);
  FShownText = text;
  if (FMemo->toPlainText() != text)
    FMemo->setPlainText(text);
  FPlaceholder = placeholder;
  FMemo->setReadOnly(readOnly);
  UpdatePlaceholder();
  FMemo->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  FMemo->setHorizontalScrollBarPolicy(scrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // A read-only memo reads as a text on its panel: no frame and no margin before the text.
  FMemo->setFrameShape(readOnly ? QFrame::NoFrame : QFrame::StyledPanel);
  FMemo->document()->setDocumentMargin(readOnly ? 0 : 3);
  setIsModified(modified);
  ApplyLook();
  FToolButton->setVisible(toolShown);
  FToolButton->setToolTip(toolHint);
  FInsideTool.Update(insideTool, toolImageType, toolHint);
  AdjustAutoHeight(false);
  FRefreshing = false;
  Refreshed(layoutParent);
  if (layoutParent && (FAutoHeight != before || toolShown != toolBefore))
    FFrame.RequestParentLayout(this);
}

// Only a custom tool asks the control service; a memo without one ignores the click.
void TControlMemo::ToolClick()
{
  if (FTool == ControlMemoToolCustom)
    CCDeverir->controlClicked(FFrame.ControlService(), CCHandle());
}

QString TControlMemo::ShownPlaceholder() const { return FMemo->placeholderText(); }

// The hint shows only where it helps typing: in an empty editable memo that has not the focus.
void TControlMemo::UpdatePlaceholder()
{
  const bool shown = !FMemo->isReadOnly() && !FMemo->hasFocus();
  FMemo->setPlaceholderText(shown ? FPlaceholder : QString());
}

void TControlMemo::controlChange()
{
  if (FMarkModifiedOnChange)
    setIsModified(true);
  const bool modified = IsModified();
  WriteAndReport([this, modified](TCMControlInput& input) {
    auto& model = static_cast<TCMControlMemo&>(input);
    model.SetText(FMemo->toPlainText());
    model.SetIsModified(modified);
  });
}

// Over the palette the modified state gives: a read-only memo lets its panel show through, and a
// hint-coloured one writes in the hint colour of the theme.
void TControlMemo::ApplyLook()
{
  QPalette colours = FMemo->palette();
  if (FMemo->isReadOnly() && !IsModified())
    colours.setBrush(QPalette::Base, Qt::transparent);
  if (FColorStyle == ControlColorStyleHint)
    colours.setColor(QPalette::Text, ThemeQColor(TThemeColor::ControlHintText));
  else
    colours.setColor(QPalette::Text, palette().color(QPalette::Text));
  colours.setColor(QPalette::PlaceholderText, ThemeQColor(TThemeColor::ControlMemoPlaceholder));
  FMemo->setPalette(colours);
  FMemo->viewport()->setAutoFillBackground(!FMemo->isReadOnly() || IsModified());
}

int TControlMemo::AutoHeight() const
{
  if (!FMemo->isReadOnly() || VerticalSizeType != ControlSizeTypeAuto)
    return 0;
  const QFontMetrics metrics(FMemo->font());
  const int lineHeight = metrics.height();
  int lines = 0;
  if (FAutoSizeMaxNumOfLines < 0) {
    lines = FMemo->document()->blockCount();
  } else {
    // The lines as the memo shows them, each wrapped line counted, at most the node's number.
    for (QTextBlock block = FMemo->document()->begin(); block.isValid(); block = block.next())
      lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    lines = std::min(lines, FAutoSizeMaxNumOfLines);
  }
  const int frame = 2 * FMemo->frameWidth();
  return lineHeight * std::max(lines, 1) + frame + 2 * int(FMemo->document()->documentMargin());
}

void TControlMemo::AdjustAutoHeight(bool requestLayout)
{
  FResizeTimer->stop();
  const bool automatic = FMemo->isReadOnly() && VerticalSizeType == ControlSizeTypeAuto;
  // All the lines of a memo shown whole are its text's own lines, unwrapped.
  FMemo->setLineWrapMode(automatic && FAutoSizeMaxNumOfLines < 0 ? QPlainTextEdit::NoWrap
                                                                  : QPlainTextEdit::WidgetWidth);
  const int height = AutoHeight();
  if (height == FAutoHeight)
    return;
  FAutoHeight = height;
  if (requestLayout)
    FFrame.RequestParentLayout(this);
}

QSize TControlMemo::ContentSize() const
{
  const QSize size = Content()->size();
  return FAutoHeight > 0 ? QSize(size.width(), FAutoHeight) : size;
}

void TControlMemo::PlaceContent(const QRect& content)
{
  if (FToolButton->isHidden()) {
    FMemo->setGeometry(content);
    // The picture covers the memo's top right corner, a square of one edit line inside its
    // frame.
    const int inset = FMemo->frameWidth();
    const int side = FMemo->fontMetrics().height() + FFrame.Scaled(6);
    const QRect memo = FMemo->geometry();
    FInsideTool.Place(QRect(memo.right() - inset - side + 1, memo.top() + inset, side, side));
  } else {
    const int button = std::max(FToolButton->sizeHint().height(), FToolButton->fontMetrics().horizontalAdvance(
                                                                    FToolButton->text()) + FFrame.Scaled(12));
    FMemo->setGeometry(content.adjusted(0, 0, -(button + FFrame.Scaled(3)), 0));
    FToolButton->setGeometry(content.right() - button + 1, content.top(), button, FToolButton->sizeHint().height());
  }
  if (FMemo->lineWrapMode() == QPlainTextEdit::WidgetWidth && VerticalSizeType == ControlSizeTypeAuto &&
      FMemo->isReadOnly())
    FResizeTimer->start();
}

bool TControlMemo::ScrollByWheel(const QWheelEvent& wheel)
{
  QScrollBar* bar = FMemo->verticalScrollBar();
  if (bar->maximum() <= bar->minimum())
    return false;
  bar->setValue(bar->value() + (wheel.angleDelta().y() > 0 ? -1 : 1));
  return true;
}

// Enter adds a line and is typing like any other; leaving the memo sends a held change. The wheel
// scrolls the text by a line while it can scroll, else goes on to the panel.
bool TControlMemo::eventFilter(QObject* watched, QEvent* event)
{
  // A sideways wheel is the memo's own.
  if (watched == FMemo->viewport() && event->type() == QEvent::Wheel &&
      static_cast<QWheelEvent*>(event)->angleDelta().y() != 0) {
    if (ScrollByWheel(*static_cast<QWheelEvent*>(event)))
      return true;
    event->ignore();
    return true;
  }
  if (watched == FMemo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    UpdatePlaceholder();
  if (watched == FMemo && event->type() == QEvent::FocusOut)
    Flush();
  return QWidget::eventFilter(watched, event);
}

bool TControlMemo::event(QEvent* event)
{
  const bool handled = TControlInputWidget::event(event);
  // On a screen of another density a shown picture is drawn again for its scale.
  if (event->type() == QEvent::ScreenChangeInternal && std::exchange(FScaledDpi, logicalDpiX()) != logicalDpiX() &&
      FInsideTool.Used())
    FInsideTool.Redraw();
  return handled;
}

void TControlMemo::changeEvent(QEvent* event)
{
  TControlInputWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    ApplyLook();
    FInsideTool.ApplyColours();
  }
}

// Check boxes and radio buttons -------------------------------------------------------------------

TControlCheckBox::TControlCheckBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent, bool radio)
    : TControlInputWidget(frame, handle, parent, std::make_unique<TCMControlCheckBox>()),
      FButton(radio ? static_cast<QAbstractButton*>(new TRadioButton(this)) : new TCheckBox(this)), FRadio(radio)
{
  connect(FButton, &QAbstractButton::clicked, this, &TControlCheckBox::Clicked);
  resize(frame.Scaled(FRadio ? 113 : 97), frame.Scaled(17));
}

// A radio button that was checked already reports nothing: the core library decides which
// button of a group is checked and unchecks the others by its refresh. A check box standing for
// differing values leaves its grayed state checked.
void TControlCheckBox::Clicked()
{
  if (FRadio && FShownChecked)
    return;
  if (auto* box = qobject_cast<QCheckBox*>(FButton))
    box->setTristate(false);
  FShownChecked = FButton->isChecked();
  if (!FRadio && FMarkModifiedOnChange)
    setIsModified(true);
  const bool checked = FShownChecked;
  const bool modified = IsModified();
  WriteAndReport([&](TCMControlInput& input) {
    auto& model = static_cast<TCMControlCheckBox&>(input);
    model.SetChecked(checked);
    if (!FRadio)
      model.SetIsModified(modified);
  });
}

void TControlCheckBox::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  bool multiple = false;
  bool modified = false;
  {
    auto& model = static_cast<TCMControlCheckBox&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    if (!FRadio) {
      multiple = model.IsMultiple();
      FMarkModifiedOnChange = model.MarkModifiedOnChange();
      modified = model.IsModified();
    }
  }
  const QSignalBlocker blocker(FButton);
  const bool checked = static_cast<TCMControlCheckBox&>(Model()).Checked_Cache;
  if (auto* box = qobject_cast<QCheckBox*>(FButton)) {
    box->setTristate(multiple);
    box->setCheckState(multiple ? Qt::PartiallyChecked : checked ? Qt::Checked : Qt::Unchecked);
  } else {
    FButton->setChecked(checked);
  }
  FShownChecked = FButton->isChecked();
  if (!FRadio)
    setIsModified(modified);
  const QString caption = Model().Description_Cache;
  const bool changed = FButton->text() != caption;
  FButton->setText(caption);
  FButton->adjustSize();
  // The caption is the button's own: the description label stays empty.
  DescriptionLabel()->hide();
  setEnabled(ParentEnabled(this));
  if (layoutParent && changed)
    FFrame.RequestParentLayout(this);
}

// The modified colour fills the panel the box stands on, round the box and behind its caption;
// the box itself keeps its own colours.
void TControlCheckBox::ShowModifiedColour(const QColor* colour)
{
  setAutoFillBackground(colour != nullptr);
  QPalette colours;
  if (colour)
    colours.setColor(QPalette::Window, *colour);
  setPalette(colours);
}

// Spin edits --------------------------------------------------------------------------------------

namespace {

// What spin edits and sliders read: the value kept inside its bounds (bounds the wrong way round
// hold only the lower one) and the step, of which 0 counts as 1.
struct TControlRange {
  int32_t Value = 0;
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  int32_t Step = 1;
};

TControlRange ReadControlRange(TCMControlSpinEdit& model)
{
  const int32_t minimum = model.MinVal();
  const int32_t maximum = std::max(minimum, model.MaxVal());
  return {std::clamp(model.Val(), minimum, maximum), minimum, maximum, std::max(1, model.Increment())};
}

} // namespace

// Whole numbers shown with a scale of decimals; the text reads both the user's and the "." form.
class TControlSpinEdit::TSpin : public TSpinEdit {
public:
  using TSpinEdit::TSpinEdit;
  int Decimals = 0;
  // The hint of the empty edit; with empty, the edit shows no number, only that hint, until the
  // user types or steps.
  void ShowHint(const QString& hint, bool empty)
  {
    lineEdit()->setPlaceholderText(hint);
    FEmpty = empty;
    if (empty)
      lineEdit()->clear();
  }
  QString Hint() const { return lineEdit()->placeholderText(); }
  QLineEdit* Line() const { return lineEdit(); }
  // Whether the text reads as the value the spin box holds, which it takes as no change.
  bool TextIsValue() const
  {
    const std::optional<double> number = Number(lineEdit()->text());
    return number && std::lround(*number * std::pow(10.0, Decimals)) == value();
  }

protected:
  void stepBy(int steps) override
  {
    FEmpty = false;
    TSpinEdit::stepBy(steps);
  }
  void keyPressEvent(QKeyEvent* event) override
  {
    if (!event->text().isEmpty())
      FEmpty = false;
    TSpinEdit::keyPressEvent(event);
  }
  QString textFromValue(int value) const override
  {
    if (FEmpty)
      return QString();
    return Decimals <= 0 ? QLocale().toString(value)
                         : QLocale().toString(value / std::pow(10.0, Decimals), 'f', Decimals);
  }
  int valueFromText(const QString& text) const override
  {
    const std::optional<double> number = Number(text);
    return number ? int(std::lround(*number * std::pow(10.0, Decimals))) : value();
  }
  QValidator::State validate(QString& text, int& pos) const override
  {
    (void)pos;
    if (text.isEmpty() || text == QStringLiteral("-"))
      return QValidator::Intermediate;
    return Number(text) ? QValidator::Acceptable : QValidator::Invalid;
  }

private:
  bool FEmpty = false;
  // The user's form of a number, else the "." one.
  static std::optional<double> Number(const QString& text)
  {
    bool ok = false;
    double number = QLocale().toDouble(text, &ok);
    if (!ok)
      number = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
  }
};

TControlSpinEdit::TControlSpinEdit(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlInputWidget(frame, handle, parent, std::make_unique<TCMControlSpinEdit>()), FSpin(new TSpin(this))
{
  FSpin->installEventFilter(this);
  // Enter sends the value again unchanged: only a new value is an edit. Standing for differing
  // values, a typed number the spin box takes as no change (it equals the hidden value) is one.
  connect(FSpin, &QSpinBox::valueChanged, this, [this](int value) {
    if (!FRefreshing && value != FShownValue)
      Edited();
  });
  connect(FSpin->Line(), &QLineEdit::textEdited, this, [this] {
    if (!FRefreshing && !FShownValue && FSpin->TextIsValue())
      Edited();
  });
  resize(frame.Scaled(121), frame.Scaled(24));
}

void TControlSpinEdit::Edited()
{
  FShownValue = FSpin->value();
  HoldChange([this] {
    if (FMarkModifiedOnChange)
      setIsModified(true);
    const bool modified = IsModified();
    WriteAndReport([&](TCMControlInput& input) {
      auto& model = static_cast<TCMControlSpinEdit&>(input);
      model.SetVal(FSpin->value());
      model.SetIsModified(modified);
    });
  });
}

QAbstractSpinBox* TControlSpinEdit::Spin() const { return FSpin; }
QString TControlSpinEdit::Hint() const { return FSpin->Hint(); }
QWidget* TControlSpinEdit::Content() const { return FSpin; }
int32_t TControlSpinEdit::Value() const { return FSpin->value(); }
void TControlSpinEdit::SetValue(int32_t value) { FSpin->setValue(value); }

void TControlSpinEdit::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  TControlRange range;
  bool multiple = false;
  bool modified = false;
  QString placeholder;
  {
    auto& model = static_cast<TCMControlSpinEdit&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    range = ReadControlRange(model);
    FSpin->Decimals = std::clamp(model.NumOfDecimal(), 0, 9);
    placeholder = model.Placeholder();
    multiple = model.IsMultiple();
    FMarkModifiedOnChange = model.MarkModifiedOnChange();
    modified = model.IsModified();
  }
  FRefreshing = true;
  {
    const QSignalBlocker blocker(FSpin);
    FSpin->setRange(range.Minimum, range.Maximum);
    FSpin->setSingleStep(range.Step);
    FSpin->setValue(range.Value);
    FShownValue = multiple ? std::nullopt : std::optional<int32_t>(FSpin->value());
    // Standing for differing values, the edit is empty with its placeholder, else "Multiple".
    FSpin->ShowHint(multiple && placeholder.isEmpty() ? tr("Multiple") : placeholder, multiple);
  }
  FRefreshing = false;
  setIsModified(modified);
  Refreshed(layoutParent);
}

// Sliders ---------------------------------------------------------------------------------------

TControlSlider::TControlSlider(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlInputWidget(frame, handle, parent, std::make_unique<TCMControlSlider>()), FTrack(new TTrackBar(this))
{
  FTrack->setOrientation(Qt::Horizontal);
  FTrack->installEventFilter(this);
  connect(FTrack, &QSlider::valueChanged, this, &TControlSlider::Moved);
  connect(FTrack, &QSlider::sliderPressed, this, &TControlSlider::ShowValueTip);
  connect(FTrack, &QSlider::sliderReleased, this, [this] {
    QToolTip::hideText();
    Flush();
  });
  resize(frame.Scaled(150), frame.Scaled(17));
}

int TControlSlider::Snapped(int position, int minimum, int maximum, int increment)
{
  if (position == maximum || increment <= 0)
    return position;
  return int(std::floor(double(position - minimum) / increment) * increment + minimum);
}

QString TControlSlider::ValueText() const
{
  if (FNumOfDecimal <= 0)
    return QString::number(FTrack->value());
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(FTrack->value() / std::pow(10.0, FNumOfDecimal), 'f', FNumOfDecimal);
}

// A moved thumb stops on the steps counted from the minimum (the maximum is always reached); the
// snapped position comes back here and is the one reported.
void TControlSlider::Moved(int position)
{
  if (FRefreshing)
    return;
  const int snapped = Snapped(position, FTrack->minimum(), FTrack->maximum(), FIncrement);
  if (snapped != position) {
    FTrack->setValue(snapped);
    return;
  }
  if (FTrack->isSliderDown())
    ShowValueTip();
  HoldWrite([this](TCMControlInput& input) { static_cast<TCMControlSlider&>(input).SetVal(FTrack->value()); });
}

// While the thumb is held the value stands above it, with the node's decimals.
void TControlSlider::ShowValueTip()
{
  const QRect thumb = FTrack->ThumbRect();
  const QPoint above = FTrack->mapToGlobal(QPoint(thumb.center().x(), thumb.top() - FFrame.Scaled(24)));
  QToolTip::showText(above, ValueText(), FTrack);
}

void TControlSlider::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  TControlRange range;
  {
    auto& model = static_cast<TCMControlSlider&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    range = ReadControlRange(model);
    FNumOfDecimal = std::clamp(model.NumOfDecimal(), 0, 9);
  }
  FIncrement = range.Step;
  FRefreshing = true;
  FTrack->setRange(range.Minimum, range.Maximum);
  FTrack->setSingleStep(range.Step);
  FTrack->setPageStep(range.Step);
  FTrack->setValue(range.Value);
  FRefreshing = false;
  Refreshed(layoutParent);
}

// Colour pickers --------------------------------------------------------------------------------

namespace {

// The swatch of a colour picker: the program's swatch panel as a rectangle or a square, or a
// circle. Standing for differing colours it shows the ground of that state, on a rectangle or a
// square with three dots.
class TControlColorSwatch : public TColorPanel {
public:
  explicit TControlColorSwatch(TControlColorPicker* picker) : TColorPanel(picker), FPicker(picker)
  {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    // The ground of differing colours is the running theme's.
    if (FPicker->IsMultiple())
      setDisplayColor(ThemeColor(TThemeColor::ControlMultipleSwatch));
    if (FPicker->ShapeType() != ControlColorPickerShapeTypeCircle) {
      TColorPanel::paintEvent(event);
      if (FPicker->IsMultiple()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawDots(painter);
      }
      return;
    }
    // A circle on the parent's colour, fully opaque, lighter under the mouse, outlined in the
    // swatch's mark colour.
    QPainter painter(this);
    painter.fillRect(rect(), parentWidget()->palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorRefToQColor(GetMarkColor()), 1));
    painter.setBrush(ColorRefToQColor(IsMouseEnter() ? DisplayMouseOverColor() : DisplayColor()));
    painter.drawEllipse(QRectF(0.5, 0.5, width() - 2, height() - 2));
  }

private:
  // Three dots across the middle, a scaled 4 pixels wide, with equal gaps round them.
  void DrawDots(QPainter& painter) const
  {
    const int d = int(std::ceil(logicalDpiX() / 96.0 * 4));
    const int g = (width() - 3 * d) / 4;
    painter.setPen(QPen(ThemeQColor(TThemeColor::ControlMultipleDots), 1));
    painter.setBrush(ThemeQColor(TThemeColor::ControlMultipleDots));
    for (int i = 0; i < 3; ++i)
      painter.drawEllipse(QRect((i + 1) * g + i * d, (height() - d) / 2, d, d));
  }
  TControlColorPicker* FPicker;
};

} // namespace

TControlColorPicker::TControlColorPicker(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlInputWidget(frame, handle, parent, std::make_unique<TCMControlColorPicker>()),
      FMenu(new QMenu(this))
{
  auto* swatch = new TControlColorSwatch(this);
  connect(swatch, &TColorPanel::Clicked, this, &TControlColorPicker::OpenPicker);
  swatch->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(swatch, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowMenu(FSwatch->mapToGlobal(at)); });
  FSwatch = swatch;
  FCopyAction = FMenu->addAction(tr("Copy"), this, &TControlColorPicker::copyColor);
  FPasteAction = FMenu->addAction(tr("Paste"), this, &TControlColorPicker::pasteColor);
  DescriptionLabel()->installEventFilter(this);
  resize(frame.Scaled(185), frame.Scaled(41));
}

void TControlColorPicker::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  {
    auto& model = static_cast<TCMControlColorPicker&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    FShapeType = model.ShapeType();
    FWithOpacity = model.WithOpacity();
    FIsMultiple = model.IsMultiple();
    FColor = RGB(model.R() & 0xFF, model.G() & 0xFF, model.B() & 0xFF);
    // Opacity travels in whole percent, rounded down.
    FOpacity = std::clamp(int(std::floor(model.A() * 100 + 1e-9)), 0, 100);
  }
  UpdateDisplay();
  Refreshed(layoutParent);
  // A long caption on the right may be cut by the pane's edge: its tool tip shows it whole.
  const QString caption = DescriptionLabel()->text();
  const bool longCaption = DescriptionPosition() == ControlInputDescriptionPositionRight && caption.size() > 32;
  DescriptionLabel()->setToolTip(longCaption ? caption : QString());
}

// Standing for differing colours the swatch shows the ground of that state at full opacity.
void TControlColorPicker::UpdateDisplay()
{
  auto* swatch = static_cast<TControlColorSwatch*>(FSwatch);
  swatch->IncludeOpacity = FWithOpacity;
  swatch->Opacity = FIsMultiple ? 100 : FOpacity;
  swatch->setDisplayColor(FIsMultiple ? ThemeColor(TThemeColor::ControlMultipleSwatch) : FColor);
  if (FIsMultiple)
    swatch->setToolTip(tr("Multiple"));
  else
    swatch->UpdateHint();
  swatch->update();
}

void TControlColorPicker::ChooseColor(TColor color, int opacity)
{
  FIsMultiple = false;
  FColor = color & 0xFFFFFF;
  FOpacity = std::clamp(opacity, 0, 100);
  UpdateDisplay();
  WriteAndReport([&](TCMControlInput& input) {
    auto& model = static_cast<TCMControlColorPicker&>(input);
    model.SetR(GetRValue(FColor));
    model.SetG(GetGValue(FColor));
    model.SetB(GetBValue(FColor));
    model.SetA(FOpacity / 100.0);
  });
}

void TControlColorPicker::copyColor()
{
  QGuiApplication::clipboard()->setText(ColorToCopyText(FColor, FWithOpacity, FOpacity));
}

// A text that names no colour changes nothing; a picker without opacity keeps its own.
void TControlColorPicker::pasteColor()
{
  const TPastedColor pasted = ParseSwatchColorText(QGuiApplication::clipboard()->text(), QLocale().decimalPoint().at(0));
  if (pasted.Kind == TPastedColor::Applied)
    ChooseColor(pasted.Color, FWithOpacity ? pasted.Opacity : FOpacity);
}

void TControlColorPicker::ShowMenu(const QPoint& screenPoint)
{
  FCopyAction->setEnabled(!FIsMultiple);
  FMenu->popup(screenPoint);
}

QPoint TControlColorPicker::PickerPlace(const QRect& swatch, const QSize& form, const QRect& workArea)
{
  // Left of the swatch while there is room for twice the form there, else right of it.
  const int x = swatch.x() - 2 * form.width() >= workArea.left() ? swatch.x() - form.width() : swatch.x() + swatch.width();
  const int y = swatch.y() - (form.height() - swatch.height()) / 2;
  return {x, std::min(y, workArea.bottom() + 1 - form.height())};
}

void TControlColorPicker::OpenPicker()
{
  if (FSwatch->focusPolicy() != Qt::NoFocus)
    FSwatch->setFocus();
  TColorPickerForm picker(window());
  picker.OnGetColorSeriesTemplateCount = OnGetColorSeriesTemplateCount;
  picker.OnGetColorSeriesValues = OnGetColorSeriesValues;
  picker.PrepareShow(FColor, FWithOpacity, FOpacity);
  const QRect swatch(FSwatch->mapToGlobal(QPoint(0, 0)), FSwatch->size());
  const QScreen* screen = QGuiApplication::screenAt(swatch.topLeft());
  const QRect workArea = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
  picker.move(PickerPlace(swatch, picker.frameGeometry().size(), workArea));
  if (picker.exec() == QDialog::Accepted)
    ChooseColor(picker.ColorPicked(), picker.Opacity());
}

// With the caption on the right, a click on it opens the picker as a click on the swatch does.
bool TControlColorPicker::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == DescriptionLabel() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      DescriptionPosition() == ControlInputDescriptionPositionRight) {
    OpenPicker();
    return true;
  }
  return TControlInputWidget::eventFilter(watched, event);
}
