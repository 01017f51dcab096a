/*
 * Keeps a tree of filter conditions and groups, shows it as rows and takes the user's edits.
 * Filters enter through TFilterItem objects that become nodes under the root, and saving goes the
 * same way back. An edit changes the node first, then its derived texts, then the rows, and
 * reports the change last. Popups remember a node by its serial and look up its row when they
 * store, since rows and nodes may be replaced while a popup is open. The host checks and converts
 * typed values, with a default host standing in when none is set.
 */
#include "widgets/FilterNestedList.h"

#include "core/MessageBoxes.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "engine/CCFilterTexts.h"
#include "model/CMFilters.h"
#include "theme/ThemePalette.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterValuePopup.h"

#include <QHash>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- Host defaults ----

bool TFilterBuilderHost::ValidateValue(const QString&, const QString&, bool) { return true; }
// Without a host of its own, the builder stores values just as they are shown.
QString TFilterBuilderHost::ConvertToRawValue(const QString&, const QString& value) { return value; }
QString TFilterBuilderHost::ObtainHint(const QString&, bool) { return {}; }
std::function<QStringList()> TFilterBuilderHost::SampleValueFetcher(const QString&) { return {}; }
std::function<void()> TFilterBuilderHost::SampleValueCanceller() { return {}; }

TFilterBuilderHost& DefaultFilterBuilderHost()
{
  // Made on the first call and kept until the program ends, so lists can share it and hold its
  // address without owning it.
  static TFilterBuilderHost host;
  return host;
}

QString FilterChoiceText(const TFilterChoices& choices, int32_t code)
{
  // The first choice with the code wins; an unknown code gives an empty text, not an error.
  for (const TFilterChoice& choice : choices)
    if (choice.Code == code)
      return choice.Text;
  return {};
}

// ---- The list ----

namespace {

TFilterNestedListDataNode* AsFilterNode(TNestedListDataNode* node) { return static_cast<TFilterNestedListDataNode*>(node); }

bool IsGroup(const TNestedListDataNode* node)
{
  // The root counts as a group too, because CreateRootNode gives it that criterion.
  return static_cast<const TFilterNestedListDataNode*>(node)->FilterCriteria == FilterCriteria::Group;
}

// The operands of a condition: the first value (each item of a list) and the second of a range.
QStringList OperandsOf(const QString& value1, const QString& value2, int32_t criteria, bool isList)
{
  // With isList, the text 1,2 gives the operands 1 and 2; without it, the same text stays one
  // operand.
  QStringList operands = isList ? SplitQuotedValueList(value1, u","_s) : QStringList{value1};
  // The range criteria, from "is between" to "greater than and up to", take a second value.
  if (criteria >= FilterCriteria::IsBetween && criteria <= FilterCriteria::GreaterAndUpTo)
    operands << value2;
  // The test above relies on the numeric order of the criteria codes: a code placed between its
  // two bounds would gain a second operand.
  return operands;
}

void SortChoices(TFilterChoices& choices)
{
  // Stable, so that texts differing only in case keep the order they came in.
  std::stable_sort(choices.begin(), choices.end(),
                   [](const TFilterChoice& a, const TFilterChoice& b) { return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0; });
}

} // namespace

TFilterValuePopupEditForm* TFilterNestedList::ValuePopup() const { return FValuePopup; }
TFilterDynamicDateTimePopupEditForm* TFilterNestedList::DynamicDateTimePopup() const { return FDynamicDateTimePopup; }

TFilterNestedList::TFilterNestedList(QWidget* parent) : TNestedList(parent), FHost(&DefaultFilterBuilderHost())
{
  // The root is set up here, not left to the base constructor, during which virtual calls would
  // not yet reach this class's CreateRootNode.
  InitRootNode();
  setObjectName(u"FilterNestedList"_s);
  ApplyTheme();
}

TFilterNestedList::~TFilterNestedList() = default;

// Null brings back the default host, so FHost can be used without a check. A host is not owned and
// has to stay alive while it is set. Open popups ask through FHost at the time of the call, so
// they follow a change of host.
void TFilterNestedList::SetHost(TFilterBuilderHost* host) { FHost = host ? host : &DefaultFilterBuilderHost(); }

std::unique_ptr<TNestedListDataNode> TFilterNestedList::CreateRootNode()
{
  auto root = std::make_unique<TFilterNestedListDataNode>();
  root->FilterCriteria = FilterCriteria::Group;
  root->SetEnable(true);
  return root;
}

void TFilterNestedList::AddRowsForNode(TNestedListDataNode* dataNode)
{
  // A condition gives one row. A group gives an opening bracket, the rows of its children and a
  // closing bracket, so a group of two conditions takes four rows. The bracket rows share the
  // group's node, so a search by node meets the opening bracket first.
  const bool group = IsGroup(dataNode);
  const TFilterRowType type = group ? frtOpenBracket : frtExpression;
  AppendRow(new TFilterNestedListRow(this, type), dataNode, type);
  if (!group)
    return;
  if (dataNode->ChildNodesCount() == 0) {
    // An empty group offers a row for adding between its brackets, except in the
    // fmChartsDisplayFilter mode, where the brackets stand alone.
    if (FilterMode != fmChartsDisplayFilter)
      AppendRow(new TFilterNestedListRow(this, frtBracketAdd), dataNode, frtBracketAdd);
  } else {
    for (int i = 0; i < dataNode->ChildNodesCount(); ++i)
      AddRowsForNode(dataNode->GetChildNodeAtIndex(i));
  }
  AppendRow(new TFilterNestedListRow(this, frtCloseBracket), dataNode, frtCloseBracket);
}

void TFilterNestedList::AddPlaceholderRows()
{
  // The root without children would leave the list without a row to start from; this row is
  // attached to the root itself.
  if (RootNode()->ChildNodesCount() == 0)
    AppendRow(new TFilterNestedListRow(this, frtRootAdd), RootNode(), frtRootAdd);
}

int TFilterNestedList::ObtainTopPadding() { return NoTopPadding ? 0 : TNestedList::ObtainTopPadding(); }

TFilterNestedListRow* TFilterNestedList::FilterRow(int index) const
{
  // QList::value gives a null pointer for an index out of range, which the storing methods test
  // for.
  return static_cast<TFilterNestedListRow*>(DisplayRows().value(index));
}

void TFilterNestedList::ApplyTheme()
{
  const TDeverirTheme theme = AppTheme();
  FKeywordFontColor = ThemeQColor(TThemeColor::FilterKeywordText, theme);
  FHintsFontColor = ThemeQColor(TThemeColor::FilterHintText, theme);
  // Runs after the colours are set, so that whatever the base class refreshes finds the new ones.
  TNestedList::ApplyTheme();
}

// ---- Lists of choices ----

void TFilterNestedList::SetFieldNameList(const TFilterChoices& fields, bool clearExisting)
{
  if (clearExisting)
    FFieldNameList.clear();
  // Fields are told apart by their text alone. A field offered again is skipped and the entry
  // already listed keeps its code, even when the new one differs.
  for (const TFilterChoice& field : fields)
    if (std::none_of(FFieldNameList.begin(), FFieldNameList.end(),
                     [&](const TFilterChoice& listed) { return listed.Text == field.Text; }))
      FFieldNameList.append(field);
  // For other connections the order given by the caller stays. The order matters to CreateNewNode,
  // which takes the first field not yet filtered.
  if (ConnType == ccMONGODB)
    SortChoices(FFieldNameList);
}

void TFilterNestedList::UpdateFilterCriteriaList(const TFilterChoices& criteria)
{
  // Nodes hold copies of the choice texts, so a new list of choices has to be carried into them.
  FFilterCriteriaList = criteria;
  UpdateAllNodeStrings();
}

void TFilterNestedList::UpdateFilterValueTypeList(const TFilterChoices& valueTypes)
{
  FFilterValueTypeList = valueTypes;
  UpdateAllNodeStrings();
}

void TFilterNestedList::UpdateAllNodeStrings()
{
  QList<TNestedListDataNode*> nodes;
  RootNode()->ObtainAllChildNodes(nodes);
  bool changed = false;
  for (TNestedListDataNode* node : std::as_const(nodes)) {
    TFilterNestedListDataNode* filter = AsFilterNode(node);
    // Taken before the update, so that the texts can be compared and an unneeded redraw avoided.
    const QStringList before{filter->FilterCriteriaString, filter->FilterOperatorString, filter->FilterValueTypeString};
    UpdateNodeStrings(filter);
    changed = changed || before != QStringList{filter->FilterCriteriaString, filter->FilterOperatorString,
                                               filter->FilterValueTypeString};
  }
  // The rows show their nodes' texts: drawn rows whose texts stay as they were are kept (a list
  // of choices arriving for a list without conditions changes nothing shown).
  if (!changed && !DisplayRows().isEmpty())
    return;
  // The redraw replaces rows, so the selection is saved before it, cleared while the old rows
  // exist and restored onto the new ones.
  const STNestedListSelection selection = SaveSelection();
  ClearSelection();
  DrawFromDataNode(nullptr);
  RestoreSelection(selection);
}

void TFilterNestedList::UpdateNodeStrings(TFilterNestedListDataNode* node)
{
  // Has to run again whenever the criterion, operator or value type of a node changes, since the
  // rows show these texts and not the codes.
  node->FilterCriteriaString = FilterChoiceText(FFilterCriteriaList, node->FilterCriteria);
  // The two "and" operators share one text and all others read "or"; a negation held in the
  // operator does not show in this text.
  node->FilterOperatorString =
    node->FilterOperator == foAnd || node->FilterOperator == foAndNot ? tr("and") : tr("or");
  node->FilterValueTypeString = FilterChoiceText(FFilterValueTypeList, node->FilterValueType);
}

// ---- Loading and saving ----

void TFilterNestedList::LoadListData()
{
  // LoadListDataFromHandle appends to the root, so the former conditions have to go first.
  ReplaceRootNode();
  LoadListDataFromHandle(CMFiltersHandle);
  DrawFromDataNode(nullptr);
  if (!DisplayRows().isEmpty())
    SelectRow(DisplayRows().first());
  // The nodes now match the core filters, so SaveListData has nothing to write until the next
  // change.
  ClearNestedListChanged();
  KeepEditHistory();
}

std::any TFilterNestedList::CaptureNodes() const
{
  // The snapshot is a deep copy, so later edits of the nodes do not reach it. It travels in a
  // shared pointer because std::any needs a copyable content, and a list of unique pointers cannot
  // be copied.
  auto items = std::make_shared<TFilterItems>();
  for (int i = 0; i < RootNode()->ChildNodesCount(); ++i) {
    auto item = std::make_unique<TFilterItem>();
    item->LoadFromDataNode(*AsFilterNode(RootNode()->GetChildNodeAtIndex(i)));
    items->push_back(std::move(item));
  }
  return std::shared_ptr<const TFilterItems>(std::move(items));
}

void TFilterNestedList::RestoreNodes(const std::any& nodes)
{
  ReplaceRootNode();
  // The type named here has to match the one CaptureNodes returns exactly, const included, or the
  // cast throws. The nodes made here get new serials, so a popup opened before the restore finds
  // its condition gone.
  AddItemNodes(*std::any_cast<const std::shared_ptr<const TFilterItems>&>(nodes));
  DrawFromDataNode(nullptr);
  if (!DisplayRows().isEmpty())
    SelectRow(DisplayRows().first());
}

void TFilterNestedList::LoadListDataWithHandle(TDeverirHandle filtersHandle)
{
  // Replaces the conditions with those of the given object but leaves CMFiltersHandle alone. It
  // therefore ends by reporting a change, where LoadListData ends by clearing it.
  ReplaceRootNode();
  LoadListDataFromHandle(filtersHandle);
  DrawFromDataNode(nullptr);
  if (!DisplayRows().isEmpty())
    SelectRow(DisplayRows().first());
  NotifyNestedListChanged();
}

void TFilterNestedList::LoadListDataFromHandle(TDeverirHandle filtersHandle)
{
  TFilterItems items;
  // A null handle counts as an empty set of filters: no node is added and the applied fields are
  // cleared.
  if (filtersHandle) {
    TCMReading<TCMFilters> filters(filtersHandle);
    const uint32_t count = filters.FiltersCount();
    for (uint32_t i = 0; i < count; ++i) {
      auto item = std::make_unique<TFilterItem>();
      item->LoadFromHandle(filters.GetFilter(int32_t(i)));
      items.push_back(std::move(item));
    }
  }
  // Gathers the fields of the top-level items, each named once and in the order of first use.
  FAppliedFilteredFields.clear();
  for (const std::unique_ptr<TFilterItem>& item : items)
    if (!item->FieldName.isEmpty() && !FAppliedFilteredFields.contains(item->FieldName))
      FAppliedFilteredFields.append(item->FieldName);
  AddItemNodes(items);
}

void TFilterNestedList::AddItemNodes(const TFilterItems& items)
{
  for (const std::unique_ptr<TFilterItem>& item : items) {
    auto node = std::make_unique<TFilterNestedListDataNode>();
    item->LoadToDataNode(*node);
    // LoadToDataNode leaves the choice texts empty, so they are set for the node and for
    // everything under it before it joins the tree.
    UpdateNodeStrings(node.get());
    QList<TNestedListDataNode*> children;
    node->ObtainAllChildNodes(children);
    for (TNestedListDataNode* child : std::as_const(children))
      UpdateNodeStrings(AsFilterNode(child));
    RootNode()->AddChildNode(std::move(node));
  }
}

void TFilterNestedList::SaveListData()
{
  // An unchanged list leaves the core object untouched, which spares it being emptied and filled
  // anew.
  if (!IsNestedListChanged())
    return;
  SaveListDataToHandle(CMFiltersHandle);
  ClearNestedListChanged();
}

void TFilterNestedList::SaveListDataToHandle(TDeverirHandle filtersHandle)
{
  if (!filtersHandle)
    return;
  TCMWriting<TCMFilters> filters(filtersHandle);
  // The core filters are rebuilt from scratch rather than matched one by one with the nodes.
  filters.removeAllFilters();
  FAppliedFilteredFields.clear();
  for (int i = 0; i < RootNode()->ChildNodesCount(); ++i) {
    // A temporary item per node matters here: SaveToHandle turns the item's numbers into the
    // stored form, while the node keeps the form the user sees.
    TFilterItem item;
    item.LoadFromDataNode(*AsFilterNode(RootNode()->GetChildNodeAtIndex(i)));
    if (!item.FieldName.isEmpty() && !FAppliedFilteredFields.contains(item.FieldName))
      FAppliedFilteredFields.append(item.FieldName);
    item.SaveToHandle(filters.addNewFilter());
  }
}

void TFilterNestedList::CollectFilteredFields()
{
  // Unlike the applied fields, this looks at the nodes as they are now, at every depth, and leaves
  // out those switched off. Groups and custom expressions are passed over because they filter no
  // single field.
  FFilteredFields.clear();
  QList<TNestedListDataNode*> nodes;
  RootNode()->ObtainAllChildNodes(nodes);
  for (TNestedListDataNode* dataNode : std::as_const(nodes)) {
    const TFilterNestedListDataNode* node = AsFilterNode(dataNode);
    if (node->FilterCriteria != FilterCriteria::Group && node->FilterCriteria != FilterCriteria::CustomExpression &&
        node->Enable() && !node->FieldName.isEmpty() && !FFilteredFields.contains(node->FieldName))
      FFilteredFields.append(node->FieldName);
  }
}

// ---- Changes the host drives ----

void TFilterNestedList::DeleteNodesWithFieldName(const QString& fieldName)
{
  // Taken while all nodes still exist, because it refers to them by address.
  STNestedListSelection selection = SaveSelection();
  QList<TNestedListDataNode*> doomed;
  QList<TNestedListDataNode*> nodes;
  RootNode()->ObtainAllChildNodes(nodes);
  for (TNestedListDataNode* node : std::as_const(nodes))
    if (AsFilterNode(node)->FieldName == fieldName)
      doomed.append(node);
  // Deepest first, so that a removed group never frees a node still to be removed.
  std::stable_sort(doomed.begin(), doomed.end(),
                   [](const TNestedListDataNode* a, const TNestedListDataNode* b) { return a->CurrentLevel() > b->CurrentLevel(); });
  for (TNestedListDataNode* node : std::as_const(doomed)) {
    // Removing a node takes its subtree along, so the saved selection has to forget every node of
    // it first. Otherwise RestoreSelection could follow the address of a freed node.
    QList<TNestedListDataNode*> gone{node};
    node->ObtainAllChildNodes(gone);
    for (const TNestedListDataNode* going : std::as_const(gone)) {
      RemoveRowInfosOfDataNode(selection.SelectedRowInfos, going);
      if (selection.AnchorRowInfo.DataNode == going)
        selection.AnchorRowInfo = {};
      if (selection.MouseDownRowInfo.DataNode == going)
        selection.MouseDownRowInfo = {};
    }
    node->ParentNode()->RemoveChildNode(node);
  }
  // Until the redraw, rows may still point to removed nodes; nothing put between the removal and
  // this point may read a row's node.
  ClearSelection();
  DrawFromDataNode(nullptr);
  RestoreSelection(selection);
  // When the whole selection went away with the removed conditions, the last remaining row takes
  // it over.
  if (SelectedRowIndexes().isEmpty() && !DisplayRows().isEmpty())
    SelectRow(DisplayRows().last());
  NotifyNestedListChanged();
}

void TFilterNestedList::RedrawAndSelect(TNestedListDataNode* redrawFrom, const TNestedListDataNode* select)
{
  // Cleared first, because the redraw replaces rows that may be selected.
  ClearSelection();
  DrawFromDataNode(redrawFrom);
  // The first row of the node is selected, which for a group is the opening bracket.
  for (TNestedListRow* row : DisplayRows())
    if (row->DataNode == select) {
      SelectRow(row);
      break;
    }
  NotifyNestedListChanged();
}

void TFilterNestedList::AddFilterItem(const TFilterItem& item)
{
  auto node = std::make_unique<TFilterNestedListDataNode>();
  item.LoadToDataNode(*node);
  // Starts with the node itself, since ObtainAllChildNodes adds only what lies under it.
  QList<TNestedListDataNode*> nodes{node.get()};
  node->ObtainAllChildNodes(nodes);
  for (TNestedListDataNode* dataNode : std::as_const(nodes)) {
    TFilterNestedListDataNode* filterNode = AsFilterNode(dataNode);
    UpdateNodeStrings(filterNode);
    bool isNumber = false;
    // For the two type criteria, a Value1 that reads as a whole number is taken as a type code and
    // replaced by that type's text. With the value 2, the node gets the text listed for code 2; a
    // value that is already a text stays.
    const int code = filterNode->Value1.toInt(&isNumber);
    if ((filterNode->FilterCriteria == FilterCriteria::IsOfType ||
         filterNode->FilterCriteria == FilterCriteria::IsNotOfType) &&
        isNumber)
      filterNode->Value1 = FilterChoiceText(FMongoFieldTypeList, code);
  }
  // Drawing again from the last existing condition leaves the rows above it alone. An empty list
  // is drawn from the root, so that the placeholder row gives way.
  const int count = RootNode()->ChildNodesCount();
  TNestedListDataNode* redrawFrom = count > 0 ? RootNode()->GetChildNodeAtIndex(count - 1) : RootNode();
  const TNestedListDataNode* added = RootNode()->AddChildNode(std::move(node));
  RedrawAndSelect(redrawFrom, added);
}

void TFilterNestedList::AddFilterItems(TDeverirHandle filtersHandle)
{
  // What exists stays; the conditions of the other list follow it.
  const int count = RootNode()->ChildNodesCount();
  TNestedListDataNode* redrawFrom = count > 0 ? RootNode()->GetChildNodeAtIndex(count - 1) : RootNode();
  // The index of the last row before anything is added. With five rows it is 4, which afterwards
  // is still the last row of the old conditions; in a list that was empty it is 0, the first added
  // row.
  const int lastRow = std::max(0, int(DisplayRows().size()) - 1);
  LoadListDataFromHandle(filtersHandle);
  ClearSelection();
  DrawFromDataNode(redrawFrom);
  if (lastRow < DisplayRows().size()) {
    // The upper bound keeps the view from scrolling past the end. Contents shorter than the
    // viewport make it negative, which the scroll bar limits to its own minimum.
    verticalScrollBar()->setValue(std::min(DisplayRows()[lastRow]->y(), ContentHeight() - viewport()->height()));
    SelectRow(DisplayRows()[lastRow]);
  }
  NotifyNestedListChanged();
}

QString TFilterNestedList::FirstCustomFilterExpression() const
{
  // Goes by rows, so the first expression in display order counts, also one inside a group. An
  // empty result may mean no expression or an empty one.
  for (const TNestedListRow* row : DisplayRows()) {
    const auto* filterRow = static_cast<const TFilterNestedListRow*>(row);
    if (filterRow->RowType() == frtExpression &&
        filterRow->FilterNode()->FilterCriteria == FilterCriteria::CustomExpression)
      return filterRow->FilterNode()->Value1;
  }
  return {};
}

bool TFilterNestedList::HasCustomFilterExpression() const
{
  // An expression without text does not count here, though AddOrSetFirstCustomFilterExpression
  // would still reuse it.
  const QList<TNestedListRow*>& rows = DisplayRows();
  return std::any_of(rows.begin(), rows.end(), [](const TNestedListRow* row) {
    const auto* filterRow = static_cast<const TFilterNestedListRow*>(row);
    return filterRow->RowType() == frtExpression &&
           filterRow->FilterNode()->FilterCriteria == FilterCriteria::CustomExpression &&
           !filterRow->FilterNode()->Value1.isEmpty();
  });
}

void TFilterNestedList::AddOrSetFirstCustomFilterExpression(const QString& value)
{
  for (TNestedListRow* row : DisplayRows()) {
    auto* filterRow = static_cast<TFilterNestedListRow*>(row);
    if (filterRow->RowType() == frtExpression &&
        filterRow->FilterNode()->FilterCriteria == FilterCriteria::CustomExpression) {
      // The existing condition is changed in place and keeps its row, position and switch; a new
      // one is appended only when no expression is found.
      filterRow->FilterNode()->Value1 = value;
      filterRow->UpdateUIControls();
      NotifyNestedListChanged();
      return;
    }
  }
  AddFilterItem(TFilterItem(FilterCriteria::CustomExpression, value));
}

void TFilterNestedList::UpdateFieldNames(const QHash<QString, QString>& renames)
{
  if (renames.isEmpty())
    return;
  // Each name is looked up once, so a swap of a to b and b to a works. Names without an entry stay
  // as they are.
  for (TFilterChoice& field : FFieldNameList)
    field.Text = renames.value(field.Text, field.Text);
  // New names may break the alphabetical order, so the list is sorted again.
  if (ConnType == ccMONGODB)
    SortChoices(FFieldNameList);
  bool changed = false;
  for (TNestedListRow* row : DisplayRows()) {
    auto* filterRow = static_cast<TFilterNestedListRow*>(row);
    TFilterNestedListDataNode* node = filterRow->FilterNode();
    // Bracket and placeholder rows belong to groups; only rows of conditions are renamed.
    if (filterRow->RowType() != frtExpression || !renames.contains(node->FieldName))
      continue;
    node->FieldName = renames.value(node->FieldName);
    filterRow->UpdateUIControls();
    changed = true;
  }
  if (!changed)
    return;
  // A longer or shorter field name changes the space a row needs, so the widths are worked out
  // once after all renames.
  LayoutDisplayRows();
  NotifyNestedListChanged();
}

void TFilterNestedList::UpdateFieldWarnings(const QStringList& fields, const QStringList& messages,
                                            const QList<bool>& warnings)
{
  // The three lists belong together by index. If their sizes differ, nothing is touched, rather
  // than pairing a field with the wrong message.
  if (fields.isEmpty() || fields.size() != messages.size() || fields.size() != warnings.size())
    return;
  QHash<QString, bool> flagOf;
  QHash<QString, QString> messageOf;
  for (int i = 0; i < fields.size(); ++i) {
    // The first entry of a field decides: for a, a with the flags true, false, the field a gets
    // the warning.
    if (flagOf.contains(fields[i]))
      continue;
    flagOf.insert(fields[i], warnings[i]);
    if (warnings[i] && !messages[i].isEmpty())
      messageOf.insert(fields[i], messages[i]);
  }
  for (TNestedListRow* row : DisplayRows()) {
    auto* filterRow = static_cast<TFilterNestedListRow*>(row);
    TFilterNestedListDataNode* node = filterRow->FilterNode();
    // A field that is not named loses its warning, so the caller has to pass the full set of
    // warnings each time and not just the new ones.
    const bool flag = flagOf.value(node->FieldName, false);
    const QString message = messageOf.value(node->FieldName);
    if (node->HasWarning == flag && node->WarningMessage == message)
      continue;
    node->HasWarning = flag;
    node->WarningMessage = message;
    filterRow->UpdateUIControls();
  }
  // No change is reported: warnings are not part of what TFilterItem carries and so are not saved.
  LayoutDisplayRows();
}

void TFilterNestedList::SelectLastRow()
{
  if (!DisplayRows().isEmpty())
    SelectRow(DisplayRows().last());
}

// ---- New nodes ----

std::unique_ptr<TFilterNestedListDataNode> TFilterNestedList::CreateNewNode(TFilterNestedListDataNode* parent,
                                                                           bool isGroup, bool isCustom)
{
  auto node = std::make_unique<TFilterNestedListDataNode>();
  if (!isGroup && !isCustom && !FFieldNameList.isEmpty()) {
    // The first field not yet filtered, else the first field.
    CollectFilteredFields();
    TFilterChoice field = FFieldNameList.first();
    for (const TFilterChoice& candidate : std::as_const(FFieldNameList))
      if (!FFilteredFields.contains(candidate.Text)) {
        field = candidate;
        break;
      }
    node->FieldName = field.Text;
    // The code of a field choice is its field type, which in turn decides the starting criterion
    // below.
    node->FieldType = TCMDatasetFieldType(field.Code);
  } else {
    node->FieldType = DatasetFieldTypeDefault;
  }
  // A string field starts with Contains and other fields with Equal. Groups and custom expressions
  // are known by their criterion alone, so it has to be set whatever the field type is.
  node->FilterCriteria = isGroup                                     ? FilterCriteria::Group
                         : isCustom                                  ? FilterCriteria::CustomExpression
                         : node->FieldType == DatasetFieldTypeString ? FilterCriteria::Contains
                                                                     : FilterCriteria::Equal;
  node->FilterOperator = foAnd;
  // A node added under a group that is switched off starts switched off as well.
  node->SetEnable(parent ? parent->Enable() : true);
  node->Negate = false;
  // A condition on a field whose values share a type starts with that type.
  node->FilterValueType = ConnType == ccMONGODB ? FFieldValueTypes.value(node->FieldName, fvtString) : fvtString;
  node->DynamicDateTime = DynamicDateTimeMonthToDate;
  node->DynamicDateTimeUnit = DynamicDateTimeUnitYear;
  UpdateNodeStrings(node.get());
  return node;
}

void TFilterNestedList::AddNewNode(TFilterNestedListDataNode* parent, bool isGroup, bool isCustom, int index)
{
  std::unique_ptr<TFilterNestedListDataNode> node = CreateNewNode(parent, isGroup, isCustom);
  // A new group gets a first condition at once, so it does not start as an empty pair of brackets.
  if (isGroup)
    node->AddChildNode(CreateNewNode(node.get(), false, false));
  // A negative index appends. The returned pointer is needed because ownership has moved into the
  // tree.
  TNestedListDataNode* added = index < 0 ? parent->AddChildNode(std::move(node))
                                         : parent->InsertChildNodeAtIndex(std::move(node), index);
  // Under the root, drawing starts at the preceding sibling and spares the rows above: a node put
  // at index 3 redraws from index 2. At index 0 or inside a group, drawing starts at the parent.
  TNestedListDataNode* redrawFrom = parent;
  if (parent->IsRootNode() && added->NodeIndex() > 0)
    redrawFrom = parent->GetChildNodeAtIndex(added->NodeIndex() - 1);
  RedrawAndSelect(redrawFrom, added);
}

// ---- Rows report ----

void TFilterNestedList::HandleRowEnableDisable(TFilterNestedListRow* row, bool isEnable)
{
  TFilterNestedListDataNode* node = row->FilterNode();
  // SetEnable reaches the whole subtree, so the rows of all nodes under this one, and both
  // brackets of a group, have to be refreshed too.
  node->SetEnable(isEnable);
  for (TNestedListRow* other : DisplayRows())
    if (other->DataNode == node || other->DataNode->IsUnderNode(node))
      other->UpdateUIControls();
  NotifyNestedListChanged();
}

// Only the space a row needs has changed, not the filter, so no change is reported.
void TFilterNestedList::HandleRowUIUpdate(TFilterNestedListRow*) { LayoutDisplayRows(); }

void TFilterNestedList::HandleRowContentChange(TFilterNestedListRow*) { NotifyNestedListChanged(); }

// Rows never scroll sideways: a row wider than the list shortens its labels, and each row lays
// itself out again when its width changes.
void TFilterNestedList::LayoutDisplayRows() { UpdateRowWidths(); }

// ---- Value editing ----

void TFilterNestedList::PopupValueEdit(TFilterNestedListRow* row, TFilterNestedListRowEditValueType editValueType,
                                       const QPoint& point)
{
  // One value popup at a time: an earlier one is closed before its pointer is replaced.
  if (FValuePopup)
    FValuePopup->close();
  TFilterNestedListDataNode* node = row->FilterNode();
  auto* popup = new TFilterValuePopupEditForm(this);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  FValuePopup = popup;
  popup->ConnType = ConnType;
  if (ConnType != ccMONGODB) {
    // Here the field type picks the editor: 7 gives the number editor, 12 the time editor, and a
    // code outside the named ranges, such as 8, plain text. For MongoDB the popup keeps its own
    // default, since the value type is chosen there.
    const int type = node->FieldType;
    popup->EditType = type >= 2 && type <= 7 ? fetNumber
                      : type == 10           ? fetDate
                      : type == 11 || type == 12 ? fetTime
                      : type == 13 || type == 14 ? fetDateTime
                                                 : fetText;
  }
  const QString operand = editValueType == EditValueTypeValue1 ? node->Value1 : node->Value2;
  // A value typed for a field whose values share a type takes that type, so that it compares with
  // them; another type stays to be chosen in the popup's type box.
  const TCMFilterValueType valueType =
    ConnType == ccMONGODB ? FFieldValueTypes.value(node->FieldName, node->FilterValueType) : node->FilterValueType;
  // These are the criteria that StoreEditedValue can turn into a list criterion or that are one
  // already. Several values picked for another criterion would have no form to be stored in.
  popup->AllowMultipleSelection =
    QList<int32_t>{FilterCriteria::Equal,          FilterCriteria::NotEqual, FilterCriteria::Contains,
                   FilterCriteria::DoesNotContain, FilterCriteria::InList,   FilterCriteria::NotInList}
      .contains(node->FilterCriteria);
  // The popup answers for the node it was opened on: rows may be rebuilt while it is open.
  const uint64_t serial = node->Serial();
  popup->ValueEditEvent = [this, serial, editValueType](const QString& value, TCMFilterValueType valueType,
                                                        TFilterPopupEditValueContent content) {
    // Looked up only when the value arrives, because a row index taken at opening may by then
    // belong to another condition.
    const int index = ConditionRowIndex(serial);
    if (index >= 0)
      return StoreEditedValue(index, editValueType, value, valueType, content);
    ShowErrorBox(tr("The condition was removed meanwhile; the value was not stored."));
    return false;
  };
  // Copied, so that the conversion does not touch a node that may be gone by then.
  const QString fieldName = node->FieldName;
  popup->ConvertToRawValueEvent = [this, fieldName](const QString& value) {
    return FHost->ConvertToRawValue(fieldName, value);
  };
  // Samples belong to a field, so a condition without one, or a custom expression, gets no fetch
  // and the host is not asked.
  if (!node->FieldName.isEmpty() && node->FilterCriteria != FilterCriteria::CustomExpression) {
    popup->SampleValueFetch = FHost->SampleValueFetcher(node->FieldName);
    popup->SampleValueCancel = FHost->SampleValueCanceller();
  }
  popup->SampleHint = [this](const QString& sample) { return FHost->ObtainHint(sample, true); };
  const bool isList =
    node->FilterCriteria == FilterCriteria::InList || node->FilterCriteria == FilterCriteria::NotInList;
  // The proposed value type goes to the popup only. The node keeps its type until StoreEditedValue
  // accepts a value.
  popup->PrepareShow(node->FieldName, operand, isList, FFilterValueTypeList, valueType, ValueFormSize,
                     ValueFormWithValuePickerSize);
  // The sizes with the value picker and with the plain edit are kept apart, so each form opens
  // again as the user left it. The guarded pointer covers a popup that closes when the list is
  // already gone.
  popup->FormCloseEvent = [list = QPointer<TFilterNestedList>(this)](TPopupForm* form) {
    auto* closed = static_cast<TFilterValuePopupEditForm*>(form);
    if (!list)
      return;
    if (closed->ShowsValuePicker())
      list->ValueFormWithValuePickerSize = closed->size();
    else if (closed->ShowsValueEdit())
      list->ValueFormSize = closed->size();
  };
  if (FValuePickerCustomValueFilterEvent) {
    popup->setupCustomValueFilter(FValuePickerCustomValueFilterName, FValuePickerCustomValueFilterDefaultChecked,
                                  FValuePickerCustomValueFilterEvent, FValuePickerCustomValueFilterClickedEvent);
    // The custom setup needs the box, so it runs after setupCustomValueFilter.
    if (FValuePickerCustomValueFilterCustomSetupEvent)
      FValuePickerCustomValueFilterCustomSetupEvent(popup, popup->CustomValueFilterBox());
  }
  popup->Popup(point.x(), point.y());
}

std::optional<QString> TFilterNestedList::OperandNotOfType(const QStringList& operands, TCMFilterValueType valueType) const
{
  // Only numbers, dates and object ids restrict how a value may look. Other types, other
  // connections and a missing core object accept any operand.
  if (ConnType != ccMONGODB || !CCDeverir || (valueType != fvtNumber && valueType != fvtDate && valueType != fvtOID))
    return std::nullopt;
  // Blank operands pass, so a range whose second value is not filled in yet can still change its
  // type. The first operand that does not fit is returned, for use in the message.
  for (const QString& operand : operands)
    if (!operand.trimmed().isEmpty() && GuessFilterValueType(operand, ccMONGODB) != valueType)
      return operand;
  return std::nullopt;
}

bool TFilterNestedList::RefusesValueType(const QStringList& operands, TCMFilterValueType valueType,
                                         const QString& outcome) const
{
  // True means refused and already told to the user. The caller supplies the outcome, since what
  // happens next differs between typing a value and choosing a type.
  const std::optional<QString> operand = OperandNotOfType(operands, valueType);
  if (operand)
    ShowErrorBox(tr("The value \"%1\" is not of the type %2: %3")
                   .arg(*operand, FilterChoiceText(FFilterValueTypeList, valueType), outcome));
  return operand.has_value();
}

void TFilterNestedList::TakeFieldValueType(TFilterNestedListDataNode* node)
{
  const auto type = FFieldValueTypes.constFind(node->FieldName);
  // The test against the end comes before the iterator is read; swapping the two would read past
  // the map.
  if (ConnType != ccMONGODB || type == FFieldValueTypes.cend() || *type == node->FilterValueType)
    return;
  const bool isList =
    node->FilterCriteria == FilterCriteria::InList || node->FilterCriteria == FilterCriteria::NotInList;
  // The quiet counterpart of ChooseValueType: when an operand does not fit the field's type, the
  // node keeps its own type and no message appears.
  if (OperandNotOfType(OperandsOf(node->Value1, node->Value2, node->FilterCriteria, isList), *type))
    return;
  node->FilterValueType = *type;
  UpdateNodeStrings(node);
}

bool TFilterNestedList::ChooseValueType(TFilterNestedListDataNode* node, TCMFilterValueType valueType)
{
  // True is returned only when the type really changed. Rows are not refreshed and no change is
  // reported here, so that is left to the caller.
  if (node->FilterValueType == valueType)
    return false;
  const bool isList =
    node->FilterCriteria == FilterCriteria::InList || node->FilterCriteria == FilterCriteria::NotInList;
  // Checked against the operands already stored, before the type is touched, so a refusal leaves
  // the condition as it was.
  if (RefusesValueType(
        OperandsOf(node->Value1, node->Value2, node->FilterCriteria, isList), valueType,
        tr("the condition keeps the type %1.").arg(FilterChoiceText(FFilterValueTypeList, node->FilterValueType))))
    return false;
  node->FilterValueType = valueType;
  UpdateNodeStrings(node);
  return true;
}

int TFilterNestedList::ConditionRowIndex(uint64_t serial) const
{
  // Serials are unique and a condition has one expression row, so the first match is the only one.
  // The index holds until the rows are rebuilt and should be used at once.
  for (int i = 0; i < DisplayRows().size(); ++i)
    if (FilterRow(i)->RowType() == frtExpression && FilterRow(i)->FilterNode()->Serial() == serial)
      return i;
  return -1;
}

void TFilterNestedList::setupValuePickerCustomValueFilter(
  const QString& name, bool defaultChecked, const TFilterValuePickerCustomFilterQueryVisible& customValueFilterEvent,
  const TFilterValuePickerCustomValueFilterCustomSetup& customSetupEvent,
  const TFilterValuePickerCustomValueFilterClicked& customValueFilterClickedEvent)
{
  // Only kept here; PopupValueEdit reads it, so a popup that is already open does not change. An
  // empty customValueFilterEvent turns the extra filter off for later popups.
  FValuePickerCustomValueFilterName = name;
  FValuePickerCustomValueFilterDefaultChecked = defaultChecked;
  FValuePickerCustomValueFilterEvent = customValueFilterEvent;
  FValuePickerCustomValueFilterCustomSetupEvent = customSetupEvent;
  FValuePickerCustomValueFilterClickedEvent = customValueFilterClickedEvent;
}

// ---- Dynamic date ranges ----

void TFilterNestedList::PopupDynamicDateTimeEdit(TFilterNestedListRow* row, const QPoint& point)
{
  if (FDynamicDateTimePopup)
    FDynamicDateTimePopup->close();
  const TFilterNestedListDataNode* node = row->FilterNode();
  auto* popup = new TFilterDynamicDateTimePopupEditForm(this);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  FDynamicDateTimePopup = popup;
  // As in PopupValueEdit, the serial and not the node is kept, because the condition may be
  // removed while the popup is open.
  const uint64_t serial = node->Serial();
  popup->ValueEditEvent = [this, serial](TCMFilterDynamicDateTime kind, const QString& value,
                                         TCMFilterDynamicDateTimeUnit unit) {
    const int index = ConditionRowIndex(serial);
    if (index >= 0)
      return StoreDynamicDateTime(index, kind, value, unit);
    ShowErrorBox(tr("The condition was removed meanwhile; the value was not stored."));
    return false;
  };
  // A condition that is no range yet starts from the default range, not from its value.
  const bool dynamic = node->FilterCriteria == FilterCriteria::DynamicDateTime;
  popup->PrepareShow(FDynamicDateTimeList, FDynamicDateTimeUnitList, node->DynamicDateTime,
                     dynamic ? node->Value1 : QString(), node->DynamicDateTimeUnit);
  popup->Popup(point.x(), point.y());
}

void TFilterNestedList::SetNodeDynamicDateTime(TFilterNestedListDataNode* node, TCMFilterDynamicDateTime kind,
                                               const QString& value, TCMFilterDynamicDateTimeUnit unit)
{
  // Whatever criterion the condition had is replaced, and Value1 now holds the count of the range.
  // The criterion has to be set before UpdateNodeStrings, which takes its text from it.
  node->FilterCriteria = FilterCriteria::DynamicDateTime;
  node->DynamicDateTime = kind;
  node->Value1 = value;
  node->DynamicDateTimeUnit = unit;
  node->DynamicDateTimeDisplay = CCDeverir ? CCDeverir->obtainFilterDynamicDateTimeDisplay(kind, value, unit) : QString();
  UpdateNodeStrings(node);
}

bool TFilterNestedList::StoreDynamicDateTime(int rowIndex, TCMFilterDynamicDateTime kind, const QString& value,
                                             TCMFilterDynamicDateTimeUnit unit)
{
  TFilterNestedListRow* row = FilterRow(rowIndex);
  if (!row || row->RowType() != frtExpression)
    return true;
  // Without the core object nothing can be checked, so the range is refused. The check precedes
  // every change, and a refusal leaves the condition as it was.
  if (!CCDeverir || !CCDeverir->validateDynamicDateTime(kind, value, unit)) {
    ShowErrorBox(tr("The date range is not valid: give a whole count from 1 to 9999 for the kinds that count."));
    return false;
  }
  SetNodeDynamicDateTime(row->FilterNode(), kind, value, unit);
  // The row takes the new texts first, then the widths are worked out from them, and listeners
  // hear of the change last.
  row->UpdateUIControls();
  LayoutDisplayRows();
  NotifyNestedListChanged();
  return true;
}

bool TFilterNestedList::StoreEditedValue(int rowIndex, TFilterNestedListRowEditValueType editValueType,
                                         const QString& value, TCMFilterValueType valueType,
                                         TFilterPopupEditValueContent content)
{
  const bool listContent = content == fvcList;
  TFilterNestedListRow* row = FilterRow(rowIndex);
  // The index from ConditionRowIndex always names an expression row; another index stores nothing
  // and shows no error.
  if (!row || row->RowType() != frtExpression)
    return true;
  TFilterNestedListDataNode* node = row->FilterNode();
  // The value is a list if the popup delivers one or if the condition already is one, even when
  // the criterion has yet to change below.
  const bool isListValue =
    listContent || node->FilterCriteria == FilterCriteria::InList || node->FilterCriteria == FilterCriteria::NotInList;
  // The host's check and the type check both come before the first assignment, so a refused value
  // leaves the node unchanged.
  if (!FHost->ValidateValue(node->FieldName, value, isListValue)) {
    ShowErrorBox(tr("Value format is invalid"));
    return false;
  }
  const bool first = editValueType == EditValueTypeValue1;
  // The type holds for both operands, so the new value is checked along with the one that stays:
  // changing the end of a range from 1 to 5 into 9 checks 1 and 9.
  if (RefusesValueType(OperandsOf(first ? value : node->Value1, first ? node->Value2 : value, node->FilterCriteria,
                                  isListValue),
                       valueType, tr("type such a value or choose another type.")))
    return false;
  (editValueType == EditValueTypeValue1 ? node->Value1 : node->Value2) = value;
  node->FilterValueType = valueType;
  // A reference into the node, so the assignments below change the condition itself.
  int32_t& criteria = node->FilterCriteria;
  // The criterion follows the content. Equal or Contains with a list becomes InList, and a single
  // value turns InList into Equal, so a Contains that went through a list comes back as Equal. The
  // negated criteria go the same way, and others stay.
  if (listContent && (criteria == FilterCriteria::Equal || criteria == FilterCriteria::Contains))
    criteria = FilterCriteria::InList;
  else if (listContent && (criteria == FilterCriteria::NotEqual || criteria == FilterCriteria::DoesNotContain))
    criteria = FilterCriteria::NotInList;
  else if (content == fvcSingle && criteria == FilterCriteria::InList)
    criteria = FilterCriteria::Equal;
  else if (content == fvcSingle && criteria == FilterCriteria::NotInList)
    criteria = FilterCriteria::NotEqual;
  // Runs after the type and the criterion are settled, since both texts are taken from them.
  UpdateNodeStrings(node);
  row->UpdateUIControls();
  LayoutDisplayRows();
  NotifyNestedListChanged();
  return true;
}
