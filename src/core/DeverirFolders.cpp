/*
 * Works out the data, log and profile folders and the other products' tool paths from defaults and
 * stored values. SetFolderDefaults resets the shared globals, ReadFolderPaths and ReadFolderChoice
 * lay stored values over FolderOptions, and DeriveFolders turns the result into DataFolders. The
 * order matters: ReadFolderChoice may compare the paths read before it with the defaults, and
 * DeriveFolders acts on the choice it makes. ReadToolPaths fills ToolPaths separately, from the
 * database kinds' own keys.
 */
#include "core/DeverirFolders.h"

#include "core/DeverirOptions.h"
#include "core/OracleClientLocator.h"
#include "platform/DeverirRegistry.h"
#include "platform/LibraryFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <initializer_list>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

// Indexed by TDatabaseKind, so the rows must keep the order of the enum; a misplaced row would
// give one kind another's key and folder.
const std::array<TDatabaseKindProduct, DatabaseKindCount> DatabaseKindProducts{{
  {u"Software\\Ambervale\\Deverir", u"MySQL", true},
  {u"Software\\Ambervale\\DeverirPG", u"PostgreSQL", true},
  {u"Software\\Ambervale\\DeverirMSSQL", u"SQL Server", true},
  {u"Software\\Ambervale\\DeverirOra", u"Oracle", true},
  {u"Software\\Ambervale\\DeverirSQLite", u"SQLite", true},
  {u"Software\\Ambervale\\DeverirMARIADB", u"MariaDB", true},
  {u"Software\\Ambervale\\DeverirMONGODB", u"MongoDB", true},
  {u"Software\\Ambervale\\DeverirREDIS", u"Redis", false},
  {u"Software\\Ambervale\\DeverirSNOWFLAKE", u"Snowflake", false},
  {u"Software\\Ambervale\\DeverirDAMENG", u"Dameng", false},
}};

namespace {

const QString ProductFolderName = u"Deverir Orvanta"_s;
const QString ProfilesFolder = u"profiles"_s;

QString KeyOf(TDatabaseKind kind) { return QString::fromUtf16(DatabaseKindProducts[kind].Key); }

QString DocumentsFolder(bool useDefaultLocation)
{
  if (useDefaultLocation)
    return QDir::homePath() + u"/Documents"_s;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Takes off one delimiter at most: "/a//" becomes "/a/", and "/" becomes empty.
QString ExcludeTrailingPathDelimiter(const QString& path) { return path.endsWith(u'/') ? path.chopped(1) : path; }

// Folder names compare as the platform the settings come from compares them: one trailing
// delimiter aside, without regard to letter case.
bool SameFolder(const QString& a, const QString& b)
{
  return ExcludeTrailingPathDelimiter(a).compare(ExcludeTrailingPathDelimiter(b), Qt::CaseInsensitive) == 0;
}

QString FallbackProfilesFolder() { return DocumentsProductFolder(true) + ProfilesFolder + u'/'; }

// The stored "ProfilesPath" of an open key; without one, the fallback folder when it exists.
void ReadProfilesPath(const TDeverirRegistry& reg, bool hasFallback, QString& folder)
{
  // A stored path wins without a check that it exists. When neither branch applies, the folder
  // keeps the default it came in with.
  if (std::optional<QString> stored = reg.ReadString(u"ProfilesPath"_s))
    folder = *stored;
  else if (hasFallback && QFileInfo(FallbackProfilesFolder()).isDir())
    folder = FallbackProfilesFolder();
}

// A fallback folder taken by ReadProfilesPath counts as a difference too. If the documents folder
// was moved to /data/Docs while the old profiles folder under $HOME/Documents still exists, the
// paths differ and the folders count as chosen by hand. RootPath takes no part, as it is read only
// afterwards.
bool AnyFolderDiffersFromDefault()
{
  const TFolderOptions& stored = FolderOptions;
  const TFolderOptions& defaults = FolderOptionDefaults;
  if (!SameFolder(stored.LogsPath, defaults.LogsPath) || !SameFolder(stored.ProfilesPath, defaults.ProfilesPath))
    return true;
  for (int kind = 0; kind < DatabaseKindCount; ++kind)
    if (!SameFolder(stored.KindProfilesPaths[kind], defaults.KindProfilesPaths[kind]))
      return true;
  return false;
}

void ReadTool(const TDeverirRegistry& reg, const QString& name, QString& path)
{
  if (std::optional<QString> stored = reg.ReadString(name))
    path = *stored;
}

void ReadOracleKey()
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(KeyOf(dkOracle)))
    return;
  // Called even when the value is missing, with an empty optional; only a key that does not open
  // skips the choice.
  ChooseOracleClientPath(reg.ReadString(u"OCIDLL64"_s));
  ReadTool(reg, u"SQLPlusPath"_s, ToolPaths.SQLPlusPath);
}

// Each pair names a stored value and the ToolPaths member it fills; a value not stored leaves its
// member as it was.
void ReadToolKey(TDatabaseKind kind, std::initializer_list<std::pair<QString, QString*>> tools)
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(KeyOf(kind)))
    return;
  for (const auto& [name, path] : tools)
    ReadTool(reg, name, *path);
}

// The folders as derived from the data folder when they are not chosen by hand.
void DeriveFromRoot(const QString& root, TDataFolders& folders)
{
  // With root "/d" this gives "/d/logs", "/d/profiles" and, for MySQL, "/d/MySQL/profiles", none
  // with a trailing delimiter.
  folders.LogPath = CombinePath(root, u"logs"_s);
  folders.ProductLineProfilePath = CombinePath(root, ProfilesFolder);
  for (int kind = 0; kind < DatabaseKindCount; ++kind)
    folders.KindProfilePaths[kind] =
      CombinePath(CombinePath(root, QString::fromUtf16(DatabaseKindProducts[kind].FolderName)), ProfilesFolder);
}

// Needs ProductLineProfilePath to be set already, so it runs last in both of its callers.
void DeriveProfileSubfolders(TDataFolders& folders)
{
  const QString profiles = IncludeTrailingPathDelimiter(folders.ProductLineProfilePath);
  folders.AIAssistantQueryPath = profiles + u"AIActions/"_s;
  folders.SnippetPath = profiles + u"Snippets/"_s;
}

} // namespace

QString DocumentsProductFolder(bool useDefaultLocation)
{
  return IncludeTrailingPathDelimiter(DocumentsFolder(useDefaultLocation)) + ProductFolderName + u'/';
}

QString DefaultRootPath() { return CombinePath(DocumentsFolder(false), ProductFolderName); }

QString CACertFile() { return IncludeTrailingPathDelimiter(LibraryFolder()) + u"cacert.pem"_s; }

QString CombinePath(const QString& first, const QString& second)
{
  // CombinePath("/d", "/x") gives "/x", and CombinePath("/d/", "logs") gives "/d/logs" without
  // doubling the delimiter.
  if (first.isEmpty() || second.startsWith(u'/'))
    return second;
  if (second.isEmpty())
    return first;
  return IncludeTrailingPathDelimiter(first) + second;
}

// An empty path becomes "/", the root; CombinePath returns early on an empty first part to avoid
// that.
QString IncludeTrailingPathDelimiter(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

void SetFolderDefaults()
{
  const QString documents = DocumentsProductFolder(false);
  TFolderOptions& defaults = FolderOptionDefaults;
  defaults.ManualPaths = false;
  defaults.RootPath = DefaultRootPath();
  defaults.LogsPath = documents + u"logs/"_s;
  defaults.ProfilesPath = documents + ProfilesFolder + u'/';
  // Every kind defaults to the program's own profiles folder here, whereas DeriveFromRoot gives
  // each kind a subfolder of its own.
  defaults.KindProfilesPaths.fill(defaults.ProfilesPath);
  FolderOptions = defaults;
  // Clears paths left by an earlier load, so a tool whose value has since been removed does not
  // keep its old path.
  ToolPaths = TToolPaths();
  DataFolders = TDataFolders();
  DataFolders.DataFolder = defaults.RootPath;
  DeriveFromRoot(defaults.RootPath, DataFolders);
  DeriveProfileSubfolders(DataFolders);
}

void ReadFolderPaths()
{
  TDeverirRegistry reg;
  if (reg.OpenKeyReadOnly(ProductKey)) {
    if (std::optional<QString> logs = reg.ReadString(u"LogsPath"_s))
      FolderOptions.LogsPath = *logs;
    ReadProfilesPath(reg, true, FolderOptions.ProfilesPath);
  }
  for (int kind = 0; kind < DatabaseKindCount; ++kind) {
    // One registry object serves all keys, so the previous key is closed first. A kind whose key
    // does not open keeps its default, and its fallback folder is not tried.
    reg.CloseKey();
    if (reg.OpenKeyReadOnly(KeyOf(TDatabaseKind(kind))))
      ReadProfilesPath(reg, DatabaseKindProducts[kind].HasFallback, FolderOptions.KindProfilesPaths[kind]);
  }
}

void ReadFolderChoice(const TDeverirRegistry& productKey)
{
  // A stored 0 settles the choice as well: the folders are then derived from RootPath even if
  // stored paths differ from their defaults.
  if (const std::optional<uint32_t> manual = productKey.ReadDword(u"ManualPaths"_s))
    FolderOptions.ManualPaths = *manual != 0;
  else
    FolderOptions.ManualPaths = AnyFolderDiffersFromDefault();
  if (std::optional<QString> root = productKey.ReadString(u"RootPath"_s))
    FolderOptions.RootPath = *root;
}

void ReadToolPaths()
{
  ReadOracleKey();
  TToolPaths& tools = ToolPaths;
  ReadToolKey(dkMongoDB, {{u"MongoShellPath"_s, &tools.MongoShellPath},
                          {u"MongoDumpPath"_s, &tools.MongoDumpPath},
                          {u"MongoRestorePath"_s, &tools.MongoRestorePath},
                          {u"MongoImportPath"_s, &tools.MongoImportPath},
                          {u"MongoExportPath"_s, &tools.MongoExportPath}});
  ReadToolKey(dkSnowflake, {{u"SnowSQLPath"_s, &tools.SnowSQLPath}});
  ReadToolKey(dkDameng, {{u"DISQLPath"_s, &tools.DISQLPath}});
}

void DeriveFolders()
{
  const TFolderOptions& stored = FolderOptions;
  // The data folder follows RootPath in both modes; ManualPaths decides only the log and profile
  // folders.
  DataFolders.DataFolder = stored.RootPath;
  if (stored.ManualPaths) {
    DataFolders.LogPath = stored.LogsPath;
    DataFolders.ProductLineProfilePath = stored.ProfilesPath;
    DataFolders.KindProfilePaths = stored.KindProfilesPaths;
  } else {
    DeriveFromRoot(stored.RootPath, DataFolders);
  }
  DeriveProfileSubfolders(DataFolders);
}
