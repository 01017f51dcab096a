// What the filter bars' writer and the $match builder's writer and reader share: how each filter
// criterion reads as a $match condition, and the walk over a list of conditions that joins them
// as a WHERE clause does (runs of AND joined by OR, a NOT join denying the condition after it).
// Nothing here keeps state; any thread.
#pragma once

#include "documents/EngineDocuments.h"
#include "query/EngineChartQuery.h"
#include "query/EngineFilterApply.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Engine {

// The form of a criterion's $match condition.
enum class TMatchShape { Compare, Pattern, Like, Null, Empty, Range, List, Bool, Type };

struct TMatchCriterion {
  int32_t Criteria = -1;
  TMatchShape Shape = TMatchShape::Compare;
  // Compare, Null, Empty, List: the operator; Range: the lower bound's operator.
  const char* Operator = nullptr;
  // Range: the upper bound's operator.
  const char* Upper = nullptr;
  // Pattern: anchored at the start, at the end of the text.
  bool Start = false;
  bool End = false;
  // The criterion this one denies, where a writer may write it as that one denied.
  int32_t Denies = -1;
  // Where the criterion is a chart filter's operator.
  std::optional<TChartFilterOperator> ChartOperator = std::nullopt;
};

// The criterion's row; null for the criteria that are no comparison of a field's value (groups,
// dynamic dates, custom expressions, every row, no row).
const TMatchCriterion* FindMatchCriterion(int32_t criteria);
// The criterion that denies the given one; -1 when none does.
int32_t DenyingCriterion(int32_t criteria);
// The positive pattern criterion anchored as given.
int32_t PatternCriterion(bool start, bool end);
// The Range criterion of the two bounds' operators; -1 when none has them.
int32_t RangeCriterion(const std::string& lower, const std::string& upper);
// The Compare criterion of an operator; -1 when none has it.
int32_t CompareCriterion(const std::string& op);

// One condition as a $match term: missing when it filters nothing and is left out, nullopt when
// it cannot be written (the walk stops).
using TMatchTermWriter = std::function<std::optional<Docs::TValue>(const TFilterCondition&)>;
// The terms of a level's enabled conditions in their runs of AND (a term after a NOT join as a
// $nor of it): one run, empty, when no term is written; nullopt when a term fails.
std::optional<std::vector<Docs::TArray>> MatchRuns(const QList<TFilterCondition>& conditions,
                                                   const TMatchTermWriter& term);
// A term denied: { $nor: [term] }.
Docs::TValue NorOf(Docs::TValue term);

} // namespace Engine
