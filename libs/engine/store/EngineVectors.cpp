// The three vector kinds through which lists cross the core library's boundary: handles, UTF-8
// texts and 32-bit integers. An unknown handle, or one of another kind, is refused: appends do
// nothing, counts are 0 and items nil or 0. Out-of-range indexes answer nil or 0 as well.
#include "store/EngineObjects.h"
#include "cc_engine.h"

#include <deque>
#include <mutex>
#include <string>

namespace Engine {

namespace {

template <class TValue>
class TVector final : public TEngineItem {
public:
  void Append(TValue value)
  {
    std::lock_guard guard(FLock);
    FItems.push_back(std::move(value));
  }

  int64_t Count()
  {
    std::lock_guard guard(FLock);
    return static_cast<int64_t>(FItems.size());
  }

  // Points into the vector; items never move because a deque keeps them in place on append.
  const TValue* Item(int64_t index)
  {
    std::lock_guard guard(FLock);
    if (index < 0 || index >= static_cast<int64_t>(FItems.size()))
      return nullptr;
    return &FItems[static_cast<size_t>(index)];
  }

private:
  std::mutex FLock;
  std::deque<TValue> FItems;
};

using TPtrVector = TVector<TDeverirHandle>;
using TStrVector = TVector<std::string>;
using TIntVector = TVector<int32_t>;

template <class TKind>
void FreeVector(TDeverirHandle vector)
{
  if (Find<TKind>(vector))
    TakeItem(vector);
}

} // namespace

TDeverirHandle PtrVectorCreate() { return AddItem(std::make_shared<TPtrVector>()); }

void PtrVectorAppend(TDeverirHandle vector, TDeverirHandle item)
{
  if (auto found = Find<TPtrVector>(vector))
    found->Append(item);
}

int64_t PtrVectorCount(TDeverirHandle vector)
{
  auto found = Find<TPtrVector>(vector);
  return found ? found->Count() : 0;
}

TDeverirHandle PtrVectorItem(TDeverirHandle vector, int64_t index)
{
  auto found = Find<TPtrVector>(vector);
  const TDeverirHandle* item = found ? found->Item(index) : nullptr;
  return item ? *item : 0;
}

void PtrVectorFree(TDeverirHandle vector) { FreeVector<TPtrVector>(vector); }

TDeverirHandle StrVectorCreate() { return AddItem(std::make_shared<TStrVector>()); }

void StrVectorAppend(TDeverirHandle vector, const char* text)
{
  if (auto found = Find<TStrVector>(vector))
    found->Append(text ? std::string(text) : std::string());
}

int64_t StrVectorCount(TDeverirHandle vector)
{
  auto found = Find<TStrVector>(vector);
  return found ? found->Count() : 0;
}

// The text stays owned by the vector and lives until the vector is freed.
const char* StrVectorItem(TDeverirHandle vector, int64_t index)
{
  auto found = Find<TStrVector>(vector);
  const std::string* item = found ? found->Item(index) : nullptr;
  return item ? item->c_str() : nullptr;
}

void StrVectorFree(TDeverirHandle vector) { FreeVector<TStrVector>(vector); }

TDeverirHandle IntVectorCreate() { return AddItem(std::make_shared<TIntVector>()); }

void IntVectorAppend(TDeverirHandle vector, int32_t value)
{
  if (auto found = Find<TIntVector>(vector))
    found->Append(value);
}

int64_t IntVectorCount(TDeverirHandle vector)
{
  auto found = Find<TIntVector>(vector);
  return found ? found->Count() : 0;
}

int32_t IntVectorItem(TDeverirHandle vector, int64_t index)
{
  auto found = Find<TIntVector>(vector);
  const int32_t* item = found ? found->Item(index) : nullptr;
  return item ? *item : 0;
}

void IntVectorFree(TDeverirHandle vector) { FreeVector<TIntVector>(vector); }

} // namespace Engine
