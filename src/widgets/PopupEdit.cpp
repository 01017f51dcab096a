/*
 * Builds the drop-down windows that edit a value: a shared frame with a slot for editors above a
 * bottom button panel, plus variants for a line of text, a read-only memo and a filterable item
 * list. The frame creates its own editors on first request and stacks them through AddEditor.
 * Confirming runs through a click of btOK, whether it comes from the mouse, Enter or a list row,
 * so a variant only connects that button to deliver its result. The item list keeps each entry's
 * data in model roles, which the delegate, the filter, the sizing and the selection all read back.
 */
#include "widgets/PopupEdit.h"

#include "core/FormRoutines.h"
#include "forms/VTFilterFrame.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"
#include "widgets/IndexFieldsModel.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// Lays out a stretch as placeholder above the bottom panel. AddEditor relies on this shape: the
// panel is the last layout item, and a spacer at index 0 means that no editor has been added yet.
TPopupEditForm::TPopupEditForm(QWidget* owner) : TPopupForm(owner)
{
  resize(GetScaledValue(300), GetScaledValue(300));
  FLayout = new QVBoxLayout(this);
  // The edge stays clear of the controls.
  FLayout->setContentsMargins(1, 1, 1, 1);
  FLayout->setSpacing(0);
  FPanelBottom = new QWidget(this);
  FPanelBottom->setAutoFillBackground(true);
  // Before scaling, 41 is the one-pixel separator plus the button row's 7 + 25 + 8.
  FPanelBottom->setFixedHeight(GetScaledValue(41));
  auto* bottom = new QVBoxLayout(FPanelBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  FPanelSeparator = new QWidget(FPanelBottom);
  FPanelSeparator->setAutoFillBackground(true);
  FPanelSeparator->setFixedHeight(1);
  bottom->addWidget(FPanelSeparator);
  auto* buttons = new QHBoxLayout;
  FButtonBar = buttons;
  buttons->setContentsMargins(GetScaledValue(3), GetScaledValue(7), GetScaledValue(6), GetScaledValue(8));
  buttons->setSpacing(GetScaledValue(6));
  FPanelButton2 = new QWidget(FPanelBottom);
  auto* moves = NewRowLayout(FPanelButton2);
  btUp = new QToolButton(FPanelButton2);
  btUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  btDown = new QToolButton(FPanelButton2);
  btDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  for (QToolButton* button : {btUp, btDown}) {
    button->setAutoRaise(true);
    button->setFixedSize(GetScaledValue(25), GetScaledValue(25));
    // The move buttons stay disabled and their panel hidden until IndexFieldGrid creates the grid
    // they act on.
    button->setEnabled(false);
    moves->addWidget(button);
  }
  FPanelButton2->hide();
  buttons->addWidget(FPanelButton2);
  buttons->addStretch();
  btOK = new QPushButton(tr("OK"), FPanelBottom);
  btCancel = new QPushButton(tr("Cancel"), FPanelBottom);
  for (QPushButton* button : {btOK, btCancel}) {
    button->setFixedSize(GetScaledValue(75), GetScaledValue(25));
    // Enter goes through FormKeyDown, so neither button should also react to it as a dialog's
    // auto-default button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  bottom->addLayout(buttons);
  FLayout->addStretch();
  FLayout->addWidget(FPanelBottom);
  // Only Cancel is wired here. OK gets its action from the subclasses, which connect to btOK in
  // their constructors.
  connect(btCancel, &QPushButton::clicked, this, &TPopupEditForm::btCancelClick);
  // The model exists from construction on, before any grid does, so DisableInsert can be read and
  // set without creating the grid.
  FIndexFields = new TIndexFieldsModel(this);
  connect(btUp, &QToolButton::clicked, this, [this] { MoveIndexField(-1); });
  connect(btDown, &QToolButton::clicked, this, [this] { MoveIndexField(1); });
  // Must come after the panels are created, since it colours them. During construction this call
  // runs the version of this class, not an override in a subclass.
  ApplyTheme();
}

// Creates the list on the first call and returns the same one afterwards, so merely asking for it
// adds it to the form. The other editor getters work the same way.
QListWidget* TPopupEditForm::ListBox()
{
  if (!lbFields) {
    lbFields = new QListWidget(this);
    lbFields->setObjectName(QStringLiteral("lbFields"));
    lbFields->setFrameShape(QFrame::NoFrame);
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // miss the releases that eventFilter waits for.
    lbFields->viewport()->installEventFilter(this);
    AddEditor(lbFields);
  }
  return lbFields;
}

QCalendarWidget* TPopupEditForm::Calendar()
{
  if (!mcValue) {
    mcValue = new QCalendarWidget(this);
    mcValue->setObjectName(QStringLiteral("mcValue"));
    AddEditor(mcValue);
  }
  return mcValue;
}

QTimeEdit* TPopupEditForm::TimePicker()
{
  if (!tpValue) {
    tpValue = new QTimeEdit(this);
    tpValue->setObjectName(QStringLiteral("tpValue"));
    tpValue->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AddEditor(tpValue);
  }
  return tpValue;
}

// The first call also reveals and enables the Up and Down buttons. The columns are fitted last,
// because FitIndexFieldColumns does nothing until ngValue is set and starts from the widths given
// here.
QTableView* TPopupEditForm::IndexFieldGrid()
{
  if (!ngValue) {
    ngValue = new QTableView(this);
    ngValue->setObjectName(QStringLiteral("ngValue"));
    ngValue->setFrameShape(QFrame::NoFrame);
    ngValue->setModel(FIndexFields);
    ngValue->setSelectionBehavior(QAbstractItemView::SelectRows);
    ngValue->setSelectionMode(QAbstractItemView::SingleSelection);
    ngValue->verticalHeader()->hide();
    ngValue->horizontalHeader()->setMinimumSectionSize(GetScaledValue(20));
    ngValue->setColumnWidth(TIndexFieldsModel::colSelected, GetScaledValue(32));
    ngValue->setColumnWidth(TIndexFieldsModel::colName, GetScaledValue(128));
    AddEditor(ngValue);
    FPanelButton2->show();
    btUp->setEnabled(true);
    btDown->setEnabled(true);
    FitIndexFieldColumns();
  }
  return ngValue;
}

bool TPopupEditForm::DisableInsert() const { return FIndexFields->DisableInsert; }

void TPopupEditForm::SetDisableInsert(bool value) { FIndexFields->DisableInsert = value; }

void TPopupEditForm::MoveIndexField(int delta)
{
  if (!ngValue)
    return;
  const QModelIndex current = ngValue->currentIndex();
  // Row -1 stands for no current row. A negative result leaves the current cell as it is;
  // otherwise the returned row becomes current in the same column, with column 0 replacing the -1
  // of an invalid index.
  const int row = FIndexFields->MoveField(current.isValid() ? current.row() : -1, delta);
  if (row >= 0)
    ngValue->setCurrentIndex(FIndexFields->index(row, std::max(0, current.column())));
}

// Raises each column to at least 20 scaled pixels, then gives the name column what the form's
// width leaves. Unscaled, a form 300 wide with the other columns at 32 and 80 leaves 300 - 60 -
// 112 = 128 for the name. Resize events can arrive before the grid exists, hence the first check.
void TPopupEditForm::FitIndexFieldColumns()
{
  if (!ngValue)
    return;
  const int least = GetScaledValue(20);
  for (int column = 0; column < TIndexFieldsModel::ColumnCount; ++column)
    ngValue->setColumnWidth(column, std::max(least, ngValue->columnWidth(column)));
  if (!ngValue->isColumnHidden(TIndexFieldsModel::colName)) {
    int others = 0;
    for (int column : {int(TIndexFieldsModel::colSelected), int(TIndexFieldsModel::colSubPart)})
      if (!ngValue->isColumnHidden(column))
        others += ngValue->columnWidth(column);
    ngValue->setColumnWidth(TIndexFieldsModel::colName, std::max(least, width() - GetScaledValue(60) - others));
  }
}

void TPopupEditForm::resizeEvent(QResizeEvent* event)
{
  TPopupForm::resizeEvent(event);
  FitIndexFieldColumns();
}

// Lets a single click in the list box confirm: the press selects the item and the release clicks
// OK. A release over blank space does not count, even with an item selected. The event is still
// passed on to the base class.
bool TPopupEditForm::eventFilter(QObject* watched, QEvent* event)
{
  if (lbFields && watched == lbFields->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!lbFields->selectedItems().isEmpty() && lbFields->itemAt(mouse->position().toPoint()))
      btOK->click();
  }
  return TPopupForm::eventFilter(watched, event);
}

// Inserts at the far left, before the move buttons, so of several added widgets the last one
// stands first.
void TPopupEditForm::AddToButtonBar(QWidget* widget) { FButtonBar->insertWidget(0, widget); }

// Puts the editor directly above the bottom panel, below editors added earlier. Starting from
// stretch and panel, the stretch is removed, the count drops to 1 and the editor goes in at index
// 0; the next editor goes in at index 1. The stretch factor of 1 lets editors share the height
// that the fixed panel leaves.
void TPopupEditForm::AddEditor(QWidget* editor)
{
  // The stretch placeholder gives way to the first editor.
  if (FLayout->count() > 1 && FLayout->itemAt(0)->spacerItem())
    delete FLayout->takeAt(0);
  FLayout->insertWidget(FLayout->count() - 1, editor, 1);
  editor->setEnabled(true);
  editor->show();
}

void TPopupEditForm::ApplyTheme()
{
  TPopupForm::ApplyTheme();
  // Painted whole in the theme's window colour: nothing behind the popup shows through it.
  BindThemeColor(this, QPalette::Window, TThemeColor::Window);
  SetPanelColor(FPanelSeparator, ThemeColor(TThemeColor::PopupEditSeparator));
  SetPanelColor(FPanelBottom, ThemeColor(TThemeColor::Form));
}

void TPopupEditForm::paintEvent(QPaintEvent* event)
{
  TPopupForm::paintEvent(event);
  // A line one pixel wide at any density, on the outermost pixels.
  QPainter painter(this);
  painter.setPen(QPen(ThemeQColor(TThemeColor::Border), 1));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so the half-pixel inset puts the line fully on the edge pixels:
  // at width 300 it runs from 0.5 to 299.5 and covers columns 0 and 299.
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Returns true for a key it has used. Ctrl+Enter is not taken and stays available to the editor. A
// click on a disabled OK does nothing, yet Enter still counts as used; a hidden OK still reacts,
// which TVirtualTreeForm depends on.
bool TPopupEditForm::FormKeyDown(QKeyEvent* event)
{
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(event->modifiers() & Qt::ControlModifier)) {
    btOK->click();
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

TPopupEditCanResizeForm::TPopupEditCanResizeForm(QWidget* owner) : TPopupEditForm(owner) { SetResizable(true); }

// The line edit moves into a padded holder, whose stretch keeps it at the top when the user makes
// the form taller.
TEditForm::TEditForm(QWidget* owner) : TPopupEditCanResizeForm(owner), edValue(new QLineEdit(this))
{
  auto* holder = new QWidget(this);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(GetScaledValue(8), GetScaledValue(8), GetScaledValue(8), GetScaledValue(8));
  layout->addWidget(edValue);
  layout->addStretch();
  AddEditor(holder);
  // The text is delivered before the form closes, and the handler is optional. Esc closes without
  // passing here, so the edit is then dropped.
  connect(btOK, &QPushButton::clicked, this, [this] {
    if (EditStringEvent)
      EditStringEvent(this, edValue->text());
    close();
  });
  resize(width(), GetScaledValue(100));
}

// Keeps the hint even while hints are switched off, so that SetShouldShowTextHint can bring it
// back by applying the stored text again.
void TEditForm::SetTextHint(const QString& hint)
{
  FTextHint = hint;
  edValue->setPlaceholderText(FShouldShowTextHint ? hint : QString());
}

void TEditForm::SetShouldShowTextHint(bool value)
{
  FShouldShowTextHint = value;
  SetTextHint(FTextHint);
}

TReadOnlyMemoForm::TReadOnlyMemoForm(QWidget* owner) : TPopupEditCanResizeForm(owner), meValue(new QPlainTextEdit(this))
{
  meValue->setReadOnly(true);
  meValue->setFrameShape(QFrame::NoFrame);
  AddEditor(meValue);
  // One button, where Cancel stands, that closes.
  btCancel->hide();
  connect(btOK, &QPushButton::clicked, this, &TReadOnlyMemoForm::close);
  resize(GetScaledValue(300), GetScaledValue(300));
}

// Replaces the inherited handling instead of extending it: Enter does not click OK here, only Esc
// closes.
bool TReadOnlyMemoForm::FormKeyDown(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

namespace {

// Roles under which AddItem stores the fields of an entry beside its display text. ItemAt reads
// them back, so a new field needs a role and a change in both.
constexpr int PopupEditItemTypeRole = Qt::UserRole + 1;
constexpr int PopupEditItemValueRole = Qt::UserRole + 2;
constexpr int PopupEditItemCanSelectRole = Qt::UserRole + 3;
constexpr int PopupEditItemImageRole = Qt::UserRole + 4;

TPopupEditVTItemType PopupEditItemType(const QModelIndex& index)
{
  return static_cast<TPopupEditVTItemType>(index.data(PopupEditItemTypeRole).toInt());
}

// Titles grey, bold and taller; separators a line across the row.
class TPopupEditItemDelegate : public QStyledItemDelegate {
public:
  TPopupEditItemDelegate(QObject* parent, int rowHeight, int titleExtra)
      : QStyledItemDelegate(parent), FRowHeight(rowHeight), FTitleExtra(titleExtra)
  {}
  // Fixes the row height whatever the font: with the sizes passed by TVirtualTreeForm, 20 for
  // texts and separators and 26 for titles, before scaling. FitToItems adds up the same numbers,
  // so change them together.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const bool title = PopupEditItemType(index) == TPopupEditVTItemType::peitTitle;
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FRowHeight + (title ? FTitleExtra : 0));
  }
  // Separators and titles are drawn completely here and return early, so they never get the
  // default selection or hover look. The painter is shared between rows, hence the save and
  // restore around each change.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    switch (PopupEditItemType(index)) {
    case TPopupEditVTItemType::peitSeparator: {
      painter->save();
      painter->setPen(ColorRefToQColor(clBtnFace));
      const int y = option.rect.top() + option.rect.height() / 2 + 1;
      painter->drawLine(option.rect.left(), y, option.rect.right(), y);
      painter->restore();
      return;
    }
    case TPopupEditVTItemType::peitTitle: {
      painter->save();
      QFont bold = option.font;
      bold.setBold(true);
      painter->setFont(bold);
      painter->setPen(QColor(0xB3, 0xB3, 0xB3));
      painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                        index.data().toString());
      painter->restore();
      return;
    }
    case TPopupEditVTItemType::peitText:
      break;
    }
    QStyledItemDelegate::paint(painter, option, index);
  }

private:
  int FRowHeight;
  int FTitleExtra;
};

} // namespace

TVirtualTreeForm::TVirtualTreeForm(QWidget* owner)
    : TPopupEditCanResizeForm(owner), vtValue(new TVTFilterFrame(this)), FItems(new QStandardItemModel(this))
{
  vtValue->beTextFilter->setPlaceholderText(tr("Search"));
  QTreeView* tree = vtValue->VTree;
  tree->setModel(FItems);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  tree->setIndentation(0);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A view does not take ownership of its delegate; the tree as parent is what frees it.
  tree->setItemDelegate(new TPopupEditItemDelegate(tree, GetScaledValue(20), GetScaledValue(6)));
  // The filter only tests text rows. Titles and separators stay visible even when none of the rows
  // around them match.
  vtValue->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node, const QString& filterTextUpper) {
    if (PopupEditItemType(node) != TPopupEditVTItemType::peitText)
      return tvfVisible;
    return TVTFilterFrame::UpperAscii(node.data().toString()).contains(filterTextUpper) ? tvfVisible : tvfNotVisible;
  };
  vtValue->SetAlwaysShowTextFilter(true);
  AddEditor(vtValue);
  connect(tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    if (index.flags() & Qt::ItemIsSelectable)
      Select();
  });
  connect(btOK, &QPushButton::clicked, this, &TVirtualTreeForm::Select);
  // Hides OK with its panel, but Enter still clicks it through FormKeyDown and so reaches Select.
  PanelBottom()->hide();
  resize(GetScaledValue(100), GetScaledValue(200));
}

void TVirtualTreeForm::AddItem(const TPopupEditVTItem& item)
{
  auto* row = new QStandardItem(item.Name);
  row->setData(static_cast<int>(item.ItemType), PopupEditItemTypeRole);
  row->setData(item.Value, PopupEditItemValueRole);
  row->setData(item.CanSelect, PopupEditItemCanSelectRole);
  row->setData(item.ImageIndex, PopupEditItemImageRole);
  // The icon is picked for the theme in force when the item is added. A negative index or an
  // absent collection leaves the row without one.
  if (item.ImageIndex >= 0 && ImageCollection16x16)
    row->setIcon(ImageCollection16x16->Icon(item.ImageIndex, IsDarkTheme()));
  // Titles, separators and items that cannot be picked never join the selection.
  const bool selectable = item.ItemType == TPopupEditVTItemType::peitText && item.CanSelect;
  row->setFlags(selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
  FItems->appendRow(row);
}

// The reverse of AddItem. The values fill the item by position, so their order has to follow that
// of TPopupEditVTItem.
TPopupEditVTItem TVirtualTreeForm::ItemAt(const QModelIndex& index) const
{
  return {index.data().toString(), index.data(PopupEditItemImageRole).toInt(),
          index.data(PopupEditItemValueRole).toInt(), PopupEditItemType(index),
          index.data(PopupEditItemCanSelectRole).toBool()};
}

// Reports the current row only if it is selectable and actually selected, since a view can have a
// current row that is not selected. The form closes in either case, so Enter without a pick just
// dismisses it.
void TVirtualTreeForm::Select()
{
  const QModelIndex current = vtValue->VTree->currentIndex();
  const bool picked = current.isValid() && (current.flags() & Qt::ItemIsSelectable) &&
                      vtValue->VTree->selectionModel()->isSelected(current);
  if (picked && SelectObjectEvent)
    SelectObjectEvent(this, ItemAt(current));
  close();
}

// Sizes the form by all its items, so they have to be added before Popup or PopupModal. Unscaled,
// one title and three texts need 4 * 20 + 6 = 86, plus 41 and 18 makes 145, which is raised to
// 150. The width is the longest text plus 32, kept between 200 and 300.
void TVirtualTreeForm::FitToItems()
{
  const QFontMetrics metrics(font());
  int fitWidth = GetScaledValue(200);
  int fitHeight = 0;
  for (int row = 0; row < FItems->rowCount(); ++row) {
    const QModelIndex index = FItems->index(row, 0);
    fitWidth = std::max(fitWidth, metrics.horizontalAdvance(index.data().toString()) + GetScaledValue(32));
    fitHeight += GetScaledValue(20);
    if (PopupEditItemType(index) == TPopupEditVTItemType::peitTitle)
      fitHeight += GetScaledValue(6);
  }
  fitWidth = std::min(fitWidth, GetScaledValue(300));
  fitHeight = std::clamp(fitHeight + GetScaledValue(41) + GetScaledValue(18), GetScaledValue(150), GetScaledValue(300));
  // It may grow from here, not shrink.
  setMinimumSize(fitWidth, fitHeight);
  // A larger remembered size wins in each direction separately: a fit of 200 by 150 with a
  // FormRestoreSize of 180 by 260 opens at 200 by 260.
  resize(std::max(fitWidth, FormRestoreSize.width()), std::max(fitHeight, FormRestoreSize.height()));
}

// Fits the size first, so that the inherited Popup already works with the final one, and moves the
// focus to the tree only afterwards.
void TVirtualTreeForm::Popup(int PosLeft, int PosTop)
{
  FitToItems();
  TPopupEditCanResizeForm::Popup(PosLeft, PosTop);
  if (vtValue->VTree->focusPolicy() != Qt::NoFocus)
    vtValue->VTree->setFocus();
}

void TVirtualTreeForm::PopupModal(int PosLeft, int PosTop)
{
  FitToItems();
  TPopupEditCanResizeForm::PopupModal(PosLeft, PosTop);
}

// Returning false leaves Esc to the filter edit. Other keys take the inherited path even there, so
// Enter while typing a filter picks the selected row.
bool TVirtualTreeForm::FormKeyDown(QKeyEvent* event)
{
  // Esc in the filter edit clears the filter instead of closing.
  if (event->key() == Qt::Key_Escape && focusWidget() == vtValue->beTextFilter)
    return false;
  return TPopupEditCanResizeForm::FormKeyDown(event);
}
