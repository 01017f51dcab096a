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

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>

namespace Engine {

namespace MongoDbType {
inline constexpr int32_t Database = 775;   // Schema_MONGODB
inline constexpr int32_t Collection = 872; // Table_MONGODB
inline constexpr int32_t TimeSeriesCollection = 876; // TableTimeSeries_MONGODB
} // namespace MongoDbType

namespace MongoDbProp {
// On the connection's settings: the folder of the collection files.
inline constexpr int32_t DocumentFolder = 1002;
// On a database: its collections.
inline constexpr int32_t DatabaseCollections = 14;
// On a collection.
inline constexpr int32_t IsSystemItem = 4;
inline constexpr int32_t Count = 11;
inline constexpr int32_t Size = 12;
inline constexpr int32_t AvgObjSize = 13;
inline constexpr int32_t StorageSize = 14;
inline constexpr int32_t NIndexes = 15;
inline constexpr int32_t TotalIndexSize = 16;
inline constexpr int32_t Capped = 17;
// The placeholders of a collection's sample document, ranges of its text (SnippetType::Range).
inline constexpr int32_t SampleDocumentPlaceholderRanges = 51;
// The engine's own: the collection's file.
inline constexpr int32_t CollectionFile = 1000;
} // namespace MongoDbProp

// Registers the collection's object types (plain and time series) once; later calls do nothing.
void RegisterMongoDbCollectionType();

// The folder a MongoDB connection reads; empty for one that names a server.
QString MongoDbDocumentFolder(TDeverirHandle server);
// The connection's one database (the folder), and the collections of a database, read again.
bool FetchMongoDbDatabases(TDeverirHandle context, TDeverirHandle server, QString& error);
bool FetchMongoDbCollections(TDeverirHandle context, TDeverirHandle database, QString& error);
// The file of a collection object; empty for any other object.
QString MongoDbCollectionFile(TDeverirHandle collection);

} // namespace Engine
