// The criteria of the filter builders: each code with its text, the operands it takes and the
// SQL of its condition, as the table of docs/filters.md gives them, and the list of choices
// through which the builders ask for them.
//
// Threads: any thread.
#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

// The criteria codes.
namespace FilterCriteria {
inline constexpr int32_t DynamicDateTime = 0;
inline constexpr int32_t Equal = 1;
inline constexpr int32_t NotEqual = 2;
inline constexpr int32_t Less = 3;
inline constexpr int32_t LessOrEqual = 4;
inline constexpr int32_t Greater = 5;
inline constexpr int32_t GreaterOrEqual = 6;
inline constexpr int32_t Contains = 7;
inline constexpr int32_t BeginsWith = 8;
inline constexpr int32_t DoesNotContain = 9;
inline constexpr int32_t DoesNotBeginWith = 10;
inline constexpr int32_t EndsWith = 11;
inline constexpr int32_t DoesNotEndWith = 12;
inline constexpr int32_t IsLike = 13;
inline constexpr int32_t IsNotLike = 14;
inline constexpr int32_t IsNull = 15;
inline constexpr int32_t IsNotNull = 16;
inline constexpr int32_t IsEmpty = 17;
inline constexpr int32_t IsNotEmpty = 18;
inline constexpr int32_t IsBetween = 19;
inline constexpr int32_t IsNotBetween = 20;
inline constexpr int32_t GreaterAndLess = 21;
inline constexpr int32_t FromAndLess = 22;
inline constexpr int32_t GreaterAndUpTo = 23;
inline constexpr int32_t InList = 24;
inline constexpr int32_t NotInList = 25;
inline constexpr int32_t IsTrue = 26;
inline constexpr int32_t IsFalse = 27;
inline constexpr int32_t IsOfType = 28;
inline constexpr int32_t IsNotOfType = 29;
inline constexpr int32_t EveryRow = 30;
inline constexpr int32_t NoRow = 31;
inline constexpr int32_t Group = 101;
inline constexpr int32_t CustomExpression = 102;
} // namespace FilterCriteria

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
