// The program's folders: one data folder ("Deverir Orvanta" in the user's documents folder,
// unless the user chose folders by hand) with the logs, the profiles of the program and of
// each database kind, saved AI actions and snippets; the tool paths that the products of the
// same family for other database kinds keep in their own keys (only read here); and the
// certificate bundle beside the executable. LoadOptions fills them (DeverirOptions.h).
#pragma once

#include <QString>

#include <array>

class TDeverirRegistry;

enum TDatabaseKind {
  dkMySQL,
  dkPostgreSQL,
  dkSQLServer,
  dkOracle,
  dkSQLite,
  dkMariaDB,
  dkMongoDB,
  dkRedis,
  dkSnowflake,
  dkDameng
};
constexpr int DatabaseKindCount = 10;

// The product of the family for one database kind: its key and its folder below the data
// folder. The first seven have a fallback profiles folder in the documents folder's default
// location.
struct TDatabaseKindProduct {
  const char16_t* Key;
  const char16_t* FolderName;
  bool HasFallback;
};
extern const std::array<TDatabaseKindProduct, DatabaseKindCount> DatabaseKindProducts;

// The folder options, as stored by the options dialog ("ManualPaths", "RootPath", "LogsPath",
// "ProfilesPath" of the product key, "ProfilesPath" of each database kind's key).
struct TFolderOptions {
  bool ManualPaths; // true: the folders below as stored; false: all derived from RootPath
  QString RootPath;
  QString LogsPath;
  QString ProfilesPath;
  std::array<QString, DatabaseKindCount> KindProfilesPaths;
};
inline TFolderOptions FolderOptions;
inline TFolderOptions FolderOptionDefaults;

// The database tools' paths, from the keys of their database kinds; empty when not stored.
struct TToolPaths {
  QString SQLPlusPath;
  QString MongoShellPath;
  QString MongoDumpPath;
  QString MongoRestorePath;
  QString MongoImportPath;
  QString MongoExportPath;
  QString SnowSQLPath;
  QString DISQLPath;
};
inline TToolPaths ToolPaths;

// The folders the program and the core library use.
struct TDataFolders {
  QString DataFolder;
  QString LogPath;
  QString ProductLineProfilePath;
  std::array<QString, DatabaseKindCount> KindProfilePaths;
  QString AIAssistantQueryPath; // with a trailing delimiter
  QString SnippetPath;          // with a trailing delimiter
};
inline TDataFolders DataFolders;

// The documents folder, with a trailing delimiter, followed by "Deverir Orvanta/". With
// useDefaultLocation the folder's default place ($HOME/Documents) is taken, otherwise where the
// user's folder settings put it now.
QString DocumentsProductFolder(bool useDefaultLocation);
// The documents folder combined with "Deverir Orvanta", without a trailing delimiter.
QString DefaultRootPath();
// The certificate bundle "cacert.pem" beside the executable.
QString CACertFile();

// Joins two path parts as the platform does: an empty part gives the other, a rooted second
// part is taken alone, otherwise one delimiter goes between them.
QString CombinePath(const QString& first, const QString& second);
QString IncludeTrailingPathDelimiter(const QString& path);

// The steps of LoadOptions, in this order.
void SetFolderDefaults();
// The stored folders: "LogsPath", "ProfilesPath" and the database kinds' "ProfilesPath".
void ReadFolderPaths();
// "ManualPaths" and "RootPath" from the open product key; without "ManualPaths", the folders
// count as chosen by hand when one stored folder differs from its default.
void ReadFolderChoice(const TDeverirRegistry& productKey);
// The tools' paths and the Oracle client library from the database kinds' keys.
void ReadToolPaths();
void DeriveFolders();
