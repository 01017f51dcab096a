// The hover window of the auto-complete editor: what the editor library reports under the mouse,
// the panels it becomes, their links and the default handling of what they raise.
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EEHoverInfo.h"
#include "editor/CodeInsightOptions.h"
#include "editor/EEHoverPanels.h"
#include "editor/EEMemo.h"

#include "core/DeverirOptions.h"
#include "engine/LibEE.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"
#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/Waiting.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A hover record the test owns, with the texts it points to.
struct TestIdentifier {
  QByteArray Name;
  QByteArray Type;
  QByteArray Comment;
  // Names, Types and Refs run side by side and spell the path from the outermost object down to
  // the name itself, for example shop, orders, total. A ref of 0 means that no object is known for
  // that step.
  std::vector<const char*> Names;
  std::vector<const char*> Types;
  std::vector<TDeverirHandle> Refs;

  // The record only borrows pointers into this struct, so the struct must outlive it and stay
  // unchanged while it is in use. The path count comes from Names alone; Types and Refs must hold
  // at least as many entries. The length is counted in bytes, not characters.
  TEEIdentifier Record(int64_t start = 0) const
  {
    return {start,        Name.size(),  Name.constData(), Type.constData(), Comment.constData(), int64_t(Names.size()),
            Names.data(), Types.data(), Refs.data()};
  }
};

// The editor with its library handle in reach, to give it a parse result of the test's own.
class TestHoverMemo : public TEEAutoCompleteMemo {
public:
  using TEEMemo::Handle;
};

// The name doubles as the inserted text. The parent is what later gives the hover path its first
// step: "orders" with the parent "sales" shows as two path labels.
TEEAutoCompleteKeyword Keyword(int32_t wordType, const QByteArray& name, const QByteArray& parent = {})
{
  TEEAutoCompleteKeyword keyword;
  keyword.WordType = wordType;
  keyword.Name = name;
  keyword.InsertString = name;
  keyword.ParentInfo = parent;
  return keyword;
}

// Each test gets a fresh editor inside a host widget, with the code insight options set so that
// hover windows appear quickly. The tests drive the editor through its library events or build the
// panels directly.
class EEHoverInfoTest : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    ASSERT_EQ(LibEELoadState(), lsLoaded);
    // The options are global, so a copy is kept and put back in TearDown; otherwise a switch
    // changed by one test would reach the next.
    FSavedOptions = DeverirOptions;
    DeverirOptions.CodeInsightShowPanel = true;
    // The smallest delay keeps the timer between a resting mouse and its window from slowing the
    // tests.
    DeverirOptions.CodeInsightPanelDelay = 1;
    // The mouse far from where the windows open, so that they hide as soon as they are shown.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      QCursor::setPos(screen->availableGeometry().bottomRight() - QPoint(2, 2));
    FHost.resize(600, 300);
    FMemo = new TestHoverMemo;
    FMemo->InitEditor(&FHost);
  }

  void TearDown() override
  {
    // The editor goes first, while its host widget is still alive; FHost is a member and is
    // destroyed only after TearDown.
    delete FMemo;
    DeverirOptions = FSavedOptions;
  }

  // The library reports what lies under the mouse at a byte position, as when the mouse rests.
  void RestMouseAt(int64_t position)
  {
    // The signal is found by name and argument types at run time, so both must match the editor
    // widget's declaration exactly. The direct connection runs the handlers before this call
    // returns, which lets tests check the hover timer on the very next line.
    QMetaObject::invokeMethod(FMemo->EditorWidget(), "SCN_DWELLSTART", Qt::DirectConnection, Q_ARG(int, int(position)),
                              Q_ARG(int, 0), Q_ARG(int, 0));
  }

  // The window made for the last record; it may have hidden itself already, the mouse being away.
  TEEHoverInfoMainPanel* WaitForWindow()
  {
    // This returns at once if a window is already there, so it suits only the first record of a
    // test. After a timeout the result is null, and callers must assert it before use.
    ProcessEventsUntil([&] { return FMemo->HoveredInfoPanel() != nullptr; }, GenerousMs);
    return FMemo->HoveredInfoPanel();
  }

  // The 0 and 20 near the end are the start and length of the statement the issue belongs to;
  // start and length locate the issue itself. All are byte positions in the editor's text.
  static TEEIssue Issue(int32_t level, const char* message, int64_t start = 0, int64_t length = 4)
  {
    return {level, 0, start, length, 0, 20, message};
  }

  TFacadeContext FFacade;
  TDeverirOptions FSavedOptions;
  QWidget FHost;
  // Created in SetUp and deleted in TearDown; the tests must not delete it.
  TestHoverMemo* FMemo = nullptr;
};

// Follows both kinds of record from the resting mouse to the finished panels: first a known name,
// then an issue from a parse result that the test supplies itself.
TEST_F(EEHoverInfoTest, TheMouseOnANameOrAnIssueShowsItsPanels)
{
  FMemo->SetText("SELECT id FROM orders;\nSELECT * FROM (x;");
  FMemo->AddAutoCompleteKeywords(EEIdentifierList, {Keyword(cwtTable, "orders", "sales"), Keyword(cwtSchema, "sales")});
  const TParseIssue issue{37, 1, "missing \")\""};
  const TParseResultView result{1, &issue};
  LibEE::eeSetParseResult(FMemo->Handle(), &result);

  RestMouseAt(16); // in "orders"
  TEEHoverInfoMainPanel* window = WaitForWindow();
  ASSERT_TRUE(window);
  auto identifiers = window->findChildren<TEEHoverInfoIdentifierPanel*>();
  ASSERT_EQ(identifiers.size(), 1);
  EXPECT_EQ(identifiers[0]->NameLabel()->text(), u"orders"_s);
  EXPECT_EQ(identifiers[0]->TypeLabel()->text(), u" - Table"_s);
  // The path holds the parent and the name itself: "sales", then "orders".
  ASSERT_EQ(identifiers[0]->PathLabels().size(), 2);
  EXPECT_EQ(identifiers[0]->PathLabels()[0]->Caption(), u"sales"_s);
  // The window keeps the position where the mouse rested, 16, not the start of the name, which is
  // 15.
  EXPECT_EQ(window->TextPos(), 16);

  RestMouseAt(37); // on the unclosed parenthesis of the second statement
  // WaitForWindow would not do here: the window of the first record may still exist and would be
  // returned at once. The wait goes on until that window is gone or one with an issue panel has
  // taken its place.
  ProcessEventsUntil(
    [&] {
      return !FMemo->HoveredInfoPanel() ||
             !FMemo->HoveredInfoPanel()->findChildren<TEEHoverInfoIssuePanel*>().isEmpty();
    },
    GenerousMs);
  window = FMemo->HoveredInfoPanel();
  ASSERT_TRUE(window);
  const auto issues = window->findChildren<TEEHoverInfoIssuePanel*>();
  ASSERT_EQ(issues.size(), 1);
  EXPECT_EQ(issues[0]->MessageLabel()->text(), u"missing \")\""_s);
  EXPECT_EQ(issues[0]->InfoLabel()->text(), u"[ln:2 col:15 len:1]"_s);
}

// Covers the cases in which no window may appear: the option switched off, a place with nothing
// known, and a record without items.
TEST_F(EEHoverInfoTest, RecordsThatCannotShowAreDroppedAndAHiddenSwitchShowsNothing)
{
  FMemo->SetText("SELECT 1");
  FMemo->AddAutoCompleteKeywords(EEIdentifierList, {Keyword(cwtTable, "t1")});
  FMemo->SetText("SELECT t1");
  DeverirOptions.CodeInsightShowPanel = false;
  // Byte 8 is inside "t1", a known name, so only the switched-off option can keep the timer from
  // starting.
  RestMouseAt(8);
  QCoreApplication::processEvents();
  EXPECT_FALSE(FMemo->HoveredInfoPanelTimer()->isActive());
  EXPECT_FALSE(FMemo->HoveredInfoPanel());
  // Nothing known at the place: the library sends no record at all.
  DeverirOptions.CodeInsightShowPanel = true;
  // Byte 2 is inside the keyword SELECT, which is not among the names given to the editor.
  RestMouseAt(2);
  EXPECT_FALSE(FMemo->HoveredInfoPanelTimer()->isActive());
  // A record of no items hides a window and starts nothing.
  RestMouseAt(8);
  ASSERT_TRUE(WaitForWindow());
  const TEEHoveredInfo empty{0, 0, nullptr};
  // The record is handed straight to the editor's event entry, because resting the mouse on an
  // empty place sends no record and could not produce this case.
  FMemo->DispatchEditorEvent(15, &empty);
  // The window is only hidden, not destroyed, so the pointer can still be read here.
  EXPECT_FALSE(FMemo->HoveredInfoPanel()->isVisible());
  EXPECT_FALSE(FMemo->HoveredInfoPanelTimer()->isActive());
}

// Checks what MouseInPanel counts as inside, and that the window's own timer hides it only once
// neither the mouse nor an open menu holds it.
TEST_F(EEHoverInfoTest, TheWindowStaysWhileItsMenuIsOpenAndHidesWhenTheMouseIsAway)
{
  FMemo->AddAutoCompleteKeywords(EEIdentifierList, {Keyword(cwtTable, "t1")});
  FMemo->SetText("SELECT t1");
  RestMouseAt(8);
  TEEHoverInfoMainPanel* window = WaitForWindow();
  ASSERT_TRUE(window);
  const QPoint away = QCursor::pos();
  QCursor::setPos(window->geometry().center());
  // Some platforms ignore requests to move the pointer. The rest of the test would then check
  // nothing real, so it is skipped rather than failed.
  if (QCursor::pos() != window->geometry().center())
    GTEST_SKIP() << "this platform does not move the mouse";
  EXPECT_TRUE(window->MouseInPanel());
  // The point lies 15 pixels left of the window and 5 above it. The margin lets the pointer cross
  // a small gap without losing the window.
  QCursor::setPos(window->geometry().topLeft() + QPoint(-15, -5));
  EXPECT_TRUE(window->MouseInPanel()) << "the margin around the window counts as inside";

  // With the mouse on the window the next record is ignored.
  window->show();
  RestMouseAt(8);
  EXPECT_FALSE(FMemo->HoveredInfoPanelTimer()->isActive());

  window->SetIsMenuOpen(true);
  QCursor::setPos(away);
  EXPECT_TRUE(window->MouseInPanel()) << "an open menu keeps the window";
  // The timer is started by hand, since the window may have hidden and stopped checking earlier.
  // The spy can be attached afterwards because timeouts arrive only when events are processed.
  window->MouseTimer()->start();
  QSignalSpy ticks(window->MouseTimer(), &QTimer::timeout);
  // Three ticks prove that the window survived several checks with the mouse away, not merely that
  // no check had run yet.
  ASSERT_TRUE(ProcessEventsUntil([&] { return ticks.count() >= 3; }, GenerousMs));
  EXPECT_TRUE(window->isVisible());
  window->SetIsMenuOpen(false);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !window->isVisible(); }, GenerousMs));
}

// Goes through the issue panel's parts in turn: image and colours by level, the place text, and
// the copy link with its temporary picture.
TEST_F(EEHoverInfoTest, AnIssueShowsItsLevelPlaceAndCopiesItsMessage)
{
  FMemo->SetText("SELECT 1\n  FROM x");
  struct Case {
    int32_t level;
    int expectedImage;
    TThemeColor back;
    TThemeColor border;
  };
  // Level 7 stands for any value without a look of its own: it must fall back to the information
  // image and colours.
  const Case cases[] = {
    {0, ImageIndex16x16::OV_Information, TThemeColor::HoverBack, TThemeColor::HoverBorder},
    {1, ImageIndex16x16::OV_Warning, TThemeColor::HoverWarningBack, TThemeColor::HoverWarningBorder},
    {2, ImageIndex16x16::OV_Error, TThemeColor::HoverErrorBack, TThemeColor::HoverErrorBorder},
    {7, ImageIndex16x16::OV_Information, TThemeColor::HoverBack, TThemeColor::HoverBorder},
  };
  for (const bool dark : {false, true}) {
    for (const Case& c : cases) {
      TEEHoverInfoMainPanel window(FMemo);
      // The window is the panel's parent and deletes it at the end of each round, so the panel is
      // never deleted by hand.
      auto* panel = new TEEHoverInfoIssuePanel(&window, FMemo);
      panel->SetDarkTheme(dark);
      panel->SetupControls(Issue(c.level, "bad"));
      const TDeverirTheme theme = dark ? themeDark : themeWindows;
      EXPECT_EQ(panel->ImageIndex(), c.expectedImage) << c.level;
      EXPECT_EQ(panel->Background(), ThemeQColor(c.back, theme)) << c.level << dark;
      // The border belongs to the window, not the panel: setting up the issue must pass the colour
      // for its level up to the parent.
      EXPECT_EQ(window.BorderColor(), ThemeQColor(c.border, theme)) << c.level << dark;
    }
  }
  struct Place {
    int64_t start, length;
    QString expected;
  };
  // The second line of the text starts at byte 9, after "SELECT 1" and its line break. Two spaces
  // put FROM at byte 11, so the column is 11 - 9 + 1 = 3. Lines and columns count from 1.
  for (const Place& p : {Place{0, 6, u"[ln:1 col:1 len:6]"_s}, Place{11, 4, u"[ln:2 col:3 len:4]"_s}}) {
    TEEHoverInfoIssuePanel panel(nullptr, FMemo);
    panel.SetupControls(Issue(2, "x", p.start, p.length));
    EXPECT_EQ(panel.InfoLabel()->text(), p.expected);
  }

  TEEHoverInfoIssuePanel panel(nullptr, FMemo);
  // The "é" takes two bytes in UTF-8, so the clipboard check below fails if the message is decoded
  // byte by byte.
  panel.SetupControls(Issue(2, "near \"FROM\": syntax error é"));
  EXPECT_GT(panel.height(), panel.CopyLabel()->y() + panel.CopyLabel()->height());
  QTest::mouseClick(panel.CopyLabel(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"near \"FROM\": syntax error é"_s);
  EXPECT_EQ(panel.CopyLabel()->ResourceName(), u"BTN_COPIED"_s);
  ASSERT_TRUE(panel.CopyTimer()->isActive());
  EXPECT_TRUE(
    ProcessEventsUntil([&] { return panel.CopyLabel()->ResourceName() == u"BTN_COPY_TO_CLIPBOARD"_s; }, GenerousMs))
    << "the copy picture comes back";
}

// The link depends on the editor having a host handler, while the click itself goes to the panel's
// own handler. The test therefore sets the two separately.
TEST_F(EEHoverInfoTest, FixWithAIShowsOnlyForAHostAndSendsTheStatement)
{
  std::optional<TEEEventFixWithAI> asked;
  // The event data is copied into the optional so that it can be checked after the handler has
  // returned.
  const auto handler = [&](TEEEvent event, void* info) {
    if (event == TEEEvent::eeFixWithAIClicked)
      asked = *static_cast<TEEEventFixWithAI*>(info);
    return true;
  };
  {
    TEEHoverInfoIssuePanel panel(nullptr, FMemo);
    panel.SetupControls(Issue(2, "bad"));
    // The panel is never shown, so isVisible would be false for every label. isHidden tells only
    // whether the label itself was hidden.
    EXPECT_TRUE(panel.FixWithAILabel()->isHidden()) << "no host handles the link";
  }
  // This handler refuses every event, yet the link must appear: the presence of a host decides,
  // not its answer.
  FMemo->SetEventsHandler([](TEEAutoCompleteMemo*, TEEEvent, void*) { return false; });
  TEEHoverInfoIssuePanel panel(nullptr, FMemo);
  panel.SetEventHandler(handler);
  // The issue covers 1 byte at 3, the statement 9 bytes at 2. The event must carry the statement's
  // range, 2 and 9, because the whole statement is what gets sent.
  panel.SetupControls({2, 0, 3, 1, 2, 9, "bad"});
  EXPECT_FALSE(panel.FixWithAILabel()->isHidden());
  QTest::mouseClick(panel.FixWithAILabel(), Qt::LeftButton);
  EXPECT_FALSE(asked) << "the event is queued after the click";
  ASSERT_TRUE(ProcessEventsUntil([&] { return asked.has_value(); }, GenerousMs));
  EXPECT_EQ(asked->ErrorMessage, u"bad"_s);
  EXPECT_EQ(asked->Position, 2);
  EXPECT_EQ(asked->SQLLength, 9);
}

// Checks the header, path and links of a column, then how the comment box adapts to short, wide
// and tall comments.
TEST_F(EEHoverInfoTest, AnIdentifierShowsItsTypePathAndComment)
{
  TestIdentifier column{"total",  "COLUMN ID", "", {"shop", "orders", "total"}, {"SCHEMA ID", "TABLE ID", "COLUMN ID"},
                        {0, 0, 0}};
  std::vector<TDeverirHandle> clicked;
  for (const THoveredInfoPanelStyles styles :
       {THoveredInfoPanelStyles(hipsPathLabelClickable), THoveredInfoPanelStyles(0)}) {
    TEEHoverInfoIdentifierPanel panel(nullptr, FMemo);
    panel.SetPanelStyles(styles);
    panel.SetupControls(column.Record(), false);
    EXPECT_EQ(panel.ImageIndex(), ImageIndex16x16::OV_Field);
    EXPECT_EQ(panel.TypeLabel()->text(), u" - Field"_s);
    // Three path steps need two separators between them.
    EXPECT_EQ(panel.SlashCount(), 2);
    ASSERT_EQ(panel.PathLabels().size(), 3);
    EXPECT_EQ(panel.PathLabels()[1]->Caption(), u"orders"_s);
    // The path reads the same in both styles; only whether its labels act as links changes.
    EXPECT_EQ(panel.PathLabels()[1]->IsLink(), styles != 0);
    EXPECT_TRUE(panel.CommentMemo()->isHidden());
    EXPECT_TRUE(panel.DDLLabel()->isHidden()) << "no object to ask for its DDL";
  }

  struct Case {
    QByteArray comment;
    bool wraps;
    bool scrolls;
  };
  // A short comment fits as it is. One line of 300 letters must wrap to keep the panel within 800
  // pixels, and 30 short lines must scroll instead of stretching the window.
  const Case cases[] = {
    {"short", false, false}, {QByteArray(300, 'w'), true, false}, {QByteArray("line\n").repeated(30), false, true}};
  for (const Case& c : cases) {
    TestIdentifier table{"orders", "TABLE ID", c.comment, {"orders"}, {"TABLE ID"}, {0}};
    TEEHoverInfoIdentifierPanel panel(nullptr, FMemo);
    panel.SetupControls(table.Record(), false);
    TMemo* memo = panel.CommentMemo();
    ASSERT_FALSE(memo->isHidden());
    // The 16 pixels leave room between the comment box and the right edge of the widest allowed
    // panel.
    EXPECT_LE(memo->x() + memo->width() + 16, 800);
    EXPECT_LE(panel.width(), 800);
    EXPECT_EQ(memo->lineWrapMode() == QPlainTextEdit::WidgetWidth, c.wraps) << c.comment.left(10).constData();
    EXPECT_EQ(memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.scrolls);
    if (c.scrolls) {
      // Fewer than eleven lines may show at once, although this comment has 30.
      EXPECT_LT(memo->height(), 11 * memo->fontMetrics().height());
    }
  }
}

TEST_F(EEHoverInfoTest, TypeTextsGiveImagesAndNamesByConnectionKind)
{
  struct Case {
    QByteArray type;
    TCCConnType kind;
    int image;
    QString name;
  };
  using namespace ImageIndex16x16;
  // The same "SCHEMA ID" reads as a schema on PostgreSQL but as a database on SQLite and MariaDB.
  // The lower-case "column id" matches nothing, since the comparison heeds case: it gives -1 and
  // an empty name.
  const Case cases[] = {
    {"CATALOG ID", ccPGSQL, OV_Database_On, u"Catalog"_s},
    {"SCHEMA ID", ccPGSQL, OV_Schema_On, u"Schema"_s},
    {"SCHEMA ID", ccSQLITE, OV_Database_On, u"Database"_s},
    {"SCHEMA ID", ccMARIADB, OV_Database_On, u"Database"_s},
    {"ENTITY LEVEL ID", ccPGSQL, OV_Table, u"Table"_s},
    {"VIEW ID", ccPGSQL, OV_View, u"View"_s},
    {"MATERIALIZED VIEW ID", ccPGSQL, OV_Materialized_View, u"Materialized View"_s},
    {"ALIAS", ccPGSQL, OV_Alias, u"Alias"_s},
    {"column id", ccPGSQL, -1, QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TEEHoverInfoIdentifierPanel::ObtainTypeImageIndex(c.type, c.kind), c.image) << c.type.constData();
    EXPECT_EQ(TEEHoverInfoIdentifierPanel::ObtainTypeDisplayName(c.type, c.kind), c.name) << c.type.constData();
  }
}

// Plays the host and holds back its answers, to check when the DDL is requested and what happens
// to an answer that arrives at each stage of the panel's life.
TEST_F(EEHoverInfoTest, TheDDLSectionLoadsOnOpeningAndRemembersItsState)
{
  // An object the core library does not know: no kind, so its DDL link shows.
  TestIdentifier table{"orders", "TABLE ID", "", {"orders"}, {"TABLE ID"}, {987654321}};
  int requests = 0;
  TEEStringCallback answer;
  FMemo->SetEventsHandler([&](TEEAutoCompleteMemo* sender, TEEEvent event, void* info) {
    EXPECT_EQ(sender, FMemo);
    auto* request = static_cast<TEEEventStringRequest*>(info);
    if (event == TEEEvent::eeMainObjectActionNameNeeded) {
      request->Callback(u"Open Table"_s);
      return true;
    }
    if (event != TEEEvent::eeDDLClicked)
      return false;
    EXPECT_EQ(request->ObjectHandle, 987654321u);
    ++requests;
    // The callback is kept rather than called, so that the test decides when the answer comes, as
    // with a host that reads the DDL slowly.
    answer = request->Callback;
    return true;
  });
  TEEHoverInfoMainPanel window(FMemo);
  auto* panel = new TEEHoverInfoIdentifierPanel(&window, FMemo);
  // A panel does not know the host; its events reach the host's handler through the editor, so
  // this link must be set before SetupControls asks for the action name.
  panel->SetEventHandler([&](TEEEvent event, void* info) { return FMemo->DispatchHoverPanelEvent(event, info); });
  panel->SetupControls(table.Record(), false);
  ASSERT_FALSE(panel->DDLLabel()->isHidden());
  EXPECT_EQ(panel->ObjectActionLabel()->Caption(), u"Open Table"_s);
  EXPECT_TRUE(panel->ObjectActionLabel()->isHidden());
  EXPECT_EQ(requests, 0) << "the DDL is fetched only when the section opens";

  panel->OnDDLLabelClicked(panel->DDLLabel());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(panel->width(), 800);
  // The open state is kept in the editor, not in the panel, because panels come and go with each
  // window.
  EXPECT_TRUE(FMemo->HoveredInfoPanelDDLExpanded());
  EXPECT_TRUE(panel->DDLMemo()->isHidden()) << "the caption shows until the DDL arrives";
  answer(u"CREATE TABLE orders (id INTEGER)"_s);
  EXPECT_FALSE(panel->DDLMemo()->isHidden());
  EXPECT_EQ(panel->DDLMemo()->GetText(), "CREATE TABLE orders (id INTEGER)");

  panel->OnDDLLabelClicked(panel->DDLLabel());
  EXPECT_FALSE(FMemo->HoveredInfoPanelDDLExpanded());
  EXPECT_TRUE(panel->DDLPanel()->isHidden());
  // The same callback is used again after the section has closed; the text already loaded must
  // stay.
  answer(u"late"_s);
  EXPECT_EQ(panel->DDLMemo()->GetText(), "CREATE TABLE orders (id INTEGER)") << "an answer after closing is dropped";

  // The next panel opens as the last one was left; a window that went away drops its answer.
  FMemo->SetHoveredInfoPanelDDLExpanded(true);
  // This window is on the heap so that it can be destroyed before its answer arrives.
  auto* window2 = new TEEHoverInfoMainPanel(FMemo);
  auto* next = new TEEHoverInfoIdentifierPanel(window2, FMemo);
  next->SetEventHandler([&](TEEEvent event, void* info) { return FMemo->DispatchHoverPanelEvent(event, info); });
  // With the remembered state on and true passed, setup opens the section by itself and sends the
  // second request without any click.
  next->SetupControls(table.Record(), true);
  EXPECT_EQ(requests, 2);
  // Deleting the window deletes its panel too. The callback called next must notice this and leave
  // the dead panel alone.
  delete window2;
  answer(u"gone"_s);
}

// Tables and views the editor knows by name only (completion reads names, not objects) still
// offer their DDL: the request names the object and its schema; a column or a name of another
// kind offers none; a DDL that cannot be read says why in place of "Loading...".
TEST_F(EEHoverInfoTest, ATableKnownByNameOnlyOffersItsDDLByName)
{
  TEEEventStringRequest asked;
  FMemo->SetEventsHandler([&](TEEAutoCompleteMemo*, TEEEvent event, void* info) {
    if (event == TEEEvent::eeDDLClicked)
      asked = *static_cast<TEEEventStringRequest*>(info);
    return event == TEEEvent::eeDDLClicked;
  });
  // The schema comes from the path step typed "SCHEMA ID". "orders" has one and gives "main";
  // "recent" has none, so its schema stays empty.
  const struct {
    TestIdentifier Identifier;
    bool Offered;
    QString Schema;
    bool IsView;
  } cases[] = {
    {{"orders", "TABLE ID", "", {"main", "orders"}, {"SCHEMA ID", "TABLE ID"}, {0, 0}}, true, u"main"_s, false},
    {{"recent", "VIEW ID", "", {"recent"}, {"VIEW ID"}, {0}}, true, QString(), true},
    {{"amount", "COLUMN ID", "", {"orders", "amount"}, {"TABLE ID", "COLUMN ID"}, {0, 0}}, false, {}, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Identifier.Name.toStdString());
    TEEHoverInfoMainPanel window(FMemo);
    auto* panel = new TEEHoverInfoIdentifierPanel(&window, FMemo);
    panel->SetEventHandler([&](TEEEvent event, void* info) { return FMemo->DispatchHoverPanelEvent(event, info); });
    panel->SetupControls(each.Identifier.Record(), false);
    ASSERT_EQ(!panel->DDLLabel()->isHidden(), each.Offered);
    if (!each.Offered)
      continue;
    EXPECT_TRUE(panel->ObjectActionLabel()->isHidden()) << "no object, no action to offer";
    // Cleared for each case, so that a request left from the case before cannot satisfy the
    // checks.
    asked = {};
    panel->OnDDLLabelClicked(panel->DDLLabel());
    EXPECT_EQ(asked.ObjectHandle, 0u);
    EXPECT_EQ(asked.ObjectName, QString::fromUtf8(each.Identifier.Name));
    EXPECT_EQ(asked.SchemaName, each.Schema);
    EXPECT_EQ(asked.IsView, each.IsView);
    ASSERT_TRUE(asked.OnFailure);
    asked.OnFailure(u"\"orders\" is no longer in the database."_s);
    EXPECT_TRUE(panel->DDLMemo()->isHidden());
    // The section's panel is itself a label, and the reason replaces its waiting text while the
    // DDL editor stays hidden.
    EXPECT_EQ(qobject_cast<QLabel*>(panel->DDLPanel())->text(), u"\"orders\" is no longer in the database."_s);
  }
}

TEST_F(EEHoverInfoTest, TheDefaultHandlingNamesTheActionOfEachKind)
{
  using K = THoverObjectKind;
  struct Case {
    K kind;
    // Indexed by the action's value, so the actions from ciDesign to ciJump must run from 0 to 3
    // in this order. An empty text means that the kind lacks the action.
    std::array<const char*, 4> names; // design, view, reveal, jump
  };
  const Case cases[] = {
    {K::Schema, {"Edit Schema", "", "Reveal in Navigation Pane", ""}},
    {K::Table, {"Design Table", "Open Table", "Reveal in Navigation Pane", ""}},
    {K::View, {"Design View", "Open View", "Reveal in Navigation Pane", ""}},
    {K::MaterializedView, {"Design Materialized View", "Open Materialized View", "Reveal in Navigation Pane", ""}},
    {K::TableField, {"Design Table", "Open Table", "Reveal in Navigation Pane", "Jump to Parent"}},
    {K::Other, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    for (int action = ciDesign; action <= ciJump; ++action)
      EXPECT_EQ(HoverActionName(c.kind, TCodeInsightAction(action)), QString::fromUtf8(c.names[action]))
        << int(c.kind) << " " << action;
    // The caller owns the menu. Its texts are copied out before it is deleted.
    QMenu* menu = TEEHoveredInfoEventHandler::MakeObjectActionMenu(FMemo, c.kind);
    QStringList shown;
    for (QAction* item : menu->actions())
      shown << item->text();
    delete menu;
    QStringList expected;
    // Only the first two actions end in "...". A schema thus gives "Edit Schema...", "Reveal in
    // Navigation Pane", an empty text for the separator and "Options...".
    for (int action = ciDesign; action <= ciJump; ++action)
      if (*c.names[action])
        expected << QString::fromUtf8(c.names[action]) + (action <= ciView ? u"..."_s : QString());
    // Then always a separator and the options of code insight.
    expected << QString() << u"Options..."_s;
    EXPECT_EQ(shown, expected) << int(c.kind);
  }
  // An object unknown to the core library has no main action.
  QString name = u"unset"_s;
  TEEEventStringRequest request{.ObjectHandle = 12345, .Callback = [&](const QString& value) { name = value; }};
  EXPECT_TRUE(TEEHoveredInfoEventHandler(FMemo).HandleEvents(TEEEvent::eeMainObjectActionNameNeeded, &request));
  EXPECT_EQ(name, QString());
  // False tells the caller that the default handling leaves this event to others.
  EXPECT_FALSE(TEEHoveredInfoEventHandler(FMemo).HandleEvents(TEEEvent::eeFixWithAIClicked, nullptr));
}

// A Ctrl+click on the name at a byte position of the editor's text.
void CtrlClickAt(TEEMemo* memo, int64_t position)
{
  auto* area = qobject_cast<QAbstractScrollArea*>(memo->EditorWidget());
  // A failed assertion leaves only this helper, not the test that called it.
  ASSERT_TRUE(area);
  // The small offset moves the point from the corner of the character into it, so that the click
  // hits this name and not its neighbour.
  const QPoint point = memo->GetPixelPosFromPos(position) + QPoint(2, 4);
  QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
}

// The action menu's "Options" opens the dialog that start-up hands in, over the editor's window;
// without one nothing opens.
TEST_F(EEHoverInfoTest, OptionsOpenThroughThePresenterStartUpHandsIn)
{
  QWidget* shownOver = nullptr;
  SetCodeInsightOptionsPresenter([&shownOver](QWidget* owner) { shownOver = owner; });
  ShowCodeInsightOptions(FMemo);
  EXPECT_EQ(shownOver, FMemo->window());

  // The presenter is kept outside the fixture and captures a local variable by reference. Clearing
  // it tests the empty case and also keeps later tests from calling into a variable that is gone.
  SetCodeInsightOptionsPresenter({});
  shownOver = nullptr;
  ShowCodeInsightOptions(FMemo);
  EXPECT_EQ(shownOver, nullptr);
}

// A click on a name declared in the script selects its declaration; for other names the host is
// asked to act on the object. Each case checks that exactly one of the two happens.
TEST_F(EEHoverInfoTest, CtrlClickJumpsToWhereTheScriptDeclaresTheName)
{
  const QByteArray script = "WITH recent AS (SELECT id FROM orders)\n"
                            "SELECT c.name, total AS \"Sum\"\n"
                            "FROM sales.customers c\n"
                            "JOIN recent AS r ON r.id = c.id\n"
                            "ORDER BY \"Sum\";";
  struct Case {
    const char* Clicked;  // the name clicked, at its last place in the script
    const char* Declared; // the text before the declaration the caret lands on; nil: none
  };
  const Case cases[] = {
    {"c.", "customers "},      // a table alias
    {"r.", "JOIN recent AS "}, // an alias after AS
    {"recent AS r", "WITH "},  // a common table expression
    {"\"Sum\";", "total AS "}, // a quoted column alias
    {"customers", nullptr},    // a table: declared by the database, not by the script
  };
  // The option's default: names are resolved in the script first.
  DeverirOptions.CodeInsightResolveLocally = true;
  FMemo->SetLanguageWithConnType(ccSQLITE);
  FMemo->SetText(script);
  FHost.show();
  std::vector<int64_t> raised;
  FMemo->SetEventsHandler([&](TEEAutoCompleteMemo*, TEEEvent event, void* extraInfo) {
    if (event != TEEEvent::eeMainObjectActionClicked)
      return false;
    raised.push_back(static_cast<TEEEventObjectActionMenu*>(extraInfo)->IdentStartPos);
    return true;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Clicked);
    raised.clear();
    // The selection is cleared first, because a jump left over from the case before could
    // otherwise pass for a new one.
    FMemo->SetSelectionStart(0, 0);
    FMemo->SetSelectionEnd(0, 0);
    // The last occurrence is a use of the name, not its declaration. For a quoted name the click
    // goes one byte further, past the opening quote.
    const int64_t clicked = script.lastIndexOf(c.Clicked) + (c.Clicked[0] == '"' ? 1 : 0);
    CtrlClickAt(FMemo, clicked);
    if (c.Declared) {
      // The declaration starts right after the given text. For "total AS " that is the opening
      // quote of "Sum", so the selection must include the quote.
      const int64_t declared = script.indexOf(c.Declared) + qstrlen(c.Declared);
      EXPECT_EQ(FMemo->GetSelectionStart(0), declared);
      EXPECT_GT(FMemo->GetSelectionLength(0), 0);
      EXPECT_TRUE(raised.empty());
    } else {
      ASSERT_EQ(raised.size(), 1u) << "the object's main action is asked for";
      // The reported start is that of "customers", not of the "sales." before it.
      EXPECT_EQ(raised[0], clicked);
    }
  }

  // A keyword is no name: nothing happens.
  raised.clear();
  CtrlClickAt(FMemo, script.indexOf("JOIN"));
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(FMemo->GetSelectionLength(0), 0);

  // Without resolving in the script every name goes to its object.
  DeverirOptions.CodeInsightResolveLocally = false;
  // The same click jumped to the alias in the first case; now it must raise the host's event
  // instead.
  CtrlClickAt(FMemo, script.lastIndexOf("c."));
  EXPECT_EQ(raised.size(), 1u);
}

TEST_F(EEHoverInfoTest, CtrlOverANameShowsTheHandAndAClickWithNothingToOpenSaysSo)
{
  FMemo->SetLanguageWithConnType(ccSQLITE);
  FMemo->SetText("SELECT id FROM orders;");
  FHost.show();
  auto* area = qobject_cast<QAbstractScrollArea*>(FMemo->EditorWidget());
  ASSERT_TRUE(area);
  // The move event is built by hand because the Ctrl key must travel in the event itself. It goes
  // straight to the viewport, and its handlers finish before sendEvent returns.
  const auto moveTo = [&](int64_t position, Qt::KeyboardModifiers modifiers) {
    const QPointF point = FMemo->GetPixelPosFromPos(position) + QPoint(2, 4);
    QMouseEvent move(QEvent::MouseMove, point, area->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     modifiers);
    QCoreApplication::sendEvent(area->viewport(), &move);
  };
  // Byte 16 is inside "orders", which spans bytes 15 to 20.
  moveTo(16, Qt::ControlModifier);
  EXPECT_EQ(FMemo->cursor().shape(), Qt::PointingHandCursor);
  // The hand must go away as soon as Ctrl is up, even though the mouse has not left the name.
  moveTo(16, Qt::NoModifier);
  EXPECT_EQ(FMemo->cursor().shape(), Qt::ArrowCursor);
  moveTo(1, Qt::ControlModifier); // in SELECT
  EXPECT_EQ(FMemo->cursor().shape(), Qt::ArrowCursor);

  // No host handler and no object in reach: the user reads that it is not available.
  CtrlClickAt(FMemo, 16);
  EXPECT_EQ(QToolTip::text(), ObjectActionNotAvailableText());
  // The tooltip is shared by the whole application, so it is removed before the next test.
  QToolTip::hideText();
}

// Draws an issue and an identifier panel in one window for each theme, saves the pictures for a
// look by eye, and checks colours and text on the images in memory.
TEST_F(EEHoverInfoTest, TheHoverWindowShowsInEachTheme)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/editor"_s;
  QDir().mkpath(folder);
  TestIdentifier table{"orders", "TABLE ID", "What the shop sold", {"shop", "orders"}, {"SCHEMA ID", "TABLE ID"},
                       {0, 0}};
  const TEEIssue issue = Issue(2, "near \"FROM\": syntax error");
  QImage pictures[2];
  for (const bool dark : {false, true}) {
    TEEHoverInfoMainPanel window(FMemo);
    auto* issuePanel = new TEEHoverInfoIssuePanel(&window, FMemo);
    issuePanel->SetDarkTheme(dark);
    issuePanel->SetupControls(issue);
    auto* identifierPanel = new TEEHoverInfoIdentifierPanel(&window, FMemo);
    identifierPanel->SetDarkTheme(dark);
    identifierPanel->SetupControls(table.Record(), false);
    // The panels are stacked by hand, one pixel in from the edge to leave the window's border
    // free. The window is then 2 pixels larger each way than its contents.
    issuePanel->move(1, 1);
    identifierPanel->move(1, 1 + issuePanel->height());
    window.resize(std::max(issuePanel->width(), identifierPanel->width()) + 2,
                  issuePanel->height() + identifierPanel->height() + 2);
    const QImage picture = window.grab().toImage();
    picture.save(folder + (dark ? u"/hover-dark.png"_s : u"/hover-light.png"_s));
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    const QColor issueBack = ThemeQColor(TThemeColor::HoverErrorBack, theme);
    const QColor nameBack = ThemeQColor(TThemeColor::HoverBack, theme);
    // Four pixels in from the corner is past the border and clear of the text, so the sample shows
    // the plain background: the issue's at the top, the identifier's at the bottom.
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, 4), issueBack) << dark;
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, picture.height() - 4), nameBack) << dark;
    // Text that is missing or drawn in the background's colour would leave hardly any contrast in
    // this area.
    EXPECT_GT(InkContrast(picture, QRect(40, 10, 200, 20), issueBack), 2.0) << "the message is drawn";
    EXPECT_GT(InkContrast(picture, identifierPanel->geometry().adjusted(30, 10, 0, 0), nameBack), 2.0)
      << "the name is drawn";
    pictures[dark ? 1 : 0] = picture;
  }
  // Ensures that the dark switch really changes the picture, which the checks within each theme
  // would miss if both themes gave the same colours.
  EXPECT_NE(pictures[0].pixelColor(pictures[0].width() - 4, 4), pictures[1].pixelColor(pictures[1].width() - 4, 4));
}

} // namespace
