// Filling a table view's records with the AI, in the engine: the records texts read as rows, the
// answers checked against the request and the columns before anything is kept, and whole runs
// against the tests' provider on loopback over a SQLite table: the request holds exactly the
// records and fields asked for, the batches report their progress, and the result holds the
// page's records and the suggestions as pending rows of their own, the table view untouched.
#include "model/CMAIAssistantConfig.h"
#include "model/CMOptions.h"
#include "startup/EngineCallbacks.h"
#include "engine/LibCC.h"

#include "ai/EngineAIChats.h"
#include "ai/EngineAIQueries.h"
#include "ai/EngineAIQueryRuns.h"
#include "ai/EngineAITableFill.h"
#include "store/EngineContext.h"
#include "store/EngineOptions.h"
#include "store/EngineObjectStore.h"
#include "store/EngineVariants.h"

#include "support/AIProviderTestService.h"
#include "support/GtestWaits.h"
#include "support/LocalAIConfig.h"
#include "support/TableViewDataset.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QSqlError>
#include <QSqlQuery>

#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace table_fill_run_test {

// --- the records text and the answer's checks --------------------------------------------------

TEST(AITableFillRows, RecordsTextsNameThePageRows)
{
  struct TCase {
    QString Text;
    int32_t RowCount;
    QList<int32_t> Rows; // empty with Fails: refused
    bool Fails = false;
  };
  // The text counts records from 1 with both ends included, the result counts rows from 0, sorted
  // and without repeats: "8, 1-2, 2" gives 0, 1 and 7. An empty text means the whole page. A range
  // past the end, such as "1-5" on 4 rows, is refused and not cut short. Spaces may surround an
  // entry but not the dash inside it.
  const QList<TCase> cases{
    {u""_s, 3, {0, 1, 2}},   {u"1-3, 5"_s, 6, {0, 1, 2, 4}}, {u"8, 1-2, 2"_s, 8, {0, 1, 7}},
    {u" 4 "_s, 4, {3}},      {u"1-5"_s, 4, {}, true},        {u"0"_s, 4, {}, true},
    {u"3-1"_s, 4, {}, true}, {u"1 - 2"_s, 4, {}, true},      {u"a"_s, 4, {}, true},
  };
  for (const TCase& item : cases) {
    QList<int32_t> rows;
    // A refusal must come with a reason, while the rows are compared only for accepted texts.
    QString problem;
    EXPECT_EQ(Engine::TableFillRows(item.Text, item.RowCount, rows, problem), !item.Fails) << item.Text.toStdString();
    if (!item.Fails)
      EXPECT_EQ(rows, item.Rows) << item.Text.toStdString();
    else
      EXPECT_FALSE(problem.isEmpty()) << item.Text.toStdString();
  }
}

TEST(AITableFillAnswer, AnswersAreCheckedAgainstTheRequestAndTheColumns)
{
  using namespace Engine;
  // The id column is part of the table but not of the request below, which lets a case answer with
  // a field that exists and still was not asked for.
  const QList<TDatasetColumn> columns{{u"id"_s, DatasetFieldTypeInt64, 0},
                                      {u"name"_s, DatasetFieldTypeString, 0},
                                      {u"amount"_s, DatasetFieldTypeDouble, 0},
                                      {u"born"_s, DatasetFieldTypeDate, 0},
                                      {u"active"_s, DatasetFieldTypeBool, 0}};
  const QStringList fields{u"name"_s, u"amount"_s, u"born"_s, u"active"_s};
  // Column positions that run in step with the field names above: "name" is column 1, "active"
  // column 4.
  const QList<int32_t> targets{1, 2, 3, 4};
  // Batch rows count from 0 while answers count from 1, so this batch expects the records 3 and 5.
  // The next one names no rows and asks for one new record.
  const TTableFillBatch update{{2, 4}, 0};
  const TTableFillBatch insert{{}, 1};
  // A complete object whose opening brace the cases cut off with mid(1), so that a row number or a
  // foreign field can be put in front of the same values.
  const QString good = uR"({"name":"Ann","amount":2.5,"born":"2001-02-03","active":true})"_s;
  const auto fenced = [](const QString& json) { return u"Here they are:\n```json\n"_s + json + u"\n```\nDone."_s; };
  // 1,048,576 characters, well beyond the 65,536 the reason of its case mentions.
  const QString longName = QString(1024 * 1024, u'x');
  struct TCase {
    const char* What;
    QString Answer;
    TTableFillBatch Batch;
    QString Problem; // a part of the reason; empty: accepted
  };
  // Null is accepted for the text, number, date and flag columns alike. A block holding a single
  // object instead of a list is refused with the same reason as an answer without a block.
  const QList<TCase> cases{
    {"two records of the page",
     fenced(u"[{\"row\":3,"_s + good.mid(1) + u",{\"row\":5,"_s + good.mid(1) + u"]"_s),
     update,
     {}},
    {"a new record", fenced(u"["_s + good + u"]"_s), insert, {}},
    {"nulls are values", fenced(uR"([{"name":null,"amount":null,"born":null,"active":null}])"_s), insert, {}},
    {"no code block", u"I would fill them with names."_s, insert, u"no JSON code block"_s},
    {"a code block that is no list", fenced(good), insert, u"no JSON code block"_s},
    {"one record short", fenced(u"[{\"row\":3,"_s + good.mid(1) + u"]"_s), update, u"holds 1 records where 2"_s},
    {"a record not asked for", fenced(u"[{\"row\":3,"_s + good.mid(1) + u",{\"row\":4,"_s + good.mid(1) + u"]"_s),
     update, u"row 4"_s},
    {"a record twice", fenced(u"[{\"row\":3,"_s + good.mid(1) + u",{\"row\":3,"_s + good.mid(1) + u"]"_s), update,
     u"came twice"_s},
    {"a field missing", fenced(uR"([{"name":"Ann","amount":1,"born":"2001-02-03"}])"_s), insert,
     u"lacks the field \"active\""_s},
    {"a field not asked for", fenced(u"[{\"id\":7,"_s + good.mid(1) + u"]"_s), insert,
     u"\"id\", which was not asked"_s},
    {"a number as text", fenced(uR"([{"name":"Ann","amount":"many","born":"2001-02-03","active":true}])"_s), insert,
     u"\"amount\" is not a number"_s},
    {"a date that is none", fenced(uR"([{"name":"Ann","amount":1,"born":"yesterday","active":true}])"_s), insert,
     u"\"born\" is not a date"_s},
    {"a flag that is text", fenced(uR"([{"name":"Ann","amount":1,"born":"2001-02-03","active":"yes"}])"_s), insert,
     u"\"active\" is not true or false"_s},
    {"a value of 1 MB",
     fenced(u"[{\"name\":\""_s + longName + uR"(","amount":1,"born":"2001-02-03","active":true}])"_s), insert,
     u"longer than 65536 characters"_s},
    {"a list for a text", fenced(uR"([{"name":["A"],"amount":1,"born":"2001-02-03","active":true}])"_s), insert,
     u"not a single value"_s},
  };
  for (const TCase& item : cases) {
    // The list is new for each case, so an empty one after a refusal shows that nothing was kept,
    // even where the first record of the answer was good.
    QList<TTableFillRecord> records;
    QString problem;
    const bool accepted = ParseTableFillAnswer(item.Answer, columns, fields, targets, item.Batch, records, problem);
    EXPECT_EQ(accepted, item.Problem.isEmpty()) << item.What << ": " << problem.toStdString();
    // An update has to give as many records as the batch has rows, an insert as many as it asks
    // for.
    if (item.Problem.isEmpty())
      EXPECT_EQ(records.size(), item.Batch.Rows.isEmpty() ? item.Batch.NewRecords : item.Batch.Rows.size())
        << item.What;
    else {
      EXPECT_TRUE(problem.contains(item.Problem)) << item.What << ": " << problem.toStdString();
      EXPECT_TRUE(records.isEmpty()) << item.What;
    }
  }
  QList<TTableFillRecord> records;
  QString problem;
  // The answer names record 5 before record 3, the reverse of the request. That is accepted, and
  // the records keep the order of the answer.
  ASSERT_TRUE(ParseTableFillAnswer(fenced(u"[{\"row\":5,"_s + good.mid(1) + u",{\"row\":3,"_s + good.mid(1) + u"]"_s),
                                   columns, fields, targets, update, records, problem));
  // The answer's number 5 turns into row 4 of the page.
  EXPECT_EQ(records.at(0).Row, 4);
  EXPECT_EQ(records.at(1).Row, 2);
  // The values follow the order of the requested fields, and a date stays the text it arrived as.
  EXPECT_EQ(records.at(0).Values, (QVariantList{u"Ann"_s, 2.5, u"2001-02-03"_s, true}));
}

// --- whole runs ---------------------------------------------------------------------------------

struct TProgress {
  // Counts the records finished so far over the whole fill, not those of the latest batch.
  int64_t Done = 0;
  int64_t Total = 0;
};
// Runs take place on a worker thread, so the notifications may arrive outside the test's thread.
// This lock guards both lists below. It is not recursive and Record takes it, so a test must not
// hold it while a run is going on.
std::mutex ProgressLock;
QList<TProgress> Progress;
QStringList Failures;

// The notification's name decides how userInfo is read: for progress it is the handle of a variant
// map carried in the pointer, for a failure it is a UTF-8 text.
void Record(void*, void*, const char*, const char* name, TDeverirHandle, void* userInfo, void*)
{
  const std::lock_guard guard(ProgressLock);
  if (QByteArrayView(name) == "TableViewAIFillProgressed") {
    const auto map = TDeverirHandle(reinterpret_cast<uintptr_t>(userInfo));
    Progress.append({Engine::VariantAsInt64(Engine::VariantMapGet(map, "progressed_count")),
                     Engine::VariantAsInt64(Engine::VariantMapGet(map, "total_count"))});
  } else
    Failures.append(QString::fromUtf8(static_cast<const char*>(userInfo)));
}

// The user turn of a request body.
QString UserTurn(const QByteArray& body)
{
  // The first message with the user's role is taken, whatever stands before it; a body without one
  // gives an empty text.
  for (const QJsonValue message : QJsonDocument::fromJson(body).object()[u"messages"_s].toArray())
    if (message[u"role"_s].toString() == u"user"_s)
      return message[u"content"_s].toString();
  return {};
}

// The records of the request's JSON block.
QJsonArray RequestRecords(const QString& turn)
{
  // The match is lazy, so it ends at the first closing fence and later blocks stay out, and the
  // dot has to match line breaks because the JSON spans several lines. A turn without a block
  // gives an empty array.
  static const QRegularExpression block(u"```json\\n(.*?)\\n```"_s, QRegularExpression::DotMatchesEverythingOption);
  return QJsonDocument::fromJson(block.match(turn).captured(1).toUtf8()).array();
}

// FillQuery stores an action together with its request map, Run executes it against the local
// service, and Record collects what the engine reports meanwhile. The tests then compare the
// request sent, the reports and the result's datasets.
class AITableFillRun : public TableViewDataset {
protected:
  void SetUp() override
  {
    TableViewDataset::SetUp();
    // The fill samples the page's records read so far: the cases count on the whole page.
    ASSERT_TRUE(FView->WaitForCount(20000));
    QDir(Engine::AIQueryFolder()).removeRecursively();
    RegisterEngineCallbacks();
    FCenter = LibCC::notificationCenterCreate(FFacade.Handle(), Record);
    // Only these two names are observed. Record relies on that when it reads whatever is not
    // progress as a failure text, so observing another name means changing it too.
    for (const char* name : {"TableViewAIFillProgressed", "CSAIAssistantCenterExecuteQueryFailed"})
      LibCC::notificationCenterAddObserver(FCenter, this, this, "On", name, 0, nullptr);
    FConfig = AddLocalAIConfig(FFacade.Handle(), FService.Host());
    // Both lists are globals and outlive a fixture, so what the previous test recorded is removed
    // here.
    const std::lock_guard guard(ProgressLock);
    Progress.clear();
    Failures.clear();
  }
  // Results are freed before the base class takes down the dataset and its context, and the
  // observer is removed before its center is freed.
  void TearDown() override
  {
    for (const TDeverirHandle result : FResults)
      Engine::FreeAIQueryResult(result);
    LibCC::notificationCenterRemoveAllObserver(FCenter, this);
    LibCC::notificationCenterFree(FCenter);
    QDir(Engine::AIQueryFolder()).removeRecursively();
    TableViewDataset::TearDown();
  }

  // A fill action with its request map, over the fixture's table view unless dataset names another.
  TDeverirHandle FillQuery(const QStringList& targets, const QStringList& sources, const QString& records, bool insert,
                           TDeverirHandle dataset = 0)
  {
    Engine::TAIQueryValues values;
    // The counter gives the actions of one test different names, as the refusal test saves several
    // in a row.
    values.Name = u"Fill %1"_s.arg(++FQueries);
    values.Request = u"Make the names friendly."_s;
    values.QueryType = 9;
    values.UseCases = 1u << 3;
    values.InputTypes = 1u << Engine::AIQueryInput::TableView;
    QString error;
    const TDeverirHandle query =
      Engine::AddAIQuery(FFacade.Handle(), Engine::ContextLocalProjectOf(FFacade.Handle()), values, error);
    EXPECT_NE(query, 0u) << error.toStdString();
    const auto list = [](const QStringList& texts) {
      const TDeverirHandle list = Engine::VariantListCreate();
      for (const QString& text : texts)
        Engine::VariantListAdd(list, Engine::VariantCreateString(text.toUtf8()), -1);
      return Engine::VariantCreateList(list);
    };
    const TDeverirHandle map = Engine::VariantMapCreate();
    // The map carries the dataset's handle in pointer form, as a weak pointer. A dataset of 0
    // means the fixture's own table view.
    Engine::VariantMapSet(
      map, "dataset",
      Engine::VariantCreateWeakPointer(reinterpret_cast<void*>(uintptr_t(dataset ? dataset : FHandle))));
    Engine::VariantMapSet(map, "targetfields", list(targets));
    // Without reference fields the entry is left out altogether and not set to an empty list.
    if (!sources.isEmpty())
      Engine::VariantMapSet(map, "sourcefields", list(sources));
    // The text has two meanings. Without insert it names records of the page, as in "2-3, 7"; with
    // insert it is the number of new records, as in "120".
    Engine::VariantMapSet(map, "records", Engine::VariantCreateString(records.toUtf8()));
    Engine::VariantMapSet(map, "insert", Engine::VariantCreateBool(insert));
    // The request map is stored on the action itself, and the run finds it there, since Run passes
    // no more than the action's handle.
    Engine::TObjectWriter(query).Set(Engine::AIQueryProp::ExtraInfo,
                                     Engine::TVariantRef{Engine::VariantCreateMap(map)});
    return query;
  }

  // Runs the action to its end and returns its result, or 0 when there is none. Results are noted
  // for TearDown, so a test must not free them itself.
  TDeverirHandle Run(TDeverirHandle query)
  {
    TDeverirHandle result = 0;
    std::thread worker([&] { result = Engine::RunAIQuery(FFacade.Handle(), FHandle, query, FConfig, {}); });
    // The join blocks the test's thread, so this works only because the service answers without
    // that thread's event loop. It also makes the result readable without a lock.
    worker.join();
    if (result)
      FResults.append(result);
    return result;
  }

  // A dataset item of the result by its property.
  std::shared_ptr<Engine::TDatasetItem> ResultDataset(TDeverirHandle result, int32_t property)
  {
    // A result lacking the property yields an empty reference instead of an error, so callers
    // check the returned item before use.
    const auto handle = Engine::ReadPlain<Engine::TInterfaceRef>(result, property).value_or(Engine::TInterfaceRef{});
    return Engine::Find<Engine::TDatasetItem>(handle.Handle);
  }

  TDeverirHandle FCenter = 0;
  TDeverirHandle FConfig = 0;
  TAIProviderTestService FService;
  QList<TDeverirHandle> FResults;
  int FQueries = 0;
};

TEST_F(AITableFillRun, ChosenRecordsGoOutWithTheirReferenceFieldsAndComeBackAsPendingRows)
{
  // Every record asked for gets its name from its id.
  FService.SetAnswering([](const QByteArray& body) {
    // The names are built from the id the request carried, not from the row number. A record sent
    // with the wrong reference value would therefore show in the result.
    QJsonArray answer;
    for (const QJsonValue record : RequestRecords(UserTurn(body)))
      answer.append(
        QJsonObject{{u"row"_s, record[u"row"_s]}, {u"name"_s, u"Friendly %1"_s.arg(record[u"id"_s].toInt())}});
    return QStringList{u"```json\n"_s, QString::fromUtf8(QJsonDocument(answer).toJson()), u"```\n"_s};
  });
  const TDeverirHandle result = Run(FillQuery({u"name"_s}, {u"id"_s}, u"2-3, 7"_s, false));
  ASSERT_NE(result, 0u) << Failures.join(u' ').toStdString();

  const QString turn = UserTurn(FService.Requests().back().Body);
  EXPECT_TRUE(turn.startsWith(u"Make the names friendly."_s)) << turn.toStdString();
  EXPECT_TRUE(turn.contains(u"- name (text)"_s)) << turn.toStdString();
  // Exactly the records asked for, each with its number and its reference field only.
  EXPECT_EQ(RequestRecords(turn),
            (QJsonArray{QJsonObject{{u"row"_s, 2}, {u"id"_s, 2}}, QJsonObject{{u"row"_s, 3}, {u"id"_s, 3}},
                        QJsonObject{{u"row"_s, 7}, {u"id"_s, 7}}}));
  {
    const std::lock_guard guard(ProgressLock);
    // Three records fit into one batch, so there is a single report, already complete.
    ASSERT_EQ(Progress.size(), 1);
    EXPECT_EQ(Progress.at(0).Done, 3);
    EXPECT_EQ(Progress.at(0).Total, 3);
  }

  const auto source = ResultDataset(result, Engine::AIQueryResultProp::SourceDataset);
  const auto suggested = ResultDataset(result, Engine::AIQueryResultProp::ResultDataset);
  ASSERT_TRUE(source && suggested);
  ASSERT_EQ(source->RowCount(), 3);
  // The source dataset keeps the page's own names, in the order of the records asked for: its
  // third row is record 7.
  EXPECT_EQ(source->Value(1, 0)->toString(), u"item 2"_s);
  EXPECT_EQ(source->Value(1, 2)->toString(), u"item 7"_s);
  ASSERT_EQ(suggested->RowCount(), 3);
  EXPECT_EQ(suggested->Column(0).Type, Engine::DatasetFieldTypeBool);
  QStringList rows;
  for (int32_t row = 0; row < suggested->RowCount(); ++row) {
    // The suggestions are rows waiting to be inserted into the result's own dataset, which is how
    // they can be looked over without changing the table view.
    EXPECT_EQ(suggested->View()->RowStatus(row), Engine::TRowStatus::Inserted);
    // Two columns stand before the table's own: the check mark at 0 and the record number at 1.
    // The name therefore moves from 1 to 3 and the amount from 2 to 4.
    rows.append(u"%1 %2 %3 %4"_s.arg(suggested->Value(0, row)->toBool() ? u"true"_s : u"false"_s)
                  .arg(suggested->Value(1, row)->toInt())
                  .arg(suggested->Value(3, row)->toString())
                  .arg(suggested->Value(4, row)->toDouble()));
  }
  // Checked, the page's record number, the suggestion, the other fields as they were.
  EXPECT_EQ(rows, (QStringList{u"true 2 Friendly 2 3"_s, u"true 3 Friendly 3 4.5"_s, u"true 7 Friendly 7 10.5"_s}));
  EXPECT_FALSE(FView->IsChanged());
}

TEST_F(AITableFillRun, NewRecordsComeInBatchesWithTheirProgress)
{
  FService.SetAnswering([](const QByteArray& body) {
    const QString turn = UserTurn(body);
    // The service reads the wanted count from the prompt, so the answers have the right size
    // whatever the batch size is.
    const int count = QRegularExpression(u"Generate (\\d+) new records"_s).match(turn).captured(1).toInt();
    QJsonArray answer;
    for (int i = 0; i < count; ++i)
      answer.append(QJsonObject{{u"name"_s, u"New %1"_s.arg(i)}, {u"amount"_s, i}});
    return QStringList{u"```json\n"_s + QString::fromUtf8(QJsonDocument(answer).toJson()) + u"```"_s};
  });
  const TDeverirHandle result = Run(FillQuery({u"name"_s, u"amount"_s}, {u"name"_s}, u"120"_s, true));
  ASSERT_NE(result, 0u) << Failures.join(u' ').toStdString();
  // 120 new records are asked for in batches of 50, 50 and 20.
  ASSERT_EQ(FService.Requests().size(), 3);
  const QString first = UserTurn(FService.Requests().at(0).Body);
  EXPECT_TRUE(first.contains(u"Generate 50 new records"_s)) << first.toStdString();
  // The page's records go along as samples, without record numbers.
  EXPECT_EQ(RequestRecords(first).size(), Engine::SampleRecords);
  // Only the reference field goes out; a sample has no record number because nothing is to be
  // matched to it.
  EXPECT_EQ(RequestRecords(first).at(0), (QJsonObject{{u"name"_s, u"item 1"_s}}));
  EXPECT_TRUE(UserTurn(FService.Requests().at(2).Body).contains(u"Generate 20 new records"_s));
  {
    const std::lock_guard guard(ProgressLock);
    QList<int64_t> done;
    for (const TProgress& step : Progress) {
      done.append(step.Done);
      EXPECT_EQ(step.Total, 120);
    }
    // The reports add up over the batches: 50, then 50 + 50, then 100 + 20.
    EXPECT_EQ(done, (QList<int64_t>{50, 100, 120}));
  }
  // New records have no counterpart on the page, so the source dataset is there but empty.
  EXPECT_EQ(ResultDataset(result, Engine::AIQueryResultProp::SourceDataset)->RowCount(), 0);
  const auto suggested = ResultDataset(result, Engine::AIQueryResultProp::ResultDataset);
  ASSERT_EQ(suggested->RowCount(), 120);
  // The record numbers run on across the batches, so the last row has number 120.
  EXPECT_EQ(suggested->Value(1, 119)->toInt(), 120);
  // The service numbers its names from 0 in each answer, so the last of the 20 records in the
  // third batch is "New 19".
  EXPECT_EQ(suggested->Value(3, 119)->toString(), u"New 19"_s);
  EXPECT_TRUE(suggested->Value(2, 119)->isNull()) << "the id was not asked for";
}

TEST_F(AITableFillRun, AWrongAnswerInAnyBatchFailsTheFillWithItsReasonAndKeepsNothing)
{
  int calls = 0;
  FService.SetAnswering([&calls](const QByteArray&) {
    // The second batch answers one record short.
    QJsonArray answer;
    // The counter is raised before the comparison, so the first answer is complete and the second
    // holds 49 records.
    const int count = ++calls == 2 ? 49 : 50;
    for (int i = 0; i < count; ++i)
      answer.append(QJsonObject{{u"name"_s, u"n"_s}});
    return QStringList{u"```json\n"_s + QString::fromUtf8(QJsonDocument(answer).toJson()) + u"```"_s};
  });
  // 150 records would take three batches. The good first batch is given up along with the failed
  // second one, and the run returns no result.
  EXPECT_EQ(Run(FillQuery({u"name"_s}, {}, u"150"_s, true)), 0u);
  // Taken only after the run has returned, since Record needs the same lock to note the failure.
  const std::lock_guard guard(ProgressLock);
  ASSERT_EQ(Failures.size(), 1);
  EXPECT_TRUE(Failures.at(0).contains(u"holds 49 records where 50 were asked for"_s)) << Failures.at(0).toStdString();
  EXPECT_EQ(FService.Requests().size(), 2) << "the fill stops at the failing batch";
  EXPECT_FALSE(FView->IsChanged());
}

TEST_F(AITableFillRun, AStoppedFillEndsWithoutResultFailureOrFurtherBatches)
{
  // The first batch's answer stalls until the run is stopped.
  FService.FailNext(TAIProviderFault::Stalled);
  const TDeverirHandle query = FillQuery({u"name"_s}, {}, u"120"_s, true);
  // Starts at 1 so that the 0 expected below must come from the run and not from the initial
  // value.
  TDeverirHandle result = 1;
  // Run would wait for the end, but here the test has to act while the fill is under way, so it
  // keeps the thread itself.
  std::thread worker([&] { result = Engine::RunAIQuery(FFacade.Handle(), FHandle, query, FConfig, {}); });
  // Waiting for pieces of the answer makes sure that the stop meets a request in progress and not
  // one that has yet to be sent.
  QTRY_VERIFY_WITH_TIMEOUT(FService.PiecesSent() >= 2, 20000);
  // The runs are stopped by their action's handle, as the run's own result does not exist yet.
  Engine::CancelAIQueryRuns(query);
  worker.join();
  EXPECT_EQ(result, 0u);
  // A complete fill of 120 records would have made three requests.
  EXPECT_EQ(FService.Requests().size(), 1);
  const std::lock_guard guard(ProgressLock);
  // A stop is no failure: it is not reported as one, and the unfinished batch counts for no
  // progress.
  EXPECT_TRUE(Failures.isEmpty()) << Failures.join(u' ').toStdString();
  EXPECT_TRUE(Progress.isEmpty());
}

TEST_F(AITableFillRun, RequestsThatCannotBeFilledAreRefusedBeforeAsking)
{
  struct TCase {
    QStringList Targets;
    QString Records;
    bool Insert;
    QString Problem;
  };
  // Field names are matched with their case, so "NAME" does not find "name". The range 39-41 is
  // refused as a whole although 39 and 40 exist on the page of 40 records, and a count of 0 is no
  // valid number of new records.
  const QList<TCase> cases{
    {{u"nickname"_s}, {}, false, u"no field \"nickname\""_s},
    {{u"NAME"_s}, {}, false, u"no field \"NAME\""_s},
    {{u"name"_s}, u"39-41"_s, false, u"not among the 40 records"_s},
    {{u"name"_s}, u"0"_s, true, u"not a number of records"_s},
  };
  for (const TCase& item : cases) {
    EXPECT_EQ(Run(FillQuery(item.Targets, {}, item.Records, item.Insert)), 0u);
    // The lock is released at the end of each pass, before the next run can report its own
    // failure.
    const std::lock_guard guard(ProgressLock);
    ASSERT_EQ(Failures.size(), 1) << item.Problem.toStdString();
    // Taking the failure out leaves the list empty, so the next case can again expect exactly one.
    EXPECT_TRUE(Failures.takeFirst().contains(item.Problem)) << item.Problem.toStdString();
  }
  // Checked once after the loop, this covers all the cases: none of them reached the provider.
  EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(AITableFillRun, APostgreSqlTablesDatesAndNumbersGoOutAndComeBackAsTheirColumnsTakeThem)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, settings))
    GTEST_SKIP() << "no PostgreSQL server given";
  // The process id keeps test runs that share a server from using the same table.
  const QString table = u"fill_items_%1"_s.arg(QCoreApplication::applicationPid());
  auto executor = std::make_shared<Engine::TConnectionExecutor>();
  ASSERT_EQ(executor->Open(settings), QString());
  // Returns the database's error text, or an empty string when the statement worked, so the
  // callers compare with an empty string.
  const auto exec = [&](const QString& sql) {
    return executor->Run([sql](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(sql) ? QString() : query.lastError().text();
    });
  };
  ASSERT_EQ(exec(u"DROP TABLE IF EXISTS %1"_s.arg(table)), QString());
  ASSERT_EQ(exec(u"CREATE TABLE %1 (id integer PRIMARY KEY, name text, born date, amount numeric(8,2))"_s.arg(table)),
            QString());
  // Drops the table however the test ends, including after a failed assertion. The guard further
  // down is destroyed earlier, so the dataset item is taken away before its table disappears.
  const auto dropTable = qScopeGuard([&] { exec(u"DROP TABLE IF EXISTS %1"_s.arg(table)); });
  ASSERT_EQ(exec(u"INSERT INTO %1 VALUES (1, 'Ann', '1990-01-02', 1.5), (2, 'Bob', NULL, 2.25)"_s.arg(table)),
            QString());
  Engine::TTableViewSource source;
  source.Table = table;
  // The test shares the view with the dataset item, so it can still ask at the end whether the
  // fill changed it.
  auto view = std::make_shared<Engine::TTableView>(executor, source);
  ASSERT_EQ(view->Open(), QString());
  const TDeverirHandle handle = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(view, ccPGSQL));
  const auto takeItem = qScopeGuard([&] { Engine::TakeItem(handle); });

  FService.SetAnswering([](const QByteArray& body) {
    // The values depend on the record number: record 2 gets the date 2000-02-15 and the amount 2 *
    // 10.5 = 21.
    QJsonArray answer;
    for (const QJsonValue record : RequestRecords(UserTurn(body)))
      answer.append(QJsonObject{{u"row"_s, record[u"row"_s]},
                                {u"born"_s, u"2000-0%1-15"_s.arg(record[u"row"_s].toInt())},
                                {u"amount"_s, record[u"row"_s].toInt() * 10.5}});
    return QStringList{u"```json\n"_s + QString::fromUtf8(QJsonDocument(answer).toJson()) + u"```"_s};
  });
  // The empty records text asks for both rows of the page, and the handle puts this view in place
  // of the fixture's. The field "born" is reference and target at once, so its present value goes
  // out and a new one comes back.
  const TDeverirHandle result = Run(FillQuery({u"born"_s, u"amount"_s}, {u"name"_s, u"born"_s}, {}, false, handle));
  ASSERT_NE(result, 0u) << Failures.join(u' ').toStdString();
  const QString turn = UserTurn(FService.Requests().back().Body);
  EXPECT_TRUE(turn.contains(u"- born (date, YYYY-MM-DD)"_s)) << turn.toStdString();
  EXPECT_TRUE(turn.contains(u"- amount (number)"_s)) << turn.toStdString();
  // The server's date goes out as the date it is, a NULL as null.
  EXPECT_EQ(RequestRecords(turn),
            (QJsonArray{QJsonObject{{u"row"_s, 1}, {u"name"_s, u"Ann"_s}, {u"born"_s, u"1990-01-02"_s}},
                        QJsonObject{{u"row"_s, 2}, {u"name"_s, u"Bob"_s}, {u"born"_s, QJsonValue()}}}));
  const auto suggested = ResultDataset(result, Engine::AIQueryResultProp::ResultDataset);
  ASSERT_TRUE(suggested);
  ASSERT_EQ(suggested->RowCount(), 2);
  // After the two leading columns come id, name, born and amount, which puts the date at 4 and the
  // amount at 5. The column keeps its date type in the result.
  EXPECT_EQ(suggested->Column(4).Type, Engine::DatasetFieldTypeDate);
  EXPECT_EQ(suggested->Value(4, 1)->toString(), u"2000-02-15"_s);
  EXPECT_DOUBLE_EQ(suggested->Value(5, 1)->toDouble(), 21.0);
  // The name was a reference only, so the suggestion carries over the page's value.
  EXPECT_EQ(suggested->Value(3, 0)->toString(), u"Ann"_s);
  EXPECT_FALSE(view->IsChanged());
}

} // namespace table_fill_run_test
