// The auto-complete editor's workers against a live SQLite file: the identifier fetch fills list
// 100001 once per scope, the parser thread parses what the editor holds and answers completion
// requests from it, and its waits end within their bounds.
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EditorSetup.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/LibEE.h"
#include "libs/engine/SavedConnections.h"
#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "support/LoopbackMongoServer.h"
#include "support/Waiting.h"
#include "support/ScintillaMessages.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "editor/EEAutoCompleteBox.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The editor, with its library handle in reach for the entries the program calls from inside a
// session.
class TMemoWithHandle : public TEEAutoCompleteMemo {
public:
  using TEEMemo::Handle;
};

class EEAutoCompleteMemo : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    ASSERT_EQ(LibEELoadState(), lsLoaded);
    DeverirThreadCenter = &FCenter;
    FSavedLimit = std::exchange(DeverirOptions.SyntaxHighlightingSize, 10);
    ASSERT_TRUE(FFolder.isValid());
    const QString path = FFolder.filePath(u"shop.sqlite"_s);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"autocomplete-fixture"_s);
      db.setDatabaseName(path);
      ASSERT_TRUE(db.open());
      QSqlQuery(db).exec(u"CREATE TABLE \"Kunden Ü\" (id INTEGER, \"Größe\" TEXT)"_s);
      QSqlQuery(db).exec(u"CREATE TABLE orders (line INTEGER)"_s);
    }
    QSqlDatabase::removeDatabase(u"autocomplete-fixture"_s);
    FServer = FConnections.Add(Engine::TServerKind::Sqlite, u"Shop"_s, {.Database = path});
    FOtherServer = FConnections.Add(Engine::TServerKind::Sqlite, u"Other"_s, {.Database = path});
    FMemo = new TMemoWithHandle;
    FMemo->InitEditor(&FHost);
    FMemo->SetUseAutoComplete(true);
  }

  void TearDown() override
  {
    delete FMemo;
    FCenter.WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    DeverirOptions.SyntaxHighlightingSize = FSavedLimit;
  }

  // The editor completes in the scope of the shop's file, whose names the cache has not read yet,
  // in its schema "main".
  void UseScopeNotYetRead()
  {
    FMemo->InstallIdentifiers(LibEE::eeCreateKeywordBuilder(), FServer);
    FMemo->SetAutoCompleteCatalogSchema(QString(), u"main"_s);
  }

  // The editor shown with the keyboard's focus, as the user types into it.
  void ShowAndFocus()
  {
    FHost.resize(500, 300);
    FHost.show();
    FMemo->EditorWidget()->setFocus();
  }
  void Type(const QString& typed)
  {
    for (const QChar character : typed)
      QTest::sendKeyEvent(QTest::Click, FMemo->EditorWidget(), Qt::Key_unknown, QString(character), Qt::NoModifier);
  }
  // The rows of the completion list the user sees; none while it is closed.
  QStringList ShownRows() const
  {
    QStringList shown;
    const QAbstractItemModel* model = FMemo->AutoCompleteBox()->model();
    for (int row = 0; row < model->rowCount() && FMemo->IsAutoCompleteWindowShowing(); ++row)
      shown << model->index(row, 0).data().toString();
    return shown;
  }

  std::set<QByteArray> Suggestions(int64_t pos, bool needsFetch)
  {
    std::set<QByteArray> names;
    if (const TCompletionSuggestionList* list = FMemo->ParserThread()->GetParserResult(pos, needsFetch))
      for (int64_t i = 0; i < list->count; ++i)
        if (list->items[i].wordType == cwtField)
          names.insert(list->items[i].name);
    return names;
  }

  TFacadeContext FFacade;
  TDeverirThreadCenter FCenter;
  QTemporaryDir FFolder;
  SavedConnections FConnections;
  TDeverirHandle FServer = 0;
  TDeverirHandle FOtherServer = 0;
  QWidget FHost;
  TMemoWithHandle* FMemo = nullptr;
  int32_t FSavedLimit = 0;
};

// The completion list takes the theme of the program, also after a switch while it exists.
TEST_F(EEAutoCompleteMemo, TheCompletionListFollowsTheTheme)
{
  for (const TDeverirTheme theme : {themeDark, themeWindows}) {
    DeverirOptions.DeverirTheme = theme;
    theme == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    EXPECT_EQ(FMemo->DarkTheme(), theme == themeDark);
    EXPECT_EQ(FMemo->AutoCompleteBox()->palette().color(QPalette::Base),
              ThemeQColor(TThemeColor::CompletionBack, theme));
  }
}

TEST_F(EEAutoCompleteMemo, IdentifiersOfAScopeFillListOneHundredThousandAndOne)
{
  std::optional<bool> first, second, third;
  FMemo->FetchIdentifiers_Async_FormID(
    FServer, [&](bool done) { first = done; }, RegisterNewFormID());
  FMemo->FetchIdentifiers_Async_FormID(
    FServer, [&](bool done) { second = done; }, RegisterNewFormID());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return first.has_value(); }));
  EXPECT_TRUE(*first);
  EXPECT_FALSE(second.has_value()) << "a second fetch of the running scope starts nothing";
  // The schema "main" and both tables.
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEIdentifierList), 3);
  EXPECT_EQ(FMemo->ScopeHolderHandle(), FServer);

  // Another scope detaches the running fetch, whose caller hears false.
  FMemo->FetchIdentifiers_Async_FormID(
    FServer + 1000000, [&](bool done) { second = done; }, RegisterNewFormID());
  FMemo->FetchIdentifiers_Async_FormID(
    FOtherServer, [&](bool done) { third = done; }, RegisterNewFormID());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return second.has_value() && third.has_value(); }));
  EXPECT_FALSE(*second);
  EXPECT_TRUE(*third);
  EXPECT_EQ(FMemo->ScopeHolderHandle(), FOtherServer);

  // A fetch whose form closed meanwhile reports nothing and leaves the list alone.
  std::optional<bool> closed;
  const uint32_t formID = RegisterNewFormID();
  FMemo->ClearIdentifiers();
  FMemo->FetchIdentifiers_Async_FormID(
    FServer, [&](bool done) { closed = done; }, formID);
  RemoveFormID(formID);
  FCenter.WaitThreadsTerminate();
  EXPECT_FALSE(closed.has_value());
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEIdentifierList), -1);
}

TEST_F(EEAutoCompleteMemo, TheParserThreadAnswersFromTheEditorsText)
{
  std::optional<bool> fetched;
  FMemo->FetchIdentifiers_Async_FormID(
    FServer, [&](bool done) { fetched = done; }, RegisterNewFormID());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return fetched.has_value(); }));
  FMemo->StartParserThread();
  FMemo->SetParserConnType(ccSQLITE);
  FMemo->SetParserCurrentTargetRef(FServer);
  const QByteArray text = "select k. from \"Kunden Ü\" k";
  FMemo->SetText(text);
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  EXPECT_EQ(Suggestions(text.indexOf('.') + 1, false), (std::set<QByteArray>{"id", "Größe"}));

  // An edit is parsed again and answered from the new text.
  FMemo->SetText("select o. from orders o");
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  EXPECT_EQ(Suggestions(9, false), (std::set<QByteArray>{"line"}));

  // A paused thread parses nothing: the wait ends at its bound.
  FMemo->PauseParserThread();
  EXPECT_FALSE(FMemo->ParserThread()->WaitForUpdatedParseResult(200));
  FMemo->ResumeParserThread();
  EXPECT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
}

// After a dot the names under the parent come from the identifier cache at once; when it holds
// none, a worker reads the parent as a schema and the list fills when it answers: a schema's
// tables, and in a scope read whole, a table's fields of the current schema (a table's name in a
// scope not read is no schema, and finds nothing).
TEST_F(EEAutoCompleteMemo, TheNamesUnderADottedParentFillListOneHundredThousandAndTwo)
{
  EXPECT_EQ(FMemo->FetchDotIdentifiers("main"), 0) << "nothing without a scope";
  UseScopeNotYetRead();
  EXPECT_EQ(FMemo->SchemaName(), "main");
  const struct {
    QByteArray Parent;
    bool ReadScope;
    int64_t AtOnce, Answered;
  } cases[] = {{"main", false, 0, 2},   {"main", false, 2, 2}, {"nowhere", false, 0, 0},
               {"orders", false, 0, 0}, {"orders", true, 1, 1}, {"Kunden Ü", true, 2, 2},
               {"main", true, 2, 2}};
  std::optional<bool> scopeRead;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Parent.toStdString());
    if (c.ReadScope && !scopeRead) {
      FMemo->FetchIdentifiers_Async_FormID(
        FOtherServer, [&](bool done) { scopeRead = done; }, RegisterNewFormID());
      ASSERT_TRUE(ServeMainThreadUntil([&] { return scopeRead.has_value(); }));
    }
    const int32_t found = FMemo->FetchDotIdentifiers(c.Parent);
    EXPECT_EQ(found > 0, c.AtOnce > 0);
    EXPECT_EQ(FMemo->DynamicKeywordCount(EEDotIdentifierList), c.AtOnce) << "what the cache holds, at once";
    FCenter.WaitThreadsTerminate();
    EXPECT_EQ(FMemo->DynamicKeywordCount(EEDotIdentifierList), c.Answered) << "once the worker answered";
  }
}

// A worker's answer fills the list only while that list is the one asked for last and its session
// is open.
TEST_F(EEAutoCompleteMemo, AnAnswerForAListNoLongerOpenIsDropped)
{
  UseScopeNotYetRead();
  // The session ends, as the library tells it, before the tables come.
  EXPECT_EQ(FMemo->FetchDotIdentifiers("main"), 0);
  FMemo->DispatchEditorEvent(1, nullptr);
  FCenter.WaitThreadsTerminate();
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEDotIdentifierList), 0);

  // The cached tables are asked for while the worker for another parent runs.
  EXPECT_EQ(FMemo->FetchDotIdentifiers("nowhere"), 0);
  EXPECT_GT(FMemo->FetchDotIdentifiers("main"), 0);
  FCenter.WaitThreadsTerminate();
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEDotIdentifierList), 2) << "the tables stay";
}

// Asking again for a parent whose read is still running joins that read: no second worker, and
// its answer fills the list asked for last. Another parent gets its own worker.
TEST_F(EEAutoCompleteMemo, ARunningReadOfAParentIsJoinedNotRepeated)
{
  UseScopeNotYetRead();
  // Workers are numbered as they start; a probe's number tells how many started before it.
  const auto startedSince = [this](uint32_t before) { return FCenter.StartThread([] {}) - before - 1; };
  const uint32_t before = FCenter.StartThread([] {});
  // The first worker's answer waits for the main thread, so both asks find it running.
  EXPECT_EQ(FMemo->FetchDotIdentifiers("main"), 0);
  EXPECT_EQ(FMemo->FetchDotIdentifiers("main"), 0);
  const uint32_t joined = FCenter.StartThread([] {});
  EXPECT_EQ(joined - before - 1, 1u) << "one worker for both asks";
  FCenter.WaitThreadsTerminate();
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEDotIdentifierList), 2) << "the joined ask is answered";

  EXPECT_EQ(FMemo->FetchDotIdentifiers("nowhere"), 0);
  EXPECT_EQ(FMemo->FetchDotIdentifiers("elsewhere"), 0);
  EXPECT_EQ(startedSince(joined), 2u) << "one worker per parent";
  FCenter.WaitThreadsTerminate();
  EXPECT_EQ(FMemo->FetchDotIdentifiers("nowhere"), 0);
  FCenter.WaitThreadsTerminate();
  EXPECT_EQ(startedSince(joined + 3), 1u) << "a finished read is started again";
}

// The list a user sees opens with what is there and takes the fetched names in when they come,
// without the editor waiting for them.
TEST_F(EEAutoCompleteMemo, TheOpenListTakesInTheFetchedNamesWhenTheyCome)
{
  UseScopeNotYetRead();
  FMemo->SetLanguageWithConnType(ccSQLITE);
  ShowAndFocus();
  Type(u"or"_s);
  const auto rows = [this] { return ShownRows(); };
  ASSERT_TRUE(FMemo->IsAutoCompleteWindowShowing());
  ASSERT_FALSE(rows().contains(u"orders"_s));

  EXPECT_EQ(FMemo->FetchDotIdentifiers("main"), 0);
  EXPECT_FALSE(rows().contains(u"orders"_s)) << "nothing was waited for";
  EXPECT_TRUE(ServeMainThreadUntil([&] { return rows().contains(u"orders"_s); })) << rows().join(u", ").toStdString();
  EXPECT_EQ(FMemo->GetText(), "or");
  QTest::keyClick(FMemo->EditorWidget(), Qt::Key_Escape);
}

// A MongoDB script has no parser: the thread offers the variables it declares instead, collected
// again only when the script changed.
TEST_F(EEAutoCompleteMemo, AMongoScriptsVariablesAreOfferedAndCollectedOnlyWhenItChanges)
{
  FMemo->StartParserThread();
  FMemo->SetParserConnType(ccSQLITE);
  FMemo->SetParserCurrentTargetRef(FServer);
  FMemo->SetText("select o. from orders o");
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  FMemo->SetParserConnType(ccMONGODB);
  const QByteArray script = "var total = 1;\nlet rows = db.orders.find();\nfunction shown() {}";
  FMemo->SetText(script);
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEParameterList), 3);

  // The same script again leaves the list as it is.
  FMemo->AddAutoCompleteKeywords(EEParameterList, {{20, "kept", "kept", {}, {}, {}, {}, {}}});
  FMemo->SetText(script);
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEParameterList), 1);

  FMemo->InsertText(script.size(), "\nconst more = 2;");
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  EXPECT_EQ(FMemo->DynamicKeywordCount(EEParameterList), 4);
}

// In a MongoDB script a session after "db." fills list 100002 with the collections of the database
// the script works in (the editor's schema, or without one the database of its scope), as the
// server lists them; the list is gone again at the session's end.
TEST_F(EEAutoCompleteMemo, AMongoScriptsDbDotOffersTheCollectionsOfItsDatabase)
{
  TLoopbackMongoServer server(TMongoWireDocument().Int32("ok", 1).Bytes());
  const auto named = [](const char* name) { return TMongoWireDocument().Text("name", name).Text("type", "collection"); };
  server.SetAnswer("listCollections",
                   TMongoWireDocument()
                     .Document("cursor", TMongoWireDocument().Int64("id", 0).Documents(
                                           "firstBatch", {named("orders"), named("order lines")}))
                     .Double("ok", 1)
                     .Bytes());
  const TDeverirHandle documents =
    FConnections.Add(Engine::TServerKind::MongoDb, u"Documents"_s, {.Host = u"127.0.0.1"_s, .Port = server.Port()});
  FMemo->InstallIdentifiers(LibEE::eeCreateKeywordBuilder(), documents);
  FMemo->SetLanguageWithConnType(ccMONGODB);
  const struct {
    const char* Name;
    QString Schema;
    std::string Asked;
  } cases[] = {{"the scope's database", QString(), "test"}, {"the editor's schema", u"shop"_s, "shop"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FMemo->SetAutoCompleteCatalogSchema(QString(), c.Schema);
    FMemo->SetText("db.");
    FMemo->GotoPosition(3);
    TEEAutoCompleteSessionData session{".", 0, 0};
    FMemo->DispatchEditorEvent(0, &session);
    EXPECT_EQ(session.refuse, 0);
    EXPECT_TRUE(ServeMainThreadUntil([&] { return FMemo->DynamicKeywordCount(EEDotIdentifierList) == 2; }));
    ASSERT_FALSE(server.Databases().empty());
    EXPECT_EQ(server.Databases().back(), c.Asked);
    FMemo->DispatchEditorEvent(1, nullptr);
    EXPECT_EQ(FMemo->DynamicKeywordCount(EEDotIdentifierList), -1) << "the list is discarded";
  }
}

TEST_F(EEAutoCompleteMemo, TextsAboveTheSizeLimitAreNotParsed)
{
  DeverirOptions.SyntaxHighlightingSize = 1;
  FMemo->StartParserThread();
  FMemo->SetParserConnType(ccSQLITE);
  FMemo->SetParserCurrentTargetRef(FServer);
  QByteArray text = "select o. from orders o;\n";
  text += QByteArray(1048576 - text.size(), ' ');
  FMemo->SetText(text);
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  EXPECT_NE(FMemo->ParserThread()->GetParserResult(9, false), nullptr) << "exactly the limit";
  FMemo->InsertText(text.size(), " ");
  ASSERT_TRUE(FMemo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  EXPECT_EQ(FMemo->ParserThread()->GetParserResult(9, false), nullptr) << "one byte more";
}

// Without a parser, the object the editor names is what a session offers first: its members come
// before the other names, with that object as their owner; the language's keywords stay offered
// beside them.
TEST_F(EEAutoCompleteMemo, TheNamedParentsMembersComeFirstBesideTheKeywords)
{
  std::optional<bool> fetched;
  FMemo->FetchIdentifiers_Async_FormID(
    FServer, [&](bool done) { fetched = done; }, RegisterNewFormID());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return fetched.has_value(); }));
  FMemo->SetLanguageWithConnType(ccSQLITE);
  QList<TEEAutoCompleteKeyword> fields;
  for (const auto& [name, owner] :
       {std::pair{"cu_a", "other"}, std::pair{"cu_b", "sales"}, std::pair{"cu_c", "stores"}})
    fields.append({cwtField, name, name, {}, owner, {}, {}, {}});
  FMemo->AddAutoCompleteKeywords(EESnippetList, fields);
  ShowAndFocus();
  const auto firstRow = [this](const char* typed) {
    FMemo->SetText("");
    Type(QString::fromUtf8(typed));
    TEEAutoCompleteEntry entry{};
    const bool shown = FMemo->IsAutoCompleteWindowShowing() && FMemo->AutoCompleteBox()->GetSelectedEntry(entry);
    const auto row = shown ? std::pair{QByteArray(entry.displayString), QByteArray(entry.parentInfo)}
                           : std::pair{QByteArray(), QByteArray()};
    QTest::keyClick(FMemo->EditorWidget(), Qt::Key_Escape);
    return row;
  };
  const struct {
    QByteArray Parent;
    const char* Typed;
    QByteArray First;
    QByteArray Owner;
  } cases[] = {
    {"", "cu_", "cu_a", "other"},
    {"main.sales", "cu_", "cu_b", "sales"},
    {"main.stores", "cu_", "cu_c", "stores"},
    {"main.sales", "sel", "SELECT", ""},
    {"main", "ord", "orders", "main"},
  };
  for (const auto& c : cases) {
    FMemo->SetAutoCompleteParentInfo(c.Parent);
    EXPECT_EQ(firstRow(c.Typed), std::pair(c.First, c.Owner)) << c.Parent.toStdString() << " " << c.Typed;
  }
}

// The members of the owner a session names come first; when the open session turns to another
// owner, a new owner's session drops the members of the one before (they stay offered only as the
// list's entries they are), while members added without one join those offered already.
TEST_F(EEAutoCompleteMemo, ANewOwnersSessionDropsTheMembersOfTheOwnerBefore)
{
  std::optional<bool> fetched;
  FMemo->FetchIdentifiers_Async_FormID(
    FServer, [&](bool done) { fetched = done; }, RegisterNewFormID());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return fetched.has_value(); }));
  FMemo->SetLanguageWithConnType(ccSQLITE);
  FMemo->AddAutoCompleteKeywords(EESnippetList, {{cwtField, "qu_total", "qu_total", {}, "sales", {}, {}, {}},
                                                 {cwtField, "qu_left", "qu_left", {}, "stores", {}, {}, {}}});
  ShowAndFocus();
  const auto type = [this](const char* typed) { Type(QString::fromUtf8(typed)); };
  const auto rows = [this] { return ShownRows().mid(0, 2); };
  const struct {
    const char* Name;
    bool NewSession;
    QStringList Rows;
  } cases[] = {
    {"a new owner's session", true, {u"qu_total"_s, u"qu_left"_s}},
    {"members added to the open session", false, {u"qu_left"_s, u"qu_total"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FMemo->SetText("");
    FMemo->SetAutoCompleteParentInfo("main.stores");
    type("q");
    EXPECT_EQ(rows(), (QStringList{u"qu_left"_s, u"qu_total"_s})) << "the owner's member first";
    if (c.NewSession)
      LibEE::eeStartParentInfoSession(FMemo->Handle());
    LibEE::eeAddParentInfoMembers(FMemo->Handle(), "main.sales", 0);
    type("u");
    EXPECT_EQ(rows(), c.Rows);
    QTest::keyClick(FMemo->EditorWidget(), Qt::Key_Escape);
  }
}

TEST_F(EEAutoCompleteMemo, TheSetUpFromOptionsReachesAParserThreadStartedAfterIt)
{
  const bool saved = std::exchange(DeverirOptions.UseCodeCompletion, true);
  QWidget form;
  auto* memo = new TEEAutoCompleteMemo;
  memo->InitEditor(&form);
  SetupAutoCompleteMemo(memo, ccSQLITE, FServer);
  EXPECT_TRUE(memo->UseAutoComplete());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return memo->DynamicKeywordCount(EEIdentifierList) == 3; }));
  memo->StartParserThread();
  memo->SetText("select o. from orders o");
  ASSERT_TRUE(memo->ParserThread()->WaitForUpdatedParseResult(GenerousMs));
  const TCompletionSuggestionList* list = memo->ParserThread()->GetParserResult(9, false);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 1);
  EXPECT_STREQ(list->items[0].name, "line");
  delete memo;
  DeverirOptions.UseCodeCompletion = saved;
}

// Set up from the options, the editor tints every other place of the identifier the user clicks
// into, and of the word the user selects; before the set-up it tints nothing.
TEST_F(EEAutoCompleteMemo, MatchedAndSelectedIdentifiersAreTintedOnceSetUp)
{
  FHost.resize(640, 120);
  FHost.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
  const QByteArray text = "select id, name from t where id = 1 or name = 'x'";
  ApplyEditorOptions(FMemo, ccSQLITE);
  FMemo->SetText(text);
  auto* viewport = FHost.findChild<QAbstractScrollArea*>()->viewport();
  const auto send = [this](uint32_t message, int64_t position) {
    return int(LibEE::eeSendMessage(FMemo->EditorKey(), message, 0, position));
  };
  const auto pointAt = [&](qsizetype position) {
    return QPoint(send(SciPointXFromPosition, position), send(SciPointYFromPosition, position));
  };
  // A place is tinted when the top left of its first letter differs from the line's background
  // after the end of the text.
  const auto tinted = [&](qsizetype position) {
    const QImage shot = viewport->grab().toImage();
    const QPoint at = pointAt(position) + QPoint(1, 1);
    const QPoint blank(pointAt(text.size()).x() + 20, at.y());
    return shot.pixel(at) != shot.pixel(blank);
  };
  const qsizetype firstId = text.indexOf("id"), secondId = text.indexOf("id", firstId + 1);
  const qsizetype firstName = text.indexOf("name"), secondName = text.indexOf("name", firstName + 1);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(firstId + 1) + QPoint(0, 4));
  QCoreApplication::processEvents();
  EXPECT_FALSE(tinted(secondId));

  SetupAutoCompleteMemo(FMemo, ccSQLITE, 0);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(firstId + 1) + QPoint(0, 4));
  ASSERT_TRUE(ProcessEventsUntil([&] { return tinted(secondId); }));
  EXPECT_TRUE(tinted(firstId));
  EXPECT_FALSE(tinted(firstName));
  EXPECT_FALSE(tinted(secondName));

  QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(firstName) + QPoint(1, 4));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(firstName + 4) + QPoint(1, 4));
  ASSERT_EQ(FMemo->GetSelectedText(), QByteArray("name"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return tinted(secondName); }));
  EXPECT_FALSE(tinted(secondId));
}

} // namespace
