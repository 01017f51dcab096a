#include "store/EngineObjectStore.h"

#include "store/EngineAssert.h"
#include "store/EngineCallbacks.h"
#include "store/EngineObjects.h"
#include "store/EngineVariants.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace Engine {

namespace {

template <TPropertyKind Kind, class T>
constexpr bool HoldsAt = std::is_same_v<std::variant_alternative_t<size_t(Kind), TPropertyValue>, T>;
static_assert(HoldsAt<TPropertyKind::Bool, bool> && HoldsAt<TPropertyKind::Int32, int32_t> &&
                HoldsAt<TPropertyKind::UInt32, uint32_t> && HoldsAt<TPropertyKind::Int64, int64_t> &&
                HoldsAt<TPropertyKind::Double, double> && HoldsAt<TPropertyKind::Text, QString> &&
                HoldsAt<TPropertyKind::Objects, TObjectList> && HoldsAt<TPropertyKind::UInt8, uint8_t> &&
                HoldsAt<TPropertyKind::UInt64, uint64_t> && HoldsAt<TPropertyKind::Handle, THandleRef> &&
                HoldsAt<TPropertyKind::Interface, TInterfaceRef> && HoldsAt<TPropertyKind::VariantRef, TVariantRef> &&
                HoldsAt<TPropertyKind::IntList, TIntList> && HoldsAt<TPropertyKind::DoubleList, TDoubleList> &&
                HoldsAt<TPropertyKind::TextList, TTextList> && HoldsAt<TPropertyKind::HandleList, THandleList> &&
                std::variant_size_v<TPropertyValue> == 16,
              "a value's alternative is its property's kind");

using enum TPropertyKind;

bool IsList(TPropertyKind kind)
{
  return kind == Objects || kind == IntList || kind == DoubleList || kind == TextList || kind == HandleList;
}

// The list kinds whose elements a value of the given alternative is.
bool IsElementOf(size_t alternative, TPropertyKind list)
{
  switch (TPropertyKind(alternative)) {
  case Int32:
    return list == IntList;
  case Double:
    return list == DoubleList;
  case Text:
    return list == TextList;
  case Handle:
    return list == HandleList;
  default:
    return false;
  }
}

TPropertyValue EmptyList(TPropertyKind kind)
{
  switch (kind) {
  case IntList:
    return TIntList();
  case DoubleList:
    return TDoubleList();
  case TextList:
    return TTextList();
  case HandleList:
    return THandleList();
  default:
    return TObjectList();
  }
}

// Every list as a vector of its elements, for the operations that treat all kinds alike.
template <class F>
decltype(auto) VisitList(TPropertyValue& value, F&& f)
{
  return std::visit(
    [&](auto& held) -> decltype(auto) {
      using T = std::decay_t<decltype(held)>;
      if constexpr (std::is_same_v<T, THandleList>)
        return f(&held.Items);
      else if constexpr (std::is_same_v<T, TObjectList> || std::is_same_v<T, TIntList> ||
                         std::is_same_v<T, TDoubleList> || std::is_same_v<T, TTextList>)
        return f(&held);
      else
        return f(static_cast<TObjectList*>(nullptr));
    },
    value);
}

bool InRange(int64_t index, size_t size) { return index >= 0 && index < int64_t(size); }

// Shared by readers, held alone by a writer. Not tied to a thread: a bracket may end on another
// thread than the one that opened it; the opening thread is recorded so that a thread never
// waits for a bracket of its own.
class TDataMutex {
public:
  // False when the calling thread holds a bracket that this one would wait for.
  bool Lock(TAccessKind kind, std::thread::id thread)
  {
    if (kind == TAccessKind::Unsafe)
      return true;
    std::unique_lock lock(FLock);
    const bool writer = FWriter && FWriterThread == thread;
    if (writer || (kind == TAccessKind::ReadWrite && FReaders.contains(thread)))
      return false;
    if (kind == TAccessKind::Read) {
      FChanged.wait(lock, [this] { return !FWriter; });
      ++FReaders[thread];
    } else {
      FChanged.wait(lock, [this] { return !FWriter && FReaders.empty(); });
      FWriter = true;
      FWriterThread = thread;
    }
    return true;
  }

  void Unlock(TAccessKind kind, std::thread::id thread)
  {
    if (kind == TAccessKind::Unsafe)
      return;
    {
      const std::lock_guard lock(FLock);
      if (kind == TAccessKind::Read) {
        if (--FReaders[thread] == 0)
          FReaders.erase(thread);
      } else {
        FWriter = false;
      }
    }
    FChanged.notify_all();
  }

  // Whether the thread holds the read-write bracket now; no other thread can change that answer.
  bool WrittenBy(std::thread::id thread)
  {
    const std::lock_guard lock(FLock);
    return FWriter && FWriterThread == thread;
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  // The open read brackets by the thread that opened them.
  std::map<std::thread::id, int> FReaders;
  bool FWriter = false;
  std::thread::id FWriterThread;
};

class TEngineObject final : public TEngineItem {
public:
  TEngineObject(TObjectType type, TDeverirHandle parent, const TPropertyDefs& defs)
      : FType(type), FParent(parent), FDefs(defs)
  {
    for (const auto& [number, def] : defs)
      if (IsList(def.Kind))
        FValues.emplace(number, EmptyList(def.Kind));
  }
  TEngineObject(const TEngineObject&) = delete;
  TEngineObject& operator=(const TEngineObject&) = delete;

  const TObjectType FType;
  const TDeverirHandle FParent;
  const TPropertyDefs& FDefs;
  TDataMutex FData;
  // Guards FValues and FRemoved for one operation: brackets order whole runs of operations,
  // and unsafe brackets and the handle queries read without one.
  std::mutex FValuesLock;
  std::map<int32_t, TPropertyValue> FValues;
  // Set when the object left the store: it takes no new children then.
  bool FRemoved = false;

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
  // The data is locked already, by the opening thread.
  TAccessor(TDeverirHandle objectHandle, std::shared_ptr<TEngineObject> object, TAccessKind kind,
            std::thread::id thread)
      : FObjectHandle(objectHandle), FObject(std::move(object)), FKind(kind), FThread(thread)
  {}
  ~TAccessor() override
  {
    ENGINE_ASSERT(FObject, return);
    FObject->FData.Unlock(FKind, FThread);
  }
  TAccessor(const TAccessor&) = delete;
  TAccessor& operator=(const TAccessor&) = delete;

  const TDeverirHandle FObjectHandle;
  const std::shared_ptr<TEngineObject> FObject;
  const TAccessKind FKind;
  const std::thread::id FThread;
};

bool IsLiveObject(TDeverirHandle handle) { return Find<TEngineObject>(handle) != nullptr; }

std::shared_ptr<TAccessor> Writer(TDeverirHandle accessor)
{
  std::shared_ptr<TAccessor> found = Find<TAccessor>(accessor);
  return found && found->FKind == TAccessKind::ReadWrite ? found : nullptr;
}

// Runs f(def, value) on a property that the object behind a read-write accessor holds (every
// list does from the start), under the object's value lock; nothing when refused.
template <class F>
void Modify(TDeverirHandle accessor, int32_t property, F&& f)
{
  const std::shared_ptr<TAccessor> writer = Writer(accessor);
  if (!writer)
    return;
  ENGINE_ASSERT(writer->FObject, return);
  TEngineObject& object = *writer->FObject;
  const TPropertyDef* def = object.Def(property);
  if (!def)
    return;
  const std::lock_guard lock(object.FValuesLock);
  const auto it = object.FValues.find(property);
  // Every list is held from the object's creation on.
  ENGINE_ASSERT(it != object.FValues.end() || !IsList(def->Kind), return);
  if (it != object.FValues.end())
    f(*def, it->second);
}

using TDropped = std::vector<std::shared_ptr<TEngineObject>>;

// Takes the objects out of the handle table, and with them every child of their lists.
void DropObjects(const TObjectList& handles, TDropped& dropped)
{
  for (const TDeverirHandle handle : handles) {
    std::shared_ptr<TEngineObject> taken = std::dynamic_pointer_cast<TEngineObject>(TakeItem(handle));
    if (!taken)
      continue;
    TObjectList children;
    TObjectList variants;
    {
      const std::lock_guard lock(taken->FValuesLock);
      taken->FRemoved = true;
      for (const auto& [number, value] : taken->FValues) {
        if (const TObjectList* list = std::get_if<TObjectList>(&value))
          children.insert(children.end(), list->begin(), list->end());
        if (const TVariantRef* variant = std::get_if<TVariantRef>(&value))
          variants.push_back(variant->Handle);
      }
    }
    // Released here rather than with the object, which may outlive the variant table at exit.
    for (const TDeverirHandle variant : variants)
      VariantDelete(variant);
    dropped.push_back(std::move(taken));
    DropObjects(children, dropped);
  }
}

struct TGarbage {
  std::mutex Lock;
  std::unordered_map<TDeverirHandle, TDropped> OfContext;
};

TGarbage& Garbage()
{
  static TGarbage garbage;
  return garbage;
}

// Drops the removed children; with useGarbage a context whose garbage list is open keeps them.
void Discard(TDeverirHandle context, const TObjectList& removed, bool useGarbage)
{
  TDropped dropped;
  DropObjects(removed, dropped);
  if (!useGarbage || dropped.empty())
    return;
  // Asked under the lock: a context released from here on releases its garbage after this.
  TGarbage& garbage = Garbage();
  const std::lock_guard lock(garbage.Lock);
  const auto it = garbage.OfContext.find(context);
  if (it == garbage.OfContext.end())
    return;
  it->second.insert(it->second.end(), dropped.begin(), dropped.end());
}

// Takes out of a list of objects: a list of children hands them to Discard, a handle list
// only forgets them. select picks the positions to take.
template <class Select>
void TakeObjects(TDeverirHandle context, TDeverirHandle accessor, int32_t property, bool useGarbage, Select&& select)
{
  TObjectList removed;
  bool owned = false;
  Modify(accessor, property, [&](const TPropertyDef& def, TPropertyValue& value) {
    if (def.Kind != Objects && def.Kind != HandleList)
      return;
    owned = def.Kind == Objects;
    TObjectList& list = owned ? std::get<TObjectList>(value) : std::get<THandleList>(value).Items;
    removed = select(list);
  });
  if (owned)
    Discard(context, removed, useGarbage);
}

std::shared_ptr<TEngineObject> ParentObject(const TEngineObject& object) { return Find<TEngineObject>(object.FParent); }

TAncestorKind KindOf(const TEngineObject& object)
{
  const TObjectTypeInfo* info = ObjectTypeInfo(int32_t(object.FType));
  return info ? info->Traits.Kind : TAncestorKind::None;
}

// The nearest ancestor for which matches holds.
template <class Matches>
TDeverirHandle Ancestor(TDeverirHandle object, Matches&& matches)
{
  std::shared_ptr<TEngineObject> current = Find<TEngineObject>(object);
  while (current) {
    const TDeverirHandle parent = current->FParent;
    current = Find<TEngineObject>(parent);
    if (current && matches(KindOf(*current)))
      return parent;
  }
  return 0;
}

// The value of a trait property, from the object up.
int32_t Trait(TDeverirHandle object, int32_t TObjectTraits::*property)
{
  for (std::shared_ptr<TEngineObject> current = Find<TEngineObject>(object); current;
       current = ParentObject(*current)) {
    const TObjectTypeInfo* info = ObjectTypeInfo(int32_t(current->FType));
    const int32_t number = info ? info->Traits.*property : -1;
    if (number < 0)
      continue;
    const std::lock_guard lock(current->FValuesLock);
    const auto it = current->FValues.find(number);
    const int32_t* value = it == current->FValues.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return value ? *value : 0;
  }
  return 0;
}

// A handle value as a read answers it: nil once its object has gone.
std::optional<TPropertyValue> LiveHandle(TDeverirHandle handle)
{
  return TPropertyValue(THandleRef{IsLiveObject(handle) ? handle : 0});
}

std::optional<TPropertyValue> Element(const TPropertyValue& list, int64_t index)
{
  return std::visit(
    [&](const auto& held) -> std::optional<TPropertyValue> {
      using T = std::decay_t<decltype(held)>;
      if constexpr (std::is_same_v<T, THandleList>)
        return InRange(index, held.Items.size()) ? LiveHandle(held.Items[size_t(index)]) : std::nullopt;
      else if constexpr (std::is_same_v<T, TObjectList>)
        return InRange(index, held.size()) ? LiveHandle(held[size_t(index)]) : std::nullopt;
      else if constexpr (std::is_same_v<T, TIntList> || std::is_same_v<T, TDoubleList> || std::is_same_v<T, TTextList>)
        return InRange(index, held.size()) ? std::optional<TPropertyValue>(held[size_t(index)]) : std::nullopt;
      else
        return std::nullopt;
    },
    list);
}

// A plain value as a read answers it: references whose target has gone read as nil.
TPropertyValue Plain(const TPropertyValue& value)
{
  if (const THandleRef* handle = std::get_if<THandleRef>(&value))
    return THandleRef{IsLiveObject(handle->Handle) ? handle->Handle : 0};
  if (const TInterfaceRef* item = std::get_if<TInterfaceRef>(&value))
    return TInterfaceRef{FindItem(item->Handle) ? item->Handle : 0};
  if (const TVariantRef* variant = std::get_if<TVariantRef>(&value))
    return TVariantRef{FindItem(variant->Handle) ? variant->Handle : 0};
  return value;
}

// Whether a handle value may be stored: nil, a live object, a live item the engine hands out (an
// interface, such as a form service) or a live variant value.
bool Storable(const TPropertyValue& value)
{
  if (const THandleRef* handle = std::get_if<THandleRef>(&value))
    return handle->Handle == 0 || IsLiveObject(handle->Handle);
  if (const TInterfaceRef* item = std::get_if<TInterfaceRef>(&value))
    return item->Handle == 0 || FindItem(item->Handle) != nullptr;
  if (const TVariantRef* variant = std::get_if<TVariantRef>(&value))
    return variant->Handle == 0 || FindItem(variant->Handle) != nullptr;
  return true;
}

// A plain property takes a value of its own kind; a variant value it held before is released.
// Only the engine writes an interface: the library's entries have no call that writes one.
void WritePlain(TDeverirHandle accessor, int32_t property, const TPropertyValue& value)
{
  const std::shared_ptr<TAccessor> writer = Writer(accessor);
  if (!writer)
    return;
  TEngineObject& object = *writer->FObject;
  const TPropertyDef* def = object.Def(property);
  const bool text = def && def->OrText && std::holds_alternative<QString>(value);
  if (!def || (size_t(def->Kind) != value.index() && !text) || IsList(def->Kind))
    return;
  TDeverirHandle released = 0;
  {
    const std::lock_guard lock(object.FValuesLock);
    TPropertyValue& held = object.FValues[property];
    if (const TVariantRef* old = std::get_if<TVariantRef>(&held); old && held != value)
      released = old->Handle;
    held = value;
  }
  if (released != 0)
    VariantDelete(released);
}

} // namespace

TDeverirHandle CreateObject(TObjectType type, TDeverirHandle parent)
{
  const TObjectTypeInfo* info = ObjectTypeInfo(int32_t(type));
  return info ? CreateObjectWithProperties(type, parent, info->Properties) : 0;
}

TDeverirHandle CreateObjectWithProperties(TObjectType type, TDeverirHandle parent, const TPropertyDefs& properties)
{
  const TObjectTypeInfo* info = ObjectTypeInfo(int32_t(type));
  if (!info)
    return 0;
  const TDeverirHandle object = AddItem(std::make_shared<TEngineObject>(type, parent, properties));
  if (info->Traits.Initialize)
    info->Traits.Initialize(object);
  return object;
}

TDeverirHandle BeginAccess(TDeverirHandle object, TAccessKind kind)
{
  std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  const std::thread::id thread = std::this_thread::get_id();
  if (!found || !found->FData.Lock(kind, thread))
    return 0;
  return AddItem(std::make_shared<TAccessor>(object, std::move(found), kind, thread));
}

namespace {
std::atomic<void (*)(TDeverirHandle)> WriteClosedObserver{nullptr};
} // namespace

void SetWriteClosedObserver(void (*observer)(TDeverirHandle object)) { WriteClosedObserver = observer; }

void EndAccess(TDeverirHandle accessor)
{
  const std::shared_ptr<TAccessor> found = Find<TAccessor>(accessor);
  if (!found)
    return;
  const bool wrote = found->FKind == TAccessKind::ReadWrite;
  const TDeverirHandle object = found->FObjectHandle;
  TakeItem(accessor);
  if (auto observer = WriteClosedObserver.load(); wrote && observer)
    observer(object);
}

std::optional<TPropertyValue> ReadProperty(TDeverirHandle accessor, int32_t property, int64_t index)
{
  const std::shared_ptr<TAccessor> reader = Find<TAccessor>(accessor);
  if (!reader)
    return std::nullopt;
  ENGINE_ASSERT(reader->FObject, return std::nullopt);
  TEngineObject& object = *reader->FObject;
  TPropertyValue value;
  {
    const std::lock_guard lock(object.FValuesLock);
    const auto it = object.FValues.find(property);
    if (it == object.FValues.end())
      return std::nullopt;
    value = it->second;
  }
  if (index == -1)
    return Plain(value);
  return Element(value, index);
}

uint32_t ReadListCount(TDeverirHandle accessor, int32_t property)
{
  const std::shared_ptr<TAccessor> reader = Find<TAccessor>(accessor);
  if (!reader)
    return 0;
  ENGINE_ASSERT(reader->FObject, return 0);
  TEngineObject& object = *reader->FObject;
  const std::lock_guard lock(object.FValuesLock);
  const auto it = object.FValues.find(property);
  if (it == object.FValues.end())
    return 0;
  return VisitList(it->second, [](const auto* list) { return list ? uint32_t(list->size()) : 0u; });
}

void WriteProperty(TDeverirHandle accessor, int32_t property, const TPropertyValue& value, int64_t index)
{
  if (!Storable(value))
    return;
  if (index == -1) {
    WritePlain(accessor, property, value);
    return;
  }
  Modify(accessor, property, [&](const TPropertyDef& def, TPropertyValue& held) {
    if (!IsElementOf(value.index(), def.Kind))
      return;
    std::visit(
      [&](auto& list) {
        using T = std::decay_t<decltype(list)>;
        if constexpr (std::is_same_v<T, TIntList>)
          if (InRange(index, list.size()))
            list[size_t(index)] = std::get<int32_t>(value);
        if constexpr (std::is_same_v<T, TDoubleList>)
          if (InRange(index, list.size()))
            list[size_t(index)] = std::get<double>(value);
        if constexpr (std::is_same_v<T, TTextList>)
          if (InRange(index, list.size()))
            list[size_t(index)] = std::get<QString>(value);
        if constexpr (std::is_same_v<T, THandleList>)
          if (InRange(index, list.Items.size()))
            list.Items[size_t(index)] = std::get<THandleRef>(value).Handle;
      },
      held);
  });
}

void WriteEncryptedText(TDeverirHandle accessor, int32_t property, const QString& plain, int64_t index)
{
  const QByteArray enciphered = EncryptText(plain.toUtf8());
  if (enciphered.isEmpty() && !plain.isEmpty())
    return;
  WriteProperty(accessor, property, QString::fromUtf8(enciphered), index);
}

void InsertValue(TDeverirHandle accessor, int32_t property, const TPropertyValue& element, int64_t index)
{
  // A handle list holds live objects only.
  if (const THandleRef* handle = std::get_if<THandleRef>(&element); handle && !IsLiveObject(handle->Handle))
    return;
  Modify(accessor, property, [&](const TPropertyDef& def, TPropertyValue& held) {
    if (!IsElementOf(element.index(), def.Kind))
      return;
    std::visit(
      [&](auto& list) {
        using T = std::decay_t<decltype(list)>;
        auto insert = [&](auto& items, auto item) {
          if (index < -1 || index > int64_t(items.size()))
            return;
          items.insert(index == -1 ? items.end() : items.begin() + index, item);
        };
        if constexpr (std::is_same_v<T, TIntList>)
          insert(list, std::get<int32_t>(element));
        if constexpr (std::is_same_v<T, TDoubleList>)
          insert(list, std::get<double>(element));
        if constexpr (std::is_same_v<T, TTextList>)
          insert(list, std::get<QString>(element));
        if constexpr (std::is_same_v<T, THandleList>)
          insert(list.Items, std::get<THandleRef>(element).Handle);
      },
      held);
  });
}

namespace {

// Whether a value may be put into a property of the object: a plain value takes the place of one
// of its kind, an Integer or text list replaces a list of its kind; anything else is left out, as
// a single write would refuse it.
bool Puttable(const TEngineObject& object, int32_t number, const TPropertyValue& value)
{
  const TPropertyDef* def = object.Def(number);
  if (!def || def->Kind == Interface || def->Kind == VariantRef || def->Kind == Objects || !Storable(value))
    return false;
  const bool wholeList = (def->Kind == TextList && std::holds_alternative<TTextList>(value)) ||
                         (def->Kind == IntList && std::holds_alternative<TIntList>(value));
  return wholeList || (!IsList(def->Kind) && size_t(def->Kind) == value.index());
}

// Puts several values into an object at once; the caller holds its value lock.
void PutValues(TEngineObject& object, const TValueMap& values)
{
  for (const auto& [number, value] : values)
    if (Puttable(object, number, value))
      object.FValues[number] = value;
}

// The same taking the values' own map entries over, so that a new object's values are not copied
// once more (a fetched tree makes tens of thousands of them).
void PutValues(TEngineObject& object, TValueMap&& values)
{
  while (!values.empty()) {
    TValueMap::node_type entry = values.extract(values.begin());
    if (!Puttable(object, entry.key(), entry.mapped()))
      continue;
    auto put = object.FValues.insert(std::move(entry));
    if (!put.inserted)
      put.position->second = std::move(put.node.mapped());
  }
}

} // namespace

TDeverirHandle InsertNewObject(TDeverirHandle accessor, int32_t property, int32_t type, int64_t index)
{
  return InsertNewObjectWith(accessor, property, type, index, {});
}

TDeverirHandle InsertNewObjectWith(TDeverirHandle accessor, int32_t property, int32_t type, int64_t index,
                                   TValueMap values, const TPropertyDefs* properties)
{
  const std::shared_ptr<TAccessor> writer = Writer(accessor);
  if (!writer)
    return 0;
  TEngineObject& object = *writer->FObject;
  const TPropertyDef* def = object.Def(property);
  if (!def || def->Kind != Objects || !(def->AcceptsItem ? def->AcceptsItem(type) : int32_t(def->ItemType) == type))
    return 0;
  // Made, and filled by its type, before the list is locked: filling closes brackets of its own,
  // whose observers may read this object.
  const TDeverirHandle child = properties
                                 ? CreateObjectWithProperties(TObjectType(type), writer->FObjectHandle, *properties)
                                 : CreateObject(TObjectType(type), writer->FObjectHandle);
  if (child == 0)
    return 0;
  if (!values.empty()) {
    const std::shared_ptr<TEngineObject> made = Find<TEngineObject>(child);
    const std::lock_guard lock(made->FValuesLock);
    PutValues(*made, std::move(values));
  }
  {
    const std::lock_guard lock(object.FValuesLock);
    TObjectList& list = std::get<TObjectList>(object.FValues[property]);
    if (!object.FRemoved && index >= -1 && index <= int64_t(list.size())) {
      list.insert(index == -1 ? list.end() : list.begin() + index, child);
      return child;
    }
  }
  DestroyObject(child);
  return 0;
}

void WriteValues(TDeverirHandle accessor, const TValueMap& values)
{
  if (const std::shared_ptr<TAccessor> writer = Writer(accessor)) {
    const std::lock_guard lock(writer->FObject->FValuesLock);
    PutValues(*writer->FObject, values);
  }
}

void RemoveValue(TDeverirHandle accessor, int32_t property, const TPropertyValue& element)
{
  Modify(accessor, property, [&](const TPropertyDef& def, TPropertyValue& held) {
    if (!IsElementOf(element.index(), def.Kind))
      return;
    std::visit(
      [&](auto& list) {
        using T = std::decay_t<decltype(list)>;
        auto remove = [](auto& items, const auto& item) {
          const auto it = std::find(items.begin(), items.end(), item);
          if (it != items.end())
            items.erase(it);
        };
        if constexpr (std::is_same_v<T, TIntList>)
          remove(list, std::get<int32_t>(element));
        if constexpr (std::is_same_v<T, TTextList>)
          remove(list, std::get<QString>(element));
        if constexpr (std::is_same_v<T, THandleList>)
          remove(list.Items, std::get<THandleRef>(element).Handle);
      },
      held);
  });
}

void RemoveValueAt(TDeverirHandle accessor, int32_t property, TPropertyKind listKind, int64_t index)
{
  Modify(accessor, property, [&](const TPropertyDef& def, TPropertyValue& held) {
    if (def.Kind != listKind || listKind == Objects)
      return;
    VisitList(held, [&](auto* list) {
      if (list && InRange(index, list->size()))
        list->erase(list->begin() + index);
    });
  });
}

void RemoveAllValues(TDeverirHandle accessor, int32_t property, TPropertyKind listKind)
{
  Modify(accessor, property, [&](const TPropertyDef& def, TPropertyValue& held) {
    if (def.Kind != listKind || listKind == Objects)
      return;
    VisitList(held, [](auto* list) {
      if (list)
        list->clear();
    });
  });
}

void RemoveObject(TDeverirHandle context, TDeverirHandle accessor, int32_t property, TDeverirHandle object,
                  bool useGarbage)
{
  TakeObjects(context, accessor, property, useGarbage, [&](TObjectList& list) {
    const auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end() || object == 0)
      return TObjectList();
    list.erase(it);
    return TObjectList{object};
  });
}

void RemoveObjectAt(TDeverirHandle context, TDeverirHandle accessor, int32_t property, int64_t index, bool useGarbage)
{
  TakeObjects(context, accessor, property, useGarbage, [&](TObjectList& list) {
    if (!InRange(index, list.size()))
      return TObjectList();
    const TDeverirHandle removed = list[size_t(index)];
    list.erase(list.begin() + index);
    return TObjectList{removed};
  });
}

void RemoveAllObjects(TDeverirHandle context, TDeverirHandle accessor, int32_t property, bool useGarbage)
{
  TakeObjects(context, accessor, property, useGarbage, [](TObjectList& list) { return std::exchange(list, {}); });
}

void ReorderValue(TDeverirHandle accessor, int32_t property, TPropertyKind listKind, int64_t itemIndex,
                  int64_t newIndex)
{
  Modify(accessor, property, [&](const TPropertyDef& def, TPropertyValue& held) {
    const bool matches = listKind == Objects ? def.Kind == Objects || def.Kind == HandleList : def.Kind == listKind;
    if (!matches)
      return;
    VisitList(held, [&](auto* list) {
      if (!list || !InRange(itemIndex, list->size()) || !InRange(newIndex, list->size()))
        return;
      auto moved = std::move((*list)[size_t(itemIndex)]);
      list->erase(list->begin() + itemIndex);
      list->insert(list->begin() + newIndex, std::move(moved));
    });
  });
}

int32_t ObjectTypeOf(TDeverirHandle object)
{
  const std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  return found ? int32_t(found->FType) : 0;
}

int32_t ConnTypeOf(TDeverirHandle object) { return Trait(object, &TObjectTraits::ConnTypeProperty); }

int32_t GetServerVersion(TDeverirHandle object) { return Trait(object, &TObjectTraits::ServerVersionProperty); }

int32_t ServiceProviderTrait(TDeverirHandle object) { return Trait(object, &TObjectTraits::ServiceProviderProperty); }

TObjectInfoRows ObjectInfoOf(TDeverirHandle object)
{
  const TObjectTypeInfo* info = ObjectTypeInfo(ObjectTypeOf(object));
  return info && IsLiveObject(object) ? info->Info : TObjectInfoRows();
}

TDeverirHandle ParentOf(TDeverirHandle object)
{
  const std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  return found && FindItem(found->FParent) ? found->FParent : 0;
}

TDeverirHandle AncestorOf(TDeverirHandle object, TAncestorKind kind)
{
  return Ancestor(object, [kind](TAncestorKind found) { return found == kind; });
}

TDeverirHandle GetHolder(TDeverirHandle object)
{
  return Ancestor(object, [](TAncestorKind found) {
    return found == TAncestorKind::Server || found == TAncestorKind::Catalog || found == TAncestorKind::Schema ||
           found == TAncestorKind::Project;
  });
}

void DestroyObject(TDeverirHandle object)
{
  TDropped dropped;
  DropObjects({object}, dropped);
}

void OpenGarbage(TDeverirHandle context)
{
  TGarbage& garbage = Garbage();
  const std::lock_guard lock(garbage.Lock);
  garbage.OfContext.try_emplace(context);
}

void ReleaseGarbage(TDeverirHandle context)
{
  TDropped released;
  {
    TGarbage& garbage = Garbage();
    const std::lock_guard lock(garbage.Lock);
    const auto it = garbage.OfContext.find(context);
    if (it == garbage.OfContext.end())
      return;
    released.swap(it->second);
    garbage.OfContext.erase(it);
  }
}

std::optional<TObjectContents> ReadObjectContents(TDeverirHandle object)
{
  const std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  if (!found)
    return std::nullopt;
  const std::lock_guard lock(found->FValuesLock);
  return TObjectContents{int32_t(found->FType), found->FParent, found->FValues};
}

std::optional<TPropertyValue> ReadObjectProperty(TDeverirHandle object, int32_t property)
{
  const std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  if (!found)
    return std::nullopt;
  const std::lock_guard lock(found->FValuesLock);
  const auto it = found->FValues.find(property);
  return it == found->FValues.end() ? std::nullopt : std::optional<TPropertyValue>(it->second);
}

bool ObjectExists(TDeverirHandle object) { return Find<TEngineObject>(object) != nullptr; }

size_t GarbageCount(TDeverirHandle context)
{
  TGarbage& garbage = Garbage();
  const std::lock_guard lock(garbage.Lock);
  const auto it = garbage.OfContext.find(context);
  return it == garbage.OfContext.end() ? 0 : it->second.size();
}

QString ReadText(TDeverirHandle object, int32_t property)
{
  return ReadPlain<QString>(object, property).value_or(QString());
}

TDeverirHandle ReadHandle(TDeverirHandle object, int32_t property)
{
  const TDeverirHandle held = ReadPlain<THandleRef>(object, property).value_or(THandleRef()).Handle;
  // A reference to an object that has gone reads as nil.
  return held && ObjectExists(held) ? held : 0;
}

TObjectList ReadChildren(TDeverirHandle object, int32_t property)
{
  return ReadPlain<TObjectList>(object, property).value_or(TObjectList());
}

void WriteValue(TDeverirHandle object, int32_t property, const TPropertyValue& value)
{
  TObjectWriter writer(object);
  writer.Set(property, value);
}

void ReplaceTexts(TDeverirHandle object, int32_t property, const TTextList& texts)
{
  const std::shared_ptr<TEngineObject> found = Find<TEngineObject>(object);
  if (!found)
    return;
  const TPropertyDef* def = found->Def(property);
  if (!def || def->Kind != TPropertyKind::TextList)
    return;
  // The calling thread's own read-write bracket covers the write; else it takes one of its own.
  const bool held = found->FData.WrittenBy(std::this_thread::get_id());
  const TDeverirHandle own = held ? 0 : BeginAccess(object, TAccessKind::ReadWrite);
  if (!held && !own)
    return;
  {
    const std::lock_guard lock(found->FValuesLock);
    found->FValues[property] = texts;
  }
  if (own)
    EndAccess(own);
}

} // namespace Engine
