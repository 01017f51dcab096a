// The object types of the database kinds this build reaches no server of (Oracle, SQL Server,
// Dameng, Snowflake) and of the MongoDB and Redis databases: their properties by number and
// kind, and the lines their information panes list. Nothing fetches such objects from a server
// here; the types exist so that what the core library would hold can be built and read. ODBC's
// types, which its fetches fill, come along (EngineOdbcObjects.h).
#include "sql/EngineDbObjects.h"
#include "sql/EngineMongoDbObjects.h"

#include "store/EngineObjectTypes.h"
#include "sql/EngineOdbcObjects.h"

#include <initializer_list>

namespace Engine {

namespace {

using enum TPropertyKind;

// A property list written as runs of one kind.
class TDefs {
public:
  TDefs() { Add(Text, {DbProp::Name, DbProp::OldName, DbProp::DisplayName}); }
  TDefs& Add(TPropertyKind kind, std::initializer_list<int32_t> numbers)
  {
    for (const int32_t number : numbers)
      FDefs[number] = {kind};
    return *this;
  }
  TDefs& Children(int32_t number, int32_t type)
  {
    FDefs[number] = {Objects, TObjectType(type)};
    return *this;
  }
  operator TPropertyDefs() const { return FDefs; }

private:
  TPropertyDefs FDefs;
};

// Value kinds of the information lines: 1 Boolean, 2 text, 3 32-bit, 4 and 8 64-bit integers.
constexpr int32_t InfoBool = 1, InfoText = 2, InfoInt = 3, InfoInt64 = 4, InfoUInt64 = 8;

void RegisterOracleTypes()
{
  RegisterObjectType(778, TDefs().Add(Bool, {12}), {TAncestorKind::Schema});
  RegisterObjectType(640, TDefs()
                            .Add(Int32, {2, 3, 4, 5, 6, 18, 19})
                            .Add(Int64, {7, 9, 11, 13, 15, 20})
                            .Add(Text, {8, 10, 16, 21, 23, 24})
                            .Add(Bool, {12, 14, 17, 22, 26}));
  const TPropertyDefs table =
    TDefs()
      .Add(Handle, {3, 5, 20, 72})
      .Children(4, 902)
      .Add(HandleList, {6, 7, 8, 9, 10, 58})
      .Add(Text, {11, 14, 15, 16, 17, 18, 19, 37, 45, 49, 50, 51, 54, 55, 56, 57, 59, 60, 62, 69, 70})
      .Add(Int32, {12, 13, 21, 34, 47, 65, 66, 71, 73, 74})
      .Add(Bool, {22, 31, 35, 38, 39, 40, 41, 42, 43, 44, 46, 48, 52, 53, 61, 63, 67})
      .Add(Int64, {23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 36, 64});
  const TObjectInfoRows tableInfo{
    {"Group", 3, -1, InfoText},           {"Owner", 11, -1, InfoText},         {"Type", 12, -1, InfoInt},
    {"Status", 13, -1, InfoInt},          {"Rows", 23, -1, InfoInt64},         {"Logging", 21, -1, InfoInt},
    {"Chained Rows", 27, -1, InfoInt64},  {"Table Lock", 35, -1, InfoBool},    {"Row Movement", 47, -1, InfoInt},
    {"Tablespace", 15, -1, InfoText},     {"Last Analyzed", 37, -1, InfoText}, {"PCT Free", 2, 640, InfoText},
    {"Initial Extent", 7, 640, InfoText}, {"Buffer Pool", 23, 640, InfoText},  {"Comment", 14, -1, InfoText}};
  for (const int32_t type : {878, 879, 880, 881})
    RegisterObjectType(type, table, {}, tableInfo);
  RegisterObjectType(985,
                     TDefs()
                       .Add(Handle, {3})
                       .Add(Int32, {4, 19})
                       .Add(Text, {5, 6, 8, 10, 12, 13, 14, 18})
                       .Add(Int64, {7, 9, 11})
                       .Add(Bool, {15, 16, 17}),
                     {},
                     {{"Status", 4, -1, InfoInt},
                      {"Definition", 6, -1, InfoText},
                      {"Text Length", 7, -1, InfoInt64},
                      {"Read Only", 16, -1, InfoBool},
                      {"Comment", 5, -1, InfoText}});
  RegisterObjectType(902,
                     TDefs()
                       .Add(Text, {3, 7, 8, 10, 14, 15, DbProp::FormattedType})
                       .Add(Int32, {4, 5, 9, 11, 12, 13, 16})
                       .Add(Bool, {6}),
                     {},
                     {{"Type", 3, -1, InfoText},
                      {"Not Null", 6, -1, InfoBool},
                      {"Default", 8, -1, InfoText},
                      {"Comment", 7, -1, InfoText}});
  RegisterObjectType(526, TDefs().Add(Text, {3, 4}).Add(Int32, {5}));
  RegisterObjectType(938, TDefs());
  RegisterObjectType(933,
                     TDefs()
                       .Add(Handle, {3})
                       .Add(Int32, {4, 7, 8, 20, 28, 31})
                       .Add(Text, {5, 9, 14, 15, 16, 17, 18, 19, 23, 24, 25, 26})
                       .Add(Bool, {6, 10, 11, 12, 27, 30})
                       .Add(TextList, {13, 21, 22})
                       .Children(29, 938),
                     {},
                     {{"Status", 4, -1, InfoInt},
                      {"Owner", 5, -1, InfoText},
                      {"Type", 7, -1, InfoInt},
                      {"Target", 32, -1, InfoText},
                      {"Fire", 9, -1, InfoText},
                      {"Events", 33, -1, InfoText},
                      {"DDL Events", 21, -1, InfoText},
                      {"Enabled", 30, -1, InfoBool}});
  RegisterObjectType(188, TDefs().Add(Text, {3}).Add(Bool, {4}).Add(Int32, {5, 6, 7, 8}), {},
                     {{"Expression", 3, -1, InfoText}, {"Enabled", 4, -1, InfoBool}});
}

void RegisterSqlServerTypes()
{
  RegisterObjectType(43,
                     TDefs()
                       .Children(3, 784)
                       .Add(Bool, {8,  15, 16, 17, 18, 19, 20, 21, 22, 25, 27, 28, 29, 30,
                                   31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46})
                       .Add(Text, {9, 10, 12})
                       .Add(Int32, {13, 14, 23, 24, 26, 40, 61, 62})
                       .Add(UInt32, {39})
                       .Add(HandleList, {52, 53, 54}),
                     {TAncestorKind::Catalog});
  RegisterObjectType(784, TDefs().Add(Text, {12, 14}).Add(Bool, {13}).Children(15, 892).Children(16, 989),
                     {TAncestorKind::Schema});
  RegisterObjectType(892,
                     TDefs()
                       .Add(Handle, {3, 5, 24})
                       .Children(4, 899)
                       .Add(HandleList, {6, 7, 8, 9, 10})
                       .Add(Text, {11, 12, 14, 15})
                       .Add(Bool, {13, 19, 20})
                       .Add(Int64, {16, 22, 23, 27, 28})
                       .Add(Int32, {17, 18, 25, 26}),
                     {},
                     {{"Rows", 17, -1, InfoInt},
                      {"Object ID", 16, -1, InfoInt64},
                      {"Create Time", 14, -1, InfoText},
                      {"Modify Time", 15, -1, InfoText},
                      {"Data Length", 22, -1, InfoInt64},
                      {"Index Length", 23, -1, InfoInt64},
                      {"Total Space", 27, -1, InfoInt64},
                      {"Unused Space", 28, -1, InfoInt64},
                      {"Comment", 12, -1, InfoText}});
  RegisterObjectType(899,
                     TDefs()
                       .Add(Text, {3, 7, 8, 9, 11, 12, 14, 15, 16, DbProp::FormattedType})
                       .Add(Int32, {4, 5, 6, 13, 25, 26})
                       .Add(Bool, {10, 17, 18, 19, 20, 21, 22, 23, 27}),
                     {},
                     {{"Type", 3, -1, InfoText},
                      {"Allow Null", 6, -1, InfoInt},
                      {"Default", 12, -1, InfoText},
                      {"Comment", 7, -1, InfoText}});
  RegisterObjectType(989,
                     TDefs()
                       .Add(Handle, {3})
                       .Add(Text, {4, 5, 7, 8})
                       .Add(Int64, {6})
                       .Add(Bool, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
                     {},
                     {{"OID", 6, -1, InfoInt64},
                      {"Create Time", 7, -1, InfoText},
                      {"Modify Time", 8, -1, InfoText},
                      {"Encrypted", 9, -1, InfoBool},
                      {"Schema Bound", 10, -1, InfoBool},
                      {"Comment", 4, -1, InfoText}});
  RegisterObjectType(529, TDefs().Add(Int32, {3}));
  RegisterObjectType(936,
                     TDefs()
                       .Add(Int32, {3, 5, 6, 8})
                       .Add(Text, {4, 7, 9, 10, 11, 12, 13})
                       .Add(UInt32, {14})
                       .Add(Bool, {16, 17, 18, 19, 20, 21, 22})
                       .Add(Handle, {23}),
                     {},
                     {{"Type", 3, -1, InfoInt},
                      {"Schema", 0, 784, InfoText},
                      {"Table", 4, -1, InfoText},
                      {"Fires", 5, -1, InfoInt},
                      {"Execute As", 6, -1, InfoInt},
                      {"Definition Type", 8, -1, InfoInt},
                      {"Events", 24, -1, InfoText},
                      {"Create Time", 11, -1, InfoText},
                      {"Modify Time", 12, -1, InfoText},
                      {"OID", 14, -1, InfoInt},
                      {"Enabled", 16, -1, InfoBool},
                      {"Comment", 13, -1, InfoText}});
  RegisterObjectType(186, TDefs().Add(Text, {3, 4}).Add(Bool, {5, 6}), {},
                     {{"Expression", 3, -1, InfoText},
                      {"Not For Replication", 5, -1, InfoBool},
                      {"Enabled", 6, -1, InfoBool},
                      {"Comment", 4, -1, InfoText}});
}

void RegisterDamengTypes()
{
  RegisterObjectType(782, TDefs().Add(Text, {12}).Add(HandleList, {13, 14, 21}), {TAncestorKind::Schema},
                     {{"Owner", 12, -1, InfoText}});
  const TPropertyDefs table = TDefs()
                                .Add(Handle, {3, 6})
                                .Children(4, 895)
                                .Add(HandleList, {5, 7, 8, 9, 10})
                                .Add(Bool, {11, 35, 38, 42, 62})
                                .Add(Text, {12, 15, 16, 37, 63, 64, 65, 66, 67, 69, 70, 71, 73})
                                .Add(Int32, {13, 14})
                                .Add(Int64, {23, 24, 68, 72});
  for (const int32_t type : {866, 867, 868})
    RegisterObjectType(type, table, {},
                       {{"Owner", 12, -1, InfoText},
                        {"Tablespace", 16, -1, InfoText},
                        {"Partitioned", 38, -1, InfoBool},
                        {"Rows", 23, -1, InfoInt64},
                        {"Blocks", 24, -1, InfoInt64},
                        {"Last Analyzed", 37, -1, InfoText},
                        {"Comment", 15, -1, InfoText}});
  RegisterObjectType(980, TDefs().Add(Handle, {3}).Add(Int32, {4, 9}).Add(Text, {5, 6}).Add(Int64, {7}), {},
                     {{"Status", 4, -1, InfoInt},
                      {"Read Only", 9, -1, InfoInt},
                      {"Definition", 6, -1, InfoText},
                      {"Text Length", 7, -1, InfoInt64},
                      {"Comment", 5, -1, InfoText}});
  RegisterObjectType(895,
                     TDefs()
                       .Add(Text, {3, 7, 8, 10, 13, 14, DbProp::FormattedType})
                       .Add(Int32, {4, 5, 9, 11, 12, 16, 17, 18})
                       .Add(Bool, {6, 15}),
                     {},
                     {{"Type", 3, -1, InfoText},
                      {"Not Null", 6, -1, InfoBool},
                      {"Default", 8, -1, InfoText},
                      {"Comment", 7, -1, InfoText}});
  RegisterObjectType(930,
                     TDefs()
                       .Add(Handle, {3})
                       .Add(Text, {4, 6, 14, 15, 16, 17, 21, 22})
                       .Add(Int32, {5, 8, 18, 19})
                       .Add(Bool, {7, 9, 10, 11, 12})
                       .Add(TextList, {13})
                       .Add(HandleList, {20}),
                     {},
                     {{"Type", 5, -1, InfoInt},
                      {"Target", 27, -1, InfoInt},
                      {"Fire Time", 8, -1, InfoInt},
                      {"Events", 28, -1, InfoBool},
                      {"Table Owner", 14, -1, InfoText},
                      {"Table", 15, -1, InfoText},
                      {"Referencing Old", 16, -1, InfoText},
                      {"Referencing New", 17, -1, InfoText}});
  RegisterObjectType(191, TDefs().Add(Text, {3}).Add(Bool, {4}), {},
                     {{"Expression", 3, -1, InfoText}, {"Enabled", 4, -1, InfoBool}});
}

void RegisterSnowflakeTypes()
{
  RegisterObjectType(46,
                     TDefs()
                       .Children(3, 781)
                       .Add(Int32, {8, 16, 17})
                       .Add(Bool, {9, 12, 15, 20})
                       .Add(TextList, {10, 11})
                       .Add(Text, {13, 14, 18, 19, 21, 22, 23, 24, 25}),
                     {TAncestorKind::Catalog},
                     {{"Type", 8, -1, InfoInt}, {"Replication", 9, -1, InfoBool}, {"Comment", 25, -1, InfoText}});
  RegisterObjectType(781,
                     TDefs()
                       .Add(Bool, {12, 28, 29, 34})
                       .Add(HandleList, {13, 15, 17})
                       .Add(Int32, {30, 31})
                       .Add(Text, {32, 33, 35, 36, 37, 38, 39}),
                     {TAncestorKind::Schema}, {{"Comment", 39, -1, InfoText}});
  const TPropertyDefs table = TDefs()
                                .Add(Handle, {3, 5})
                                .Children(4, 904)
                                .Add(HandleList, {6, 7, 8})
                                .Add(Text, {9, 16, 17, 18, 21, 22, 24, 32, 36})
                                .Add(Int32, {11, 13, 14, 37, 38})
                                .Add(Bool, {12, 15, 23, 25, 35})
                                .Add(UInt64, {19, 20, 26, 27});
  for (const int32_t type : {888, 889, 890})
    RegisterObjectType(type, table, {},
                       {{"Rows", 19, -1, InfoUInt64},
                        {"Bytes", 20, -1, InfoUInt64},
                        {"Duration", 11, -1, InfoText},
                        {"Change Tracking", 15, -1, InfoBool},
                        {"Automatic Clustering", 23, -1, InfoBool},
                        {"Search Optimization", 25, -1, InfoBool},
                        {"Search Optimization Progress", 26, -1, InfoUInt64},
                        {"Owner", 21, -1, InfoText},
                        {"Retention Time", 22, -1, InfoText},
                        {"Dropped On", 36, -1, InfoText},
                        {"Comment", 9, -1, InfoText}});
  RegisterObjectType(
    987, TDefs().Add(Handle, {3}).Add(Text, {4, 9, 11, 12, 13}).Add(Bool, {6, 7, 8}).Add(HandleList, {14}), {},
    {{"Secure", 6, -1, InfoBool},
     {"Recursive", 7, -1, InfoBool},
     {"Created On", 9, -1, InfoText},
     {"Owner", 11, -1, InfoText},
     {"Comment", 13, -1, InfoText}});
  RegisterObjectType(904,
                     TDefs()
                       .Add(Text, {3, 7, 9, 11, 12, DbProp::FormattedType})
                       .Add(Int32, {4, 5, 8, 14, 15, 16})
                       .Add(Bool, {6, 10, 13}),
                     {},
                     {{"Type", 3, -1, InfoText},
                      {"Not Null", 6, -1, InfoBool},
                      {"Default", 9, -1, InfoText},
                      {"Virtual", 10, -1, InfoBool},
                      {"Comment", 7, -1, InfoText}});
  RegisterObjectType(531, TDefs().Add(Bool, {3}));
}

void RegisterDocumentAndKeyValueTypes()
{
  RegisterMongoDbCollectionType();
  RegisterObjectType(MongoDbType::Database,
                     TDefs()
                       .Add(Bool, {MongoDbProp::DatabaseIsVirtual, MongoDbProp::DatabaseIsSystemItem})
                       .Children(MongoDbProp::DatabaseCollections, MongoDbType::Collection)
                       .Add(HandleList, {MongoDbProp::DatabaseIndexes, MongoDbProp::DatabaseViews}),
                     {TAncestorKind::Schema});
  RegisterObjectType(530, TDefs().Add(Int32, {3}));
  RegisterObjectType(898,
                     TDefs()
                       .Add(Text, {3, 7, 8, 11, 12, 13, 14, 15, 16, 17, 19, 20})
                       .Add(Bool, {5, 6, 9, 10, 18, 22})
                       .Add(Int32, {21})
                       .Add(Handle, {4, 23, 24}),
                     {}, {{"Required", 5, -1, InfoBool}, {"Comment", 7, -1, InfoText}});
  RegisterObjectType(
    983, TDefs().Add(Handle, {3, 7}).Add(Text, {4, 8, 10, 13, 14}).Add(Int32, {9, 11, 12, 15, 16}).Add(HandleList, {5}),
    {}, {{"View On", 4, -1, InfoText}});
  RegisterObjectType(RedisType::Database,
                     TDefs()
                       .Add(UInt64, {RedisProp::Keys, RedisProp::Expires, RedisProp::AvgTTL})
                       .Add(Bool, {RedisProp::IsSystemItem})
                       .Add(HandleList, {RedisProp::DataViews}),
                     {TAncestorKind::Schema},
                     {{"Keys", RedisProp::Keys, -1, InfoUInt64},
                      {"Expires", RedisProp::Expires, -1, InfoUInt64},
                      {"Average TTL", RedisProp::AvgTTL, -1, InfoUInt64}});
  using namespace RedisDataViewProp;
  RegisterObjectType(RedisType::DataView,
                     TDefs()
                       .Add(Handle, {VirtualGroup, Profile})
                       .Add(Text, {CreateTime, ModifyTime, Path})
                       .Add(UInt64, {Keys, Expires, AvgTTL}),
                     {},
                     {{"Create Time", CreateTime, -1, InfoText},
                      {"Modify Time", ModifyTime, -1, InfoText},
                      {"Path", Path, -1, InfoText}});
}

} // namespace

void RegisterOtherKindObjectTypes()
{
  RegisterOracleTypes();
  RegisterSqlServerTypes();
  RegisterDamengTypes();
  RegisterSnowflakeTypes();
  RegisterDocumentAndKeyValueTypes();
  RegisterOdbcObjectTypes();
}

} // namespace Engine
