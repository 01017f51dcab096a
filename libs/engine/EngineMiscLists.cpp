/*
 * Maps a family and number to the provider function that supplies that list. Registering a pair
 * again replaces its provider, and asking for an unregistered pair gives nullopt. The registry is
 * one static object whose shared lock lets lookups run side by side while a change runs alone.
 */
#include "EngineMiscLists.h"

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
    FProviders[{family, number}] = std::move(provider);
  }
  void Unregister(TMiscListFamily family, int32_t number)
  {
    const std::unique_lock lock(FLock);
    FProviders.erase({family, number});
  }
  // Copies the provider out, so it is called after the lock is released. A provider may therefore
  // register or unregister lists itself, and one already fetched can still run after its removal.
  TMiscListProvider Provider(TMiscListFamily family, int32_t number)
  {
    const std::shared_lock lock(FLock);
    const auto it = FProviders.find({family, number});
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
  const TMiscListProvider provider = MiscListRegistry().Provider(family, number);
  return provider ? provider(object, miscParams, refresh) : std::nullopt;
}

} // namespace Engine
