#include "store/EngineObjects.h"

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
  TItemTable& table = ItemTable();
  std::lock_guard guard(table.Lock);
  const TDeverirHandle id = ++table.LastId;
  table.Items.emplace(id, std::move(item));
  return id;
}

std::shared_ptr<TEngineItem> FindItem(TDeverirHandle handle)
{
  TItemTable& table = ItemTable();
  std::lock_guard guard(table.Lock);
  const auto it = table.Items.find(handle);
  return it == table.Items.end() ? nullptr : it->second;
}

std::shared_ptr<TEngineItem> TakeItem(TDeverirHandle handle)
{
  TItemTable& table = ItemTable();
  std::lock_guard guard(table.Lock);
  const auto it = table.Items.find(handle);
  if (it == table.Items.end())
    return nullptr;
  std::shared_ptr<TEngineItem> item = std::move(it->second);
  table.Items.erase(it);
  return item;
}

} // namespace Engine
