/*
 * Stores typed property objects behind handles and lets callers reach them through accessor
 * handles that act as read or write brackets. BeginAccess takes the object's data lock by building
 * a TAccessor; EndAccess takes the accessor out of the handle table, and the lock is released when
 * the last reference to it goes. Writes check the accessor, the property and the kind before they
 * change anything. A second lock, FValuesLock, guards the value map for single operations.
 */
#include "EngineObjectStore.h"

#include "EngineObjects.h"

#include <condition_variable>
#include <mutex>
#include <type_traits>

namespace Engine {

namespace {

template <TPropertyKind Kind, class T>
constexpr bool HoldsAt = std::is_same_v<std::variant_alternative_t<size_t(Kind), TPropertyValue>, T>;
// WriteProperty compares a kind's number with the variant's index, so both orders must agree; a
// reordering on one side fails the build here.
static_assert(HoldsAt<TPropertyKind::Bool, bool> && HoldsAt<TPropertyKind::Int32, int32_t> &&
                HoldsAt<TPropertyKind::UInt32, uint32_t> && HoldsAt<TPropertyKind::Int64, int64_t> &&
                HoldsAt<TPropertyKind::Double, double> && HoldsAt<TPropertyKind::Text, QString> &&
                HoldsAt<TPropertyKind::Objects, TObjectList> && std::variant_size_v<TPropertyValue> == 7,
              "a value's alternative is its property's kind");

// Shared by readers, held alone by a writer. Not tied to a thread: a bracket may end on
// another thread than the one that opened it.
class TDataMutex {
public:
  void Lock(TAccessKind kind)
  {
    std::unique_lock lock(FLock);
    if (kind == TAccessKind::Read) {
      FChanged.wait(lock, [this] { return !FWriter; });
      ++FReaders;
    } else {
      FChanged.wait(lock, [this] { return !FWriter && FReaders == 0; });
      FWriter = true;
    }
  }

  void Unlock(TAccessKind kind)
  {
    {
      const std::lock_guard lock(FLock);
      if (kind == TAccessKind::Read)
        --FReaders;
      else
        FWriter = false;
    }
    // Readers and writers wait on the same condition variable, so all are woken: after a writer
    // leaves, several readers may enter together.
    FChanged.notify_all();
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FReaders = 0;
  bool FWriter = false;
};

class TEngineObject final : public TEngineItem {
public:
  TEngineObject(TObjectType type, TDeverirHandle parent, const TPropertyDefs& defs)
    : FType(type), FParent(parent), FDefs(defs)
  {
    // Without these entries FValues[property] would create a bool, the variant's first
    // alternative, and std::get<TObjectList> would throw in InsertNewObject and RemoveAllObjects.
    for (const auto& [number, def] : defs)
      if (def.Kind == TPropertyKind::Objects)
        FValues.emplace(number, TObjectList());
  }

  const TObjectType FType;
  const TDeverirHandle FParent;
  // Refers to the type's static table from PropertiesOf, so it stays valid for the object's life.
  const TPropertyDefs& FDefs;
  TDataMutex FData;
  // Guards FValues for one operation: brackets order whole runs of operations, and an object
  // being removed is read without one.
  std::mutex FValuesLock;
  std::map<int32_t, TPropertyValue> FValues;

  const TPropertyDef* Def(int32_t property) const
  {
    const auto it = FDefs.find(property);
    return it == FDefs.end() ? nullptr : &it->second;
  }
};

// Holds its object's data from its creation until it leaves the handle table and the last
// operation through it has returned.
class TAccessor final : public TEngineItem {
public:
  TAccessor(TDeverirHandle objectHandle, std::shared_ptr<TEngineObject> object, TAccessKind kind)
    : FObjectHandle(objectHandle), FObject(std::move(object)), FKind(kind)
  {
    FObject->FData.Lock(FKind);
  }
  ~TAccessor() override { FObject->FData.Unlock(FKind); }
  TAccessor(const TAccessor&) = delete;
  TAccessor& operator=(const TAccessor&) = delete;

  const TDeverirHandle FObjectHandle;
  // Keeps the object alive for the whole bracket, even if its handle leaves the table meanwhile,
  // so that the destructor still has a mutex to unlock.
  const std::shared_ptr<TEngineObject> FObject;
  const TAccessKind FKind;
};

// Answers null when the handle gives no accessor or only a read accessor. The pointer it returns
// also keeps the bracket open until the caller's operation is over, even if EndAccess runs
// meanwhile.
std::shared_ptr<TAccessor> Writer(TDeverirHandle accessor)
{
  std::shared_ptr<TAccessor> found = Find<TAccessor>(accessor);
  return found && found->FKind == TAccessKind::ReadWrite ? found : nullptr;
}

// Takes the objects out of the handle table, and with them every child of their lists.
void DropObjects(const TObjectList& handles)
{
  for (const TDeverirHandle handle : handles) {
    const std::shared_ptr<TEngineObject> taken = std::dynamic_pointer_cast<TEngineObject>(TakeItem(handle));
    if (!taken)
      continue;
    // The child handles are copied under the lock and followed after it is released, so the
    // descent holds no FValuesLock of a parent.
    TObjectList children;
    {
      const std::lock_guard lock(taken->FValuesLock);
      for (const auto& [number, value] : taken->FValues)
        if (const TObjectList* list = std::get_if<TObjectList>(&value))
          children.insert(children.end(), list->begin(), list->end());
    }
    DropObjects(children);
  }
}

} // namespace

TDeverirHandle CreateObject(TObjectType type, TDeverirHandle parent)
{
  const TPropertyDefs* defs = PropertiesOf(int32_t(type));
  return defs ? AddItem(std::make_shared<TEngineObject>(type, parent, *defs)) : 0;
}

TDeverirHandle BeginAccess(TDeverirHandle object, TAccessKind kind)
{
  std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  // The accessor's constructor waits for the data before AddItem is called, so a handle is handed
  // out only once access is granted.
  return found ? AddItem(std::make_shared<TAccessor>(object, std::move(found), kind)) : 0;
}

void EndAccess(TDeverirHandle accessor)
{
  // The check keeps a handle to another kind of item, such as an object, from being taken out of
  // the table here.
  if (Find<TAccessor>(accessor))
    TakeItem(accessor);
}

void WriteProperty(TDeverirHandle accessor, int32_t property, const TPropertyValue& value, int64_t index)
{
  const std::shared_ptr<TAccessor> writer = Writer(accessor);
  if (!writer || index != -1)
    return;
  TEngineObject& object = *writer->FObject;
  const TPropertyDef* def = object.Def(property);
  // Child lists change only through InsertNewObject and RemoveAllObjects. For plain values the
  // kind must match exactly, without conversion: an int32_t has index 1 and is refused for an
  // Int64 property, whose kind is 3.
  if (!def || def->Kind == TPropertyKind::Objects || size_t(def->Kind) != value.index())
    return;
  const std::lock_guard lock(object.FValuesLock);
  object.FValues[property] = value;
}

TDeverirHandle InsertNewObject(TDeverirHandle accessor, int32_t property, int32_t type, int64_t index)
{
  const std::shared_ptr<TAccessor> writer = Writer(accessor);
  if (!writer)
    return 0;
  TEngineObject& object = *writer->FObject;
  const TPropertyDef* def = object.Def(property);
  if (!def || def->Kind != TPropertyKind::Objects || int32_t(def->ItemType) != type)
    return 0;
  const std::lock_guard lock(object.FValuesLock);
  TObjectList& list = std::get<TObjectList>(object.FValues[property]);
  // An index equal to the size is allowed and appends, so a list of two children takes 0, 1, 2 and
  // -1.
  if (index < -1 || index > int64_t(list.size()))
    return 0;
  // Created only after the checks, so a refused call leaves no object behind. The parent is the
  // object's own handle, not the accessor's, which ends with the bracket.
  const TDeverirHandle child = CreateObject(def->ItemType, writer->FObjectHandle);
  list.insert(index == -1 ? list.end() : list.begin() + index, child);
  return child;
}

void RemoveAllObjects(TDeverirHandle accessor, int32_t property)
{
  const std::shared_ptr<TAccessor> writer = Writer(accessor);
  if (!writer)
    return;
  TEngineObject& object = *writer->FObject;
  const TPropertyDef* def = object.Def(property);
  if (!def || def->Kind != TPropertyKind::Objects)
    return;
  TObjectList removed;
  {
    const std::lock_guard lock(object.FValuesLock);
    // The swap empties the list in one step and lets the lock go before DropObjects takes the
    // locks of the children.
    removed.swap(std::get<TObjectList>(object.FValues[property]));
  }
  DropObjects(removed);
}

std::optional<TObjectContents> ReadObjectContents(TDeverirHandle object)
{
  const std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  if (!found)
    return std::nullopt;
  // Built on the stack, so no handle is made. It waits for an open writer, and since it is
  // declared before the lock below, it ends the read bracket after that lock is released.
  const TAccessor reader(object, found, TAccessKind::Read);
  const std::lock_guard lock(found->FValuesLock);
  return TObjectContents{int32_t(found->FType), found->FParent, found->FValues};
}

} // namespace Engine
