// What the wrappers of Oracle, SQL Server, Dameng, Snowflake, MongoDB and Redis objects show of
// the values their objects hold: information lines, detail columns, names, images, renaming and
// the sort orders of their lists. The objects are built in the engine's store as the core library
// would hold them; no server of these kinds is reached.
#include "KindWrappersTest.h"
#include "model/CMDbObjects_DAMENG.h"
#include "model/CMDbObjects_MONGODB_REDIS.h"
#include "model/CMDbObjects_MSSQL.h"
#include "model/CMDbObjects_ORA.h"
#include "model/CMDbObjects_SNOWFLAKE.h"
#include "model/CMObjectType.h"
#include "support/QtPrinters.h"

#include "sql/EngineDbObjects.h"
#include "WrapperInfoLines.h"

using namespace Qt::StringLiterals;
using namespace ChartsTest;

namespace {

using TWrite = std::function<void(TCMObject&)>;

// Writes each flag of the list as true.
TWrite Flags(std::vector<int32_t> numbers)
{
  // The list is captured by value, because the parameter is gone by the time the writer runs. An
  // empty list writes nothing, which leaves the object's flags as they were.
  return [numbers](TCMObject& object) {
    for (const int32_t number : numbers)
      object.writeBool(number, true, -1);
  };
}

} // namespace

// Adds nothing to its base. It gives the tests below a suite name of their own.
class CMDbObjectsOtherKindsTest : public TKindWrappersTest {};

TEST_F(CMDbObjectsOtherKindsTest, RedisDatabasesShowTheirAverageTimeToLiveInTheLargestWholeUnit)
{
  struct TCase {
    uint64_t Milliseconds;
    const char* Text;
  };
  // The larger unit takes over once it reaches two. 3,600,000 ms is 3,600 s or 60 minutes, and one
  // hour is too few, so minutes stay; 7,200,000 ms is 120 minutes and becomes 2 hrs; 259,200,000
  // ms is 72 hours and becomes 3 days. 119,500 ms is 119.5 s, which rounds to the even 120 and so
  // reads as 2 mins, while 118,500 ms rounds down to the even 118. Zero gives no text. The
  // milliseconds in parentheses stay exact.
  const TCase cases[] = {
    {0, ""},
    {90'000, "90 s (90,000)"},
    {3'600'000, "60 mins (3,600,000)"},
    {7'200'000, "2 hrs (7,200,000)"},
    {259'200'000, "3 days (259,200,000)"},
    // Whole seconds first, halves to even: the unit changes only at 120 s.
    {119'400, "119 s (119,400)"},
    {118'500, "118 s (118,500)"},
    {119'500, "2 mins (119,500)"},
    {119'600, "2 mins (119,600)"},
    {2'500, "2 s (2,500)"},
    {3'500, "4 s (3,500)"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Milliseconds);
    EXPECT_EQ(RedisAverageTTLText(test.Milliseconds), QString::fromLatin1(test.Text));
  }
  // The same text on the database's information line, beside its key counts.
  TCMSchema_REDIS* database = Made<TCMSchema_REDIS>(TCMObjectType::Schema_REDIS, [](TCMObject& schema) {
    schema.writeString(0, u"db0"_s, -1);
    // 1500 is large enough to need a thousands separator, so the Keys line below also checks the
    // grouping: 1,500.
    schema.writeUInt64(Engine::RedisProp::Keys, 1500, -1);
    schema.writeUInt64(Engine::RedisProp::Expires, 3, -1);
    schema.writeUInt64(Engine::RedisProp::AvgTTL, 3'600'000, -1);
  });
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(InfoLineValue(*database, u"Average TTL"_s), u"60 mins (3,600,000)"_s);
  EXPECT_EQ(InfoLineValue(*database, u"Keys"_s), u"1,500"_s);
  EXPECT_EQ(InfoLineValue(*database, u"Expires"_s), u"3"_s);
  // The schema wrapper calls itself a database here, so the type's text cannot be derived from the
  // class name.
  EXPECT_EQ(database->GetObjectTypeString(), u"Database"_s);
}

TEST_F(CMDbObjectsOtherKindsTest, RedisDataViewsSortByTheirTimesAndRenameOnlyWithAProfile)
{
  // Property 9 takes a handle, and whether it is 0 is the difference the rename and image checks
  // rest on: 0 gives no renaming and TABLE_64, this handle gives renaming and DATA_PROFILE_64.
  const TDeverirHandle profile = NewObject(int32_t(TCMObjectType::Table_REDIS));
  const auto view = [&](const char* name, const char* modified, TDeverirHandle withProfile) {
    return Made<TCMTable_REDIS>(TCMObjectType::Table_REDIS, [=](TCMObject& table) {
      table.writeString(1, QString::fromLatin1(name), -1);
      // The time is written as text with year, month and day in that order, so the order of the
      // texts is also the order of the times.
      table.writeString(6, QString::fromLatin1(modified), -1);
      table.writeObject(9, withProfile, -1);
    });
  };
  TCMTable_REDIS* older = view("Sessions", "2024-01-05 10:00:00", 0);
  TCMTable_REDIS* newer = view("Carts", "2024-03-01 08:30:00", profile);
  ASSERT_TRUE(older && newer);
  // The name is property 1 here.
  EXPECT_EQ(older->FName_Cache, u"Sessions"_s);
  // Both directions are compared, because a sort needs the sign to turn when the two sides are
  // swapped.
  EXPECT_LT(older->compareWith(newer, loTableUpdateTimeREDIS), 0);
  EXPECT_GT(newer->compareWith(older, loTableUpdateTimeREDIS), 0);
  EXPECT_EQ(older->getDetailViewValue(loTableUpdateTimeREDIS), u"2024-01-05 10:00:00"_s);
  EXPECT_FALSE(older->GetCanRename());
  EXPECT_EQ(older->GetImage64Str(), u"TABLE_64"_s);
  EXPECT_TRUE(newer->GetCanRename());
  EXPECT_EQ(newer->GetImage64Str(), u"DATA_PROFILE_64"_s);
}

TEST_F(CMDbObjectsOtherKindsTest, RedisDataViewsSortByTheNameOfTheirGroup)
{
  // A group is itself an object of the data view type, so this one helper makes the groups and
  // their members alike.
  const auto view = [&](const char* name) {
    return Made<TCMTable_REDIS>(TCMObjectType::Table_REDIS,
                                [=](TCMObject& table) { table.writeString(1, QString::fromLatin1(name), -1); });
  };
  // The names are chosen so that the two orders disagree: Carts comes before Sessions, but its
  // group Beta comes after Alpha. A comparison by the views' own names would fail the checks
  // below.
  TCMTable_REDIS* alpha = view("Alpha");
  TCMTable_REDIS* beta = view("Beta");
  TCMTable_REDIS* inBeta = view("Carts");
  TCMTable_REDIS* inAlpha = view("Sessions");
  TCMTable_REDIS* loose = view("Tokens");
  ASSERT_TRUE(alpha && beta && inBeta && inAlpha && loose);
  // The group is set straight into the wrapper's cache as the handle of another view, not written
  // as a property. This has to happen after the wrappers are made, since both handles must exist
  // first.
  inBeta->FVirtualGroupHandle_Cache = beta->FCCHandle;
  inAlpha->FVirtualGroupHandle_Cache = alpha->FCCHandle;
  EXPECT_EQ(inBeta->getDetailViewValue(loTableGroupREDIS), u"Beta"_s);
  // A view whose group handle was not set shows an empty group, and the comparison below puts it
  // before a view of Alpha.
  EXPECT_EQ(loose->getDetailViewValue(loTableGroupREDIS), QString());
  // By the group's name, not by the view's own.
  EXPECT_GT(inBeta->compareWith(inAlpha, loTableGroupREDIS), 0);
  EXPECT_LT(inAlpha->compareWith(inBeta, loTableGroupREDIS), 0);
  EXPECT_LT(loose->compareWith(inAlpha, loTableGroupREDIS), 0) << "no group sorts first";
  EXPECT_EQ(inAlpha->compareWith(inAlpha, loTableGroupREDIS), 0);
}

TEST_F(CMDbObjectsOtherKindsTest, SqlServerDatabasesNameTheirStateAccessAndReadOnlyMarkers)
{
  struct TCase {
    int32_t State;
    int32_t Access;
    bool ReadOnly;
    const char* Name;
  };
  // The markers stand in one pair of parentheses, state first, then access, then read only, joined
  // by commas. Online and multi user are the normal values and add nothing, so the first case
  // stays plain Sales. Restoring is a state of its own, yet it adds no marker either.
  const TCase cases[] = {
    {CatalogStateOnline_MSSQL, CatalogUserAccessMultiUser_MSSQL, false, "Sales"},
    {CatalogStateOffline_MSSQL, CatalogUserAccessMultiUser_MSSQL, true, "Sales (Offline, Read Only)"},
    {CatalogStateOnline_MSSQL, CatalogUserAccessSingleUser_MSSQL, true, "Sales (Single User, Read Only)"},
    {CatalogStateEmergency_MSSQL, CatalogUserAccessRestrictedUser_MSSQL, false, "Sales (Emergency, Restricted User)"},
    {CatalogStateRestoring_MSSQL, CatalogUserAccessMultiUser_MSSQL, false, "Sales"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TCMCatalog_MSSQL* database = Made<TCMCatalog_MSSQL>(TCMObjectType::Catalog_MSSQL, [&](TCMObject& catalog) {
      // The name is property 2 for this kind, while the state is 23, the access 24 and the
      // read-only flag 22. The display name is put together from these four.
      catalog.writeString(2, u"Sales"_s, -1);
      catalog.writeInt(23, test.State, -1);
      catalog.writeInt(24, test.Access, -1);
      catalog.writeBool(22, test.ReadOnly, -1);
    });
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->FDisplayName_Cache, QString::fromLatin1(test.Name));
  }
}

TEST_F(CMDbObjectsOtherKindsTest, TriggerEventsReadAsEachKindWritesThem)
{
  struct TCase {
    TCMObjectType Type;
    std::vector<int32_t> Events;
    const char* Text;
  };
  // Oracle numbers delete 10, insert 11, update 12; SQL Server insert 17, update 18, delete 19;
  // Dameng delete 10, insert 11, update 12.
  const TCase cases[] = {
    {TCMObjectType::Trigger_ORA, {}, ""},
    {TCMObjectType::Trigger_ORA, {10, 12}, "DELETE OR UPDATE"},
    {TCMObjectType::Trigger_ORA, {11}, "INSERT"},
    {TCMObjectType::Trigger_MSSQL, {}, ""},
    {TCMObjectType::Trigger_MSSQL, {17, 18}, "INSERT OR UPDATE"},
    {TCMObjectType::Trigger_MSSQL, {17, 18, 19}, "INSERT OR UPDATE OR DELETE"},
    {TCMObjectType::Trigger_DAMENG, {}, "NONE"},
    {TCMObjectType::Trigger_DAMENG, {10, 12}, "DELETE,UPDATE"},
    {TCMObjectType::Trigger_DAMENG, {10, 11, 12}, "DELETE,INSERT,UPDATE"},
  };
  // The separator belongs to the kind: Oracle and SQL Server join with OR between spaces, Dameng
  // with a bare comma. With no event set, Dameng shows the word NONE while the other two show
  // nothing.
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::to_string(int32_t(test.Type)) + " " + test.Text);
    // The three trigger kinds are read through their common base, which is enough for the
    // information lines.
    TCMBase* trigger = Made<TCMBase>(test.Type, Flags(test.Events));
    ASSERT_NE(trigger, nullptr);
    const QString line = InfoLineValue(*trigger, u"Events"_s);
    // An information line without a value reads as two hyphens, so that is turned back into an
    // empty text before comparing. Dameng's NONE is a real value and passes through unchanged.
    EXPECT_EQ(line == u"--"_s ? QString() : line, QString::fromLatin1(test.Text));
  }
}

TEST_F(CMDbObjectsOtherKindsTest, TriggerTargetsAndFireTimesFollowTheTriggerType)
{
  struct TCase {
    int32_t Type;
    const char* Target;
  };
  // The owner and the table name are written in every case, so the type alone decides how much of
  // them is shown: both for a table or view trigger, the owner for a schema trigger, neither for a
  // database trigger.
  const TCase cases[] = {
    {TriggerTypeTable_ORA, "HR.EMPLOYEES"},
    {TriggerTypeView_ORA, "HR.EMPLOYEES"},
    {TriggerTypeSchema_ORA, "HR"},
    {TriggerTypeDatabase_ORA, ""},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Target);
    // Captures the case by reference, which holds because the writer is used within the same turn
    // of the loop. It serves the Oracle trigger alone, since it writes the type to property 7.
    const TWrite write = [&](TCMObject& trigger) {
      trigger.writeInt(7, test.Type, -1);
      trigger.writeString(14, u"HR"_s, -1);
      trigger.writeString(15, u"EMPLOYEES"_s, -1);
    };
    TCMTrigger_ORA* oracle = Made<TCMTrigger_ORA>(TCMObjectType::Trigger_ORA, write);
    ASSERT_NE(oracle, nullptr);
    EXPECT_EQ(oracle->getDetailViewValue(loTriggerTargetORA), QString::fromLatin1(test.Target));
    // Dameng numbers its type 5; the same four types give the same targets.
    TCMTrigger_DAMENG* dameng = Made<TCMTrigger_DAMENG>(TCMObjectType::Trigger_DAMENG, [&](TCMObject& trigger) {
      trigger.writeInt(5, test.Type, -1);
      trigger.writeString(14, u"HR"_s, -1);
      trigger.writeString(15, u"EMPLOYEES"_s, -1);
    });
    ASSERT_NE(dameng, nullptr);
    EXPECT_EQ(dameng->getDetailViewValue(loTriggerTargetDAMENG), QString::fromLatin1(test.Target));
  }
  // A trigger that fires at no stated time shows no fire time and sorts with its like.
  TCMTrigger_DAMENG* first = Made<TCMTrigger_DAMENG>(TCMObjectType::Trigger_DAMENG, [](TCMObject&) {});
  TCMTrigger_DAMENG* second = Made<TCMTrigger_DAMENG>(TCMObjectType::Trigger_DAMENG, [](TCMObject&) {});
  ASSERT_TRUE(first && second);
  // No property was written to these two, so the fire time is empty on both sides and the
  // comparison has to give 0 and not an arbitrary order.
  EXPECT_EQ(first->getDetailViewValue(loTriggerFireTimeDAMENG), QString());
  EXPECT_EQ(first->compareWith(second, loTriggerFireTimeDAMENG), 0);
  EXPECT_FALSE(first->GetCanRename());
}

TEST_F(CMDbObjectsOtherKindsTest, OracleTablesShowStatusRowMovementAndStorageAndSortNaturally)
{
  // The storage values live in an object of their own, and the table refers to it by handle in
  // property 20. The second table below gets 0 there instead.
  const TDeverirHandle storage = NewObject(int32_t(TCMObjectType::PhysicalAttributes_ORA));
  Write(storage, [](TCMObject& attributes) {
    attributes.writeInt(2, 10, -1);
    attributes.writeInt64(7, 65536, -1);
    attributes.writeString(23, u"KEEP"_s, -1);
  });
  const auto table = [&](int32_t status, int64_t rows, TDeverirHandle attributes) {
    return Made<TCMTable_ORA>(TCMObjectType::Table_ORA, [=](TCMObject& t) {
      t.writeInt(13, status, -1);
      t.writeInt64(23, rows, -1);
      t.writeInt(47, OracleTriStateBoolNo, -1);
      // Five thousand million does not fit in 32 bits, whose unsigned maximum is 4,294,967,295, so
      // the line shows whether the value stays 64 bits wide all the way. It is shown without
      // thousands separators, unlike the Redis key count.
      t.writeInt64(27, 5'000'000'000, -1);
      t.writeObject(20, attributes, -1);
    });
  };
  // The row counts 9 and 10 are picked because a character by character comparison would put 10
  // first.
  TCMTable_ORA* valid = table(OracleStatusValid, 9, storage);
  TCMTable_ORA* invalid = table(OracleStatusInvalid, 10, 0);
  ASSERT_TRUE(valid && invalid);
  EXPECT_EQ(valid->GetImageIndex(), 455);
  EXPECT_EQ(valid->GetImage64OverlayStr(), QString());
  // An invalid table differs in two ways: it has another image index, and it has an overlay where
  // the valid one has none.
  EXPECT_EQ(invalid->GetImageIndex(), 461);
  EXPECT_EQ(invalid->GetImage64OverlayStr(), u"ERROR_OVERLAY_64"_s);
  EXPECT_EQ(InfoLineValue(*valid, u"Status"_s), u"Valid"_s);
  EXPECT_EQ(InfoLineValue(*valid, u"Row Movement"_s), u"Disabled"_s);
  EXPECT_EQ(valid->getDetailViewValue(loTableRowMovementORA), u"Disabled"_s);
  EXPECT_EQ(InfoLineValue(*valid, u"Chained Rows"_s), u"5000000000"_s);
  // The storage clause's lines come from its own object; a table without one shows them empty.
  EXPECT_EQ(InfoLineValue(*valid, u"PCT Free"_s), u"10"_s);
  EXPECT_EQ(InfoLineValue(*valid, u"Buffer Pool"_s), u"KEEP"_s);
  EXPECT_EQ(InfoLineValue(*invalid, u"PCT Free"_s), u"--"_s);
  // Row counts as texts in natural order: 9 before 10.
  EXPECT_LT(valid->compareWith(invalid, loTableRowsORA), 0);
  // This state outranks the status: the same invalid table goes from image 461 to 496 and gives no
  // information lines. It is set after the status checks on this table, which would no longer hold
  // afterwards.
  invalid->FForwardCompatibleState = JsonForwardCompatibleStateUnknown;
  EXPECT_EQ(invalid->GetImageIndex(), 496);
  TCMInfoLines none;
  invalid->getObjectInfo(none);
  EXPECT_TRUE(none.isEmpty());
  // Another kind's table never sorts against an Oracle one.
  TCMTable_DAMENG* other = Made<TCMTable_DAMENG>(TCMObjectType::Table_DAMENG, [](TCMObject&) {});
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(valid->compareWith(other, loTableRowsORA), 0);
}

TEST_F(CMDbObjectsOtherKindsTest, OracleViewsRenameOnlyInTheUsersOwnSchema)
{
  struct TCase {
    bool OwnSchema;
    bool Registered;
    bool CanRename;
  };
  // The third case is the telling one. The store says that the schema is the user's own, but no
  // wrapper of the schema has been fetched, and the view still refuses to be renamed. The flag in
  // the store is therefore not enough by itself.
  const TCase cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.OwnSchema) + std::to_string(test.Registered));
    const TDeverirHandle schema = NewObject(int32_t(TCMObjectType::Schema_ORA));
    // Written before the wrapper fetches below, so that the fetch finds the flag.
    Write(schema, [&](TCMObject& s) { s.writeBool(12, test.OwnSchema, -1); });
    if (test.Registered) {
      TCMBase* wrapper = ObtainCMBase(schema, true);
      ASSERT_NE(wrapper, nullptr);
      // The read access covers the fetch and ends with this block, before the view is made.
      const TCMReadAccess access(*wrapper);
      wrapper->fetchProperties();
    }
    // The schema is handed over as the view's parent, which is how the view gets to the flag that
    // decides on renaming.
    TCMView_ORA* view = Made<TCMView_ORA>(TCMObjectType::View_ORA, [](TCMObject&) {}, schema);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCanRename(), test.CanRename);
  }
}

TEST_F(CMDbObjectsOtherKindsTest, ColumnsShowNotNullAndDefaultsByKind)
{
  struct TCase {
    TCMObjectType Type;
    int32_t Nullable, DefaultValue, DefaultType; // property numbers
    int32_t NullableValue;                       // Boolean or three-state
    const char* Line;                            // the nullability line's name
    const char* Shown;
  };
  // The Boolean kinds store whether the column takes NULL but show the opposite: 0 reads as Not
  // Null Yes, and 1 reads as No. Snowflake swaps the two default properties, with the value in 9
  // and its type in 8. For SQL Server the unset state counts as allowing NULL, so it reads the
  // same as Yes.
  const TCase cases[] = {
    {TCMObjectType::TableField_ORA, 6, 8, 9, 0, "Not Null", "Yes"},
    {TCMObjectType::TableField_ORA, 6, 8, 9, 1, "Not Null", "No"},
    {TCMObjectType::TableField_DAMENG, 6, 8, 9, 0, "Not Null", "Yes"},
    {TCMObjectType::TableField_SNOWFLAKE, 6, 9, 8, 0, "Not Null", "Yes"},
    // SQL Server's line says whether the column takes NULL, from its own three-state value.
    {TCMObjectType::TableField_MSSQL, 6, 12, 13, SQLServerTriStateBoolDefault, "Allow Null", "Yes"},
    {TCMObjectType::TableField_MSSQL, 6, 12, 13, SQLServerTriStateBoolYes, "Allow Null", "Yes"},
    {TCMObjectType::TableField_MSSQL, 6, 12, 13, SQLServerTriStateBoolNo, "Allow Null", "No"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::to_string(int32_t(test.Type)) + " " + std::to_string(test.NullableValue));
    // SQL Server's nullability has three states and is written as an integer; the other kinds take
    // a Boolean under the same property number.
    const bool triState = test.Type == TCMObjectType::TableField_MSSQL;
    TCMTableField* field = Made<TCMTableField>(test.Type, [&](TCMObject& f) {
      if (triState)
        f.writeInt(test.Nullable, test.NullableValue, -1);
      else
        f.writeBool(test.Nullable, test.NullableValue != 0, -1);
      // The default's type wins over its text. With the type set to empty, the line reads (Empty
      // String), even though a text is stored next to it.
      f.writeInt(test.DefaultType, FieldDefaultEmpty, -1);
      f.writeString(test.DefaultValue, u"ignored"_s, -1);
    });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(InfoLineValue(*field, QString::fromLatin1(test.Line)), QString::fromLatin1(test.Shown));
    EXPECT_EQ(InfoLineValue(*field, u"Default"_s), u"(Empty String)"_s);
  }
}

TEST_F(CMDbObjectsOtherKindsTest, SqlServerTriggersSortByDefinitionTypeExecuteAsAndSchema)
{
  // Takes the parent as a handle because the schema column and the Schema line show the parent's
  // name. A parent of 0 makes a trigger outside any schema.
  const auto trigger = [&](int32_t definitionType, int32_t executeAs, const char* user, TDeverirHandle parent) {
    return Made<TCMTrigger_MSSQL>(
      TCMObjectType::Trigger_MSSQL,
      [=](TCMObject& t) {
        // The definition type is property 8, the execution mode 6 and its user 7. Property 11 is
        // the creation time; the modification time is left unwritten on purpose for the checks at
        // the end.
        t.writeInt(8, definitionType, -1);
        t.writeInt(6, executeAs, -1);
        t.writeString(7, QString::fromLatin1(user), -1);
        t.writeString(11, u"2024-05-01 12:00:00"_s, -1);
      },
      parent);
  };
  const auto schema = [&](const char* name) {
    const TDeverirHandle handle = NewObject(int32_t(TCMObjectType::Schema_MSSQL));
    Write(handle, [=](TCMObject& s) { s.writeString(0, QString::fromLatin1(name), -1); });
    return handle;
  };
  // The two triggers are set against each other. By definition type sales comes before audit, but
  // by user zoe comes after amy, and by schema sales comes after audit. A comparison that looked
  // at the wrong column would therefore get the wrong sign.
  TCMTrigger_MSSQL* sales = trigger(TriggerDefinitionTypeSQLStatements_MSSQL, TriggerExecuteAsCustomUser_MSSQL,
                                    "zoe", schema("sales"));
  TCMTrigger_MSSQL* audit = trigger(TriggerDefinitionTypeAssemblyMethod_MSSQL, TriggerExecuteAsCustomUser_MSSQL,
                                    "amy", schema("audit"));
  TCMTrigger_MSSQL* unset = trigger(TriggerDefinitionTypeSQLStatements_MSSQL, TriggerExecuteAsNone_MSSQL, "", 0);
  ASSERT_TRUE(sales && audit && unset);
  EXPECT_LT(sales->compareWith(audit, loTriggerDefinitionTypeMSSQL), 0);
  // One mode: the users decide.
  EXPECT_GT(sales->compareWith(audit, loTriggerExecuteAsMSSQL), 0);
  // With different modes the mode decides before the user is looked at, and a trigger without one
  // sorts before a trigger with a custom user.
  EXPECT_LT(unset->compareWith(audit, loTriggerExecuteAsMSSQL), 0);
  // The schema column sorts by the schemas' names.
  EXPECT_EQ(sales->getDetailViewValue(loTriggerTableSchemaMSSQL), u"sales"_s);
  EXPECT_GT(sales->compareWith(audit, loTriggerTableSchemaMSSQL), 0);
  EXPECT_EQ(InfoLineValue(*sales, u"Schema"_s), u"sales"_s);
  // For a custom user the line shows the user's name and not the name of the mode.
  EXPECT_EQ(InfoLineValue(*sales, u"Execute As"_s), u"zoe"_s);
  // An unwritten time reads as two hyphens on the information line but as an empty text in the
  // detail column.
  EXPECT_EQ(InfoLineValue(*unset, u"Modify Time"_s), u"--"_s);
  EXPECT_EQ(unset->getDetailViewValue(loTriggerModifyTimeMSSQL), QString());
  EXPECT_EQ(sales->getDetailViewValue(loTriggerCreateTimeMSSQL), u"2024-05-01 12:00:00"_s);
}

TEST_F(CMDbObjectsOtherKindsTest, SqlServerTablesShowSizesInBytesAndKilobytes)
{
  TCMTable_MSSQL* table = Made<TCMTable_MSSQL>(TCMObjectType::Table_MSSQL, [](TCMObject& t) {
    t.writeInt64(22, 2048, -1);
    // 1,048,576 bytes are exactly 1024 KB. The detail column keeps to kilobytes and does not move
    // on to 1 MB, while the Data Length line picks a unit and adds the exact bytes: 2048 becomes
    // 2.00 KB (2,048).
    t.writeInt64(27, 1'048'576, -1);
    t.writeInt(17, 12, -1);
    t.writeString(14, u"2024-02-03 04:05:06"_s, -1);
    t.writeString(15, u"2024-03-04 05:06:07"_s, -1);
  });
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(InfoLineValue(*table, u"Data Length"_s), u"2.00 KB (2,048)"_s);
  EXPECT_EQ(table->getDetailViewValue(loTableReservedSpaceMSSQL), u"1024 KB"_s);
  EXPECT_EQ(InfoLineValue(*table, u"Create Time"_s), u"2024-02-03 04:05:06"_s);
  EXPECT_EQ(InfoLineValue(*table, u"Modify Time"_s), u"2024-03-04 05:06:07"_s);
  EXPECT_EQ(table->getDetailViewValue(loTableRowsMSSQL), u"12"_s);
}

TEST_F(CMDbObjectsOtherKindsTest, DroppedSnowflakeTablesSortLastAndCannotBeRenamed)
{
  // The type is a parameter because hybrid tables share the wrapper class of ordinary ones and
  // differ in the object's type alone.
  const auto table = [&](TCMObjectType type, const char* name, bool dropped) {
    return Made<TCMTable_SNOWFLAKE>(type, [=](TCMObject& t) {
      t.writeString(0, QString::fromLatin1(name), -1);
      t.writeBool(35, dropped, -1);
      t.writeUInt64(26, 40, -1);
      t.writeString(22, QString::fromLatin1(name), -1);
    });
  };
  TCMTable_SNOWFLAKE* gone = table(TCMObjectType::Table_SNOWFLAKE, "B", true);
  TCMTable_SNOWFLAKE* live = table(TCMObjectType::Table_SNOWFLAKE, "C", false);
  TCMTable_SNOWFLAKE* hybrid = table(TCMObjectType::TableHybrid_SNOWFLAKE, "A", false);
  ASSERT_TRUE(gone && live && hybrid);
  // By name B would come before C, so the positive sign shows that being dropped decides, even
  // when no column is chosen.
  EXPECT_GT(gone->compareWith(live, loNone), 0);
  EXPECT_LT(live->compareWith(gone, loNone), 0);
  // Two tables that are not dropped compare as equal here, although their names and types differ.
  // Their names have to be ordered elsewhere.
  EXPECT_EQ(live->compareWith(hybrid, loNone), 0);
  EXPECT_LT(hybrid->compareWith(gone, loTableRetentionTimeSNOWFLAKE), 0);
  EXPECT_EQ(gone->GetImageIndex(), 460);
  EXPECT_EQ(gone->GetImage64Str(), u"TABLE_DROPPED_64"_s);
  EXPECT_FALSE(gone->GetCanRename());
  // Both objects have the same type number, yet they do not count as the same type, because one of
  // them is dropped.
  EXPECT_FALSE(gone->typeEquals(live));
  EXPECT_TRUE(live->GetCanRename());
  EXPECT_EQ(live->GetImageIndex(), 455);
  EXPECT_EQ(hybrid->GetObjectTypeString(), u"Hybrid Table"_s);
  EXPECT_EQ(hybrid->getDetailViewValue(loTableTypeSNOWFLAKE), u"Hybrid"_s);
  EXPECT_EQ(InfoLineValue(*live, u"Search Optimization Progress"_s), u"40%"_s);
}

TEST_F(CMDbObjectsOtherKindsTest, SnowflakeDatabasesSayWhetherTheyArePrimaryAndRefillTheirAccountLists)
{
  // The handle is kept because the same object is written and fetched twice through one wrapper.
  const TDeverirHandle handle = NewObject(int32_t(TCMObjectType::Catalog_SNOWFLAKE));
  Write(handle, [](TCMObject& catalog) {
    catalog.writeBool(9, true, -1);
    catalog.writeInt(8, CatalogTypeApplicationPackage_SNOWFLAKE, -1);
    catalog.insertString(10, u"ACME.PROD"_s, -1);
  });
  auto* database = dynamic_cast<TCMCatalog_SNOWFLAKE*>(ObtainCMBase(handle, true));
  ASSERT_NE(database, nullptr);
  // The read access lasts for one fetch and is gone when the lambda returns, so none is held while
  // the object is written again.
  const auto fetch = [&] {
    const TCMReadAccess access(*database);
    database->fetchProperties();
  };
  fetch();
  EXPECT_EQ(InfoLineValue(*database, u"Replication"_s), u"Primary"_s);
  EXPECT_EQ(InfoLineValue(*database, u"Type"_s), u"Application Package"_s);
  EXPECT_EQ(database->FReplicationAllowedAccountNames_Cache, QStringList{u"ACME.PROD"_s});
  Write(handle, [](TCMObject& catalog) {
    catalog.writeBool(9, false, -1);
    catalog.removeAllStrings(10);
  });
  // The second fetch has to replace what the first one cached. If it merely added to the list,
  // ACME.PROD would still be there after the store's list was emptied.
  fetch();
  EXPECT_EQ(InfoLineValue(*database, u"Replication"_s), u"Secondary"_s);
  EXPECT_TRUE(database->FReplicationAllowedAccountNames_Cache.isEmpty());
}

TEST_F(CMDbObjectsOtherKindsTest, DamengTablesNeverAnalysedShowNoRowsYetSortByThem)
{
  const auto table = [&](int64_t rows, const char* analysed) {
    return Made<TCMTable_DAMENG>(TCMObjectType::Table_DAMENG, [=](TCMObject& t) {
      t.writeInt64(23, rows, -1);
      t.writeInt64(24, 7, -1);
      t.writeString(37, QString::fromLatin1(analysed), -1);
    });
  };
  // The table without an analysis time gets the larger row count, 500 against 20. Its count is
  // hidden on the line and in the column, but the comparison still uses it, so it sorts after the
  // table that shows 20.
  TCMTable_DAMENG* fresh = table(500, "");
  TCMTable_DAMENG* analysed = table(20, "2024-04-01 00:00:00");
  ASSERT_TRUE(fresh && analysed);
  EXPECT_EQ(InfoLineValue(*fresh, u"Rows"_s), u"--"_s);
  EXPECT_EQ(InfoLineValue(*fresh, u"Blocks"_s), u"--"_s);
  EXPECT_EQ(fresh->getDetailViewValue(loTableRowsDAMENG), QString());
  EXPECT_EQ(InfoLineValue(*analysed, u"Rows"_s), u"20"_s);
  EXPECT_EQ(analysed->getDetailViewValue(loTableRowsDAMENG), u"20"_s);
  EXPECT_GT(fresh->compareWith(analysed, loTableRowsDAMENG), 0);

  // The pairs are spelled out because the loop's list needs one element type to deduce. Of the
  // three constraints just the read-only one reads as Yes; a local check option restricts writes
  // but does not make the view read only.
  for (const auto& [constraint, shown] :
       {std::pair{ViewConstraintTypeWithReadOnly_DAMENG, "Yes"}, std::pair{ViewConstraintTypeNone_DAMENG, "No"},
        std::pair{ViewConstraintTypeWithLocalCheckOption_DAMENG, "No"}}) {
    TCMView_DAMENG* view = Made<TCMView_DAMENG>(TCMObjectType::View_DAMENG,
                                                [c = constraint](TCMObject& v) { v.writeInt(9, c, -1); });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(InfoLineValue(*view, u"Read Only"_s), QString::fromLatin1(shown));
    EXPECT_TRUE(view->GetCanRename());
  }
}

TEST_F(CMDbObjectsOtherKindsTest, MongoDbViewsAndFieldsShowTheirSourceAndWhetherTheyAreRequired)
{
  TCMView_MONGODB* view = Made<TCMView_MONGODB>(
    TCMObjectType::View_MONGODB, [](TCMObject& v) { v.writeString(4, u"orders"_s, -1); });
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getDetailViewValue(loViewViewOnMONGODB), u"orders"_s);
  EXPECT_EQ(InfoLineValue(*view, u"View On"_s), u"orders"_s);
  // The property says whether the field may be null and the line says whether it is required, so
  // the answer is the reverse of the stored value.
  for (const bool nullable : {true, false}) {
    TCMTableField_MONGODB* field = Made<TCMTableField_MONGODB>(
      TCMObjectType::TableField_MONGODB, [=](TCMObject& f) { f.writeBool(5, nullable, -1); });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(InfoLineValue(*field, u"Required"_s), nullable ? u"No"_s : u"Yes"_s);
  }
}

// A MongoDB view keeps its collation and its pipeline's stages in order; a validator field its
// bounds, its array flag and its place among the fields.
TEST_F(CMDbObjectsOtherKindsTest, MongoDbViewsAndFieldsKeepWhatIsWrittenThroughTheirProperties)
{
  // The view's stages are given as handles, and the two fields also lend theirs as two distinct
  // values to tell the stages apart.
  TCMView_MONGODB* view = Made<TCMView_MONGODB>(TCMObjectType::View_MONGODB, [](TCMObject&) {});
  TCMTableField_MONGODB* parent = Made<TCMTableField_MONGODB>(TCMObjectType::TableField_MONGODB, [](TCMObject&) {});
  TCMTableField_MONGODB* field = Made<TCMTableField_MONGODB>(TCMObjectType::TableField_MONGODB, [](TCMObject&) {});
  ASSERT_TRUE(view && parent && field);
  {
    // The setters below run under read and write access to the view. The block ends it before the
    // same kind of access to the field is taken.
    const TCMReadWriteAccess access(*view);
    view->SetLocale(u"de"_s);
    view->SetCaseLevel(CollationCaseLevelOn_MONGODB);
    view->SetStrength(2);
    view->SetNormalization(CollationNormalizationOff_MONGODB);
    view->SetMaxVariable(u"punct"_s);
    // Stages go in at the index given: the second one in front of the first.
    view->setPipelineStageAtIndex(field->CCHandle(), -1);
    view->setPipelineStageAtIndex(parent->CCHandle(), 0);
    EXPECT_EQ(view->Locale(), u"de"_s);
    EXPECT_EQ(view->CaseLevel(), CollationCaseLevelOn_MONGODB);
    // The numeric ordering was not set, so it reads as its default value and is not affected by
    // the other collation settings. The pipeline handle further down reads as 0 for the same
    // reason.
    EXPECT_EQ(view->NumericOrdering(), CollationNumericOrderingDefault_MONGODB);
    EXPECT_EQ(view->Strength(), 2);
    EXPECT_EQ(view->Normalization(), CollationNormalizationOff_MONGODB);
    EXPECT_EQ(view->MaxVariable(), u"punct"_s);
    EXPECT_EQ(view->AggregationPipeline(), 0u);
    // The list was first [field] and then [parent, field], because index 0 pushed the earlier
    // stage back.
    ASSERT_EQ(view->PipelineStagesCount(), 2u);
    EXPECT_EQ(view->GetPipelineStage(0), parent->CCHandle());
    EXPECT_EQ(view->GetPipelineStage(1), field->CCHandle());
  }
  const TCMReadWriteAccess access(*field);
  field->SetIsArray(true);
  // Bounds and lengths are texts and not numbers, so a bound that was not set, such as the maximum
  // below, reads as empty and can be told from a bound of 0.
  field->SetMinimum(u"0"_s);
  field->SetMaxLength(u"64"_s);
  field->SetPattern(u"^[a-z]+$"_s);
  field->SetLevel(1);
  field->SetParentField(parent->CCHandle());
  EXPECT_TRUE(field->IsArray());
  EXPECT_FALSE(field->ExclusiveMinimum());
  EXPECT_EQ(field->Minimum(), u"0"_s);
  EXPECT_EQ(field->Maximum(), QString());
  EXPECT_EQ(field->MaxLength(), u"64"_s);
  EXPECT_EQ(field->Pattern(), u"^[a-z]+$"_s);
  EXPECT_EQ(field->Level(), 1);
  EXPECT_EQ(field->ParentField(), parent->CCHandle());
  EXPECT_EQ(field->UserDefinedType(), 0u);
}

// The parent field of a user-defined type is one value: the field's handle, or its UUID as text
// while no field stands for it; each write replaces the other reading.
TEST_F(CMDbObjectsOtherKindsTest, AMongoDbFieldNamesItsTypesParentByHandleOrByUuid)
{
  TCMTableField_MONGODB* parent = Made<TCMTableField_MONGODB>(TCMObjectType::TableField_MONGODB, [](TCMObject&) {});
  TCMTableField_MONGODB* field = Made<TCMTableField_MONGODB>(TCMObjectType::TableField_MONGODB, [](TCMObject&) {});
  ASSERT_TRUE(parent && field);
  const QString uuid = u"6f1c2e0a-54b7-4d0e-9a3e-2b8c1f7d9e41"_s;
  const TCMReadWriteAccess access(*field);
  EXPECT_EQ(field->UserDefinedTypeUUID(), QString());
  // First of three writes to the one value: UUID, then handle, then UUID again. This covers the
  // change in both directions, and after each write the other getter has to give its empty answer,
  // 0 or an empty text.
  field->SetUserDefinedTypeUUID(uuid);
  EXPECT_EQ(field->UserDefinedTypeUUID(), uuid);
  EXPECT_EQ(field->UserDefinedTypeParentField(), 0u);
  field->SetUserDefinedTypeParentField(parent->CCHandle());
  EXPECT_EQ(field->UserDefinedTypeParentField(), parent->CCHandle());
  EXPECT_EQ(field->UserDefinedTypeUUID(), QString());
  field->SetUserDefinedTypeUUID(uuid);
  EXPECT_EQ(field->UserDefinedTypeParentField(), 0u);
  EXPECT_EQ(field->UserDefinedTypeUUID(), uuid);
  // The other numbers of the field keep their one kind: a text does not replace a handle there.
  field->SetParentField(parent->CCHandle());
  // Goes around the typed setter, which takes a handle, and writes a text under the same property
  // number. The getter must still return the handle.
  field->writeString(TCMTableField_MONGODB::pnParentField, uuid, -1);
  EXPECT_EQ(field->ParentField(), parent->CCHandle());
}
