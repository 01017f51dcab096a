/*
 * Builds a bar for editing the filter, the sort order and a record limit of a query, and tracks
 * whether those edits have been applied. The filter part is delegated to a nested builder frame,
 * while the sort part lives in FSortItemList, which the chip row reads through callbacks, so a
 * change to the list is followed by a refresh of the chips. User edits set pending flags and emit
 * FrameStatusChanged; Apply writes filter and sort to their core library handles, emits
 * FrameItemApply for the host and then clears the flags. The host sets its options and handles
 * first, then calls SetupControls and PrepareShow. Layout (tabs, collapse, text mode) is decided
 * in one place, RefreshShowHide, from the current flags. Switching between builder and text
 * converts the criteria through the same handles, with the host doing the script side on signals.
 */
#include "datasource/FilterSortFrame.h"

#include "chart/CollectionFrame.h"
#include "core/FormRoutines.h"
#include "engine/CCDeverir.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedControls.h"
#include "widgets/NestedListFieldMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// Heights in unscaled pixels; each use passes them through ScaleValue.
constexpr int RowHeight = 39;
constexpr int BottomHeight = 40;

QWidget* MakePanel(QWidget* parent, const QString& name)
{
  auto* panel = NewNamedPanel(parent, name);
  return panel;
}

QWidget* MakeBorder(QWidget* parent, const QString& name)
{
  QWidget* border = MakePanel(parent, name);
  border->setFixedHeight(1);
  // The panel paints its Window colour only with this on; without it the one pixel line would not
  // show.
  border->setAutoFillBackground(true);
  // The line between two rows, in the theme's colour of inner lines.
  BindThemeColor(border, QPalette::Window, TThemeColor::Line);
  return border;
}

// The last member of the stored item stays empty, as a chip carries only field, order and enabled
// state.
STSortItem AsStored(const TSortCollectionItem& item) { return {item.FieldName, item.SortType, item.Enable, {}}; }

} // namespace

TFilterSortFrame::TFilterSortFrame(QWidget* parent) : QFrame(parent)
{
  setObjectName(u"FilterSortFrame"_s);
  auto* root = NewRowLayout(this);

  // The tab strip of the two-tab layout.
  PanelLeft = MakePanel(this, u"PanelLeft"_s);
  PanelLeft->setFixedWidth(ScaleValue(this, 36));
  auto* tabs = new QVBoxLayout(PanelLeft);
  tabs->setContentsMargins(0, ScaleValue(this, 5), 0, 0);
  tabs->setSpacing(ScaleValue(this, 5));
  imFilter = new QToolButton(PanelLeft);
  imFilter->setObjectName(u"imFilter"_s);
  imFilter->setToolTip(tr("Filter"));
  imSort = new QToolButton(PanelLeft);
  imSort->setObjectName(u"imSort"_s);
  imSort->setToolTip(tr("Sort"));
  for (QToolButton* tab : {imFilter, imSort}) {
    tab->setAutoRaise(true);
    tab->setCheckable(true);
    tab->setFixedSize(ScaleValue(this, 25), ScaleValue(this, 25));
    tabs->addWidget(tab, 0, Qt::AlignHCenter);
  }
  tabs->addStretch();
  connect(imFilter, &QToolButton::clicked, this, &TFilterSortFrame::ShowTabbedFilter);
  connect(imSort, &QToolButton::clicked, this, &TFilterSortFrame::ShowTabbedSort);
  root->addWidget(PanelLeft);

  // The rows stand from top to bottom as filter, line, sort title, sort, line, records, bottom.
  // Only the filter row has a stretch, so it takes the height that the fixed rows leave.
  auto* client = MakePanel(this, u"PanelClient"_s);
  auto* rows = NewColumnLayout(client);
  root->addWidget(client, 1);

  PanelFilter = MakePanel(client, u"PanelFilter"_s);
  auto* filterLayout = new QVBoxLayout(PanelFilter);
  filterLayout->setContentsMargins(0, 0, 0, 0);
  FFilterNestedListFrame = new TFilterNestedListFrame(PanelFilter);
  FFilterNestedListFrame->SetAlwaysApply(true);
  FFilterNestedListFrame->SetHasApply(false);
  filterLayout->addWidget(FFilterNestedListFrame);
  connect(FFilterNestedListFrame, &TFilterNestedListFrame::FilterFrameChanged, this,
          &TFilterSortFrame::HandleFilterSortChanged);
  connect(FFilterNestedListFrame, &TFilterNestedListFrame::EditModeToggled, this, &TFilterSortFrame::ToggleEditMode);
  // Collapse and Expand do not emit CollapseToggled themselves, so a host that calls them directly
  // gets no signal; it is sent here, after the new state is in place.
  connect(FFilterNestedListFrame, &TFilterNestedListFrame::CollapseClicked, this, [this] {
    if (IsCollapsed())
      Expand();
    else
      Collapse();
    emit CollapseToggled();
  });
  connect(FFilterNestedListFrame->FilterList(), &TFilterNestedList::ClearFilterSortRequested, this,
          &TFilterSortFrame::ClearFilterSort);
  rows->addWidget(PanelFilter, 1);
  PanelFilterBorder = MakeBorder(client, u"PanelFilterBorder"_s);
  rows->addWidget(PanelFilterBorder);

  PanelSortTitle = MakePanel(client, u"PanelSortTitle"_s);
  PanelSortTitle->setFixedHeight(ScaleValue(this, 24));
  auto* title = new QHBoxLayout(PanelSortTitle);
  title->setContentsMargins(ScaleValue(this, 11), 0, 0, 0);
  auto* laSortTitle = new TLabel(PanelSortTitle);
  laSortTitle->setText(tr("Sort By"));
  QFont bold = laSortTitle->font();
  bold.setBold(true);
  laSortTitle->setFont(bold);
  title->addWidget(laSortTitle);
  title->addStretch();
  // The sort area's own mode switch, for the layouts where the filter builder's is out of sight;
  // both go through the filter builder's switch.
  PanelToggleSortEditMode = MakePanel(PanelSortTitle, u"PanelToggleSortEditMode"_s);
  auto* modes = new QHBoxLayout(PanelToggleSortEditMode);
  modes->setContentsMargins(0, 0, ScaleValue(this, 11), 0);
  rbSortBuilderMode = new QRadioButton(tr("Builder"), PanelToggleSortEditMode);
  rbSortTextMode = new QRadioButton(tr("Text"), PanelToggleSortEditMode);
  rbSortBuilderMode->setChecked(true);
  modes->addWidget(rbSortBuilderMode);
  modes->addWidget(rbSortTextMode);
  // These listen to clicked, which setChecked does not emit, so ToggleEditMode can move the checks
  // without starting another switch. Both buttons pass the state of the text button: true for
  // "Text", false for "Builder".
  for (QRadioButton* mode : {rbSortBuilderMode, rbSortTextMode})
    connect(mode, &QRadioButton::clicked, this,
            [this] { FFilterNestedListFrame->SetIsTextMode(rbSortTextMode->isChecked()); });
  title->addWidget(PanelToggleSortEditMode);
  rows->addWidget(PanelSortTitle);

  PanelSort = MakePanel(client, u"PanelSort"_s);
  PanelSort->setFixedHeight(ScaleValue(this, RowHeight));
  auto* sortLayout = new QVBoxLayout(PanelSort);
  sortLayout->setContentsMargins(ScaleValue(this, 2), 0, 0, 0);
  FEEMemo = new QPlainTextEdit(PanelSort);
  FEEMemo->setObjectName(u"FEEMemo"_s);
  FEEMemo->setFrameShape(QFrame::NoFrame);
  FEEMemo->hide();
  connect(FEEMemo, &QPlainTextEdit::textChanged, this, [this] {
    // Text put in by code is no edit: changes are ignored while the filter builder's flag is
    // raised, and also in builder mode, where the memo is hidden.
    if (FFilterNestedListFrame->DisableFilterSortTextChangeState || !FIsTextMode)
      return;
    FSortTextModified = true;
    HandleFilterSortChanged();
  });
  sortLayout->addWidget(FEEMemo);
  rows->addWidget(PanelSort);
  PanelSortBorder = MakeBorder(client, u"PanelSortBorder"_s);
  rows->addWidget(PanelSortBorder);

  PanelRecords = MakePanel(client, u"PanelRecords"_s);
  PanelRecords->setFixedHeight(ScaleValue(this, RowHeight));
  // A click on the row's background takes the focus there (away from a builder's row).
  PanelRecords->setFocusPolicy(Qt::ClickFocus);
  auto* records = new QHBoxLayout(PanelRecords);
  records->setContentsMargins(ScaleValue(this, 11), 0, ScaleValue(this, 11), 0);
  records->setSpacing(ScaleValue(this, 10));
  auto* laRecordsTitle = new TLabel(PanelRecords);
  laRecordsTitle->setText(tr("Records"));
  laRecordsTitle->setFont(bold);
  cbRecords = new QComboBox(PanelRecords);
  cbRecords->setObjectName(u"cbRecords"_s);
  cbRecords->addItems({tr("No Limit"), tr("First")});
  edRecords = new QLineEdit(u"1000"_s, PanelRecords);
  edRecords->setObjectName(u"edRecords"_s);
  // Digits only: anything else never reaches the box.
  edRecords->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edRecords));
  edRecords->setFixedWidth(ScaleValue(this, 80));
  edRecords->hide();
  records->addWidget(laRecordsTitle);
  records->addWidget(cbRecords);
  records->addWidget(edRecords);
  records->addStretch();
  // Index 0 is "No Limit" and index 1 is "First", the one choice that needs the number box. The
  // signal also comes when code changes the index, so that marks the records as edited as well.
  connect(cbRecords, &QComboBox::currentIndexChanged, this, [this](int index) {
    edRecords->setVisible(index == 1);
    HandleRecordsChanged();
  });
  // textEdited comes from typing only, so text set by code would not mark the records as edited.
  connect(edRecords, &QLineEdit::textEdited, this, &TFilterSortFrame::HandleRecordsChanged);
  connect(edRecords, &QLineEdit::returnPressed, this, &TFilterSortFrame::HandleRecordsChanged);
  rows->addWidget(PanelRecords);

  PanelBottom = MakePanel(client, u"PanelBottom"_s);
  PanelBottom->setFixedHeight(ScaleValue(this, BottomHeight));
  PanelBottom->setFocusPolicy(Qt::ClickFocus);
  auto* bottom = new QHBoxLayout(PanelBottom);
  bottom->setContentsMargins(ScaleValue(this, 11), ScaleValue(this, 6), ScaleValue(this, 11), ScaleValue(this, 6));
  FApplyButton = new QPushButton(PanelBottom);
  FApplyButton->setObjectName(u"btApply"_s);
  FApplyButton->setFixedHeight(ScaleValue(this, 24));
  MarkActionButton(FApplyButton);
  // FrameApplyButtonClick goes out before anything is written, so a receiver can still act on the
  // old stored criteria. Ctrl+R calls Apply directly and does not send it.
  connect(FApplyButton, &QPushButton::clicked, this, [this] {
    emit FrameApplyButtonClick();
    Apply(true);
  });
  PanelCriteriaEdited = MakePanel(PanelBottom, u"PanelCriteriaEdited"_s);
  auto* edited = new QHBoxLayout(PanelCriteriaEdited);
  edited->setContentsMargins(ScaleValue(this, 8), 0, 0, 0);
  auto* laCriteriaEdited = new TLabel(PanelCriteriaEdited);
  laCriteriaEdited->setText(tr("Criteria Edited"));
  edited->addWidget(laCriteriaEdited);
  PanelCriteriaEdited->hide();
  bottom->addWidget(FApplyButton);
  bottom->addWidget(PanelCriteriaEdited);
  bottom->addStretch();
  rows->addWidget(PanelBottom);

  // Ctrl+R applies, with or without Shift; Alt makes it another key.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}) {
    auto* shortcut = new QShortcut(keys, this);
    // The keys work only while the focus is inside this frame, which leaves Ctrl+R free for the
    // rest of the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { Apply(true); });
  }
  // The chip row comes first because BuildMenus hands its menus to it; the text menu needs the
  // memo made above.
  BuildChipRow();
  BuildMenus();
  BuildSortTextMenu();
  UpdateApplyButtonCaption();
}

TFilterSortFrame::~TFilterSortFrame() = default;

// The chip row keeps no sort data of its own: it asks for the number of items and has InitSortChip
// fill each chip from FSortItemList. There is one collection, index 0, whose items are the sort
// criteria in order of precedence. Deleting, pasting, moving and swapping come back through
// callbacks that change the list and then refresh the row.
void TFilterSortFrame::BuildChipRow()
{
  FSortMetricFrame = new TDeverirCollectionFrame(PanelSort, cfSort);
  FSortMetricFrame->setObjectName(u"SortMetricFrame"_s);
  TDeverirCollectionFrame* chips = FSortMetricFrame;
  chips->UsePlaceholder = true;
  chips->UseScrollbar = false;
  chips->ShowCollectionViewTitle = true;
  chips->CollectionViewTitleIsBold = true;
  chips->Orientation = cfHorizontal;
  chips->ResetSelectionAfterLostFocus = true;
  chips->AlwaysHaveSelection = false;
  chips->AllowMultiSelect = true;
  chips->CollectionItemWidth = 50;
  chips->CollectionItemMaxWidth = 450;
  chips->CollectionItemHeight = 22;
  chips->CollectionItemSpacing = 10;
  chips->CollectionItemPadding = QMargins(10, 6, 10, 6);
  chips->InsertIndicatorColor = RGB(56, 173, 237);
  // Chips are dragged within the row, one or several: between chips they move, onto one they swap.
  // The row's border shows where a drag lands; a chip dragged out over the rest of the bar shows
  // the refusing cursor, as the bar takes no chip.
  chips->DragDropOptions =
    cfSingleDragDrop | cfMultiDragDrop | cfInternalCrossDragDrop | cfDragDropInwards | cfDragDropOnItem;
  chips->FCanShowDragCollectionItemBorderIndicator = true;
  chips->UseDottedBorder = true;
  chips->BorderColor = RGB(56, 173, 237);
  chips->AllowLabelClick = true;
  chips->AllowImageClick = true;
  chips->AddDropVisualTarget(this);
  chips->OnObtainCollectionSize = [] { return 1; };
  chips->OnObtainCollectionName = [this](int) { return tr("Sort By"); };
  chips->OnObtainCollectionItemSize = [this](int) { return int(FSortItemList.size()); };
  chips->OnObtainCollectionItemSizeLimit = [](int) { return INT_MAX; };
  chips->OnInitCollectionItem = [this](TDeverirCollectionItem* item, int, int itemIndex) { InitSortChip(item, itemIndex); };
  chips->OnInitCollectionPlaceHolder = [this](TDeverirCollectionPlaceholder* placeholder, int) {
    placeholder->SetCaption(tr("Click \"+\" to add sort criteria"));
  };
  // The hint stands in only while no chip is drawn; the first sort item removes it.
  chips->OnShowCollectionPlaceholder = [](int, int itemDrawn, int) { return itemDrawn == 0; };
  chips->OnObtainCollectionActionButtonSize = [](int) { return 1; };
  chips->OnInitCollectionActionButton = [](TDeverirCollectionActionButton* button, int, int) {
    BindThemePicture(button, u"BTN_FILTER_ADD"_s);
    button->setToolTip(tr("Add"));
  };
  chips->OnClickCollectionActionButton = [this](TDeverirCollectionActionButton*, int, int) { InsertNewSortItem(); };
  chips->OnDeleteCollectionItem = [this](QObject*) { DeleteSelectedSortItems(); };
  chips->OnCopyCollectionItem = [this](QObject*) { CopySelectedSortItems(); };
  chips->OnPasteCollectionItem = [this](int) { PasteSortItems(); };
  chips->OnMoveCollectionItem = [this](int, int source, int, int target) { MoveSortItems({source}, target); };
  // Several chips dragged together arrive as index pairs; only the item part matters, as there is
  // a single collection. MoveSortItems sorts them, so their order here is of no importance.
  chips->OnMoveCollectionItems = [this](const QList<STCollectionItemIndex>& moved, int, int target) {
    QList<int> indexes;
    for (const STCollectionItemIndex& index : moved)
      indexes << index.ItemIndex;
    MoveSortItems(indexes, target);
  };
  // Dropping a chip onto another exchanges the two and leaves those between in place: A B C D with
  // source 0 and target 2 becomes C B A D. The selection follows the dragged chip to the target.
  chips->OnSwapCollectionItem = [this](int, int source, int, int target) {
    if (source < 0 || target < 0 || source >= FSortItemList.size() || target >= FSortItemList.size())
      return;
    FSortItemList.swapItemsAt(source, target);
    RefreshSortChips();
    SelectSortItems({target});
    HandleFilterSortChanged();
  };
  // Ctrl+Left and Ctrl+Right move the selected chips.
  chips->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers shift) {
    if ((shift & Qt::ControlModifier) && (key == Qt::Key_Left || key == Qt::Key_Right))
      MoveSelectedSortItems(key == Qt::Key_Left);
  };
  // The constructor has already given PanelSort its layout, with the memo in it. Chips and memo
  // share the row, and RefreshShowHide shows one of them at a time.
  PanelSort->layout()->addWidget(chips);
  chips->PrepareShow();
}

// The field menu acts on the selected chips, the blank area menu on the whole list. Both hang on
// the chip row, which must exist by now.
void TFilterSortFrame::BuildMenus()
{
  PopupMenuField = new QMenu(this);
  PopupMenuField->setObjectName(u"PopupMenuField"_s);
  // SelectedSortIndexes is sorted ascending, so last() is the rightmost selected chip.
  miChangeField = PopupMenuField->addAction(tr("Change Field"), this, [this] {
    const QList<int> selected = SelectedSortIndexes();
    if (!selected.isEmpty())
      PopupFieldListForSort(selected.last());
  });
  PopupMenuField->addSeparator();
  miSortAsc = PopupMenuField->addAction(tr("Sort Ascending"), this, [this] { SetSelectedSortOrder(cstAscending); });
  miSortDesc = PopupMenuField->addAction(tr("Sort Descending"), this, [this] { SetSelectedSortOrder(cstDescending); });
  for (QAction* order : {miSortAsc, miSortDesc})
    order->setCheckable(true);
  PopupMenuField->addSeparator();
  // The text after the tab is shown in the menu's shortcut column but binds no key; the chip row's
  // OnKeyDown does the moving.
  miMoveLeft = PopupMenuField->addAction(tr("Move Left") + u"\tCtrl+Left"_s, this, [this] { MoveSelectedSortItems(true); });
  miMoveRight =
    PopupMenuField->addAction(tr("Move Right") + u"\tCtrl+Right"_s, this, [this] { MoveSelectedSortItems(false); });
  PopupMenuField->addSeparator();
  PopupMenuField->addAction(tr("Copy"), this, &TFilterSortFrame::CopySelectedSortItems);
  PopupMenuField->addAction(tr("Copy All Sorts"), this, &TFilterSortFrame::CopyAllSortItems);
  PopupMenuField->addAction(tr("Paste"), this, &TFilterSortFrame::PasteSortItems);
  PopupMenuField->addSeparator();
  PopupMenuField->addAction(tr("Delete"), this, &TFilterSortFrame::DeleteSelectedSortItems);
  PopupMenuField->addAction(tr("Clear All Sorts"), this, &TFilterSortFrame::RemoveAllSortItems);
  PopupMenuField->addAction(tr("Clear All Filters && Sorts"), this, &TFilterSortFrame::ClearFilterSort);
  connect(PopupMenuField, &QMenu::aboutToShow, this, [this] {
    const QList<int> selected = SelectedSortIndexes();
    // True for exactly one selected chip. Changing the field and the two moves are offered only
    // then, and the order checks are set only then, since several chips may differ in order.
    const bool one = selected.size() < 2 && !selected.isEmpty();
    for (QAction* single : {miChangeField, miMoveLeft, miMoveRight})
      single->setVisible(one);
    // value() gives a default item for an index outside the list, where at() would not be allowed.
    const bool ascending = one && FSortItemList.value(selected.first()).SortType == cstAscending;
    miSortAsc->setChecked(one && ascending);
    miSortDesc->setChecked(one && !ascending);
    miBlankAreaCopyAllSorts->setVisible(!FSortItemList.isEmpty());
  });
  FSortMetricFrame->PopupMenu = PopupMenuField;

  PopupMenuBlankArea = new QMenu(this);
  PopupMenuBlankArea->setObjectName(u"PopupMenuBlankArea"_s);
  PopupMenuBlankArea->addAction(tr("Add"), this, &TFilterSortFrame::InsertNewSortItem);
  // RemoveAllSortItems marks the criteria as edited whether or not there was an item, so the check
  // keeps clearing an empty list from counting as an edit.
  PopupMenuBlankArea->addAction(tr("Clear All Sorts"), this, [this] {
    if (!FSortItemList.isEmpty())
      RemoveAllSortItems();
  });
  PopupMenuBlankArea->addAction(tr("Clear All Filters && Sorts"), this, &TFilterSortFrame::ClearFilterSort);
  PopupMenuBlankArea->addSeparator();
  miBlankAreaCopyAllSorts = PopupMenuBlankArea->addAction(tr("Copy All Sorts"), this, &TFilterSortFrame::CopyAllSortItems);
  PopupMenuBlankArea->addAction(tr("Paste"), this, &TFilterSortFrame::PasteSortItems);
  FSortMetricFrame->BlankAreaPopupMenu = PopupMenuBlankArea;
}

// The sort text editor's own menu: the editing commands, each offered while it can act.
void TFilterSortFrame::BuildSortTextMenu()
{
  PopupMenuSortText = new QMenu(this);
  PopupMenuSortText->setObjectName(u"PopupMenuSortText"_s);
  QAction* miUndoSortText = PopupMenuSortText->addAction(tr("Undo"), FEEMemo, &QPlainTextEdit::undo);
  QAction* miRedoSortText = PopupMenuSortText->addAction(tr("Redo"), FEEMemo, &QPlainTextEdit::redo);
  PopupMenuSortText->addSeparator();
  QAction* miCutSortText = PopupMenuSortText->addAction(tr("Cut"), FEEMemo, &QPlainTextEdit::cut);
  QAction* miCopySortText = PopupMenuSortText->addAction(tr("Copy"), FEEMemo, &QPlainTextEdit::copy);
  QAction* miPasteSortText = PopupMenuSortText->addAction(tr("Paste"), FEEMemo, &QPlainTextEdit::paste);
  PopupMenuSortText->addSeparator();
  PopupMenuSortText->addAction(tr("Select All"), FEEMemo, &QPlainTextEdit::selectAll);
  connect(PopupMenuSortText, &QMenu::aboutToShow, this,
          [this, miUndoSortText, miRedoSortText, miCutSortText, miCopySortText, miPasteSortText] {
            const bool selected = FEEMemo->textCursor().hasSelection();
            miUndoSortText->setEnabled(FEEMemo->document()->isUndoAvailable());
            miRedoSortText->setEnabled(FEEMemo->document()->isRedoAvailable());
            miCutSortText->setEnabled(selected);
            miCopySortText->setEnabled(selected);
            miPasteSortText->setEnabled(FEEMemo->canPaste());
          });
  // With this policy the memo emits a signal in place of opening its built-in menu, so only the
  // menu made here appears.
  FEEMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FEEMemo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuSortText->popup(FEEMemo->mapToGlobal(at)); });
}

// A chip shows its field; at its right the order picture (a click turns the order) and the arrow
// that opens the chip's menu. Chips are pooled, so the two buttons are made once per chip.
void TFilterSortFrame::InitSortChip(TDeverirCollectionItem* item, int itemIndex)
{
  const TSortCollectionItem& sort = FSortItemList.at(itemIndex);
  // A pooled chip may have shown another item before, so each state is set again on every call,
  // this one included.
  item->FIsError = false;
  item->SetCaption(sort.FieldName);
  item->FCollectionItemDisplayName = sort.FieldName;
  item->FLeftPadding = ScaleValue(this, 12);
  // A click on the field name picks another field, once the release is over.
  TDeverirCollectionItemLabel* label = item->getLabel();
  label->HoveringCursor = Qt::PointingHandCursor;
  label->UnderlineWhenHovering = true;
  label->OnClickItemLabel = [this](TDeverirCollectionItem*, int, int index) {
    QMetaObject::invokeMethod(this, [this, index] { PopupFieldListForSort(index); }, Qt::QueuedConnection);
  };
  QString hint = sort.FieldName;
  // The buttons are found again by object name among the chip's direct children. A chip that has
  // neither is new and gets both, so testing one of them is enough.
  auto* order = item->findChild<QToolButton*>(u"btSortOrder"_s, Qt::FindDirectChildrenOnly);
  auto* arrow = item->findChild<QToolButton*>(u"btSortMenu"_s, Qt::FindDirectChildrenOnly);
  if (!order) {
    order = new QToolButton(item);
    order->setObjectName(u"btSortOrder"_s);
    arrow = new QToolButton(item);
    arrow->setObjectName(u"btSortMenu"_s);
    BindThemePicture(arrow, u"SORT_ARROW"_s);
    for (QToolButton* button : {order, arrow}) {
      button->setAutoRaise(true);
      button->setFixedSize(ScaleValue(this, 16), ScaleValue(this, 16));
    }
    order->setCursor(Qt::PointingHandCursor);
    // The handler lives as long as the chip, which may later show another item. It therefore reads
    // the index at the time of the click and does not capture itemIndex.
    connect(order, &QToolButton::clicked, this, [this, item] { ToggleSortItemOrder(item->FItemIndex); });
    connect(arrow, &QToolButton::clicked, this, [this, item] {
      // The menu's commands work on the selection, so the chip whose arrow was clicked has to be
      // selected before the menu opens.
      SelectSortItems({item->FItemIndex});
      PopupMenuField->popup(item->mapToGlobal(QPoint(0, item->height())));
    });
    // Installed once, together with the buttons, so that a resize of the chip places them again.
    item->installEventFilter(this);
  }
  // An item with any other order, such as cstDefault, has no order picture, no suffix in its hint
  // and less padding.
  const bool ordered = sort.SortType == cstAscending || sort.SortType == cstDescending;
  order->setVisible(ordered);
  if (ordered) {
    const bool ascending = sort.SortType == cstAscending;
    hint += ascending ? tr(" (Asc)") : tr(" (Desc)");
    BindThemePicture(order, ascending ? u"OV_ASCENDING"_s : u"OV_DESCENDING"_s);
    order->setToolTip(hint);
  }
  item->setToolTip(hint);
  // The padding keeps the caption clear of the buttons. In unscaled pixels the arrow takes 3 + 16
  // = 19 and the order button 2 + 16 = 18 more, so 22 leaves 3 beside the arrow alone and 40
  // leaves 3 beside both.
  item->FRightPadding = ScaleValue(this, ordered ? 40 : 22);
  PlaceChipButtons(item);
}

// Works from the right edge: in a chip 100 wide and 22 high, unscaled, the arrow stands at x = 100
// - 16 - 3 = 81 and the order button at 81 - 16 - 2 = 63, both at y = 3. The order button is
// placed even while hidden, so it is right when shown later.
void TFilterSortFrame::PlaceChipButtons(TDeverirCollectionItem* item)
{
  auto* order = item->findChild<QToolButton*>(u"btSortOrder"_s, Qt::FindDirectChildrenOnly);
  auto* arrow = item->findChild<QToolButton*>(u"btSortMenu"_s, Qt::FindDirectChildrenOnly);
  if (!order || !arrow)
    return;
  const int top = (item->height() - arrow->height()) / 2;
  arrow->move(item->width() - arrow->width() - ScaleValue(this, 3), top);
  order->move(arrow->x() - order->width() - ScaleValue(this, 2), top);
}

// The chip still gets the event itself; only the buttons are moved beforehand.
bool TFilterSortFrame::eventFilter(QObject* watched, QEvent* event)
{
  auto* item = qobject_cast<TDeverirCollectionItem*>(watched);
  if (item && event->type() == QEvent::Resize)
    PlaceChipButtons(item);
  return QFrame::eventFilter(watched, event);
}

// Adds up the filter builder's own default height, the bottom bar and, for the sort and records
// rows, a row plus its one pixel line. At scale 1 a builder of 200 gives 200 + 40 + 40 + 40 = 320.
// isHidden asks for a row's own state, so the sum is also right before the frame is on screen.
int TFilterSortFrame::ObtainDefaultHeight() const
{
  int height = FFilterNestedListFrame->ObtainDefaultHeight() + ScaleValue(this, BottomHeight);
  if (!PanelSort->isHidden())
    height += ScaleValue(this, RowHeight) + 1;
  if (!PanelRecords->isHidden())
    height += ScaleValue(this, RowHeight) + 1;
  return height;
}

void TFilterSortFrame::SetCustomApplyCaption(const QString& caption)
{
  FCustomApplyCaption = caption;
  UpdateApplyButtonCaption();
}

void TFilterSortFrame::SetShowApplyHint(bool value)
{
  FShowApplyHint = value;
  UpdateApplyButtonCaption();
}

// The flag is kept twice: here for the sort chips' field menu, in the filter list for its own.
void TFilterSortFrame::SetAllowCustomFieldName(bool value)
{
  FAllowCustomFieldName = value;
  FFilterNestedListFrame->FilterList()->AllowCustomFieldName = value;
}

// An empty custom caption means the default one. The width is fixed to the text as drawn, so it
// has to be worked out again on each change of caption.
void TFilterSortFrame::UpdateApplyButtonCaption()
{
  const QString caption = FCustomApplyCaption.isEmpty() ? tr("Apply Filter && Sort") : FCustomApplyCaption;
  FApplyButton->setText(caption);
  QString plain = caption;
  // Turns button text into plain text. A doubled ampersand is parked as a control character,
  // single ones, which only mark a shortcut letter, are dropped, then the parked ones return as
  // one: "Apply Filter && Sort" becomes "Apply Filter & Sort".
  plain.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u"\x01"_s, u"&"_s);
  FApplyButton->setToolTip(FShowApplyHint ? plain + u" (Ctrl+R)"_s : QString());
  FApplyButton->setFixedWidth(FApplyButton->fontMetrics().horizontalAdvance(plain) + ScaleValue(this, 34));
}

// Copies CanCollapse and SupportSort into the filter builder, so the host has to set them before
// this call; a later change would not reach the builder by itself.
void TFilterSortFrame::SetupControls()
{
  FFilterNestedListFrame->SetupControls();
  FFilterNestedListFrame->EnableFilterTitle(CanCollapse);
  FFilterNestedListFrame->FilterList()->CanClearFilterSort = SupportSort;
  FFilterNestedListFrame->OnlyUpDown = true;
  RefreshShowHide();
}

// Loads filter and sort from the host's handles. The pending flags are cleared after loading, so
// that nothing raised on the way leaves "Criteria Edited" showing. An earlier apply error is
// forgotten only when neither a filter nor a sort remains.
void TFilterSortFrame::PrepareShow()
{
  FFilterNestedListFrame->PrepareShow(FilterHandle);
  if (SortHandle)
    LoadSortItems(SortHandle);
  RefreshSortChips();
  FPendingChanges = false;
  FRecordsPendingChanges = false;
  if (!IsFiltered() && !IsSorted())
    FApplyErrored = false;
  RefreshShowHide();
  UpdateCriteriaEditedVisibility();
}

// Gives the fields to the filter builder and keeps their names for the sort menus. Names that
// differ only in case count as one and the first spelling stays: "Name", "name" gives "Name".
// Without clearExisting the new names are added to the old ones.
void TFilterSortFrame::SetFieldList(const TFilterChoices& fields, bool clearExisting)
{
  if (clearExisting)
    FFieldList.clear();
  FFilterNestedListFrame->SetFieldNameList(fields, FFilterNestedListFrame->ConnType() != ccMONGODB);
  for (const TFilterChoice& field : fields)
    if (!FFieldList.contains(field.Text, Qt::CaseInsensitive))
      FFieldList << field.Text;
  // For MongoDB the whole list is sorted by name; for other connections the order given by the
  // host is kept.
  if (FFilterNestedListFrame->ConnType() == ccMONGODB)
    FFieldList.sort(Qt::CaseInsensitive);
}

// ---- Pending state and Apply ----

void TFilterSortFrame::HandleFilterSortChanged()
{
  FApplyErrored = false;
  FPendingChanges = true;
  FFilterSortBuilderModified = true;
  UpdateCriteriaEditedVisibility();
  emit FrameStatusChanged();
}

// The record limit has its own flag, as it counts only where SupportRecords is set. It does not
// touch FFilterSortBuilderModified, because the limit takes no part in the conversion between
// builder and text.
void TFilterSortFrame::HandleRecordsChanged()
{
  FApplyErrored = false;
  FRecordsPendingChanges = true;
  UpdateCriteriaEditedVisibility();
  emit FrameStatusChanged();
}

void TFilterSortFrame::SetApplyErrored(bool value)
{
  FApplyErrored = value;
  UpdateCriteriaEditedVisibility();
  emit FrameStatusChanged();
}

void TFilterSortFrame::UpdateCriteriaEditedVisibility()
{
  PanelCriteriaEdited->setVisible(FPendingChanges || (SupportRecords && FRecordsPendingChanges));
  FFilterNestedListFrame->UpdateUpDownVisibility();
}

// The handles are written before FrameItemApply, so a host that reloads its data on that signal
// reads the new criteria. FApplyErrored is left alone here, so an error the host sets while
// handling the signal survives. With needRefreshTable false the criteria are stored without that
// signal.
void TFilterSortFrame::Apply(bool needRefreshTable)
{
  if (SupportFilter)
    FFilterNestedListFrame->Apply(false);
  if (SupportSort)
    ApplySort();
  if (needRefreshTable)
    emit FrameItemApply();
  FPendingChanges = false;
  FRecordsPendingChanges = false;
  UpdateCriteriaEditedVisibility();
  emit FrameStatusChanged();
}

// Stores each item, also unnamed and repeated ones, but remembers as applied only the first of
// each name, ignoring case. With Name ascending followed by name descending, both are written and
// the field reports ascending.
void TFilterSortFrame::ApplySort()
{
  if (!SortHandle)
    return;
  QList<STSortItem> stored;
  FAppliedSortedFields.clear();
  for (const TSortCollectionItem& item : std::as_const(FSortItemList)) {
    stored << AsStored(item);
    if (!item.FieldName.isEmpty() && !IsFieldSortedAndApplied(item.FieldName))
      FAppliedSortedFields << item;
  }
  WriteSortItems(SortHandle, stored);
}

// A null handle leaves both lists as they were; otherwise both are replaced. The chips are not
// redrawn here, so the caller refreshes them.
void TFilterSortFrame::LoadSortItems(TDeverirHandle sorts)
{
  if (!sorts)
    return;
  FSortItemList.clear();
  FAppliedSortedFields.clear();
  for (const STSortItem& stored : ReadSortItems(sorts)) {
    FSortItemList << TSortCollectionItem{stored.FieldName, stored.SortType, stored.Enable};
    FAppliedSortedFields << FSortItemList.last();
  }
}

// The host's own answer, if it set one, goes before what the frame shows. In text mode any text
// counts, blanks included.
bool TFilterSortFrame::IsSorted() const
{
  if (OnGetSorted)
    return OnGetSorted();
  return FIsTextMode ? !SortsScript().isEmpty() : !FSortItemList.isEmpty();
}

bool TFilterSortFrame::IsLimited() const { return cbRecords->currentIndex() == 1; }

// Gives 0 for an empty box and also for a number too large for an int, such as 99999999999, since
// the validator limits the characters but not the length.
int TFilterSortFrame::GetFirstRecordsValue() const
{
  bool ok = false;
  const int value = edRecords->text().toInt(&ok);
  return ok ? value : 0;
}

// Asks for the box's own hidden state, set with the "First" choice, so the answer holds even while
// the whole row or frame is out of sight.
bool TFilterSortFrame::UseFirstRecords() const { return !edRecords->isHidden(); }

// A change of index runs the same handler as a choice by the user, so the box is shown or hidden
// and the records become pending. Setting the value already chosen does nothing.
void TFilterSortFrame::SetUseFirstRecords(bool value) { cbRecords->setCurrentIndex(value ? 1 : 0); }

// The chips and the filter builder count with everything inside them. The records row and the
// bottom bar count only when they hold the focus themselves, as after a click on their background.
bool TFilterSortFrame::IsFocused() const
{
  const QWidget* focused = QApplication::focusWidget();
  if (!focused)
    return false;
  const auto within = [focused](const QWidget* area) { return area == focused || area->isAncestorOf(focused); };
  return within(FSortMetricFrame) || within(FFilterNestedListFrame) || focused == PanelBottom ||
         focused == PanelRecords || focused == cbRecords || focused == edRecords;
}

// ---- Sort items ----

bool TFilterSortFrame::IsFieldSorted(const QString& fieldName) const
{
  return std::any_of(FSortItemList.begin(), FSortItemList.end(),
                     [&](const TSortCollectionItem& item) { return item.FieldName == fieldName; });
}

// The order in the list being edited, not yet applied perhaps; the first item of that name
// decides.
TCMTableColumnSortType TFilterSortFrame::ObtainFieldSortType(const QString& fieldName) const
{
  for (const TSortCollectionItem& item : FSortItemList)
    if (item.FieldName == fieldName)
      return item.SortType;
  return cstDefault;
}

bool TFilterSortFrame::IsFieldSortedAndApplied(const QString& fieldName) const
{
  return std::any_of(FAppliedSortedFields.begin(), FAppliedSortedFields.end(), [&](const TSortCollectionItem& item) {
    return item.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
  });
}

// An unnamed field never matches, even though a loaded list may hold unnamed items.
TCMTableColumnSortType TFilterSortFrame::ObtainAppliedFieldSortType(const QString& fieldName) const
{
  if (fieldName.isEmpty())
    return cstDefault;
  for (const TSortCollectionItem& item : FAppliedSortedFields)
    if (item.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
      return item.SortType;
  return cstDefault;
}

// Ascending order is part of the result: deleting walks it backwards, moving relies on neighbours
// following each other, and "Change Field" takes the last.
QList<int> TFilterSortFrame::SelectedSortIndexes() const
{
  QList<int> indexes;
  for (const STCollectionItemIndex& index : FSortMetricFrame->ObtainSelectedCollectionItemIndexList())
    indexes << index.ItemIndex;
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

void TFilterSortFrame::SelectSortItems(const QList<int>& indexes)
{
  QList<STCollectionItemIndex> selection;
  for (const int index : indexes)
    selection.append({0, index});
  FSortMetricFrame->SetSelections(selection);
}

void TFilterSortFrame::RefreshSortChips() { FSortMetricFrame->RefreshCollectionFrame(); }

// Takes the first field that has no sort item yet, or the first field of all once each has one.
// With no fields known the new chip gets an empty name and can still be edited.
void TFilterSortFrame::InsertNewSortItem()
{
  QString field;
  if (!FFieldList.isEmpty()) {
    field = FFieldList.first();
    const auto unused = std::find_if(FFieldList.begin(), FFieldList.end(),
                                     [this](const QString& name) { return !IsFieldSorted(name); });
    if (unused != FFieldList.end())
      field = *unused;
  }
  FSortItemList << TSortCollectionItem{field, cstAscending, true};
  RefreshSortChips();
  SelectSortItems({int(FSortItemList.size()) - 1});
  HandleFilterSortChanged();
}

// Removes from the highest index down, so the lower ones stay valid. For 1 and 3 in A B C D,
// removing D and then B leaves A C; going upwards, index 3 would no longer exist after the first
// removal.
void TFilterSortFrame::DeleteSelectedSortItems()
{
  const QList<int> selected = SelectedSortIndexes();
  for (auto index = selected.rbegin(); index != selected.rend(); ++index)
    if (*index >= 0 && *index < FSortItemList.size())
      FSortItemList.removeAt(*index);
  RefreshSortChips();
  HandleFilterSortChanged();
}

// Clears what the current mode edits: the script in text mode, the items in builder mode. In text
// mode the items stay as they are.
void TFilterSortFrame::RemoveAllSortItems()
{
  if (FIsTextMode) {
    SetSortsScript(QString());
  } else {
    FSortItemList.clear();
    RefreshSortChips();
  }
  HandleFilterSortChanged();
}

// Replaces the whole list with this one item, despite its name, and sets no pending flag, so the
// caller decides whether to apply.
void TFilterSortFrame::AddNewSortItem(const QString& targetField, TCMTableColumnSortType order)
{
  FSortItemList = {TSortCollectionItem{targetField, order, true}};
  RefreshSortChips();
}

// Picking the field the chip already has redraws and selects it but is no edit.
void TFilterSortFrame::ChangeSortField(int index, const QString& fieldName)
{
  if (index < 0 || index >= FSortItemList.size())
    return;
  const bool changed = FSortItemList[index].FieldName != fieldName;
  FSortItemList[index].FieldName = fieldName;
  RefreshSortChips();
  SelectSortItems({index});
  if (changed)
    HandleFilterSortChanged();
}

void TFilterSortFrame::ToggleSortItemOrder(int index)
{
  if (index < 0 || index >= FSortItemList.size())
    return;
  TCMTableColumnSortType& order = FSortItemList[index].SortType;
  // Anything but descending turns into descending, so an item with the default order goes to
  // descending first.
  order = order == cstDescending ? cstAscending : cstDescending;
  RefreshSortChips();
  HandleFilterSortChanged();
}

// The indexes are taken before the refresh and selected again afterwards, so the user can go on
// working with the same chips.
void TFilterSortFrame::SetSelectedSortOrder(TCMTableColumnSortType order)
{
  const QList<int> selected = SelectedSortIndexes();
  for (const int index : selected)
    if (index >= 0 && index < FSortItemList.size())
      FSortItemList[index].SortType = order;
  RefreshSortChips();
  SelectSortItems(selected);
  HandleFilterSortChanged();
}

// Moves each selected chip one place and keeps their order. The chips are visited from the side
// they move towards, and bound is the place of the last one visited: a chip moves only if there is
// a gap before it. Moving 0, 1 and 3 left leaves 0 and 1 at the edge and brings 3 to 2.
void TFilterSortFrame::MoveSelectedSortItems(bool left)
{
  QList<int> selected = SelectedSortIndexes();
  if (left) {
    int bound = -1;
    for (int& index : selected) {
      if (bound + 1 < index) {
        FSortItemList.swapItemsAt(index, index - 1);
        --index;
      }
      bound = index;
    }
  } else {
    int bound = int(FSortItemList.size());
    for (auto index = selected.rbegin(); index != selected.rend(); ++index) {
      if (*index < bound - 1) {
        FSortItemList.swapItemsAt(*index, *index + 1);
        ++*index;
      }
      bound = *index;
    }
  }
  RefreshSortChips();
  SelectSortItems(selected);
  // A chip at the edge moves nothing, yet the user asked for an edit.
  HandleFilterSortChanged();
}

// The target is a position in the list as it was before the chips were taken out. The chips are
// removed from the highest index down, so the remaining indexes hold, and prepending brings them
// back into their old order.
void TFilterSortFrame::MoveSortItems(const QList<int>& indexes, int target)
{
  QList<TSortCollectionItem> moved;
  QList<int> ordered = indexes;
  std::sort(ordered.begin(), ordered.end());
  int before = 0;
  for (auto index = ordered.rbegin(); index != ordered.rend(); ++index) {
    if (*index < 0 || *index >= FSortItemList.size())
      continue;
    moved.prepend(FSortItemList.takeAt(*index));
    before += *index < target;
  }
  // Each chip taken from before the target shifts it down by one. Moving 0 and 1 of A B C D to
  // target 3 gives 3 - 2 = 1, and inserting there makes C A B D. The clamp keeps a target outside
  // the list at one of its ends.
  const int at = std::clamp(target - before, 0, int(FSortItemList.size()));
  QList<int> selection;
  for (int j = 0; j < moved.size(); ++j) {
    FSortItemList.insert(at + j, moved[j]);
    selection << at + j;
  }
  RefreshSortChips();
  SelectSortItems(selection);
  HandleFilterSortChanged();
}

// Opens the field menu under the chip, or at the mouse pointer if the row has no chip for this
// index. The menu is a local object, which is possible because exec returns only after it has
// closed.
void TFilterSortFrame::PopupFieldListForSort(int index)
{
  if (index < 0 || index >= FSortItemList.size())
    return;
  SelectSortItems({index});
  QMenu menu(this);
  const TDeverirCollectionItem* chip = FSortMetricFrame->ObtainCollectionItem(0, index);
  const QPoint below = chip ? chip->mapToGlobal(QPoint(0, chip->height())) : QCursor::pos();
  // "[Custom]" opens a one-line editor on the field name under the chip once the menu has gone,
  // only while the host form lives: a host that names no form gets none.
  if (FAllowCustomFieldName)
    menu.addAction(u'[' + tr("Custom") + u']', this, [this, index, below] {
      const uint32_t formID = FFilterNestedListFrame->ParentFormID;
      if (formID != 0 && index < FSortItemList.size())
        OpenCustomFieldNameEditor(this, below, formID, FSortItemList.at(index).FieldName,
                                  [this, index](const QString& name) { HandleCustomSortFieldNameEdited(index, name); });
    });
  for (const QString& field : std::as_const(FFieldList)) {
    QAction* action = menu.addAction(field);
    action->setCheckable(true);
    action->setChecked(field == FSortItemList[index].FieldName);
    connect(action, &QAction::triggered, this, [this, index, field] { ChangeSortField(index, field); });
  }
  menu.exec(below);
}

// The editor hands its result over later, when the list may have become shorter, so the index is
// tested again. An empty name is ignored and the old one stays.
void TFilterSortFrame::HandleCustomSortFieldNameEdited(int index, const QString& name)
{
  if (name.isEmpty() || index < 0 || index >= FSortItemList.size())
    return;
  FSortItemList[index].FieldName = name;
  RefreshSortChips();
  SelectSortItems({index});
  // A name typed counts as an edit, the same name too.
  HandleFilterSortChanged();
}

// ---- Clipboard ----

void TFilterSortFrame::CopySortItems(const QList<TSortCollectionItem>& items)
{
  const TDeverirHandle instance = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Sorts));
  if (!instance)
    return;
  QList<STSortItem> stored;
  for (const TSortCollectionItem& item : items)
    stored << AsStored(item);
  WriteSortItems(instance, stored);
  QApplication::clipboard()->setText(CCDeverir->copyAsClipboardStringFromExistingFilterSort(instance));
  CCDeverir->freeFilterSortInstance(instance);
}

void TFilterSortFrame::CopySelectedSortItems()
{
  QList<TSortCollectionItem> items;
  // Copied this way an item is marked enabled whatever its state, while "Copy All Sorts" passes
  // the stored state on.
  for (const int index : SelectedSortIndexes())
    items << TSortCollectionItem{FSortItemList.value(index).FieldName, FSortItemList.value(index).SortType, true};
  CopySortItems(items);
}

void TFilterSortFrame::CopyAllSortItems() { CopySortItems(FSortItemList); }

// The temporary object first receives the current items, so the library pastes into the present
// list and not into an empty one. Only if it accepts the text is the list read back; otherwise
// nothing changes. The object is freed in both cases.
void TFilterSortFrame::PasteSortItems()
{
  const TDeverirHandle instance = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Sorts));
  if (!instance)
    return;
  QList<STSortItem> stored;
  for (const TSortCollectionItem& item : std::as_const(FSortItemList))
    stored << AsStored(item);
  WriteSortItems(instance, stored);
  if (CCDeverir->pasteClipboardStringToExistingFilterSort(QApplication::clipboard()->text(), instance)) {
    LoadSortItems(instance);
    RefreshSortChips();
    HandleFilterSortChanged();
  }
  CCDeverir->freeFilterSortInstance(instance);
}

void TFilterSortFrame::ClearFilterSort()
{
  RemoveAllSortItems();
  FFilterNestedListFrame->ClearFilters();
}

// ---- Layout ----

void TFilterSortFrame::SetIsTabbed(bool value)
{
  if (FIsTabbed == value)
    return;
  FIsTabbed = value;
  RefreshShowHide();
}

void TFilterSortFrame::ShowTabbedFilter()
{
  FFilterTabSelected = true;
  RefreshShowHide();
}

void TFilterSortFrame::ShowTabbedSort()
{
  FFilterTabSelected = false;
  RefreshShowHide();
}

// The layout is refreshed last because it reads the collapsed state and the height of the
// builder's title bar.
void TFilterSortFrame::Collapse()
{
  FFilterNestedListFrame->IsCollapsed = true;
  FFilterNestedListFrame->ToggleCollapseExpand();
  RefreshShowHide();
}

void TFilterSortFrame::Expand()
{
  FFilterNestedListFrame->IsCollapsed = false;
  FFilterNestedListFrame->ToggleCollapseExpand();
  RefreshShowHide();
}

// Derives the visibility of each row from the mode flags alone, so it can be called at any time
// and after any of them changes. With tabs, either filter or sort is shown and the records row is
// not; collapsed, the sort, records and bottom rows go.
void TFilterSortFrame::RefreshShowHide()
{
  const bool tabbed = FIsTabbed && SupportFilter && SupportSort;
  const bool collapsed = CanCollapse && IsCollapsed();
  PanelLeft->setVisible(tabbed);
  imFilter->setVisible(SupportFilter);
  imSort->setVisible(SupportSort);
  BindThemePicture(imFilter, FFilterTabSelected ? u"TAB_FILTER_SELECTED"_s : u"TAB_FILTER"_s);
  BindThemePicture(imSort, FFilterTabSelected ? u"TAB_SORT"_s : u"TAB_SORT_SELECTED"_s);
  imFilter->setChecked(FFilterTabSelected);
  imSort->setChecked(!FFilterTabSelected);
  const bool filterShown = SupportFilter && (!tabbed || FFilterTabSelected);
  const bool sortShown = SupportSort && (!tabbed || !FFilterTabSelected) && !collapsed;
  const bool recordsShown = SupportRecords && !tabbed && !collapsed;
  PanelFilter->setVisible(filterShown);
  PanelFilterBorder->setVisible(sortShown && !tabbed);
  // The chip row normally draws "Sort By" itself. With tabs or in text mode that title is off, so
  // this panel carries it instead.
  PanelSortTitle->setVisible(sortShown && (tabbed || FIsTextMode));
  PanelToggleSortEditMode->setVisible(tabbed);
  PanelSort->setVisible(sortShown);
  FSortMetricFrame->ShowCollectionViewTitle = !tabbed && !FIsTextMode;
  FSortMetricFrame->setVisible(!FIsTextMode);
  FEEMemo->setVisible(FIsTextMode);
  PanelSortBorder->setVisible(recordsShown);
  PanelRecords->setVisible(recordsShown);
  PanelBottom->setVisible(!collapsed);
  // Collapsed, only the filter builder's title bar stays.
  setMaximumHeight(collapsed ? FFilterNestedListFrame->ObtainPanelTopHeight() : QWIDGETSIZE_MAX);
  // ShowCollectionViewTitle is a plain field, so the row has to be told to lay itself out again.
  RefreshSortChips();
}

// Takes over the mode chosen in the filter builder. The new mode is set before anything else, as
// the layout, the memo's change handler and RemoveAllSortItems depend on it. A call with the mode
// already in force ends early and leaves the modified flags standing.
void TFilterSortFrame::ToggleEditMode(bool isTextMode)
{
  const bool changed = FIsTextMode != isTextMode;
  FIsTextMode = isTextMode;
  if (!changed)
    return;
  FEEMemo->setPlaceholderText(FFilterNestedListFrame->ConnType() == ccMONGODB
                                ? u"{\r\n    <Field>: 1, // ASC\r\n    <Field>: -1 // DESC\r\n}"_s
                                : u"<Field> ASC, <Field> DESC"_s);
  {
    // The checks are brought into line without sending signals, since the switch may have been
    // made at the filter builder.
    const QSignalBlocker builder(rbSortBuilderMode);
    const QSignalBlocker text(rbSortTextMode);
    rbSortTextMode->setChecked(isTextMode);
    rbSortBuilderMode->setChecked(!isTextMode);
  }
  emit ToggleFilterSortTextMode();
  RefreshShowHide();
  // Without an edit since the last switch both forms still agree, so the conversion is skipped and
  // the user's own wording of the script is kept.
  if (FSortTextModified || FFilterSortBuilderModified || FFilterNestedListFrame->FilterTextModified) {
    if (isTextMode) {
      // Towards text, the builder's contents must be in the handles before the signal, so that the
      // host can make the scripts from them.
      FFilterNestedListFrame->FilterList()->SaveListData();
      ApplySort();
      emit ToggleBuilderToText();
    } else {
      // Towards the builder the order is reversed: the host first parses the scripts into the
      // handles, and only then are the lists loaded from there.
      emit ToggleTextToBuilder();
      FFilterNestedListFrame->FilterList()->LoadListData();
      FFilterNestedListFrame->FilterList()->SelectLastRow();
      if (SortHandle)
        LoadSortItems(SortHandle);
      RefreshSortChips();
    }
  }
  // Cleared last, because the conversion itself may change texts and lists and so raise these
  // flags again.
  FFilterNestedListFrame->FilterTextModified = false;
  FSortTextModified = false;
  FFilterSortBuilderModified = false;
}

QString TFilterSortFrame::SortsScript() const { return FEEMemo->toPlainText(); }

// Replaces the text as a whole, which also drops the memo's undo history. In text mode it counts
// as an edit through the memo's change handler, unless the filter builder's flag holds that off.
void TFilterSortFrame::SetSortsScript(const QString& script) { FEEMemo->setPlainText(script); }
