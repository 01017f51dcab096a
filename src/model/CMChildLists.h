// The child lists of a holder (a server's, a catalog's or a schema's), by list: the core
// library's list property number of each (-1 where the holder's kind has none) and the cache list
// that the object-list routines fill. Count and At read a list through its holder and answer 0 and
// nil for a list the kind lacks, without a library call.
#pragma once

#include "model/CMHandleList.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

template <class TList>
class TCMChildLists {
public:
  static constexpr size_t Size = static_cast<size_t>(TList::Count);

  TCMChildLists() { FNumbers.fill(-1); }
  int32_t& Number(TList list) { return FNumbers[static_cast<size_t>(list)]; }
  TCMHandleList& Cache(TList list) { return FCaches[static_cast<size_t>(list)]; }
  void SetNumbers(std::initializer_list<std::pair<TList, int32_t>> numbers)
  {
    for (const auto& [list, number] : numbers)
      Number(list) = number;
  }

  // Inside the caller's bracket on the holder.
  template <class THolder>
  uint32_t Count(THolder& holder, TList list)
  {
    const int32_t number = Number(list);
    return number < 0 ? 0 : holder.readListCount(number);
  }
  template <class THolder>
  TDeverirHandle At(THolder& holder, TList list, int64_t index)
  {
    const int32_t number = Number(list);
    return number < 0 ? 0 : holder.readObject(number, index);
  }

private:
  std::array<int32_t, Size> FNumbers;
  std::array<TCMHandleList, Size> FCaches;
};
