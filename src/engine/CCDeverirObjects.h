// The facade's members over the core library's objects: where an object stands (its holder,
// parent, project, server, catalog, schema, cloud), its type and connection kind, and the reads and
// writes of its properties through an accessor (TCCDeverir::beginReadAccess and its kin). Only
// the members that make, remove or encipher objects pass the context and are called on the facade;
// the others are static.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirObjectsFamily : protected TCCDeverirFamily {
public:
  static TDeverirHandle getCatalog(TDeverirHandle object);
  static TDeverirHandle getCloud(TDeverirHandle object);
  static int32_t getConnType(TDeverirHandle object);
  static TDeverirHandle getHolder(TDeverirHandle object);
  static int32_t getObjectType(TDeverirHandle object);
  static TDeverirHandle getParent(TDeverirHandle object);
  static TDeverirHandle getProject(TDeverirHandle object);
  static TDeverirHandle getSchema(TDeverirHandle object);
  static TDeverirHandle getServer(TDeverirHandle object);
  static int32_t getServerVersion(TDeverirHandle object);
  static int32_t getServiceProvider(TDeverirHandle object);
  static void insertInt(TDeverirHandle accessor, int32_t property, int32_t value, int64_t index);
  TDeverirHandle insertNewObject(TDeverirHandle accessor, int32_t property, int32_t objectType, int64_t index);
  static void insertObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value, int64_t index);
  static void insertString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index);
  static uint8_t readBool(TDeverirHandle accessor, int32_t property, int64_t index);
  static double readDouble(TDeverirHandle accessor, int32_t property, int64_t index);
  static int32_t readInt(TDeverirHandle accessor, int32_t property, int64_t index);
  static int64_t readInt64(TDeverirHandle accessor, int32_t property, int64_t index);
  static TDeverirHandle readInterface(TDeverirHandle accessor, int32_t property, int64_t index);
  static uint32_t readListCount(TDeverirHandle accessor, int32_t property);
  static TDeverirHandle readObject(TDeverirHandle accessor, int32_t property, int64_t index);
  static void readString(TDeverirHandle accessor, int32_t property, int64_t index, char** text);
  static uint32_t readUInt(TDeverirHandle accessor, int32_t property, int64_t index);
  static uint64_t readUInt64(TDeverirHandle accessor, int32_t property, int64_t index);
  static uint8_t readUInt8(TDeverirHandle accessor, int32_t property, int64_t index);
  static TDeverirHandle readVariantRef(TDeverirHandle accessor, int32_t property);
  static void removeAllDoubles(TDeverirHandle accessor, int32_t property);
  static void removeAllInts(TDeverirHandle accessor, int32_t property);
  void removeAllObjects(TDeverirHandle accessor, int32_t property, uint8_t useGarbage);
  static void removeAllStrings(TDeverirHandle accessor, int32_t property);
  static void removeDoubleAtIndex(TDeverirHandle accessor, int32_t property, int64_t index);
  static void removeInt(TDeverirHandle accessor, int32_t property, int32_t value);
  static void removeIntAtIndex(TDeverirHandle accessor, int32_t property, int64_t index);
  void removeObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value, uint8_t useGarbage);
  void removeObjectAtIndex(TDeverirHandle accessor, int32_t property, int64_t index, uint8_t useGarbage);
  static void removeString(TDeverirHandle accessor, int32_t property, const char* value);
  static void removeStringAtIndex(TDeverirHandle accessor, int32_t property, int64_t index);
  static void reorderObject(TDeverirHandle accessor, int32_t property, int64_t itemIndex, int64_t newIndex);
  static void reorderString(TDeverirHandle accessor, int32_t property, int64_t itemIndex, int64_t newIndex);
  static void writeBool(TDeverirHandle accessor, int32_t property, uint8_t value, int64_t index);
  static void writeDouble(TDeverirHandle accessor, int32_t property, double value, int64_t index);
  void writeEncryptedString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index);
  static void writeInt(TDeverirHandle accessor, int32_t property, int32_t value, int64_t index);
  static void writeInt64(TDeverirHandle accessor, int32_t property, int64_t value, int64_t index);
  static void writeObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value, int64_t index);
  static void writeString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index);
  static void writeUInt(TDeverirHandle accessor, int32_t property, uint32_t value, int64_t index);
  static void writeUInt64(TDeverirHandle accessor, int32_t property, uint64_t value, int64_t index);
  static void writeUInt8(TDeverirHandle accessor, int32_t property, uint8_t value, int64_t index);
  static void writeVariantRef(TDeverirHandle accessor, int32_t property, TDeverirHandle value);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
