// Named objects and the wrapper registry against the real stand-in: names and caches, image and
// information hooks, one registered wrapper per handle (also under concurrency) and the wrapper
// retired when its handle comes to name another kind of object.
#include "ModelTestObjects.h"

#include "support/LocaleFixture.h"
#include "support/QtPrinters.h"

#include "core/Localization.h"

#include <gtest/gtest.h>

#include <barrier>
#include <map>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace ModelTest;

namespace {

class CMBaseTest : public TModelTest {};

TEST_F(CMBaseTest, ANewWrapperHoldsNothingYet)
{
  const TCMBase wrapper;
  EXPECT_EQ(wrapper.FCCHandle, 0u);
  EXPECT_TRUE(wrapper.FName_Cache.isEmpty());
  EXPECT_TRUE(wrapper.FDisplayName_Cache.isEmpty());
  EXPECT_EQ(wrapper.FVirtualGroupHandle_Cache, 0u);
  EXPECT_FALSE(wrapper.FIsCloudObject_Cache);
  EXPECT_EQ(wrapper.FCloudSyncStatus_Cache, CloudSyncStatusReady);
  EXPECT_FALSE(wrapper.FIsSystemItem_Cache);
  // -1 stands for "no such property". The plain base class has no numbers of its own; derived
  // classes bring theirs.
  for (const int32_t number :
       {wrapper.FNamePropertyIndex, wrapper.FOldNamePropertyIndex, wrapper.FDisplayNamePropertyIndex,
        wrapper.FVirtualGroupPropertyIndex, wrapper.FIsCloudObjectPropertyIndex, wrapper.FCloudSyncStatusPropertyIndex})
    EXPECT_EQ(number, -1);
  EXPECT_TRUE(wrapper.FResourceIconSubInfo);
}

TEST_F(CMBaseTest, FetchPropertiesFillsTheCaches)
{
  const TDeverirHandle group = NewObject(ttView);
  const TDeverirHandle handle = NewObject(ttTable);
  Write(handle, [group](TCMObject& o) {
    o.SetStringProperty(tpName, u"orders"_s);
    o.SetStringProperty(tpDisplayName, u"Orders"_s);
    // The group is stored as an object reference, and the cache below is expected to hold its
    // handle, not a wrapper.
    o.SetObjectProperty(tpVirtualGroup, group);
    o.SetBoolProperty(tpIsCloud, true);
    o.SetIntProperty(tpSyncStatus, CloudSyncStatusConflict);
  });
  TTestTable table;
  table.FCCHandle = handle;
  {
    // The fetch reads the core object, so it runs inside an access scope. The caches are plain
    // members and are compared after the scope has closed.
    const TCMReadAccess access(table);
    table.fetchProperties();
    // No old name was written, and an unwritten string property reads as empty.
    EXPECT_EQ(table.GetOldName(), QString());
  }
  EXPECT_EQ(table.FName_Cache, u"orders"_s);
  EXPECT_EQ(table.FDisplayName_Cache, u"Orders"_s);
  EXPECT_EQ(table.FVirtualGroupHandle_Cache, group);
  EXPECT_TRUE(table.FIsCloudObject_Cache);
  EXPECT_EQ(table.FCloudSyncStatus_Cache, CloudSyncStatusConflict);
  // The overlay combines two caches filled by the same fetch: the object is a cloud object and its
  // status is a conflict.
  EXPECT_EQ(table.GetImage64OverlayStr(), u"CONFLICT_64"_s);

  {
    // Changing the name takes a read-write scope, where the fetch above was content with a read
    // scope.
    const TCMReadWriteAccess access(table);
    table.SetName(u"invoices"_s);
    EXPECT_EQ(table.Name(), u"invoices"_s);
  }
}

TEST_F(CMBaseTest, TheDisplayNameFallsBackToTheName)
{
  const TDeverirHandle handle = NewObject(ttTable);
  Write(handle, [](TCMObject& o) { o.SetStringProperty(tpName, u"orders"_s); });
  TTestTable table;
  table.FCCHandle = handle;
  const TCMReadAccess access(table);
  // The order of these steps matters. With only the display name's number gone, the name answers
  // in its place; once the name's number is gone too, nothing is left to fall back to and both are
  // empty.
  table.FDisplayNamePropertyIndex = -1;
  EXPECT_EQ(table.GetDisplayName(), u"orders"_s);
  table.FNamePropertyIndex = -1;
  EXPECT_EQ(table.GetDisplayName(), QString());
  EXPECT_EQ(table.GetName(), QString());
  // Without a number each getter answers its neutral value: no group, not a cloud object, and
  // ready as the sync status.
  table.FVirtualGroupPropertyIndex = -1;
  EXPECT_EQ(table.GetVirtualGroupHandle(), 0u);
  table.FIsCloudObjectPropertyIndex = -1;
  table.FCloudSyncStatusPropertyIndex = -1;
  EXPECT_FALSE(table.GetIsCloudObject());
  EXPECT_EQ(table.GetCloudSyncStatus(), CloudSyncStatusReady);
}

// The status is a plain integer so that a value outside the enumeration, such as 7, can be a case
// too.
struct TOverlayCase {
  bool IsCloudObject;
  int32_t Status;
  const char* Expected;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case; without it
// the message would show the bytes of the struct.
void PrintTo(const TOverlayCase& c, std::ostream* out) { *out << c.IsCloudObject << '/' << c.Status; }

// No model fixture is needed, because the overlay is worked out from two cached fields and no
// handle is involved.
class CMBaseOverlay : public testing::TestWithParam<TOverlayCase> {};

TEST_P(CMBaseOverlay, ShowsTheCloudStateOfACloudObject)
{
  TCMBase wrapper;
  wrapper.FIsCloudObject_Cache = GetParam().IsCloudObject;
  wrapper.FCloudSyncStatus_Cache = TCMCloudSyncStatus(GetParam().Status);
  EXPECT_EQ(wrapper.GetImage64OverlayStr(), QString::fromUtf8(GetParam().Expected));
}

// The first case is pending but not a cloud object, so the status must not be looked at. Outdated
// shares the image of ready, and the unknown status 7 gives no overlay.
INSTANTIATE_TEST_SUITE_P(States, CMBaseOverlay,
                         testing::Values(TOverlayCase{false, CloudSyncStatusPending, ""},
                                         TOverlayCase{true, CloudSyncStatusReady, "READY_64"},
                                         TOverlayCase{true, CloudSyncStatusPending, "PENDING_64"},
                                         TOverlayCase{true, CloudSyncStatusOutdated, "READY_64"},
                                         TOverlayCase{true, CloudSyncStatusConflict, "CONFLICT_64"},
                                         TOverlayCase{true, 7, ""}));

TEST_F(CMBaseTest, TheBaseHooksAnswerNothing)
{
  TCMBase wrapper;
  // -1 is "no image" for the index hooks, as an index of 0 would be a valid image.
  EXPECT_EQ(wrapper.GetImageIndex(), -1);
  EXPECT_EQ(wrapper.GetImageOverlayIndex(), -1);
  EXPECT_TRUE(wrapper.GetImage64Str().isEmpty());
  EXPECT_TRUE(wrapper.GetImagePaneStr().isEmpty());
  EXPECT_TRUE(wrapper.GetImagePaneSubStr().isEmpty());
  // Renaming is the one thing the base class says yes to; a derived class that forbids it has to
  // say so itself.
  EXPECT_TRUE(wrapper.GetCanRename());
  EXPECT_TRUE(wrapper.GetObjectTypeString().isEmpty());
  EXPECT_EQ(wrapper.GetOID_Cache(), 0u);
  EXPECT_TRUE(wrapper.getDetailViewValue(loName).isEmpty());
  EXPECT_EQ(wrapper.compareWith(&wrapper, loName), 0);
  TCMInfoLines lines;
  // The three information hooks append to the list they are given, so one shared list shows that
  // none of them added a line.
  wrapper.getObjectInfo(lines);
  wrapper.getImageIconInfo(lines);
  wrapper.getResourceIconInfo(lines);
  EXPECT_TRUE(lines.isEmpty());
}

TEST_F(CMBaseTest, TypeEqualsAsksForExactlyTheSameClass)
{
  TTestWrapper base;
  TTestTable table;
  TTestTable otherTable;
  // Two different objects of one class are equal in type. The mixed pair is then asked both ways
  // round, so that neither the base nor the derived side lets the other pass.
  EXPECT_TRUE(table.typeEquals(&otherTable));
  EXPECT_FALSE(base.typeEquals(&table));
  EXPECT_FALSE(table.typeEquals(&base));
  EXPECT_FALSE(table.typeEquals(nullptr));
}

TEST_F(CMBaseTest, ARefusedRenameLeavesTheCaches)
{
  TTestTable table;
  table.FCCHandle = NewObject(ttTable);
  // The cache is set by hand to a value the core object does not hold, so any write to it during
  // the refused rename would show.
  table.FName_Cache = u"cached"_s;
  EXPECT_FALSE(table.rename(u"new"_s));
  EXPECT_EQ(table.FName_Cache, u"cached"_s);
}

TEST_F(CMBaseTest, AncestorsAreAskedOfTheCoreLibrary)
{
  const TDeverirHandle server = NewObject(ttServer);
  // The connection type is stored on the server alone, yet it is asked of the table below, three
  // levels down. The lookup therefore has to climb through schema and catalog.
  Write(server, [](TCMObject& o) { o.SetIntProperty(tpInt, ccSQLITE); });
  const TDeverirHandle catalog = NewObject(ttCatalog, server);
  const TDeverirHandle schema = NewObject(ttSchema, catalog);
  TTestTable table;
  table.FCCHandle = NewObject(ttTable, schema);
  EXPECT_EQ(table.GetCCServer(), server);
  EXPECT_EQ(table.GetCCCatalog(), catalog);
  EXPECT_EQ(table.GetCCSchema(), schema);
  EXPECT_EQ(table.GetCCParent(), schema);
  // A level that is missing from the chain answers 0 and does not stop the levels around it from
  // being found.
  EXPECT_EQ(table.GetCCCloud(), 0u);
  EXPECT_EQ(table.GetCCProject(), 0u);
  EXPECT_EQ(table.GetCCHolder(), schema);
  EXPECT_EQ(table.GetConnType(), ccSQLITE);
  EXPECT_FALSE(table.GetIsStructureObjectInModel());
}

class CMBaseResourceIconInfo : public CMBaseTest {
protected:
  void SetUp() override
  {
    CMBaseTest::SetUp();
    // These texts are static members of the test classes and outlive a test, so each one this
    // fixture relies on is set or cleared again before every test.
    TTestCloud::PaneStr = u"CLOUD_PANE"_s;
    TTestCloud::TypeString = u"Cloud"_s;
    TTestServer::PaneStr = u"SERVER_PANE"_s;
    TTestServer::TypeString = u"Server"_s;
    TTestCatalog::PaneStr.clear(); // no pane image: left out
    TTestSchema::PaneStr = u"SCHEMA_PANE"_s;
    TTestSchema::TypeString.clear();
  }

  // A registered wrapper with its caches filled.
  static TCMBase* Registered(TDeverirHandle handle, const QString& displayName)
  {
    // The display name goes into the core object first; the wrapper is then registered and
    // fetched, because the lines checked below show the display name the caches hold. The registry
    // keeps the wrapper, so the caller gets a plain pointer it must not delete.
    Write(handle, [&](TCMObject& o) { o.SetStringProperty(tpDisplayName, displayName); });
    TCMBase* wrapper = ObtainCMBase(handle, true);
    const TCMReadAccess access(*wrapper);
    wrapper->fetchProperties();
    return wrapper;
  }
};

TEST_F(CMBaseResourceIconInfo, ListsTheRegisteredAncestorsWithAPaneImage)
{
  const TDeverirHandle cloud = NewObject(ttCloud);
  const TDeverirHandle project = NewObject(ttProject, cloud); // registered, but no pane image
  const TDeverirHandle server = NewObject(ttServer, project);
  const TDeverirHandle catalog = NewObject(ttCatalog, server);
  const TDeverirHandle schema = NewObject(ttSchema, catalog);
  const TDeverirHandle table = NewObject(ttTable, schema);
  Registered(cloud, u"My Cloud"_s);
  Registered(project, u"Sales"_s);
  // An empty display name is used on purpose: the line must still appear, with "--" for the name.
  Registered(server, QString());
  Registered(catalog, u"main"_s);
  Registered(schema, u"public"_s);

  TCMInfoLines lines;
  ObtainCMBase(table, true)->getResourceIconInfo(lines);
  // Five ancestors are registered but project and catalog have no pane image, which leaves cloud,
  // server and schema plus the closing owner line. This has to be an ASSERT, since the lines are
  // indexed right after it.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0].Text, u"CLOUD_PANE|Cloud=My Cloud"_s);
  EXPECT_EQ(lines[0].Object, cloud);
  // The type text set for the server class is "Server", but the line says rsConnection: a server
  // is listed under its own wording.
  EXPECT_EQ(lines[1].Text, u"SERVER_PANE|"_s + rsConnection + u"=--"_s);
  EXPECT_EQ(lines[1].Object, server);
  // The schema's type text was cleared in SetUp, so the line drops the "|" part and goes straight
  // from the image to the name.
  EXPECT_EQ(lines[2].Text, u"SCHEMA_PANE=public"_s);
  EXPECT_EQ(lines[2].Object, schema);
  EXPECT_EQ(lines[3].Text, u"SchemaOwner=sam"_s);
}

TEST_F(CMBaseResourceIconInfo, UnregisteredAncestorsAndTheObjectItselfAreLeftOut)
{
  const TDeverirHandle cloud = NewObject(ttCloud);
  const TDeverirHandle server = NewObject(ttServer, cloud);
  TCMInfoLines lines;
  // The call registers the server itself, but an object is not listed among its own ancestors. The
  // cloud has a pane image and only lacks a registered wrapper, which is enough to leave it out.
  ObtainCMBase(server, true)->getResourceIconInfo(lines);
  EXPECT_TRUE(lines.isEmpty());
}

// The expected numbers are grouped with commas, so the locale is fixed to English for these tests.
class CMBaseInfoLines : public TEnglishLocaleTest {};

TEST_F(CMBaseInfoLines, AddsNameAndValueWithTheObject)
{
  TCMInfoLines lines;
  // An empty value is shown as "--", so a line never ends in a bare equals sign.
  AddInfoLine(lines, u"Comment"_s, QString(), 0);
  AddInfoLine(lines, u"Owner"_s, u"sam"_s, 42);
  AddBoolInfoLine(lines, u"Hidden"_s, true, 0);
  AddBoolInfoLine(lines, u"Shared"_s, false, 0);
  AddIntInfoLine(lines, u"Rows"_s, -1234567, 0);
  // The size is above 4,294,967,295 and would be cut short if it passed through 32 bits on its way
  // to the text.
  AddInt64InfoLine(lines, u"Size"_s, 9'876'543'210, 0);
  QStringList texts;
  for (const TCMInfoLine& line : lines)
    texts.append(line.Text);
  EXPECT_EQ(texts, (QStringList{u"Comment=--"_s, u"Owner=sam"_s, u"Hidden="_s + rsYes, u"Shared="_s + rsNo,
                                u"Rows=-1,234,567"_s, u"Size=9,876,543,210"_s}));
  EXPECT_EQ(lines[1].Object, 42u);
}

class CMBaseRegistry : public CMBaseTest {};

TEST_F(CMBaseRegistry, ANilHandleHasNoWrapper)
{
  EXPECT_EQ(ObtainCMBase(0, true), nullptr);
  EXPECT_EQ(ObtainCMBase(0, false), nullptr);
  EXPECT_EQ(GetCMBaseNameOfHandle(0), QString());
}

TEST_F(CMBaseRegistry, AHandleHasOneWrapperOnceCreated)
{
  const TDeverirHandle handle = NewObject(ttTable);
  // Without create the lookup only reports what is registered and must not make a wrapper as a
  // side effect; the next line then makes the first one.
  EXPECT_EQ(ObtainCMBase(handle, false), nullptr);
  TCMBase* wrapper = ObtainCMBase(handle, true);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(TCMBaseClass::Of<TTestTable>()->IsClassOf(wrapper));
  EXPECT_EQ(wrapper->FCCHandle, handle);
  EXPECT_TRUE(wrapper->FName_Cache.isEmpty()); // nothing fetched yet
  EXPECT_EQ(ObtainCMBase(handle, true), wrapper);
  EXPECT_EQ(ObtainCMBase(handle, false), wrapper);
  // The expected class may be a base of the wrapper's own class: a TTestTable is accepted where a
  // TTestWrapper is asked for.
  EXPECT_EQ(ObtainCMBase(handle, false, TCMBaseClass::Of<TTestWrapper>()), wrapper);

  wrapper->FName_Cache = u"orders"_s;
  // The name comes from the registered wrapper's cache, which is set by hand here and was never
  // written to the core object. A handle without a wrapper gives an empty name.
  EXPECT_EQ(GetCMBaseNameOfHandle(handle), u"orders"_s);
  EXPECT_EQ(GetCMBaseNameOfHandle(NewObject(ttTable)), QString());
}

TEST_F(CMBaseRegistry, AWrapperOfAnotherClassThanExpectedIsNotAnswered)
{
  const TDeverirHandle handle = NewObject(ttTable);
  // The expected class filters the answer, not the registration. The wrapper for the table is made
  // and registered all the same, as the plain lookup on the next line shows.
  EXPECT_EQ(ObtainCMBase(handle, true, TCMBaseClass::Of<TTestView>()), nullptr);
  TCMBase* wrapper = ObtainCMBase(handle, false);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(TCMBaseClass::Of<TTestTable>()->IsClassOf(wrapper));
  EXPECT_EQ(ObtainCMBase(handle, true, TCMBaseClass::Of<TTestView>()), nullptr);
  EXPECT_EQ(ObtainCMBase(handle, true), wrapper);
}

TEST_F(CMBaseRegistry, ATypeWithoutWrapperClassIsNeverRegistered)
{
  const TDeverirHandle handle = NewObject(ttUnwrapped);
  EXPECT_EQ(ObtainCMBase(handle, true), nullptr);
  EXPECT_EQ(ObtainCMBase(handle, false), nullptr);
  // Each lookup with create tries again: once the type has a class, the handle gets a wrapper.
  const TCMObjectTypeRow row[] = {{TCMObjectType(ttUnwrapped), TCMBaseClass::Of<TTestView>()}};
  RegisterCMObjectTypeRows(row);
  TCMBase* wrapper = ObtainCMBase(handle, true);
  // The row is taken out before the first ASSERT, which would leave the test early on failure and
  // let the row reach later tests.
  UnregisterCMObjectTypeRows(row);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(TCMBaseClass::Of<TTestView>()->IsClassOf(wrapper));
}

// The handle's object now reports another type, as when the core library replaced the object
// behind it by one of another kind.
class TReportedType {
public:
  // Replaces the core library's type query for as long as this object lives. The given handle
  // answers with the given type, while every other handle keeps its real one.
  TReportedType(TDeverirHandle handle, TTestType type) : FEntry(LibCC::getObjectType, &Answer)
  {
    Handle = handle;
    Type = type;
  }

private:
  // The replaced entry takes a plain function, which cannot carry state of its own. That is why
  // the handle and type are static, and why only one handle at a time can be given another type.
  static int32_t Answer(TDeverirHandle object)
  {
    return object == Handle ? int32_t(Type) : Engine::ObjectTypeOf(object);
  }
  static inline TDeverirHandle Handle = 0;
  static inline TTestType Type = ttTable;
  TScopedEntry<decltype(LibCC::getObjectType)> FEntry;
};

TEST_F(CMBaseRegistry, AWrapperWhoseClassNoLongerFitsIsRetired)
{
  const TDeverirHandle handle = NewObject(ttTable);
  TCMBase* table = ObtainCMBase(handle, true);
  ASSERT_NE(table, nullptr);
  table->FName_Cache = u"orders"_s;
  {
    // With the type changed, a lookup without create must hide the wrapper that no longer fits,
    // but must not drop it. The scope ends the replacement, so the handle is a table again below.
    const TReportedType view(handle, ttView);
    EXPECT_EQ(ObtainCMBase(handle, false), nullptr);
    EXPECT_EQ(GetCMBaseNameOfHandle(handle), QString());
  }
  // Without create the old registration stayed.
  EXPECT_EQ(ObtainCMBase(handle, false), table);

  const TReportedType view(handle, ttView);
  // Only a lookup with create replaces the registration. From here on the view wrapper is what the
  // handle answers, with or without create.
  TCMBase* replacement = ObtainCMBase(handle, true);
  ASSERT_NE(replacement, nullptr);
  EXPECT_NE(replacement, table);
  EXPECT_TRUE(TCMBaseClass::Of<TTestView>()->IsClassOf(replacement));
  EXPECT_EQ(ObtainCMBase(handle, false), replacement);
  // The retired wrapper lives on for whoever still holds it.
  EXPECT_EQ(table->FName_Cache, u"orders"_s);
  EXPECT_EQ(table->FCCHandle, handle);
}

TEST_F(CMBaseRegistry, ConcurrentLookupsOfANewHandleGetOneWrapper)
{
  constexpr int ThreadCount = 8;
  const TDeverirHandle handle = NewObject(ttTable);
  // The counter is shared by all tests of the process, so only the difference from this point on
  // counts.
  const int madeBefore = TTestWrapper::Made;
  std::barrier start(ThreadCount);
  // The vector has its full size before any thread starts and each thread writes only its own
  // element, so the results need no lock.
  std::vector<TCMBase*> found(ThreadCount, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < ThreadCount; ++i)
    threads.emplace_back([&, i] {
      // The barrier lets all eight threads go at once, which makes their first lookups of the
      // handle overlap as far as possible.
      start.arrive_and_wait();
      found[i] = ObtainCMBase(handle, true);
    });
  for (std::thread& thread : threads)
    thread.join();
  ASSERT_NE(found[0], nullptr);
  for (TCMBase* wrapper : found)
    EXPECT_EQ(wrapper, found[0]);
  // Equal pointers alone would not reveal a second wrapper that was made and then thrown away; the
  // count of constructed wrappers does.
  EXPECT_EQ(TTestWrapper::Made - madeBefore, 1);
}

} // namespace
