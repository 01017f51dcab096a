// The base of every wrapper of a core-library object. A wrapper stands for one handle and
// reaches the object's properties by the core library's property number, only between a
// begin-access call and endAccess: the bracket holds the wrapper's own critical section and at
// most one core-library accessor, shared by every operation inside it.
//
// Brackets nest: a thread that holds a bracket on a wrapper may open another on it (a routine
// it calls may not know of the outer one). The wrapper counts them; only the outermost endAccess
// closes the accessor, so an inner bracket never pulls the accessor from under its caller. An
// inner bracket reuses the open accessor whatever kind it is.
//
// Any thread may use a wrapper; the critical section serialises the brackets. The typed
// operations and the property accessors take no lock and open no bracket: they are called only
// inside a bracket held by the caller. A negative property number means the object kind has no
// such property: a read gives the type's default, any other operation does nothing, and neither
// calls the core library.
#pragma once

#include "DateTimeFormat.h"
#include "engine/CCConnType.h"
#include "model/CMNodeObject.h"
#include "model/CMTypedProperty.h"
#include "model/CMObjectType.h"

#include "DeverirAbi.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <optional>
#include <typeinfo>

class TCCDeverir;

// One line of an information list: "name=value", or a bare name for a list-valued property,
// with what the line stands for: the handle of the object it names (or nil), or the texts of
// the list-valued property. The receiver of the lines owns the lists.
struct TCMInfoLine {
  QString Text;
  TDeverirHandle Object = 0;
  std::optional<QStringList> List;

  // The parts before and after the first "="; a line without "=" is all name.
  QString Name() const;
  QString Value() const;
};
using TCMInfoLines = QList<TCMInfoLine>;

// The address of a cached field together with its type, or nil. A handler asks for the type it
// expects and gets nil when the field is of another type.
class TCMFieldPointer {
public:
  TCMFieldPointer() = default;
  TCMFieldPointer(std::nullptr_t) {}
  template <class T>
  TCMFieldPointer(T* field) : FAddress(field), FType(field != nullptr ? &typeid(T) : nullptr)
  {}

  // A field whose type is known only at run time (the object-information registry).
  static TCMFieldPointer At(void* address, const std::type_info& type)
  {
    TCMFieldPointer result;
    result.FAddress = address;
    result.FType = &type;
    return result;
  }

  bool IsNil() const { return FAddress == nullptr; }
  template <class T>
  T* As() const
  {
    return FType != nullptr && *FType == typeid(T) ? static_cast<T*>(FAddress) : nullptr;
  }
  void* Address() const { return FAddress; }
  const std::type_info* Type() const { return FType; }

  bool operator==(const TCMFieldPointer& other) const { return FAddress == other.FAddress; }

private:
  void* FAddress = nullptr;
  const std::type_info* FType = nullptr;
};

// A dictionary from property key to field that its owner keeps (addObjectCustomInfoDict).
using TCMObjectInfoList = QHash<int32_t, TCMFieldPointer>;

// The per-class dictionary of the object-information registry (CMObject.cpp).
struct TCMObjectInfoDict;

class TCMObject : public TCMNodeObject {
public:
  TCMObject() = default;
  // Frees only the critical section: calls nothing in the core library and closes no accessor,
  // so it may run after the core library is gone. Never while a bracket is open.
  ~TCMObject() override = default;

  // The wrapped object; nil until the wrapper's maker sets it.
  TDeverirHandle FCCHandle = 0;
  TDeverirHandle CCHandle() const { return FCCHandle; }
  void setCCHandle(TDeverirHandle value) { FCCHandle = value; }
  // The open accessor; nil outside a bracket (and inside one on a nil handle).
  TDeverirHandle CSAccessorHandle() const { return FCSAccessorHandle; }

  // The class-local key of a mapped property to its property number; -1 in the base.
  virtual int32_t GetPropertyIndex(int32_t key);

  // The bracket. Each begin acquires the critical section (waiting while another thread holds
  // it) and, when no accessor is open and the handle is not nil, opens one of its kind. Every
  // begin is paired with exactly one endAccess on every path (the scope classes below do it).
  void beginReadAccess();
  void beginReadWriteAccess();
  virtual void beginUnsafeAccess();
  // Closes the accessor when this ends the outermost bracket, then releases the section once.
  virtual void endAccess();

  // Copies property values into the cache fields; the caller holds a bracket. Nothing here.
  virtual void fetchProperties();

  // Information hooks of getObjectInfoGeneral; each answers false here.
  // The text of a registered property; objectPointer is its field, nil for a key registered
  // without one.
  virtual bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString);
  // The texts of a list-valued property; the list comes in empty.
  virtual bool stringListHandle(int32_t objectEnum, TCMFieldPointer objectPointer,
                                QStringList& HandledStringStringList);
  // The text of a property of a sub-object.
  virtual bool SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString);

  // Registers which cached field of this wrapper's class holds the property objectEnum (nil:
  // the key without a field). Per class, not per instance: the first registration of a key
  // stays, so fetchProperties may register its fields on every call. objectPointer is a field
  // of this wrapper.
  virtual void addObjectInfoDict(int32_t objectEnum, TCMFieldPointer objectPointer);
  // List[objectEnum] := objectPointer, replacing an entry; no lock (the caller owns List).
  virtual void addObjectCustomInfoDict(int32_t objectEnum, TCMFieldPointer objectPointer, TCMObjectInfoList& List);
  // Appends the "name=value" lines of the object's information properties that this class
  // registered or answers through the hooks. No bracket is opened here: registered fields are
  // read as the last fetchProperties left them.
  virtual void getObjectInfoGeneral(TCMInfoLines& AInfo);

  // Typed operations by property number; index selects an element of a list property, -1 the
  // plain property. Strings cross as UTF-8.
  bool readBool(int32_t propertyEnum, int64_t index);
  QString readString(int32_t propertyEnum, int64_t index);
  uint8_t readUInt8(int32_t propertyEnum, int64_t index);
  int32_t readInt(int32_t propertyEnum, int64_t index);
  uint32_t readUInt(int32_t propertyEnum, int64_t index);
  int64_t readInt64(int32_t propertyEnum, int64_t index);
  uint64_t readUInt64(int32_t propertyEnum, int64_t index);
  double readDouble(int32_t propertyEnum, int64_t index);
  TDeverirHandle readObject(int32_t propertyEnum, int64_t index);
  TDeverirHandle readVariantRef(int32_t propertyEnum);
  TDeverirHandle readInterface(int32_t propertyEnum, int64_t index);
  uint32_t readListCount(int32_t propertyEnum);

  void writeBool(int32_t propertyEnum, bool value, int64_t index);
  void writeUInt8(int32_t propertyEnum, uint8_t value, int64_t index);
  void writeInt(int32_t propertyEnum, int32_t value, int64_t index);
  void writeUInt(int32_t propertyEnum, uint32_t value, int64_t index);
  void writeInt64(int32_t propertyEnum, int64_t value, int64_t index);
  void writeUInt64(int32_t propertyEnum, uint64_t value, int64_t index);
  void writeDouble(int32_t propertyEnum, double value, int64_t index);
  void writeObject(int32_t propertyEnum, TDeverirHandle value, int64_t index);
  void writeString(int32_t propertyEnum, const QString& value, int64_t index);
  // The core library keeps the value enciphered (passwords, passphrases).
  void writeEncryptedString(int32_t propertyEnum, const QString& value, int64_t index);
  void writeVariantRef(int32_t propertyEnum, TDeverirHandle value);

  // Insert into a list property at index (-1 appends).
  void insertInt(int32_t propertyEnum, int32_t value, int64_t index);
  void insertString(int32_t propertyEnum, const QString& value, int64_t index);
  void insertObject(int32_t propertyEnum, TDeverirHandle value, int64_t index);
  // A new child object of the type; its handle, nil when the library refuses.
  TDeverirHandle insertNewObject(int32_t propertyEnum, TCMObjectType objectTypeEnum, int64_t index);

  // Remove from a list property: by value, at an index, or all. useGarbage is handed on.
  void removeInt(int32_t propertyEnum, int32_t value);
  void removeString(int32_t propertyEnum, const QString& value);
  void removeObject(int32_t propertyEnum, TDeverirHandle value, bool useGarbage);
  void removeObjectAtIndex(int32_t propertyEnum, int64_t index, bool useGarbage);
  void removeStringAtIndex(int32_t propertyEnum, int64_t index);
  void removeIntAtIndex(int32_t propertyEnum, int64_t index);
  void removeDoubleAtIndex(int32_t propertyEnum, int64_t index);
  void removeAllInts(int32_t propertyEnum);
  void removeAllDoubles(int32_t propertyEnum);
  void removeAllStrings(int32_t propertyEnum);
  void removeAllObjects(int32_t propertyEnum, bool useGarbage);

  // Moves one element of a list property.
  void reorderString(int32_t propertyEnum, int64_t itemIndex, int64_t newIndex);
  void reorderObject(int32_t propertyEnum, int64_t itemIndex, int64_t newIndex);

  // Property accessors of the published properties. Direct: the argument is the property
  // number. Mapped: the argument is a class-local key that GetPropertyIndex turns into the
  // number; an unknown key reads the default and writes nothing.
  int32_t GetIntProperty(int32_t index);
  void SetIntProperty(int32_t index, int32_t value);
  bool GetBoolProperty(int32_t index);
  void SetBoolProperty(int32_t index, bool value);
  QString GetStringProperty(int32_t index);
  void SetStringProperty(int32_t index, const QString& value);
  uint32_t GetUIntProperty(int32_t index);
  void SetUIntProperty(int32_t index, uint32_t value);
  int64_t GetInt64Property(int32_t index);
  void SetInt64Property(int32_t index, int64_t value);
  uint64_t GetUInt64Property(int32_t index);
  void SetUInt64Property(int32_t index, uint64_t value);
  double GetDoubleProperty(int32_t index);
  void SetDoubleProperty(int32_t index, double value);
  TDeverirHandle GetObjectProperty(int32_t index);
  void SetObjectProperty(int32_t index, TDeverirHandle value);
  TDeverirHandle GetInterfaceProperty(int32_t index);
  TCCConnType GetConnTypeProperty(int32_t index);
  void SetConnTypeProperty(int32_t index, TCCConnType value);
  uint32_t GetListCountProperty(int32_t index);

  int32_t GetMappedIntProperty(int32_t key);
  void SetMappedIntProperty(int32_t key, int32_t value);
  bool GetMappedBoolProperty(int32_t key);
  void SetMappedBoolProperty(int32_t key, bool value);
  QString GetMappedStringProperty(int32_t key);
  void SetMappedStringProperty(int32_t key, const QString& value);
  uint32_t GetMappedUIntProperty(int32_t key);
  void SetMappedUIntProperty(int32_t key, uint32_t value);
  int64_t GetMappedInt64Property(int32_t key);
  void SetMappedInt64Property(int32_t key, int64_t value);
  uint64_t GetMappedUInt64Property(int32_t key);
  TDeverirHandle GetMappedObjectProperty(int32_t key);
  void SetMappedObjectProperty(int32_t key, TDeverirHandle value);

  // Asks the facade to delete the wrapped object (no cascade, no foreign-key checks); the
  // facade's answer. The wrapper stays as it is. Named Delete: delete is a C++ keyword.
  [[nodiscard]] bool Delete();
  // Asked of the core library with the handle on every call; no bracket needed.
  TCCConnType GetConnType();
  TCMObjectType GetObjectType();
  TCMObjectType ObjectType() { return GetObjectType(); }
  // Appends, in parallel, one entry per information property of the object: display name,
  // property number, sub-object identifier (-1: a property of the object itself) and value
  // kind. No bracket needed.
  void ObtainObjectInfo(QStringList& names, QList<int32_t>& propertyNumbers, QList<int32_t>& subObjectIdentifiers,
                        QList<int32_t>& valueKinds);
  // "yyyy-mm-dd", "hh:nn:ss" or both separated by a blank; 0 for an empty text or one that
  // does not convert (a day that does not exist included).
  static TDateTime ParseDateTimeString(const QString& text);
  // The field that this wrapper's class registered under key, in this wrapper (nil for a key
  // registered without a field); false when the class never registered the key.
  bool TryGetObjectInfoField(int32_t key, TCMFieldPointer& fieldPointer);

protected:
  // The per-class dictionary of this wrapper's class, nil when absent / created when absent.
  // Only with the registry lock held (CMObject.cpp).
  TCMObjectInfoDict* GetObjectInfoDict();
  TCMObjectInfoDict* ObtainObjectInfoDict();

private:
  // The open accessor, asserting that this thread holds a bracket.
  TDeverirHandle OpenAccessor() const;
  void beginAccess(TDeverirHandle (TCCDeverir::*open)(TDeverirHandle hCMBase));

  std::recursive_mutex FCriticalSection;
  TDeverirHandle FCSAccessorHandle = 0;
  // Open brackets of the thread that holds the section; written only by that thread.
  int FAccessDepth = 0;
};

// A bracket for the span of a scope, closed on every path.
//   const TCMReadAccess access(wrapper);
template <void (TCMObject::*Begin)()>
class TCMAccessScope {
public:
  explicit TCMAccessScope(TCMObject& object) : FObject(object) { (FObject.*Begin)(); }
  ~TCMAccessScope() { FObject.endAccess(); }
  TCMAccessScope(const TCMAccessScope&) = delete;
  TCMAccessScope& operator=(const TCMAccessScope&) = delete;

private:
  TCMObject& FObject;
};
using TCMReadAccess = TCMAccessScope<&TCMObject::beginReadAccess>;
using TCMReadWriteAccess = TCMAccessScope<&TCMObject::beginReadWriteAccess>;
using TCMUnsafeAccess = TCMAccessScope<&TCMObject::beginUnsafeAccess>;

// A wrapper of the kind over a handle, inside a bracket for the span of a scope:
//   const TCMReading<TCMProjections> projections(handle);
template <class Wrapper, void (TCMObject::*Begin)()>
class TCMScopedWrapper : public Wrapper {
public:
  explicit TCMScopedWrapper(TDeverirHandle handle)
  {
    this->setCCHandle(handle);
    (this->*Begin)();
  }
  ~TCMScopedWrapper() { this->endAccess(); }
  TCMScopedWrapper(const TCMScopedWrapper&) = delete;
  TCMScopedWrapper& operator=(const TCMScopedWrapper&) = delete;
};
template <class Wrapper>
using TCMReading = TCMScopedWrapper<Wrapper, &TCMObject::beginReadAccess>;
template <class Wrapper>
using TCMWriting = TCMScopedWrapper<Wrapper, &TCMObject::beginReadWriteAccess>;
