/*
 * Builds settings paths from a fixed table that maps an object's type name to a rule.
 * GetObjectFolderPath reads the wrapper's cached fields, finds the rule and either returns the
 * holder key or asks for the ancestor's path by calling itself, then appends the rule's folder and
 * the escaped name. The table is held as rows of types that share a rule and flattened into a hash
 * for lookup. The folder texts are part of where settings are stored, so changing one makes the
 * settings saved under the old path unreachable.
 */
#include "model/ObjectSettingsPaths.h"

#include <QHash>
#include <QList>
#include <QStringView>

using namespace Qt::StringLiterals;

namespace {

// Which cached field ends the path. With None the path stops at the folder, so a server's
// privilege collection has one place, for example "K\ObjectPrivileges" for a server with the key
// K.
enum class TNamePart { None, Name, DisplayName };

// A root object answers its holder key; any other object the path of its ancestor, the
// folder and a name part.
struct TFolderRule {
  // When true, the other three members are not read.
  bool IsRoot;
  TObjectFolderParent Parent;
  // Holds its own separators: one in front, and one behind when a name follows, since
  // GetObjectFolderPath joins the parts without adding any. A view is enough because it points at
  // a string literal, which lives as long as the program.
  QStringView Folder;
  TNamePart NamePart;
};

// Holder is only a filler here, as GetObjectFolderPath returns the key before it looks at Parent.
constexpr TFolderRule Root{true, TObjectFolderParent::Holder, {}, TNamePart::None};

// The name part defaults to Name, so only rows that end in the display name or in no name at all
// pass a third argument.
constexpr TFolderRule Below(TObjectFolderParent parent, QStringView folder, TNamePart namePart = TNamePart::Name)
{
  return {false, parent, folder, namePart};
}

// One rule and the types that share it. Types in the same row also share a folder, so two of them
// with the same name under the same ancestor get the same path.
struct TFolderRow {
  QList<QStringView> Types;
  TFolderRule Rule;
};

// Flattens the rows into one entry per type name. A type belongs in a single row: insert replaces
// an existing entry, so a type listed twice would silently take the rule of the later row.
QHash<QString, TFolderRule> BuildFolderRules()
{
  using enum TObjectFolderParent;
  // The array is gone after the return, but the rules copied from it stay usable because their
  // folder views refer to literals and not to the rows.
  const TFolderRow rows[] = {
    {{u"Catalog_MSSQL",    u"Catalog_PGSQL",  u"Catalog_SNOWFLAKE", u"Schema_LOGICAL", u"Schema_MARIADB",
      u"Schema_MONGODB",   u"Schema_MYSQL",   u"Schema_ORA",        u"Schema_PGSQL",   u"Schema_REDIS",
      u"Schema_SNOWFLAKE", u"Schema_DAMENG",  u"Schema_SQLITE",     u"Schema_MSSQL",   u"Server_CONCEPTUAL",
      u"Server_LOGICAL",   u"Server_MARIADB", u"Server_MONGODB",    u"Server_MYSQL",   u"Server_ORA",
      u"Server_PGSQL",     u"Server_REDIS",   u"Server_SNOWFLAKE",  u"Server_DAMENG",  u"Server_SQLITE",
      u"Server_MSSQL"},
     Root},
    {{u"PrivilegeCollection_DAMENG", u"PrivilegeCollection_MARIADB", u"PrivilegeCollection_MONGODB",
      u"PrivilegeCollection_MSSQL", u"PrivilegeCollection_MYSQL", u"PrivilegeCollection_PGSQL",
      u"PrivilegeCollection_ORA", u"PrivilegeCollection_SNOWFLAKE"},
     Below(Server, u"\\ObjectPrivileges", TNamePart::None)},
    {{u"Aggregate_PGSQL"}, Below(Schema, u"\\Aggregate\\")},
    {{u"AggregationPipeline_MONGODB", u"AggregationPipelineFile_MONGODB"}, Below(Schema, u"\\AggregationPipeline\\")},
    {{u"ApplicationRole_MSSQL"}, Below(Catalog, u"\\ApplicationRole\\")},
    {{u"Assembly_MSSQL"}, Below(Catalog, u"\\Assembly\\")},
    {{u"BackupDevice_MSSQL"}, Below(Server, u"\\BackupDeviceDesign\\")},
    {{u"Cast_PGSQL"}, Below(Catalog, u"\\Cast\\")},
    {{u"Conversion_PGSQL"}, Below(Schema, u"\\Conversion\\")},
    {{u"DatabaseTrigger_MSSQL"}, Below(Catalog, u"\\DatabaseTrigger\\")},
    {{u"DatabaseUser_MSSQL"}, Below(Catalog, u"\\DatabaseUser\\")},
    {{u"DatabaseRole_MSSQL", u"DatabaseRole_SNOWFLAKE"}, Below(Catalog, u"\\DatabaseRole\\")},
    {{u"DatabaseLink_ORA"}, Below(Schema, u"\\DatabaseLink\\")},
    {{u"Directory_ORA"}, Below(Server, u"\\Directory\\")},
    {{u"Document_MONGODB"}, Below(Server, u"\\Document\\")},
    {{u"Domain_PGSQL"}, Below(Schema, u"\\Domain\\")},
    {{u"Event_MARIADB", u"Event_MYSQL"}, Below(Schema, u"\\Event\\")},
    {{u"ForeignServer_PGSQL"}, Below(Catalog, u"\\ForeignServer\\")},
    {{u"Function_MYSQL", u"Function_MARIADB", u"Function_ORA", u"Function_PGSQL", u"Function_MSSQL",
      u"Function_MONGODB", u"Function_SNOWFLAKE", u"Function_DAMENG"},
     Below(Schema, u"\\Function\\")},
    {{u"GridFS_MONGODB"}, Below(Schema, u"\\GridFS\\")},
    {{u"Group_PGSQL", u"Login_MSSQL", u"Role_DAMENG", u"Role_MARIADB", u"Role_MSSQL", u"Role_ORA", u"Role_PGSQL",
      u"Role_SNOWFLAKE", u"User_DAMENG", u"User_MARIADB", u"User_MYSQL", u"User_ORA", u"User_PGSQL", u"User_REDIS",
      u"User_SNOWFLAKE", u"User_SQLITE"},
     Below(Server, u"\\User\\")},
    // MongoDB keeps its users and roles per database.
    {{u"Role_MONGODB", u"User_MONGODB"}, Below(Schema, u"\\User\\")},
    {{u"Index_DAMENG", u"Index_ORA", u"Index_PGSQL", u"Index_SQLITE", u"Index_MSSQL", u"Index_MONGODB"},
     Below(Schema, u"\\Index\\")},
    {{u"Java_ORA"}, Below(Schema, u"\\JavaDesign\\")},
    {{u"Language_PGSQL"}, Below(Catalog, u"\\Language\\")},
    {{u"LinkedServer_MSSQL"}, Below(Server, u"\\LinkedServerDesign\\")},
    {{u"MapReduce_MONGODB"}, Below(Schema, u"\\MapReduceDesign\\")},
    {{u"MaterializedView_DAMENG", u"MaterializedView_ORA", u"MaterializedView_PGSQL", u"MaterializedView_SNOWFLAKE"},
     Below(Schema, u"\\MViewDesign\\")},
    {{u"MaterializedViewLog_ORA", u"MaterializedViewLog_DAMENG"}, Below(Schema, u"\\MViewLogDesign\\")},
    {{u"Operator_PGSQL"}, Below(Schema, u"\\Operator\\")},
    {{u"OperatorClass_PGSQL"}, Below(Schema, u"\\OperatorClass\\", TNamePart::DisplayName)},
    {{u"Package_ORA", u"Package_PGSQL", u"Package_DAMENG"}, Below(Schema, u"\\Package\\", TNamePart::DisplayName)},
    {{u"PackageBody_ORA", u"PackageBody_PGSQL", u"PackageBody_DAMENG"},
     Below(Schema, u"\\PackageBody\\", TNamePart::DisplayName)},
    {{u"PartitionFunction_MSSQL"}, Below(Catalog, u"\\PartitionFunctionDesign\\")},
    {{u"PartitionScheme_MSSQL"}, Below(Catalog, u"\\PartitionSchemeDesign\\")},
    {{u"PublicDatabaseLink_ORA"}, Below(Server, u"\\PublicDatabaseLink\\")},
    {{u"PublicSynonym_ORA"}, Below(Server, u"\\PublicSynonym\\")},
    {{u"Query"}, Below(Holder, u"\\Query\\")},
    {{u"Sequence_MARIADB", u"Sequence_MYSQL", u"Sequence_ORA", u"Sequence_PGSQL", u"Sequence_SNOWFLAKE",
      u"Sequence_DAMENG"},
     Below(Schema, u"\\Sequence\\")},
    {{u"ServerTrigger_MSSQL"}, Below(Server, u"\\ServerTrigger\\")},
    // The misspelt folder stays: the settings already stored live under it.
    {{u"Synonym_ORA", u"Synonym_MSSQL", u"Synonym_PGSQL"}, Below(Schema, u"\\Sysnonym\\")},
    {{u"Table_DAMENG",
      u"TableNormal_DAMENG",
      u"TableExternal_DAMENG",
      u"Table_LOGICAL",
      u"Table_MARIADB",
      u"Table_MYSQL",
      u"Table_MONGODB",
      u"TableTimeSeries_MONGODB",
      u"Table_ORA",
      u"TableNormal_ORA",
      u"TableExternal_ORA",
      u"TableIndexOrganized_ORA",
      u"Table_PGSQL",
      u"TableNormal_PGSQL",
      u"TableForeign_PGSQL",
      u"TablePartitioned_PGSQL",
      u"TableRedshiftExternal_PGSQL",
      u"Table_SNOWFLAKE",
      u"TableHybrid_SNOWFLAKE",
      u"TableDynamic_SNOWFLAKE",
      u"Table_SQLITE",
      u"Table_MSSQL"},
     Below(Schema, u"\\TableDesign\\")},
    {{u"Table_REDIS"}, Below(Schema, u"\\DataView\\")},
    {{u"Tablespace_DAMENG", u"Tablespace_MYSQL", u"Tablespace_ORA", u"Tablespace_PGSQL"},
     Below(Server, u"\\Tablespace\\")},
    {{u"Trigger_DAMENG", u"Trigger_ORA", u"Trigger_PGSQL", u"Trigger_SQLITE", u"Trigger_MSSQL"},
     Below(Schema, u"\\Trigger\\")},
    {{u"TypeCollection_ORA"}, Below(Schema, u"\\CollectionTypeDesign\\")},
    {{u"TypeObject_ORA"}, Below(Schema, u"\\ObjectType\\")},
    {{u"Type_PGSQL", u"TypeBase_PGSQL", u"TypeComposite_PGSQL", u"TypeEnum_PGSQL", u"TypeRange_PGSQL"},
     Below(Schema, u"\\Type\\")},
    {{u"View_DAMENG", u"View_MARIADB", u"View_MYSQL", u"View_MONGODB", u"View_ORA", u"View_PGSQL", u"View_SNOWFLAKE",
      u"View_SQLITE", u"View_MSSQL"},
     Below(Schema, u"\\ViewDesign\\")},
    {{u"XMLSchema_ORA"}, Below(Schema, u"\\XMLSchemaDesign\\")},
  };
  QHash<QString, TFolderRule> rules;
  for (const TFolderRow& row : rows)
    for (const QStringView type : row.Types)
      rules.insert(type.toString(), row.Rule);
  return rules;
}

// Built on first use and never changed, so readers on any thread share it.
const TFolderRule* FolderRuleOf(const QString& objectTypeName)
{
  // The hash is const, so it never rehashes and the pointer returned below stays valid for the
  // rest of the program.
  static const QHash<QString, TFolderRule> rules = BuildFolderRules();
  // The match is exact and case-sensitive: "Table_MYSQL" is found, "table_mysql" is not. A type
  // without a row gives nil, which the caller turns into an empty path.
  const auto found = rules.constFind(objectTypeName);
  return found == rules.cend() ? nullptr : &found.value();
}

// An object's name as one level of a settings path: the path's separators and the escape sign
// itself are written as "%" and their hexadecimal code, so that "a\b" stays one level and no
// two names share a path.
QString SettingsLevelOfName(QString name)
{
  // The percent sign must go first. "50%\x" becomes "50%25\x" and then "50%25%5Cx"; if the
  // backslash went first, the "%" of its own "%5C" would be escaped again and give "%255C". The
  // parameter is a copy, so the caller's name is untouched.
  return name.replace(u'%', u"%25"_s).replace(u'\\', u"%5C"_s).replace(u'/', u"%2F"_s);
}

// An empty name gives an empty level, so the path then ends with the folder's trailing separator.
QString NamePartOf(const TObjectFolderFacts& facts, TNamePart part)
{
  switch (part) {
  case TNamePart::Name:
    return SettingsLevelOfName(facts.Name);
  case TNamePart::DisplayName:
    return SettingsLevelOfName(facts.DisplayName);
  case TNamePart::None:
    break;
  }
  return {};
}

} // namespace

// For a Table_MYSQL named "a/b" whose schema has the key K, the rule is Schema plus
// "\TableDesign\". The schema is itself a root type, so the inner call returns K at once and the
// result is "K\TableDesign\a%2Fb". The recursion ends at the first ancestor that is a root, has no
// rule or has no registered wrapper.
QString GetObjectFolderPath(TDeverirHandle handle, const TObjectFolderLookup& lookup)
{
  // Tested before anything else, so a handle without a registered wrapper costs no type or
  // ancestor query.
  const std::optional<TObjectFolderFacts> facts = lookup.RegisteredObject(handle);
  if (!facts)
    return {};
  const TFolderRule* rule = FolderRuleOf(lookup.ObjectTypeName(handle));
  if (!rule)
    return {};
  // The key is returned as it stands; only names are escaped.
  if (rule->IsRoot)
    return facts->Key;
  // The ancestor is sought from the object itself, by the kind its rule names, so levels in
  // between are skipped: an Assembly_MSSQL goes straight to its catalog.
  const TDeverirHandle parent = lookup.Ancestor(handle, rule->Parent);
  // A nil ancestor is not looked up. Table "t" without a schema gives "\TableDesign\t", and so
  // does one whose schema has no registered wrapper.
  const QString parentPath = parent ? GetObjectFolderPath(parent, lookup) : QString();
  return parentPath + rule->Folder.toString() + NamePartOf(*facts, rule->NamePart);
}
