// The facade's members that make and release the engine context, load and release the
// database clients, register the program's callbacks and run a block on the context, and build
// pointer vectors. They take no facade: start-up calls them before one exists and after it has
// gone, so they are the family's static members.
#include "engine/CCDeverirContext.h"

#include "engine/LibCC.h"

TDeverirHandle TCCDeverirContextFamily::contextCreate(int32_t appCode) { return LibCC::contextCreate(appCode); }

void TCCDeverirContextFamily::contextRelease(TDeverirHandle context) { LibCC::contextRelease(context); }

TDeverirHandle TCCDeverirContextFamily::getContext(TDeverirHandle context) { return LibCC::getContext(context); }

uint8_t TCCDeverirContextFamily::javaScriptEnginePresent() { return LibCC::javaScriptEnginePresent(); }

uint8_t TCCDeverirContextFamily::mongoClientPresent() { return LibCC::mongoClientPresent(); }

void TCCDeverirContextFamily::mongoClientRelease() { LibCC::mongoClientRelease(); }

uint8_t TCCDeverirContextFamily::mysqlClientPresent() { return LibCC::mysqlClientPresent(); }

void TCCDeverirContextFamily::mysqlClientRelease() { LibCC::mysqlClientRelease(); }

uint8_t TCCDeverirContextFamily::odbcPresent() { return LibCC::odbcPresent(); }

void TCCDeverirContextFamily::odbcRelease() { LibCC::odbcRelease(); }

void TCCDeverirContextFamily::oracleClientRelease() { LibCC::oracleClientRelease(); }

void TCCDeverirContextFamily::oracleClientSetPath(const char* path) { LibCC::oracleClientSetPath(path); }

uint8_t TCCDeverirContextFamily::pgsqlClientPresent() { return LibCC::pgsqlClientPresent(); }

void TCCDeverirContextFamily::ptrVectorAppend(TDeverirHandle vector, TDeverirHandle item)
{
  LibCC::ptrVectorAppend(vector, item);
}

int64_t TCCDeverirContextFamily::ptrVectorCount(TDeverirHandle vector) { return LibCC::ptrVectorCount(vector); }

TDeverirHandle TCCDeverirContextFamily::ptrVectorCreate() { return LibCC::ptrVectorCreate(); }

void TCCDeverirContextFamily::ptrVectorFree(TDeverirHandle vector) { LibCC::ptrVectorFree(vector); }

TDeverirHandle TCCDeverirContextFamily::ptrVectorItem(TDeverirHandle vector, int64_t index)
{
  return LibCC::ptrVectorItem(vector, index);
}

void TCCDeverirContextFamily::registerCallbacks(const TCCCallbackSet* callbacks)
{
  LibCC::registerCallbacks(callbacks);
}

void TCCDeverirContextFamily::registerCloudHttpTransport(TCCCloudHttpTransport transport)
{
  LibCC::registerCloudHttpTransport(transport);
}

void TCCDeverirContextFamily::runBlock(TDeverirHandle context, TDeverirHandle block)
{
  LibCC::runBlock(context, block);
}

uint8_t TCCDeverirContextFamily::sqliteClientPresent() { return LibCC::sqliteClientPresent(); }

void TCCDeverirContextFamily::sqliteClientRelease() { LibCC::sqliteClientRelease(); }
