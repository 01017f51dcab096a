// The data-structure setting of a join-tree table in the engine: its columns and types, a preview
// of the taken fields with the filter bound, fields taken out and back, distinct values, and
// refusals for nodes and names it has not; for a pipeline node, its documents' fields with the
// array actions, kept by the node and run before a chart's grouping.
#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineContext.h"
#include "query/EngineFilterApply.h"
#include "store/EngineFilterSorts.h"
#include "scene/EngineJoinDiagram.h"
#include "query/EngineJoinTree.h"
#include "query/EnginePipelineCharts.h"
#include "model/EngineWorkspaceFile.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"
#include "cc_engine.h"

#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"
#include "support/ShippedOrders.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// RecordStructureError ignores its context pointer and writes here at file level. SetUp clears the
// list, so a test that counts messages sees those raised since its own workspace was set up.
std::vector<QString> StructureErrors;

void RecordStructureError(void*, int32_t, const char* message) { StructureErrors.push_back(QString::fromUtf8(message)); }

// The property numbers as the program reads them.
constexpr int32_t Holder = 0, TableName = 1, Filters = 2, Fields = 3, PreviewDataset = 5, OriginalNames = 6;
// These numbers index a field object, while those on the line above index the setting itself. The
// same number means different things on the two: 1 is TableName on a setting but Enabled on a
// field, so a handle of the wrong kind reads another property without the compiler noticing.
constexpr int32_t FieldName = 0, Enabled = 1, OriginalValueType = 2, ActionSetting = 4;

// SetUp builds a context, a workspace service and an opened sample for each test, and FSource
// holds the data source under test. Node and Prepare work from FSource, so a derived fixture
// changes what they reach by calling OpenWorkspace again.
class EngineDataStructureSetting : public testing::Test {
protected:
  void SetUp() override
  {
    FContext = ContextCreate(0);
    // The current callbacks are copied before anything is registered. The copy with PopError
    // replaced keeps the other callbacks working, and FSavedCallbacks lets TearDown put the former
    // set back for tests that run later in the same process.
    FSavedCallbacks = Callbacks();
    TCCCallbackSet callbacks = FSavedCallbacks;
    callbacks.PopError = RecordStructureError;
    RegisterCallbacks(&callbacks);
    StructureErrors.clear();
    FHandle = CreateFormService(FContext, FormTypeChartsWorkspace);
    FService = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(FHandle));
    ASSERT_TRUE(FService);
    FService->Open();
    OpenWorkspace(SamplePath(), u"Orders with Customers"_s);
  }
  // Reads a workspace file through the service and points FSource at the data source of that name.
  // The pipeline fixture calls it a second time with its own file, which replaces FSource. A
  // failed ASSERT here leaves just this function, so callers that go on must look for the failure
  // themselves.
  void OpenWorkspace(const QString& path, const QString& source)
  {
    FService->PrepareExternalFileSource(path, 0);
    ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
    FSource = Named(ChartsProp::DataSources, source);
    ASSERT_NE(FSource, 0u);
  }
  // Gives the first object of the list whose property 0 equals the name, or 0 when none does.
  // Tests assert on the 0 before they use the handle.
  TDeverirHandle Named(int32_t list, const QString& name)
  {
    for (const TDeverirHandle object : FService->Objects(list))
      if (ReadText(object, 0) == name)
        return object;
    return 0;
  }
  void TearDown() override
  {
    // The test's own reference is dropped before the handle is deleted, so that it does not keep
    // the service alive past its context. The callbacks go back last, so a message raised while
    // things are taken down still reaches the recorder.
    FService.reset();
    DeleteFormService(FHandle);
    ContextRelease(FContext);
    RegisterCallbacks(&FSavedCallbacks);
  }

  // Looks the node up by its display name on each call instead of keeping a handle. An accepted
  // edit makes the node objects anew, so a handle taken before UpdateJoinTreeNodeWithSetting must
  // not be used after it.
  TDeverirHandle Node(const QString& name)
  {
    for (const TDeverirHandle node : ReadChildren(FSource, DataSourceProp::Nodes))
      if (ReadText(node, JoinTreeNodeProp::DisplayName) == name)
        return node;
    return 0;
  }
  // Makes a setting for the node and expects no error text. The check does not stop the test, so
  // callers for which a 0 handle would be fatal assert on the result. The setting stays in the
  // object store until it is dismissed.
  TDeverirHandle Prepare(const QString& node)
  {
    QString error;
    const TDeverirHandle setting = FService->PrepareDataStructureSetting(FSource, Node(node), error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return setting;
  }
  static QStringList FieldNames(TDeverirHandle setting)
  {
    QStringList names;
    for (const TDeverirHandle field : ReadChildren(setting, Fields))
      names << ReadText(field, FieldName);
    return names;
  }
  // A setting without a preview dataset gives an empty list, so comparing with the expected names
  // also proves that the preview exists.
  static QStringList PreviewColumns(TDeverirHandle setting)
  {
    QStringList columns;
    if (const auto item = Find<TPreviewDatasetItem>(Preview(setting)))
      for (const TDatasetColumn& column : item->Dataset.Columns())
        columns << column.Name;
    return columns;
  }
  static TDeverirHandle Preview(TDeverirHandle setting)
  {
    const auto value = ReadObjectProperty(setting, PreviewDataset);
    return value ? std::get<TVariantRef>(*value).Handle : 0;
  }
  // Returns -1 when there is no preview dataset, which keeps that apart from a preview with 0
  // rows. The test with the quoted filter value depends on this difference.
  static int PreviewRows(TDeverirHandle setting)
  {
    const auto item = Find<TPreviewDatasetItem>(Preview(setting));
    return item ? item->Dataset.RowCount() : -1;
  }

  TCCCallbackSet FSavedCallbacks{};
  TDeverirHandle FContext = 0;
  TDeverirHandle FHandle = 0;
  TDeverirHandle FSource = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
};

TEST_F(EngineDataStructureSetting, ATableNodeListsItsColumnsAllTakenWithTheirTypes)
{
  const TDeverirHandle setting = Prepare(u"customers"_s);
  ASSERT_NE(setting, 0u);
  EXPECT_EQ(ReadHandle(setting, Holder), Node(u"customers"_s));
  EXPECT_EQ(ReadText(setting, TableName), u"customers"_s);
  EXPECT_EQ(ObjectTypeOf(ReadHandle(setting, Filters)), ObjectTypeNumber::Filters);
  const QStringList columns{u"id"_s, u"name"_s, u"segment"_s, u"country_id"_s};
  EXPECT_EQ(FieldNames(setting), columns);
  const TTextList original = ReadPlain<TTextList>(setting, OriginalNames).value_or(TTextList());
  EXPECT_EQ(QStringList(original.begin(), original.end()), columns);
  const TObjectList fields = ReadChildren(setting, Fields);
  for (const TDeverirHandle field : fields) {
    EXPECT_TRUE(ReadPlain<bool>(field, Enabled).value_or(false));
    EXPECT_EQ(ReadPlain<int32_t>(ReadHandle(field, ActionSetting), 0).value_or(-1), 0);
  }
  EXPECT_EQ(ReadPlain<int32_t>(fields[0], OriginalValueType), 1);
  EXPECT_EQ(ReadPlain<int32_t>(fields[1], OriginalValueType), 2);
  // Dismissing takes the setting out of the object store at once, so its handle no longer names an
  // object and later calls with it are refused.
  FService->DismissDataStructureSetting(setting);
  EXPECT_FALSE(ObjectExists(setting));
}

TEST_F(EngineDataStructureSetting, ThePreviewReadsTheFieldsWithTheFilterBoundAndFollowsRemovedAndAddedFields)
{
  const TDeverirHandle setting = Prepare(u"customers"_s);
  // The preview is read by this call. Each change of the filter or the fields below is followed by
  // another one before the dataset is looked at.
  ASSERT_TRUE(FService->UpdateDataStructureSetting(setting));
  const int all = PreviewRows(setting);
  EXPECT_GT(all, 1);
  EXPECT_EQ(PreviewColumns(setting), FieldNames(setting));

  // A value that would end the statement when pasted is bound: it matches no row.
  const QStringList segments = FService->DataStructureFieldValues(setting, u"segment"_s);
  ASSERT_FALSE(segments.isEmpty());
  // Putting the values into a set drops repeats, so equal sizes mean that the list held each value
  // once.
  EXPECT_EQ(QSet<QString>(segments.begin(), segments.end()).size(), segments.size());
  // Replaces the setting's whole filter with one condition on segment. The value is pasted into
  // JSON text here, so a double quote or backslash in it would break that text; single quotes pass
  // through unchanged and reach the filter as part of the value.
  const auto filterOn = [&](const QString& value) {
    const QString text = uR"({"format":"deverir-filter-sort","type":383,"items":[)"
                         uR"({"criteria":1,"fieldName":"segment","fieldType":8,"value1":")"_s +
                         value + uR"(","enable":true}]})"_s;
    return ReplaceFilterSortItems(text, ReadHandle(setting, Filters));
  };
  ASSERT_TRUE(filterOn(segments.first()));
  ASSERT_TRUE(FService->UpdateDataStructureSetting(setting));
  // A count above 0 and below the full one shows that the filter really selects. Without this, the
  // 0 rows expected further down could come from a filter that matches nothing whatever its value
  // is.
  const int kept = PreviewRows(setting);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, all);
  // Pasted between single quotes this would read segment = 'x' OR '1'='1', which is true for each
  // row, and the count would be that of the whole table. Bound as a value it is compared as one
  // odd text, so 0 rows remain.
  ASSERT_TRUE(filterOn(u"x' OR '1'='1"_s));
  ASSERT_TRUE(FService->UpdateDataStructureSetting(setting));
  EXPECT_EQ(PreviewRows(setting), 0);

  // The filter reads the taken fields: it goes before the field it names.
  ASSERT_TRUE(ReplaceFilterSortItems(EmptyFilterSortText(ObjectTypeNumber::Filters), ReadHandle(setting, Filters)));
  EXPECT_TRUE(FService->RemoveDataStructureField(setting, u"segment"_s));
  EXPECT_FALSE(FService->RemoveDataStructureField(setting, u"segment"_s));
  EXPECT_TRUE(FService->UpdateDataStructureSetting(setting));
  EXPECT_EQ(PreviewColumns(setting), (QStringList{u"id"_s, u"name"_s, u"country_id"_s}));
  // A field taken back goes to the end of the list, not to its former place: id, name, country_id,
  // segment.
  EXPECT_TRUE(FService->AddDataStructureField(setting, u"segment"_s));
  EXPECT_EQ(FieldNames(setting).last(), u"segment"_s);
  // The second removal of segment was refused above, yet no message was popped. A refused removal
  // tells its caller by the false result alone.
  EXPECT_TRUE(StructureErrors.empty());
  FService->DismissDataStructureSetting(setting);
}

TEST_F(EngineDataStructureSetting, ASettingGivenToItsNodeIsKeptByTheNodeReadAgainAndUndone)
{
  const TDeverirHandle setting = Prepare(u"customers"_s);
  const TObjectList fields = ReadChildren(setting, Fields);
  ASSERT_EQ(fields.size(), 4u);
  {
    TObjectWriter writer(fields[1]); // name
    writer.Set(Enabled, false);
  }
  ASSERT_TRUE(ReplaceFilterSortItems(uR"({"format":"deverir-filter-sort","type":383,"items":[)"
                                     uR"({"criteria":1,"fieldName":"segment","value1":"Retail","enable":true}]})"_s,
                                     ReadHandle(setting, Filters)));
  // An empty text means that the node took the setting. The setting is dismissed right after, so
  // whatever is read from the node below is the node's own and does not hang on the setting
  // object.
  ASSERT_EQ(FService->UpdateJoinTreeNodeWithSetting(FSource, Node(u"customers"_s), setting), QString());
  FService->DismissDataStructureSetting(setting);

  // Reads the data source's definition anew on each call, so it shows the state after the latest
  // edit or undo. It relies on customers being the last node of this source; a sample with another
  // node behind it would need a lookup by name.
  const auto customers = [&] {
    const std::optional<TDataSource> definition = FService->DataSourceDefinition(FSource);
    return definition ? definition->Nodes.back() : TDataSourceNode();
  };
  QStringList taken;
  for (const TNodeField& field : customers().Fields)
    taken << field.Name + (field.Enabled ? u"+"_s : u"-"_s);
  EXPECT_EQ(taken, (QStringList{u"id+"_s, u"name-"_s, u"segment+"_s, u"country_id+"_s}));
  EXPECT_EQ(FilterConditionsOfRows(customers().Filters).value_or(QList<TFilterCondition>()).size(), 1);

  // The node's object is made anew after the edit; a new setting starts from what it keeps.
  const TDeverirHandle again = Prepare(u"customers"_s);
  QStringList enabled;
  for (const TDeverirHandle field : ReadChildren(again, Fields))
    enabled << ReadText(field, FieldName) + (ReadPlain<bool>(field, Enabled).value_or(false) ? u"+"_s : u"-"_s);
  EXPECT_EQ(enabled, taken);
  EXPECT_EQ(ReadFilterConditions(ReadHandle(again, Filters)).value_or(QList<TFilterCondition>()).size(), 1);
  // The preview still has the name column although the node leaves that field out. Enabled decides
  // what the node gives on, not what the preview shows.
  ASSERT_TRUE(FService->UpdateDataStructureSetting(again));
  EXPECT_EQ(PreviewColumns(again), (QStringList{u"id"_s, u"name"_s, u"segment"_s, u"country_id"_s}));

  // Taking no field is refused and changes nothing; the edit is taken back by undo.
  for (const TDeverirHandle field : ReadChildren(again, Fields)) {
    TObjectWriter writer(field);
    writer.Set(Enabled, false);
  }
  EXPECT_TRUE(
    FService->UpdateJoinTreeNodeWithSetting(FSource, Node(u"customers"_s), again).contains(u"at least one"_s));
  EXPECT_EQ(customers().Fields.size(), 4u);
  FService->DismissDataStructureSetting(again);
  // The setting has been dismissed, so its handle names nothing and the update answers with a
  // reason.
  EXPECT_FALSE(FService->UpdateJoinTreeNodeWithSetting(FSource, Node(u"customers"_s), again).isEmpty());
  // One undo is enough to get back to the start, because the two refused updates left no step of
  // their own. Before the edit the node had no Fields at all, and for such a node Prepare lists
  // each column as taken.
  ASSERT_TRUE(FService->Undo());
  EXPECT_TRUE(customers().Fields.empty());
  EXPECT_TRUE(customers().Filters.isEmpty());
}

TEST_F(EngineDataStructureSetting, UnknownNodesNamesAndSettingsAreRefused)
{
  QString error;
  // FSource is a live object but a data source, not a node. The refusal therefore comes from the
  // kind of the object and not from a handle that names nothing.
  EXPECT_EQ(FService->PrepareDataStructureSetting(FSource, FSource, error), 0u);
  EXPECT_FALSE(error.isEmpty());
  const TDeverirHandle setting = Prepare(u"customers"_s);
  const struct {
    const char* What;
    QString Name;
  } refused[] = {{"a listed field", u"name"_s}, {"a column the table has not", u"nobody"_s}, {"no name", QString()}};
  for (const auto& c : refused)
    EXPECT_FALSE(FService->AddDataStructureField(setting, c.Name)) << c.What;
  EXPECT_FALSE(FService->RemoveDataStructureField(setting, u"nobody"_s));
  EXPECT_TRUE(FService->DataStructureFieldValues(setting, u"nobody"_s).isEmpty());
  EXPECT_FALSE(FService->UpdateDataStructureSetting(FSource));
  FService->DismissDataStructureSetting(setting);
  // The same handle was good until the line before, so this refusal is due to the dismissal.
  EXPECT_FALSE(FService->UpdateDataStructureSetting(setting));
}

// The sample's pipeline data source over orders counted by hand (support/ShippedOrders.h).
class EnginePipelineStructureSetting : public EngineDataStructureSetting {
protected:
  void SetUp() override
  {
    // The base SetUp makes the context, service and callbacks and opens the common sample, which
    // the call at the end then replaces. A fatal failure inside it returns only from that
    // function, so without the check this one would go on with a service that may be null.
    EngineDataStructureSetting::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(FFolder.isValid());
    const QString path = WriteShippedOrdersSample(FFolder);
    ASSERT_FALSE(path.isEmpty());
    OpenWorkspace(path, u"Sales Lines"_s);
  }
  // Gives the field the action, and takes it or leaves it out, through a setting of the node,
  // as the dialog's OK does.
  void SetAction(const QString& name, TFieldAction action, bool enabled = true)
  {
    // The setting starts from what the node already keeps, so an action given to another field
    // earlier stays in force. A name that is not listed changes no field, and the update still
    // goes through.
    const TDeverirHandle setting = Prepare(u"orders"_s);
    for (const TDeverirHandle field : ReadChildren(setting, Fields))
      if (ReadText(field, FieldName) == name) {
        TObjectWriter(field).Set(Enabled, enabled);
        TObjectWriter writer(ReadHandle(field, ActionSetting));
        writer.Set(0, int32_t(action));
      }
    ASSERT_EQ(FService->UpdateJoinTreeNodeWithSetting(FSource, Node(u"orders"_s), setting), QString());
    FService->DismissDataStructureSetting(setting);
  }
  // Gives -1 both for a field that is not listed and for an action that cannot be read, so a
  // comparison with 0 really means a listed field without an action.
  int32_t ActionOf(TDeverirHandle setting, const QString& name)
  {
    for (const TDeverirHandle field : ReadChildren(setting, Fields))
      if (ReadText(field, FieldName) == name)
        return ReadPlain<int32_t>(ReadHandle(field, ActionSetting), 0).value_or(-1);
    return -1;
  }

  // The folder holds the written sample and is removed with the fixture object, which happens
  // after TearDown has let go of the service.
  QTemporaryDir FFolder;
};

TEST_F(EnginePipelineStructureSetting, APipelineNodeListsItsDocumentsFieldsAndKeepsItsArrayActions)
{
  const TDeverirHandle setting = Prepare(u"orders"_s);
  ASSERT_NE(setting, 0u);
  EXPECT_EQ(ReadText(setting, TableName), u"orders"_s);
  EXPECT_EQ(FieldNames(setting),
            (QStringList{u"_id"_s, u"status"_s, u"customer"_s, u"customer.region"_s, u"lines"_s}));
  QStringList arrays;
  // Value type 4 is the one the array field has here. customer is a document and gets another
  // type, with its inner field listed under the dotted name customer.region.
  for (const TDeverirHandle field : ReadChildren(setting, Fields))
    if (ReadPlain<int32_t>(field, OriginalValueType) == 4)
      arrays << ReadText(field, FieldName);
  EXPECT_EQ(arrays, QStringList{u"lines"_s});

  // The preview runs the node's stages and then the action.
  ASSERT_TRUE(FService->UpdateDataStructureSetting(setting));
  EXPECT_EQ(PreviewRows(setting), 4);
  {
    TObjectWriter writer(ReadHandle(ReadChildren(setting, Fields)[4], ActionSetting));
    writer.Set(0, int32_t(TFieldAction::UnwindArray));
  }
  TObjectWriter(ReadChildren(setting, Fields)[1]).Set(Enabled, false); // status
  ASSERT_TRUE(FService->UpdateDataStructureSetting(setting));
  // Unwinding turns the 4 orders into 7 rows. Europe's two orders have 2 and 3 lines and give 5
  // rows; in Asia Pacific one order has a single line and the other has none but stays once, which
  // gives 2.
  EXPECT_EQ(PreviewRows(setting), 7);
  // A field left out still shows, so that taking it again needs no new read.
  EXPECT_EQ(PreviewColumns(setting), (QStringList{u"_id"_s, u"status"_s, u"customer"_s, u"lines"_s}));

  // The node keeps the action and the fields left out, unchecked or deleted; a new setting
  // starts from them, undo takes them back.
  ASSERT_TRUE(FService->RemoveDataStructureField(setting, u"_id"_s));
  ASSERT_EQ(FService->UpdateJoinTreeNodeWithSetting(FSource, Node(u"orders"_s), setting), QString());
  FService->DismissDataStructureSetting(setting);
  const auto kept = [&] {
    QStringList fields;
    const std::optional<TDataSource> definition = FService->DataSourceDefinition(FSource);
    for (const TNodeField& field : definition->Nodes.front().Fields)
      fields << field.Name + (field.Enabled ? u"+"_s : u"-"_s) + QString::number(int(field.Action));
    return fields;
  };
  // A pipeline node keeps just the fields that differ from the default: status unchecked, lines
  // with its action, and the deleted _id added at the end as left out. The two customer fields are
  // plain and taken, so they do not appear. A table node, in contrast, stored its whole list.
  EXPECT_EQ(kept(), (QStringList{u"status-0"_s, u"lines+1"_s, u"_id-0"_s}));
  const TDeverirHandle again = Prepare(u"orders"_s);
  EXPECT_EQ(ActionOf(again, u"lines"_s), int32_t(TFieldAction::UnwindArray));
  EXPECT_EQ(ActionOf(again, u"status"_s), 0);
  QStringList taken;
  for (const TDeverirHandle field : ReadChildren(again, Fields))
    taken << ReadText(field, FieldName) + (ReadPlain<bool>(field, Enabled).value_or(false) ? u"+"_s : u"-"_s);
  // The new setting lists the fields in the documents' order again. The deleted _id is back in its
  // first place, unchecked, so the user can take it once more.
  EXPECT_EQ(taken, (QStringList{u"_id-"_s, u"status-"_s, u"customer+"_s, u"customer.region+"_s, u"lines+"_s}));
  FService->DismissDataStructureSetting(again);
  ASSERT_TRUE(FService->Undo());
  EXPECT_TRUE(kept().empty());

  // A filter belongs in the node's own stages: the preview and the node say so.
  const TDeverirHandle filtered = Prepare(u"orders"_s);
  ASSERT_TRUE(ReplaceFilterSortItems(uR"({"format":"deverir-filter-sort","type":383,"items":[)"
                                     uR"({"criteria":1,"fieldName":"status","value1":"shipped","enable":true}]})"_s,
                                     ReadHandle(filtered, Filters)));
  // Cleared so that the count below covers this refusal alone. The preview reports it through the
  // callback and a false result, while the node's update returns the text to its caller.
  StructureErrors.clear();
  EXPECT_FALSE(FService->UpdateDataStructureSetting(filtered));
  ASSERT_EQ(StructureErrors.size(), 1u);
  EXPECT_TRUE(StructureErrors[0].contains(u"$match"_s)) << StructureErrors[0].toStdString();
  EXPECT_TRUE(FService->UpdateJoinTreeNodeWithSetting(FSource, Node(u"orders"_s), filtered).contains(u"$match"_s));
  FService->DismissDataStructureSetting(filtered);
}

TEST_F(EnginePipelineStructureSetting, AChartCountsWhatTheArrayActionsGiveBeforeItsGrouping)
{
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Lines by Region"_s);
  ASSERT_NE(chart, 0u);
  const auto count = [](const QString& field) { return TChartMeasure{field, ChartsAggregateTypeCount}; };
  const auto sum = [](const QString& field) { return TChartMeasure{field, ChartsAggregateTypeSum}; };
  // Rows per region (in the order of their names) and a second measure, counted by hand.
  const struct {
    const char* What;
    TFieldAction Action;
    TChartMeasure Measure;
    QList<QVariantList> Rows;
  } cases[] = {
    {"orders, the array as it stands", TFieldAction::None, count(u"lines"_s),
     {{u"Asia Pacific"_s, 2, 2}, {u"Europe"_s, 2, 2}}},
    {"a row per line item; the order without lines stays once", TFieldAction::UnwindArray, count(u"lines.product"_s),
     {{u"Asia Pacific"_s, 2, 1}, {u"Europe"_s, 5, 5}}},
    {"the number of line items", TFieldAction::ArrayToSize, sum(u"lines"_s),
     {{u"Asia Pacific"_s, 2, 1}, {u"Europe"_s, 2, 5}}},
    {"a row per line item holding its index", TFieldAction::ArrayToIndex, sum(u"lines"_s),
     {{u"Asia Pacific"_s, 2, 0}, {u"Europe"_s, 5, 4}}},
    {"the first line item", TFieldAction::FirstElementInArray, sum(u"lines.quantity"_s),
     {{u"Asia Pacific"_s, 2, 3}, {u"Europe"_s, 2, 2}}},
    {"the last line item", TFieldAction::LastElementInArray, sum(u"lines.quantity"_s),
     {{u"Asia Pacific"_s, 2, 3}, {u"Europe"_s, 2, 6}}},
  };
  // Each row holds the region, the number of rows and the added measure. Take Europe with orders
  // of 2 and 3 lines: the sizes add up to 5, and the indexes to 0+1 and 0+1+2, which is 4. The
  // node keeps one action per field, so each round replaces the action of the round before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    SetAction(u"lines"_s, c.Action);
    // The request is built again after the action is set, because it carries the node's state.
    // Being a fresh copy, it also keeps the measure appended here from piling up over the rounds.
    TChartDataRequest request = FService->ChartDataRequest(chart);
    ASSERT_EQ(request.Error, QString());
    request.Query.Measures.append(c.Measure);
    const TChartData data = ComputePipelineChartData(request.Query, request.Connection.DatabasePath);
    EXPECT_EQ(data.Error, QString());
    EXPECT_EQ(data.Rows, c.Rows);
  }

  // A field left out is gone from the chart's rows: no order has a region.
  SetAction(u"customer"_s, TFieldAction::None, false);
  // The chart groups by a field inside customer, so with customer gone the orders fall into one
  // group under a null region. lines still has the last action of the loop, which keeps one row
  // per order, so the count is 4.
  const TChartDataRequest request = FService->ChartDataRequest(chart);
  const TChartData data = ComputePipelineChartData(request.Query, request.Connection.DatabasePath);
  EXPECT_EQ(data.Rows, (QList<QVariantList>{{QVariant(), 4}}));
}

TEST_F(EnginePipelineStructureSetting, ACollectionNodeReadsEveryDocumentAndTakesItsArrayActionsFromItsSettings)
{
  // The pipeline replaced by its collection as it stands: the pending order 5 counts too.
  ASSERT_EQ(FService->EditJoinTree(FSource,
                                   [](TDataSource& source) {
                                     ClearJoinTree(source);
                                     return ApplyJoinTreeEditText(source, R"({"edit":"addCollection","collection":"orders"})");
                                   }),
            QString());
  const std::optional<TDataSource> definition = FService->DataSourceDefinition(FSource);
  // The old nodes were cleared inside the edit, so the collection is the sole node left. The size
  // is asserted first because the next checks index into the list.
  ASSERT_EQ(definition->Nodes.size(), 1u);
  EXPECT_EQ(definition->Nodes[0].Type, TJoinTreeNodeType::Table);
  EXPECT_EQ(definition->Nodes[0].Collection, u"orders"_s);
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Lines by Region"_s);
  ASSERT_NE(chart, 0u);
  // Asks for a new chart request on each call, so the rows follow the node's settings as they are
  // at that moment.
  const auto rows = [&] {
    const TChartDataRequest request = FService->ChartDataRequest(chart);
    EXPECT_EQ(request.Error, QString());
    const TChartData data = ComputePipelineChartData(request.Query, request.Connection.DatabasePath);
    EXPECT_EQ(data.Error, QString());
    return data.Rows;
  };
  // The pipeline gave 2 orders for Europe. The fifth order counts there now, which makes 3.
  EXPECT_EQ(rows(), (QList<QVariantList>{{u"Asia Pacific"_s, 2}, {u"Europe"_s, 3}}));

  // Its settings list the documents' fields; unwound, a row per line item (order 3 stays once).
  const TDeverirHandle setting = Prepare(u"orders"_s);
  ASSERT_NE(setting, 0u);
  EXPECT_EQ(FieldNames(setting),
            (QStringList{u"_id"_s, u"status"_s, u"customer"_s, u"customer.region"_s, u"lines"_s}));
  FService->DismissDataStructureSetting(setting);
  SetAction(u"lines"_s, TFieldAction::UnwindArray);
  // Europe had 5 rows from its first two orders when unwound, and the fifth order adds one more.
  EXPECT_EQ(rows(), (QList<QVariantList>{{u"Asia Pacific"_s, 2}, {u"Europe"_s, 6}}));
  // The definition is read again because the one above was taken before the action was set. Giving
  // a collection node an array action does not turn it into a node of another type.
  EXPECT_EQ(FService->DataSourceDefinition(FSource)->Nodes[0].Type, TJoinTreeNodeType::Table);
}

} // namespace
} // namespace Engine
