// Compile-time checks over an entry table: no ordinal is bound twice, every ordinal row names a
// known ordinal of the real library, and every row of our own avoids all known ordinals.
// Include in exactly one file per library, after defining DEVERIR_TABLE to the table's path:
//   #define DEVERIR_TABLE "cc.tbl"
//   #include "EntryTableChecks.h"
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace DeverirAbiChecks {

inline constexpr uint16_t NamedOrdinals[] = {
#include "NamedOrdinals.inc"
};

// The list is kept in ascending order so that the checks of a large table stay within the
// compiler's budget for constant evaluation.
static_assert(std::is_sorted(std::begin(NamedOrdinals), std::end(NamedOrdinals)),
              "NamedOrdinals.inc must stay in ascending order");

constexpr bool IsNamedOrdinal(uint16_t ordinal)
{
  return std::binary_search(std::begin(NamedOrdinals), std::end(NamedOrdinals), ordinal);
}

struct TRow {
  uint16_t Ordinal;
  bool Own;
};

template <std::size_t N>
constexpr bool HasNoDuplicateOrdinal(const std::array<TRow, N>& rows)
{
  std::array<uint16_t, N> ordinals{};
  std::size_t count = 0;
  for (const TRow& row : rows)
    if (row.Ordinal != 0)
      ordinals[count++] = row.Ordinal;
  std::sort(ordinals.begin(), ordinals.begin() + count);
  return std::adjacent_find(ordinals.begin(), ordinals.begin() + count) == ordinals.begin() + count;
}

template <std::size_t N>
constexpr bool OrdinalsAreKnownOrOwn(const std::array<TRow, N>& rows)
{
  for (const TRow& row : rows)
    if (row.Ordinal != 0 && IsNamedOrdinal(row.Ordinal) == row.Own)
      return false;
  return true;
}

} // namespace DeverirAbiChecks
