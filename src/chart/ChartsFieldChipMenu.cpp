// The chart designer's chip menu.
#include "chart/ChartsFieldChipMenu.h"

#include "chart/CollectionFrame.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsChartField.h"

using namespace Qt::StringLiterals;

namespace {

// The base words of the aggregates by code; codes 19 to 27 (the extracts) add " (Extract)".
QString AggregateCaption(int32_t code)
{
  // The aggregate code is the index into Words; the extracts' words start again at 0 in their own
  // table.
  static const char* const Words[] = {"None",   "None",    "Sum",   "Average", "First", "Last", "Count",
                                      "Count (Distinct)", "Min", "Max", "Median",  "Year",  "Quarter",
                                      "Month",  "Week",    "Day",   "Hour",    "Minute", "Second"};
  static const char* const Extracts[] = {"Year", "Quarter", "Month",  "Week",  "Days of the Week",
                                         "Day",  "Hour",    "Minute", "Second"};
  // Words holds 19 entries, so code 20 falls through to Extracts[20 - 19] and reads "Quarter
  // (Extract)". The second table is indexed without a check: code must lie between 0 and 27.
  if (code >= 0 && code < int32_t(std::size(Words)))
    return Translate(QString::fromLatin1(Words[code]));
  return Translate(QString::fromLatin1(Extracts[code - int32_t(std::size(Words))])) + u" ("_s +
         Translate(u"Extract"_s) + u')';
}

// These follow the two tables above: 18 is the last index of Words, and the nine extracts after it
// end at 27. A word added to either table moves them.
constexpr int32_t LastPlainAggregate = 18;
constexpr int32_t LastAggregate = 27;

bool IsTextType(TCMChartsFieldType type) { return int(type) == 7 || int(type) == 8; }

} // namespace

// Lays out all entries once and connects them; Prepare later only shows, hides, checks, orders and
// refills them. The aggregate and value operation submenus stay empty here, since their contents
// depend on the chip.
TChartsFieldChipMenu::TChartsFieldChipMenu(QWidget* parent, TEvents events)
    : QMenu(parent), FEvents(std::move(events)), FAggregateMenu(new QMenu(this)),
      FValueOperationMenu(new QMenu(this)), FSortMenu(new QMenu(this))
{
  // Wraps an event without arguments so that an unset one does nothing. The event is copied when
  // the entry is connected, so it must be taken from FEvents, as the constructor's parameter has
  // been moved from.
  const auto call = [](const std::function<void()>& event) {
    return [event] {
      if (event)
        event();
    };
  };
  FAggregateMenu->setTitle(Translate(u"Aggregate"_s));
  // The submenu's own action is kept, because enabling or hiding it does the same to the whole
  // submenu.
  miAggregate = addMenu(FAggregateMenu);
  for (int32_t code = 0; code <= LastAggregate; ++code) {
    // The action is a child of this menu and not of the submenu. QMenu::clear deletes the actions
    // a menu owns, so with the submenu as parent Reset would destroy it and leave a dangling
    // pointer in the map.
    QAction* action = AggregateActions[code] = new QAction(AggregateCaption(code), this);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, code] {
      if (FEvents.UpdateAggregate)
        FEvents.UpdateAggregate(code);
    });
  }
  // Also a child of this menu, for the same reason: FillAggregates puts it into the submenu again
  // after each clear.
  acActAsGroup = new QAction(Translate(u"Act as Group"_s), this);
  acActAsGroup->setCheckable(true);
  connect(acActAsGroup, &QAction::triggered, this, call(FEvents.ActAsGroup));

  QMenu* range = addMenu(Translate(u"Range"_s));
  miRange = range->menuAction();
  acAddRange = range->addAction(Translate(u"Add Range"_s), this, call(FEvents.AddRange));
  acEditRange = range->addAction(Translate(u"Edit Range"_s), this, call(FEvents.EditRange));
  acRemoveRange = range->addAction(Translate(u"Remove Range"_s), this, call(FEvents.RemoveRange));

  FValueOperationMenu->setTitle(Translate(u"Value Operation"_s));
  miValueOperation = addMenu(FValueOperationMenu);
  const char* const operations[] = {"None", "Subtract", "Cumulative"};
  for (int32_t code = 0; code < 3; ++code) {
    // Owned by this menu like the aggregate actions, so that it outlives the clearing of its
    // submenu.
    QAction* action = ValueOperationActions[code] = new QAction(Translate(QString::fromLatin1(operations[code])), this);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, code] {
      if (FEvents.UpdateValueOperation)
        FEvents.UpdateValueOperation(code);
    });
  }
  addSeparator();

  QMenu* filter = addMenu(Translate(u"Display Filter"_s));
  miDisplayFilter = filter->menuAction();
  // Makes the slot of one quick filter entry, with its criteria code bound by value; FEvents is
  // looked up only when the entry is triggered.
  const auto quickFilter = [this](int32_t criteria) {
    return [this, criteria] {
      if (FEvents.QuickFilter)
        FEvents.QuickFilter(criteria);
    };
  };
  const QString more = u"..."_s;
  // The filter entries belong to their submenu, which is never cleared; Prepare only changes their
  // visibility and one caption.
  acFilterEqual = filter->addAction(Translate(u"Equals"_s) + more, this, quickFilter(1));
  acFilterNotEqual = filter->addAction(Translate(u"Does Not Equal"_s) + more, this, quickFilter(2));
  acFilterLike = filter->addAction(Translate(u"Contains"_s) + more, this, quickFilter(7));
  acFilterUnlike = filter->addAction(Translate(u"Does Not Contain"_s) + more, this, quickFilter(9));
  acFilterGreaterOrEqual = filter->addAction(Translate(u"Greater Than or Equal To"_s) + more, this, quickFilter(6));
  acFilterLessOrEqual = filter->addAction(Translate(u"Less Than or Equal To"_s) + more, this, quickFilter(4));
  filter->addSeparator();
  acToggleDisplayFilter =
    filter->addAction(Translate(u"Show Filter Pane"_s), this, call(FEvents.ShowDisplayFilterPane));
  // This designer keeps its bars' panel hidden: the entry and its separator stay hidden too.
  acToggleDisplayFilter->setVisible(false);
  filter->addSeparator()->setVisible(false);
  acFilterRemove = filter->addAction(Translate(u"Remove Filter"_s), this, call(FEvents.RemoveFilter));
  acFilterRemoveAll = filter->addAction(Translate(u"Remove All"_s), this, call(FEvents.RemoveAllFilters));

  FSortMenu->setTitle(Translate(u"Sort"_s));
  miSort = addMenu(FSortMenu);
  const auto sortCaption = [](const QString& word, const QString& direction) {
    return Translate(word) + u" ("_s + Translate(direction) + u')';
  };
  // One row for each sort category, ascending first. The rows must stay in category order, since
  // the loop below finds them by number.
  const QString totals[][2] = {{Translate(u"Sort Ascending"_s), Translate(u"Sort Descending"_s)},
                               {sortCaption(u"Sort Row Total"_s, u"Ascending"_s),
                                sortCaption(u"Sort Row Total"_s, u"Descending"_s)},
                               {sortCaption(u"Sort Column Total"_s, u"Ascending"_s),
                                sortCaption(u"Sort Column Total"_s, u"Descending"_s)},
                               {sortCaption(u"Sort Group Value"_s, u"Ascending"_s),
                                sortCaption(u"Sort Group Value"_s, u"Descending"_s)}};
  // Categories count from 1 and rows from 0: category 3 takes totals[2], the column total pair,
  // and its entries report 3 to QuickSort.
  for (int32_t category = 1; category <= 4; ++category) {
    const auto sort = [this, category](bool ascending) {
      return [this, category, ascending] {
        if (FEvents.QuickSort)
          FEvents.QuickSort(ascending, category);
      };
    };
    SortActions[category] = {FSortMenu->addAction(totals[category - 1][0], this, sort(true)),
                             FSortMenu->addAction(totals[category - 1][1], this, sort(false))};
  }
  FSortMenu->addSeparator();
  acToggleSort = FSortMenu->addAction(Translate(u"Show Sort Pane"_s), this, call(FEvents.ShowSortPane));
  acToggleSort->setVisible(false);
  FSortMenu->addSeparator()->setVisible(false);
  acSortRemoveAll = FSortMenu->addAction(Translate(u"Remove All Sorts"_s), this, call(FEvents.RemoveAllSorts));

  miSeparator2 = addSeparator();
  acRename = addAction(Translate(u"Set Alias"_s), this, call(FEvents.Rename));
  acDelete = addAction(Translate(u"Delete"_s), this, call(FEvents.Delete));
}

// Puts the entries that depend on the chip into their off state, so that whatever Prepare does not
// reach stays off and nothing is left over from the chip before. "Delete" is not touched and stays
// available for any selection.
void TChartsFieldChipMenu::Reset()
{
  for (const auto& [code, action] : AggregateActions) {
    action->setVisible(false);
    action->setChecked(false);
    action->setEnabled(false);
  }
  // Takes out the actions and deletes the separators the last filling added. The actions
  // themselves survive, as this menu owns them.
  FAggregateMenu->clear();
  miAggregate->setEnabled(false);
  acActAsGroup->setVisible(false);
  acActAsGroup->setEnabled(false);
  miDisplayFilter->setVisible(false);
  miSort->setVisible(false);
  miSeparator2->setVisible(false);
  acRename->setEnabled(false);
  miRange->setVisible(false);
  for (QAction* action : {acAddRange, acEditRange, acRemoveRange})
    action->setVisible(false);
  for (const auto& [code, action] : ValueOperationActions) {
    action->setVisible(false);
    action->setChecked(false);
    action->setEnabled(false);
  }
  FValueOperationMenu->clear();
  miValueOperation->setVisible(false);
  // The sort entries are only hidden and stay in their submenu; FillSorts moves the supported ones
  // and shows them again.
  for (const auto& [category, pair] : SortActions) {
    pair.first->setVisible(false);
    pair.second->setVisible(false);
  }
}

// Resets the menu, finds the selected chip's field by its shelf (metric) and position, and then
// sets each group of entries from what the core library answers for that place. Reset has to come
// first, as the Fill methods add to submenus they expect to be empty.
void TChartsFieldChipMenu::Prepare(const TDeverirCollectionFrame& frame, TDeverirHandle service,
                                   TDeverirHandle chart)
{
  Reset();
  const QList<TDeverirCollectionItem*> selected = frame.ObtainSelectedCollectionItemList();
  // With no chip or several there is no single field to ask about, so the state Reset left is the
  // final one.
  if (selected.size() != 1)
    return;
  int metric = -1;
  int position = -1;
  frame.ObtainCollectionItemIndex(selected.first(), metric, position);
  const TDeverirHandle field = CCDeverir->chartsWorkspaceFormObtainMetricChartField(service, chart, metric, position);
  const QString fullName = CCDeverir->chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(service, chart, field);
  TCMChartsChartField wrapper;
  wrapper.setCCHandle(field);
  TCMChartsAggregateType aggregate;
  TCMChartsFieldType fieldType;
  TCMChartsValueOperation operation;
  bool hasRange = false;
  {
    // The values are copied out under one read access, which ends with the block; the questions to
    // the core library below are asked without holding it.
    const TCMReadAccess access(wrapper);
    aggregate = wrapper.AggregateType();
    fieldType = wrapper.FieldType();
    operation = wrapper.ValueOperation();
    // Both are needed: a range that is switched off, or enabled without range information, does
    // not count as one.
    hasRange = wrapper.IsFieldRangeEnabled() && wrapper.FieldRangeInfo();
  }

  // The maps of actions are keyed by plain numbers, so the core library's codes are converted
  // before they are handed on.
  QList<int32_t> aggregates;
  for (const TCMChartsAggregateType code :
       CCDeverir->chartsWorkspaceFormObtainAvailableAggregateTypes(service, chart, metric, position))
    aggregates << int32_t(code);
  bool actedAsGroup = false;
  const bool actAsGroup =
    CCDeverir->chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(service, chart, metric, position, actedAsGroup);
  FillAggregates(aggregates, int32_t(aggregate), actAsGroup, actedAsGroup);

  miDisplayFilter->setVisible(true);
  const int32_t code = int32_t(aggregate);
  // A text field keeps text values only with no aggregate (0), First (4) or Last (5). A count of
  // texts, code 6, is a number, so that chip gets the two comparisons in place of "Contains" and
  // "Does Not Contain".
  const bool textFilters = IsTextType(fieldType) && (code == 0 || code == 4 || code == 5);
  acFilterLike->setVisible(textFilters);
  acFilterUnlike->setVisible(textFilters);
  acFilterGreaterOrEqual->setVisible(!textFilters);
  acFilterLessOrEqual->setVisible(!textFilters);
  // The caption names the field, so it is set anew for each chip.
  acFilterRemove->setText(Translate(u"Remove Filters for \"%1\""_s).arg(fullName));

  QList<int32_t> categories;
  for (const TCMChartsSortCategory category :
       CCDeverir->chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(service, chart, metric, position))
    categories << int32_t(category);
  FillSorts(categories);

  acRename->setEnabled(true);
  miSeparator2->setVisible(true);
  // A range the field carries can always be removed, also where the field no longer takes one
  // (a text field given a range before ranges were kept to numbers and dates).
  const bool takesRange =
    CCDeverir->chartsWorkspaceFormCheckMetricChartFieldSupportRange(service, chart, metric, position);
  miRange->setVisible(takesRange || hasRange);
  // Without a range a field that takes one offers only "Add Range"; with one it offers "Edit
  // Range" and "Remove Range".
  acAddRange->setVisible(takesRange && !hasRange);
  acEditRange->setVisible(takesRange && hasRange);
  acRemoveRange->setVisible(hasRange);

  QList<int32_t> operations;
  for (const TCMChartsValueOperation each :
       CCDeverir->chartsWorkspaceFormObtainAvailableValueOperations(service, chart, metric, position))
    operations << int32_t(each);
  FillValueOperations(operations, int32_t(operation));
}

// Shows the supported aggregates and fills the emptied submenu: "Act as Group" with its separator,
// then the plain aggregates, then the extracts.
void TChartsFieldChipMenu::FillAggregates(const QList<int32_t>& codes, int32_t current, bool actAsGroup,
                                          bool actedAsGroup)
{
  acActAsGroup->setVisible(actAsGroup);
  if (!codes.isEmpty()) {
    miAggregate->setEnabled(true);
    for (const auto& [code, action] : AggregateActions) {
      action->setVisible(codes.contains(code));
      // The aggregate in use is checked and disabled, so it can be seen but not chosen again; with
      // current 2, "Sum" is ticked and greyed.
      action->setEnabled(code != current);
      action->setChecked(code == current);
    }
  }
  if (actAsGroup) {
    acActAsGroup->setChecked(actedAsGroup);
    // Once the field acts as a group the entry is only a checked mark and cannot be triggered.
    acActAsGroup->setEnabled(!actedAsGroup);
    FAggregateMenu->addAction(acActAsGroup);
    FAggregateMenu->addSeparator();
  }
  // The extracts come last, below one separator.
  QList<QAction*> extracts;
  // Goes through codes and not the map, which keeps the core library's order. Codes 2, 20, 3 give
  // "Sum", "Average", a separator and "Quarter (Extract)"; a code without an action is skipped.
  for (const int32_t code : codes) {
    const auto found = AggregateActions.find(code);
    if (found == AggregateActions.end())
      continue;
    if (code <= LastPlainAggregate)
      FAggregateMenu->addAction(found->second);
    else
      extracts << found->second;
  }
  if (!extracts.isEmpty()) {
    FAggregateMenu->addSeparator();
    FAggregateMenu->addActions(extracts);
  }
}

// Works like FillAggregates, without groups or separators. An empty list leaves the submenu
// hidden, as Reset set it.
void TChartsFieldChipMenu::FillValueOperations(const QList<int32_t>& codes, int32_t current)
{
  if (codes.isEmpty())
    return;
  miValueOperation->setVisible(true);
  for (const auto& [code, action] : ValueOperationActions) {
    action->setVisible(codes.contains(code));
    action->setEnabled(code != current);
    action->setChecked(code == current);
  }
  // Added in the order of codes; a code other than 0 to 2 has no action and is passed over.
  for (const int32_t code : codes)
    if (const auto found = ValueOperationActions.find(code); found != ValueOperationActions.end())
      FValueOperationMenu->addAction(found->second);
}

// Moves the supported pairs to the front of the sort submenu and shows them. The other pairs stay
// hidden behind them, before the separator and "Remove All Sorts".
void TChartsFieldChipMenu::FillSorts(const QList<int32_t>& categories)
{
  miSort->setVisible(!categories.isEmpty());
  // The supported pairs go to the top of the submenu in the core library's order.
  int place = 0;
  for (const int32_t category : categories) {
    const auto found = SortActions.find(category);
    if (found == SortActions.end())
      continue;
    // place is the next free position from the top. For categories 3, 1 the pair of 3 goes to
    // positions 0 and 1 and the pair of 1 to 2 and 3, ascending first in each.
    for (QAction* action : {found->second.first, found->second.second}) {
      // Removed before the list is read, so that place counts the actions without this one.
      // removeAction does not delete it.
      FSortMenu->removeAction(action);
      const QList<QAction*> actions = FSortMenu->actions();
      // Inserts before the action now at place; a null one makes Qt append at the end.
      FSortMenu->insertAction(place < actions.size() ? actions.at(place) : nullptr, action);
      action->setVisible(true);
      ++place;
    }
  }
}
