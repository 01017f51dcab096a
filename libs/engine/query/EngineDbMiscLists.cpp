// The lists of choices of database objects (TCMMiscInfoGroup): the databases, schemas, tables,
// views, materialized views and their columns that a holder of a connection's tree has, each
// choice with its object's handle. A list that was never read, or one asked to be read again,
// is fetched from the database first. Beside them, the allowed values of the ENUM and SET columns
// of a table view's dataset, read from the database's catalog each time they are asked for.

#include "query/EngineDatasetItems.h"
#include "sql/EngineDbObjects.h"
#include "store/EngineMiscLists.h"
#include "sql/EngineServers.h"

#include "cc_engine.h"
#include "ccrecords.h"

#include <optional>

namespace Engine {

namespace {

enum TMiscGroup : int32_t {
  MiscCatalog = 0,
  MiscMaterializedView = 7,
  MiscMaterializedViewField = 8,
  MiscSchema = 9,
  MiscTable = 13,
  MiscTableField = 14,
  MiscTableViewColumnEnumValues = 15,
  MiscView = 17,
};

bool IsSchema(int32_t type)
{
  return type == ObjectTypeNumber::Schema_SQLITE || type == ObjectTypeNumber::Schema_PGSQL ||
         type == DbType::MySqlTypes.Schema || type == DbType::MariaDbTypes.Schema;
}

// The schema's list of the group (tables, views, materialized views) for its kind; -1 for none.
int32_t SchemaListOf(int32_t schemaType, int32_t group)
{
  const bool tables = group == MiscTable;
  const bool views = group == MiscView;
  if (schemaType == ObjectTypeNumber::Schema_SQLITE)
    return tables ? SqliteProp::SchemaTables : views ? SqliteProp::SchemaViews : -1;
  if (schemaType == ObjectTypeNumber::Schema_PGSQL)
    return tables ? PgProp::SchemaTables : views ? PgProp::SchemaViews : PgProp::SchemaMaterializedViews;
  const TMySqlNumbers& numbers = schemaType == DbType::MySqlTypes.Schema ? MySqlNumbers : MariaDbNumbers;
  return tables ? numbers.SchemaTables : views ? numbers.SchemaViews : -1;
}

// The fields list of a table or materialized view for its kind; -1 for none.
int32_t FieldListOf(int32_t type)
{
  if (type == ObjectTypeNumber::Table_SQLITE)
    return SqliteProp::TableFields;
  if (type == ObjectTypeNumber::TableNormal_PGSQL || type == ObjectTypeNumber::TableForeign_PGSQL ||
      type == ObjectTypeNumber::TablePartitioned_PGSQL)
    return PgProp::TableFields;
  if (type == ObjectTypeNumber::MaterializedView_PGSQL)
    return PgProp::MaterializedViewFields;
  if (type == DbType::MySqlTypes.Table || type == DbType::MariaDbTypes.Table)
    return MySqlProp::TableFields;
  return -1;
}

// The holder's list of the group and the fetch that fills it; nothing when the holder has none.
struct TMiscSource {
  int32_t Property = -1;
  uint8_t (*Fetch)(TDeverirHandle context, TDeverirHandle holder) = nullptr;
};

uint8_t FetchSchemaObjects(TDeverirHandle context, TDeverirHandle schema) { return FetchTables(context, schema, 0); }
uint8_t FetchObjectFields(TDeverirHandle context, TDeverirHandle table) { return FetchFields(context, table, 0); }

std::optional<TMiscSource> MiscSourceOf(TDeverirHandle holder, int32_t group)
{
  const int32_t type = ObjectTypeOf(holder);
  switch (group) {
  case MiscCatalog:
    // Only PostgreSQL keeps databases above its schemas.
    if (ObjectTypeOf(holder) == ServerTypeOf(TServerKind::PostgreSql))
      return TMiscSource{ServerChildrenPropertyOf(holder), FetchServerChildren};
    return std::nullopt;
  case MiscSchema:
    if (type == ObjectTypeNumber::Catalog_PGSQL)
      return TMiscSource{PgProp::CatalogSchemas, FetchCatalogChildren};
    if (IsServerType(type) && type != ServerTypeOf(TServerKind::PostgreSql) && ServerChildrenPropertyOf(holder) >= 0)
      return TMiscSource{ServerChildrenPropertyOf(holder), FetchServerChildren};
    return std::nullopt;
  case MiscTable:
  case MiscView:
  case MiscMaterializedView:
    if (IsSchema(type) && SchemaListOf(type, group) >= 0)
      return TMiscSource{SchemaListOf(type, group), FetchSchemaObjects};
    return std::nullopt;
  case MiscTableField:
  case MiscMaterializedViewField:
    if (FieldListOf(type) >= 0)
      return TMiscSource{FieldListOf(type), FetchObjectFields};
    return std::nullopt;
  default:
    return std::nullopt;
  }
}

TMiscListProvider ObjectListProvider(int32_t group)
{
  return [group](TDeverirHandle holder, const void*, bool refresh) -> std::optional<TMiscItems> {
    const std::optional<TMiscSource> source = MiscSourceOf(holder, group);
    if (!source)
      return std::nullopt;
    if ((refresh || ChildrenOf(holder, source->Property).empty()) && !source->Fetch(0, holder))
      return std::nullopt;
    TMiscItems items;
    for (const TDeverirHandle object : ChildrenOf(holder, source->Property)) {
      const std::optional<TPropertyValue> name = ReadObjectProperty(object, DbProp::Name);
      items.emplace_back(name ? std::get<QString>(*name) : QString(), int64_t(object));
    }
    return items;
  };
}

// The allowed values of an ENUM or SET column of a table view's dataset, read from the database
// on the asking thread; nothing for a dataset that is gone or a column that holds neither.
std::optional<TMiscItems> EnumValuesOf(TDeverirHandle, const void* miscParams, bool)
{
  const auto* params = static_cast<const STMiscTableViewColumnEnumValuesParams*>(miscParams);
  const auto item = params ? Find<TTableViewDatasetItem>(params->dataset) : nullptr;
  if (!item)
    return std::nullopt;
  QStringList values;
  if (!item->View()->EnumValues(params->columnIndex, values).isEmpty())
    return std::nullopt;
  TMiscItems items;
  for (const QString& value : values)
    items.emplace_back(value, 0);
  return items;
}

} // namespace

void RegisterDbMiscLists()
{
  for (const int32_t group :
       {MiscCatalog, MiscMaterializedView, MiscMaterializedViewField, MiscSchema, MiscTable, MiscTableField, MiscView})
    RegisterMiscList(TMiscListFamily::Group, group, ObjectListProvider(group));
  RegisterMiscList(TMiscListFamily::Group, MiscTableViewColumnEnumValues, EnumValuesOf);
}

} // namespace Engine
