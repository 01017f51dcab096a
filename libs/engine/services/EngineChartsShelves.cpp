// Chart shelves: the shelves ("metrics") a chart's type has, the fields on each, and the moves
// and exchanges of fields between places, which the charts workspace records for undo and
// announces with "ChartsChartMetricChanged". A chart field object's shelf is its Shelf
// property; its place is its position among the fields of its kind (dimensions or measures)
// that sit on the same shelf.
#include "cc_engine.h"

#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "store/EngineContext.h"
#include "store/EngineTexts.h"

#include <numeric>

namespace Engine {

namespace {

// An enumerator without a case falls through to the empty string after the switch; leaving out a
// default lets the compiler warn about it. X and Y skip LocaliseText and read the same in every
// language.
QString ShelfName(TChartShelf shelf)
{
  switch (shelf) {
  case TChartShelf::Category:
    return LocaliseText(QStringLiteral("Category"));
  case TChartShelf::Series:
    return LocaliseText(QStringLiteral("Series"));
  case TChartShelf::Columns:
    return LocaliseText(QStringLiteral("Columns"));
  case TChartShelf::Value:
    return LocaliseText(QStringLiteral("Value"));
  case TChartShelf::LineValue:
    return LocaliseText(QStringLiteral("Line Value"));
  case TChartShelf::X:
    return QStringLiteral("X");
  case TChartShelf::Y:
    return QStringLiteral("Y");
  case TChartShelf::Size:
    return LocaliseText(QStringLiteral("Size"));
  }
  return {};
}

QString ShelfTooltip(TChartShelf shelf)
{
  return IsDimensionShelf(shelf) ? LocaliseText(QStringLiteral("The fields the data is grouped by"))
                                 : LocaliseText(QStringLiteral("The fields whose values are aggregated"));
}

// The fields of one kind with what refers to them by position.
struct TChartFieldsStateView {
  // Pointers into the state being edited, so the struct can be passed by value and Reorder still
  // changes the caller's lists.
  std::vector<TChartField>* Fields;
  std::vector<TWorkspaceChartSort>* Sorts;
  // These refer to measures alone, so they are left as they are when dimensions are reordered.
  std::vector<TWorkspaceChartFilter>* HavingFilters;
  // Tells which kind Fields holds. Sorts mixes both kinds, and this flag picks out the entries
  // whose Index counts in this list.
  bool IsMeasures;
};

// The positions in the list of the fields on the shelf, in order.
std::vector<size_t> PositionsOn(const std::vector<TChartField>& fields, TChartShelf shelf)
{
  // Fields of different shelves can be interleaved in one list. With shelves Category, Series,
  // Category, the positions on Category are 0 and 2, so place 1 on that shelf is list position 2.
  std::vector<size_t> positions;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].Shelf == shelf)
      positions.push_back(i);
  return positions;
}

// Puts the fields of a kind in the new order (order[k]: the old position of the field that
// now stands at k) and points the sorts and having filters at the new positions.
void Reorder(TChartFieldsStateView state, const std::vector<size_t>& order)
{
  // The order must be a permutation of the whole list: a position left out would drop its field,
  // and one beyond the end would read outside the vector.
  std::vector<TChartField> reordered;
  // The inverse of order, from old position to new. With order {1, 2, 0} the field from position 0
  // now stands at 2, so newIndex is {2, 0, 1} and a sort with Index 0 becomes 2.
  std::vector<int32_t> newIndex(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    reordered.push_back((*state.Fields)[order[k]]);
    newIndex[order[k]] = int32_t(k);
  }
  *state.Fields = std::move(reordered);
  // An index that is negative or past the end points at no field of this list and is kept
  // unchanged.
  for (TWorkspaceChartSort& sort : *state.Sorts)
    if (sort.IsMeasure == state.IsMeasures && sort.Index >= 0 && size_t(sort.Index) < newIndex.size())
      sort.Index = newIndex[size_t(sort.Index)];
  if (state.IsMeasures)
    for (TWorkspaceChartFilter& filter : *state.HavingFilters)
      if (filter.Measure >= 0 && size_t(filter.Measure) < newIndex.size())
        filter.Measure = newIndex[size_t(filter.Measure)];
}

// Compares names and shelves in list order and nothing else. As names are unique in a chart, equal
// sequences mean that no field moved, so the sorts and filters remapped by Reorder are unchanged
// too. A difference in aggregation or range does not count.
bool SameFields(const std::vector<TChartField>& a, const std::vector<TChartField>& b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TChartField& x, const TChartField& y) { return x.Name == y.Name && x.Shelf == y.Shelf; });
}

} // namespace

// The order of the returned rules gives metric indexes their meaning: the other methods and the
// entries below take an index into this list. A chart the workspace does not hold has no shelves,
// so any index into it is out of range. A missing chart type is read as 0.
std::vector<TChartShelfRule> TChartsWorkspaceService::ChartShelves(TDeverirHandle chart)
{
  if (!Holds(ChartsProp::Charts, chart))
    return {};
  return ChartShelfRules(TChartKind(ReadPlain<int32_t>(chart, ChartProp::ChartType).value_or(0)));
}

// Reads the field objects, while the moves work on the definitions. Places agree between the two
// because ApplyChartFields brings the objects into the order of the definition lists.
TObjectList TChartsWorkspaceService::ShelfFields(TDeverirHandle chart, int32_t metricIndex)
{
  const std::vector<TChartShelfRule> shelves = ChartShelves(chart);
  if (metricIndex < 0 || size_t(metricIndex) >= shelves.size())
    return {};
  const TChartShelf shelf = shelves[size_t(metricIndex)].Shelf;
  TObjectList fields;
  // The shelf decides which list is searched, as dimensions and measures are kept apart. A field
  // with no Shelf value matches no shelf.
  for (const TDeverirHandle field :
       ReadChildren(chart, IsDimensionShelf(shelf) ? ChartProp::Dimensions : ChartProp::Measures))
    if (ReadPlain<int32_t>(field, ChartFieldProp::Shelf) == int32_t(shelf))
      fields.push_back(field);
  return fields;
}

// Takes the field out of its list, finds the insertion point among the fields left on the target
// shelf, and lets Reorder rebuild the list. Returns false, with the chart untouched, for a bad
// metric or source index, a change between dimensions and measures, or a full target shelf. A
// target place that is negative or past the end is not refused; it appends.
bool TChartsWorkspaceService::MoveChartField(TDeverirHandle chart, int32_t sourceMetric, int32_t sourceField,
                                             int32_t targetMetric, int32_t targetField)
{
  return EditChartFields(chart, [&](TChartFieldsState& state, const std::vector<TChartShelfRule>& shelves) {
    if (sourceMetric < 0 || targetMetric < 0 || size_t(sourceMetric) >= shelves.size() ||
        size_t(targetMetric) >= shelves.size())
      return false;
    const TChartShelfRule source = shelves[size_t(sourceMetric)];
    const TChartShelfRule target = shelves[size_t(targetMetric)];
    // The two kinds live in separate lists with separate indexes, so a field cannot cross from one
    // to the other by reordering.
    if (IsDimensionShelf(source.Shelf) != IsDimensionShelf(target.Shelf))
      return false;
    const bool measures = !IsDimensionShelf(source.Shelf);
    std::vector<TChartField>& fields = measures ? state.Measures : state.Dimensions;
    const std::vector<size_t> sourcePlaces = PositionsOn(fields, source.Shelf);
    if (sourceField < 0 || size_t(sourceField) >= sourcePlaces.size())
      return false;
    const bool sameShelf = source.Shelf == target.Shelf;
    // The limit matters just when the shelf gains a field; a move within a full shelf keeps its
    // count. A limit of 0 or less means none.
    if (!sameShelf && target.Limit > 0 && PositionsOn(fields, target.Shelf).size() >= size_t(target.Limit))
      return false;
    // The target place is counted with the field still in its old place.
    int32_t place = targetField;
    // Taking the field out shifts the later ones down by one. On a shelf A, B, C, moving A to
    // place 2 gives place 1 among B, C, so the result is B, A, C; place 3 gives B, C, A, and place
    // 1 leaves A where it was.
    if (sameShelf && place > sourceField)
      --place;
    const size_t moved = sourcePlaces[size_t(sourceField)];
    std::vector<size_t> order(fields.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The list still counts 0, 1, 2 and so on here, so the element at index moved is the field
    // itself.
    order.erase(order.begin() + std::ptrdiff_t(moved));
    // Positions in the shortened order, not in fields, because insertAt is used on that order. The
    // moved field is already out, so it is not counted on its own shelf.
    std::vector<size_t> targetPlaces;
    for (size_t k = 0; k < order.size(); ++k)
      if (fields[order[k]].Shelf == target.Shelf)
        targetPlaces.push_back(k);
    // Insert before the field now at the wanted place; failing that, right after the last field of
    // the shelf; on an empty shelf, at the end of the whole list.
    const size_t insertAt = place >= 0 && size_t(place) < targetPlaces.size() ? targetPlaces[size_t(place)]
                            : targetPlaces.empty()                            ? order.size()
                                                                              : targetPlaces.back() + 1;
    order.insert(order.begin() + std::ptrdiff_t(insertAt), moved);
    // Done before Reorder, which copies the fields by their old positions and so carries the new
    // shelf along. A move to another shelf may leave the list order as it was and change just this
    // value.
    fields[moved].Shelf = target.Shelf;
    Reorder({&fields, &state.Sorts, &state.HavingFilters, measures}, order);
    return true;
  });
}

// Exchanges two fields of the same kind, on one shelf or two. Unlike in a move, both places must
// hold a field. Limits need no check because the number of fields on each shelf stays the same.
bool TChartsWorkspaceService::SwapChartFields(TDeverirHandle chart, int32_t sourceMetric, int32_t sourceField,
                                              int32_t targetMetric, int32_t targetField)
{
  return EditChartFields(chart, [&](TChartFieldsState& state, const std::vector<TChartShelfRule>& shelves) {
    if (sourceMetric < 0 || targetMetric < 0 || size_t(sourceMetric) >= shelves.size() ||
        size_t(targetMetric) >= shelves.size())
      return false;
    const TChartShelf source = shelves[size_t(sourceMetric)].Shelf;
    const TChartShelf target = shelves[size_t(targetMetric)].Shelf;
    if (IsDimensionShelf(source) != IsDimensionShelf(target))
      return false;
    const bool measures = !IsDimensionShelf(source);
    std::vector<TChartField>& fields = measures ? state.Measures : state.Dimensions;
    const std::vector<size_t> sourcePlaces = PositionsOn(fields, source);
    const std::vector<size_t> targetPlaces = PositionsOn(fields, target);
    if (sourceField < 0 || targetField < 0 || size_t(sourceField) >= sourcePlaces.size() ||
        size_t(targetField) >= targetPlaces.size())
      return false;
    // Each field takes the other's place and shelf.
    const size_t a = sourcePlaces[size_t(sourceField)];
    const size_t b = targetPlaces[size_t(targetField)];
    // Together with the swapped order this keeps the shelf at each list position and changes just
    // who stands there. With A on Category at 0 and B on Series at 2, position 0 ends as B on
    // Category and position 2 as A on Series.
    std::swap(fields[a].Shelf, fields[b].Shelf);
    std::vector<size_t> order(fields.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::swap(order[a], order[b]);
    Reorder({&fields, &state.Sorts, &state.HavingFilters, measures}, order);
    return true;
  });
}

// The shared path of moves and exchanges: edit works on a copy of the chart's state and may refuse
// by returning false, which leaves the definition, the objects and the history untouched. An
// accepted edit is applied, recorded for undo and announced. True also covers an edit that changed
// nothing.
bool TChartsWorkspaceService::EditChartFields(
  TDeverirHandle chart, const std::function<bool(TChartFieldsState&, const std::vector<TChartShelfRule>&)>& edit)
{
  if (!Holds(ChartsProp::Charts, chart))
    return false;
  // Filled under the lock and sent after the inner block has released it.
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const auto found = FDefinitions.find(chart);
    TChart* definition = found == FDefinitions.end() ? nullptr : std::get_if<TChart>(&found->second);
    if (!definition)
      return false;
    // The initialisers follow the member order of TChartFieldsState. The sorts and filters are
    // part of the snapshot because their indexes count in these field lists; undoing the order
    // alone would leave them pointing at other fields.
    const TChartFieldsState old{definition->Dimensions, definition->Measures, definition->HavingFilters,
                                definition->Sorts, definition->Filters};
    TChartFieldsState made = old;
    if (!edit(made, ChartShelfRules(definition->Type)))
      return false;
    // A field put back where it stood changes nothing.
    if (SameFields(old.Dimensions, made.Dimensions) && SameFields(old.Measures, made.Measures))
      return true;
    // Applied before recording, so that the undo information posted next already includes this
    // step.
    ApplyChartFields(chart, made, posts);
    // Both steps own full copies of the state and set it outright instead of reversing a move. The
    // chart goes through Resolve when a step runs, and the notification goes to FSink, since the
    // local posts are gone by then.
    FHistory.Record({[this, chart, old] { ApplyChartFields(Resolve(chart), old, *FSink); },
                     [this, chart, made] { ApplyChartFields(Resolve(chart), made, *FSink); }});
    PostUndoInfo(posts);
  }
  PostAll(posts);
  return true;
}

// Sets the definition first, then makes the field objects match it in order and values. Used for
// the first application as well as for undo and redo, so it relies on nothing but the given state.
void TChartsWorkspaceService::ApplyChartFields(TDeverirHandle chart, const TChartFieldsState& state, TPosts& posts)
{
  if (const auto found = FDefinitions.find(chart); found != FDefinitions.end())
    if (auto* definition = std::get_if<TChart>(&found->second)) {
      definition->Dimensions = state.Dimensions;
      definition->Measures = state.Measures;
      definition->HavingFilters = state.HavingFilters;
      definition->Sorts = state.Sorts;
      definition->Filters = state.Filters;
    }
  // The field objects follow their definitions, found by their names (unique in a chart).
  for (const auto& [list, fields] :
       {std::pair{ChartProp::Dimensions, &state.Dimensions}, std::pair{ChartProp::Measures, &state.Measures}}) {
    // Without an accessor this list is skipped whole, including the rebuild and the value writes
    // below.
    const TDeverirHandle accessor = BeginAccess(chart, TAccessKind::ReadWrite);
    if (!accessor)
      continue;
    const int64_t count = ReadListCount(accessor, list);
    // Positions before i are settled, so the search starts at i. For a wanted order C, A, B over
    // objects A, B, C, the first pass finds C at 2 and brings it to 0. A name that is not found
    // leaves position i unsettled, and the comparison below notices it.
    for (int64_t i = 0; i < int64_t(fields->size()) && i < count; ++i)
      for (int64_t k = i; k < count; ++k) {
        const auto item = ReadProperty(accessor, list, k);
        const THandleRef* field = item ? std::get_if<THandleRef>(&*item) : nullptr;
        if (!field || ReadText(field->Handle, ChartFieldProp::Name) != (*fields)[size_t(i)].Name)
          continue;
        if (k != i)
          ReorderValue(accessor, list, TPropertyKind::Objects, k, i);
        break;
      }
    // The access ends before the list is read back, so the check below looks at the result of the
    // reordering.
    EndAccess(accessor);
    // Fields added, removed or renamed: the list is built anew.
    const TObjectList objects = ReadChildren(chart, list);
    // Both the count and the name at each position must agree, since the writes below pair objects
    // and fields by position.
    bool matching = objects.size() == fields->size();
    for (size_t i = 0; matching && i < objects.size(); ++i)
      matching = ReadText(objects[i], ChartFieldProp::Name) == (*fields)[i].Name;
    if (!matching) {
      RebuildChartFieldObjects(chart, list, *fields);
      continue;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
      const TChartField& field = (*fields)[i];
      WriteValue(objects[i], ChartFieldProp::Shelf, int32_t(field.Shelf));
      WriteValue(objects[i], ChartFieldProp::AggregateType, int32_t(field.Aggregation));
      WriteValue(objects[i], ChartFieldProp::ValueOperation, int32_t(field.ValueOperation));
      WriteChartFieldRange(objects[i], field.Range);
    }
  }
  // Posted once per application, after both lists are done, so a listener that reads the chart
  // finds dimensions and measures already in the new state.
  posts.push_back({"ChartsChartMetricChanged", chart, {}, nullptr});
}

// --- Entries ----------------------------------------------------------------------------------

int32_t ChartsWorkspaceFormObtainMetricsSize(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsChart)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service ? int32_t(service->ChartShelves(hChartsChart).size()) : 0;
}

void ChartsWorkspaceFormObtainMetricName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart, int32_t metricIndex, char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const std::vector<TChartShelfRule> shelves =
    service ? service->ChartShelves(hChartsChart) : std::vector<TChartShelfRule>();
  // The result is written just for a valid index; otherwise the caller's pointer keeps its value,
  // so it should be set beforehand.
  if (result && metricIndex >= 0 && size_t(metricIndex) < shelves.size())
    *result = DuplicateText(ShelfName(shelves[size_t(metricIndex)].Shelf).toUtf8());
}

void ChartsWorkspaceFormObtainMetricTooltip(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsChart, int32_t metricIndex, char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const std::vector<TChartShelfRule> shelves =
    service ? service->ChartShelves(hChartsChart) : std::vector<TChartShelfRule>();
  if (result && metricIndex >= 0 && size_t(metricIndex) < shelves.size())
    *result = DuplicateText(ShelfTooltip(shelves[size_t(metricIndex)].Shelf).toUtf8());
}

int32_t ChartsWorkspaceFormObtainMetricChartFieldsSize(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service ? int32_t(service->ShelfFields(hChartsChart, metricIndex).size()) : 0;
}

// Three kinds of answer: a positive limit, -1 for a shelf without one, and 0 when there is no such
// service, chart or metric.
int32_t ChartsWorkspaceFormObtainMetricChartFieldsLimit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsChart, int32_t metricIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const std::vector<TChartShelfRule> shelves =
    service ? service->ChartShelves(hChartsChart) : std::vector<TChartShelfRule>();
  if (metricIndex < 0 || size_t(metricIndex) >= shelves.size())
    return 0;
  // Negative: no limit.
  const int limit = shelves[size_t(metricIndex)].Limit;
  return limit > 0 ? limit : -1;
}

TDeverirHandle ChartsWorkspaceFormObtainMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart, int32_t metricIndex,
                                                         int32_t fieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const TObjectList fields = service ? service->ShelfFields(hChartsChart, metricIndex) : TObjectList();
  // A field index outside the shelf gives the null handle 0.
  return fieldIndex >= 0 && size_t(fieldIndex) < fields.size() ? fields[size_t(fieldIndex)] : 0;
}

void ChartsWorkspaceFormObtainMetricChartFieldFullDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, TDeverirHandle chartField,
                                                              char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  // The field must be a chart field object whose parent is this very chart; for anything else the
  // result stays unwritten.
  if (!result || !service || !service->Holds(ChartsProp::Charts, hChartsChart) ||
      ParentOf(chartField) != hChartsChart || ObjectTypeOf(chartField) != ChartsType::ChartField)
    return;
  // The display name wins when it is set; an empty one falls back to the field's own name.
  const QString alias = ReadText(chartField, ChartFieldProp::DisplayName);
  *result = DuplicateText((alias.isEmpty() ? ReadText(chartField, ChartFieldProp::Name) : alias).toUtf8());
}

// Gives 1 when the move was accepted, even if it left the field where it stood, and 0 when it was
// refused or the service was not found.
uint8_t ChartsWorkspaceFormMoveMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsChart, int32_t sourceMetricIndex,
                                                int32_t sourceFieldIndex, int32_t targetMetricIndex,
                                                int32_t targetFieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->MoveChartField(hChartsChart, sourceMetricIndex, sourceFieldIndex, targetMetricIndex,
                                            targetFieldIndex);
}

uint8_t ChartsWorkspaceFormSwapMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsChart, int32_t sourceMetricIndex,
                                                int32_t sourceFieldIndex, int32_t targetMetricIndex,
                                                int32_t targetFieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->SwapChartFields(hChartsChart, sourceMetricIndex, sourceFieldIndex, targetMetricIndex,
                                             targetFieldIndex);
}

} // namespace Engine
