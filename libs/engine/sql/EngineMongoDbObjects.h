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

#include <QString>

#include <cstdint>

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
// The connection's one database (the folder), and the collections of a database, read again.
[[nodiscard]] bool FetchMongoDbDatabases(TDeverirHandle context, TDeverirHandle server, QString& error);
[[nodiscard]] bool FetchMongoDbCollections(TDeverirHandle context, TDeverirHandle database, QString& error);
// The file of a collection object; empty for any other object.
QString MongoDbCollectionFile(TDeverirHandle collection);

} // namespace Engine
