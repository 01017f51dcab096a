/*
 * Serves numbered lists of choices from a registry of provider functions, with the fixed value
 * lists as a second source for the List family. A provider is registered under a family and a
 * number; a request looks it up, runs it and either returns the items or feeds them one by one to
 * a callback. The two callback entries differ only in the family they pass on, so one number can
 * stand for a different list in each.
 */
#include "store/EngineMiscLists.h"
#include "store/EngineValueLists.h"
#include "cc_engine.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace Engine {

namespace {

class TMiscListRegistry {
public:
  void Register(TMiscListFamily family, int32_t number, TMiscListProvider provider)
  {
    const std::unique_lock lock(FLock);
    // A second registration under the same family and number replaces the first.
    FProviders[{family, number}] = std::move(provider);
  }
  void Unregister(TMiscListFamily family, int32_t number)
  {
    const std::unique_lock lock(FLock);
    FProviders.erase({family, number});
  }
  TMiscListProvider Provider(TMiscListFamily family, int32_t number)
  {
    const std::shared_lock lock(FLock);
    const auto it = FProviders.find({family, number});
    // The provider is returned as a copy and runs after the lock is released: it may register or
    // unregister lists itself, and one unregistered meanwhile still finishes its call.
    return it == FProviders.end() ? TMiscListProvider() : it->second;
  }

private:
  std::shared_mutex FLock;
  std::map<std::pair<TMiscListFamily, int32_t>, TMiscListProvider> FProviders;
};

TMiscListRegistry& MiscListRegistry()
{
  static TMiscListRegistry registry;
  return registry;
}

} // namespace

void RegisterMiscList(TMiscListFamily family, int32_t number, TMiscListProvider provider)
{
  MiscListRegistry().Register(family, number, std::move(provider));
}

void UnregisterMiscList(TMiscListFamily family, int32_t number) { MiscListRegistry().Unregister(family, number); }

std::optional<TMiscItems> ObtainMiscList(TMiscListFamily family, int32_t number, TDeverirHandle object,
                                         const void* miscParams, bool refresh)
{
  // A registered provider has the last word: when it answers nullopt, the fixed list of that
  // number is not tried.
  if (const TMiscListProvider provider = MiscListRegistry().Provider(family, number))
    return provider(object, miscParams, refresh);
  return family == TMiscListFamily::List ? FixedValueList(number) : std::nullopt;
}

namespace {

// Hands each item of the list to the program's callback before the entry returns; a list the
// engine does not serve adds nothing and answers false. The engine shows no errors of its own,
// so muteError changes nothing.
uint8_t PourMiscList(TMiscListFamily family, int32_t number, TDeverirHandle object, const void* miscParams,
                     uint8_t refresh, void* list, TCCAddItemCallback addItem)
{
  const std::optional<TMiscItems> items = ObtainMiscList(family, number, object, miscParams, refresh != 0);
  if (!items)
    return 0;
  // The UTF-8 text lives only as long as each call, so the callback must copy what it keeps. An
  // empty list, or a null callback, still answers 1.
  if (addItem)
    for (const auto& [text, data] : *items)
      addItem(list, text.toUtf8().constData(), data);
  return 1;
}

} // namespace

uint8_t ObtainMiscList(TDeverirHandle context, TDeverirHandle hCMBase, int32_t miscEnum, const void* miscParams,
                       uint8_t refresh, uint8_t muteError, void* list, TCCAddItemCallback addItem)
{
  return PourMiscList(TMiscListFamily::List, miscEnum, hCMBase, miscParams, refresh, list, addItem);
}

uint8_t ObtainMiscListForEnumGroup(TDeverirHandle context, TDeverirHandle hCMBase, int32_t miscEnumGroup,
                                   const void* miscParams, uint8_t refresh, uint8_t muteError, void* list,
                                   TCCAddItemCallback addItem)
{
  return PourMiscList(TMiscListFamily::Group, miscEnumGroup, hCMBase, miscParams, refresh, list, addItem);
}

} // namespace Engine
