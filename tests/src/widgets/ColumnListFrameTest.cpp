// The identifier panel over a live SQLite file: the schema's tables and views with a placeholder
// each, a table's fields loaded when it is expanded, identifiers quoted and qualified for a
// double click, the search, the empty states, the display switches in the settings, and a result
// that comes back after its form is gone.
#include "widgets/ColumnListFrame.h"

#include "WidgetsFixture.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverirFetchObjects.h"
#include "forms/VTFilterFrame.h"
#include "libs/engine/SavedConnections.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"
#include "platform/DeverirRegistry.h"
#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <utility>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The smallest editor the panel can insert into. The text box is a public member, so a test can
// read what was inserted and disable it.
class TextEditor : public IIdentifierEditor {
public:
  QWidget* EditorWidget() override { return &Edit; }
  void InsertAtCaret(const QString& text) override { Edit.insertPlainText(text); }
  QPlainTextEdit Edit;
};

// Runs the frame against its own thread center and fetch object by swapping two globals for the
// fixture's members. Members are destroyed in reverse order, so the frame goes first and the
// facade last.
class ColumnListFrameTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterServerObjectTypeRows();
    RegisterDbObjectTypeRows();
    FSavedCenter = std::exchange(DeverirThreadCenter, &FCenter);
    FFetch.FCCHandle = FFacade.Handle();
    FSavedFetch = std::exchange(CCDeverirFetchObjects, &FFetch);
    ASSERT_TRUE(FFolder.isValid());
    FFrame.OwnerFormID = FFormID;
    FFrame.EEMemo = &FEditor;
    FFrame.PrepareShow();
  }
  void TearDown() override
  {
    // The workers are waited for first, since they may still use the fetch object and the thread
    // center that the next lines take out of the globals.
    FCenter.WaitThreadsTerminate();
    CCDeverirFetchObjects = FSavedFetch;
    DeverirThreadCenter = FSavedCenter;
    RemoveFormID(FFormID);
    UnregisterDbObjectTypeRows();
    UnregisterServerObjectTypeRows();
    WidgetsFixture::TearDown();
  }

  // A SQLite connection over a new file made by the statements, and its schema "main".
  std::pair<TCMServer*, TDeverirHandle> Database(const QString& file, const QStringList& statements)
  {
    const QString path = FFolder.filePath(file);
    {
      // The inner block ends the life of db and its queries before removeDatabase, because Qt
      // wants no object left using a connection that is removed. The name is then free for the
      // next call.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"column-list-fixture"_s);
      db.setDatabaseName(path);
      EXPECT_TRUE(db.open());
      for (const QString& statement : statements)
        EXPECT_TRUE(QSqlQuery(db).exec(statement)) << statement.toStdString();
    }
    QSqlDatabase::removeDatabase(u"column-list-fixture"_s);
    const TDeverirHandle server = FConnections.Add(Engine::TServerKind::Sqlite, file, {.Database = path});
    TStringItems schemas;
    CCDeverir->obtainMiscListForEnumGroup(server, TCMMiscInfoGroup::MiscSchema, nullptr, false, false, &schemas);
    // ASSERT cannot be used in a function that returns a value, so a failure here goes on, and an
    // empty list gives the schema handle 0.
    EXPECT_EQ(schemas.size(), 1);
    return {dynamic_cast<TCMServer*>(ObtainCMBase(server, true)),
            schemas.isEmpty() ? TDeverirHandle(0) : TDeverirHandle(schemas.first().Object)};
  }
  QStringList Texts(const QModelIndex& parent = QModelIndex()) const
  {
    QStringList texts;
    for (int row = 0; row < FFrame.Model()->rowCount(parent); ++row)
      texts << FFrame.Model()->index(row, 0, parent).data().toString();
    return texts;
  }
  // Searches the whole tree for the exact text and returns the first match, or an invalid index
  // when there is none. Tests call it again at each use, because a plain index must not be kept
  // across changes to the model.
  QModelIndex Node(const QString& text) const
  {
    const QModelIndexList found = FFrame.Model()->match(FFrame.Model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                        Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
  }
  // Reads the panel's label, not the placeholder rows that carry the same text in the tree. The
  // label's text changes when a load ends, whether or not it found anything, so a wait on it
  // finishes either way.
  bool Loading() const { return FFrame.plEmpty->text() == u"Loading..."_s; }

  TFacadeContext FFacade;
  TDeverirThreadCenter FCenter;
  TCCDeverirFetchObjects FFetch;
  TCCDeverirFetchObjects* FSavedFetch = nullptr;
  TDeverirThreadCenter* FSavedCenter = nullptr;
  SavedConnections FConnections;
  QTemporaryDir FFolder;
  const uint32_t FFormID = RegisterNewFormID();
  TextEditor FEditor;
  TColumnListFrame FFrame;
};

TEST_F(ColumnListFrameTest, ListsTheSchemaAndLoadsAFieldsTableWhenItIsExpanded)
{
  // Stops the run at once if the model breaks Qt's rules while rows are added, replaced or
  // filtered.
  QAbstractItemModelTester tester(FFrame.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto [server, schema] = Database(u"shop.sqlite"_s, {u"CREATE TABLE orders (id INTEGER, \"unit price\" REAL)"_s,
                                                            u"CREATE TABLE customers (name TEXT)"_s,
                                                            u"CREATE VIEW big_orders AS SELECT id FROM orders"_s});
  ASSERT_NE(server, nullptr);
  FFrame.UpdateColumnListFrame(server, schema);
  // The result is taken in on the main thread, so until that is served the panel has to say it is
  // loading.
  EXPECT_TRUE(Loading());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !Loading(); }));
  EXPECT_TRUE(FFrame.plEmpty->isHidden());
  // Tables come first and in name order, though orders was created before customers; the view
  // follows them.
  EXPECT_EQ(Texts(), (QStringList{u"customers"_s, u"orders"_s, u"big_orders"_s}));
  EXPECT_EQ(Texts(Node(u"orders"_s)), QStringList{u"Loading..."_s});

  // The placeholder goes once the table's fields are in.
  QTreeView* tree = FFrame.vtColumnList->VTree;
  tree->expand(Node(u"orders"_s));
  // The placeholder is a single row, so a count of 2 can only be reached by the fields.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return Texts(Node(u"orders"_s)).size() == 2; }));
  EXPECT_EQ(Texts(Node(u"orders"_s)), (QStringList{u"id"_s, u"unit price"_s}));
  EXPECT_TRUE(tree->isExpanded(Node(u"orders"_s)));

  // A double click puts the field, qualified by its table, at the editor's caret.
  FFrame.show();
  tree->setCurrentIndex(Node(u"unit price"_s));
  FFrame.VtreeDblClick();
  EXPECT_EQ(FEditor.Edit.toPlainText(), FFrame.ObtainNodeIdentifier(Node(u"unit price"_s)));
  EXPECT_TRUE(FEditor.Edit.toPlainText().startsWith(u"orders."_s));
  EXPECT_TRUE(FEditor.Edit.toPlainText().contains(u"unit price"_s));
  EXPECT_NE(FEditor.Edit.toPlainText(), u"orders.unit price"_s) << "a name with a space is quoted";
  EXPECT_EQ(FFrame.ObtainNodeIdentifier(Node(u"orders"_s)), u"orders"_s);
  FEditor.Edit.setEnabled(false);
  FFrame.VtreeDblClick();
  // The text still holds the first insertion, in which orders occurs once; a second one would make
  // it 2.
  EXPECT_EQ(FEditor.Edit.toPlainText().count(u"orders"_s), 1) << "a disabled editor takes nothing";

  // The search matches objects by name only; placeholders and fields do not count.
  FFrame.vtColumnList->beTextFilter->setText(u"ORD"_s);
  // The capitals match orders and also big_orders, so case is ignored and a match may lie inside
  // the name.
  FFrame.vtColumnList->beTextFilterChange();
  EXPECT_FALSE(tree->isRowHidden(Node(u"orders"_s).row(), QModelIndex()));
  EXPECT_FALSE(tree->isRowHidden(Node(u"big_orders"_s).row(), QModelIndex()));
  EXPECT_TRUE(tree->isRowHidden(Node(u"customers"_s).row(), QModelIndex()));
  EXPECT_TRUE(tree->isRowHidden(0, Node(u"big_orders"_s))) << "the placeholder";
}

TEST_F(ColumnListFrameTest, ShowsWhyThereIsNothingToList)
{
  const auto [server, schema] = Database(u"empty.sqlite"_s, {});
  // Schema 0 gives its answer at once, with no load to wait for; a real schema without objects
  // ends in the same text after its load.
  FFrame.UpdateColumnListFrame(server, 0);
  EXPECT_EQ(FFrame.plEmpty->text(), u"No identifiers available."_s);
  EXPECT_FALSE(FFrame.plEmpty->isHidden());

  FFrame.UpdateColumnListFrame(server, schema);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !Loading(); }));
  EXPECT_EQ(FFrame.plEmpty->text(), u"No identifiers available."_s);
  EXPECT_FALSE(FFrame.plEmpty->isHidden());
  EXPECT_EQ(FFrame.Model()->rowCount(), 0);

  // A list that comes back after its form closed is dropped.
  const auto [shop, shopSchema] = Database(u"late.sqlite"_s, {u"CREATE TABLE orders (id INTEGER)"_s});
  FFrame.UpdateColumnListFrame(shop, shopSchema);
  // The ID goes before the main thread is served again, so the result cannot have been taken in
  // yet. The model was empty before, so 0 rows means that nothing was added.
  RemoveFormID(FFormID);
  FCenter.WaitThreadsTerminate();
  EXPECT_EQ(FFrame.Model()->rowCount(), 0);
}

TEST_F(ColumnListFrameTest, TheDisplaySwitchesAreKeptAndShowFieldTypesAndComments)
{
  const auto [server, schema] = Database(u"types.sqlite"_s, {u"CREATE TABLE orders (id INTEGER)"_s});
  FFrame.UpdateColumnListFrame(server, schema);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !Loading(); }));
  FFrame.vtColumnList->VTree->expand(Node(u"orders"_s));
  // One child would be true of the placeholder as well, so this wait compares the text and not the
  // count.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return Texts(Node(u"orders"_s)) == QStringList{u"id"_s}; }));
  EXPECT_TRUE(FFrame.FShowFieldTypeMenuItem->isChecked());
  EXPECT_TRUE(FFrame.NodeDetails(Node(u"id"_s)).startsWith(u"  "_s));
  EXPECT_TRUE(FFrame.NodeDetails(Node(u"id"_s)).contains(u"INT"_s, Qt::CaseInsensitive));

  // A missing key and a missing value both come back as nullopt.
  const auto stored = [] {
    TDeverirRegistry reg;
    return reg.OpenKeyReadOnly(u"Software\\Ambervale\\DeverirOrvanta"_s) ? reg.ReadDword(u"QueryShowFieldType"_s)
                                                                         : std::nullopt;
  };
  FFrame.FShowFieldTypeMenuItem->trigger();
  EXPECT_EQ(stored(), std::optional<uint32_t>(0));
  EXPECT_EQ(FFrame.NodeDetails(Node(u"id"_s)), QString());
  FFrame.FShowFieldTypeMenuItem->trigger();
  EXPECT_EQ(stored(), std::nullopt) << "shown is the default, kept as no value";

  TColumnListFrame other;
  // The other frame already exists when the switch is turned off, so it has to pick the setting up
  // in PrepareShow. Its comment switch stays on, which shows that the two switches are kept apart.
  FFrame.FShowFieldTypeMenuItem->trigger();
  other.PrepareShow();
  EXPECT_FALSE(other.FShowFieldTypeMenuItem->isChecked());
  EXPECT_TRUE(other.FShowTableCommentMenuItem->isChecked());
}

TEST_F(ColumnListFrameTest, ScreenshotsInBothThemes)
{
  const auto [server, schema] =
    Database(u"shot.sqlite"_s, {u"CREATE TABLE orders (id INTEGER)"_s, u"CREATE TABLE customers (name TEXT)"_s});
  FFrame.UpdateColumnListFrame(server, schema);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !Loading(); }));
  FFrame.resize(240, 160);
  QTreeView* tree = FFrame.vtColumnList->VTree;
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    FFrame.show();
    const QImage shot = Grab(FFrame);
    const bool dark = theme == themeDark;
    SaveWidgetScreenshot(shot, dark ? u"column-list-dark.png"_s : u"column-list-light.png"_s);
    // The first table's name stands out from the tree's background, which follows the theme.
    const QRect row = tree->visualRect(Node(u"orders"_s)).translated(tree->viewport()->mapTo(&FFrame, QPoint()));
    // The table orders is the last of the two rows, so 30 pixels below it lies the empty part of
    // the tree.
    const QColor background = Pixel(shot, row.right() - 2, row.bottom() + 30);
    EXPECT_EQ(background.lightness() < 128, dark);
    bool text = false;
    // Walks along the middle of the row and stops at the first pixel whose lightness is more than
    // 80 away from the background, so a name too faint to read fails.
    for (int x = row.left(); x < row.right() && !text; ++x)
      text = std::abs(Pixel(shot, x, row.center().y()).lightness() - background.lightness()) > 80;
    EXPECT_TRUE(text);
  }
}

} // namespace
