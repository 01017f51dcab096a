// A MongoDB connection's tree read from its folder of collection files: the folder is one
// database, named after the folder, and each "<collection>.json" in it one collection. Counts and
// sizes are real: the documents are read to count them and to add up their BSON sizes; the
// storage size is the file's size; a file holds no index. A file that cannot be read is listed
// with its statistics not known (-1). A connection that names a server, not a folder, reads
// nothing: MongoDB servers are not available here.
//
// The folder is a setting of the engine's own on the connection's settings (DocumentFolder): a
// workspace's `folder` member fills it, and saved connections keep it with their other settings.
#pragma once

#include "ObjectTypes.h"
#include "DeverirAbi.h"
#include "PropertyNumbers.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <vector>

namespace Engine {

// A database, its collections, views and validator fields and the connection settings the engine
// reads.
namespace MongoDbProp {
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbSettings.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbDatabase.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbCollection.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbIndexField.tbl"
#include "PropertyConstants.inc"
} // namespace MongoDbProp

// Registers the collection's object types (plain and time series) once; later calls do nothing.
void RegisterMongoDbCollectionType();

// The folder a MongoDB connection reads; empty for one that names a server.
QString MongoDbDocumentFolder(TDeverirHandle server);
// The name of a folder's database (the folder's own name), and its collections' files, one
// "<collection>.json" each, by name.
QString MongoDbFolderDatabaseName(const QString& folder);
QFileInfoList MongoDbCollectionFiles(const QString& folder);
// The connection's one database (the folder), and the collections of a database, read again.
[[nodiscard]] bool FetchMongoDbDatabases(TDeverirHandle context, TDeverirHandle server, QString& error);
[[nodiscard]] bool FetchMongoDbCollections(TDeverirHandle context, TDeverirHandle database, QString& error);
// The file of a collection object; empty for any other object.
QString MongoDbCollectionFile(TDeverirHandle collection);

// The names a MongoDB connection's code completion offers: its databases and the collections and
// views of a database. A connection that reads a folder has the folder's one database, with a
// collection for each file; one that names a server asks the server (listDatabases,
// listCollections) over plain TCP without signing in, so a server that requires it answers
// nothing, and one reached through SSL or a tunnel is not asked. Blocking: call it
// on a worker.
struct TMongoCollectionName {
  QByteArray Name;
  bool View = false;
};

// False when the names could not be read.
bool ReadMongoDatabaseNames(TDeverirHandle server, std::vector<QByteArray>& names);
bool ReadMongoCollectionNames(TDeverirHandle server, const QByteArray& database,
                              std::vector<TMongoCollectionName>& collections);
// The database a holder's names are read in when none is named: the holder's own database, a
// folder's database, or the one the shell starts in.
QByteArray MongoDefaultDatabase(TDeverirHandle holder);

} // namespace Engine
