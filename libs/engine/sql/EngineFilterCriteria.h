// The criteria of the filter builders: each code with its text, the operands it takes and the
// SQL of its condition, as the table of docs/filters.md gives them, and the list of choices
// through which the builders ask for them.
//
// Threads: any thread.
#pragma once

#include "FilterCriteriaCodes.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

// The criteria codes, which the program's builders share.
namespace FilterCriteria = ::FilterCriteria;

// What a criterion takes besides its column.
enum class TCriteriaOperands { None, One, Two, List, DynamicDate, TypeName, Expression, Group };

struct TCriteriaRow {
  int32_t Code;
  const char* Text;
  TCriteriaOperands Operands;
  // The condition with "%1" for the column and "?" for each value; empty where the condition is
  // built otherwise (lists, dynamic dates, groups) or does not exist for SQL.
  const char* Sql;
  // A criterion whose operands need no column: none shows.
  bool NeedsColumn = true;
};

const std::vector<TCriteriaRow>& CriteriaTable();
const TCriteriaRow* FindCriteria(int32_t code);
// The criteria a builder offers, each text with its code: the SQL criteria, with the dynamic
// date-time and custom expression ones when withDynamicAndCustom.
std::vector<std::pair<QString, int64_t>> CriteriaChoices(bool withDynamicAndCustom);
// Serves the criteria list through the lists of choices.
void RegisterFilterCriteriaList();

} // namespace Engine
