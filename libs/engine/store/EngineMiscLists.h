// Lists of choices (TCMMiscInfo lists and TCMMiscInfoGroup groups): named values that the
// designers show in their choice controls. A list is served when a provider is registered for its
// number, or, for the TCMMiscInfo lists, when it is one of the fixed value lists
// (EngineValueLists.h); any other number is not available: no items, and false.
//
// Threads: any thread. A provider runs on the asking thread, outside the registry's lock.
#pragma once

#include "DeverirAbi.h"
#include "store/EngineMiscItems.h"

#include <functional>
#include <optional>

namespace Engine {

enum class TMiscListFamily { List, Group };

// The items of the list for the object; nullopt when the provider cannot answer for it.
using TMiscListProvider =
  std::function<std::optional<TMiscItems>(TDeverirHandle object, const void* miscParams, bool refresh)>;

void RegisterMiscList(TMiscListFamily family, int32_t number, TMiscListProvider provider);
void UnregisterMiscList(TMiscListFamily family, int32_t number);

// nullopt for a list that nobody serves.
std::optional<TMiscItems> ObtainMiscList(TMiscListFamily family, int32_t number, TDeverirHandle object,
                                         const void* miscParams, bool refresh);

} // namespace Engine
