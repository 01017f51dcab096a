// The codes of the filter criteria, shared by the builders of the program, which store them in
// their conditions, and the core library, which reads them into SQL and $match conditions.
#pragma once

#include <cstdint>

namespace FilterCriteria {
// A dynamic date range: its kind, count (in the first value) and unit.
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
// A group of conditions, and a condition written as an expression of its own.
inline constexpr int32_t Group = 101;
inline constexpr int32_t CustomExpression = 102;
} // namespace FilterCriteria
