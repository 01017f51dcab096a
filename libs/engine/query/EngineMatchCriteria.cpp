/*
 * Holds the table that ties filter criteria to the form and operators of their $match condition,
 * and the walk that joins a list of conditions. FindMatchCriterion goes from a criterion to its
 * row, while the other lookups search the same rows backwards, from operators, anchors or a denied
 * criterion to a criterion, so writing and reading cannot drift apart. MatchRuns gets its terms
 * from a callback and does nothing but group them into runs and deny them.
 */
#include "query/EngineMatchCriteria.h"

#include "sql/EngineFilterCriteria.h"

namespace Engine {
namespace {

namespace FC = FilterCriteria;
using Op = TChartFilterOperator;
using Shape = TMatchShape;

// Lookups stop at the first match, so row order counts. A row with Denies and no Operator is
// written as the denied criterion under $not; IsNotEmpty has both and is written with its own
// $nin.
constexpr TMatchCriterion MatchCriteria[] = {
  {.Criteria = FC::Equal, .Shape = Shape::Compare, .Operator = "$eq", .ChartOperator = Op::Equal},
  {.Criteria = FC::NotEqual, .Shape = Shape::Compare, .Operator = "$ne", .ChartOperator = Op::NotEqual},
  {.Criteria = FC::Less, .Shape = Shape::Compare, .Operator = "$lt", .ChartOperator = Op::Less},
  {.Criteria = FC::LessOrEqual, .Shape = Shape::Compare, .Operator = "$lte", .ChartOperator = Op::LessOrEqual},
  {.Criteria = FC::Greater, .Shape = Shape::Compare, .Operator = "$gt", .ChartOperator = Op::Greater},
  {.Criteria = FC::GreaterOrEqual, .Shape = Shape::Compare, .Operator = "$gte", .ChartOperator = Op::GreaterOrEqual},
  {.Criteria = FC::Contains, .Shape = Shape::Pattern, .ChartOperator = Op::Contains},
  {.Criteria = FC::BeginsWith, .Shape = Shape::Pattern, .Start = true, .ChartOperator = Op::BeginsWith},
  {.Criteria = FC::EndsWith, .Shape = Shape::Pattern, .End = true, .ChartOperator = Op::EndsWith},
  {.Criteria = FC::DoesNotContain, .Shape = Shape::Pattern, .Denies = FC::Contains, .ChartOperator = Op::NotContains},
  {.Criteria = FC::DoesNotBeginWith, .Shape = Shape::Pattern, .Denies = FC::BeginsWith},
  {.Criteria = FC::DoesNotEndWith, .Shape = Shape::Pattern, .Denies = FC::EndsWith},
  {.Criteria = FC::IsLike, .Shape = Shape::Like},
  {.Criteria = FC::IsNotLike, .Shape = Shape::Like, .Denies = FC::IsLike},
  {.Criteria = FC::IsNull, .Shape = Shape::Null, .Operator = "$eq", .ChartOperator = Op::IsNull},
  {.Criteria = FC::IsNotNull, .Shape = Shape::Null, .Operator = "$ne", .ChartOperator = Op::IsNotNull},
  {.Criteria = FC::IsEmpty, .Shape = Shape::Empty, .Operator = "$in"},
  {.Criteria = FC::IsNotEmpty, .Shape = Shape::Empty, .Operator = "$nin", .Denies = FC::IsEmpty},
  {.Criteria = FC::IsBetween, .Shape = Shape::Range, .Operator = "$gte", .Upper = "$lte", .ChartOperator = Op::Between},
  {.Criteria = FC::IsNotBetween, .Shape = Shape::Range, .Denies = FC::IsBetween},
  {.Criteria = FC::GreaterAndLess, .Shape = Shape::Range, .Operator = "$gt", .Upper = "$lt"},
  {.Criteria = FC::FromAndLess, .Shape = Shape::Range, .Operator = "$gte", .Upper = "$lt"},
  {.Criteria = FC::GreaterAndUpTo, .Shape = Shape::Range, .Operator = "$gt", .Upper = "$lte"},
  {.Criteria = FC::InList, .Shape = Shape::List, .Operator = "$in", .ChartOperator = Op::In},
  {.Criteria = FC::NotInList, .Shape = Shape::List, .Operator = "$nin", .ChartOperator = Op::NotIn},
  {.Criteria = FC::IsTrue, .Shape = Shape::Bool},
  {.Criteria = FC::IsFalse, .Shape = Shape::Bool},
  {.Criteria = FC::IsOfType, .Shape = Shape::Type},
  {.Criteria = FC::IsNotOfType, .Shape = Shape::Type, .Denies = FC::IsOfType},
};

// The first row that satisfies the test; -1 when none does.
template <typename TTest>
int32_t CriteriaWhere(TTest test) {
  for (const TMatchCriterion& row : MatchCriteria)
    if (test(row))
      return row.Criteria;
  return -1;
}

} // namespace

const TMatchCriterion* FindMatchCriterion(int32_t criteria) {
  for (const TMatchCriterion& row : MatchCriteria)
    if (row.Criteria == criteria)
      return &row;
  return nullptr;
}

// Rows that deny nothing hold -1 in Denies, so the argument must be a real criterion: -1 would
// find the first of those rows.
int32_t DenyingCriterion(int32_t criteria) {
  return CriteriaWhere([&](const TMatchCriterion& row) { return row.Denies == criteria; });
}

int32_t PatternCriterion(bool start, bool end) {
  return CriteriaWhere([&](const TMatchCriterion& row) {
    // Denies < 0 keeps out DoesNotContain, whose anchors equal those of Contains. Anchored at both
    // ends no row fits and the result is -1.
    return row.Shape == Shape::Pattern && row.Denies < 0 && row.Start == start && row.End == end;
  });
}

int32_t RangeCriterion(const std::string& lower, const std::string& upper) {
  return CriteriaWhere([&](const TMatchCriterion& row) {
    // IsNotBetween is a Range row without operators; the test of row.Operator keeps its null
    // pointers out of the string comparisons. "$gte" with "$lt" gives FromAndLess, the same two
    // swapped give -1.
    return row.Shape == Shape::Range && row.Operator && lower == row.Operator && upper == row.Upper;
  });
}

int32_t CompareCriterion(const std::string& op) {
  // The shape is tested first because rows of other shapes may have a null Operator, while each
  // Compare row has one.
  return CriteriaWhere([&](const TMatchCriterion& row) { return row.Shape == Shape::Compare && op == row.Operator; });
}

Docs::TValue NorOf(Docs::TValue term) {
  Docs::TDocument nor;
  nor.Set("$nor", Docs::TValue::Array({std::move(term)}));
  return Docs::TValue::Doc(std::move(nor));
}

std::optional<std::vector<Docs::TArray>> MatchRuns(const QList<TFilterCondition>& conditions,
                                                   const TMatchTermWriter& term) {
  // Starting with one empty run keeps runs.back() valid and gives the caller an empty run when no
  // term is written.
  std::vector<Docs::TArray> runs(1);
  TFilterJoin join = fjAnd;
  bool first = true;
  for (const TFilterCondition& condition : conditions) {
    if (!condition.Enable)
      continue;
    std::optional<Docs::TValue> written = term(condition);
    if (!written)
      return std::nullopt;
    // Leaving here keeps the join of the last written term: in "a OR b AND c" with b missing, c
    // still attaches to a by OR.
    if (written->IsMissing())
      continue;
    if (!first && (join == fjAndNot || join == fjOrNot))
      written = NorOf(std::move(*written));
    // A condition's Join tells how the next one attaches, so it is the previous join that opens a
    // run. "a AND b OR NOT c" gives the runs [a, b] and [$nor of c].
    if (!first && (join == fjOr || join == fjOrNot))
      runs.emplace_back();
    runs.back().push_back(std::move(*written));
    join = condition.Join;
    first = false;
  }
  return runs;
}

} // namespace Engine
