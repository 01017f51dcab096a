/*
 * Holds typed values, maps and lists as nodes in the engine's handle table, where each node names
 * its children by handle. A value either carries plain data or refers to one map or list, and maps
 * and lists hold only handles of values, so nesting alternates between the two. The functions
 * without a context do the work and take the lock themselves; the entries with a context at the
 * end only convert arguments and forward. Each call locks on its own, so a loop over size and
 * positions is not one atomic step.
 */
#include "store/EngineVariants.h"

#include "store/EngineObjects.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

namespace {

// What values, maps and lists share: whether a container (or a wrapping value) owns it.
class TVariantNode : public TEngineItem {
public:
  // Set once, when a container or a wrapping value takes the node over, and not cleared
  // afterwards: nothing here detaches a node. It gives every node at most one owner, so a release
  // that walks the children meets each node once.
  bool Owned = false;
};

// The pointer is only kept and handed back. It is not followed, and releasing the value leaves
// what it points to alone.
struct TWeakPointer {
  void* Value = nullptr;
};
// Map and list references are separate types although both hold just a handle: std::get_if needs
// each alternative to occur once, and the type is what tells a wrapped map from a wrapped list.
struct TMapRef {
  TDeverirHandle Handle = 0;
};
struct TListRef {
  TDeverirHandle Handle = 0;
};

using TVariantData = std::variant<QByteArray, bool, int32_t, int64_t, float, double, TWeakPointer, TMapRef, TListRef>;

// The active alternative of Data is the type of the value. It changes only when VariantSetValue
// moves another value's data in; the handle stays the same.
class TVariantValue final : public TVariantNode {
public:
  explicit TVariantValue(TVariantData data) : Data(std::move(data)) {}
  TVariantData Data;
};

// Maps here carry requests and answers of a few keys, so a key is looked up by a linear search
// that keeps the order in which keys were first set.
class TVariantMap final : public TVariantNode {
public:
  // Entries are appended or have their value replaced, but are not removed, so the position of a
  // key stays valid as long as the map exists.
  std::vector<std::pair<QByteArray, TDeverirHandle>> Entries;
};

class TVariantList final : public TVariantNode {
public:
  // Handles of values only. A nested list or map appears here through the value that wraps it.
  std::vector<TDeverirHandle> Items;
};

// One lock for all values: a store checks and changes several items at once.
std::mutex& VariantLock()
{
  // The mutex is not recursive. The helpers Release, Reaches, StorableValue, FindEntry and
  // CreateValue do not take it, so locked code can call them; calling a public function such as
  // VariantMapSet with the lock held would deadlock.
  static std::mutex lock;
  return lock;
}

// The map or list that a value wraps; nil for a plain value.
TDeverirHandle WrappedHandle(const TVariantData& data)
{
  if (const auto* map = std::get_if<TMapRef>(&data))
    return map->Handle;
  if (const auto* list = std::get_if<TListRef>(&data))
    return list->Handle;
  return 0;
}

// The handles a node holds directly.
std::vector<TDeverirHandle> Children(const TVariantNode& node)
{
  // The result is a copy, so Release can go on walking it after the node has left the table.
  if (const auto* value = dynamic_cast<const TVariantValue*>(&node)) {
    const TDeverirHandle wrapped = WrappedHandle(value->Data);
    return wrapped ? std::vector<TDeverirHandle>{wrapped} : std::vector<TDeverirHandle>{};
  }
  if (const auto* map = dynamic_cast<const TVariantMap*>(&node)) {
    std::vector<TDeverirHandle> values;
    for (const auto& entry : map->Entries)
      values.push_back(entry.second);
    return values;
  }
  // Whatever is neither a value nor a map is taken to be a list without a check. A further node
  // kind needs its own branch above this line.
  return static_cast<const TVariantList&>(node).Items;
}

// Removes the node from the handle table together with everything it holds.
void Release(TDeverirHandle handle)
{
  // The item leaves the table before its kind is tested, so callers must already know that the
  // handle is a variant node. The shared pointer keeps the node alive until its children have been
  // released.
  const auto node = std::dynamic_pointer_cast<TVariantNode>(TakeItem(handle));
  if (!node)
    return;
  for (TDeverirHandle child : Children(*node))
    Release(child);
}

// Whether target is from itself or lies anywhere inside it.
bool Reaches(TDeverirHandle from, TDeverirHandle target)
{
  // Handles of values and containers are compared directly, which also catches a value being set
  // to itself.
  if (from == target)
    return true;
  const auto node = Find<TVariantNode>(from);
  if (!node)
    return false;
  const std::vector<TDeverirHandle> children = Children(*node);
  // The walk ends because the nodes form trees: each store is checked with this function first. It
  // visits the whole content of the value in the worst case, so storing a large finished tree
  // costs time in proportion to its size.
  return std::any_of(children.cbegin(), children.cend(),
                     [target](TDeverirHandle child) { return Reaches(child, target); });
}

// The free value that a store into container may take over; nil when it is refused.
std::shared_ptr<TVariantValue> StorableValue(TDeverirHandle value, TDeverirHandle container)
{
  auto found = Find<TVariantValue>(value);
  // The Reaches test prevents cycles. If value V wraps map M, storing V in M is refused, because V
  // reaches M; otherwise Release and Reaches would run around a ring that has no outermost owner.
  if (!found || found->Owned || Reaches(value, container))
    return nullptr;
  return found;
}

template <class T>
TDeverirHandle CreateValue(T data)
{
  // Naming the alternative by T rules out any conversion between the number types, so the stored
  // type is exactly the one that Read later asks for.
  return AddItem(std::make_shared<TVariantValue>(TVariantData(std::in_place_type<T>, std::move(data))));
}

template <class TContainer, class TRef>
TDeverirHandle WrapContainer(TDeverirHandle container)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TContainer>(container);
  // A second wrap of the same map or list is refused here; two values would otherwise both release
  // it.
  if (!found || found->Owned)
    return 0;
  found->Owned = true;
  return CreateValue(TRef{container});
}

template <class TNode>
void DeleteFree(TDeverirHandle handle)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TNode>(handle);
  // The kind is checked as well as the ownership, so a map handle passed to VariantDelete is left
  // alone, and so is a map that a value wraps.
  if (found && !found->Owned)
    Release(handle);
}

template <class T>
std::optional<T> Read(TDeverirHandle value)
{
  std::lock_guard guard(VariantLock());
  // The data is copied out under the lock, so the result does not depend on the value living on.
  // The type must match exactly: an Int value of 5 read as Int64 or Double gives nothing, which
  // the public readers turn into 0.
  const auto found = Find<TVariantValue>(value);
  const T* data = found ? std::get_if<T>(&found->Data) : nullptr;
  return data ? std::optional<T>(*data) : std::nullopt;
}

// The pointer goes into the entry vector and is good only under the lock and until the next entry
// is appended.
std::pair<QByteArray, TDeverirHandle>* FindEntry(TVariantMap& map, const QByteArray& key)
{
  const auto it =
    std::find_if(map.Entries.begin(), map.Entries.end(), [&key](const auto& entry) { return entry.first == key; });
  return it == map.Entries.end() ? nullptr : &*it;
}

TDeverirHandle NumberFromJson(const QJsonValue& json)
{
  const QVariant number = json.toVariant();
  // Numbers that Qt holds as 64-bit integers arrive as LongLong; the rest become Double values.
  if (number.typeId() != QMetaType::LongLong)
    return VariantCreateDouble(json.toDouble());
  const qint64 integer = number.toLongLong();
  // Both limits still fit: 2147483647 becomes an Int value, 2147483648 an Int64 value. A reader of
  // JSON numbers must be ready for either type.
  const bool fitsInt = integer >= std::numeric_limits<int32_t>::min() && integer <= std::numeric_limits<int32_t>::max();
  return fitsInt ? VariantCreateInt(static_cast<int32_t>(integer)) : VariantCreateInt64(integer);
}

TDeverirHandle ListFromJson(const QJsonArray& array)
{
  const TDeverirHandle list = VariantListCreate();
  // Items without a value are skipped and later ones move up: [1, null, 2] gives a list of size 2
  // with 2 at position 1.
  for (const QJsonValue& item : array)
    if (const TDeverirHandle value = VariantFromJson(item))
      VariantListAdd(list, value, -1);
  // The bare list handle is not returned. The caller gets the wrapping value, and deleting that
  // releases the list and its items too.
  return VariantCreateList(list);
}

TDeverirHandle MapFromJson(const QJsonObject& object)
{
  const TDeverirHandle map = VariantMapCreate();
  // A key whose JSON value is null is not stored, so looking it up later gives nil, just like a
  // key that was absent.
  for (auto it = object.begin(); it != object.end(); ++it)
    if (const TDeverirHandle value = VariantFromJson(it.value()))
      VariantMapSet(map, it.key().toUtf8(), value);
  return VariantCreateMap(map);
}

} // namespace

TDeverirHandle VariantCreateString(const QByteArray& value) { return CreateValue(value); }

TDeverirHandle VariantCreateBool(bool value) { return CreateValue(value); }

TDeverirHandle VariantCreateInt(int32_t value) { return CreateValue(value); }

TDeverirHandle VariantCreateInt64(int64_t value) { return CreateValue(value); }

TDeverirHandle VariantCreateFloat(float value) { return CreateValue(value); }

TDeverirHandle VariantCreateDouble(double value) { return CreateValue(value); }

TDeverirHandle VariantCreateWeakPointer(void* value) { return CreateValue(TWeakPointer{value}); }

TDeverirHandle VariantCreateMap(TDeverirHandle map) { return WrapContainer<TVariantMap, TMapRef>(map); }

TDeverirHandle VariantCreateList(TDeverirHandle list) { return WrapContainer<TVariantList, TListRef>(list); }

void VariantSetValue(TDeverirHandle value, TDeverirHandle newValue)
{
  std::lock_guard guard(VariantLock());
  // The target may itself belong to a container: its own ownership mark stays untouched, so a
  // value inside a map can be changed in place.
  const auto target = Find<TVariantValue>(value);
  const auto source = StorableValue(newValue, value);
  if (!target || !source)
    return;
  // The old map or list must be noted before the data is overwritten, since this handle is the
  // only link to it.
  const TDeverirHandle previous = WrappedHandle(target->Data);
  target->Data = std::move(source->Data);
  // Only the node of newValue is dropped. Release would follow the wrapped handle, which moving
  // leaves in the source, and destroy the map or list that the target has just taken over.
  TakeItem(newValue);
  if (previous != 0)
    Release(previous);
}

void VariantDelete(TDeverirHandle value) { DeleteFree<TVariantValue>(value); }

bool VariantAsString(TDeverirHandle value, QByteArray& text)
{
  const std::optional<QByteArray> found = Read<QByteArray>(value);
  // For a value that is not a string, text keeps what it held before, so callers go by the result.
  if (found)
    text = *found;
  return found.has_value();
}

// A stored 0 and a refused read look the same to the caller; this holds for the other number
// readers and for False as well.
int32_t VariantAsInt(TDeverirHandle value) { return Read<int32_t>(value).value_or(0); }

bool VariantAsBool(TDeverirHandle value) { return Read<bool>(value).value_or(false); }

int64_t VariantAsInt64(TDeverirHandle value) { return Read<int64_t>(value).value_or(0); }

float VariantAsFloat(TDeverirHandle value) { return Read<float>(value).value_or(0.0f); }

double VariantAsDouble(TDeverirHandle value) { return Read<double>(value).value_or(0.0); }

void* VariantAsWeakPointer(TDeverirHandle value) { return Read<TWeakPointer>(value).value_or(TWeakPointer{}).Value; }

TDeverirHandle VariantAsMap(TDeverirHandle value) { return Read<TMapRef>(value).value_or(TMapRef{}).Handle; }

TDeverirHandle VariantAsList(TDeverirHandle value) { return Read<TListRef>(value).value_or(TListRef{}).Handle; }

TDeverirHandle VariantMapCreate() { return AddItem(std::make_shared<TVariantMap>()); }

void VariantMapDelete(TDeverirHandle map) { DeleteFree<TVariantMap>(map); }

void VariantMapSet(TDeverirHandle map, const QByteArray& key, TDeverirHandle value)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantMap>(map);
  const auto stored = StorableValue(value, map);
  if (!found || !stored)
    return;
  // From here the map owns the value. Refusals come earlier, so a refused value stays free and
  // remains the caller's to delete.
  stored->Owned = true;
  auto* entry = FindEntry(*found, key);
  if (!entry) {
    found->Entries.emplace_back(key, value);
    return;
  }
  // The new handle is in place before the old value is released. The two cannot be the same,
  // because a value already stored is owned and was refused above.
  Release(std::exchange(entry->second, value));
}

TDeverirHandle VariantMapGet(TDeverirHandle map, const QByteArray& key)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantMap>(map);
  const auto* entry = found ? FindEntry(*found, key) : nullptr;
  return entry ? entry->second : 0;
}

int64_t VariantMapSize(TDeverirHandle map)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantMap>(map);
  return found ? static_cast<int64_t>(found->Entries.size()) : 0;
}

bool VariantMapKey(TDeverirHandle map, int64_t index, QByteArray& key)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantMap>(map);
  if (!found || index < 0 || index >= static_cast<int64_t>(found->Entries.size()))
    return false;
  key = found->Entries[static_cast<size_t>(index)].first;
  return true;
}

TDeverirHandle VariantListCreate() { return AddItem(std::make_shared<TVariantList>()); }

void VariantListDelete(TDeverirHandle list) { DeleteFree<TVariantList>(list); }

void VariantListAdd(TDeverirHandle list, TDeverirHandle value, int64_t index)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantList>(list);
  const auto stored = StorableValue(value, list);
  if (!found || !stored)
    return;
  const auto size = static_cast<int64_t>(found->Items.size());
  // With size 3, index -1 and index 3 both append, 0 inserts at the front, and 4 or -2 is refused.
  const int64_t position = index == -1 ? size : index;
  if (position < 0 || position > size)
    return;
  // Marked only after the position has passed; a value refused for its index would otherwise count
  // as owned with no container to release it.
  stored->Owned = true;
  found->Items.insert(found->Items.begin() + position, value);
}

void VariantListSet(TDeverirHandle list, TDeverirHandle value, int64_t index)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantList>(list);
  const auto stored = StorableValue(value, list);
  // Unlike VariantListAdd, -1 has no special meaning here, and an index equal to the size is
  // refused.
  if (!found || !stored || index < 0 || index >= static_cast<int64_t>(found->Items.size()))
    return;
  stored->Owned = true;
  Release(std::exchange(found->Items[static_cast<size_t>(index)], value));
}

TDeverirHandle VariantListGet(TDeverirHandle list, int64_t index)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantList>(list);
  if (!found || index < 0 || index >= static_cast<int64_t>(found->Items.size()))
    return 0;
  return found->Items[static_cast<size_t>(index)];
}

int64_t VariantListSize(TDeverirHandle list)
{
  std::lock_guard guard(VariantLock());
  const auto found = Find<TVariantList>(list);
  return found ? static_cast<int64_t>(found->Items.size()) : 0;
}

TDeverirHandle VariantFromJson(const QJsonValue& json)
{
  switch (json.type()) {
  case QJsonValue::Bool:
    return VariantCreateBool(json.toBool());
  case QJsonValue::Double:
    return NumberFromJson(json);
  case QJsonValue::String:
    return VariantCreateString(json.toString().toUtf8());
  case QJsonValue::Array:
    return ListFromJson(json.toArray());
  case QJsonValue::Object:
    return MapFromJson(json.toObject());
  default:
    return 0;
  }
}

// The entries of the core library: the calls above with the context the library passes (a value
// needs none) and with its C types; texts handed out are released with freeString.
namespace {

// A null text counts as empty, so a null key addresses the same entry as an empty one. The bytes
// are copied up to the first NUL.
QByteArray TextBytes(const char* text) { return QByteArray(text ? text : ""); }

} // namespace

// Each entry of this group has one parameter more than the function it calls, and that count alone
// selects the overload. Dropping the context argument from a signature would collide with the
// function above or make the entry call itself.
TDeverirHandle VariantCreateString(TDeverirHandle context, const char* value)
{
  return VariantCreateString(TextBytes(value));
}
TDeverirHandle VariantCreateBool(TDeverirHandle context, uint8_t value) { return VariantCreateBool(value != 0); }
TDeverirHandle VariantCreateInt(TDeverirHandle context, int32_t value) { return VariantCreateInt(value); }
TDeverirHandle VariantCreateInt64(TDeverirHandle context, int64_t value) { return VariantCreateInt64(value); }
TDeverirHandle VariantCreateFloat(TDeverirHandle context, float value) { return VariantCreateFloat(value); }
TDeverirHandle VariantCreateDouble(TDeverirHandle context, double value) { return VariantCreateDouble(value); }
TDeverirHandle VariantCreateWeakPointer(TDeverirHandle context, void* value) { return VariantCreateWeakPointer(value); }
TDeverirHandle VariantCreateMap(TDeverirHandle context, TDeverirHandle map) { return VariantCreateMap(map); }
TDeverirHandle VariantCreateList(TDeverirHandle context, TDeverirHandle list) { return VariantCreateList(list); }
void VariantSetValue(TDeverirHandle context, TDeverirHandle vRef, TDeverirHandle vRefNewValue)
{
  VariantSetValue(vRef, vRefNewValue);
}
void VariantDelete(TDeverirHandle context, TDeverirHandle vRef) { VariantDelete(vRef); }

// The byte length as the result, the bytes (NUL characters included) through value; nil and 0
// for anything but a string value.
int32_t VariantAsString(TDeverirHandle context, TDeverirHandle vRef, char** value)
{
  QByteArray text;
  const bool isString = VariantAsString(vRef, text);
  *value = isString ? DuplicateText(text) : nullptr;
  // The length comes from the byte array because the text may contain NUL characters: for the
  // bytes a, NUL, b it is 3, where a C string length would stop at 1.
  return isString ? static_cast<int32_t>(text.size()) : 0;
}

int32_t VariantAsInt(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsInt(vRef); }
uint8_t VariantAsBool(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsBool(vRef) ? 1 : 0; }
int64_t VariantAsInt64(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsInt64(vRef); }
float VariantAsFloat(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsFloat(vRef); }
double VariantAsDouble(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsDouble(vRef); }
void* VariantAsWeakPointer(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsWeakPointer(vRef); }
TDeverirHandle VariantAsMap(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsMap(vRef); }
TDeverirHandle VariantAsList(TDeverirHandle context, TDeverirHandle vRef) { return VariantAsList(vRef); }

TDeverirHandle VariantMapCreate(TDeverirHandle context) { return VariantMapCreate(); }
void VariantMapDelete(TDeverirHandle context, TDeverirHandle map) { VariantMapDelete(map); }
void VariantMapSet(TDeverirHandle context, TDeverirHandle map, const char* key, TDeverirHandle value)
{
  VariantMapSet(map, TextBytes(key), value);
}
TDeverirHandle VariantMapGet(TDeverirHandle context, TDeverirHandle map, const char* key)
{
  return VariantMapGet(map, TextBytes(key));
}
int64_t VariantMapSize(TDeverirHandle context, TDeverirHandle map) { return VariantMapSize(map); }

// Nil for a position the map does not have.
void VariantMapKey(TDeverirHandle context, TDeverirHandle map, int64_t index, char** key)
{
  QByteArray text;
  *key = VariantMapKey(map, index, text) ? DuplicateText(text) : nullptr;
}

TDeverirHandle VariantListCreate(TDeverirHandle context) { return VariantListCreate(); }
void VariantListDelete(TDeverirHandle context, TDeverirHandle list) { VariantListDelete(list); }
void VariantListAdd(TDeverirHandle context, TDeverirHandle list, TDeverirHandle value, int64_t index)
{
  VariantListAdd(list, value, index);
}
void VariantListSet(TDeverirHandle context, TDeverirHandle list, TDeverirHandle value, int64_t index)
{
  VariantListSet(list, value, index);
}
TDeverirHandle VariantListGet(TDeverirHandle context, TDeverirHandle list, int64_t index)
{
  return VariantListGet(list, index);
}
int64_t VariantListSize(TDeverirHandle context, TDeverirHandle list) { return VariantListSize(list); }

} // namespace Engine
