// The facade's members that make and release the engine context, load and release the
// database clients, register the program's callbacks and run a block on the context, and build
// pointer vectors. They take no facade: start-up calls them before one exists and after it has
// gone, so they are the family's static members.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirContextFamily : protected TCCDeverirFamily {
public:
  static TDeverirHandle contextCreate(int32_t appCode);
  static void contextRelease(TDeverirHandle context);
  static TDeverirHandle getContext(TDeverirHandle context);
  static uint8_t javaScriptEnginePresent();
  static uint8_t mongoClientPresent();
  static void mongoClientRelease();
  static uint8_t mysqlClientPresent();
  static void mysqlClientRelease();
  static uint8_t odbcPresent();
  static void odbcRelease();
  static void oracleClientRelease();
  static void oracleClientSetPath(const char* path);
  static uint8_t pgsqlClientPresent();
  static void ptrVectorAppend(TDeverirHandle vector, TDeverirHandle item);
  static int64_t ptrVectorCount(TDeverirHandle vector);
  static TDeverirHandle ptrVectorCreate();
  static void ptrVectorFree(TDeverirHandle vector);
  static TDeverirHandle ptrVectorItem(TDeverirHandle vector, int64_t index);
  static void registerCallbacks(const TCCCallbackSet* callbacks);
  // The HTTP client that carries the cloud client's requests.
  static void registerCloudHttpTransport(TCCCloudHttpTransport transport);
  static void runBlock(TDeverirHandle context, TDeverirHandle block);
  static uint8_t sqliteClientPresent();
  static void sqliteClientRelease();

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
