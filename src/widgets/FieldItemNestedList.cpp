/*
 * Shows a flat list of field items as rows and turns clicks, keys, menu commands and clipboard
 * text into changes of those items. The nodes under the root hold the data; a row only displays
 * its node and is laid out again from it. An edit therefore writes the node first, then refreshes
 * the row or redraws the list, then reports the change. SaveChangedNodes relies on that report to
 * know whether there is anything to write. Copy and paste go through a temporary core-library
 * list.
 */
#include "widgets/FieldItemNestedList.h"

#include "engine/CCDeverir.h"
#include "theme/ThemePalette.h"
#include "widgets/NestedListFieldMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- Rows ----

TFieldItemNestedListRow::TFieldItemNestedListRow(TFieldItemNestedList* list, int rowType, const QString& emptyHint,
                                                 bool withDetailLabel, int labelPadding)
  : TNestedListWarningStatusRow(list), FLabelPadding(labelPadding)
{
  RowTypeValue = rowType;
  FEnableCheckBox = new TNestedListCheckBox(this);
  FFieldNameLabel = new TNestedListHighDPILabel(this);
  FFieldNameLabel->setCursor(Qt::PointingHandCursor);
  if (withDetailLabel) {
    FDetailLabel = new TNestedListHighDPILabel(this);
    FDetailLabel->setCursor(Qt::PointingHandCursor);
  }
  FEmptyHintsLabel = new TNestedListHighDPILabel(this);
  FEmptyHintsLabel->setText(emptyHint);
  FAddImage = MakeNestedListRowIcon(this, u"BTN_FILTER_ADD"_s);
  FAddImage->setToolTip(tr("Add"));
  FDeleteImage = MakeNestedListRowIcon(this, u"BTN_FILTER_DELETE"_s);
  FDeleteImage->setCursor(Qt::PointingHandCursor);
  // The parts start hidden until UpdateUIControls decides what the row type shows. The filter
  // sends their mouse presses to this row's eventFilter. FDetailLabel is null in rows built
  // without one.
  for (QWidget* part : std::initializer_list<QWidget*>{FEnableCheckBox, FFieldNameLabel, FDetailLabel, FEmptyHintsLabel,
                                                        FAddImage, FDeleteImage}) {
    if (!part)
      continue;
    part->hide();
    part->installEventFilter(this);
  }
}

TFieldItemNestedList* TFieldItemNestedListRow::ItemList() const
{
  return static_cast<TFieldItemNestedList*>(NestedList());
}

// Lays the parts out from left to right: x is the next free position, and each part that is shown
// moves it on by its width and a gap. Call it after any change to the node, since the row keeps no
// copy of the values.
void TFieldItemNestedListRow::UpdateUIControls()
{
  if (!ItemList() || !DataNode)
    return;
  const TFieldItemDataNode* node = FieldNode();
  const bool item = IsItemRow();
  const int height = ScaleValue(this, 22);
  const int gap = ScaleValue(this, NestedListRowGap);
  resize(width(), height);
  // The add icon belongs to the last row only: of 3 items, the one with index 2. The hint row
  // counts as last, being alone in an empty list.
  const bool last = !item || !node->ParentNode() || node->NodeIndex() == node->ParentNode()->ChildNodesCount() - 1;
  int x = ScaleValue(this, 12);
  FEnableCheckBox->setVisible(item);
  if (item) {
    const int box = ScaleValue(this, 14);
    FEnableCheckBox->setChecked(node->Enable);
    FEnableCheckBox->setGeometry(x, (height - box) / 2, box + ScaleValue(this, 4), box);
    x += box + gap;
  }
  const auto place = [&](TLabel* label, bool shown, const QString& text) {
    label->setVisible(shown);
    if (!shown)
      return;
    label->setText(text);
    const int width = label->fontMetrics().horizontalAdvance(text) + ScaleValue(this, FLabelPadding);
    label->setGeometry(x, 0, width, height);
    x += width + gap;
  };
  const auto orUnknown = [](const QString& text) { return text.isEmpty() ? u"<?>"_s : text; };
  place(FFieldNameLabel, item, orUnknown(node->FieldName));
  if (FDetailLabel)
    place(FDetailLabel, item, orUnknown(DetailText()));
  FWarningImage->setVisible(item && node->HasWarning && node->Enable);
  // isHidden() reflects only the setVisible call above. isVisible() would also be false while the
  // list itself is not on screen, and the icon would then be left out of the layout.
  if (!FWarningImage->isHidden()) {
    FWarningImage->setToolTip(node->WarningMessage);
    FWarningImage->move(x, ScaleValue(this, 3));
    x += FWarningImage->width() + gap;
  }
  FAddImage->setVisible(last);
  if (last) {
    // x already includes the gap after the previous part; taking it off leaves exactly 7 scaled
    // pixels before the icon. On a hint row nothing came before, so the icon sits at the starting
    // x.
    x += item ? ScaleValue(this, 7) - gap : 0;
    FAddImage->move(x, (height - FAddImage->height()) / 2);
    x += FAddImage->width() + ScaleValue(this, 7);
  }
  // Placed from the right edge and not from x, so its position depends on the row's width.
  FDeleteImage->move(width() - FDeleteImage->width() - ScaleValue(this, 20), (height - FDeleteImage->height()) / 2);
  FDeleteImage->setVisible(FHot && item);
  // A hint row's node is the root, so its child count tells whether the list is empty. The label's
  // own text is passed back in to measure it.
  place(FEmptyHintsLabel, !item && node->ChildNodesCount() == 0, FEmptyHintsLabel->text());
  UpdateUIBackground();
}

void TFieldItemNestedListRow::UpdateUIBackground()
{
  const TFieldItemNestedList* list = ItemList();
  if (!list || !DataNode)
    return;
  const TFieldItemDataNode* node = FieldNode();
  const TDeverirTheme theme = list->DarkTheme() ? themeDark : themeWindows;
  // The hint row shows the root node, whose Enable says nothing about an item, so it is drawn as
  // enabled.
  const bool enabled = !IsItemRow() || node->Enable;
  const auto colour = [&](TLabel* label, const QColor& normal) {
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, enabled ? normal : list->DisableColor());
    label->setPalette(colors);
  };
  // The warning colour applies only while the item is enabled; colour() puts the disabled colour
  // before it.
  colour(FFieldNameLabel, node->HasWarning ? ThemeQColor(TThemeColor::FilterWarningText, theme) : list->KeywordFontColor());
  if (FDetailLabel)
    colour(FDetailLabel, list->FontColor());
  colour(FEmptyHintsLabel, list->HintsFontColor());
  QPalette colors = palette();
  colors.setColor(QPalette::Window, FHot && CanDeleteRow() ? ThemeQColor(TThemeColor::FilterRowHot, theme)
                                                           : list->BackgroundColor());
  setPalette(colors);
}

void TFieldItemNestedListRow::resizeEvent(QResizeEvent* event)
{
  TNestedListWarningStatusRow::resizeEvent(event);
  // UpdateUIControls sets the row's height itself. Reacting to width changes only keeps that
  // resize from starting another layout.
  if (event->oldSize().width() != width())
    UpdateUIControls();
}

bool TFieldItemNestedListRow::eventFilter(QObject* watched, QEvent* event)
{
  // The second press of a double click on the check box switches again, as the first did.
  const bool press = event->type() == QEvent::MouseButtonPress ||
                     (event->type() == QEvent::MouseButtonDblClick && watched == FEnableCheckBox);
  if (!press || watched->parent() != this)
    return TNestedListWarningStatusRow::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  TFieldItemNestedList* list = ItemList();
  if (!list)
    return true;
  // The list gets the press before any action runs, because the delete icon below works on the
  // list's selection and not on this row directly.
  list->HandleRowMouseDown(this, mouse->button(), mouse->modifiers());
  if (watched == FEnableCheckBox) {
    ToggleEnable();
    // The press ends here, so the check box does not handle it as well; its mark is set from the
    // node's Enable.
    return true;
  }
  if (mouse->button() != Qt::LeftButton)
    return true;
  if (watched == FFieldNameLabel)
    ShowFieldMenu();
  else if (FDetailLabel && watched == FDetailLabel)
    DetailClicked();
  else if (watched == FAddImage)
    list->AddNewItemNode(-1);
  else if (watched == FDeleteImage)
    list->DeleteSelectedRows(true);
  return true;
}

void TFieldItemNestedListRow::Changed()
{
  UpdateUIControls();
  ItemList()->NotifyNestedListChanged();
}

void TFieldItemNestedListRow::ToggleEnable()
{
  // On a hint row FieldNode() is the root node, which must not be switched.
  if (!IsItemRow())
    return;
  FieldNode()->Enable = !FieldNode()->Enable;
  Changed();
}

void TFieldItemNestedListRow::ChooseField(int fieldIndex)
{
  const QString field = ItemList()->FieldList().value(fieldIndex);
  // Picking the current field again is no change: details such as a sort's direction stay, and
  // nothing is reported.
  if (field == FieldNode()->FieldName)
    return;
  FieldNode()->FieldName = field;
  // Runs before Changed so that the row is drawn with the details taken from the new field.
  FieldChosen(fieldIndex);
  Changed();
}

// Unlike ChooseField this does not call FieldChosen, since a typed name brings no index into the
// field list.
void TFieldItemNestedListRow::SetCustomFieldName(const QString& name)
{
  if (name == FieldNode()->FieldName)
    return;
  FieldNode()->FieldName = name;
  Changed();
}

void TFieldItemNestedListRow::ShowFieldMenu()
{
  const TFieldItemNestedList* list = ItemList();
  TNestedListFieldMenu{list->FieldList(), FieldNode()->FieldName, list->AllowCustomFieldName, list->ParentFormID,
                       [this](int index) { ChooseField(index); },
                       [this](const QString& name) { SetCustomFieldName(name); }}
    .Exec(this, FFieldNameLabel);
}

// ---- The list ----

TFieldItemNestedList::TFieldItemNestedList(QWidget* parent) : TNestedList(parent) {}

void TFieldItemNestedList::AddRowsForNode(TNestedListDataNode* dataNode)
{
  AppendRow(CreateRow(FieldItemRowType), dataNode, FieldItemRowType);
}

// The hint row is tied to the root node, having no item of its own. FieldNode() can still cast it,
// because CreateRootNode builds the root with CreateItemNode.
void TFieldItemNestedList::AddPlaceholderRows()
{
  if (RootNode()->ChildNodesCount() == 0)
    AppendRow(CreateRow(FieldItemHintRowType), RootNode(), FieldItemHintRowType);
}

// Gives null for an index outside the rows. The cast holds because both item and hint rows come
// from CreateRow.
TFieldItemNestedListRow* TFieldItemNestedList::ItemRow(int index) const
{
  return static_cast<TFieldItemNestedListRow*>(DisplayRows().value(index));
}

void TFieldItemNestedList::ApplyTheme()
{
  // Both colours are set before the base class runs, so whatever it redraws reads the new ones.
  const TDeverirTheme theme = AppTheme();
  FKeywordFontColor = ThemeQColor(TThemeColor::FilterKeywordText, theme);
  FHintsFontColor = ThemeQColor(TThemeColor::FilterHintText, theme);
  TNestedList::ApplyTheme();
}

// The pointers still belong to the tree and must not be used after their nodes are removed or the
// root is replaced.
QList<const TFieldItemDataNode*> TFieldItemNestedList::ItemNodes() const
{
  QList<const TFieldItemDataNode*> nodes;
  for (int i = 0; i < RootNode()->ChildNodesCount(); ++i)
    nodes << static_cast<const TFieldItemDataNode*>(RootNode()->GetChildNodeAtIndex(i));
  return nodes;
}

void TFieldItemNestedList::RedrawAndSelect(const TNestedListDataNode* node)
{
  ClearSelection();
  // Starts one item earlier because that row may have to give up the add icon: when an item is
  // appended at index 3, the row at index 2 is no longer last. Index 0 has no item before it and
  // passes nullptr.
  DrawFromDataNode(node->NodeIndex() > 0 ? RootNode()->GetChildNodeAtIndex(node->NodeIndex() - 1) : nullptr);
  // The row is looked up by its node after the drawing, as the new node has no row before that.
  for (TNestedListRow* row : DisplayRows())
    if (row->DataNode == node)
      SelectRow(row);
  NotifyNestedListChanged();
}

void TFieldItemNestedList::DrawAndSelectFirstRow()
{
  DrawFromDataNode(nullptr);
  if (!DisplayRows().isEmpty())
    SelectRow(DisplayRows().first());
}

void TFieldItemNestedList::SaveChangedNodes(TDeverirHandle itemsHandle)
{
  // A null handle leaves the changed mark set, so a later call can still save. After a successful
  // write the mark is cleared and further calls do nothing until the next change.
  if (!IsNestedListChanged() || !itemsHandle)
    return;
  WriteNodes(itemsHandle, ItemNodes());
  ClearNestedListChanged();
}

void TFieldItemNestedList::AddNewItemNode(int index)
{
  std::unique_ptr<TFieldItemDataNode> node = CreateItemNode();
  // With no fields to choose from, the item is still added, unnamed.
  if (!FFieldList.isEmpty()) {
    QStringList used;
    for (const TFieldItemDataNode* item : ItemNodes())
      if (item->Enable)
        used << item->FieldName;
    // Switched-off items do not count as using their field, and case is ignored. With fields id,
    // name, age and enabled items ID and name, this finds age, so chosen is 2; if all were used,
    // chosen would be 0.
    const auto unused = std::find_if(FFieldList.cbegin(), FFieldList.cend(),
                                     [&used](const QString& field) { return !used.contains(field, Qt::CaseInsensitive); });
    const int chosen = unused != FFieldList.cend() ? int(unused - FFieldList.cbegin()) : 0;
    node->FieldName = FFieldList[chosen];
    TakeFieldDetails(*node, chosen);
  }
  // The tree takes ownership of the node here, so only the returned pointer may be used from now
  // on.
  const TNestedListDataNode* added =
    index < 0 ? RootNode()->AddChildNode(std::move(node)) : RootNode()->InsertChildNodeAtIndex(std::move(node), index);
  RedrawAndSelect(added);
}

void TFieldItemNestedList::SetAllItemsEnabled(bool enable)
{
  for (TNestedListRow* row : DisplayRows()) {
    // The hint row's node is the root and is left alone. Item rows are refreshed in place, since
    // none is added or moved.
    if (row->RowTypeValue != FieldItemRowType)
      continue;
    static_cast<TFieldItemDataNode*>(row->DataNode)->Enable = enable;
    row->UpdateUIControls();
  }
  NotifyNestedListChanged();
}

void TFieldItemNestedList::ToggleSelectedItemsEnabled()
{
  TNestedListDataNode* topmost = nullptr;
  for (const int index : SelectedRowIndexes()) {
    TFieldItemNestedListRow* row = ItemRow(index);
    if (!row->IsItemRow())
      continue;
    // Each item is flipped by itself: a selection of one enabled and one disabled item swaps the
    // two states.
    row->FieldNode()->Enable = !row->FieldNode()->Enable;
    if (!topmost || row->DataNode->NodeIndex() < topmost->NodeIndex())
      topmost = row->DataNode;
  }
  // Nothing was flipped, either for lack of a selection or because only the hint row was selected,
  // so no change is reported.
  if (!topmost)
    return;
  // The selection is saved before the redraw from the topmost flipped item and put back after it.
  const STNestedListSelection selection = SaveSelection();
  DrawFromDataNode(topmost);
  RestoreSelection(selection);
  NotifyNestedListChanged();
}

void TFieldItemNestedList::UpdateFieldNames(const QHash<QString, QString>& renames)
{
  if (renames.isEmpty())
    return;
  // The field list is renamed even when no item uses a renamed field; only a renamed item counts
  // as a change.
  RenameListFields(renames);
  bool changed = false;
  for (int i = 0; i < DisplayRows().size(); ++i) {
    TFieldItemNestedListRow* row = ItemRow(i);
    if (!row->IsItemRow() || !renames.contains(row->FieldNode()->FieldName))
      continue;
    // Each row is looked up once, so renames that swap two names work: with a to b and b to a, an
    // item naming a ends as b. The match is case-sensitive.
    row->FieldNode()->FieldName = renames.value(row->FieldNode()->FieldName);
    row->UpdateUIControls();
    changed = true;
  }
  if (changed)
    NotifyNestedListChanged();
}

void TFieldItemNestedList::UpdateFieldWarnings(const QStringList& fields, const QStringList& messages,
                                               const QList<bool>& warnings)
{
  // The three lists run in parallel, one entry per field. Empty lists or unequal lengths leave the
  // present warnings as they are.
  if (fields.isEmpty() || fields.size() != messages.size() || fields.size() != warnings.size())
    return;
  for (int i = 0; i < DisplayRows().size(); ++i) {
    TFieldItemNestedListRow* row = ItemRow(i);
    if (!row->IsItemRow())
      continue;
    TFieldItemDataNode* node = row->FieldNode();
    const int at = fields.indexOf(node->FieldName);
    // An item whose field is not listed, or is listed without a warning, loses its old warning and
    // message. This does not report a list change.
    const bool flag = at >= 0 && warnings[at];
    const QString message = flag ? messages[at] : QString();
    if (node->HasWarning == flag && node->WarningMessage == message)
      continue;
    node->HasWarning = flag;
    node->WarningMessage = message;
    row->UpdateUIControls();
  }
}

// ---- Menu and keys ----

void TFieldItemNestedList::FillContextMenu(QMenu* menu, TFieldItemNestedListRow* popupRow)
{
  const bool itemRow = popupRow && popupRow->IsItemRow();
  // With two or more rows selected, the commands that concern a single item are replaced by one
  // deletion.
  if (popupRow && SelectedRowIndexes().size() >= 2) {
    menu->addAction(tr("Delete Selected"), this, [this] { DeleteSelectedRows(true); });
  } else if (!itemRow) {
    menu->addAction(tr("Add"), this, [this] { AddNewItemNode(-1); });
    menu->addAction(tr("Clear All"), this, &TFieldItemNestedList::RemoveAllNodes);
  } else {
    const int index = popupRow->DataNode->NodeIndex();
    menu->addAction(tr("Add"), this, [this] { AddNewItemNode(-1); });
    // The index is copied when the menu is filled; the new item takes that place, ahead of the
    // clicked one.
    menu->addAction(tr("Insert"), this, [this, index] { AddNewItemNode(index); });
    menu->addAction(tr("Delete"), this, [this] { DeleteSelectedRows(true); });
    menu->addAction(tr("Clear All"), this, &TFieldItemNestedList::RemoveAllNodes);
    menu->addSeparator();
    // The text after the tab is only shown as a shortcut; HandleKeyDown carries out the keys.
    menu->addAction(tr("Move Up") + u"\tCtrl+Up"_s, this, &TFieldItemNestedList::MoveUpNodes);
    menu->addAction(tr("Move Down") + u"\tCtrl+Down"_s, this, &TFieldItemNestedList::MoveDownNodes);
  }
  const bool hasItems = RootNode()->ChildNodesCount() > 0;
  if (hasItems) {
    menu->addSeparator();
    menu->addAction(tr("Enable All"), this, [this] { SetAllItemsEnabled(true); });
    menu->addAction(tr("Disable All"), this, [this] { SetAllItemsEnabled(false); });
  }
  menu->addSeparator();
  if (itemRow && !SelectedRowIndexes().isEmpty())
    menu->addAction(tr("Copy"), this, &TFieldItemNestedList::CopySelectedItems);
  if (hasItems)
    menu->addAction(CopyAllCaption(), this, &TFieldItemNestedList::CopyAllItems);
  menu->addAction(tr("Paste"), this, &TFieldItemNestedList::PasteItems);
}

bool TFieldItemNestedList::HandleKeyDown(QKeyEvent* event)
{
  // Ctrl together with Alt is not taken as Ctrl, as AltGr can arrive as that pair.
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
  switch (event->key()) {
  case Qt::Key_Space:
    ToggleSelectedItemsEnabled();
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (!ctrl)
      return TNestedList::HandleKeyDown(event);
    MoveSelectedNodes(event->key() == Qt::Key_Up);
    return true;
  case Qt::Key_Delete:
    DeleteSelectedRows(true);
    return true;
  case Qt::Key_C:
    if (ctrl)
      CopySelectedItems();
    // Without Ctrl the key is reported as not handled.
    return ctrl;
  case Qt::Key_V:
    if (ctrl)
      PasteItems();
    return ctrl;
  default:
    return TNestedList::HandleKeyDown(event);
  }
}

// ---- Clipboard ----

// A detached core-library list holding the nodes' items, for the engine's clipboard text.
template <typename Work>
void TFieldItemNestedList::WithDetachedList(const QList<const TFieldItemDataNode*>& nodes, Work work)
{
  // Without the library or an instance, work never runs: copying leaves the clipboard alone and
  // pasting returns false.
  if (!CCDeverir)
    return;
  const TDeverirHandle instance = CCDeverir->createInstanceForLoadingExistingFilterSort(DetachedListType());
  if (!instance)
    return;
  // Must come before work: a paste reloads the list inside work, after which the pointers in nodes
  // may no longer be valid.
  WriteNodes(instance, nodes);
  work(instance);
  // The instance ends here, so work must not keep the handle.
  CCDeverir->freeFilterSortInstance(instance);
}

void TFieldItemNestedList::CopyNodes(const QList<const TFieldItemDataNode*>& nodes)
{
  WithDetachedList(nodes, [](TDeverirHandle instance) {
    QApplication::clipboard()->setText(CCDeverir->copyAsClipboardStringFromExistingFilterSort(instance));
  });
}

void TFieldItemNestedList::CopySelectedItems()
{
  QList<int> indexes = SelectedRowIndexes();
  // Sorted so that the items are copied in the order shown, whatever order the indexes come in.
  std::sort(indexes.begin(), indexes.end());
  QList<const TFieldItemDataNode*> nodes;
  for (const int index : std::as_const(indexes))
    if (ItemRow(index)->IsItemRow())
      nodes << ItemRow(index)->FieldNode();
  CopyNodes(nodes);
}

void TFieldItemNestedList::CopyAllItems() { CopyNodes(ItemNodes()); }

bool TFieldItemNestedList::PasteItems()
{
  bool pasted = false;
  // The present items are written to the detached list first, the text is pasted into it, and the
  // result is loaded back as a whole. If the library refuses the text, the list stays untouched.
  WithDetachedList(ItemNodes(), [this, &pasted](TDeverirHandle instance) {
    pasted = CCDeverir->pasteClipboardStringToExistingFilterSort(QApplication::clipboard()->text(), instance);
    if (pasted) {
      LoadListDataWithHandle(instance);
      // Loading selects the first row, so the last one has to be selected afterwards.
      SelectRow(DisplayRows().last());
    }
  });
  return pasted;
}
