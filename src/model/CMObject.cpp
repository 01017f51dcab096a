/*
 * Gives a wrapper access to the properties of its core-library object and gathers the lines that
 * describe it. A begin call takes the wrapper's lock and opens an accessor; the property methods
 * get that accessor from OpenAccessor and pass it on with a property number; the matching
 * endAccess closes it and releases the lock. The Get and Set methods supply the plain index, and
 * their mapped forms first turn a key into a number. Beside this, a registry shared by the
 * wrappers remembers fields per class, from which getObjectInfoGeneral turns the core library's
 * rows into text.
 */
#include "model/CMObject.h"

#include "core/DeverirAssert.h"
#include "engine/CCDeverir.h"
#include "model/CMPropertyAccess.h"
#include "model/CMBase.h"

#include <QDate>
#include <QTime>

#include <cstddef>
#include <memory>
#include <typeindex>
#include <unordered_map>

using namespace Qt::StringLiterals;

// The registrations of one wrapper class. Places are kept as offsets and not as addresses, so an
// entry made by one instance serves the other instances of the same class.
struct TCMObjectInfoDict {
  // A registered field: its place from the start of the wrapper and its type; a nil type is the
  // marker of a key registered without a field.
  struct TField {
    std::ptrdiff_t Offset = 0;
    // Type information lives until the program ends, so the bare pointer needs no owner.
    const std::type_info* Type = nullptr;
  };
  std::unordered_map<int32_t, TField> Fields;
};

namespace {

using CMPropertyAccess::PlainProperty;

// The object-information registry: per wrapper class, the fields registered under each key.
// One lock guards both levels; it is never held while the core library or a wrapper lock is
// called, so it may be taken inside any bracket.
struct TObjectInfoRegistry {
  std::mutex Lock;
  std::unordered_map<std::type_index, std::unique_ptr<TCMObjectInfoDict>> Classes;
};

// The registry is built on the first call, which the language makes safe between threads, so it is
// ready however early a wrapper registers a field.
TObjectInfoRegistry& ObjectInfoRegistry()
{
  static TObjectInfoRegistry registry;
  return registry;
}

// A line of a registered field read as the value kind asks; nothing for a kind that is not
// formatted here or a field of another type. A 64-bit unsigned field reads as the signed type
// of its width.
void AddFieldInfoLine(TCMInfoLines& AInfo, const QString& name, int32_t valueKind, TCMFieldPointer field)
{
  // The value kind selects the case, but the field's registered type must agree as well: kind 1 on
  // a text field adds no line.
  switch (valueKind) {
  case 1: // Boolean
    if (const bool* value = field.As<bool>())
      AddBoolInfoLine(AInfo, name, *value, 0);
    break;
  case 2: // the kinds of text values
  case 15:
  case 24:
  case 28:
    if (const QString* value = field.As<QString>())
      AddInfoLine(AInfo, name, *value, 0);
    break;
  case 3: // 32-bit integers
    if (const int32_t* value = field.As<int32_t>())
      AddIntInfoLine(AInfo, name, *value, 0);
    // An unsigned value goes out through the 64-bit line, so 4294967295 stays that number and does
    // not turn into -1.
    if (const uint32_t* value = field.As<uint32_t>())
      AddInt64InfoLine(AInfo, name, *value, 0);
    break;
  case 4: // 64-bit integers
  case 8:
    if (const int64_t* value = field.As<int64_t>())
      AddInt64InfoLine(AInfo, name, *value, 0);
    if (const uint64_t* value = field.As<uint64_t>())
      AddInt64InfoLine(AInfo, name, static_cast<int64_t>(*value), 0);
    break;
  default:
    break;
  }
}

} // namespace

// Splits at the first equals sign, so "Filter=a=b" has the name "Filter". A text without the sign
// is a name as a whole.
QString TCMInfoLine::Name() const
{
  const qsizetype separator = Text.indexOf(u'=');
  return separator < 0 ? Text : Text.left(separator);
}

// Later equals signs stay in the value: "Filter=a=b" gives "a=b". The result is empty both when
// there is no sign and when nothing follows it.
QString TCMInfoLine::Value() const
{
  const qsizetype separator = Text.indexOf(u'=');
  return separator < 0 ? QString() : Text.mid(separator + 1);
}

// The base class knows no keys. With -1 a mapped read such as GetMappedUIntProperty answers 0, and
// a mapped write such as SetMappedInt64Property does nothing, until a class supplies its own
// numbers.
int32_t TCMObject::GetPropertyIndex(int32_t) { return -1; }

// The common part of the three begin methods, which differ only in the core-library call that
// opens the accessor. A nested begin keeps the accessor already open, so the outer bracket decides
// the kind: a read-write begin inside a read bracket goes on with the read accessor.
void TCMObject::beginAccess(TDeverirHandle (TCCDeverir::*open)(TDeverirHandle hCMBase))
{
  // The lock is taken before the depth and the accessor are touched and stays held until the
  // matching endAccess, so another thread waits for the whole bracket. Nesting relies on the same
  // thread being able to take it again.
  FCriticalSection.lock();
  ++FAccessDepth;
  // A wrapper without a handle is still locked and counted, which keeps its endAccess balanced,
  // but it gets no accessor.
  if (FCSAccessorHandle == 0 && FCCHandle != 0)
    FCSAccessorHandle = (CCDeverir->*open)(FCCHandle);
}

void TCMObject::beginReadAccess() { beginAccess(&TCCDeverir::beginReadAccess); }

void TCMObject::beginReadWriteAccess() { beginAccess(&TCCDeverir::beginReadWriteAccess); }

void TCMObject::beginUnsafeAccess() { beginAccess(&TCCDeverir::beginUnsafeAccess); }

void TCMObject::endAccess()
{
  // An end without its begin would unlock a mutex this thread does not hold.
  DEVERIR_ASSERT(FAccessDepth > 0, return);
  // Only the outermost end closes the accessor. Two begins and two ends take the depth through 1,
  // 2, 1, 0, and the close happens at 0.
  if (--FAccessDepth == 0 && FCSAccessorHandle != 0) {
    CCDeverir->endAccess(FCSAccessorHandle);
    // Without this reset the next begin would take the closed accessor for an open one and reuse
    // it.
    FCSAccessorHandle = 0;
  }
  // Runs at inner ends too, since each begin locked once. It comes last because the depth and
  // accessor above may only be changed under the lock.
  FCriticalSection.unlock();
}

void TCMObject::fetchProperties() {}

// False means that the class has no text of its own for this property; getObjectInfoGeneral then
// falls back on the list or the raw field.
bool TCMObject::formatToStringHandle(int32_t, TCMFieldPointer, QString&) { return false; }

bool TCMObject::stringListHandle(int32_t, TCMFieldPointer, QStringList&) { return false; }

// There is no fallback for a sub-object's property: when this answers false, the row yields no
// line.
bool TCMObject::SubObjectPropertyHandle(int32_t, int32_t, QString&) { return false; }

// The caller holds the registry lock. The lookup is by the object's exact dynamic class, so fields
// registered under a base class are not found for a derived one. While a constructor runs, typeid
// names the class of that constructor, not the class finally being made.
TCMObjectInfoDict* TCMObject::GetObjectInfoDict()
{
  auto& classes = ObjectInfoRegistry().Classes;
  const auto found = classes.find(std::type_index(typeid(*this)));
  return found == classes.end() ? nullptr : found->second.get();
}

// The caller holds the registry lock, since this may insert. The subscript leaves an empty pointer
// for a class seen for the first time, and it is filled right after.
TCMObjectInfoDict* TCMObject::ObtainObjectInfoDict()
{
  std::unique_ptr<TCMObjectInfoDict>& dict = ObjectInfoRegistry().Classes[std::type_index(typeid(*this))];
  if (!dict)
    dict = std::make_unique<TCMObjectInfoDict>();
  return dict.get();
}

// Registers a field for the whole class. The pointer must lead into this very object, because its
// distance from the start is later applied to other instances; a nil pointer records the key
// alone.
void TCMObject::addObjectInfoDict(int32_t objectEnum, TCMFieldPointer objectPointer)
{
  TCMObjectInfoDict::TField field;
  if (!objectPointer.IsNil()) {
    // With the object at address 1000 and the field at 1048 the offset is 48, and an instance at
    // 5000 then finds its own field at 5048.
    field.Offset = static_cast<const char*>(objectPointer.Address()) - reinterpret_cast<const char*>(this);
    field.Type = objectPointer.Type();
  }
  const std::lock_guard lock(ObjectInfoRegistry().Lock);
  // The first registration of a key stays. When further instances of the class register the same
  // fields again, nothing changes.
  ObtainObjectInfoDict()->Fields.try_emplace(objectEnum, field);
}

// Unlike addObjectInfoDict this leaves the shared registry alone: the pointer goes into the
// caller's list as it is and so concerns this instance only.
void TCMObject::addObjectCustomInfoDict(int32_t objectEnum, TCMFieldPointer objectPointer, TCMObjectInfoList& List)
{
  List.insert(objectEnum, objectPointer);
}

// True means that the key is registered, not that there is a field: a key registered without one
// gives true and a nil pointer. False means that the class has no such key.
bool TCMObject::TryGetObjectInfoField(int32_t key, TCMFieldPointer& fieldPointer)
{
  fieldPointer = TCMFieldPointer();
  TCMObjectInfoDict::TField field;
  {
    const std::lock_guard lock(ObjectInfoRegistry().Lock);
    const TCMObjectInfoDict* dict = GetObjectInfoDict();
    if (dict == nullptr)
      return false;
    const auto found = dict->Fields.find(key);
    if (found == dict->Fields.end())
      return false;
    // The entry is copied out, so nothing in the registry is touched once the lock is released.
    field = found->second;
  }
  // The stored offset is applied to this instance, which need not be the one that registered the
  // field.
  if (field.Type != nullptr)
    fieldPointer = TCMFieldPointer::At(reinterpret_cast<char*>(this) + field.Offset, *field.Type);
  return true;
}

// Asks the core library for rows describing the object and adds lines for those this class can
// answer. The four lists run in parallel, with one row's name, number, sub-object and value kind
// at the same position.
void TCMObject::getObjectInfoGeneral(TCMInfoLines& AInfo)
{
  QStringList names;
  QList<int32_t> numbers;
  QList<int32_t> subObjectIdentifiers;
  QList<int32_t> valueKinds;
  ObtainObjectInfo(names, numbers, subObjectIdentifiers, valueKinds);
  for (qsizetype row = 0; row < names.size(); ++row) {
    const QString& name = names[row];
    // If this list is shorter than the names, the missing number reads as -1 instead of running
    // past the end.
    const int32_t number = numbers.value(row, -1);
    const int32_t subObjectIdentifier = subObjectIdentifiers.value(row, -1);
    QString text;
    bool handled = false;
    // Any identifier but -1 sends the row to the sub-object handler, and the field registry is not
    // consulted.
    if (subObjectIdentifier != -1) {
      handled = SubObjectPropertyHandle(number, subObjectIdentifier, text);
    } else {
      TCMFieldPointer field;
      // A row whose number the class never registered is left out. One registered without a field
      // goes on, because a handler may still produce its text.
      if (!TryGetObjectInfoField(number, field))
        continue;
      handled = formatToStringHandle(number, field, text);
      QStringList list;
      const bool listed = stringListHandle(number, field, list);
      // The text and list handlers are both asked, so a row that both accept gives two lines, the
      // list first.
      if (listed)
        AInfo.append(TCMInfoLine{name, 0, std::move(list)});
      // The raw field is the last resort, used only when neither handler took the row. A missing
      // value kind reads as 0, which adds no line.
      if (!handled && !listed && !field.IsNil())
        AddFieldInfoLine(AInfo, name, valueKinds.value(row), field);
    }
    if (handled)
      AddInfoLine(AInfo, name, text, 0);
  }
}


TDeverirHandle TCMObject::OpenAccessor() const
{
  // Properties of an object the core library holds are read and written only inside a bracket:
  // outside one the accessor is nil (or another thread's), and every call would answer an empty
  // value or write nothing without a word.
  DEVERIR_ASSERT(FCCHandle == 0 || FAccessDepth > 0, return 0);
  // Zero for a wrapper without a handle, which passes the check above even outside a bracket.
  return FCSAccessorHandle;
}
bool TCMObject::readBool(int32_t propertyEnum, int64_t index)
{
  // The accessor is an argument here, so the bracket check runs even when the property number is
  // negative.
  return CMPropertyAccess::ReadBool(OpenAccessor(), propertyEnum, index);
}

QString TCMObject::readString(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadString(OpenAccessor(), propertyEnum, index);
}

uint8_t TCMObject::readUInt8(int32_t propertyEnum, int64_t index)
{
  // A negative number means that this kind has no such property. The test comes first, so
  // OpenAccessor is not called and the answer is 0 even outside a bracket.
  return propertyEnum < 0 ? 0 : TCCDeverir::readUInt8(OpenAccessor(), propertyEnum, index);
}

int32_t TCMObject::readInt(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadInt(OpenAccessor(), propertyEnum, index);
}

uint32_t TCMObject::readUInt(int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readUInt(OpenAccessor(), propertyEnum, index);
}

int64_t TCMObject::readInt64(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadInt64(OpenAccessor(), propertyEnum, index);
}

uint64_t TCMObject::readUInt64(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadUInt64(OpenAccessor(), propertyEnum, index);
}

double TCMObject::readDouble(int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readDouble(OpenAccessor(), propertyEnum, index);
}

TDeverirHandle TCMObject::readObject(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadObject(OpenAccessor(), propertyEnum, index);
}

TDeverirHandle TCMObject::readVariantRef(int32_t propertyEnum)
{
  return CMPropertyAccess::ReadVariantRef(OpenAccessor(), propertyEnum);
}

TDeverirHandle TCMObject::readInterface(int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readInterface(OpenAccessor(), propertyEnum, index);
}

uint32_t TCMObject::readListCount(int32_t propertyEnum)
{
  return CMPropertyAccess::ReadListCount(OpenAccessor(), propertyEnum);
}

void TCMObject::writeBool(int32_t propertyEnum, bool value, int64_t index)
{
  CMPropertyAccess::WriteBool(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeUInt8(int32_t propertyEnum, uint8_t value, int64_t index)
{
  // Writing a property the kind lacks is silently dropped, which lets shared code set it without
  // asking the kind first.
  if (propertyEnum >= 0)
    TCCDeverir::writeUInt8(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeInt(int32_t propertyEnum, int32_t value, int64_t index)
{
  CMPropertyAccess::WriteInt(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeUInt(int32_t propertyEnum, uint32_t value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeUInt(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeInt64(int32_t propertyEnum, int64_t value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeInt64(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeUInt64(int32_t propertyEnum, uint64_t value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeUInt64(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeDouble(int32_t propertyEnum, double value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeDouble(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeObject(int32_t propertyEnum, TDeverirHandle value, int64_t index)
{
  CMPropertyAccess::WriteObject(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeString(int32_t propertyEnum, const QString& value, int64_t index)
{
  CMPropertyAccess::WriteString(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::writeEncryptedString(int32_t propertyEnum, const QString& value, int64_t index)
{
  if (propertyEnum >= 0)
    CCDeverir->writeEncryptedString(OpenAccessor(), propertyEnum, TCCTextArg(value), index);
}

void TCMObject::writeVariantRef(int32_t propertyEnum, TDeverirHandle value)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeVariantRef(OpenAccessor(), propertyEnum, value);
}

void TCMObject::insertInt(int32_t propertyEnum, int32_t value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::insertInt(OpenAccessor(), propertyEnum, value, index);
}

void TCMObject::insertString(int32_t propertyEnum, const QString& value, int64_t index)
{
  // The temporary made from the text lives until the end of the whole statement, so what it passes
  // on stays valid during the call.
  if (propertyEnum >= 0)
    TCCDeverir::insertString(OpenAccessor(), propertyEnum, TCCTextArg(value), index);
}

void TCMObject::insertObject(int32_t propertyEnum, TDeverirHandle value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::insertObject(OpenAccessor(), propertyEnum, value, index);
}

// Returns the handle the core library gives for the new element, or 0 when this kind has no such
// list, so a caller must be ready for 0.
TDeverirHandle TCMObject::insertNewObject(int32_t propertyEnum, TCMObjectType objectTypeEnum, int64_t index)
{
  if (propertyEnum < 0)
    return 0;
  return CCDeverir->insertNewObject(OpenAccessor(), propertyEnum, int32_t(objectTypeEnum), index);
}

void TCMObject::removeInt(int32_t propertyEnum, int32_t value)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeInt(OpenAccessor(), propertyEnum, value);
}

void TCMObject::removeString(int32_t propertyEnum, const QString& value)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeString(OpenAccessor(), propertyEnum, TCCTextArg(value));
}

void TCMObject::removeObject(int32_t propertyEnum, TDeverirHandle value, bool useGarbage)
{
  if (propertyEnum >= 0)
    CCDeverir->removeObject(OpenAccessor(), propertyEnum, value, useGarbage ? 1 : 0);
}

void TCMObject::removeObjectAtIndex(int32_t propertyEnum, int64_t index, bool useGarbage)
{
  if (propertyEnum >= 0)
    CCDeverir->removeObjectAtIndex(OpenAccessor(), propertyEnum, index, useGarbage ? 1 : 0);
}

void TCMObject::removeStringAtIndex(int32_t propertyEnum, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeStringAtIndex(OpenAccessor(), propertyEnum, index);
}

void TCMObject::removeIntAtIndex(int32_t propertyEnum, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeIntAtIndex(OpenAccessor(), propertyEnum, index);
}

void TCMObject::removeDoubleAtIndex(int32_t propertyEnum, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeDoubleAtIndex(OpenAccessor(), propertyEnum, index);
}

void TCMObject::removeAllInts(int32_t propertyEnum)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeAllInts(OpenAccessor(), propertyEnum);
}

void TCMObject::removeAllDoubles(int32_t propertyEnum)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeAllDoubles(OpenAccessor(), propertyEnum);
}

void TCMObject::removeAllStrings(int32_t propertyEnum)
{
  if (propertyEnum >= 0)
    TCCDeverir::removeAllStrings(OpenAccessor(), propertyEnum);
}

void TCMObject::removeAllObjects(int32_t propertyEnum, bool useGarbage)
{
  if (propertyEnum >= 0)
    CCDeverir->removeAllObjects(OpenAccessor(), propertyEnum, useGarbage ? 1 : 0);
}

void TCMObject::reorderString(int32_t propertyEnum, int64_t itemIndex, int64_t newIndex)
{
  if (propertyEnum >= 0)
    TCCDeverir::reorderString(OpenAccessor(), propertyEnum, itemIndex, newIndex);
}

void TCMObject::reorderObject(int32_t propertyEnum, int64_t itemIndex, int64_t newIndex)
{
  if (propertyEnum >= 0)
    TCCDeverir::reorderObject(OpenAccessor(), propertyEnum, itemIndex, newIndex);
}

// PlainProperty takes the place of an element index in these Get and Set methods, as they address
// a single value and not a list element.
int32_t TCMObject::GetIntProperty(int32_t index) { return readInt(index, PlainProperty); }

void TCMObject::SetIntProperty(int32_t index, int32_t value) { writeInt(index, value, PlainProperty); }

bool TCMObject::GetBoolProperty(int32_t index) { return readBool(index, PlainProperty); }

void TCMObject::SetBoolProperty(int32_t index, bool value) { writeBool(index, value, PlainProperty); }

QString TCMObject::GetStringProperty(int32_t index) { return readString(index, PlainProperty); }

void TCMObject::SetStringProperty(int32_t index, const QString& value) { writeString(index, value, PlainProperty); }

uint32_t TCMObject::GetUIntProperty(int32_t index) { return readUInt(index, PlainProperty); }

void TCMObject::SetUIntProperty(int32_t index, uint32_t value) { writeUInt(index, value, PlainProperty); }

int64_t TCMObject::GetInt64Property(int32_t index) { return readInt64(index, PlainProperty); }

void TCMObject::SetInt64Property(int32_t index, int64_t value) { writeInt64(index, value, PlainProperty); }

uint64_t TCMObject::GetUInt64Property(int32_t index) { return readUInt64(index, PlainProperty); }

void TCMObject::SetUInt64Property(int32_t index, uint64_t value) { writeUInt64(index, value, PlainProperty); }

double TCMObject::GetDoubleProperty(int32_t index) { return readDouble(index, PlainProperty); }

void TCMObject::SetDoubleProperty(int32_t index, double value) { writeDouble(index, value, PlainProperty); }

TDeverirHandle TCMObject::GetObjectProperty(int32_t index) { return readObject(index, PlainProperty); }

TDeverirHandle TCMObject::GetInterfaceProperty(int32_t index) { return readInterface(index, PlainProperty); }

void TCMObject::SetObjectProperty(int32_t index, TDeverirHandle value) { writeObject(index, value, PlainProperty); }

// The connection type is kept as an ordinary 32-bit integer property, so reading it is an integer
// read and a cast.
TCCConnType TCMObject::GetConnTypeProperty(int32_t index)
{
  return static_cast<TCCConnType>(readInt(index, PlainProperty));
}

void TCMObject::SetConnTypeProperty(int32_t index, TCCConnType value) { writeInt(index, value, PlainProperty); }

uint32_t TCMObject::GetListCountProperty(int32_t index) { return readListCount(index); }

// The mapped forms take a key, not a property number. GetPropertyIndex translates it for the class
// at hand, so the same key can lead to different numbers in different kinds.
int32_t TCMObject::GetMappedIntProperty(int32_t key) { return readInt(GetPropertyIndex(key), PlainProperty); }

void TCMObject::SetMappedIntProperty(int32_t key, int32_t value)
{
  writeInt(GetPropertyIndex(key), value, PlainProperty);
}

bool TCMObject::GetMappedBoolProperty(int32_t key) { return readBool(GetPropertyIndex(key), PlainProperty); }

void TCMObject::SetMappedBoolProperty(int32_t key, bool value)
{
  writeBool(GetPropertyIndex(key), value, PlainProperty);
}

QString TCMObject::GetMappedStringProperty(int32_t key) { return readString(GetPropertyIndex(key), PlainProperty); }

void TCMObject::SetMappedStringProperty(int32_t key, const QString& value)
{
  writeString(GetPropertyIndex(key), value, PlainProperty);
}

uint32_t TCMObject::GetMappedUIntProperty(int32_t key) { return readUInt(GetPropertyIndex(key), PlainProperty); }

void TCMObject::SetMappedUIntProperty(int32_t key, uint32_t value)
{
  writeUInt(GetPropertyIndex(key), value, PlainProperty);
}

int64_t TCMObject::GetMappedInt64Property(int32_t key) { return readInt64(GetPropertyIndex(key), PlainProperty); }

void TCMObject::SetMappedInt64Property(int32_t key, int64_t value)
{
  writeInt64(GetPropertyIndex(key), value, PlainProperty);
}

uint64_t TCMObject::GetMappedUInt64Property(int32_t key) { return readUInt64(GetPropertyIndex(key), PlainProperty); }

TDeverirHandle TCMObject::GetMappedObjectProperty(int32_t key)
{
  return readObject(GetPropertyIndex(key), PlainProperty);
}

void TCMObject::SetMappedObjectProperty(int32_t key, TDeverirHandle value)
{
  writeObject(GetPropertyIndex(key), value, PlainProperty);
}

// This call and the two type queries below go by the object's handle and not by the accessor, so
// OpenAccessor's bracket check does not apply to them.
bool TCMObject::Delete() { return CCDeverir->deleteObject(FCCHandle, false, 0); }

TCCConnType TCMObject::GetConnType() { return static_cast<TCCConnType>(TCCDeverir::getConnType(FCCHandle)); }

TCMObjectType TCMObject::GetObjectType() { return static_cast<TCMObjectType>(TCCDeverir::getObjectType(FCCHandle)); }

// Fills the four parallel lists that getObjectInfoGeneral walks row by row.
void TCMObject::ObtainObjectInfo(QStringList& names, QList<int32_t>& propertyNumbers,
                                 QList<int32_t>& subObjectIdentifiers, QList<int32_t>& valueKinds)
{
  CCDeverir->obtainObjectInfo(FCCHandle, names, propertyNumbers, subObjectIdentifiers, valueKinds);
}

// Reads "2024-3-5 14:30:05", "2024-3-5" or "14:30". Empty or unreadable text gives 0, which is
// also the value of a plain "0:00", so a caller cannot tell these apart.
TDateTime TCMObject::ParseDateTimeString(const QString& text)
{
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    return 0;
  // A date, a time, or a date followed by a time.
  QStringList parts = trimmed.split(u' ', Qt::SkipEmptyParts);
  // Day zero of TDateTime, so a time alone becomes a bare fraction of a day: "6:00" gives 0.25.
  QDate date(1899, 12, 30);
  QTime time(0, 0);
  // Of two parts the first must be the date; a single part counts as a date only if it has a
  // hyphen. Taking it out of the list leaves the time or nothing.
  if (parts.size() == 2 || (parts.size() == 1 && parts.front().contains(u'-'))) {
    date = QDate::fromString(parts.takeFirst(), u"yyyy-M-d"_s);
    if (!date.isValid())
      return 0;
  }
  if (parts.size() == 1) {
    const QString& part = parts.front();
    // The colons choose the format: two in "14:30:05" call for seconds, one in "14:30" does not.
    time = QTime::fromString(part, part.count(u':') == 2 ? u"H:m:s"_s : u"H:m"_s);
    if (!time.isValid())
      return 0;
  } else if (!parts.isEmpty()) {
    // Three or more parts end here: "2024-3-5 14:30 x" matches neither branch above, so nothing
    // has been taken from the list.
    return 0;
  }
  // In UTC no wall-clock time falls into a daylight-saving gap.
  return QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}
