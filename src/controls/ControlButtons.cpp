// The password edit, the widgets whose input is a click (button, text link, item picker, speed
// buttons) and the list box.
#include "controls/ControlWidgets.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "theme/ThemePalette.h"
#include "widgets/ExEditor.h"
#include "forms/PasswordEdit.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a field standing for a kept password shows: a fixed mask, never the password.
const QString SavedPasswordMask = QStringLiteral("********");

} // namespace

// Password edits -----------------------------------------------------------------------------------

TControlPasswordEdit::TControlPasswordEdit(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TControlInputWidget(frame, handle, parent, std::make_unique<TCMControlPasswordEdit>()),
      FEdit(new TButtonedEdit(this))
{
  // The program's password field: masked, with its reveal button. This widget's own filter comes
  // last so that it runs first: a kept password's mask is gone before the reveal button looks.
  SetupPasswordEdit(FEdit);
  FEdit->installEventFilter(this);
  // QLineEdit emits textEdited for the user's own edits and not for setText, so the refresh in
  // objectToControl does not write the model's text back to it. The inner lambda captures the
  // widget, not the text: it takes the field's content and the flag as they stand when it runs.
  connect(FEdit, &QLineEdit::textEdited, this, [this] {
    HoldWrite([this](TCMControlInput& input) {
      auto& model = static_cast<TCMControlPasswordEdit&>(input);
      // A kept password's mask is never written as its text.
      model.SetText(FTextIsSavedPassword ? QString() : FEdit->text());
      model.SetTextIsSavedPassword(FTextIsSavedPassword);
    });
  });
  resize(frame.Scaled(121), FEdit->sizeHint().height());
}

// The model is read inside the inner block; the edit is touched after the access object is gone.
// FTextIsSavedPassword is set here from the model and dropped by eventFilter at the first key.
void TControlPasswordEdit::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  QString text;
  QString placeholder;
  {
    auto& model = static_cast<TCMControlPasswordEdit&>(Model());
    const TCMReadAccess access(model);
    ReadInput(model);
    FTextIsSavedPassword = model.TextIsSavedPassword();
    placeholder = model.PlaceHolder();
    // For a kept password the text is not read at all and stays empty; the mask is chosen below
    // instead.
    if (!FTextIsSavedPassword)
      text = model.Text();
  }
  const QString shown = FTextIsSavedPassword ? SavedPasswordMask : text;
  // setText moves the cursor to the end and drops the selection and the undo history, so an
  // unchanged text is left alone. A refresh while the user types would otherwise disturb the
  // cursor.
  if (FEdit->text() != shown)
    FEdit->setText(shown);
  // A field left readable by its reveal button goes back to dots once it stands for a kept
  // password. For an ordinary text the echo mode stays as the user set it.
  if (FTextIsSavedPassword)
    FEdit->setEchoMode(QLineEdit::Password);
  FEdit->setPlaceholderText(placeholder);
  Refreshed(layoutParent);
}

bool TControlPasswordEdit::eventFilter(QObject* watched, QEvent* event)
{
  // The first key empties a kept password's mask; the key then goes into the empty field.
  if (watched == FEdit && event->type() == QEvent::KeyPress && FTextIsSavedPassword) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key that carries no text, such as an arrow or Shift, leaves the mask alone. Backspace and
    // Delete are tested by key code, so they empty it whatever text they carry.
    if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
      // The flag goes first: clear() changes the text at once, and code that runs on that change
      // must already see an ordinary text. The result of the base filter then decides whether the
      // key goes on to the edit.
      FTextIsSavedPassword = false;
      FEdit->clear();
    }
  }
  return TControlInputWidget::eventFilter(watched, event);
}

// Buttons ----------------------------------------------------------------------------------------

TControlButton::TControlButton(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TButton(parent), TControlWidget(frame, handle, std::make_unique<TCMControlButton>())
{
  // Size type and size are starting values; objectToControl takes the model's size type over this
  // one.
  SizeType = ControlSizeTypeTiny;
  resize(frame.Scaled(75), frame.Scaled(25));
  // The click is reported by service and handle alone. Nothing is written to the model here.
  connect(this, &QPushButton::clicked, this,
          [this] { CCDeverir->controlClicked(FFrame.ControlService(), CCHandle()); });
}

// The old indent, size type and caption width are kept before the model is read, so that the end
// of the method can tell whether the parent's layout is affected.
void TControlButton::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indent = IndentLevel;
  const TCMControlSizeType sizeType = SizeType;
  const int captionWidth = FCaptionWidth;
  {
    const TCMReadAccess access(Model());
    Model().fetchProperties();
    IndentLevel = Model().IndentLevel();
    SizeType = Model().SizeType();
  }
  setText(Model().Description_Cache);
  // The button is enabled when both its parent widget and its own node are, so the parent must
  // have its state set before its children are refreshed.
  setEnabled(ParentEnabled(this));
  // The width is measured rather than the text compared: a new caption that is just as wide needs
  // no new layout.
  FCaptionWidth = fontMetrics().horizontalAdvance(text());
  if (layoutParent && (indent != IndentLevel || sizeType != SizeType || captionWidth != FCaptionWidth))
    FFrame.RequestParentLayout(this);
}

// Text links -------------------------------------------------------------------------------------

TControlTextLink::TControlTextLink(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TLabel(parent), TControlWidget(frame, handle, std::make_unique<TCMControlButton>())
{
  setCursor(Qt::PointingHandCursor);
  // A small starting size; adjustSize in objectToControl fits the link to its text.
  resize(frame.Scaled(3), frame.Scaled(15));
}

// Works as the button's refresh does, but compares the widget's real width, taken before the new
// text is set and again after adjustSize.
void TControlTextLink::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indent = IndentLevel;
  const int width = this->width();
  {
    const TCMReadAccess access(Model());
    Model().fetchProperties();
    IndentLevel = Model().IndentLevel();
  }
  setText(Model().Description_Cache);
  setEnabled(ParentEnabled(this));
  adjustSize();
  if (layoutParent && (indent != IndentLevel || width != this->width()))
    FFrame.RequestParentLayout(this);
}

void TControlTextLink::enterEvent(QEnterEvent* event)
{
  // font() gives a copy, so the changed font has to be set back. paintEvent draws with font(),
  // which is how the underline reaches the screen.
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  TLabel::enterEvent(event);
}

void TControlTextLink::leaveEvent(QEvent* event)
{
  QFont plain = font();
  plain.setUnderline(false);
  setFont(plain);
  TLabel::leaveEvent(event);
}

void TControlTextLink::mouseReleaseEvent(QMouseEvent* event)
{
  TLabel::mouseReleaseEvent(event);
  // Qt sends the release to the widget that got the press, even when the pointer has left it. The
  // test against rect() lets the user cancel a click by dragging off the link.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
    CCDeverir->controlClicked(FFrame.ControlService(), CCHandle());
}

// The link colour stands in both themes.
void TControlTextLink::paintEvent(QPaintEvent* event)
{
  (void)event;
  // The text is drawn here in place of the label's own painting, so colour, font and alignment
  // must each be applied by hand.
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(ThemeQColor(isEnabled() ? TThemeColor::HoverLink : TThemeColor::ControlHintText));
  painter.drawText(contentsRect(), int(alignment()), text());
}

// Item pickers -----------------------------------------------------------------------------------

TControlItemPicker::TControlItemPicker(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : QWidget(parent), TControlWidget(frame, handle, std::make_unique<TCMControlItemPicker>()),
      FDescriptionLabel(new TLabel(parent))
{
  // The label is a child of the picker's parent, since it stands outside the picker's own
  // rectangle. It stays hidden until a refresh finds a description.
  FDescriptionLabel->hide();
}

// The label stands in the parent beside the tiles: it goes with them.
TControlItemPicker::~TControlItemPicker() { delete FDescriptionLabel.data(); }

// Existing tiles are reused: surplus ones are removed, missing ones added, and each is then given
// its state, tip and glyph. Index i means the same item in the model, in items and in FButtons.
void TControlItemPicker::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indent = IndentLevel;
  const int labelWidth = FDescriptionLabel->width();
  const int checked = FCheckedIndex;
  const qsizetype buttonCount = FButtons.size();
  std::vector<std::pair<int32_t, QString>> items;
  {
    auto& model = static_cast<TCMControlItemPicker&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    FCheckedIndex = model.CheckedIndex();
    const int32_t count = int32_t(model.ImageTypesCount());
    const int32_t captions = int32_t(model.DescriptionsCount());
    // There may be fewer captions than images. With three images and two captions, the third tile
    // gets an empty tip.
    for (int32_t i = 0; i < count; ++i)
      items.emplace_back(model.GetImageType(i), i < captions ? model.GetDescription(i) : QString());
  }
  // Tiles are taken from the end, so those that remain keep their index.
  while (FButtons.size() > qsizetype(items.size()))
    delete FButtons.takeLast();
  // Turns the frame's whole-number scaling into a factor: if Scaled(100) gives 150, the glyphs are
  // drawn at 1.5.
  const double scale = FFrame.Scaled(100) / 100.0;
  const QColor glyph = ThemeQColor(TThemeColor::Text);
  for (size_t i = 0; i < items.size(); ++i) {
    // The list grows by one tile at a time, so after this block the tile at index i exists.
    if (qsizetype(i) == FButtons.size()) {
      auto* button = new TSpeedButton(this);
      button->setAutoRaise(true);
      button->setCheckable(true);
      // The index is looked up by pointer at the time of the click, not fixed when the tile is
      // made. A tile no longer in the list gives -1, which ItemClicked ignores.
      connect(button, &QToolButton::clicked, this, [this, button] { ItemClicked(int(FButtons.indexOf(button))); });
      FButtons.append(button);
    }
    TSpeedButton* button = FButtons.at(qsizetype(i));
    const auto& [type, caption] = items[i];
    button->setVisible(true);
    // Holds back the signals that setChecked would send, so that a refresh is not taken for the
    // user's action. The blocker ends with this turn of the loop.
    const QSignalBlocker blocker(button);
    button->setChecked(int(i) == FCheckedIndex);
    button->setToolTip(caption);
    button->setIcon(QIcon(LoadAlignGlyph(type, scale, glyph)));
  }
  FDescriptionLabel->setText(Model().Description_Cache);
  FDescriptionLabel->adjustSize();
  FDescriptionLabel->setVisible(!FDescriptionLabel->text().isEmpty());
  setEnabled(ParentEnabled(this));
  FDescriptionLabel->setEnabled(isEnabled());
  if (layoutParent && (indent != IndentLevel || labelWidth != FDescriptionLabel->width() || checked != FCheckedIndex ||
                       buttonCount != FButtons.size()))
    FFrame.RequestParentLayout(this);
}

// Puts the label at the given point and the row of tiles under it, and returns the rectangle both
// take in the parent. At scale 1, with top 10, a label 15 high and three tiles, the row starts at
// 10 + 15 + 4 = 29 and measures 69 by 21.
QRect TControlItemPicker::Place(int left, int top)
{
  int y = top;
  // isHidden tells whether the label itself was hidden. isVisible would also be false while the
  // parent is not yet on screen, and the label's room would be lost.
  if (!FDescriptionLabel->isHidden()) {
    FDescriptionLabel->move(left, top);
    y += FDescriptionLabel->height() + FFrame.Scaled(4);
  }
  const QSize tile(FFrame.Scaled(23), FFrame.Scaled(21));
  for (qsizetype i = 0; i < FButtons.size(); ++i)
    FButtons.at(i)->setGeometry(QRect(QPoint(int(i) * tile.width(), 0), tile));
  setGeometry(left, y, int(FButtons.size()) * tile.width(), tile.height());
  return FDescriptionLabel->isHidden() ? geometry() : geometry().united(FDescriptionLabel->geometry());
}

// A tile stays down when clicked again: the choice is reported once per click all the same.
void TControlItemPicker::ItemClicked(int index)
{
  if (index < 0)
    return;
  // The tiles are not in an exclusive group, so the single choice is kept by hand. Qt has already
  // toggled the clicked tile: if it was down it is now up, and this loop puts it down again.
  for (qsizetype i = 0; i < FButtons.size(); ++i) {
    const QSignalBlocker blocker(FButtons.at(i));
    FButtons.at(i)->setChecked(i == index);
  }
  // Set before the change is reported, so a refresh that follows with the same index finds no
  // difference in the choice.
  FCheckedIndex = index;
  {
    auto& model = static_cast<TCMControlItemPicker&>(Model());
    const TCMReadWriteAccess access(model);
    model.SetCheckedIndex(index);
  }
  // Sent after the block above, when the write access has ended.
  CCDeverir->controlChanged(FFrame.ControlService(), CCHandle());
}

// List boxes ---------------------------------------------------------------------------------------

TControlListBox::TControlListBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : QWidget(parent), TControlWidget(frame, handle, std::make_unique<TCMControlListBox>()),
      FDescriptionLabel(new TLabel(this)), FContentPanel(new QWidget(this)), FList(new QListWidget(FContentPanel)),
      FAddButton(new TSpeedButton(this)), FDeleteButton(new TSpeedButton(this))
{
  // A description that looks like markup is shown as typed instead of being rendered.
  FDescriptionLabel->setTextFormat(Qt::PlainText);
  FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Brings the list's key presses to eventFilter, where the Delete key is handled.
  FList->installEventFilter(this);
  auto* content = new QVBoxLayout(FContentPanel);
  content->setContentsMargins(1, 1, 1, 1);
  content->addWidget(FList);
  FAddButton->setAutoRaise(true);
  FAddButton->setText(Translate(QStringLiteral("Add")));
  FAddButton->setToolTip(FAddButton->text());
  FDeleteButton->setAutoRaise(true);
  FDeleteButton->setText(Translate(QStringLiteral("Delete")));
  FDeleteButton->setToolTip(FDeleteButton->text());
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(FAddButton);
  buttons->addWidget(FDeleteButton);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(frame.Scaled(4));
  column->addWidget(FDescriptionLabel);
  // The stretch of 1 gives spare height to the list; label and button row keep their own height.
  column->addWidget(FContentPanel, 1);
  column->addLayout(buttons);
  connect(FList, &QListWidget::itemSelectionChanged, this, &TControlListBox::UpdateButtons);
  connect(FAddButton, &QToolButton::clicked, this, &TControlListBox::OpenAddEditor);
  connect(FDeleteButton, &QToolButton::clicked, this, &TControlListBox::DeleteSelected);
  resize(frame.Scaled(200), frame.Scaled(120) + 2 * FAddButton->sizeHint().height());
}

void TControlListBox::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indent = IndentLevel;
  const TCMControlSizeType sizeType = SizeType;
  const QString description = FDescriptionLabel->text();
  QStringList items;
  bool needFetch = false;
  {
    auto& model = static_cast<TCMControlListBox&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    SizeType = model.SizeType();
    for (int32_t i = 0; i < model.GetItemCount(); ++i)
      items.append(model.GetItem(i));
    needFetch = model.NeedFetch();
  }
  // This comes before UpdateButtons, which reads isEnabled().
  setEnabled(ParentEnabled(this));
  FDescriptionLabel->setText(Model().Description_Cache);
  {
    // clear() would otherwise send a selection change while the list is being refilled. As the
    // signal is held back, UpdateButtons is called by hand below; the old selection is gone by
    // then, so Delete goes off.
    const QSignalBlocker blocker(FList);
    FList->clear();
    FList->addItems(items);
  }
  UpdateButtons();
  // The addable texts come from the core library; until they do, Add waits.
  if (needFetch && refreshChildList) {
    FFrame.Fetch(this);
    return;
  }
  if (layoutParent && (indent != IndentLevel || sizeType != SizeType || description != FDescriptionLabel->text()))
    FFrame.RequestParentLayout(this);
}

TExEditorForm* TControlListBox::AddEditor() const { return FAddEditor.data(); }

// Takes the texts that the Add list will offer. With an empty list Add stays disabled.
void TControlListBox::AddItemsFetched(const QStringList& items)
{
  FAddItems = items;
  UpdateButtons();
}

// Add depends on the fetched texts, Delete on the selection, and both on the box itself being
// enabled. Call it after a change to one of these.
void TControlListBox::UpdateButtons()
{
  FAddButton->setEnabled(isEnabled() && !FAddItems.isEmpty());
  FDeleteButton->setEnabled(isEnabled() && !FList->selectedItems().isEmpty());
}

void TControlListBox::OpenAddEditor()
{
  auto* editor = new TExEditorCanResizeForm(this);
  editor->SetExEditorType(TExEditorType::eeSet);
  for (const QString& text : FAddItems) {
    // An item made with the list as its parent puts itself into that list, so no separate add is
    // needed.
    auto* item = new QListWidgetItem(text, editor->CheckListBox());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Set before the popup opens, so that the editor has its way back to AddChecked from the start.
  editor->UpdateProcedure = [this](TExEditorForm* sender) { AddChecked(sender); };
  FAddEditor = editor;
  // The popup is placed in screen coordinates, with its corner at the button's lower left.
  const QPoint below = FAddButton->mapToGlobal(QPoint(0, FAddButton->height()));
  editor->Popup(below.x(), below.y());
}

// OK in the Add list: the ticked texts are added, and the change is reported even when none was.
void TControlListBox::AddChecked(TExEditorForm* editor)
{
  if (!editor)
    return;
  {
    // One write access covers all the ticked texts, and one change is reported after it, however
    // many were added.
    auto& model = static_cast<TCMControlListBox&>(Model());
    const TCMReadWriteAccess access(model);
    for (int i = 0; i < editor->CheckListBox()->count(); ++i)
      if (const QListWidgetItem* item = editor->CheckListBox()->item(i); item->checkState() == Qt::Checked)
        model.AddItem(item->text());
  }
  CCDeverir->controlChanged(FFrame.ControlService(), CCHandle());
}

// Collects the selected texts first, from the bottom up, then removes them from the model by text,
// not by row. With A, B and C listed and A and C selected, C is removed before A. The rows shown
// stay as they are until objectToControl refills the list.
void TControlListBox::DeleteSelected()
{
  QStringList removed;
  for (int i = FList->count() - 1; i >= 0; --i)
    if (FList->item(i)->isSelected())
      removed.append(FList->item(i)->text());
  // With nothing selected the model is not opened and no change is reported.
  if (removed.isEmpty())
    return;
  {
    auto& model = static_cast<TCMControlListBox&>(Model());
    const TCMReadWriteAccess access(model);
    for (const QString& text : removed)
      model.RemoveItem(text);
  }
  CCDeverir->controlChanged(FFrame.ControlService(), CCHandle());
}

bool TControlListBox::eventFilter(QObject* watched, QEvent* event)
{
  // The key follows the Delete button's enabled state. Returning true keeps a handled key from the
  // list; when the button is off, the key goes on as usual.
  if (watched == FList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && FDeleteButton->isEnabled()) {
    DeleteSelected();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Speed buttons ------------------------------------------------------------------------------------

TControlSpeedButton::TControlSpeedButton(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TSpeedButton(parent), TControlWidget(frame, handle, std::make_unique<TCMControlSpeedButton>())
{
  setAutoRaise(true);
  resize(frame.Scaled(16), frame.Scaled(16));
  connect(this, &QToolButton::clicked, this, &TControlSpeedButton::Clicked);
}

// The image type decides the look and whether a click opens a menu. The earlier indent, type,
// checked state and arrow are kept to decide at the end whether the parent must lay out again.
void TControlSpeedButton::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indent = IndentLevel;
  const int32_t imageType = FImageType;
  const bool down = isChecked();
  const bool arrow = FHasArrow;
  bool checked = false;
  {
    auto& model = static_cast<TCMControlSpeedButton&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    FImageType = model.ImageType();
    checked = model.Checked();
    FHasArrow = model.UseDropDownMenu();
  }
  setEnabled(ParentEnabled(this));
  const QString description = Model().Description_Cache;
  const double scale = FFrame.Scaled(100) / 100.0;
  // Covers the rest of the method, so setChecked below sends no toggle signal during a refresh.
  const QSignalBlocker blocker(this);
  // The range test relies on the alignment constants being numbered without a gap for another kind
  // between the first and the last. The interaction range below relies on the same.
  if (FImageType >= ControlImageTypeAlignVerticalTop && FImageType <= ControlImageTypeAlignHorizonticalRight) {
    // A toggle of its own: each click flips it.
    setCheckable(true);
    setChecked(checked);
    setToolTip(description);
    setIcon(QIcon(LoadAlignGlyph(FImageType, scale, ThemeQColor(TThemeColor::Text))));
    // Drops what the model said about a drop-down menu, so that Clicked reports the click.
    FHasArrow = false;
  } else if (FImageType == ControlImageTypeColorSeriesPalettes) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(description);
    setIcon(QIcon(QPixmap::fromImage(CreateGlyphImage(FImageType, false, scale))));
    FHasArrow = false;
  } else if (FImageType >= ControlImageTypeInteractionHighlight && FImageType <= ControlImageTypeInteractionNone) {
    setToolTip(description);
    setIcon(QIcon(QPixmap::fromImage(CreateGlyphImage(FImageType, false, scale))));
    setArrowType(Qt::NoArrow);
    // Here the model's drop-down flag is kept: with it the button gets a separate arrow part, and
    // Clicked opens the menu.
    setPopupMode(FHasArrow ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  } else {
    FHasArrow = false;
  }
  if (layoutParent && (indent != IndentLevel || imageType != FImageType || down != isChecked() || arrow != FHasArrow))
    FFrame.RequestParentLayout(this);
}

// With an arrow, a click opens the node's menu below the button; else it is reported.
void TControlSpeedButton::Clicked()
{
  if (FHasArrow)
    PopupNodeMenu(this, mapToGlobal(QPoint(0, height())));
  else
    CCDeverir->controlClicked(FFrame.ControlService(), CCHandle());
}

void TControlSpeedButton::contextMenuEvent(QContextMenuEvent* event)
{
  // Unlike PopupContainerMenu, a node without menu items does not pass the request on to the
  // frame.
  PopupNodeMenu(this, event->globalPos());
  // An accepted event does not go on to the parent widget, whose own menu would open as well.
  event->accept();
}

TControlPngSpeedButton::TControlPngSpeedButton(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : TSpeedButton(parent), TControlWidget(frame, handle, std::make_unique<TCMControlSpeedButton>())
{
  resize(frame.Scaled(20), frame.Scaled(20));
  connect(this, &QToolButton::clicked, this, [this] {
    CCDeverir->controlClicked(FFrame.ControlService(), CCHandle());
    // The text style shows its new state before the next refresh.
    if (FImageType == ControlImageTypeTextStyle) {
      // A local guess at the new state; the next objectToControl replaces it with the model's
      // value.
      FChecked = !FChecked;
      UpdateImage();
    }
  });
}

void TControlPngSpeedButton::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indent = IndentLevel;
  const int32_t imageType = FImageType;
  {
    auto& model = static_cast<TCMControlSpeedButton&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    FImageType = model.ImageType();
    FChecked = model.Checked();
  }
  setEnabled(ParentEnabled(this));
  setToolTip(Model().Description_Cache);
  // The text style keeps its button frame visible at rest, while the others show it under the
  // pointer.
  setAutoRaise(FImageType != ControlImageTypeTextStyle);
  UpdateImage();
  if (layoutParent && (indent != IndentLevel || imageType != FImageType))
    FFrame.RequestParentLayout(this);
}

void TControlPngSpeedButton::UpdateImage()
{
  // The checked state is drawn into the glyph and not set on the button, so a change of FChecked
  // needs a new picture.
  setIcon(QIcon(QPixmap::fromImage(CreateGlyphImage(FImageType, FChecked, FFrame.Scaled(100) / 100.0))));
}
