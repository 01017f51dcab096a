// The base of every wrapper of a core-library object. A wrapper stands for one handle and
// reaches the object's properties by number, only between a begin-access call and endAccess:
// the bracket holds the wrapper's own critical section and at most one core-library accessor,
// shared by every operation inside it. Brackets are not counted: the first endAccess closes the
// accessor, so code that holds a bracket on a wrapper opens no second one on it.
//
// Any thread may use a wrapper; the critical section serialises the brackets. The property
// operations take no lock of their own and are called only inside a bracket.
#pragma once

#include "model/CMObjectType.h"

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>
#include <mutex>

class TCMObject {
public:
  TCMObject() = default;
  virtual ~TCMObject() = default;
  TCMObject(const TCMObject&) = delete;
  TCMObject& operator=(const TCMObject&) = delete;

  // Acquires the critical section; opens an accessor when none is open and the handle is
  // not nil. Always paired with endAccess (TCMReadWriteAccess pairs them for a scope).
  void beginReadWriteAccess();
  // Closes the open accessor, if any, then releases the critical section once.
  void endAccess();

  // Write one plain property by its number; a negative number writes nothing.
  void SetIntProperty(int32_t propertyEnum, int32_t value);
  void SetBoolProperty(int32_t propertyEnum, bool value);
  void SetStringProperty(int32_t propertyEnum, const QString& value);
  void SetUIntProperty(int32_t propertyEnum, uint32_t value);
  void SetInt64Property(int32_t propertyEnum, int64_t value);
  void SetDoubleProperty(int32_t propertyEnum, double value);

  // A new child object of the type at index (-1 appends) of a list property; its handle, nil
  // when the library refuses. A negative number inserts nothing.
  TDeverirHandle insertNewObject(int32_t propertyEnum, TCMObjectType objectTypeEnum, int64_t index);
  // Removes every child object of a list property.
  void removeAllObjects(int32_t propertyEnum, bool useGarbage);

  // The wrapped object; nil until the wrapper's maker sets it.
  TDeverirHandle FCCHandle = 0;
  // The open accessor; nil outside a bracket.
  TDeverirHandle FCSAccessorHandle = 0;

private:
  std::recursive_mutex FCriticalSection;
};

// A read-write bracket for the span of a scope, closed on every path.
class TCMReadWriteAccess {
public:
  explicit TCMReadWriteAccess(TCMObject& object) : FObject(object) { FObject.beginReadWriteAccess(); }
  ~TCMReadWriteAccess() { FObject.endAccess(); }
  TCMReadWriteAccess(const TCMReadWriteAccess&) = delete;
  TCMReadWriteAccess& operator=(const TCMReadWriteAccess&) = delete;

private:
  TCMObject& FObject;
};
