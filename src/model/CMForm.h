// The wrapper of the object behind a core-library form service (a table viewer, a pipeline
// designer, the import wizard): typed property access by property number, in brackets like
// those of TCMObject but without a lock.
//
// A form-service wrapper belongs to its form, which creates it, sets CCHandle before opening a
// bracket, and frees it when it closes; it is never registered. It is used by one form at a
// time, from the main thread or from one worker at a time that the form starts, and its
// brackets never overlap: a second begin while one is open does nothing, and the first
// endAccess closes the accessor. Operations run only inside a bracket; a negative property
// number reads the type's default and writes nothing, without calling the core library.
#pragma once

#include "engine/CCConnType.h"
#include "model/CMTypedProperty.h"

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>

class TCMForm {
public:
  TCMForm() = default;
  virtual ~TCMForm() = default;
  TCMForm(const TCMForm&) = delete;
  TCMForm& operator=(const TCMForm&) = delete;

  // The form service's object; nil until the form sets it.
  TDeverirHandle CCHandle() const { return FCCHandle; }
  void setCCHandle(TDeverirHandle value) { FCCHandle = value; }
  // The open accessor; nil outside a bracket.
  TDeverirHandle CSAccessorHandle() const { return FCSAccessorHandle; }
  QString Name() const { return FName; }
  TCCConnType ConnType() { return GetConnType(); }
  int32_t ImageIndex() { return GetImageIndex(); }

  virtual TCCConnType GetConnType(); // ccUnknown
  virtual int32_t GetImageIndex();   // -1
  virtual void fetchProperties();    // nothing here

  // Each opens an accessor of its kind on CCHandle when none is open, and otherwise does
  // nothing. endAccess closes the open accessor, if any.
  void beginUnsafeAccess();
  void beginReadAccess();
  void beginReadWriteAccess();
  void endAccess();

  // Typed operations; index selects an element of a list property, -1 the plain property.
  bool readBool(int32_t propertyEnum, int64_t index);
  QString readString(int32_t propertyEnum, int64_t index);
  int32_t readInt(int32_t propertyEnum, int64_t index);
  int64_t readInt64(int32_t propertyEnum, int64_t index);
  uint64_t readUInt64(int32_t propertyEnum, int64_t index);
  uint32_t readListCount(int32_t propertyEnum);
  TDeverirHandle readObject(int32_t propertyEnum, int64_t index);
  TDeverirHandle readVariantRef(int32_t propertyEnum);
  void writeBool(int32_t propertyEnum, bool value, int64_t index);
  void writeString(int32_t propertyEnum, const QString& value, int64_t index);
  void writeInt(int32_t propertyEnum, int32_t value, int64_t index);
  void writeObject(int32_t propertyEnum, TDeverirHandle value, int64_t index);

  // The plain property by its number.
  bool GetBoolProperty(int32_t index);
  QString GetStringProperty(int32_t index);
  int32_t GetIntProperty(int32_t index);
  int64_t GetInt64Property(int32_t index);
  uint64_t GetUInt64Property(int32_t index);
  TDeverirHandle GetObjectProperty(int32_t index);
  void SetBoolProperty(int32_t index, bool value);
  void SetStringProperty(int32_t index, const QString& value);
  void SetIntProperty(int32_t index, int32_t value);
  void SetObjectProperty(int32_t index, TDeverirHandle value);

protected:
  QString FName;

private:
  void beginAccess(TDeverirHandle (*open)(TDeverirHandle hCMBase));

  TDeverirHandle FCSAccessorHandle = 0;
  TDeverirHandle FCCHandle = 0;
};
