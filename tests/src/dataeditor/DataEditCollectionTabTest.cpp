// A saved MongoDB connection over a folder of collection files: the folder listed as its one
// database with the collections' real counts and sizes (and a file that cannot be read listed
// with none), a connection naming a server or a missing folder refused with the reason; a
// collection opened in the data tab, a document deleted and applied into the file, a failed
// save keeping the deletion, Discard reading the file again, and a refresh reading the file
// again; the cell menu's "Value Type" giving a cell another type (or saying why not), "Delete
// Value" taking a field out of its document (also inside an opened array), the row-indicator
// menu's document items, and Copy As's statements for documents and an opened array's elements;
// the grid's set items and typed texts giving cells values kept until Apply or Discard, and a
// field a document lacks shown as "(N/A)" apart from NULL; the navigator's hints, Ctrl+G and the
// delete question speaking of documents or elements, Add on an empty collection opening the
// document dialog, and the JSON view of the documents.
#include "core/DeverirOptions.h"
#include "dataeditor/CachedUpdatesBar.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditMenus.h"
#include "dataeditor/DataEditTab.h"
#include "dataeditor/KDBNavigator.h"
#include "dataeditor/ManipulateDocumentForm.h"
#include "widgets/ExEditor.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "forms/WDialogForm.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"
#include "grid/DeverirGrid.h"
#include "libs/engine/SavedConnections.h"

#include "engine/CCDeverir.h"

#include "sql/EngineDbObjects.h"
#include "sql/EngineMongoDbObjects.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMTable_MONGODB.h"
#include "support/FacadeContext.h"
#include "support/ModalDialogs.h"
#include "support/ProgramCenters.h"
#include "support/Waiting.h"

#include "cc_engine.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QGuiApplication>
#include <QMenu>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

class DataEditCollectionTabTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterDbObjectTypeRows();
    FCenters.Start(FFacade.Handle());
    FSavedAutoApply = std::exchange(DeverirOptions.AutoApplyChanges, false);
    ASSERT_TRUE(FRoot.isValid());
    FFolder = FRoot.filePath(u"shop"_s);
    ASSERT_TRUE(QDir().mkdir(FFolder));
    // BSON sizes: {"_id": 1, "n": "ab"} is 24 bytes, {"_id": 2} 14.
    Write(u"orders.json"_s, R"([{"_id": 1, "n": "ab"}, {"_id": 2}])");
    Write(u"Accounts.json"_s, R"([{"_id": 2}])");
    Write(u"empty.json"_s, "[]");
    Write(u"broken.json"_s, R"([{"_id": ])");
    Write(u"notes.txt"_s, "not a collection");
  }
  void TearDown() override
  {
    FTab.reset();
    FCenters.Stop();
    DeverirOptions.AutoApplyChanges = FSavedAutoApply;
  }

  void Write(const QString& name, const QByteArray& text)
  {
    QFile file(QDir(FFolder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QJsonArray Documents(const QString& name) const
  {
    QFile file(QDir(FFolder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
  }

  // A saved MongoDB connection reading the folder (none: naming a server).
  TDeverirHandle AddConnection(const QString& folder)
  {
    const TDeverirHandle server =
      FConnections.Add(Engine::TServerKind::MongoDb, u"Shop"_s, {u"db.example.com"_s, 27017, {}, {}, {}});
    const TDeverirHandle settings = HeldValue<Engine::THandleRef>(server, Engine::ServerProp::ActiveSettings).Handle;
    if (!folder.isEmpty())
      Engine::TObjectWriter(settings).Set(Engine::MongoDbProp::DocumentFolder, folder);
    return server;
  }
  // The collections of the connection's one database.
  Engine::TObjectList Collections(TDeverirHandle server)
  {
    const TDeverirHandle context = FConnections.Context();
    EXPECT_TRUE(Engine::FetchServerChildren(context, server));
    const Engine::TObjectList databases = ListOf(server, Engine::ServerChildrenPropertyOf(server));
    EXPECT_EQ(databases.size(), 1u);
    if (databases.size() != 1)
      return {};
    EXPECT_EQ(NameOf(databases.front()), u"shop"_s);
    EXPECT_TRUE(Engine::FetchTables(context, databases.front(), 1));
    return ListOf(databases.front(), Engine::MongoDbProp::DatabaseCollections);
  }

  void OpenTab(TDeverirHandle collection)
  {
    FTab = std::make_unique<TDataEditTab>();
    FTab->resize(800, 500);
    FTab->show();
    FTab->OpenObjectData(collection, u"orders"_s);
    ASSERT_TRUE(ProcessEventsUntil([&] { return FTab->Fetched(); }, GenerousMs));
    ASSERT_EQ(FTab->FetchError(), QString());
  }
  TDataEditFrame* Frame() const { return FTab->Frame(); }
  TDeverirGrid* Grid() const { return Frame()->NGrid(); }
  TCCDataset* Data() const { return Frame()->CCDatasetForDisplay(); }
  void Apply()
  {
    FTab->StatusLine()->clear();
    bool ended = false;
    Frame()->SetAfterDone([&ended](bool, bool) { ended = true; });
    Frame()->Navigator()->BtnClick(nbPost);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }, GenerousMs));
  }
  void StandOn(int row, int column) { Grid()->setCurrentIndex(Grid()->model()->index(row, column)); }
  // An item of the cell menu, built anew.
  QAction* CellMenuItem(const QString& caption)
  {
    FMenu = std::make_unique<QMenu>();
    ObtainCellActions(*Frame(), FMenu.get(), false);
    for (QAction* action : FMenu->actions())
      if (action->text() == caption)
        return action;
    return nullptr;
  }
  // The cell menu's "Value Type" sub-menu.
  QMenu* ValueTypeMenu()
  {
    QAction* item = CellMenuItem(u"Value Type"_s);
    return item ? item->menu() : nullptr;
  }
  QStringList Columns() const
  {
    QStringList names;
    for (const TFieldInfo& info : Data()->FieldInfos())
      names.append(info.FieldName);
    return names;
  }
  void StandOn(int row, const QString& column) { StandOn(row, int(Columns().indexOf(column))); }
  // Opens the first document's "lines" array as a dataset of its own.
  void OpenFirstLines()
  {
    StandOn(0, u"lines"_s);
    Frame()->ExpandArrayCellAsArrayDataset();
  }
  QString Checked(QMenu* menu) const
  {
    for (QAction* action : menu->actions())
      if (action->isChecked())
        return action->text();
    return {};
  }
  void Choose(QMenu* menu, const QString& caption)
  {
    for (QAction* action : menu->actions())
      if (action->text() == caption)
        return action->trigger();
    ADD_FAILURE() << "no item " << caption.toStdString();
  }
  std::unique_ptr<QMenu> FMenu;

  void DeleteRecord(int row)
  {
    Grid()->setCurrentIndex(Grid()->model()->index(row, 0));
    Frame()->Navigator()->BtnClick(nbDelete);
  }

  TFacadeContext FFacade;
  SavedConnections FConnections;
  TProgramCenters FCenters;
  QTemporaryDir FRoot;
  QString FFolder;
  bool FSavedAutoApply = true;
  // A box the tab shows that no test answers fails the test at once.
  const TStrayDialogGuard FStrayDialogs;
  std::unique_ptr<TDataEditTab> FTab;
};

TEST_F(DataEditCollectionTabTest, TheFolderIsADatabaseOfItsCollectionFilesWithRealCountsAndSizes)
{
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  struct TCase {
    QString Name;
    int64_t Count, Size, AvgObjSize, StorageSize, NIndexes;
  };
  // Sorted by name, case apart; a file that cannot be read has its file size only.
  const TCase cases[] = {
    {u"Accounts"_s, 1, 14, 14, 12, 0},
    {u"broken"_s, -1, -1, -1, 10, -1},
    {u"empty"_s, 0, 0, 0, 2, 0},
    {u"orders"_s, 2, 38, 19, 35, 0},
  };
  ASSERT_EQ(collections.size(), std::size(cases));
  for (size_t index = 0; index < collections.size(); ++index) {
    const TCase& c = cases[index];
    SCOPED_TRACE(c.Name.toStdString());
    TCMTable_MONGODB wrapper;
    wrapper.setCCHandle(collections[index]);
    wrapper.beginReadAccess();
    wrapper.fetchProperties();
    wrapper.endAccess();
    EXPECT_EQ(wrapper.FName_Cache, c.Name);
    EXPECT_EQ(wrapper.FCount_Cache, c.Count);
    EXPECT_EQ(wrapper.FSize_Cache, c.Size);
    EXPECT_EQ(wrapper.FAvgObjSize_Cache, c.AvgObjSize);
    EXPECT_EQ(wrapper.FStorageSize_Cache, c.StorageSize);
    EXPECT_EQ(wrapper.FNIndexes_Cache, c.NIndexes);
    EXPECT_FALSE(wrapper.FCapped_Cache);
    EXPECT_EQ(wrapper.GetObjectTypeString(), u"Collection"_s);
    // Statistics not known show empty.
    QString size;
    EXPECT_TRUE(wrapper.formatToStringHandle(12, nullptr, size));
    EXPECT_EQ(size.isEmpty(), c.Size == -1) << size.toStdString();
    QString count;
    EXPECT_EQ(wrapper.formatToStringHandle(11, nullptr, count), c.Count == -1);
  }

  // A file added or removed shows at the next read; the objects kept keep their handles.
  ASSERT_TRUE(QFile::remove(QDir(FFolder).filePath(u"broken.json"_s)));
  Write(u"zeta.json"_s, R"([{"_id": 9}])");
  const TDeverirHandle database = Engine::AncestorOf(collections.front(), Engine::TAncestorKind::Schema);
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), database, 1));
  const Engine::TObjectList again = ListOf(database, Engine::MongoDbProp::DatabaseCollections);
  QStringList names;
  for (const TDeverirHandle collection : again)
    names << NameOf(collection);
  EXPECT_EQ(names, (QStringList{u"Accounts"_s, u"empty"_s, u"orders"_s, u"zeta"_s}));
  EXPECT_EQ(again.front(), collections.front());
}

TEST_F(DataEditCollectionTabTest, AServerOrAMissingFolderIsRefusedWithTheReason)
{
  struct TCase {
    const char* Name;
    QString Folder;
    QString Expected;
  };
  const TCase cases[] = {
    {"a server", QString(), u"MongoDB servers are not available in this build"_s},
    {"a missing folder", FRoot.filePath(u"gone"_s), u"does not exist"_s},
    {"a file for a folder", QDir(FFolder).filePath(u"orders.json"_s), u"is no folder"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDeverirHandle server = AddConnection(c.Folder);
    TShownErrors errors;
    EXPECT_FALSE(Engine::FetchServerChildren(FConnections.Context(), server));
    ASSERT_EQ(errors.Messages.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(errors.Messages.front()).contains(c.Expected)) << errors.Text();
    EXPECT_TRUE(QString::fromStdString(errors.Messages.front()).contains(u"Shop"_s)) << errors.Text();
    EXPECT_TRUE(ListOf(server, Engine::ServerChildrenPropertyOf(server)).empty());
  }
}

TEST_F(DataEditCollectionTabTest, ACollectionOpensInTheDataTabAndApplyWritesItsFile)
{
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  ASSERT_EQ(Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Frame()->CCConnType(), ccMONGODB);
  EXPECT_EQ(Data()->StringData(1, 0), u"ab"_s);

  DeleteRecord(0);
  EXPECT_EQ(Grid()->model()->rowCount(), 1);
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_TRUE(FTab->windowTitle().startsWith(u"* "_s)) << FTab->windowTitle().toStdString();
  // Nothing reaches the file before Apply.
  EXPECT_EQ(Documents(u"orders.json"_s).size(), 2);
  Apply();
  EXPECT_FALSE(FTab->StatusLine()->property("isError").toBool()) << FTab->StatusLine()->text().toStdString();
  const QJsonArray saved = Documents(u"orders.json"_s);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved.at(0).toObject().value(u"_id"_s).toObject().value(u"$numberInt"_s).toString(), u"2"_s);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_FALSE(FTab->windowTitle().startsWith(u"* "_s));

  // A refresh reads what the file holds now.
  Write(u"orders.json"_s, R"([{"_id": 7}, {"_id": 8}, {"_id": 9}])");
  FTab->RefreshData();
  ASSERT_TRUE(ProcessEventsUntil([&] { return FTab->Fetched() && Grid()->model()->rowCount() == 3; }, GenerousMs));
}

TEST_F(DataEditCollectionTabTest, AFailedSaveNamesTheFileAndKeepsTheDeletionPending)
{
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  DeleteRecord(1);
  // A folder in the file's place: the save cannot replace it.
  const QString path = QDir(FFolder).filePath(u"orders.json"_s);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkdir(path));
  Apply();
  EXPECT_TRUE(FTab->StatusLine()->text().startsWith(u"orders.json: "_s)) << FTab->StatusLine()->text().toStdString();
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_TRUE(QFileInfo(path).isDir());
  // Once the file can be written, the same Apply saves the deletion.
  ASSERT_TRUE(QDir().rmdir(path));
  Apply();
  EXPECT_FALSE(Data()->CachedUpdateContentChanged()) << FTab->StatusLine()->text().toStdString();
  EXPECT_EQ(Documents(u"orders.json"_s).size(), 1);
}

TEST_F(DataEditCollectionTabTest, ValueTypeGivesACellAnotherTypeOrSaysWhyNot)
{
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  StandOn(0, 0);
  QMenu* types = ValueTypeMenu();
  ASSERT_NE(types, nullptr);
  QStringList captions;
  for (const QAction* action : types->actions())
    captions << (action->isSeparator() ? u"-"_s : action->text());
  EXPECT_EQ(captions, (QStringList{u"Array"_s, u"Binary"_s, u"Boolean"_s, u"DateTime"_s, u"Document"_s, u"Double"_s,
                                   u"Int32"_s, u"Int64"_s, u"Object ID"_s, u"String"_s, u"-"_s, u"Code"_s,
                                   u"Code with Scope"_s, u"Decimal128"_s, u"Function"_s, u"MaxKey"_s, u"MD5"_s,
                                   u"MinKey"_s, u"Regular Expression"_s, u"User"_s, u"UUID"_s}));
  EXPECT_EQ(Checked(types), u"Int32"_s);
  // A field the document lacks has no type; a range of cells checks nothing.
  StandOn(1, 1);
  EXPECT_EQ(Checked(ValueTypeMenu()), QString());
  Grid()->selectAll();
  EXPECT_EQ(Checked(ValueTypeMenu()), QString());
  Grid()->clearSelection();

  // "ab" is no number: the cell keeps its value and the status line says why.
  StandOn(0, 1);
  Choose(ValueTypeMenu(), u"Int32"_s);
  EXPECT_EQ(FTab->StatusLine()->text(), u"\"ab\" is no number."_s);
  EXPECT_EQ(Data()->StringData(1, 0), u"ab"_s);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());

  StandOn(0, 0);
  Choose(ValueTypeMenu(), u"String"_s);
  EXPECT_EQ(CCDeverir->obtainValueTypeAtIndex(Data()->CCHandle(), 0, 0), DatasetValueTypeString);
  EXPECT_EQ(Grid()->currentIndex().row(), 0);
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  // The cell's change shows in the tab's caption although the frame shows the rows anew.
  EXPECT_TRUE(FTab->windowTitle().startsWith(u"* "_s)) << FTab->windowTitle().toStdString();
  Apply();
  EXPECT_FALSE(FTab->windowTitle().startsWith(u"* "_s)) << FTab->windowTitle().toStdString();
  const QJsonArray saved = Documents(u"orders.json"_s);
  ASSERT_EQ(saved.size(), 2);
  EXPECT_EQ(saved.at(0).toObject().value(u"_id"_s), QJsonValue(u"1"_s));
  EXPECT_EQ(saved.at(1).toObject().value(u"_id"_s).toObject().value(u"$numberInt"_s).toString(), u"2"_s);
}

TEST_F(DataEditCollectionTabTest, DeleteValueTakesTheFieldOutOfItsDocumentAndApplyWritesIt)
{
  Write(u"orders.json"_s,
        R"([{"_id": 1, "n": "ab", "tags": {"a": 1, "b": 2}, "lines": [{"sku": "A1", "q": 2}, 5]}, {"_id": 2}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());

  // Cells that keep their value: the _id, a field the document lacks, an element that is no
  // document; the status line says why where there is a reason.
  struct TCase {
    const char* Name;
    bool Opened;
    int Row;
    QString Column;
    QString Status;
  };
  const TCase kept[] = {
    {"the _id", false, 0, u"_id"_s, u"A document keeps its _id."_s},
    {"a missing field", false, 1, u"n"_s, QString()},
    {"a number element", true, 1, u"lines"_s, u"An element that is no document is deleted as a whole element."_s},
  };
  for (const TCase& c : kept) {
    SCOPED_TRACE(c.Name);
    if (c.Opened)
      OpenFirstLines();
    FTab->StatusLine()->clear();
    StandOn(c.Row, c.Column);
    QAction* item = CellMenuItem(u"Delete Value"_s);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(FTab->StatusLine()->text(), c.Status);
    EXPECT_TRUE(Columns().contains(c.Column));
    EXPECT_FALSE(Data()->CachedUpdateContentChanged());
    if (c.Opened)
      Frame()->BreadCrumbButtons().at(0)->click();
  }

  // The only "n" goes, and its column with it.
  StandOn(0, u"n"_s);
  CellMenuItem(u"Delete Value"_s)->trigger();
  EXPECT_FALSE(Columns().contains(u"n"_s));
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_TRUE(FTab->windowTitle().startsWith(u"* "_s)) << FTab->windowTitle().toStdString();
  // The Delete key on an expanded document's field.
  StandOn(0, u"tags"_s);
  Frame()->ExpandDocumentField();
  StandOn(0, u"tags.b"_s);
  QTest::keyClick(Grid(), Qt::Key_Delete);
  EXPECT_EQ(Columns(), (QStringList{u"_id"_s, u"tags"_s, u"tags.a"_s, u"lines"_s}));
  // A field of an element goes from the document holding the array.
  OpenFirstLines();
  StandOn(0, u"q"_s);
  CellMenuItem(u"Delete Value"_s)->trigger();
  EXPECT_FALSE(Columns().contains(u"q"_s));
  Frame()->BreadCrumbButtons().at(0)->click();

  EXPECT_EQ(Documents(u"orders.json"_s).at(0).toObject().keys(), (QStringList{u"_id"_s, u"lines"_s, u"n"_s, u"tags"_s}));
  Apply();
  EXPECT_FALSE(Data()->CachedUpdateContentChanged()) << FTab->StatusLine()->text().toStdString();
  const QJsonArray saved = Documents(u"orders.json"_s);
  ASSERT_EQ(saved.size(), 2);
  const QJsonObject first = saved.at(0).toObject();
  EXPECT_EQ(first.keys(), (QStringList{u"_id"_s, u"lines"_s, u"tags"_s}));
  EXPECT_EQ(first.value(u"tags"_s).toObject().keys(), QStringList{u"a"_s});
  const QJsonArray lines = first.value(u"lines"_s).toArray();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.at(0).toObject().keys(), QStringList{u"sku"_s});
  EXPECT_EQ(saved.at(1).toObject().keys(), QStringList{u"_id"_s});
}

// A field a document lacks reads "(N/A)" in the null text's colour, also while NULL shows and in
// the form view, and stays apart from a NULL the document holds; it takes a typed value, and a
// value deleted from its document leaves "(N/A)" behind.
TEST_F(DataEditCollectionTabTest, AFieldTheDocumentLacksShowsNotAvailableApartFromNull)
{
  Write(u"orders.json"_s, R"([{"_id": 1, "n": "ab", "k": null}, {"_id": 2, "k": 3}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  TGridDisplayFormats formats = Grid()->GridModel()->DisplayFormats();
  formats.ShowNull = true;
  formats.NullDisplayStr.clear();
  Grid()->GridModel()->SetDisplayFormats(formats);
  const auto cell = [this](int row, const QString& column) {
    return Grid()->model()->index(row, int(Columns().indexOf(column)));
  };
  const auto shown = [&](int row, const QString& column) { return cell(row, column).data().toString(); };

  struct TCase {
    int Row;
    QString Column;
    QString Text;
    bool NullColour;
  };
  const TCase cases[] = {
    {0, u"n"_s, u"ab"_s, false},
    {1, u"n"_s, u"(N/A)"_s, true},
    {0, u"k"_s, u"(NULL)"_s, true},
    {1, u"k"_s, u"3"_s, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QString(c.Column + QString::number(c.Row)).toStdString());
    EXPECT_EQ(shown(c.Row, c.Column), c.Text);
    EXPECT_EQ(Grid()->CellPaint(cell(c.Row, c.Column), false).Text == Grid()->NullFontColor(), c.NullColour);
  }
  // Without the NULL text, a missing field still says so.
  formats.ShowNull = false;
  Grid()->GridModel()->SetDisplayFormats(formats);
  EXPECT_EQ(shown(1, u"n"_s), u"(N/A)"_s);
  EXPECT_EQ(shown(0, u"k"_s), QString());

  // The form view's empty editors say the same, in the grid's colour for NULL.
  Frame()->SetIsFormView(true);
  TDataEditFormView* form = Frame()->FormView();
  const auto hint = [&](int row, const QString& column) {
    Grid()->setCurrentIndex(cell(row, column));
    form->ShowRecord(row);
    const auto* line = qobject_cast<const QLineEdit*>(form->Editor(int(Columns().indexOf(column))));
    return line ? QStringList({line->placeholderText(), line->text()}) : QStringList();
  };
  EXPECT_EQ(hint(1, u"n"_s), QStringList({u"(N/A)"_s, QString()}));
  EXPECT_EQ(hint(0, u"k"_s), QStringList({u"(NULL)"_s, QString()}));
  EXPECT_EQ(hint(0, u"n"_s), QStringList({QString(), u"ab"_s}));
  EXPECT_EQ(form->Editor(int(Columns().indexOf(u"n"_s)))->palette().color(QPalette::PlaceholderText),
            Grid()->NullFontColor());
  Frame()->SetIsFormView(false);

  // Typed into, the missing field is the document's.
  StandOn(1, u"n"_s);
  ASSERT_TRUE(Grid()->model()->flags(Grid()->currentIndex()).testFlag(Qt::ItemIsEditable));
  EXPECT_EQ(Grid()->currentIndex().data(Qt::EditRole).toString(), QString()) << "(N/A) is no text to edit";
  Grid()->edit(Grid()->currentIndex());
  auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  line->insert(u"cd"_s);
  ASSERT_TRUE(Grid()->PostEditor()) << Grid()->LastCellMessage().toStdString();
  EXPECT_EQ(shown(1, u"n"_s), u"cd"_s);

  // Deleted from its document, the value leaves the field missing.
  StandOn(0, u"n"_s);
  QAction* item = CellMenuItem(u"Delete Value"_s);
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(shown(0, u"n"_s), u"(N/A)"_s);
}

TEST_F(DataEditCollectionTabTest, TheGridGivesCellsValuesInTheirDocumentsUntilApplyWritesThem)
{
  // u holds the UUID 00112233-4455-6677-8899-aabbccddeeff as binary subtype 4.
  Write(u"orders.json"_s, R"([{"_id": 1, "n": "ab", "k": 5, "q": 3, "d": 1.5,
    "u": {"$binary": {"base64": "ABEiM0RVZneImaq7zN3u/w==", "subType": "04"}}, "lines": [{"sku": "A1"}, 7]},
    {"_id": 2}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  const QByteArray before = [this] {
    QFile file(QDir(FFolder).filePath(u"orders.json"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();

  struct TCase {
    const char* Name;
    bool Opened; // in the array "lines" of the first document
    int Row;
    QString Column;
    QString Item;  // a cell menu item; empty: Typed is typed into the cell
    QString Form;  // the item of the item's sub-menu, if any
    QString Typed;
    QString Refusal; // the status line's or the cell's message; empty: taken
  };
  const TCase cases[] = {
    {"an empty text", false, 0, u"n"_s, u"Set to Empty String"_s, {}, {}, {}},
    {"a NULL", false, 0, u"k"_s, u"Set to NULL"_s, {}, {}, {}},
    {"a UUID text where the document lacks the field", false, 1, u"n"_s, u"Generate UUID"_s,
     u"No Hyphens, Upper Case"_s, {}, {}},
    {"a new UUID of the UUID's own type", false, 0, u"u"_s, u"Generate UUID"_s, {}, {}, {}},
    {"a number typed keeps the number's type", false, 0, u"d"_s, {}, {}, u"2.75"_s, {}},
    {"a text typed that is no number", false, 0, u"q"_s, {}, {}, u"three"_s, u"\"three\" is no number."_s},
    {"the root's _id", false, 0, u"_id"_s, u"Set to NULL"_s, {}, {}, u"A document keeps its _id."_s},
    {"a field of an element", true, 0, u"sku"_s, u"Set to NULL"_s, {}, {}, {}},
    {"an element that is no document", true, 1, u"lines"_s, u"Set to Empty String"_s, {}, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Opened)
      OpenFirstLines();
    FTab->StatusLine()->clear();
    StandOn(c.Row, c.Column);
    if (c.Item.isEmpty()) {
      const QModelIndex cell = Grid()->currentIndex();
      ASSERT_TRUE(Grid()->model()->flags(cell).testFlag(Qt::ItemIsEditable));
      Grid()->edit(cell);
      auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
      ASSERT_NE(line, nullptr);
      line->selectAll();
      line->insert(c.Typed);
      EXPECT_EQ(Grid()->PostEditor(), c.Refusal.isEmpty());
      EXPECT_EQ(Grid()->LastCellMessage(), c.Refusal);
      Grid()->CancelEditor();
    } else {
      QAction* item = CellMenuItem(c.Item);
      ASSERT_NE(item, nullptr);
      ASSERT_TRUE(item->isEnabled());
      if (c.Form.isEmpty()) {
        ASSERT_EQ(item->menu(), nullptr);
        item->trigger();
      } else {
        ASSERT_NE(item->menu(), nullptr);
        Choose(item->menu(), c.Form);
      }
      EXPECT_EQ(FTab->StatusLine()->text(), c.Refusal);
    }
    if (c.Opened)
      Frame()->BreadCrumbButtons().at(0)->click();
  }
  // Typing cannot change the document's own _id, nor stand for a whole array.
  for (const QString& column : {u"_id"_s, u"lines"_s}) {
    StandOn(0, column);
    EXPECT_FALSE(Grid()->model()->flags(Grid()->currentIndex()).testFlag(Qt::ItemIsEditable)) << column.toStdString();
  }
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_TRUE(FTab->windowTitle().startsWith(u"* "_s)) << FTab->windowTitle().toStdString();
  // Nothing reaches the file before Apply.
  const auto fileText = [this] {
    QFile file(QDir(FFolder).filePath(u"orders.json"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  EXPECT_EQ(fileText(), before);

  Apply();
  EXPECT_FALSE(Data()->CachedUpdateContentChanged()) << FTab->StatusLine()->text().toStdString();
  const QJsonArray saved = Documents(u"orders.json"_s);
  ASSERT_EQ(saved.size(), 2);
  const QJsonObject first = saved.at(0).toObject();
  EXPECT_EQ(first.value(u"_id"_s).toObject().value(u"$numberInt"_s), QJsonValue(u"1"_s));
  EXPECT_EQ(first.value(u"n"_s), QJsonValue(QString()));
  EXPECT_EQ(first.value(u"k"_s), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(first.value(u"q"_s).toObject().value(u"$numberInt"_s), QJsonValue(u"3"_s));
  EXPECT_EQ(first.value(u"d"_s).toObject().value(u"$numberDouble"_s), QJsonValue(u"2.75"_s));
  const QJsonObject uuid = first.value(u"u"_s).toObject().value(u"$binary"_s).toObject();
  EXPECT_EQ(uuid.value(u"subType"_s), QJsonValue(u"04"_s));
  EXPECT_EQ(QByteArray::fromBase64(uuid.value(u"base64"_s).toString().toLatin1()).size(), 16);
  EXPECT_NE(uuid.value(u"base64"_s), QJsonValue(u"ABEiM0RVZneImaq7zN3u/w=="_s));
  const QJsonArray lines = first.value(u"lines"_s).toArray();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.at(0).toObject().value(u"sku"_s), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(lines.at(1), QJsonValue(QString()));
  const QString generated = saved.at(1).toObject().value(u"n"_s).toString();
  EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{32}$"_s).match(generated).hasMatch()) << generated.toStdString();

  // Discard drops a value given after that, here in the form view; the file keeps what was applied.
  StandOn(0, u"q"_s);
  Frame()->SetViewMode(vmForm);
  CellMenuItem(u"Set to NULL"_s)->trigger();
  EXPECT_TRUE(Data()->CellIsNull(int(Columns().indexOf(u"q"_s)), 0));
  Frame()->SetViewMode(vmGrid);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Frame()->PostAllBar()->isVisible(); }, GenerousMs));
  Frame()->PostAllBar()->DiscardButton()->click();
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Data()->StringData(int(Columns().indexOf(u"q"_s)), 0), u"3"_s);
  EXPECT_EQ(Documents(u"orders.json"_s), saved);
}

TEST_F(DataEditCollectionTabTest, RowsShownAnewKeepTheirPendingMarkAndDiscardReadsTheFileAgain)
{
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  DeleteRecord(1);
  // A value type given shows the rows anew: they carry the deletion made before.
  StandOn(0, u"n"_s);
  Choose(ValueTypeMenu(), u"Array"_s);
  ASSERT_TRUE(Data()->CachedUpdateContentChanged());
  // Its pending mark goes with the save, so that what follows the mark learns of it.
  QSignalSpy marks(Data(), &TCCDataset::ModifiedChanged);
  Apply();
  ASSERT_FALSE(marks.isEmpty());
  EXPECT_FALSE(marks.last().front().toBool());
  EXPECT_EQ(Documents(u"orders.json"_s).size(), 1);

  // Discard brings back what the file holds, the columns of the documents included.
  Write(u"orders.json"_s, R"([{"_id": 1, "n": "ab"}, {"_id": 2}])");
  FTab->RefreshData();
  ASSERT_TRUE(ProcessEventsUntil([&] { return FTab->Fetched() && Grid()->model()->rowCount() == 2; }, GenerousMs));
  StandOn(0, u"n"_s);
  CellMenuItem(u"Delete Value"_s)->trigger();
  DeleteRecord(1);
  ASSERT_FALSE(Columns().contains(u"n"_s));
  ASSERT_TRUE(ProcessEventsUntil([&] { return Frame()->PostAllBar()->isVisible(); }, GenerousMs));
  // A file that cannot be read keeps the edits and the status line says why.
  const QString path = QDir(FFolder).filePath(u"orders.json"_s);
  ASSERT_TRUE(QFile::rename(path, path + u".away"_s));
  Frame()->PostAllBar()->DiscardButton()->click();
  EXPECT_TRUE(FTab->StatusLine()->text().contains(u"orders.json"_s)) << FTab->StatusLine()->text().toStdString();
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Grid()->model()->rowCount(), 1);
  ASSERT_TRUE(QFile::rename(path + u".away"_s, path));
  Frame()->PostAllBar()->DiscardButton()->click();
  EXPECT_EQ(Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Columns(), (QStringList{u"_id"_s, u"n"_s}));
  EXPECT_EQ(Data()->StringData(1, 0), u"ab"_s);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_FALSE(FTab->windowTitle().startsWith(u"* "_s)) << FTab->windowTitle().toStdString();
  // Nothing is left for Apply to write.
  Apply();
  EXPECT_EQ(Documents(u"orders.json"_s).size(), 2);
  EXPECT_EQ(Documents(u"orders.json"_s).at(0).toObject().keys(), (QStringList{u"_id"_s, u"n"_s}));
}

// The "..." button of a collection's cell follows what the cell holds: a document's expands its
// column and folds it back, an array's opens the array, a date-time's picks the date and time with
// its milliseconds, and a text has none. Documents and arrays take no typing, so their cells open
// no editor: their button's click is raised as the grid raises it.
TEST_F(DataEditCollectionTabTest, TheCellButtonExpandsADocumentOpensAnArrayOrPicksADateTime)
{
  Write(u"orders.json"_s, R"([{"_id": 1, "n": "ab", "tags": {"a": 1, "b": 2}, "lines": [{"sku": "A1"}, {"sku": "B2"}],
                              "at": {"$date": "2024-05-01T10:20:30.5Z"}}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  const QStringList folded{u"_id"_s, u"n"_s, u"tags"_s, u"lines"_s, u"at"_s};
  ASSERT_EQ(Columns(), folded);
  struct TStep {
    const char* Name;
    QString Column;
    QStringList Columns;
    TShownRowsKind Shown;
  };
  const TStep steps[] = {
    {"a document expands",
     u"tags"_s,
     {u"_id"_s, u"n"_s, u"tags"_s, u"tags.a"_s, u"tags.b"_s, u"lines"_s, u"at"_s},
     TShownRowsKind::Documents},
    {"and folds back", u"tags"_s, folded, TShownRowsKind::Documents},
    {"an array opens", u"lines"_s, {u"sku"_s}, TShownRowsKind::Elements},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    StandOn(0, step.Column);
    EXPECT_TRUE(Grid()->ColumnEditButton(Grid()->currentIndex().column()));
    emit Grid()->EditButtonClick();
    EXPECT_EQ(Columns(), step.Columns);
    EXPECT_EQ(Frame()->ShownRowsKind(), step.Shown);
    EXPECT_EQ(Frame()->findChild<TExEditorForm*>(), nullptr);
  }
  Frame()->BreadCrumbButtons().at(0)->click();
  ASSERT_EQ(Columns(), folded);

  // The button of the cell's editor, opened as a double click opens it; nil without one.
  const auto cellButton = [&](const QString& column) -> QToolButton* {
    StandOn(0, column);
    Grid()->edit(Grid()->currentIndex());
    auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    if (!line)
      return nullptr;
    for (QToolButton* button : line->findChildren<QToolButton*>())
      if (button->defaultAction() && button->defaultAction()->objectName() == u"GridEditButton"_s)
        return button;
    Grid()->CancelEditor();
    return nullptr;
  };
  EXPECT_EQ(cellButton(u"n"_s), nullptr);
  QToolButton* button = cellButton(u"at"_s);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  TExEditorForm* picker = nullptr;
  ASSERT_TRUE(ProcessEventsUntil([&] { return (picker = Frame()->findChild<TExEditorForm*>()); }, GenerousMs));
  EXPECT_EQ(picker->ExEditorType(), TExEditorType::eeDateTime);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate(2024, 5, 1));
  EXPECT_EQ(picker->TimeParts().FractionalSeconds, u"500"_s);
  EXPECT_EQ(picker->TimeParts().FSPrecision, 3);
  picker->btCancelClick();
}

// The user reaches a cell's button as a user does: F2 or a double click opens the cell's editor,
// read-only on a document or an array, which takes no typing; the button's click or a double click
// inside the editor then expands the document, opens the array or picks the date, and the date
// picked is written back into the cell.
TEST_F(DataEditCollectionTabTest, F2OrADoubleClickOpensTheCellsEditorWithItsButton)
{
  Write(u"orders.json"_s, R"([{"_id": 1, "n": "ab", "tags": {"a": 1}, "lines": [{"sku": "A1"}],
                              "at": {"$date": "2024-05-01T10:20:30.5Z"}}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  const QStringList folded{u"_id"_s, u"n"_s, u"tags"_s, u"lines"_s, u"at"_s};
  ASSERT_EQ(Columns(), folded);
  Grid()->setFocus();
  const auto cellCentre = [&] { return Grid()->visualRect(Grid()->currentIndex()).center(); };
  // A user's double click: a click, then the press the platform makes a double click of.
  const auto doubleClick = [](QWidget* widget, const QPoint& at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  };
  const auto openEditor = [&](const QString& column, bool byKey) -> QLineEdit* {
    StandOn(0, column);
    if (byKey)
      QTest::keyClick(Grid(), Qt::Key_F2);
    else
      doubleClick(Grid()->viewport(), cellCentre());
    return Grid()->IsEditing() ? qobject_cast<QLineEdit*>(Grid()->CellEditor()) : nullptr;
  };
  const auto buttonOf = [](QLineEdit* line) -> QToolButton* {
    for (QToolButton* button : line->findChildren<QToolButton*>())
      if (button->defaultAction() && button->defaultAction()->objectName() == u"GridEditButton"_s)
        return button;
    return nullptr;
  };
  struct TCase {
    const char* Name;
    QString Column;
    bool ByKey;
    bool ClickButton;
    TGridGlyph Glyph;
    QStringList Columns;
  };
  const TCase cases[] = {
    {"F2 on a document, its button expands",
     u"tags"_s,
     true,
     true,
     TGridGlyph::ExpandColumn,
     {u"_id"_s, u"n"_s, u"tags"_s, u"tags.a"_s, u"lines"_s, u"at"_s}},
    {"a double click on it, a double click in the editor folds back", u"tags"_s, false, false,
     TGridGlyph::CollapseColumn, folded},
    {"F2 on an array, a double click in the editor opens it", u"lines"_s, true, false, TGridGlyph::ExpandColumn,
     {u"sku"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QLineEdit* line = openEditor(c.Column, c.ByKey);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isReadOnly());
    const QString shown = line->text();
    EXPECT_FALSE(shown.isEmpty());
    QTest::keyClicks(line, u"x"_s);
    EXPECT_EQ(line->text(), shown);
    QToolButton* button = buttonOf(line);
    ASSERT_NE(button, nullptr);
    // The button shows what it does.
    const QImage glyph = Grid()->ObtainGridGlyph(c.Glyph);
    ASSERT_FALSE(glyph.isNull());
    EXPECT_EQ(button->defaultAction()->icon().pixmap(glyph.size()).toImage().convertToFormat(glyph.format()), glyph);
    if (c.ClickButton)
      QTest::mouseClick(button, Qt::LeftButton);
    else
      doubleClick(line, QPoint(2, line->height() / 2));
    EXPECT_EQ(Columns(), c.Columns);
    EXPECT_FALSE(Grid()->IsEditing());
    EXPECT_EQ(Frame()->findChild<TExEditorForm*>(), nullptr);
  }
  Frame()->BreadCrumbButtons().at(0)->click();
  ASSERT_EQ(Columns(), folded);

  // A text cell opens its editor for typing, without a button.
  QLineEdit* line = openEditor(u"n"_s, true);
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->isReadOnly());
  EXPECT_EQ(buttonOf(line), nullptr);
  Grid()->CancelEditor();

  // A date-time's editor takes typing; a double click inside it picks the date, written back.
  line = openEditor(u"at"_s, false);
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->isReadOnly());
  doubleClick(line, QPoint(2, line->height() / 2));
  TExEditorForm* picker = nullptr;
  ASSERT_TRUE(ProcessEventsUntil([&] { return (picker = Frame()->findChild<TExEditorForm*>()); }, GenerousMs));
  EXPECT_EQ(picker->ExEditorType(), TExEditorType::eeDateTime);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate(2024, 5, 1));
  picker->MonthCalendar()->setSelectedDate(QDate(2024, 5, 2));
  picker->btOKClick();
  EXPECT_TRUE(Data()->StringData(int(Columns().indexOf(u"at"_s)), 0).startsWith(u"2024-05-02"_s))
    << Data()->StringData(int(Columns().indexOf(u"at"_s)), 0).toStdString();
}

TEST_F(DataEditCollectionTabTest, CopyAsInsideAnOpenedArrayUpdatesTheDocumentHoldingIt)
{
  Write(u"orders.json"_s, R"([{"_id": 1, "lines": [{"s": "A", "t": ["r", "b"]}, {"s": "B"}]}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  OpenFirstLines();
  ASSERT_EQ(Columns(), (QStringList{u"s"_s, u"t"_s}));
  const QString update = u"db.getCollection(\"orders\").updateOne({ _id: 1 }, "_s;
  struct TCase {
    const char* Name;
    bool Nested;
    int Row;
    void (TDeverirGrid::*Copy)();
    bool All;
    QString Expected;
  };
  const TCase cases[] = {
    {"an element pushed", false, 1, &TDeverirGrid::CopyAsInsertStatement, false,
     update + u"{ $push: { lines: { s: \"B\" } } })"_s},
    {"an element set in its place", false, 1, &TDeverirGrid::CopyAsUpdateStatement, false,
     update + u"{ $set: { \"lines.1\": { s: \"B\" } } })"_s},
    {"every element pushed", false, 0, &TDeverirGrid::CopyAsInsertBatchStatement, true,
     update + u"{ $push: { lines: { $each: [{ s: \"A\", t: [\"r\", \"b\"] }, { s: \"B\" }] } } })"_s},
    {"an array in an element", true, 1, &TDeverirGrid::CopyAsUpdateStatement, false,
     update + u"{ $set: { \"lines.0.t.1\": \"b\" } })"_s},
    {"pushed into an array in an element", true, 0, &TDeverirGrid::CopyAsInsertStatement, false,
     update + u"{ $push: { \"lines.0.t\": \"r\" } })"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Nested && Columns().contains(u"s"_s)) {
      StandOn(0, u"t"_s);
      Frame()->ExpandArrayCellAsArrayDataset();
    }
    Grid()->clearSelection();
    StandOn(c.Row, 0);
    if (c.All)
      Grid()->selectAll();
    QGuiApplication::clipboard()->clear();
    (Grid()->*c.Copy)();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.Expected);
  }
}

TEST_F(DataEditCollectionTabTest, TheRowIndicatorMenuDeletesValuesAndDocumentsOrElements)
{
  Write(u"orders.json"_s, R"([{"_id": 1, "lines": [{"s": "A"}]}, {"_id": 2}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  const auto captions = [this] {
    QMenu menu;
    ObtainIndicatorActions(*Frame(), &menu, false);
    QStringList texts;
    for (const QAction* action : menu.actions())
      texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
  };
  const QStringList copyBlock{u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s, u"Paste"_s};
  StandOn(0, u"lines"_s);
  Grid()->selectRow(0);
  EXPECT_EQ(captions(), (QStringList{u"Delete Value"_s, u"-"_s, u"Collapse All Embedded Documents"_s, u"-"_s,
                                     u"Add Document..."_s, u"Edit Document..."_s, u"Delete a Document"_s, u"-"_s} +
                         copyBlock));
  Grid()->selectAll();
  EXPECT_TRUE(captions().contains(u"Delete 2 Documents"_s));
  Grid()->clearSelection();
  OpenFirstLines();
  EXPECT_EQ(captions(), (QStringList{u"Delete Value"_s, u"-"_s, u"Collapse All Embedded Documents"_s, u"-"_s,
                                     u"Add Element..."_s, u"Edit Element..."_s, u"Delete an Element"_s, u"-"_s} +
                         copyBlock));
}

TEST_F(DataEditCollectionTabTest, CopyAsWritesTheStatementsMongoshRuns)
{
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  StandOn(0, 0);
  Grid()->CopyAsInsertStatement();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"db.getCollection(\"orders\").insertOne({ _id: 1, n: \"ab\" })"_s);
  Grid()->CopyAsUpdateStatement();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            u"db.getCollection(\"orders\").replaceOne({ _id: 1 }, { _id: 1, n: \"ab\" })"_s);
  Grid()->selectAll();
  Grid()->CopyAsInsertBatchStatement();
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith(u"db.getCollection(\"orders\").insertMany([\n  {"_s)) << text.toStdString();
  EXPECT_TRUE(text.endsWith(u"\n])"_s)) << text.toStdString();
  EXPECT_EQ(text.count(u"_id: "_s), 2);
}

} // namespace

namespace {

// What a box asked: its caption, its message and the caption of its OK button.
struct TCollectionBox {
  QString Caption, Message, OkButton;
};

// Cancels the next box and keeps what it asked.
void CancelNextBox(TCollectionBox& asked)
{
  OnModalDialog<TWDialogForm>([&asked](TWDialogForm& box) {
    asked = {box.windowTitle(), box.laMessage->text(), box.btOK->isVisible() ? box.btOK->text() : QString()};
    box.btCancel->click();
  });
}

} // namespace

TEST_F(DataEditCollectionTabTest, DocumentsAndOpenedArrayElementsAreNamedInTheNavigatorGoToAndDeleteQuestion)
{
  DeverirOptions.AutoApplyChanges = true;
  Write(u"orders.json"_s, R"([{"_id": "a-1", "lines": [{"s": "A"}, {"s": "B"}]}, {"_id": "b-2"}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  FTab->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FTab.get()));
  struct TCase {
    const char* Name;
    bool OpenArray;
    QString Append, Delete, Insert, GoTo, DeleteButton, DeleteMessage;
  };
  const TCase cases[] = {
    {"documents", false, u"Add Document"_s, u"Delete Documents"_s, u"Insert Document"_s,
     u"Go to Document: Document (1 - 2)"_s, u"Delete a Document"_s,
     u"Are you sure you want to delete document with _id \"b-2\"?"_s},
    {"elements of an opened array", true, u"Add Element"_s, u"Delete Elements"_s, u"Insert Element"_s,
     u"Go To Element: Element (1 - 2)"_s, u"Delete an Element"_s, u"Are you sure you want to delete an element?"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.OpenArray)
      OpenFirstLines();
    const TKDBNavigator* navigator = Frame()->Navigator();
    EXPECT_EQ(navigator->Button(nbAppend)->toolTip(), c.Append);
    EXPECT_EQ(navigator->Button(nbDelete)->toolTip(), c.Delete);
    EXPECT_EQ(navigator->Button(nbInsert)->toolTip(), c.Insert);
    EXPECT_EQ(navigator->Button(nbPost)->toolTip(), u"Apply Changes"_s);
    EXPECT_EQ(navigator->Button(nbFirst)->toolTip(), u"First record"_s);

    Grid()->setFocus();
    QString goTo;
    OnModalDialog<TWDialogForm>([&goTo](TWDialogForm& box) {
      goTo = box.windowTitle() + u": "_s + box.laMessage->text();
      box.btCancel->click();
    });
    QTest::keyClick(Grid(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !goTo.isEmpty(); }, GenerousMs));
    EXPECT_EQ(goTo, c.GoTo);

    // One row, with changes applied at once: asked in the rows' words; Cancel deletes nothing.
    TCollectionBox asked;
    CancelNextBox(asked);
    Grid()->selectionModel()->setCurrentIndex(Grid()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    Frame()->Navigator()->BtnClick(nbDelete);
    EXPECT_EQ(asked.Caption, u"Confirm Delete"_s);
    EXPECT_EQ(asked.OkButton, c.DeleteButton);
    EXPECT_EQ(asked.Message, c.DeleteMessage);
    EXPECT_EQ(Data()->RecordStatus(1), drsUnchange);
    EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  }
  // Back at the collection's documents, their words come back.
  Frame()->CollapseArrayDatasetAtRoot();
  EXPECT_EQ(Frame()->Navigator()->Button(nbAppend)->toolTip(), u"Add Document"_s);
}

TEST_F(DataEditCollectionTabTest, AddOnAnEmptyCollectionOrTheJsonTextOpensTheDocumentDialogElseAddsARow)
{
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  struct TCase {
    const char* Name;
    size_t Collection;
    TViewMode View;
    bool Dialog;
    int RowsAfter;
  };
  // With documents the grid's Add is the dataset's own: a collection's rows take no blank row, so
  // their count stays.
  const TCase cases[] = {
    {"empty", 2, vmGrid, true, 0},
    {"with documents", 3, vmGrid, false, 2},
    {"with documents, as JSON text", 3, vmJson, true, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenTab(collections.at(c.Collection));
    Frame()->SetViewMode(c.View);
    Frame()->Navigator()->BtnClick(nbAppend);
    EXPECT_EQ(Frame()->ManipulateDocumentForm() != nullptr, c.Dialog);
    EXPECT_EQ(Grid()->model()->rowCount(), c.RowsAfter);
    if (TManipulateDocumentMONGODBForm* form = Frame()->ManipulateDocumentForm()) {
      form->close();
      EXPECT_TRUE(ProcessEventsUntil([&] { return !Frame()->ManipulateDocumentForm(); }, GenerousMs));
    }
  }
}

// The JSON view button shows every document of the collection under its number, an opened array
// going back to its documents; the caret's document is the current record, going to a record
// puts the caret at its document, and an empty collection says it has none.
TEST_F(DataEditCollectionTabTest, TheJsonViewShowsTheDocumentsAndKeepsTheCaretOnTheCurrentRecord)
{
  Write(u"orders.json"_s, R"([{"_id": 1, "lines": [{"s": "A"}]}, {"_id": 2}, {"_id": 3}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  ASSERT_EQ(collections.size(), 4u);
  OpenTab(collections.back());
  OpenFirstLines();
  ASSERT_EQ(Columns(), QStringList{u"s"_s});
  QToolButton* jsonButton = Frame()->ViewButton(vmJson);
  ASSERT_TRUE(jsonButton->isVisible());
  EXPECT_EQ(jsonButton->toolTip(), u"JSON View"_s);
  QTest::mouseClick(jsonButton, Qt::LeftButton);
  EXPECT_EQ(Frame()->ViewMode(), vmJson);
  EXPECT_TRUE(jsonButton->isChecked());
  QPlainTextEdit* json = Frame()->JsonView();
  ASSERT_TRUE(json->isVisible());
  EXPECT_TRUE(json->isReadOnly());
  const QString text = json->toPlainText();
  EXPECT_TRUE(text.startsWith(u"// 1\n"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"\n\n// 3\n"_s)) << text.toStdString();
  EXPECT_FALSE(text.contains(u"// 4"_s));
  EXPECT_TRUE(Columns().contains(u"_id"_s)) << "the documents, not the array's elements";
  // The caret stands at the current document: the first.
  EXPECT_EQ(json->textCursor().block().previous().text(), u"// 1"_s);

  json->setFocus();
  QTest::keyClick(json, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Grid()->currentIndex().row(), 2);
  QTest::keyClick(json, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Grid()->currentIndex().row(), 0);
  Frame()->GoToRecord(2);
  EXPECT_EQ(json->textCursor().block().previous().text(), u"// 2"_s);

  QTest::mouseClick(Frame()->ViewButton(vmGrid), Qt::LeftButton);
  EXPECT_EQ(Frame()->ViewMode(), vmGrid);
  EXPECT_EQ(Grid()->currentIndex().row(), 1) << "the grid shows the record the caret chose";

  OpenTab(collections.at(2));
  Frame()->SetViewMode(vmJson);
  EXPECT_EQ(Frame()->JsonView()->toPlainText(), u"// No Document"_s);
}

// In the JSON view Ctrl+F opens the find bar on the text, Enter and F3 go from match to match
// and the caret's document becomes the current record; back in the grid the bar finds cells again.
TEST_F(DataEditCollectionTabTest, TheJsonViewsFindBarSearchesTheTextAndTheMatchChoosesTheRecord)
{
  Write(u"orders.json"_s, R"([{"_id": 1, "city": "Lima"}, {"_id": 2, "city": "Oslo"}, {"_id": 3, "city": "Oslo"}])");
  const Engine::TObjectList collections = Collections(AddConnection(FFolder));
  OpenTab(collections.back());
  FTab->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FTab.get()));
  QTest::mouseClick(Frame()->ViewButton(vmJson), Qt::LeftButton);
  QPlainTextEdit* json = Frame()->JsonView();
  ASSERT_EQ(Grid()->currentIndex().row(), 0);
  json->setFocus();
  QTest::keyClick(json, Qt::Key_F, Qt::ControlModifier);
  TSearchBar2Frame* bar = Frame()->SearchBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Handler(), Frame()->JsonSearchHandler());
  EXPECT_FALSE(bar->miFindData->isVisible()) << "the text has no cells to find";

  bar->FindBox()->setEditText(u"Oslo"_s);
  QTest::keyClick(bar->FindBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(json->textCursor().selectedText(), u"Oslo"_s);
  EXPECT_EQ(Grid()->currentIndex().row(), 1);
  json->setFocus();
  QTest::keyClick(json, Qt::Key_F3);
  EXPECT_EQ(json->textCursor().selectedText(), u"Oslo"_s);
  EXPECT_EQ(Grid()->currentIndex().row(), 2) << "the next match lies in the third document";

  QTest::mouseClick(Frame()->ViewButton(vmGrid), Qt::LeftButton);
  EXPECT_EQ(bar->Handler(), Frame()->SearchBar2Handler()) << "the grid's own search is back";
  EXPECT_FALSE(bar->isVisible());
  Grid()->setFocus();
  QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(bar->isVisible());
}
