// The commands of the filter builder list: its context menu, its keys, clearing, grouping,
// negating, switching, moving, copying and pasting conditions, and the legacy profiles.
#include "widgets/FilterNestedList.h"

#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMFilters.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// The cast is unchecked, so each node handed in must be a TFilterNestedListDataNode and must not
// be null.
bool IsGroupNode(const TNestedListDataNode* node)
{
  return static_cast<const TFilterNestedListDataNode*>(node)->FilterCriteria == FilterCriteria::Group;
}

TFilterNestedListDataNode* AsFilter(TNestedListDataNode* node) { return static_cast<TFilterNestedListDataNode*>(node); }

} // namespace

// Turns the selected rows into a list of distinct nodes, in the order the selection reports them,
// which callers must sort if position matters. Rows that share a node yield it once; otherwise a
// toggle run over the result would flip that node twice and leave it unchanged.
QList<TFilterNestedListDataNode*> TFilterNestedList::SelectedNodes(bool conditionAndOpeningOnly) const
{
  QList<TFilterNestedListDataNode*> nodes;
  for (const int index : SelectedRowIndexes()) {
    const TFilterNestedListRow* row = FilterRow(index);
    // With the flag set, closing brackets and add rows are passed over, so a group counts only
    // when its opening bracket is selected.
    if (conditionAndOpeningOnly && row->RowType() != frtExpression && row->RowType() != frtOpenBracket)
      continue;
    if (row->RowType() == frtRootAdd || row->FilterNode()->IsRootNode() || nodes.contains(row->FilterNode()))
      continue;
    nodes.append(row->FilterNode());
  }
  return nodes;
}

// ---- Menu ----

TFilterMenuFlags TFilterNestedList::MenuFlags(const TFilterNestedListRow* popupRow) const
{
  // The loop below only ever clears flags, so a permission survives only if no selected row
  // objects to it.
  TFilterMenuFlags flags;
  flags.MayGroup = ModeAllowsGroups();
  flags.MayNegate = ConnType != ccMONGODB;
  if (!popupRow)
    return {false, false, false, false};
  const TNestedListDataNode* parent = nullptr;
  bool first = true;
  for (const int index : SelectedRowIndexes()) {
    const TFilterNestedListRow* row = FilterRow(index);
    const TFilterRowType type = row->RowType();
    // Each row is compared with the one before it, which is enough to catch a mixed selection: at
    // least one neighbouring pair must then differ, and the flag is not raised again.
    if (!first && row->DataNode->ParentNode() != parent)
      flags.MayGroup = false;
    parent = row->DataNode->ParentNode();
    first = false;
    // A condition selected together with a bracket clears both this flag and MayDeleteBracket, so
    // such a selection gets none of the delete entries.
    if (type != frtExpression)
      flags.MayDelete = false;
    if (type != frtOpenBracket && type != frtCloseBracket)
      flags.MayDeleteBracket = false;
    if (type == frtBracketAdd || type == frtRootAdd)
      flags.MayGroup = flags.MayNegate = false;
    // In this mode negation is left only to conditions no deeper than level 1; a single bracket or
    // nested condition in the selection withdraws it.
    if (FilterMode == fmChartsDisplayFilter && (type != frtExpression || row->DataNode->CurrentLevel() > 1))
      flags.MayNegate = false;
  }
  return flags;
}

// A null popupRow stands for a click outside the rows: MenuFlags then returns all flags false, and
// what remains is adding to the root and the entries that concern the whole list.
void TFilterNestedList::FillContextMenu(QMenu* menu, TFilterNestedListRow* popupRow)
{
  const TFilterMenuFlags flags = MenuFlags(popupRow);
  const bool modeOk = ModeAllowsGroups();
  const TFilterRowType popupType = popupRow ? popupRow->RowType() : frtRootAdd;
  const bool conditionOrOpening = popupRow && (popupType == frtExpression || popupType == frtOpenBracket);
  // The actions run after this method has returned, when the row may already be destroyed. The
  // guarded pointer is null by then, so Add falls back to the root and Insert does nothing.
  const QPointer<TFilterNestedListRow> row(popupRow);
  if (!popupRow || modeOk) {
    menu->addAction(tr("Add"), this, [this, row] {
      TFilterNestedListDataNode* target = AsFilter(RootNode());
      // On a row of a group the new node goes into that group; on a condition it goes under the
      // condition's own parent.
      if (row)
        target = IsGroupNode(row->DataNode) ? row->FilterNode() : AsFilter(row->DataNode->ParentNode());
      AddNewNode(target, false, false, -1);
    });
    if (conditionOrOpening)
      menu->addAction(tr("Insert"), this, [this, row] {
        if (row)
          AddNewNode(AsFilter(row->DataNode->ParentNode()), false, false, row->DataNode->NodeIndex());
      });
  }
  if (flags.MayDelete)
    menu->addAction(tr("Delete"), this, [this] { DeleteSelectedRows(true); });
  // The argument separates the two bracket entries: false takes away the bracket alone, true its
  // conditions as well. Keeping the conditions is offered only where the mode allows groups.
  if (flags.MayDeleteBracket && popupRow && modeOk)
    menu->addAction(tr("Delete Bracket"), this, [this] { DeleteSelectedRows(false); });
  if (flags.MayDeleteBracket)
    menu->addAction(tr("Delete Bracket and Conditions"), this, [this] { DeleteSelectedRows(true); });
  if (CanClearFilterSort) {
    menu->addAction(tr("Clear All Filters"), this, &TFilterNestedList::ClearAllFilters);
    // The doubled ampersand shows as a single one, because Qt reads a lone ampersand in a menu
    // caption as a mnemonic mark.
    menu->addAction(tr("Clear All Filters && Sorts"), this, [this] {
      ClearAllFilters();
      emit ClearFilterSortRequested();
    });
  } else {
    menu->addAction(tr("Clear"), this, &TFilterNestedList::ClearAllFilters);
  }
  if (flags.MayGroup || flags.MayNegate)
    menu->addSeparator();
  if (flags.MayGroup)
    menu->addAction(tr("Group with Bracket"), this, &TFilterNestedList::GroupSelectedRows);
  if (flags.MayNegate)
    menu->addAction(tr("Toggle Negator"), this, &TFilterNestedList::ToggleSelectedRowsNegate);
  // Only the last index of the selection is tested for being movable, and the empty check has to
  // come before last() is called.
  const TNestedListRow* lastSelected = SelectedRowIndexes().isEmpty() ? nullptr : FilterRow(SelectedRowIndexes().last());
  if (conditionOrOpening && lastSelected && CanPlaceNode(lastSelected->DataNode) && DisplayRows().size() > 1) {
    menu->addSeparator();
    // The text after the tab is only displayed beside the caption and registers no shortcut; the
    // keys themselves are handled in HandleKeyDown.
    menu->addAction(tr("Move Up") + u"\tCtrl+Up"_s, this, &TFilterNestedList::MoveUpNodes);
    menu->addAction(tr("Move Down") + u"\tCtrl+Down"_s, this, &TFilterNestedList::MoveDownNodes);
  }
  // The empty test must come first, since FilterRow(0) needs a row to exist. A list that starts
  // with the root's add row counts as having no conditions.
  const bool hasRows = !DisplayRows().isEmpty() && FilterRow(0)->RowType() != frtRootAdd;
  if (hasRows) {
    menu->addSeparator();
    menu->addAction(tr("Enable All"), this, &TFilterNestedList::EnableAllRows);
    menu->addAction(tr("Disable All"), this, &TFilterNestedList::DisableAllRows);
  }
  menu->addSeparator();
  // This comparison depends on the declaration order of TFilterRowType: a type placed before
  // frtCloseBracket would be offered Copy as well.
  if (hasRows && popupRow && popupType <= frtCloseBracket)
    menu->addAction(tr("Copy"), this, &TFilterNestedList::CopySelectedFilters);
  if (hasRows)
    menu->addAction(tr("Copy All Filters"), this, &TFilterNestedList::CopyAllFilters);
  menu->addAction(tr("Paste"), this, &TFilterNestedList::PasteFilters);
  if (SupportProfileAction && !ProfileNameList.isEmpty()) {
    menu->addSeparator();
    QMenu* load = menu->addMenu(tr("Load Legacy Profiles"));
    QMenu* remove = menu->addMenu(tr("Delete Legacy Profiles"));
    for (int i = 0; i < ProfileNameList.size(); ++i) {
      load->addAction(ProfileNameList[i], this, [this, i] { LoadProfile(ProfileNameList.value(i)); });
      remove->addAction(ProfileNameList[i], this, [this, i] {
        const QString name = ProfileNameList.value(i);
        if (WConfirmDelete(tr("Are you sure you want to delete \"%1\"?").arg(name)) == mrOk)
          DeleteProfile(name);
      });
    }
  }
}

// ---- Keys ----

bool TFilterNestedList::HandleKeyDown(QKeyEvent* event)
{
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // Shift is still allowed here, so Ctrl+Shift+C copies too. The arrow keys test Shift separately,
  // which leaves Ctrl+Shift+Up to the base class.
  const bool ctrlOnly = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
  switch (event->key()) {
  case Qt::Key_Space:
    ToggleSelectedRowsEnable();
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (ctrlOnly && !(modifiers & Qt::ShiftModifier)) {
      if (event->key() == Qt::Key_Up)
        MoveUpNodes();
      else
        MoveDownNodes();
      return true;
    }
    return TNestedList::HandleKeyDown(event);
  case Qt::Key_Delete:
    DeleteSelectedRows(true);
    return true;
  case Qt::Key_C:
    // Without Ctrl the key is reported as not handled straight away, and the base class is not
    // asked as it is for the default keys.
    if (!ctrlOnly)
      return false;
    CopySelectedFilters();
    return true;
  case Qt::Key_V:
    if (!ctrlOnly)
      return false;
    PasteFilters();
    return true;
  default:
    return TNestedList::HandleKeyDown(event);
  }
}

// ---- Clearing, grouping, negating, switching ----

void TFilterNestedList::ClearAllFilters() { RemoveAllNodes(); }

// Wraps the selected nodes in a new AND group that takes the place of the first of them. All of
// them must share one parent; otherwise nothing changes and no notification is sent.
void TFilterNestedList::GroupSelectedRows()
{
  QList<TFilterNestedListDataNode*> nodes = SelectedNodes(false);
  if (nodes.isEmpty())
    return;
  TNestedListDataNode* parent = nodes.first()->ParentNode();
  if (std::any_of(nodes.begin(), nodes.end(), [parent](const TNestedListDataNode* node) { return node->ParentNode() != parent; }))
    return;
  // Saved before the tree changes, because the rows are cleared of their selection and redrawn
  // before it is restored.
  const STNestedListSelection selection = SaveSelection();
  // Selection order may differ from list order. Sorting fixes both the index where the group goes
  // and the order of the conditions inside it.
  std::sort(nodes.begin(), nodes.end(),
            [](const TNestedListDataNode* a, const TNestedListDataNode* b) { return a->NodeIndex() < b->NodeIndex(); });
  auto group = std::make_unique<TFilterNestedListDataNode>();
  group->FilterCriteria = FilterCriteria::Group;
  group->FilterOperator = foAnd;
  // A group formed inside a switched-off parent starts switched off, the same rule PlaceNode
  // applies to moved nodes.
  group->SetEnable(AsFilter(parent)->Enable());
  group->DynamicDateTime = DynamicDateTimeMonthToDate;
  group->DynamicDateTimeUnit = DynamicDateTimeUnitYear;
  UpdateNodeStrings(group.get());
  // The group goes in before the nodes come out, so the first node's index is still valid. With
  // children A B C D and B and D selected, it is inserted at 1, giving A G B C D, and moving the
  // two nodes leaves A G(B D) C.
  TNestedListDataNode* placed = parent->InsertChildNodeAtIndex(std::move(group), nodes.first()->NodeIndex());
  for (TFilterNestedListDataNode* node : std::as_const(nodes))
    placed->AddChildNode(parent->RemoveChildNode(node));
  ClearSelection();
  DrawFromDataNode(parent);
  RestoreSelection(selection);
  NotifyNestedListChanged();
}

namespace {

// The top-level node with the lowest index among those holding the nodes.
TNestedListDataNode* FirstTopLevel(const QList<TFilterNestedListDataNode*>& nodes)
{
  // Stays null only for an empty list, which both callers rule out beforehand.
  TNestedListDataNode* first = nullptr;
  for (TFilterNestedListDataNode* node : nodes) {
    // Nodes nested at different depths are compared through their top-level ancestors: with nodes
    // under top-level entries 4 and 2, entry 2 is returned and the redraw starts there.
    TNestedListDataNode* top = node->ObtainParentNodeUnderRoot();
    if (!first || top->NodeIndex() < first->NodeIndex())
      first = top;
  }
  return first;
}

} // namespace

// Flips each node on its own, so a mixed selection swaps its states and does not settle on a
// common one.
void TFilterNestedList::ToggleSelectedRowsNegate()
{
  const QList<TFilterNestedListDataNode*> nodes = SelectedNodes(false);
  if (nodes.isEmpty())
    return;
  for (TFilterNestedListDataNode* node : nodes)
    node->Negate = !node->Negate;
  const STNestedListSelection selection = SaveSelection();
  DrawFromDataNode(FirstTopLevel(nodes));
  RestoreSelection(selection);
  NotifyNestedListChanged();
}

void TFilterNestedList::ToggleSelectedRowsEnable()
{
  QList<TFilterNestedListDataNode*> nodes = SelectedNodes(true);
  if (nodes.isEmpty())
    return;
  // The ascending sort is walked backwards below, so ancestors are tested while they still hold
  // their old state. With an enabled group and its enabled child both selected, the child goes off
  // first and then the group; the other way round, the child would be found under a disabled group
  // and skipped.
  std::stable_sort(nodes.begin(), nodes.end(), [](const TNestedListDataNode* a, const TNestedListDataNode* b) {
    return a->CurrentLevel() < b->CurrentLevel();
  });
  // Deepest first; a node inside a switched-off group keeps its state.
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
    if ((*node)->IsAncestorNodeEnable())
      (*node)->SetEnable(!(*node)->Enable());
  const STNestedListSelection selection = SaveSelection();
  DrawFromDataNode(FirstTopLevel(nodes));
  RestoreSelection(selection);
  NotifyNestedListChanged();
}

// Sets a fixed value where the toggle flips one, so a node visited through several rows does no
// harm.
void TFilterNestedList::EnableAllRows()
{
  for (TNestedListRow* row : DisplayRows())
    AsFilter(row->DataNode)->SetEnable(true);
  // A second pass, so that each row is refreshed only after all nodes have their final state.
  for (TNestedListRow* row : DisplayRows())
    row->UpdateUIControls();
  NotifyNestedListChanged();
}

void TFilterNestedList::DisableAllRows()
{
  // The root is left enabled: GroupSelectedRows and PlaceNode take over a disabled state from the
  // parent, so a disabled root would switch off whatever is grouped or moved at the top level.
  for (TNestedListRow* row : DisplayRows())
    if (!row->DataNode->IsRootNode())
      AsFilter(row->DataNode)->SetEnable(false);
  for (TNestedListRow* row : DisplayRows())
    row->UpdateUIControls();
  NotifyNestedListChanged();
}

// ---- Moving ----

void TFilterNestedList::MoveUpNodes()
{
  MoveSelectedNodes(true);
  LayoutDisplayRows();
}

void TFilterNestedList::MoveDownNodes()
{
  MoveSelectedNodes(false);
  LayoutDisplayRows();
}

// Where the mode has no groups, only nodes at level 1 may be moved.
bool TFilterNestedList::CanPlaceNode(const TNestedListDataNode* node) const
{
  return ModeAllowsGroups() || node->CurrentLevel() == 1;
}

// Takes ownership of the node and puts it next to the target, or into it if the target is a group
// and the mode allows groups. Unless it is such a group, the target must have a parent.
void TFilterNestedList::PlaceNode(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target, bool moveUp)
{
  TNestedListDataNode* placed = nullptr;
  // A node enters a group from the side it comes from: moving up it becomes the last child, moving
  // down the first. Beside a target at index 3 it lands at 3 when moving up and at 4 when moving
  // down.
  if (IsGroupNode(target) && ModeAllowsGroups())
    placed = moveUp ? target->AddChildNode(std::move(node)) : target->InsertChildNodeAtIndex(std::move(node), 0);
  else
    placed = target->ParentNode()->InsertChildNodeAtIndex(std::move(node), target->NodeIndex() + (moveUp ? 0 : 1));
  // This works one way only: a node is switched off on entering a disabled parent, but is not
  // switched on again when it is moved out.
  if (!AsFilter(placed->ParentNode())->Enable())
    AsFilter(placed)->SetEnable(false);
}

void TFilterNestedList::InsertNodeBefore(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target)
{
  PlaceNode(std::move(node), target, true);
}

void TFilterNestedList::InsertNodeAfter(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target)
{
  PlaceNode(std::move(node), target, false);
}

// ---- Clipboard ----

template <typename Work>
void TFilterNestedList::WithTemporaryFilters(const std::vector<const TFilterNestedListDataNode*>& nodes, Work work)
{
  // If the library is absent or gives no instance, work is not called at all, so callers must
  // preset whatever result they expect from it.
  if (!CCDeverir)
    return;
  const TDeverirHandle instance = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
  if (!instance)
    return;
  {
    // The inner block ends the writing scope before work gets to read the instance.
    TCMWriting<TCMFilters> filters(instance);
    for (const TFilterNestedListDataNode* node : nodes) {
      TFilterItem item;
      item.LoadFromDataNode(*node);
      item.SaveToHandle(filters.addNewFilter());
    }
  }
  work(instance);
  // The instance ends here, so work must not keep the handle for later.
  CCDeverir->freeFilterSortInstance(instance);
}

void TFilterNestedList::CopySelectedFilters()
{
  QList<int> indexes = SelectedRowIndexes();
  // In ascending order an opening bracket is met before the rows inside it, which lets the group
  // cover them.
  std::sort(indexes.begin(), indexes.end());
  std::vector<const TFilterNestedListDataNode*> nodes;
  std::set<int> covered;
  for (const int index : std::as_const(indexes)) {
    const TFilterNestedListRow* row = FilterRow(index);
    if (covered.count(index) || row->RowType() == frtRootAdd || row->RowType() == frtBracketAdd)
      continue;
    nodes.push_back(row->FilterNode());
    // Marks the rows of this node and of its descendants, so they are not copied a second time.
    // With rows 2 to 4 selected as opening bracket, condition and closing bracket, row 2 adds the
    // group and covers 3 and 4, leaving one node to copy.
    for (const int other : std::as_const(indexes)) {
      const TNestedListDataNode* node = FilterRow(other)->DataNode;
      if (node == row->DataNode || node->IsUnderNode(row->DataNode))
        covered.insert(other);
    }
  }
  // Leaves the clipboard as it was when the selection held nothing but add rows.
  if (nodes.empty())
    return;
  WithTemporaryFilters(nodes, [](TDeverirHandle instance) {
    QApplication::clipboard()->setText(CCDeverir->copyAsClipboardStringFromExistingFilterSort(instance));
  });
}

void TFilterNestedList::CopyAllFilters()
{
  std::vector<const TFilterNestedListDataNode*> nodes;
  for (int i = 0; i < RootNode()->ChildNodesCount(); ++i)
    nodes.push_back(AsFilter(RootNode()->GetChildNodeAtIndex(i)));
  if (nodes.empty())
    return;
  WithTemporaryFilters(nodes, [](TDeverirHandle instance) {
    QApplication::clipboard()->setText(CCDeverir->copyAsClipboardStringFromExistingFilterSort(instance));
  });
}

bool TFilterNestedList::PasteFilters()
{
  // The current conditions go into the temporary instance first and the clipboard text is pasted
  // on top, so the reload shows both. These raw pointers are used up before the list is reloaded.
  std::vector<const TFilterNestedListDataNode*> nodes;
  for (int i = 0; i < RootNode()->ChildNodesCount(); ++i)
    nodes.push_back(AsFilter(RootNode()->GetChildNodeAtIndex(i)));
  bool pasted = false;
  WithTemporaryFilters(nodes, [this, &pasted](TDeverirHandle instance) {
    pasted = CCDeverir->pasteClipboardStringToExistingFilterSort(QApplication::clipboard()->text(), instance);
    // Text the library does not accept leaves the list untouched, and the method returns false.
    if (!pasted)
      return;
    LoadListDataWithHandle(instance);
    SelectLastRow();
  });
  return pasted;
}

// ---- Profiles ----

void TFilterNestedList::LoadProfile(const QString& name)
{
  // With no listener there is nobody to load the profile, so neither the current name nor the list
  // may be reported as changed.
  if (!isSignalConnected(QMetaMethod::fromSignal(&TFilterNestedList::ProfileActionRequested)))
    return;
  emit ProfileActionRequested(atLoad, name);
  // Set after the signal, so directly connected listeners still see the previous profile name
  // while they load.
  CurrentProfileName = name;
  NotifyNestedListChanged();
}

void TFilterNestedList::DeleteProfile(const QString& name) { emit ProfileActionRequested(atDelete, name); }
