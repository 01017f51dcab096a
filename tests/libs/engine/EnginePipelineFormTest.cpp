// The pipeline designer's form service below the facade: preview documents become dataset
// columns in the order their fields are first met, with their types or, where documents
// disagree, as text; a stage's text is read as its operator's argument and its error names the
// place; imports insert, replace or cancel; a stage's kind follows its operator; the stage
// diagram answers a view's clicks, "+", switches, drags and right button.
#include "scene/EngineDiagrams.h"
#include "documents/EngineDocuments.h"
#include "store/EngineObjectStore.h"
#include "scene/EnginePipelineDiagram.h"
#include "services/EnginePipelineForm.h"
#include "vf_engine.h"

#include "documents/EngineBson.h"
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace {

// Turns Extended JSON into the document type that the preview code takes, so that tests can write
// typed values such as {"$date": ...} as plain text.
Docs::TDocument DocumentOf(const char* json)
{
  bson_error_t error;
  // A length of -1 tells libbson to measure the text itself up to its terminating zero.
  bson_t* bson = Engine::Bson().NewFromJson(reinterpret_cast<const uint8_t*>(json), -1, &error);
  EXPECT_TRUE(bson) << error.message;
  Docs::TDocument document = Docs::FromBson(bson);
  // The bson_t belongs to this function from NewFromJson on, so it has to be destroyed here once
  // the document has been made from it.
  Engine::Bson().Destroy(bson);
  return document;
}

TEST(EnginePipelineForm, PreviewDocumentsBecomeColumnsWithTheirTypesOrTextWhereTheyDisagree)
{
  // The first document gives a, b and c, the second adds e and the third f. The second document
  // names a after e, which must not move the column: a field keeps the place where it was first
  // met.
  const TDataset dataset = DocumentsDataset({DocumentOf(R"({"a": 1, "b": "x", "c": {"d": [1, 2]}})"),
                                             DocumentOf(R"({"b": "y", "e": true, "a": 2.5})"),
                                             DocumentOf(R"({"a": null, "f": {"$date": "2024-01-02T03:04:05Z"}})")});
  ASSERT_EQ(dataset.ColumnCount(), 5);
  QStringList names;
  for (int column = 0; column < dataset.ColumnCount(); ++column)
    names << dataset.FieldName(column);
  EXPECT_EQ(names, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"e"_s, u"f"_s}));
  // The column holds 1, 2.5 and null. The whole number and the fraction agree on double, and the
  // null has no say in the type.
  EXPECT_EQ(dataset.FieldType(0), DatasetFieldTypeDouble) << "whole numbers and fractions are numbers";
  EXPECT_EQ(dataset.StringData(0, 1), u"2.5"_s);
  EXPECT_TRUE(dataset.DataIsNull(0, 2));
  EXPECT_EQ(dataset.FieldType(1), DatasetFieldTypeString);
  EXPECT_TRUE(dataset.DataIsNull(1, 2)) << "a field a document lacks is null";
  // The column holds a nested document, shown as JSON text. Both spacings of the array are
  // accepted because the test is about the content and not the layout.
  EXPECT_TRUE(dataset.StringData(2, 0).contains(u"[1, 2]"_s) || dataset.StringData(2, 0).contains(u"[ 1, 2 ]"_s))
    << dataset.StringData(2, 0).toStdString();
  EXPECT_EQ(dataset.FieldType(3), DatasetFieldTypeBool);
  EXPECT_EQ(dataset.FieldType(4), DatasetFieldTypeDateTime);
  // The $date ends in Z, so the expected value is built in UTC; built in local time it would be
  // another instant on most machines.
  EXPECT_EQ(dataset.Cell(4, 2)->toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
}

// Numbers, dates and ids show as values of their types, never as their Extended JSON.
TEST(EnginePipelineForm, PreviewCellsHoldNumbersDatesAndIdsAsValues)
{
  // The two documents pair up different types per field: two decimals, a long with a fraction, a
  // long too large for a double with a fraction, and a number with a text. Each pair leads to a
  // different decision about the column.
  const TDataset dataset = DocumentsDataset(
    {DocumentOf(R"({"_id": {"$oid": "65a1b2c3d4e5f60718293a4b"}, "price": {"$numberDecimal": "10.25"},
                   "qty": {"$numberLong": "3"}, "big": {"$numberLong": "9007199254740993"}, "note": 1})"),
     DocumentOf(R"({"_id": {"$oid": "65a1b2c3d4e5f60718293a4c"}, "price": {"$numberDecimal": "7"}, "qty": 2.5,
                   "big": 0.5, "note": "one"})")});
  ASSERT_EQ(dataset.ColumnCount(), 5);
  EXPECT_EQ(dataset.FieldType(0), DatasetFieldTypeString);
  EXPECT_EQ(dataset.StringData(0, 0), u"65a1b2c3d4e5f60718293a4b"_s);
  EXPECT_EQ(dataset.FieldType(1), DatasetFieldTypeDouble);
  EXPECT_EQ(dataset.Cell(1, 0)->toDouble(), 10.25);
  EXPECT_EQ(dataset.FieldType(2), DatasetFieldTypeDouble);
  // The 3 was stored as a long, but its column is double because of the 2.5 below it. The cell
  // itself must be converted too, and not just the column's declared type.
  EXPECT_EQ(dataset.Cell(2, 0)->metaType().id(), QMetaType::Double);
  // The value is 2^53 + 1, the first whole number a double cannot represent; it would turn into
  // 9007199254740992. The 0.5 in the other document rules out a column of whole numbers, so the
  // exact digits are checked as text.
  EXPECT_EQ(dataset.StringData(3, 0), u"9007199254740993"_s) << "a whole number a double cannot hold keeps its digits";
  EXPECT_EQ(dataset.FieldType(4), DatasetFieldTypeString) << "a number and a text disagree";
  EXPECT_EQ(dataset.StringData(4, 1), u"one"_s);
}

TEST(EnginePipelineForm, StageKindsFollowTheirOperators)
{
  struct TCase {
    const char* Op;
    int32_t Type;
  };
  // " $sort " has blanks around it, so the lookup has to ignore them. $limit and $lookup have no
  // kind of their own and fall back to the plain stage.
  for (const TCase& each : {TCase{"$match", PipelineObjectType::MatchStage},
                            TCase{"$project", PipelineObjectType::ProjectStage},
                            TCase{" $sort ", PipelineObjectType::SortStage}, TCase{"$limit", PipelineObjectType::Stage},
                            TCase{"$lookup", PipelineObjectType::Stage}})
    EXPECT_EQ(PipelineStageType(QString::fromLatin1(each.Op)), each.Type) << each.Op;
}

// Gives each test a fresh form with no stages. The form's pipeline and stages are objects reached
// through handles, so the tests read and write them with ReadObjectProperty and TObjectWriter next
// to the service's own methods.
class EnginePipelineFormService : public ::testing::Test {
protected:
  // The form's objects are released after each test, also when an ASSERT has ended it early.
  void TearDown() override { FForm.ReleaseItems(); }
  // Reads a text property of a stage by its position, looking the stage list up anew so that moves
  // and deletions are seen. A property without a value gives an empty text. An index outside the
  // list, or a property that is not a text, throws and fails the test.
  QString StageText(int index, int32_t property) const
  {
    const std::optional<TPropertyValue> stages = ReadObjectProperty(FForm.Pipeline(), PipelineProp::Stages);
    const TDeverirHandle stage = std::get<TObjectList>(*stages).at(size_t(index));
    const std::optional<TPropertyValue> value = ReadObjectProperty(stage, property);
    return value ? std::get<QString>(*value) : QString();
  }
  TPipelineFormService FForm;
};

TEST_F(EnginePipelineFormService, AStageTextThatDoesNotReadNamesItsPlaceAndLeavesTheScript)
{
  // The arguments are the operator, the text of its argument and whether the stage is switched on.
  ASSERT_TRUE(FForm.AddStage(u"$match"_s, u"{ status: 'A' }"_s, true));
  ASSERT_TRUE(FForm.AddStage(u"$limit"_s, u"5"_s, true));
  const QString script = FForm.Script();
  EXPECT_TRUE(script.contains(u"$match"_s) && script.contains(u"$limit"_s)) << script.toStdString();
  EXPECT_TRUE(StageText(0, PipelineStageProp::ParseMQLErrMsg).isEmpty());

  {
    const std::optional<TPropertyValue> stages = ReadObjectProperty(FForm.Pipeline(), PipelineProp::Stages);
    // The text is written straight to the stage object, past the service. It takes the
    // UpdateStageFromText call that follows to read it and bring the error and the script up to
    // date.
    TObjectWriter(std::get<TObjectList>(*stages).at(0)).Set(PipelineStageProp::MQL, u"{ status: }"_s);
  }
  // The call succeeds although the text does not read: its result tells that the stage was
  // handled, and the outcome of the reading is left in ParseMQLErrMsg.
  ASSERT_TRUE(FForm.UpdateStageFromText(0));
  const QString error = StageText(0, PipelineStageProp::ParseMQLErrMsg);
  EXPECT_TRUE(error.contains(u"line 1"_s) && error.contains(u"column"_s)) << error.toStdString();
  EXPECT_FALSE(FForm.Script().contains(u"$match"_s)) << "a stage that does not read is left out of the script";
  QString failure;
  // The script can do without the broken stage, but the JSON of the stages is refused as a whole,
  // with a message that counts stages from 1 where the index is 0.
  EXPECT_TRUE(FForm.StagesJson(failure).isEmpty());
  EXPECT_TRUE(failure.startsWith(u"Stage 1: "_s)) << failure.toStdString();
}

TEST_F(EnginePipelineFormService, AnImportInsertsReplacesOrCancelsAsAsked)
{
  ASSERT_TRUE(FForm.AddStage(u"$limit"_s, u"1"_s, true));
  const QString script = u"db.getCollection('orders').aggregate([{ $match: { a: 1 } }, { $skip: 2 }])"_s;
  struct TCase {
    int32_t Answer;
    int Stages;
  };
  // The answers run on one form, so each case starts from what the one before left. With one stage
  // at first, -1 cancels and leaves 1, then 1 inserts the two imported stages for 3, and 0
  // replaces those three by the two. Another order would need other numbers.
  for (const TCase& each : {TCase{-1, 1}, TCase{1, 3}, TCase{0, 2}}) {
    // Starts at a value no count can have, so a match with 2 below proves that the question was
    // really asked.
    int asked = -1;
    QString error;
    // The import reports success for a cancelled one as well, as the script itself did read; a
    // false result is kept for scripts that do not.
    ASSERT_TRUE(FForm.ImportScript(script, u"a.js"_s,
                                   [&](int32_t count) {
                                     asked = count;
                                     return each.Answer;
                                   },
                                   error));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(FForm.StageCount(), each.Stages) << each.Answer;
  }
  QString error;
  // A script that does not read has no stages to ask about, so an empty answer function is passed.
  // The two stages left by the last replacement must survive the failure.
  EXPECT_FALSE(FForm.ImportScript(u"db.orders.aggregate([{ $match: }])"_s, u"b.js"_s, {}, error));
  EXPECT_TRUE(error.startsWith(u"b.js"_s)) << error.toStdString();
  EXPECT_EQ(FForm.StageCount(), 2);
}

// The form's pipeline takes over another pipeline object's collection, sample options and stages
// (a switched-off one too) and stays the form's own object; a handle that is no pipeline changes
// nothing.
TEST_F(EnginePipelineFormService, APipelineTakesOverWhatAnotherPipelineHolds)
{
  ASSERT_TRUE(FForm.AddStage(u"$limit"_s, u"1"_s, true));
  // The handle is kept to show later that the form still owns the same object, so that whoever
  // holds this handle goes on seeing the form's pipeline.
  const TDeverirHandle own = FForm.Pipeline();
  TPipelineFormService other;
  {
    TObjectWriter pipeline(other.Pipeline());
    pipeline.Set(PipelineProp::Collection, u"returns"_s);
    pipeline.Set(PipelineProp::SampleMode, int32_t(2));
    pipeline.Set(PipelineProp::SampleSize, int32_t(25));
  }
  ASSERT_TRUE(other.AddStage(u"$match"_s, u"{ status: 'A' }"_s, true));
  ASSERT_TRUE(other.AddStage(u"$skip"_s, u"3"_s, false));
  // Sums up a pipeline as texts: collection, sample mode and sample size, then one entry per stage
  // made of operator and text, with " off" behind a switched-off one. A property without a value
  // shows as "-", and a stage without an Enabled value counts as on.
  const auto state = [](TDeverirHandle pipeline) {
    QStringList texts;
    for (const int32_t property : {PipelineProp::Collection, PipelineProp::SampleMode, PipelineProp::SampleSize}) {
      const std::optional<TPropertyValue> value = ReadObjectProperty(pipeline, property);
      texts << (!value                                    ? u"-"_s
                : std::holds_alternative<QString>(*value) ? std::get<QString>(*value)
                                                          : QString::number(std::get<int32_t>(*value)));
    }
    const std::optional<TPropertyValue> stages = ReadObjectProperty(pipeline, PipelineProp::Stages);
    for (const TDeverirHandle stage : std::get<TObjectList>(*stages)) {
      const std::optional<TPropertyValue> enabled = ReadObjectProperty(stage, PipelineStageProp::Enabled);
      texts << std::get<QString>(*ReadObjectProperty(stage, PipelineStageProp::Op)) + u' ' +
                 std::get<QString>(*ReadObjectProperty(stage, PipelineStageProp::MQL)) +
                 (enabled && !std::get<bool>(*enabled) ? u" off"_s : QString());
    }
    return texts;
  };
  const QStringList before = state(own);
  const std::optional<TPropertyValue> otherStages = ReadObjectProperty(other.Pipeline(), PipelineProp::Stages);
  // Two handles that are no pipeline: 0, and one of an object that exists but is a stage. The
  // second shows that the kind of the object is checked and not just whether there is one.
  for (const TDeverirHandle refused : {TDeverirHandle(0), std::get<TObjectList>(*otherStages).at(0)}) {
    EXPECT_FALSE(FForm.ReplacePipeline(refused));
    EXPECT_EQ(state(own), before);
  }
  ASSERT_TRUE(FForm.ReplacePipeline(other.Pipeline()));
  EXPECT_EQ(FForm.Pipeline(), own);
  EXPECT_EQ(state(own), state(other.Pipeline()));
  // The comparison before this one would also hold if both sides lost the same thing, so the
  // expected content is spelled out, including the switched-off $skip.
  EXPECT_EQ(state(own), (QStringList{u"returns"_s, u"2"_s, u"25"_s, u"$match { status: 'A' }"_s, u"$skip 3 off"_s}));
  EXPECT_TRUE(FForm.Script().contains(u"returns"_s)) << FForm.Script().toStdString();
  // Gives the other form a third stage. Had the stages been shared instead of copied, this form
  // would now count 3 as well.
  ASSERT_TRUE(other.AddStage(u"$count"_s, u"'n'"_s, true));
  EXPECT_EQ(FForm.StageCount(), 2) << "a copy, not the other form's object";
  // TearDown releases the fixture's form alone, so this local one has to release its own objects.
  other.ReleaseItems();
}

// A script file loads in place of the collection and the stages, in any of the encodings a
// saved script comes in; one that does not read, or is not there, changes nothing. A file's
// pipeline is given back as a script, empty for one that does not read.
TEST_F(EnginePipelineFormService, AScriptFileLoadsInPlaceOfTheStagesOrChangesNothing)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Returns the full path of the written file. The QFile is destroyed on return, which flushes and
  // closes it before the form reads it.
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  const QString plain = write(u"plain.js"_s, "db.orders.aggregate([{ $match: { status: 'A' } }, { $limit: 3 }])");
  // The text starts with the three bytes of a UTF-8 byte order mark. The literal is split after
  // them because a hex escape takes in all hex digits that follow: the d and b of "db" would
  // become part of \xBF.
  const QString marked = write(u"marked.js"_s, "\xEF\xBB\xBF"
                                               "db.getCollection('returns').aggregate([{ $skip: 1 }])");
  const QString broken = write(u"broken.js"_s, "db.orders.aggregate([{ $match: }])");
  const QString missing = folder.filePath(u"missing.js"_s);
  ASSERT_TRUE(FForm.AddStage(u"$count"_s, u"'n'"_s, true));

  // The cases build on each other. The two that fail expect the collection and operators that
  // plain.js has loaded before them, which shows that a failed load leaves the form as it was;
  // moving them to the front would break them.
  const struct {
    QString Path;
    bool Loads;
    QString Collection;
    QStringList Ops;
  } cases[] = {
    {plain, true, u"orders"_s, {u"$match"_s, u"$limit"_s}},
    {broken, false, u"orders"_s, {u"$match"_s, u"$limit"_s}},
    {missing, false, u"orders"_s, {u"$match"_s, u"$limit"_s}},
    {marked, true, u"returns"_s, {u"$skip"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QFileInfo(c.Path).fileName().toStdString());
    QString error;
    EXPECT_EQ(FForm.LoadScriptFile(c.Path, error), c.Loads);
    // The error is expected to be empty exactly when the load succeeds, so a warning on a
    // successful load would fail here too.
    EXPECT_EQ(error.isEmpty(), c.Loads) << error.toStdString();
    if (!c.Loads)
      EXPECT_TRUE(error.contains(QFileInfo(c.Path).fileName())) << "the error names the file: " << error.toStdString();
    QStringList ops;
    for (int index = 0; index < FForm.StageCount(); ++index)
      ops << StageText(index, PipelineStageProp::Op);
    EXPECT_EQ(ops, c.Ops);
    EXPECT_EQ(std::get<QString>(*ReadObjectProperty(FForm.Pipeline(), PipelineProp::Collection)), c.Collection);
  }
  // ScriptOfFile is static and needs no form: it reads the file by itself and leaves FForm and its
  // stages untouched.
  const QString script = TPipelineFormService::ScriptOfFile(plain);
  EXPECT_TRUE(script.contains(u"orders"_s) && script.contains(u"$match"_s) && script.contains(u"$limit"_s))
    << script.toStdString();
  EXPECT_TRUE(TPipelineFormService::ScriptOfFile(broken).isEmpty());
  EXPECT_TRUE(TPipelineFormService::ScriptOfFile(missing).isEmpty());
}

// A script taken into the builder: a pipeline replaces the stages; a find() query, however its
// collection is named, is told apart from a text that does not read; an empty one is neither.
// Only a pipeline changes the stages.
TEST_F(EnginePipelineFormService, AScriptTakenIntoTheBuilderReplacesTheStagesOnlyWhenItIsAPipeline)
{
  ASSERT_TRUE(FForm.AddStage(u"$count"_s, u"'n'"_s, true));
  // The status is 0 for an empty script, 1 for a pipeline, 2 for a find() query and 3 for a text
  // that does not read. The pipeline comes last because it alone changes the form: until then the
  // one $count stage must still be there. The bracketed name and the blanks around the dot check
  // that a find() is recognised however it is written.
  const struct {
    QString Script;
    int32_t Status;
    int Stages;
  } cases[] = {
    {u"db.orders.find({ status: 'A' })"_s, 2, 1},
    {u"db.getCollection('orders').find()"_s, 2, 1},
    {u"db['order items'] . find({})"_s, 2, 1},
    {u"select * from orders"_s, 3, 1},
    {u"db.orders.aggregate([{ $match: }])"_s, 3, 1},
    {u"  \n"_s, 0, 1},
    {u"db.orders.aggregate([{ $match: { a: 1 } }, { $skip: 2 }])"_s, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script.toStdString());
    EXPECT_EQ(FForm.AssignBuilderScript(c.Script), c.Status);
    EXPECT_EQ(FForm.StageCount(), c.Stages);
  }
}

// After a preview, the previews from a stage on are forgotten and the output's with them: the
// earlier stages keep theirs; from the sample (-1) on, every point shows as not run.
TEST_F(EnginePipelineFormService, PreviewsAreForgottenFromAStageOn)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath(u"orders.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"([{"_id": 1, "status": "A"}, {"_id": 2, "status": "B"}, {"_id": 3, "status": "A"}])");
  file.close();
  FForm.SetFolder(folder.path());
  TObjectWriter(FForm.Pipeline()).Set(PipelineProp::Collection, u"orders"_s);
  // The three documents pass through as follows: $match keeps ids 1 and 3, $limit keeps one of
  // them and $skip 0 drops none. Each point of the pipeline thus has a document to show, and a
  // missing preview cannot be put down to an empty result.
  for (const auto& [op, text] :
       {std::pair{u"$match"_s, u"{ status: 'A' }"_s}, std::pair{u"$limit"_s, u"1"_s}, std::pair{u"$skip"_s, u"0"_s}})
    ASSERT_TRUE(FForm.AddStage(op, text, true));
  // Reads one of the pipeline's own status properties; the stages' messages are read with
  // StageText instead.
  const auto status = [this](int32_t property) {
    return std::get<int32_t>(*ReadObjectProperty(FForm.Pipeline(), property));
  };
  // After this call the sample, each stage and the output all have a preview, which gives the
  // resets below something to forget. The sample goes by index -1, the stages by 0 and up.
  FForm.Preview(-2);
  // A dataset handle of 0 means there is no preview at that point.
  ASSERT_NE(FForm.StagePreviewDataset(-1), 0u);
  for (int32_t index = 0; index < 3; ++index)
    ASSERT_NE(FForm.StagePreviewDataset(index), 0u) << index;
  ASSERT_NE(FForm.OutputPreviewDataset(), 0u);
  EXPECT_EQ(StageText(1, PipelineStageProp::PreviewMsg), u"OK"_s);

  // Stage 1 and what comes after it depend on the stage that changed, so stages 1 and 2 and the
  // output lose their previews. The sample and stage 0 lie before it and stay valid.
  FForm.ResetPreviewsFrom(1);
  EXPECT_NE(FForm.StagePreviewDataset(-1), 0u);
  EXPECT_NE(FForm.StagePreviewDataset(0), 0u);
  EXPECT_EQ(StageText(0, PipelineStageProp::PreviewMsg), u"OK"_s);
  for (int32_t index : {1, 2}) {
    EXPECT_EQ(FForm.StagePreviewDataset(index), 0u) << index;
    EXPECT_TRUE(StageText(index, PipelineStageProp::PreviewMsg).isEmpty()) << index;
  }
  EXPECT_EQ(FForm.OutputPreviewDataset(), 0u);
  EXPECT_EQ(status(PipelineProp::OutputPreviewStatus), int32_t(TPipelinePreviewStatus::Unknown));
  EXPECT_EQ(status(PipelineProp::SourcePreviewStatus), int32_t(TPipelinePreviewStatus::Success));

  // The sample feeds everything else, so a reset from -1 takes along the preview of stage 0 that
  // the first reset had spared.
  FForm.ResetPreviewsFrom(-1);
  EXPECT_EQ(FForm.StagePreviewDataset(-1), 0u);
  EXPECT_EQ(FForm.StagePreviewDataset(0), 0u);
  EXPECT_EQ(status(PipelineProp::SourcePreviewStatus), int32_t(TPipelinePreviewStatus::Unknown));
}

TEST_F(EnginePipelineFormService, MovesAndDeletesCheckTheirIndexes)
{
  // The string_view makes the comparison go by characters; comparing two const char pointers with
  // == would compare addresses.
  for (const char* op : {"$limit", "$skip", "$count"})
    ASSERT_TRUE(FForm.AddStage(QString::fromLatin1(op), op == std::string_view("$count") ? u"'n'"_s : u"1"_s, true));
  // Three stages have the indexes 0 to 2, so 3 is the first one past the end, both as a target of
  // a move and for a deletion.
  EXPECT_FALSE(FForm.MoveStage(0, 3));
  EXPECT_FALSE(FForm.DeleteStage(-1));
  EXPECT_FALSE(FForm.DeleteStage(3));
  // The order goes from $limit, $skip, $count to $count, $limit, $skip. Deleting index 1 then
  // removes $limit and leaves $skip at index 1, the stage that is changed next.
  ASSERT_TRUE(FForm.MoveStage(2, 0));
  EXPECT_EQ(StageText(0, PipelineStageProp::Op), u"$count"_s);
  ASSERT_TRUE(FForm.DeleteStage(1));
  EXPECT_EQ(StageText(1, PipelineStageProp::Op), u"$skip"_s);
  ASSERT_TRUE(FForm.UpdateStageOp(1, u"$match"_s));
  EXPECT_EQ(StageText(1, PipelineStageProp::Op), u"$match"_s);
  // The list is read again after the change of operator, so that the kind is taken from the stage
  // that is in the pipeline now.
  const std::optional<TPropertyValue> stages = ReadObjectProperty(FForm.Pipeline(), PipelineProp::Stages);
  EXPECT_EQ(ObjectTypeOf(std::get<TObjectList>(*stages).at(1)), PipelineObjectType::MatchStage)
    << "the stage's kind follows its new operator";
  EXPECT_EQ(StageText(1, PipelineStageProp::MQL), u"1"_s) << "its text stays";
}

// A view of the diagram that reports the right button's client context and answers no size, so
// that event points are diagram units.
class EnginePipelineDiagram : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Each test starts with $limit, $skip and $count as stages 0, 1 and 2, the codes that Node and
    // Selection use for them.
    for (const char* op : {"$limit", "$skip", "$count"})
      ASSERT_TRUE(FForm->AddStage(QString::fromLatin1(op), op == std::string_view("$count") ? u"'n'"_s : u"1"_s, true));
    FContext = PipelineDiagramContext(FForm);
    FDiagram = PipelineDiagram(FForm);
    ASSERT_TRUE(FContext && FDiagram);
    // The view is added to the context before a diagram of that context is made active in it; from
    // then on the events sent to the view reach the form's diagram.
    FView = VfViewCreate();
    VfContextAddControl(FContext, FView);
    VfContextSetActiveDiagram(FContext, FView, FDiagram);
    // The callback is a plain function pointer, so the lambda cannot capture anything and the
    // fixture comes in through the user argument. The wParam holds the address of a structure
    // whose type depends on the message.
    VfControlRegisterCallback(FView, this, [](void* user, int32_t message, uint64_t wParam, int64_t) {
      if (message == vfMessageGetControlSize)
        *reinterpret_cast<TVFControlSize*>(wParam) = TVFControlSize{};
      if (message == vfMessageNotifyRightClickMenu) {
        const auto* param = reinterpret_cast<const TVFDiagramRightClickParam*>(wParam);
        // The client context is a pointer-sized value that carries a node's code. Cutting it to 32
        // bits before making it signed brings negative codes back: 0xFFFFFFFF is read as -1.
        static_cast<EnginePipelineDiagram*>(user)->FMenuNode =
          int32_t(uint32_t(reinterpret_cast<uintptr_t>(param->clientContext)));
      }
    });
  }
  void TearDown() override
  {
    // The view goes first, while the form whose diagram it shows still has its objects.
    VfViewFree(FView);
    FForm->ReleaseItems();
  }
  // Sends one mouse event to the view. The button argument is the one that changed with this
  // event, and buttons are those held down during it. The coordinates are cut to whole numbers, so
  // a point may land up to a unit away from the one given.
  void Send(int32_t kind, const QPointF& at, int32_t button = 0, int32_t buttons = 0) const
  {
    TVFEvent event{};
    event.kind = kind;
    event.x = int32_t(at.x());
    event.y = int32_t(at.y());
    event.button = button;
    event.buttons = buttons;
    VfControlHandleMessage(FView, 0, kind, reinterpret_cast<uint64_t>(&event), 0);
  }
  // A full click: the mouse arrives, presses and lets go at one point. The release passes no held
  // buttons, as the left one is up by then.
  void Click(const QPointF& at) const
  {
    Send(vfEventMouseMove, at);
    Send(vfEventMousePress, at, vfButtonLeft, vfButtonLeft);
    Send(vfEventMouseRelease, at, vfButtonLeft);
  }
  // Looks a node up in a layout computed at the time of the call, because each inserted, moved or
  // deleted stage shifts the boxes. An unknown code is recorded as a failure and gives an empty
  // node.
  TPipelineDiagramNode Node(int32_t code) const
  {
    for (const TPipelineDiagramNode& node : PipelineDiagramLayout(*FForm).Nodes)
      if (node.Code == code)
        return node;
    ADD_FAILURE() << "no node " << code;
    return {};
  }
  QStringList Ops() const
  {
    QStringList ops;
    for (const auto& stage : FForm->StageSummaries())
      ops << stage.Op;
    return ops;
  }
  int32_t Selection() const { return PipelineDiagramSelection(FForm.get()); }

  // Shared ownership, as the diagram functions take the form by shared pointer and
  // PipelineDiagramForm gives the same pointer back.
  std::shared_ptr<TPipelineFormService> FForm = std::make_shared<TPipelineFormService>();
  TDeverirHandle FContext = 0;
  TDeverirHandle FDiagram = 0;
  TDeverirHandle FView = 0;
  // The node named by the latest right click; it starts at 0, which is also the code of the first
  // stage.
  int32_t FMenuNode = 0;
};

TEST_F(EnginePipelineDiagram, ClicksSelectNodesAndTheRightButtonNamesTheNodeUnderIt)
{
  EXPECT_EQ(PipelineDiagram(FForm), FDiagram) << "one diagram per form";
  EXPECT_EQ(PipelineDiagramForm(FDiagram), FForm);
  const auto layout = PipelineDiagramLayout(*FForm);
  // The five nodes are the source, three stages and the output, which leaves four gaps for a "+".
  // Nodes[2] is the stage of code 1, titled "Stage 2" because titles count from 1.
  ASSERT_EQ(layout.Nodes.size(), 5u);
  EXPECT_EQ(layout.Plus.size(), 4u) << "a + between every two nodes";
  EXPECT_EQ(layout.Nodes[2].Title, u"Stage 2"_s);
  EXPECT_EQ(layout.Nodes[2].Caption, u"$skip"_s);
  // Code 0 comes last on purpose of the check: FMenuNode starts at 0, so asked first it would
  // match even if no message had come.
  for (const int32_t code : {1, PipelineDiagramCode::Source, PipelineDiagramCode::Output, 0}) {
    Click(Node(code).Box.center());
    EXPECT_EQ(Selection(), code);
    Send(vfEventMousePress, Node(code).Box.center(), vfButtonRight, vfButtonRight);
    EXPECT_EQ(FMenuNode, code);
  }
  // The point lies 40 units beyond the corner of the last node and so hits neither a node nor a
  // "+". The selection stays at stage 0 from the loop above.
  Click(layout.Nodes.back().Box.bottomRight() + QPointF(40, 40));
  EXPECT_EQ(Selection(), 0) << "a click on nothing keeps the selection";
  Send(vfEventMousePress, QPointF(2, 2), vfButtonRight, vfButtonRight);
  EXPECT_EQ(FMenuNode, PipelineDiagramCode::None);
  FForm->SelectStage(2, false);
  EXPECT_EQ(Selection(), 2) << "the program's own selection shows";
}

TEST_F(EnginePipelineDiagram, APlusInsertsAndSelectsASwitchTurnsAStageOffAndADragMovesIt)
{
  // Plus 0 lies between the source and stage 0, so plus 1 lies between stages 0 and 1. The new
  // $match takes index 1, and $skip and $count move up to 2 and 3.
  Click(PipelineDiagramLayout(*FForm).Plus.at(1).center());
  EXPECT_EQ(Ops(), (QStringList{u"$limit"_s, u"$match"_s, u"$skip"_s, u"$count"_s}));
  EXPECT_EQ(Selection(), 1);

  // After the insertion code 2 is $skip. The node is looked up again for the second click, which
  // has to turn the same stage back on.
  Click(Node(2).Switch.center());
  EXPECT_FALSE(FForm->StageSummaries().at(2).Enabled);
  EXPECT_EQ(Selection(), 1) << "the switch selects nothing";
  Click(Node(2).Switch.center());
  EXPECT_TRUE(FForm->StageSummaries().at(2).Enabled);

  // A press that moves less than the threshold is a click; further, a drag that lands the stage
  // where the mouse is let go.
  const QPointF from = Node(3).Box.center();
  Send(vfEventMousePress, from, vfButtonLeft, vfButtonLeft);
  // Two units stay below the drag threshold. The left button is passed as held, since a move
  // without it would not belong to a drag at all.
  Send(vfEventMouseMove, from + QPointF(2, 0), 0, vfButtonLeft);
  Send(vfEventMouseRelease, from + QPointF(2, 0), vfButtonLeft);
  EXPECT_EQ(Ops().at(3), u"$count"_s);
  EXPECT_EQ(Selection(), 3);
  Send(vfEventMousePress, from, vfButtonLeft, vfButtonLeft);
  // The target is 4 units inside the left edge of the first stage, at the height where the drag
  // began, so the stage is dropped in front of all others.
  const QPointF to(Node(0).Box.left() + 4, from.y());
  // The first move takes the mouse 20 units away and starts the drag; the second carries the stage
  // to its target. The order then goes from $limit, $match, $skip, $count to $count, $limit,
  // $match, $skip.
  for (const QPointF& at : {from - QPointF(20, 0), to})
    Send(vfEventMouseMove, at, 0, vfButtonLeft);
  Send(vfEventMouseRelease, to, vfButtonLeft);
  EXPECT_EQ(Ops(), (QStringList{u"$count"_s, u"$limit"_s, u"$match"_s, u"$skip"_s}));
  EXPECT_EQ(Selection(), 0) << "the moved stage stays selected";

  // Dropped on its own place, nothing moves.
  const QPointF back = Node(1).Box.center();
  Send(vfEventMousePress, back, vfButtonLeft, vfButtonLeft);
  // Thirty units are enough to start a drag, but the mouse is still within the stage's own place,
  // so the order has to stay as it was.
  Send(vfEventMouseMove, back + QPointF(30, 0), 0, vfButtonLeft);
  Send(vfEventMouseRelease, back + QPointF(30, 0), vfButtonLeft);
  EXPECT_EQ(Ops(), (QStringList{u"$count"_s, u"$limit"_s, u"$match"_s, u"$skip"_s}));
}

TEST_F(EnginePipelineDiagram, ALoadedPipelineIsNoEditAndDeletingSelectsTheStageThatTookItsPlace)
{
  QString error;
  // Loading takes the collection's name and the stages as JSON; no stage is selected afterwards,
  // and the source node shows the collection as its caption.
  ASSERT_TRUE(FForm->Load(u"orders"_s, "[{\"$limit\": 1}, {\"$skip\": 2}]", error)) << error.toStdString();
  EXPECT_EQ(Selection(), PipelineDiagramCode::None);
  EXPECT_EQ(Node(PipelineDiagramCode::Source).Caption, u"orders"_s);
  FForm->SelectStage(1, false);
  // The deleted stage was the last one, so none moves into its place and the selection goes to the
  // stage before it, index 0.
  ASSERT_TRUE(FForm->DeleteStage(1));
  EXPECT_EQ(Selection(), 0);
  ASSERT_TRUE(FForm->DeleteStage(0));
  EXPECT_EQ(Selection(), PipelineDiagramCode::Source) << "no stage left: the source";
  // With the source and the output alone there is a single gap, and its "+" is the place for a
  // first stage.
  EXPECT_EQ(PipelineDiagramLayout(*FForm).Plus.size(), 1u);
}

} // namespace
