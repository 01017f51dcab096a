/*
 * Maps handles to shared items under one mutex, so whoever finds an item keeps it alive even if
 * another thread takes it out of the table meanwhile.
 */
#include "store/EngineObjects.h"

#include "store/EngineAssert.h"

#include <mutex>
#include <unordered_map>

namespace Engine {

namespace {

struct TItemTable {
  std::mutex Lock;
  TDeverirHandle LastId = 0;
  std::unordered_map<TDeverirHandle, std::shared_ptr<TEngineItem>> Items;
};

TItemTable& ItemTable()
{
  static TItemTable table;
  return table;
}

} // namespace

TDeverirHandle AddItem(std::shared_ptr<TEngineItem> item)
{
  ENGINE_ASSERT(item, return 0);
  TItemTable& table = ItemTable();
  std::lock_guard guard(table.Lock);
  // Counts from 1, which leaves 0 free as the answer for failure.
  const TDeverirHandle id = ++table.LastId;
  // Ids are never reused: a new one finds no item.
  const bool added = table.Items.emplace(id, std::move(item)).second;
  ENGINE_ASSERT(added, return 0);
  return id;
}

std::shared_ptr<TEngineItem> FindItem(TDeverirHandle handle)
{
  TItemTable& table = ItemTable();
  std::lock_guard guard(table.Lock);
  const auto it = table.Items.find(handle);
  if (it == table.Items.end())
    return nullptr;
  ENGINE_ASSERT(it->second, return nullptr);
  return it->second;
}

std::shared_ptr<TEngineItem> TakeItem(TDeverirHandle handle)
{
  TItemTable& table = ItemTable();
  std::lock_guard guard(table.Lock);
  const auto it = table.Items.find(handle);
  if (it == table.Items.end())
    return nullptr;
  // Moved out before the erase, so the item is not destroyed under the lock; a destructor that
  // came back to this table would otherwise deadlock.
  std::shared_ptr<TEngineItem> item = std::move(it->second);
  table.Items.erase(it);
  return item;
}

} // namespace Engine
