// Spotlight in the data edit frame over a 40-row table (name NULL in every fifth row): the flags
// and scroll-bar marks a host's record list gives, the walk to the next or previous flagged record
// with its wrap-around and its regard for the cursor's column, and the records holding a value.
// A collection's documents in the frame: document columns expanded and folded, arrays opened as
// stacked datasets and the breadcrumb bar going back to the cell they came from; the document
// dialog adding and editing documents and elements, and what its save does to the file; pictures
// of the breadcrumb bar and the dialog in both themes.
#include "src/dataeditor/DataEditFixture.h"

#include "dataeditor/DataEditMenus.h"
#include "dataeditor/ManipulateDocumentForm.h"
#include "widgets/DocumentTree.h"
#include "forms/WDialogForm.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/ThemePictures.h"

#include "query/EngineCollectionDatasets.h"
#include "sql/EngineMongoDbObjects.h"
#include "store/EngineMiscLists.h"
#include "store/EngineObjectStore.h"

#include "model/CMDbObjectTypeRows.h"
#include "model/CMRange.h"
#include "model/CMTable_MONGODB.h"

#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include "core/DeverirOptions.h"
#include "theme/MarkedScrollBar.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// These tests count records from 1, as the frame's spotlight calls do, while the grid's model
// counts rows from 0. The two helpers convert between the counts, so the expected numbers in the
// tests can be compared directly with the record lists handed to the frame.
class DataEditSpotlightTest : public DataEditFixture {
protected:
  // Takes a record counted from 1 and a column counted from 0: StandOn(3, 1) makes the cell in
  // model row 2, column 1 current.
  void StandOn(int record, int column)
  {
    Grid()->setCurrentIndex(Grid()->model()->index(record - 1, column));
  }
  // Gives 0 when the grid has no current cell, since an invalid index reports row -1.
  int CurrentRecord() const { return Grid()->currentIndex().row() + 1; }

  // The options' number is turned into a TColor once for each test object, so the marks can be
  // compared with it directly.
  const TColor Colour = TColor(DeverirOptions.DataProfilingSpotlightColor);
};

TEST_F(DataEditSpotlightTest, RecordsAreFlaggedAndMarkedOnTheScrollBarWithinItsRange)
{
  ASSERT_EQ(Grid()->model()->rowCount(), 40);
  struct Case {
    const char* name;
    QList<int> records;
    QList<int> flagged; // 1-based
    QList<int> marks;
    int column;
  };
  // Mark positions run from 0 to 10000 over the 40 rows, so a record lies at record * 10000 / 40:
  // record 1 at 250, 5 at 1250, 9 at 2250 and 40 at 10000. Record 55 would come out at 13750 and
  // is held at 10000. A column of -1 stands for "no spotlight column" in the expectation.
  const Case cases[] = {
    {"three records", {1, 5, 9}, {1, 5, 9}, {250, 1250, 2250}, 1},
    {"the last record", {40}, {40}, {10000}, 2},
    // A record past the rows flags nothing and is marked at the bar's end, never beyond it.
    {"past the end", {3, 55}, {3}, {750, 10000}, 1},
    {"none", {}, {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without records still passes the valid column 1. The expected -1 below therefore
    // shows that an empty list resets the spotlight column by itself, whatever column came with
    // it.
    FFrame->SetupSpotlightOn(c.records, c.column == -1 ? 1 : c.column);
    QList<int> flagged;
    // The frame keeps one flag for each row; the positions of the set flags are collected as
    // records from 1, the count the case table uses.
    for (int index = 0; index < FFrame->SpotlightOnRowList().size(); ++index)
      if (FFrame->SpotlightOnRowList().at(index))
        flagged.append(index + 1);
    EXPECT_EQ(flagged, c.flagged);
    // The flag list is as long as the table, not as the highest record: {3, 55} still gives 40
    // entries. An empty record list leaves it empty instead of filled with false, so code that
    // indexes it must check its size first.
    EXPECT_EQ(FFrame->SpotlightOnRowList().size(), c.records.isEmpty() ? 0 : 40);
    EXPECT_EQ(FFrame->SpotlightColIndex(), c.column);
    QList<int> marks;
    for (const TScrollBarMark& mark : Grid()->MarkedScrollBar()->Marks()) {
      marks.append(mark.Position);
      EXPECT_EQ(mark.Color, Colour);
    }
    // Without records the bar's highlighting must be switched off. What the mark list then holds
    // is left open, which is why the positions are compared only where the case expects some.
    EXPECT_EQ(Grid()->ScrollBarHighlightOn(), !c.marks.isEmpty());
    if (!c.marks.isEmpty())
      EXPECT_EQ(marks, c.marks);
  }
}

TEST_F(DataEditSpotlightTest, TheWalkGoesToTheNextOrPreviousFlaggedRecordAndWrapsAround)
{
  // The flagged records include the last row, so that a step forward from record 40 has nothing
  // left below it and must wrap.
  FFrame->SetupSpotlightOn({3, 10, 40}, 1);
  // Needed for the walk: GoToNextSpotlightedRow leaves the cursor alone while this is false, even
  // with flags set up.
  FFrame->SpotlightOn = true;
  struct Case {
    const char* name;
    int record, column;
    bool previous, fromCurrent;
    int expected;
  };
  // The cursor's column decides whether the current record still counts. Forward from record 10 in
  // column 0, its flagged cell in column 1 lies ahead, so the walk stays at 10; from column 1 it
  // has been reached and the walk goes to 40. Backward is the mirror image: from column 2 the
  // flagged cell of record 10 still lies ahead to the left. With fromCurrent false the search
  // starts at the top, so record 20 leads to 3.
  const Case cases[] = {
    {"left of the column, a flagged record stays", 10, 0, false, true, 10},
    {"on the column, forward moves on", 10, 1, false, true, 40},
    {"right of the column, forward moves on", 3, 2, false, true, 10},
    {"forward from the last record wraps to the first", 40, 1, false, true, 3},
    {"backward from the first flagged record wraps to the last", 3, 1, true, true, 40},
    {"backward on the column moves back", 40, 1, true, true, 10},
    {"right of the column, backward stays on a flagged record", 10, 2, true, true, 10},
    {"from the first record", 20, 0, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandOn(c.record, c.column);
    FFrame->GoToNextSpotlightedRow(c.previous, c.fromCurrent);
    EXPECT_EQ(CurrentRecord(), c.expected);
    // The walk puts the cursor into the spotlight column even where the record stays the same, as
    // in the first case, which starts in column 0.
    EXPECT_EQ(Grid()->currentIndex().column(), 1);
  }
}

TEST_F(DataEditSpotlightTest, NothingMovesWhileTheSpotlightIsOffOrFlagsNothing)
{
  // Record 10 is flagged and the cursor stands at 20, so a working walk would wrap to 3. The
  // switch that is still off is what holds the cursor here.
  FFrame->SetupSpotlightOn({3, 10}, 1);
  StandOn(20, 2);
  FFrame->GoToNextSpotlightedRow(false, true);
  EXPECT_EQ(CurrentRecord(), 20);
  FFrame->SpotlightOn = true;
  // Record 55 lies past the 40 rows, so the flag list has 40 entries and none is set. The walk has
  // to end after looking through the rows instead of wrapping without end, and it must leave the
  // column alone as well as the record.
  FFrame->SetupSpotlightOn({55}, 1);
  FFrame->GoToNextSpotlightedRow(false, true);
  EXPECT_EQ(CurrentRecord(), 20);
  EXPECT_EQ(Grid()->currentIndex().column(), 2);
}

TEST_F(DataEditSpotlightTest, RecordsHoldingAValueLeaveNullCellsOut)
{
  struct Case {
    const char* name;
    int column;
    QString text;
    QList<int> expected;
  };
  // Record 5 is one of the rows whose name is NULL, so "item 5" occurs nowhere. The empty text
  // would equal a NULL cell read as an empty string, and the empty result shows that such cells
  // are skipped before the test function sees them. Column 9 lies past the table's three fields
  // and gives an empty list, not a failure.
  const Case cases[] = {
    {"a name", 1, u"item 7"_s, {7}},
    {"no such name", 1, u"item 5"_s, {}},
    {"an empty text matches no NULL", 1, QString(), {}},
    {"a column that does not exist", 9, u"item 7"_s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FFrame->RecordsHoldingValue(c.column, [&c](const QString& text) { return text == c.text; }), c.expected);
  }
}

// Each test gets its own orders.json in the fixture's folder, opened through the engine as a
// MongoDB collection and shown in the frame. The engine handle belongs to the test and the frame
// shows a dataset made for it, so the frame has to let go of the dataset before the handle is
// closed.
class DataEditDocumentsTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    DataEditFixture::SetUp();
    FCollection = FFolder.filePath(u"orders.json"_s);
    const QString& path = FCollection;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two documents differ on purpose: the second has no address, its lines hold two elements,
    // and the element C3 has no tags. The tests below rely on these gaps and on the second
    // record's place in row 1.
    file.write(R"([
{"_id": 1, "customer": "Ann", "address": {"city": "Lund", "zip": "22100"}, "lines": [{"sku": "A1", "tags": ["gift"]}]},
{"_id": 2, "customer": "Bo", "lines": [{"sku": "B2", "tags": ["red", "blue"]}, {"sku": "C3"}]}
])");
    // Closed before the engine opens the path, so that the buffered text is in the file by then.
    file.close();
    QString error;
    FRoot = Engine::OpenCollectionDataset(path, error);
    ASSERT_NE(FRoot, 0u) << error.toStdString();
    FFrame->SetCCDataset(FFrame->CreateDatasetForHandle(FRoot));
    ASSERT_EQ(FFrame->CCConnType(), ccMONGODB);
  }
  // The order matters: the dataset leaves the frame first, then the engine's handle is closed, and
  // the base class clears up last.
  void TearDown() override
  {
    FFrame->SetCCDataset(nullptr);
    Engine::CloseCollectionDataset(FRoot);
    DataEditFixture::TearDown();
  }

  // The names in the order of the dataset shown at the moment. The list changes when a document
  // column is expanded or an array is opened, so it is read anew at each use instead of being
  // kept.
  QStringList Columns() const
  {
    QStringList names;
    for (const TFieldInfo& info : Data()->FieldInfos())
      names.append(info.FieldName);
    return names;
  }
  QStringList Crumbs() const
  {
    QStringList captions;
    for (const QToolButton* crumb : FFrame->BreadCrumbButtons())
      captions.append(crumb->text());
    return captions;
  }
  // Takes a row counted from 0, unlike the spotlight tests' helper, and a column by name. The name
  // is looked up in the dataset now shown, so a column of the root collection cannot be reached
  // while an array is open.
  void StandOn(int row, const QString& column)
  {
    Grid()->setCurrentIndex(Grid()->model()->index(row, int(Columns().indexOf(column))));
  }
  // Gives an empty string when there is no current cell, because value() accepts an index of -1.
  QString CurrentColumn() const { return Columns().value(Grid()->currentIndex().column()); }

  // Reads the file from disk, not the engine's cache, so a test can tell a written save from a
  // pending edit. The marker for a file that cannot be opened keeps that case apart from an empty
  // file.
  QByteArray FileText() const
  {
    QFile file(FCollection);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<gone>");
  }
  // Opens the dialog and waits until its text is prepared.
  TManipulateDocumentMONGODBForm* OpenDialog(bool edit)
  {
    edit ? FFrame->EditDocument() : FFrame->InsertDocument();
    TManipulateDocumentMONGODBForm* form = FFrame->ManipulateDocumentForm();
    EXPECT_NE(form, nullptr);
    // The function returns a value, so gtest's ASSERT macros cannot be used in it. A missing form
    // is reported here and returned as null, and the callers stop at it with their own ASSERT_NE.
    if (form)
      EXPECT_TRUE(ProcessEventsUntil([form] { return !form->Preparing; }, GenerousMs));
    return form;
  }
  // Answers the next message box with the button and keeps its text.
  void AnswerNextBox(QPushButton* TWDialogForm::*button, QString& message)
  {
    // Must be called before the click that raises the box, because a modal box holds up the code
    // that opened it until it is answered. The text is copied before the button is clicked, and
    // the message string must live until the box has been answered.
    OnModalDialog<TWDialogForm>([button, &message](TWDialogForm& box) {
      message = box.laMessage->text();
      (box.*button)->click();
    });
  }
  // The dialog counts as closed once the frame no longer gives it out, which can take a few turns
  // of the event loop. After that the form pointer a test holds must not be used again.
  bool Closed() { return ProcessEventsUntil([this] { return !FFrame->ManipulateDocumentForm(); }, GenerousMs); }
  // The dialog's plain box, where no host gives its own editor.
  static QPlainTextEdit* Box(TManipulateDocumentMONGODBForm* form)
  {
    // Null when the host supplied an editor with another kind of widget, so tests use this only
    // where the dialog made its own box.
    return qobject_cast<QPlainTextEdit*>(form->Editor()->Widget());
  }

  // The frame shows the collection anew with these documents in its file.
  void ShowCollection(const QByteArray& documents)
  {
    // The same order as in TearDown, followed by a rewrite of the file: the old dataset and handle
    // are gone before the text changes. FRoot then takes the new handle, which TearDown closes in
    // its turn.
    FFrame->SetCCDataset(nullptr);
    Engine::CloseCollectionDataset(FRoot);
    QFile file(FCollection);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(documents);
    file.close();
    QString error;
    FRoot = Engine::OpenCollectionDataset(FCollection, error);
    ASSERT_NE(FRoot, 0u) << error.toStdString();
    FFrame->SetCCDataset(FFrame->CreateDatasetForHandle(FRoot));
  }
  // Documents numbered 1 to count, each with the fields a to j holding long texts.
  static QByteArray WideDocuments(int count)
  {
    QStringList documents;
    for (int id = 1; id <= count; ++id) {
      QStringList fields{u"\"_id\": %1"_s.arg(id)};
      // Each arg() fills the lowest placeholder still left, so field a of document 1 becomes "a":
      // "value a of document 1". With the _id a document has eleven columns, more than the grid
      // shows at once.
      for (char16_t field = u'a'; field <= u'j'; ++field)
        fields << u"\"%1\": \"value %2 of document %3\""_s.arg(QChar(field)).arg(QChar(field)).arg(id);
      documents << u"{"_s + fields.join(u", "_s) + u"}"_s;
    }
    return (u"["_s + documents.join(u",\n"_s) + u"]"_s).toUtf8();
  }
  // Saves the text in the open dialog and waits until it has closed.
  void SaveText(TManipulateDocumentMONGODBForm* form, const QString& text)
  {
    Box(form)->setPlainText(text);
    form->SaveButton()->click();
    // A failed ASSERT leaves just this helper, not the test that called it; the caller runs on
    // with the failure recorded.
    ASSERT_TRUE(Closed());
  }

  // The handle of the collection itself, not of an array opened from it. Comparing it with the
  // handle of the shown dataset tells whether the frame is back at the root.
  TDeverirHandle FRoot = 0;
  QString FCollection;
};

TEST_F(DataEditDocumentsTest, ArraysOpenAsStackedDatasetsAndTheBreadcrumbsLeadBackToTheirCell)
{
  EXPECT_TRUE(FFrame->BreadCrumbView()->isHidden());
  // A cell holding no array opens nothing.
  StandOn(1, u"customer"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  EXPECT_EQ(Data()->CCHandle(), FRoot);
  EXPECT_TRUE(FFrame->BreadCrumbView()->isHidden());

  // Row 1 is the record with _id 2, whose lines hold two elements.
  StandOn(1, u"lines"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  // The columns are gathered from the elements together: tags is there although the second
  // element, C3, has none.
  EXPECT_EQ(Columns(), (QStringList{u"sku"_s, u"tags"_s}));
  EXPECT_EQ(Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Grid()->currentIndex().row(), 0);
  EXPECT_FALSE(FFrame->BreadCrumbView()->isHidden());
  EXPECT_EQ(Crumbs(), (QStringList{u"orders"_s, u"lines [2]"_s}));

  StandOn(0, u"tags"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  // The elements are plain texts without field names, so they share a single column named after
  // the array.
  EXPECT_EQ(Columns(), QStringList{u"tags"_s});
  // StringData takes the column first and the row second: this is the second tag in column 0.
  EXPECT_EQ(Data()->StringData(0, 1), u"blue"_s);
  // The number in a crumb is the record the array was opened from, counted from 1, not its number
  // of elements: tags holds two values but was opened from the first line, hence "tags [1]".
  EXPECT_EQ(Crumbs(), (QStringList{u"orders"_s, u"lines [2]"_s, u"tags [1]"_s}));
  // Three crumbs go with two labels, one fewer than the buttons.
  EXPECT_EQ(FFrame->BreadCrumbView()->findChildren<QLabel*>().size(), 2);

  // The middle crumb: back on the element the tags came from.
  const TDeverirHandle tags = Data()->CCHandle();
  // Going back closes the datasets above the one clicked: the handle noted before the click can no
  // longer be found in the engine. The cursor returns to the cell the array was opened from, so
  // the user can go on from there.
  FFrame->BreadCrumbButtons().at(1)->click();
  EXPECT_EQ(Crumbs(), (QStringList{u"orders"_s, u"lines [2]"_s}));
  EXPECT_FALSE(Engine::FindItem(tags));
  EXPECT_EQ(Grid()->currentIndex().row(), 0);
  EXPECT_EQ(CurrentColumn(), u"tags"_s);
  // The root crumb: back on record 2's lines; the bar stays with the root's crumb.
  FFrame->BreadCrumbButtons().at(0)->click();
  EXPECT_EQ(Data()->CCHandle(), FRoot);
  EXPECT_EQ(Grid()->currentIndex().row(), 1);
  EXPECT_EQ(CurrentColumn(), u"lines"_s);
  EXPECT_FALSE(FFrame->BreadCrumbView()->isHidden());
  EXPECT_EQ(Crumbs(), QStringList{u"orders"_s});
  // A click on the crumb shown changes nothing.
  FFrame->BreadCrumbButtons().at(0)->click();
  EXPECT_EQ(Data()->CCHandle(), FRoot);
}

TEST_F(DataEditDocumentsTest, ADocumentColumnExpandsIntoItsFieldsAndFoldsBack)
{
  // The columns follow the fields of the first document. The second one, without an address, adds
  // none and leaves its cell empty.
  const QStringList plain{u"_id"_s, u"customer"_s, u"address"_s, u"lines"_s};
  EXPECT_EQ(Columns(), plain);
  StandOn(1, u"address"_s);
  FFrame->ExpandDocumentField();
  // The document column stays, and its fields follow it directly under dotted names, so lines
  // moves from column 3 to column 5. The cursor stands on the record without an address, which
  // shows that the column is expanded by what its other cells hold, not by the current one.
  EXPECT_EQ(Columns(), (QStringList{u"_id"_s, u"customer"_s, u"address"_s, u"address.city"_s, u"address.zip"_s,
                                    u"lines"_s}));
  EXPECT_EQ(Data()->StringData(3, 0), u"Lund"_s);
  EXPECT_EQ(Grid()->currentIndex().row(), 1);
  EXPECT_EQ(CurrentColumn(), u"address"_s);
  FFrame->CollapseDocumentField();
  EXPECT_EQ(Columns(), plain);
  // Expanded once more, now from the record that has an address, to show that folding all columns
  // needs no cursor on a particular one.
  StandOn(0, u"address"_s);
  FFrame->ExpandDocumentField();
  FFrame->CollapseAllDocumentFields();
  EXPECT_EQ(Columns(), plain);
}

TEST_F(DataEditDocumentsTest, TheTreeViewShowsADocumentsTypesAndTheCellMenuRetypesAndDeletesItsValues)
{
  ASSERT_TRUE(FFrame->CarriesDocuments());
  FFrame->SetViewMode(vmTree);
  ASSERT_EQ(FFrame->ViewMode(), vmTree);
  TTreeViewVirtualNestedList* tree = FFrame->TreeView();
  // The nested nodes have to be expanded before the paths below, such as "lines.0.tags", are
  // selected.
  tree->ExpandDataNode(nullptr, true);
  // Selects by path and fetches the node anew at each call. The tests repeat this after a change
  // instead of holding on to a node pointer. In a path a number is the position in an array,
  // counted from 0.
  const auto select = [tree](const QString& path) {
    tree->SelectDataRowByNodePath(path);
    return static_cast<TTreeViewVirtualNestedListDataNode*>(tree->SelectedDataNode());
  };
  QMenu menu;
  // The menu is emptied and filled again at each call, so its items reflect the selection of the
  // moment. Clearing deletes the actions the menu owns, which means a returned action is good only
  // until the next call. Null when the menu has no such item.
  const auto item = [this, &menu](const QString& caption) -> QAction* {
    menu.clear();
    ObtainCellActions(*FFrame, &menu, false);
    for (QAction* action : menu.actions())
      if (action->text() == caption)
        return action;
    return nullptr;
  };
  const auto checked = [&item] {
    for (QAction* action : item(u"Value Type"_s)->menu()->actions())
      if (action->isChecked())
        return action->text();
    return QString();
  };
  // Returns straight after triggering, so the loop does not go on over the menu's actions once the
  // type has changed.
  const auto choose = [&item](const QString& caption) {
    for (QAction* action : item(u"Value Type"_s)->menu()->actions())
      if (action->text() == caption)
        return action->trigger();
    ADD_FAILURE() << "no type " << caption.toStdString();
  };

  // Each value shows its own type, checked in the menu; the _id takes no other.
  struct TCase {
    QString Path;
    QString Type;
    bool Retyped;
  };
  const TCase cases[] = {
    {u"_id"_s, u"Int32"_s, false},
    {u"address"_s, u"Document"_s, true},
    {u"address.zip"_s, u"String"_s, true},
    {u"lines.0.tags"_s, u"Array"_s, true},
  };
  // The node and the menu are checked against the same expected type, so the two views of a value
  // cannot drift apart. For the _id the "Value Type" item exists but is disabled, which keeps the
  // type readable.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    ASSERT_NE(select(c.Path), nullptr);
    EXPECT_EQ(select(c.Path)->ValueTypeString(), c.Type);
    EXPECT_EQ(checked(), c.Type);
    EXPECT_EQ(item(u"Value Type"_s)->isEnabled(), c.Retyped);
  }

  // A text that is no number keeps its type and the status bar gives the engine's reason; a
  // number's text becomes the number without a word.
  QString status;
  // Catches what the frame would show in the status bar. It is cleared between the two
  // conversions, so an empty text after the second one means that it succeeded silently.
  FFrame->OnActionUpdateStatusBar = [&status](TCCDataset*, const QString& message, bool) { status = message; };
  select(u"customer"_s);
  choose(u"Int32"_s);
  EXPECT_EQ(select(u"customer"_s)->ValueTypeString(), u"String"_s);
  EXPECT_EQ(status, u"\"Ann\" is no number."_s);
  status.clear();
  select(u"address.zip"_s);
  choose(u"Int32"_s);
  EXPECT_EQ(select(u"address.zip"_s)->ValueTypeString(), u"Int32"_s);
  EXPECT_TRUE(status.isEmpty()) << status.toStdString();
  select(u"lines.0.tags"_s);
  item(u"Delete Value"_s)->trigger();
  // The tree hands its changes on with a delay. The engine's row is read only after this flag has
  // fallen, otherwise it could still hold the old document.
  ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->NestedListChanged; }, GenerousMs));

  // The row's document holds the changes as a cached edit; untouched values keep their types.
  FFrame->SetViewMode(vmGrid);
  // The edits are pending in the engine's cache for row 0 and row 1 is not touched by them. The
  // unquoted 22100 in the JSON shows the retyped number, and the missing tags show the deleted
  // array.
  EXPECT_EQ(Engine::CollectionRowStatus(FRoot, 0), Engine::TRowStatus::Updated);
  const QString json = Engine::CollectionRowJson(FRoot, 0);
  EXPECT_TRUE(json.contains(u"\"zip\" : 22100"_s)) << json.toStdString();
  EXPECT_FALSE(json.contains(u"tags"_s)) << json.toStdString();
  EXPECT_TRUE(json.contains(u"\"customer\" : \"Ann\""_s)) << json.toStdString();
  // The engine takes the column before the row here, so this is the _id of the first record. It
  // kept Int32 although the document was written back as a whole.
  EXPECT_EQ(Engine::CollectionCellValueType(FRoot, 0, 0), int(DatasetValueTypeInt32));
  EXPECT_EQ(Engine::CollectionRowStatus(FRoot, 1), Engine::TRowStatus::Unchanged);

  // The set items act on the selected value; the _id is never set, and only a text is offered
  // the UUID forms.
  FFrame->SetViewMode(vmTree);
  ASSERT_EQ(FFrame->ViewMode(), vmTree);
  // The tree is expanded again after the change of view, for the same nested paths.
  tree->ExpandDataNode(nullptr, true);
  struct TSetCase {
    QString Path;
    QString Caption;
    bool Enabled;
    bool OffersUUID;
    QString Type;
    QString Value;
  };
  // For the _id the item must be there but disabled, and since it is an Int32 the UUID item is
  // missing. Its type and value columns are not compared, as the loop goes on to the next case
  // there. The UUID case leaves its value empty because the new text is random and is checked by
  // its form instead.
  const TSetCase sets[] = {
    {u"_id"_s, u"Set to NULL"_s, false, false, u"Int32"_s, u"1"_s},
    {u"address.city"_s, u"Set to NULL"_s, true, true, u"Null"_s, QString()},
    {u"customer"_s, u"Set to Empty String"_s, true, true, u"String"_s, QString()},
    {u"lines.0.sku"_s, u"Generate UUID"_s, true, true, u"String"_s, QString()},
  };
  for (const TSetCase& c : sets) {
    SCOPED_TRACE(c.Path.toStdString());
    ASSERT_NE(select(c.Path), nullptr);
    EXPECT_EQ(item(u"Generate UUID"_s) != nullptr, c.OffersUUID);
    QAction* action = item(c.Caption);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->isEnabled(), c.Enabled);
    if (!c.Enabled)
      continue;
    // For a text, "Generate UUID" opens a submenu of forms. Its first item is the default with
    // hyphens and lower case, which the checks below expect.
    if (action->menu())
      action = action->menu()->actions().constFirst();
    action->trigger();
    const TTreeViewVirtualNestedListDataNode* node = select(c.Path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ValueTypeString(), c.Type);
    if (c.Caption == u"Generate UUID"_s) {
      EXPECT_FALSE(QUuid::fromString(node->Value()).isNull()) << node->Value().toStdString();
      EXPECT_EQ(node->Value(), node->Value().toLower());
    } else {
      EXPECT_EQ(node->Value(), c.Value);
    }
  }
  ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->NestedListChanged; }, GenerousMs));
  FFrame->SetViewMode(vmGrid);
  const QString set = Engine::CollectionRowJson(FRoot, 0);
  EXPECT_TRUE(set.contains(u"\"customer\" : \"\""_s)) << set.toStdString();
  EXPECT_TRUE(set.contains(u"\"city\" : null"_s)) << set.toStdString();
  // The generated UUID replaced this sku. Being lower case, it cannot contain "A1" by chance, so
  // the check is exact.
  EXPECT_FALSE(set.contains(u"A1"_s)) << set.toStdString();
}

TEST_F(DataEditDocumentsTest, ATreeEditKeepsTheExactTypesOfTheValuesItDidNotTouch)
{
  const QString path = FFolder.filePath(u"typed.json"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The values are written in MongoDB's extended JSON, which names types that plain JSON cannot
  // express: object id, 64-bit integer and date. A tree edit that rebuilt the document from its
  // displayed texts would lose them.
  file.write(R"([{"_id": {"$oid": "65a1b2c3d4e5f60718293a4b"},
 "doc": {"big": {"$numberLong": "5"}, "when": {"$date": "2024-05-01T00:00:00Z"}, "name": "x"}}])");
  file.close();
  QString error;
  const TDeverirHandle typed = Engine::OpenCollectionDataset(path, error);
  ASSERT_NE(typed, 0u) << error.toStdString();
  // The frame moves to a second collection. FRoot stays open meanwhile and is closed by TearDown;
  // the handle opened here has to be closed by the test.
  FFrame->SetCCDataset(FFrame->CreateDatasetForHandle(typed));
  FFrame->SetViewMode(vmTree);
  ASSERT_EQ(FFrame->ViewMode(), vmTree);
  TTreeViewVirtualNestedList* tree = FFrame->TreeView();
  tree->ExpandDataNode(nullptr, true);
  tree->SelectDataRowByNodePath(u"doc.name"_s);
  // Edits the value cell of the node as a user would: the old text is selected, typing replaces it
  // and Return commits.
  tree->BeginEdit(tree->DataRowOf(static_cast<TTreeViewVirtualNestedListDataNode*>(tree->SelectedDataNode())), tpValue);
  ASSERT_TRUE(tree->Editor()->isVisible());
  tree->Editor()->selectAll();
  QTest::keyClicks(tree->Editor(), u"y"_s);
  QTest::keyClick(tree->Editor(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->NestedListChanged; }, GenerousMs));
  FFrame->SetViewMode(vmGrid);

  // Expanding column 1, the doc field, puts big, when and name into columns 2 to 4. The array
  // below follows that order, so the loop covers the untouched values, the document itself and the
  // edited text.
  ASSERT_TRUE(Engine::ExpandCollectionDocumentField(typed, 1));
  const int32_t types[] = {DatasetValueTypeOID, DatasetValueTypeDocument, DatasetValueTypeInt64,
                           DatasetValueTypeDateTime, DatasetValueTypeString};
  for (int32_t column = 0; column < int32_t(std::size(types)); ++column)
    EXPECT_EQ(Engine::CollectionCellValueType(typed, column, 0), types[column]) << column;
  EXPECT_TRUE(Engine::CollectionRowJson(typed, 0).contains(u"\"name\" : \"y\""_s))
    << Engine::CollectionRowJson(typed, 0).toStdString();
  EXPECT_EQ(Engine::CollectionRowStatus(typed, 0), Engine::TRowStatus::Updated);
  // The dataset leaves the frame before its handle is closed. TearDown may then clear the frame
  // again, since it closes FRoot and not this handle.
  FFrame->SetCCDataset(nullptr);
  Engine::CloseCollectionDataset(typed);
}

// The tree's type label menu lists the eleven main types and the rarer ones under "Other Types";
// its cell menu's "Value Type" lists both groups flat. A text of 24 hex digits becomes an object
// id, an id a UUID given by the rarer group, and a UUID value is offered one "Generate UUID" that
// keeps its type.
TEST_F(DataEditDocumentsTest, TheTreesTypeMenusOfferEveryTypeAValueCanBeGiven)
{
  const QString path = FFolder.filePath(u"ids.json"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"([{"_id": 1, "ref": "65a1b2c3d4e5f60718293a4b", "key": "ab"}])");
  file.close();
  QString error;
  const TDeverirHandle ids = Engine::OpenCollectionDataset(path, error);
  ASSERT_NE(ids, 0u) << error.toStdString();
  FFrame->SetCCDataset(FFrame->CreateDatasetForHandle(ids));
  FFrame->SetViewMode(vmTree);
  ASSERT_EQ(FFrame->ViewMode(), vmTree);
  TTreeViewVirtualNestedList* tree = FFrame->TreeView();
  tree->ExpandDataNode(nullptr, true);
  const auto select = [tree](const QString& nodePath) {
    tree->SelectDataRowByNodePath(nodePath);
    return static_cast<TTreeViewVirtualNestedListDataNode*>(tree->SelectedDataNode());
  };
  // Joins a menu's captions into one string with "-" for a separator, so that order, completeness
  // and grouping are compared at once.
  const auto captions = [](const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
      texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts.join(u'|');
  };
  const QString main = u"Array|Binary|Boolean|DateTime|Document|Double|Int32|Int64|Null|Object ID|String"_s;
  const QString others = u"Code|Code with Scope|Decimal128|Function|MaxKey|MD5|MinKey|Regular Expression|User|UUID"_s;

  QMenu labelMenu;
  // The last argument asks for the rarer types in a submenu, which stands as the last item of the
  // menu. The cell menu further down puts the same two lists one after the other with a separator
  // between them.
  tree->FillTypeMenu(&labelMenu, select(u"ref"_s), true);
  EXPECT_EQ(captions(&labelMenu), main + u"|Other Types"_s);
  EXPECT_EQ(captions(labelMenu.actions().constLast()->menu()), others);

  QMenu cellMenu;
  tree->FillRightClickMenu(&cellMenu, tree->DataRowOf(select(u"ref"_s)));
  QMenu* valueType = nullptr;
  for (QAction* action : cellMenu.actions())
    if (action->text() == u"Value Type"_s)
      valueType = action->menu();
  ASSERT_NE(valueType, nullptr);
  EXPECT_EQ(captions(valueType), main + u"|-|"_s + others);

  // Each type's item gives the value that type; the checked item follows.
  const auto choose = [&](const QString& nodePath, QMenu* menu, const QString& caption) {
    for (QAction* action : menu->actions())
      if (action->text() == caption)
        return action->trigger();
    ADD_FAILURE() << "no item " << caption.toStdString() << " for " << nodePath.toStdString();
  };
  choose(u"ref"_s, &labelMenu, u"Object ID"_s);
  EXPECT_EQ(select(u"ref"_s)->ValueTypeString(), u"Object ID"_s);
  EXPECT_EQ(select(u"ref"_s)->Value(), u"65a1b2c3d4e5f60718293a4b"_s);
  QMenu keyMenu;
  tree->FillTypeMenu(&keyMenu, select(u"key"_s), true);
  choose(u"key"_s, keyMenu.actions().constLast()->menu(), u"UUID"_s);
  // "ab" reads as no UUID: the value keeps its type and the engine says why.
  EXPECT_EQ(select(u"key"_s)->ValueTypeString(), u"String"_s);
  tree->SelectDataRowByNodePath(u"key"_s);
  // Puts a UUID in place of "ab" as text. The following choice of the same type then succeeds,
  // which shows that the refusal before came from the text and not from the pair of types.
  tree->SetGUID(1);
  // The menu is filled anew after the value has changed, and the type is chosen from this new one.
  QMenu again;
  tree->FillTypeMenu(&again, select(u"key"_s), true);
  choose(u"key"_s, again.actions().constLast()->menu(), u"UUID"_s);
  ASSERT_EQ(select(u"key"_s)->ValueTypeString(), u"UUID"_s);

  // A UUID value: one "Generate UUID" item that writes a new UUID and keeps the type.
  const QString before = select(u"key"_s)->Value();
  QMenu uuidMenu;
  tree->FillRightClickMenu(&uuidMenu, tree->DataRowOf(select(u"key"_s)));
  QAction* generate = nullptr;
  for (QAction* action : uuidMenu.actions())
    if (action->text() == u"Generate UUID"_s)
      generate = action;
  ASSERT_NE(generate, nullptr);
  // A value of type UUID has a single stored form, so there is no submenu of ways to write it, as
  // a text has.
  EXPECT_EQ(generate->menu(), nullptr);
  generate->trigger();
  const TTreeViewVirtualNestedListDataNode* key = select(u"key"_s);
  EXPECT_EQ(key->ValueTypeString(), u"UUID"_s);
  EXPECT_NE(key->Value(), before);
  EXPECT_FALSE(QUuid::fromString(key->Value()).isNull()) << key->Value().toStdString();

  ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->NestedListChanged; }, GenerousMs));
  FFrame->SetViewMode(vmGrid);
  // Read from the engine in the grid view, after the pending changes were handed over: the types
  // must have reached the document and not just the tree's labels. Column 1 is ref, column 2 is
  // key.
  EXPECT_EQ(Engine::CollectionCellValueType(ids, 1, 0), int32_t(DatasetValueTypeOID));
  EXPECT_EQ(Engine::CollectionCellValueType(ids, 2, 0), int32_t(DatasetValueTypeUUID));
  FFrame->SetCCDataset(nullptr);
  Engine::CloseCollectionDataset(ids);
}

TEST_F(DataEditDocumentsTest, TheGridOffersTheUUIDFormsByTheValueTypeTheSelectedCellsShare)
{
  const QString path = FFolder.filePath(u"keys.json"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Keys 1 and 2 are binary values that count as UUIDs. Record 3 has neither key nor n, which
  // gives the cases a cell without a value both in a column of UUIDs and in one of numbers.
  file.write(R"([
{"_id": 1, "key": {"$binary": {"base64": "AAECAwQFBgcICQoLDA0ODw==", "subType": "04"}}, "name": "a", "n": 5},
{"_id": 2, "key": {"$binary": {"base64": "EBESExQVFhcYGRobHB0eHw==", "subType": "04"}}, "name": "b", "n": 6},
{"_id": 3, "name": "c"}])");
  file.close();
  QString error;
  const TDeverirHandle keys = Engine::OpenCollectionDataset(path, error);
  ASSERT_NE(keys, 0u) << error.toStdString();
  FFrame->SetCCDataset(FFrame->CreateDatasetForHandle(keys));
  ASSERT_EQ(Columns(), (QStringList{u"_id"_s, u"key"_s, u"name"_s, u"n"_s}));
  const auto cell = [this](int row, const QString& column) {
    return Grid()->model()->index(row, int(Columns().indexOf(column)));
  };
  // What the menu offers: "" for no UUID item, "single" for the one item, else its forms.
  const auto offered = [this] {
    QMenu menu;
    ObtainCellActions(*FFrame, &menu, false);
    for (const QAction* action : menu.actions())
      if (action->text() == u"Generate UUID"_s) {
        QStringList forms;
        if (action->menu())
          for (const QAction* form : action->menu()->actions())
            forms.append(form->text());
        return forms.isEmpty() ? u"single"_s : forms.join(u'|');
      }
    return QString();
  };
  const QString forms = u"Default (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)|With Hyphens, Upper Case|"
                        u"No Hyphens, Lower Case|No Hyphens, Upper Case"_s;

  struct TCase {
    const char* Name;
    int Top;
    QString Left;
    int Bottom;
    QString Right;
    QString Offered;
  };
  // The item depends on the one type the selected cells share. A cell without a value is treated
  // like a text when it stands alone, so row 2 of n offers the forms, yet it does not join a
  // column of UUIDs: rows 0 to 2 of key offer nothing.
  const TCase cases[] = {
    {"one UUID", 0, u"key"_s, 0, u"key"_s, u"single"_s},
    {"UUIDs down a column", 0, u"key"_s, 1, u"key"_s, u"single"_s},
    {"one text", 0, u"name"_s, 0, u"name"_s, forms},
    {"texts down a column", 0, u"name"_s, 2, u"name"_s, forms},
    {"a cell without a value", 2, u"n"_s, 2, u"n"_s, forms},
    {"one number", 0, u"n"_s, 0, u"n"_s, QString()},
    {"a text and a number", 0, u"name"_s, 0, u"n"_s, QString()},
    {"UUIDs and a cell without a value", 0, u"key"_s, 2, u"key"_s, QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The current cell is set first, because moving it can change the selection. The block is
    // selected afterwards and replaces whatever was selected.
    Grid()->setCurrentIndex(cell(c.Top, c.Left));
    Grid()->selectionModel()->select(QItemSelection(cell(c.Top, c.Left), cell(c.Bottom, c.Right)),
                                     QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(offered(), c.Offered);
  }
  // A whole row mixes its types; a hidden column's cells do not count.
  Grid()->selectRow(0);
  EXPECT_EQ(offered(), QString());
  // The same range from name to n offered nothing in the table above. With n hidden, just the text
  // in name is left to count and the forms come back.
  Grid()->setColumnHidden(int(Columns().indexOf(u"n"_s)), true);
  Grid()->setCurrentIndex(cell(0, u"name"_s));
  Grid()->selectionModel()->select(QItemSelection(cell(0, u"name"_s), cell(0, u"n"_s)),
                                   QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(offered(), forms);
  FFrame->SetCCDataset(nullptr);
  Engine::CloseCollectionDataset(keys);
}

// Runs on the relational table of the spotlight tests. Expanding must leave the shown handle and
// the three columns as they are, and even a direct request to rebuild the breadcrumbs keeps the
// bar hidden.
TEST_F(DataEditSpotlightTest, ATableOfAnotherKindHasNoStackAndNoBreadcrumbs)
{
  Grid()->setCurrentIndex(Grid()->model()->index(2, 1));
  const TDeverirHandle shown = Data()->CCHandle();
  FFrame->ExpandArrayCellAsArrayDataset();
  FFrame->ExpandDocumentField();
  EXPECT_EQ(Data()->CCHandle(), shown);
  EXPECT_EQ(Data()->FieldCount(), 3);
  FFrame->UpdateDatasetBreadCrumbs();
  EXPECT_TRUE(FFrame->BreadCrumbView()->isHidden());
}

TEST_F(DataEditDocumentsTest, EditDocumentShowsTheRowsJsonAndUpdateWritesTheCollectionFile)
{
  StandOn(1, u"customer"_s);
  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), u"Edit Document"_s);
  EXPECT_EQ(form->SaveButton()->text(), u"Update"_s);
  EXPECT_TRUE(form->Editor()->Text().contains(u"\"Bo\""_s));
  EXPECT_EQ(Box(form)->textCursor().position(), 7);
  // Loading the row's JSON does not count as a change; replacing the text in the next step does.
  // This flag is what makes closing the dialog ask about unsaved changes.
  EXPECT_FALSE(form->QuitConfirm);
  Box(form)->setPlainText(u"{\"_id\": 2, \"customer\": \"Bea\", \"lines\": []}"_s);
  EXPECT_TRUE(form->QuitConfirm);
  // Update writes through to the collection file, so the test looks at the file as well as at the
  // grid. The cursor has to stay on the edited record.
  form->SaveButton()->click();
  ASSERT_TRUE(Closed());
  EXPECT_TRUE(FileText().contains("\"Bea\"")) << FileText().toStdString();
  EXPECT_EQ(Data()->StringData(1, 1), u"Bea"_s);
  EXPECT_EQ(Grid()->currentIndex().row(), 1);
}

TEST_F(DataEditDocumentsTest, AddDocumentRefusesAnEmptyOrInvalidTextAndAddsAValidOne)
{
  TManipulateDocumentMONGODBForm* form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), u"Add Document"_s);
  EXPECT_EQ(form->SaveButton()->text(), u"Add"_s);
  QString message;
  // The answer is prepared before the click, since the box opens inside the click and would
  // otherwise wait for a user.
  AnswerNextBox(&TWDialogForm::btOK, message);
  form->ValidateButton()->click();
  EXPECT_EQ(message, u"Document cannot be empty."_s);
  Box(form)->setPlainText(u"{\"customer\": }"_s);
  message.clear();
  AnswerNextBox(&TWDialogForm::btOK, message);
  // Save checks the text first: the invalid document raises a message, the dialog stays open and
  // no record is added, so the test goes on in the same form.
  form->SaveButton()->click();
  EXPECT_FALSE(message.isEmpty());
  EXPECT_EQ(Data()->RecordCount(), 2);
  Box(form)->setPlainText(u"{\"_id\": 3, \"customer\": \"Cy\"}"_s);
  message.clear();
  AnswerNextBox(&TWDialogForm::btOK, message);
  // Validating reports the result and leaves the dialog open and the collection as it is; the
  // record count grows with the save that follows.
  form->ValidateButton()->click();
  EXPECT_EQ(message, u"Document is valid."_s);
  form->SaveButton()->click();
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Data()->RecordCount(), 3);
  EXPECT_EQ(Grid()->currentIndex().row(), 2);
  EXPECT_TRUE(FileText().contains("\"Cy\"")) << FileText().toStdString();
}

// A document pasted from the shell, with its constructors and unquoted keys, is valid and is
// added with the types it names; the dialog shows it in the editor font of the options.
TEST_F(DataEditDocumentsTest, AddDocumentTakesTheShellsSyntax)
{
  const QFont savedFont = DeverirOptions.EditorFont;
  // Restores the shared option even when an ASSERT leaves the test early, so that later tests do
  // not run with this font. The font must be set before the dialog opens for the checks below to
  // find it.
  const auto restoreFont = qScopeGuard([&savedFont] { DeverirOptions.EditorFont = savedFont; });
  DeverirOptions.EditorFont = QFont(u"Monospace"_s, 13);
  TManipulateDocumentMONGODBForm* form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  // In the editor font of the options.
  EXPECT_EQ(Box(form)->font().family(), u"Monospace"_s);
  EXPECT_EQ(Box(form)->font().pointSize(), 13);
  Box(form)->setPlainText(uR"({_id: ObjectId("65a1b2c3d4e5f60718293a4b"), customer: 'Cy', when: ISODate("2024-05-01T00:00:00Z")})"_s);
  QString message;
  AnswerNextBox(&TWDialogForm::btOK, message);
  form->ValidateButton()->click();
  EXPECT_EQ(message, u"Document is valid."_s);
  form->SaveButton()->click();
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Data()->RecordCount(), 3);
  const QByteArray file = FileText();
  EXPECT_TRUE(file.contains("65a1b2c3d4e5f60718293a4b")) << file.toStdString();
  // The "$oid" wrapper shows that ObjectId(...) was stored as an object id; the digits alone would
  // also be found if it had been saved as a text.
  EXPECT_TRUE(file.contains("$oid")) << file.toStdString();
  EXPECT_TRUE(file.contains("\"Cy\"")) << file.toStdString();
}

TEST_F(DataEditDocumentsTest, ClosingWithChangedTextAsksAndCancelKeepsTheDialog)
{
  StandOn(0, u"customer"_s);
  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  // Unchanged text closes without a question.
  form->CancelButton()->click();
  ASSERT_TRUE(Closed());

  form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  // Whitespace alone is enough: the question depends on the text having been changed, not on
  // whether the document means something else.
  Box(form)->appendPlainText(u" "_s);
  QString message;
  AnswerNextBox(&TWDialogForm::btCancel, message);
  form->CancelButton()->click();
  EXPECT_EQ(message, u"Do you want to save your changes to the document?"_s);
  EXPECT_TRUE(form->isVisible());
  // The refusal of the first box left the dialog open with its change, so rejecting it asks once
  // more. "No" closes it without saving.
  AnswerNextBox(&TWDialogForm::btNo, message);
  form->reject();
  ASSERT_TRUE(Closed());
  const QByteArray before = FileText();
  EXPECT_TRUE(before.contains("\"Ann\""));
}

TEST_F(DataEditDocumentsTest, AnElementIsEditedIntoItsDocumentWithoutASaveOfItsOwn)
{
  // The file as it was before the edit, for a byte-for-byte comparison after the element has been
  // updated.
  const QByteArray before = FileText();
  StandOn(1, u"lines"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  StandOn(1, u"sku"_s);
  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), u"Edit Element"_s);
  Box(form)->setPlainText(u"{\"sku\": \"D4\"}"_s);
  form->SaveButton()->click();
  ASSERT_TRUE(Closed());
  // Column 0, row 1 of the opened array: the second element, formerly C3.
  EXPECT_EQ(Data()->StringData(0, 1), u"D4"_s);
  EXPECT_EQ(FileText(), before);
  // The element's change goes into the document that holds the array and waits there as a pending
  // edit of record 2. The file is written when that document is saved, not when the element is.
  EXPECT_EQ(Engine::CollectionRowStatus(FRoot, 1), Engine::TRowStatus::Updated);
  // Adding in an opened array says so.
  form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), u"Add Element"_s);
  form->CancelButton()->click();
  ASSERT_TRUE(Closed());
}

TEST_F(DataEditDocumentsTest, AFailedSaveKeepsTheDialogAndTakesTheNewDocumentOutOfTheCache)
{
  TManipulateDocumentMONGODBForm* form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  Box(form)->setPlainText(u"{\"customer\": \"Cy\"}"_s);
  // A folder in the file's place: the save cannot replace it.
  ASSERT_TRUE(QFile::remove(FCollection));
  ASSERT_TRUE(QDir().mkdir(FCollection));
  QString message;
  AnswerNextBox(&TWDialogForm::btOK, message);
  form->SaveButton()->click();
  // The message may come after the click has returned, so events are processed until it is there.
  // Looking at the dialog earlier could find it in the middle of the save.
  EXPECT_TRUE(ProcessEventsUntil([&] { return !message.isEmpty(); }, GenerousMs));
  EXPECT_TRUE(QFileInfo(FCollection).isDir());
  EXPECT_TRUE(message.startsWith(u"orders.json: "_s)) << message.toStdString();
  EXPECT_TRUE(form->isVisible());
  // The user can mend the cause and try again: the dialog keeps its text and the button works
  // again. The document inserted for the save must be gone from the cache, or a second attempt
  // would add it twice.
  EXPECT_TRUE(form->SaveButton()->isEnabled());
  EXPECT_EQ(form->Editor()->Text(), u"{\"customer\": \"Cy\"}"_s);
  EXPECT_EQ(Data()->RecordCount(), 2);
  EXPECT_EQ(Engine::CollectionPendingCount(FRoot, Engine::TRowStatus::Inserted), 0);
  // Without this the changed text would raise the question about unsaved changes, and with no
  // answer prepared the modal box would hold up the test.
  form->QuitConfirm = false;
  form->reject();
  ASSERT_TRUE(Closed());
}

// A text element shows as JSON text, in quotes, so that Update without a change reads it back.
TEST_F(DataEditDocumentsTest, ATextElementShowsAsJsonAndUpdatesUnchanged)
{
  StandOn(1, u"lines"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  StandOn(0, u"tags"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  StandOn(1, u"tags"_s);
  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  // The quotes make the bare text a valid JSON value. After the save the cell holds blue without
  // them, so they belong to the notation and are not stored.
  EXPECT_EQ(form->Editor()->Text(), u"\"blue\""_s);
  form->SaveButton()->click();
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Data()->StringData(0, 1), u"blue"_s);
}

// The breadcrumb bar over three levels and the document dialog, in both themes: each picture shows
// its texts against its background, and the background follows the theme.
TEST_F(DataEditDocumentsTest, PicturesOfTheBreadcrumbBarAndTheDocumentDialog)
{
  StandOn(1, u"lines"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  StandOn(0, u"tags"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  ASSERT_EQ(Crumbs(), (QStringList{u"orders"_s, u"lines [2]"_s, u"tags [1]"_s}));
  QWidget* bar = FFrame->BreadCrumbView();
  const std::array<QImage, 2> crumbs = ShootInBothThemes(bar, u"data-editor-documents"_s, u"breadcrumbs"_s);
  const QToolButton* crumb = FFrame->BreadCrumbButtons().at(1);
  // The middle crumb's rectangle in the bar's own coordinates, which are those of the picture
  // taken of the bar.
  const QRect crumbArea(crumb->mapTo(bar, QPoint(0, 0)), crumb->size());
  std::array<QColor, 2> backgrounds;
  // The bool serves as the index: false picks the light picture at 0, true the dark one at 1.
  for (const bool dark : {false, true}) {
    const QImage& picture = crumbs[dark];
    ASSERT_TRUE(HasPaintedPixel(picture));
    // The background is read near the right edge at half height, beyond the crumbs. The contrast
    // of the crumb's text is then measured against that colour, and 3.0 is the lowest accepted
    // ratio.
    backgrounds[dark] = picture.pixelColor(bar->width() - 2, bar->height() / 2);
    EXPECT_GT(InkContrast(picture, crumbArea, backgrounds[dark]), 3.0) << "dark " << dark;
  }
  EXPECT_GT(RelativeLuminance(backgrounds[0]), RelativeLuminance(backgrounds[1]));

  // The dialog over the second element, its text in the editor.
  StandOn(0, u"tags"_s);
  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  // A fixed size keeps the sampled areas below in comparable places.
  form->resize(520, 360);
  const std::array<QImage, 2> dialog = ShootInBothThemes(form, u"data-editor-documents"_s, u"document-dialog"_s);
  QWidget* editor = form->Editor()->Widget();
  const QRect editorArea(editor->mapTo(form, QPoint(0, 0)), editor->size());
  for (const bool dark : {false, true}) {
    const QImage& picture = dialog[dark];
    ASSERT_TRUE(HasPaintedPixel(picture));
    // The sample lies 8 pixels in from the lower right corner of the editor, clear of its border
    // and far from the short text at the top left. The text area is limited to 200 by 40 pixels,
    // so the contrast is measured where the text stands.
    backgrounds[dark] = picture.pixelColor(editorArea.bottomRight() - QPoint(8, 8));
    const QRect text(editorArea.topLeft(), QSize(std::min(200, editorArea.width()), 40));
    EXPECT_GT(InkContrast(picture, text, backgrounds[dark]), 3.0) << "dark " << dark;
  }
  EXPECT_GT(RelativeLuminance(backgrounds[0]), RelativeLuminance(backgrounds[1]));
  EXPECT_NE(dialog[0], dialog[1]);
  form->QuitConfirm = false;
  form->reject();
  ASSERT_TRUE(Closed());
}

} // namespace

namespace {

// The plain box, as the host's own editor: it records the language the dialog asks it for.
class TRecordedDocumentEditor final : public TQueryTextEditor {
public:
  // The language is taken by reference, so the caller's variable has to outlive the editor.
  TRecordedDocumentEditor(QWidget* parent, std::optional<TCCConnType>& language)
    : FPlain(CreatePlainQueryTextEditor(parent)), FLanguage(language)
  {
    // Looks up the outer callback when the text changes, not now: the dialog can attach its
    // handler only after this constructor has run, and a copy taken here would stay empty.
    FPlain->OnTextModified = [this] {
      if (OnTextModified)
        OnTextModified();
    };
  }
  QWidget* Widget() const override { return FPlain->Widget(); }
  QString Text() const override { return FPlain->Text(); }
  void SetText(const QString& text) override { FPlain->SetText(text); }
  void SetReadOnly(bool readOnly) override { FPlain->SetReadOnly(readOnly); }
  void InsertAtCaret(const QString& text) override { FPlain->InsertAtCaret(text); }
  void LoadWithPlaceholders(const QString& text, qsizetype caret,
                            const QList<std::pair<qsizetype, qsizetype>>& placeholders) override
  {
    FPlain->LoadWithPlaceholders(text, caret, placeholders);
  }
  void SetPlaceholderText(const QString& text) override { FPlain->SetPlaceholderText(text); }
  // Stops here and is not passed on. An optional that is still empty therefore means the dialog
  // did not ask for a language.
  void SetScriptLanguage(TCCConnType connType) override { FLanguage = connType; }

private:
  std::unique_ptr<TQueryTextEditor> FPlain;
  std::optional<TCCConnType>& FLanguage;
};

} // namespace

// The dialog edits in the editor its host gives, set for MongoDB's scripts; typing in it is an
// unsaved change, loading the text is not.
TEST_F(DataEditDocumentsTest, TheDocumentIsEditedInTheHostsEditorSetForMongoDb)
{
  std::optional<TCCConnType> language;
  int made = 0;
  // The frame calls this when the dialog needs an editor and receives ownership of it. Counting
  // the calls shows that one opening makes one editor.
  FFrame->CreateDocumentEditor = [&](QWidget* parent) -> std::unique_ptr<TQueryTextEditor> {
    ++made;
    return std::make_unique<TRecordedDocumentEditor>(parent, language);
  };
  StandOn(0, u"customer"_s);
  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(language, ccMONGODB);
  // The editor's widget must sit inside the dialog, which depends on the factory using the parent
  // it was given.
  ASSERT_TRUE(form->isAncestorOf(form->Editor()->Widget()));
  EXPECT_TRUE(form->Editor()->Text().contains(u"\"Ann\""_s));
  EXPECT_FALSE(form->QuitConfirm);
  // Types into the widget that takes the input instead of setting the text, so the change travels
  // through the inner editor's callback to the dialog as it does for a user.
  form->Editor()->InputWidget()->setFocus();
  QTest::keyClicks(form->Editor()->InputWidget(), u" "_s);
  EXPECT_TRUE(form->QuitConfirm);
  form->QuitConfirm = false;
  form->reject();
  ASSERT_TRUE(Closed());
}

// A new document of a collection starts from the collection's sample document with its
// placeholders (byte ranges of its UTF-8 text) marked and the first one selected; an edited
// document, and a new one where the collection has no sample, do not.
TEST_F(DataEditDocumentsTest, ANewDocumentOfACollectionStartsFromItsSampleWithThePlaceholdersMarked)
{
  // The object types are registered before the collection object is created from one of them.
  RegisterDbObjectTypeRows();
  Engine::RegisterMongoDbCollectionType();
  const TDeverirHandle handle =
    Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Table_MONGODB), CCDeverir->getContext());
  auto* collection = dynamic_cast<TCMTable_MONGODB*>(ObtainCMBase(handle, true));
  ASSERT_NE(collection, nullptr);
  // "städ" takes five bytes: the ranges after it count bytes, not characters.
  const QString sample = u"{\"name\": \"städ\", \"qty\": 0, \"note\": \"\"}"_s;
  const QByteArray bytes = sample.toUtf8();
  // Counted in bytes, the 0 lies at 25 because of the two-byte letter; counted in characters it
  // lies at 24. Used without conversion, the range would select the comma after it. The second
  // range has length 0 and lies between the quotes of note, at byte 37.
  const std::pair<int64_t, int64_t> ranges[] = {{bytes.indexOf("0"), 1}, {bytes.indexOf("\"\"}") + 1, 0}};
  {
    // The write access is confined to this block, so it has ended before the dialog reads the
    // ranges.
    const TCMReadWriteAccess access(*collection);
    for (const auto& [location, length] : ranges) {
      TCMRange range;
      range.setCCHandle(collection->insertNewObject(Engine::MongoDbProp::SampleDocumentPlaceholderRanges,
                                                    TCMObjectType::Range, -1));
      const TCMReadWriteAccess rangeAccess(range);
      range.SetLocation(location);
      range.SetLength(length);
    }
  }
  // Lets the end of the test withdraw the sample without unregistering the list.
  bool served = true;
  // The answer is given for this collection's handle alone and is empty for other objects. It
  // refers to local variables, so the guard below has to unregister it before they go; being
  // declared later, it is destroyed first.
  Engine::RegisterMiscList(Engine::TMiscListFamily::List, 212, [&](TDeverirHandle object, const void*, bool) {
    return served && object == handle ? std::optional(Engine::TMiscItems{{sample, 0}}) : std::nullopt;
  });
  const auto unregister = qScopeGuard([] { Engine::UnregisterMiscList(Engine::TMiscListFamily::List, 212); });
  FFrame->SetCMBase(collection);

  TManipulateDocumentMONGODBForm* form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Editor()->Text(), sample);
  // The selected character is the 0 itself, which proves the conversion from bytes to characters.
  // Selecting it lets the user type over the first placeholder at once.
  EXPECT_EQ(Box(form)->textCursor().selectedText(), u"0"_s);
  // The sample counts as loaded text, not as the user's change, so the dialog closes below without
  // a question.
  EXPECT_FALSE(form->QuitConfirm);
  form->reject();
  ASSERT_TRUE(Closed());

  StandOn(1, u"customer"_s);
  form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Editor()->Text().contains(u"\"Bo\""_s));
  form->reject();
  ASSERT_TRUE(Closed());

  // From here the collection gives no sample, and the new document starts empty.
  served = false;
  form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Editor()->Text(), QString());
  form->reject();
  ASSERT_TRUE(Closed());
  FFrame->SetCMBase(nullptr);
}

// The hourglass stands over the program from the moment the dialog opens until its text is
// there, or until the dialog is closed before that; the caption says it is preparing.
TEST_F(DataEditDocumentsTest, TheHourglassShowsWhileTheDialogsTextIsPrepared)
{
  struct TCase {
    bool Edit;
    bool CloseBeforeTheText;
    const char16_t* Caption;
  };
  for (const TCase& each : {TCase{true, false, u"Preparing - Edit Document"}, TCase{false, false, u"Preparing - Add Document"},
                            TCase{true, true, u"Preparing - Edit Document"}, TCase{false, true, u"Preparing - Add Document"}}) {
    SCOPED_TRACE(QString::fromUtf16(each.Caption).toStdString() + (each.CloseBeforeTheText ? " closed early" : ""));
    StandOn(1, u"customer"_s);
    // Opened directly and not through OpenDialog, which would wait for the preparation to end. No
    // events are processed before the checks, so the dialog is still preparing when they run.
    each.Edit ? FFrame->EditDocument() : FFrame->InsertDocument();
    TManipulateDocumentMONGODBForm* form = FFrame->ManipulateDocumentForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Preparing);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf16(each.Caption));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Saving is locked while the text is missing, so an unfinished dialog cannot write an empty
    // document.
    EXPECT_FALSE(form->SaveButton()->isEnabled());
    if (each.CloseBeforeTheText) {
      // Closing during the preparation must also take the hourglass away. Override cursors are
      // stacked by Qt, and one left behind would cover the whole program.
      form->reject();
      ASSERT_TRUE(Closed());
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      continue;
    }
    ASSERT_TRUE(ProcessEventsUntil([form] { return !form->Preparing; }, GenerousMs));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->SaveButton()->isEnabled());
    // "Preparing - " has 12 characters; what follows it is the caption that remains, such as "Edit
    // Document".
    EXPECT_EQ(form->windowTitle(), QString::fromUtf16(each.Caption).mid(12));
    form->reject();
    ASSERT_TRUE(Closed());
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// After a document is saved the grid stands on its record, in sight, and keeps the column the user
// was on, scrolled sideways as it was; a new document becomes the current record in that column.
TEST_F(DataEditDocumentsTest, AfterADocumentsSaveTheGridKeepsItsColumnAndItsPlace)
{
  // Sixty rows and eleven columns are there to make the grid scroll both ways.
  ShowCollection(WideDocuments(60));
  ASSERT_EQ(Data()->RecordCount(), 60);
  const int g = int(Columns().indexOf(u"g"_s));
  ASSERT_GT(g, 0);
  // Row 40 shows the document with _id 41, which the edit below has to name.
  StandOn(40, u"g"_s);
  static_cast<QTableView*>(Grid())->scrollTo(Grid()->currentIndex());
  QScrollBar* vertical = Grid()->verticalScrollBar();
  QScrollBar* horizontal = Grid()->horizontalScrollBar();
  const int down = vertical->value();
  const int across = horizontal->value();
  // Both bars must have left zero, otherwise a grid that jumped back to its start would pass the
  // comparisons below.
  ASSERT_GT(down, 0);
  ASSERT_GT(across, 0);

  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  SaveText(form, u"{\"_id\": 41, \"a\": \"x\", \"g\": \"changed\"}"_s);
  EXPECT_TRUE(FileText().contains("\"changed\"")) << FileText().toStdString();
  EXPECT_EQ(Grid()->currentIndex().row(), 40);
  EXPECT_EQ(CurrentColumn(), u"g"_s);
  EXPECT_EQ(Grid()->currentIndex().data().toString(), u"changed"_s);
  // In sight where it stood, give or take the rows the pending-changes bar took during the save.
  EXPECT_TRUE(Grid()->viewport()->rect().contains(Grid()->visualRect(Grid()->currentIndex()).center()));
  // The bar for pending changes can take some height during the save, and the grid may then scroll
  // further down to keep the record visible. A smaller value would mean that it had jumped up.
  // Sideways nothing is allowed to move.
  EXPECT_GE(vertical->value(), down);
  EXPECT_EQ(horizontal->value(), across);

  form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  SaveText(form, u"{\"_id\": 61, \"g\": \"new\"}"_s);
  EXPECT_EQ(Data()->RecordCount(), 61);
  // The new document is the 61st record, in row 60, and the cursor keeps column g although it came
  // from another record.
  EXPECT_EQ(Grid()->currentIndex().row(), 60);
  EXPECT_EQ(CurrentColumn(), u"g"_s);
  EXPECT_EQ(horizontal->value(), across);
}

// In the JSON view a saved document changes only its own block: the text around it stays as it
// was and where it was on the screen, the caret stands at the saved document, and the caret in a
// later block still picks that block's record. A new document is added at the end.
TEST_F(DataEditDocumentsTest, ASavedDocumentChangesOnlyItsOwnBlockOfTheJsonText)
{
  QStringList documents;
  // Both %1 are filled by the one arg() call: the _id is a bare number and n the same number in
  // quotes, which lets the search for "21" further down find the value and not the _id or the
  // heading.
  for (int id = 1; id <= 40; ++id)
    documents << u"{\"_id\": %1, \"n\": \"%1\"}"_s.arg(id);
  ShowCollection((u"["_s + documents.join(u",\n"_s) + u"]"_s).toUtf8());
  FFrame->SetViewMode(vmJson);
  QPlainTextEdit* json = FFrame->JsonView();
  ASSERT_TRUE(json->isVisible());
  FFrame->GoToRecord(20);
  // The record's block at the top of the text's box.
  const QTextBlock heading = json->document()->find(u"// 20"_s).block();
  ASSERT_TRUE(heading.isValid());
  // The scroll bar of a QPlainTextEdit counts lines, so with unwrapped lines the heading's block
  // number brings it to the top.
  json->verticalScrollBar()->setValue(heading.blockNumber());
  const int top = json->verticalScrollBar()->value();
  ASSERT_GT(top, 0);
  const QString before = json->toPlainText();
  const qsizetype block20 = before.indexOf(u"// 20\n"_s);
  // The search begins with the line break before the heading, so that break belongs to the part
  // that must stay the same and not to block 20.
  const qsizetype block21 = before.indexOf(u"\n// 21\n"_s);

  TManipulateDocumentMONGODBForm* form = OpenDialog(true);
  ASSERT_NE(form, nullptr);
  // The new text is longer than the old one, so the blocks after it really move and stale
  // positions would show.
  SaveText(form, u"{\"_id\": 20, \"n\": \"twenty\", \"more\": {\"deep\": [1, 2, 3]}}"_s);
  const QString after = json->toPlainText();
  EXPECT_EQ(after.left(block20), before.left(block20));
  EXPECT_TRUE(after.endsWith(before.mid(block21)));
  // Cuts the saved block out of the new text: it starts at block20 and ends where the unchanged
  // tail begins. The tail is before.size() - block21 characters long, and the rest of the length
  // is the block.
  const QString saved = after.mid(block20, after.size() - (before.size() - block21) - block20);
  EXPECT_TRUE(saved.startsWith(u"// 20\n"_s)) << saved.toStdString();
  EXPECT_TRUE(saved.contains(u"twenty"_s)) << saved.toStdString();
  EXPECT_EQ(json->verticalScrollBar()->value(), top);
  // The caret is on the first line of the document, directly below its heading.
  EXPECT_EQ(json->textCursor().block().previous().text(), u"// 20"_s);
  EXPECT_EQ(Grid()->currentIndex().row(), 19);
  // The blocks after it moved by the change: their records are still found where they stand.
  json->setFocus();
  QTextCursor caret = json->document()->find(u"\"21\""_s);
  ASSERT_FALSE(caret.isNull());
  // Placing the caret must select record 21 in the grid. This fails if the block positions were
  // not shifted by the growth of block 20.
  json->setTextCursor(caret);
  EXPECT_EQ(Grid()->currentIndex().row(), 20);
  // The end of the text lies in the last block, record 40, hence row 39.
  QTest::keyClick(json, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Grid()->currentIndex().row(), 39);

  form = OpenDialog(false);
  ASSERT_NE(form, nullptr);
  SaveText(form, u"{\"_id\": 41, \"n\": \"forty-one\"}"_s);
  EXPECT_TRUE(json->toPlainText().startsWith(after)) << "the text before the new document stays";
  EXPECT_TRUE(json->toPlainText().mid(after.size()).startsWith(u"\n// 41\n"_s));
  EXPECT_EQ(json->textCursor().block().previous().text(), u"// 41"_s);
  EXPECT_EQ(Grid()->currentIndex().row(), 40);
  // Going to the start and back makes the grid follow the caret anew. Without the detour, row 40
  // could simply be left over from the save and would say nothing about the new block's position.
  QTest::keyClick(json, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(json, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Grid()->currentIndex().row(), 40);
}
