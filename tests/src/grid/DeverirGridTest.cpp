// The data grid over a table view's dataset: copies of the selection, Copy As rows, the frozen
// columns kept in step, a refused value kept in its editor, the cached-update cycle with a failing
// row, the summary and zoom, and screenshots in both themes.
#include "grid/DeverirGrid.h"

#include "support/ImageChecks.h"
#include "support/DeverirGridFixture.h"
#include "support/TableViewDataset.h"
#include "support/Waiting.h"
#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using DeverirGridTest = DeverirGridFixture;

TEST_F(DeverirGridTest, ACopyPutsTheTextAndTheBlockWithNullApart)
{
  // Rows 4 and 5 (the fifth has a NULL name) of the name and amount columns, with the names.
  SelectRange(3, 1, 4, 2);
  FGrid->Copy(true, true);
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->text(), u"name\tamount\r\nitem 4\t6\r\n\t7.5"_s);
  const QList<TGridCopyLine> lines = ReadGridCopyBlock(copied->data(GridCopyMimeType));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines.at(2).at(0), std::nullopt);
  EXPECT_EQ(lines.at(1).at(0), std::optional<QString>(u"item 4"_s));
  EXPECT_EQ(FGrid->SelectionSummary(), u"2 rows and 2 columns selected"_s);
}

// Ctrl+C over a binary column: the plain text names a binary value "(BLOB)", shows an empty one
// as the grid does and a NULL as nothing, while the private block keeps every value whole, NULL
// apart.
TEST_F(DeverirGridTest, ACopiedBinaryValueIsNamedInTheTextAndWholeInTheBlock)
{
  Exec("CREATE TABLE files (id INTEGER PRIMARY KEY, label TEXT, data BLOB)");
  Exec("INSERT INTO files VALUES (1, 'a', x'00FF10'), (2, 'b', x''), (3, 'c', NULL)");
  FGrid.reset();
  FDataset.reset();
  Engine::TakeItem(std::exchange(FHandle, 0));
  OpenTable(u"files"_s);
  ShowGrid();
  ASSERT_EQ(FDataset->FieldInfos().at(2).FieldType, DatasetFieldTypeBlob);
  SelectRange(0, 1, 2, 2);
  FGrid->setFocus();
  QTest::keyClick(FGrid.get(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->text(), u"a\t(BLOB)\r\nb\t0x\r\nc\t"_s);
  const QList<TGridCopyLine> lines = ReadGridCopyBlock(copied->data(GridCopyMimeType));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines.at(0).at(1), std::optional<QString>(FDataset->StringData(2, 0)));
  EXPECT_NE(lines.at(0).at(1), std::optional<QString>(GridBlobConstant));
  EXPECT_EQ(lines.at(2).at(1), std::nullopt);
}

// Shift with a move down the rows selects nothing while nothing is selected: the current row moves
// (and back up); once a cell is selected, the same keys extend the selection from it.
TEST_F(DeverirGridTest, ShiftMovesWithoutSelectingUntilSomethingIsSelected)
{
  const QAbstractItemModel* model = FGrid->model();
  FGrid->setFocus();
  FGrid->selectionModel()->setCurrentIndex(model->index(2, 1), QItemSelectionModel::Clear);
  ASSERT_FALSE(FGrid->selectionModel()->hasSelection());
  const std::pair<Qt::Key, int> moves[] = {{Qt::Key_Down, 3}, {Qt::Key_Down, 4}, {Qt::Key_Up, 3}};
  for (const auto& [key, row] : moves) {
    QTest::keyClick(FGrid.get(), key, Qt::ShiftModifier);
    EXPECT_EQ(FGrid->currentIndex(), model->index(row, 1));
    EXPECT_FALSE(FGrid->selectionModel()->hasSelection()) << row;
  }
  EXPECT_EQ(FGrid->SelectionSummary(), QString());

  FGrid->selectionModel()->setCurrentIndex(model->index(3, 1), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(FGrid.get(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(FGrid.get(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(FGrid->currentIndex(), model->index(5, 1));
  for (int row = 3; row <= 5; ++row)
    EXPECT_TRUE(FGrid->selectionModel()->isSelected(model->index(row, 1))) << row;
  // A plain key last, so that no Shift is taken as held by what follows.
  QTest::keyClick(FGrid.get(), Qt::Key_Up);
}

TEST_F(DeverirGridTest, CopyAsStatementsAreForTheChosenRows)
{
  QList<int> asked;
  FGrid->OnObtainInsertStatement = [&](int row) {
    asked.append(row);
    return CCDeverir->obtainInsertStatementAtIndex(FHandle, 0, row);
  };
  // No selection: the current row's statement as it stands.
  FGrid->setCurrentIndex(FGrid->model()->index(2, 0));
  FGrid->selectionModel()->clearSelection();
  FGrid->CopyAsInsertStatement();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            u"INSERT INTO \"items\" (\"id\", \"name\", \"amount\") VALUES (3, 'item 3', 4.5);"_s);
  // A range over rows 2 to 4: three statements, each ending with a line break.
  asked.clear();
  SelectRange(1, 0, 3, 1);
  FGrid->CopyAsInsertStatement();
  EXPECT_EQ(asked, (QList<int>{1, 2, 3}));
  EXPECT_EQ(QGuiApplication::clipboard()->text().count(u"\r\n"_s), 3);
  // Unassigned: nothing is copied.
  QGuiApplication::clipboard()->setText(u"untouched"_s);
  FGrid->CopyAsUpdateStatement();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"untouched"_s);
  // A selected column means every row.
  FGrid->selectColumn(1);
  EXPECT_EQ(FGrid->CopyAsRows().size(), 40);
  EXPECT_EQ(FGrid->SelectionSummary(), u"1 column selected"_s);
  FGrid->selectRow(5);
  EXPECT_EQ(FGrid->SelectionSummary(), u"1 row selected"_s);
}

TEST_F(DeverirGridTest, FrozenColumnsLieOverTheGridAndScrollWithIt)
{
  FGrid->setColumnWidth(0, 70);
  FGrid->SetFixedCols(1);
  QTableView* frozen = FGrid->FrozenView();
  ASSERT_TRUE(frozen->isVisible());
  EXPECT_FALSE(frozen->isColumnHidden(0));
  EXPECT_TRUE(frozen->isColumnHidden(1));
  EXPECT_EQ(frozen->columnWidth(0), 70);
  EXPECT_EQ(frozen->width(), 70);
  FGrid->setColumnWidth(0, 90);
  EXPECT_EQ(frozen->columnWidth(0), 90);
  EXPECT_EQ(frozen->width(), 90);
  FGrid->verticalScrollBar()->setValue(10);
  EXPECT_EQ(frozen->verticalScrollBar()->value(), 10);
  frozen->verticalScrollBar()->setValue(4);
  EXPECT_EQ(FGrid->verticalScrollBar()->value(), 4);
  // Both views share the selection.
  EXPECT_EQ(frozen->selectionModel(), FGrid->selectionModel());
  FGrid->SetFixedCols(0);
  EXPECT_FALSE(frozen->isVisible());
}

// The frozen columns' edge line is black at their right edge through the title row and the rows,
// through the title row alone while the grid hides its lines, and nowhere while switched off.
TEST_F(DeverirGridTest, TheFrozenEdgeLineFollowsItsSwitchAndTheGridLines)
{
  FGrid->setColumnWidth(0, 60);
  FGrid->setColumnWidth(1, 70);
  FGrid->SetFixedCols(2);
  const QTableView* frozen = FGrid->FrozenView();
  const auto blackAt = [&](int y) {
    const QImage image = FGrid->grab().toImage().scaled(FGrid->size());
    return image.pixelColor(frozen->mapTo(FGrid.get(), QPoint(frozen->width() - 1, y))) == QColor(Qt::black);
  };
  const int title = frozen->horizontalHeader()->height() / 2;
  const int row = frozen->horizontalHeader()->height() + FGrid->rowHeight(3) * 3 + FGrid->rowHeight(3) / 2;
  struct {
    bool On;
    bool Lines;
    bool InTitle;
    bool InRows;
  } const cases[] = {{false, true, false, false}, {true, true, true, true}, {true, false, true, false}};
  for (const auto& c : cases) {
    FGrid->setShowGrid(c.Lines);
    FGrid->SetFrozenColumnLine(c.On);
    EXPECT_EQ(blackAt(title), c.InTitle) << c.On << c.Lines;
    EXPECT_EQ(blackAt(row), c.InRows) << c.On << c.Lines;
  }
  // The line stays at the edge when a frozen column is widened.
  FGrid->setShowGrid(true);
  FGrid->setColumnWidth(1, 90);
  EXPECT_EQ(frozen->width(), 150);
  EXPECT_TRUE(blackAt(row));
}

TEST_F(DeverirGridTest, ARefusedValueIsNamedAtItsCellAndTheTypedTextKept)
{
  const QModelIndex amount = FGrid->model()->index(0, 2);
  FGrid->setCurrentIndex(amount);
  FGrid->edit(amount);
  auto* editor = FGrid->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  editor->setText(u"plenty"_s);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  // The commit is queued; the editor opens again once the refusal is named.
  ASSERT_TRUE(
    ProcessEventsUntil([&] { return !FGrid->LastCellMessage().isEmpty() && FGrid->IsEditing(); }, GenerousMs));
  EXPECT_TRUE(FGrid->LastCellMessage().contains(u"amount"_s)) << FGrid->LastCellMessage().toStdString();
  // The editor closed by the commit may linger until deleted: the open one is the visible one.
  QLineEdit* reopened = nullptr;
  for (QLineEdit* line : FGrid->viewport()->findChildren<QLineEdit*>())
    if (line->isVisible())
      reopened = line;
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->text(), u"plenty"_s);
  EXPECT_EQ(FGrid->currentIndex(), amount);
  EXPECT_FALSE(FDataset->CellIsChanged(2, 0));
}

TEST_F(DeverirGridTest, ASaveWithNothingToPostReportsAtOnceAndLeavesNoCloseWaiting)
{
  QSignalSpy done(FGrid.get(), &TDeverirGrid::CUAfterDatasetDone);
  QSignalSpy disabled(FGrid.get(), &TDeverirGrid::CUDisableUI);
  EXPECT_FALSE(FGrid->CUSaveDataset(true));
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done.first(), (QList<QVariant>{true, false}));
  EXPECT_EQ(disabled.count(), 0);
  EXPECT_FALSE(FGrid->CUClosing());
}

TEST_F(DeverirGridTest, AFailingRowIsMadeCurrentAndTheEditsStay)
{
  // The host's part: save the view when the dataset asks, then report to the grid.
  QObject::connect(FDataset.get(), &TCCDataset::PostAllRequested, FGrid.get(), [this] {
    EXPECT_TRUE(FGrid->CUUIDisabled());
    const std::optional<Engine::TSaveFailure> failure = FView->Save();
    FDataset->AfterPostAll(!failure);
    if (failure)
      FGrid->ShowPostFailure(int(failure->Row), failure->Message);
    FGrid->DatasetPostAllDoneHandler(!failure);
  });
  QSignalSpy closeSpy(FGrid.get(), &TDeverirGrid::CUClose);
  QSignalSpy done(FGrid.get(), &TDeverirGrid::CUAfterDatasetDone);
  ASSERT_EQ(FDataset->SetCellText(1, 1, u"renamed"_s), QString());
  ASSERT_EQ(FDataset->SetCellText(2, 7, u"-3"_s), QString());
  EXPECT_TRUE(FGrid->CUSaveDataset(true));
  EXPECT_FALSE(FGrid->CUUIDisabled());
  EXPECT_EQ(FGrid->currentIndex().row(), 7);
  EXPECT_TRUE(FGrid->LastCellMessage().contains(u"CHECK"_s, Qt::CaseInsensitive));
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done.first(), (QList<QVariant>{false, true}));
  ASSERT_EQ(closeSpy.count(), 1);
  EXPECT_FALSE(closeSpy.first().at(0).toBool());
  EXPECT_TRUE(FDataset->CellIsChanged(1, 1));
  EXPECT_EQ(Exec("SELECT name FROM items WHERE id = 2"), QStringList{u"item 2"_s});

  // Forced, the close goes ahead after a failure too.
  FGrid->SetCUForceClose(true);
  EXPECT_TRUE(FGrid->CUSaveDataset(true));
  ASSERT_EQ(closeSpy.count(), 2);
  EXPECT_TRUE(closeSpy.last().at(0).toBool());
}

// A number being typed is finished before a multi-cell edit writes it: the cells of a "-" hold
// what "-0" gives them and those of "12." what "12.0" gives, as the check before writing read it.
TEST_F(DeverirGridTest, AMultiCellEditFinishesANumberBeingTyped)
{
  const struct {
    QString Typed;
    QString Finished;
  } cases[] = {{u"-"_s, u"-0"_s}, {u"12."_s, u"12.0"_s}, {u"7"_s, u"7"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    SelectRange(3, 2, 3, 2);
    ASSERT_TRUE(FGrid->SetSelectedCellsText(c.Finished).isEmpty());
    const QString expected = FDataset->StringData(2, 3);
    SelectRange(0, 2, 1, 2);
    ASSERT_TRUE(FGrid->AcceptsTextForSelection(c.Typed));
    EXPECT_TRUE(FGrid->SetSelectedCellsText(c.Typed).isEmpty());
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(FDataset->StringData(2, row), expected) << row;
      EXPECT_TRUE(FDataset->CellIsValid(2, row)) << row;
    }
  }
}

TEST_F(DeverirGridTest, AMultiCellEditWritesEverySelectedCellAndBlobTextAsUtf8)
{
  SelectRange(0, 1, 2, 1);
  EXPECT_TRUE(FGrid->SetSelectedCellsText(u"Grüße"_s).isEmpty());
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(FDataset->StringData(1, row), u"Grüße"_s) << row;
  EXPECT_TRUE(FDataset->RecordInfo(1).Editing);
  // A value one of the cells refuses is named with its cell, and no cell takes it: the cells
  // written before the refusal get back what they held, their earlier edit included, and a cell
  // that held no edit holds none again.
  const QString name = FDataset->StringData(1, 3);
  const QAbstractItemModel* model = FGrid->model();
  const QStringList refusals =
    FGrid->SetCellsText({QPersistentModelIndex(model->index(0, 1)), QPersistentModelIndex(model->index(3, 1)),
                         QPersistentModelIndex(model->index(3, 2))},
                        u"word"_s);
  ASSERT_EQ(refusals.size(), 1);
  EXPECT_TRUE(refusals.first().startsWith(u"Row 4, amount"_s)) << refusals.first().toStdString();
  EXPECT_TRUE(refusals.first().contains(u"Nothing was changed"_s)) << refusals.first().toStdString();
  EXPECT_EQ(FDataset->StringData(1, 0), u"Grüße"_s);
  EXPECT_TRUE(FDataset->CellIsChanged(1, 0));
  EXPECT_EQ(FDataset->StringData(1, 3), name);
  EXPECT_FALSE(FDataset->CellIsChanged(1, 3));
  // The rows keep the marks they had: the one the refused edit touched first carries none.
  EXPECT_TRUE(FDataset->RecordInfo(0).Editing);
  EXPECT_FALSE(FDataset->RecordInfo(3).Editing);
  EXPECT_FALSE(FDataset->MarkedRows().contains(3));
  EXPECT_EQ(FDataset->RecordStatus(3), drsUnchange);
  EXPECT_EQ(FGrid->RowMarkerColor(3), FGrid->RowMarkerColor(4));

  // Over a binary column the text goes in as UTF-8 bytes.
  Exec("CREATE TABLE files (id INTEGER PRIMARY KEY, content BLOB)");
  Exec("INSERT INTO files VALUES (1, NULL), (2, NULL)");
  Engine::TTableViewSource source;
  source.Table = u"files"_s;
  auto view = std::make_shared<Engine::TTableView>(FExecutor, source);
  ASSERT_EQ(view->Open(), QString());
  const TDeverirHandle handle = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(view, ccSQLITE));
  TCCDataset files(*CCDeverir);
  files.SetCCHandle(handle);
  files.SetCMHolder(FFacade.Handle());
  files.Open();
  TDeverirGrid grid;
  grid.SetDataset(&files);
  grid.selectionModel()->select(QItemSelection(grid.model()->index(0, 1), grid.model()->index(1, 1)),
                                QItemSelectionModel::ClearAndSelect);
  EXPECT_TRUE(grid.SetSelectedCellsText(u"Grüße"_s).isEmpty());
  ASSERT_EQ(view->Save(), std::nullopt);
  EXPECT_EQ(Exec("SELECT hex(content) FROM files ORDER BY id"),
            (QStringList{u"4772C3BCC39F65"_s, u"4772C3BCC39F65"_s}));
  grid.SetDataset(nullptr);
  Engine::TakeItem(handle);
}

TEST_F(DeverirGridTest, ZoomScalesFontsRowsAndColumnsInSteps)
{
  QSignalSpy zoomed(FGrid.get(), &TDeverirGrid::ZoomRatioChanged);
  FGrid->SetZoomRatio(1.25);
  EXPECT_EQ(FGrid->ZoomRatio(), 1.0) << "zoom is off";
  EXPECT_EQ(zoomed.count(), 0);
  FGrid->SetEnableZoom(true);
  FGrid->setColumnWidth(1, 64);
  const int rowHeight = FGrid->verticalHeader()->defaultSectionSize();
  FGrid->ZoomStep(true);
  EXPECT_EQ(FGrid->ZoomRatio(), 1.1);
  FGrid->SetZoomRatio(1.0);
  FGrid->SetZoomRatio(1.25);
  EXPECT_EQ(FGrid->columnWidth(1), 80);
  EXPECT_EQ(FGrid->verticalHeader()->defaultSectionSize(), ZoomedGridSize(rowHeight, 1.0, 1.25));
  FGrid->SetZoomRatio(1.0);
  EXPECT_EQ(FGrid->columnWidth(1), 64);
  EXPECT_EQ(zoomed.count(), 4);
}

TEST_F(DeverirGridTest, ScreenshotsShowPlaceholdersNullsEditsAndFrozenColumnsInBothThemes)
{
  ASSERT_EQ(FDataset->SetCellText(1, 1, u"edited"_s), QString());
  FDataset->DeleteRow(2);
  FGrid->SetFixedCols(1);
  FGrid->setCurrentIndex(FGrid->model()->index(0, 1));
  SelectRange(5, 1, 6, 2);
  QColor lightBackground;
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QApplication::processEvents();
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    const QImage image = FGrid->grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(GridOutputFolder() + (dark ? u"/grid-dark.png"_s : u"/grid-light.png"_s));
    const auto pixelAt = [&](int row, int column) {
      const QRect cell = FGrid->visualRect(FGrid->model()->index(row, column));
      const QPoint point = FGrid->viewport()->mapTo(FGrid.get(), cell.topLeft() + QPoint(cell.width() - 3, 3));
      return image.pixelColor(point);
    };
    EXPECT_EQ(pixelAt(1, 1), ThemeQColor(TThemeColor::GridEditedCell, theme)) << dark;
    EXPECT_EQ(pixelAt(2, 1), ThemeQColor(TThemeColor::GridDeletedRow, theme)) << dark;
    // The NULL text is drawn in its colour: its ink stands apart from the cell.
    const QRect nullCell = FGrid->visualRect(FGrid->model()->index(4, 1));
    const QRect nullArea(FGrid->viewport()->mapTo(FGrid.get(), nullCell.topLeft()), nullCell.size());
    EXPECT_GT(InkContrast(image, nullArea, pixelAt(4, 2)), 1.3) << dark;
    if (!dark)
      lightBackground = pixelAt(10, 2);
    else
      EXPECT_NE(pixelAt(10, 2), lightBackground);
  }
  DeverirOptions.DeverirTheme = saved;
  saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  // Rows still being read show the placeholder colour.
  FView->SetPaging(false, 1);
  ASSERT_EQ(FView->Refresh(), QString());
  FDataset->AfterPostAll(false);
  FDataset->CancelAll();
  FGrid->scrollToBottom();
  QApplication::processEvents();
  const QImage reading = FGrid->grab().toImage();
  reading.save(GridOutputFolder() + u"/grid-reading.png"_s);
  EXPECT_TRUE(HasPaintedPixel(reading));
}


// A cell editor's button shows the glyph the look gives it, or the dots without one, whether the
// editor takes typing or not; a double click inside the editor presses the button only where the
// editor has one.
TEST(DeverirGridDelegateTest, TheEditorsButtonShowsItsGlyphAndTakesADoubleClick)
{
  QStandardItemModel model(1, 1);
  QTableView view;
  TDeverirGridDelegate delegate;
  view.setModel(&model);
  view.setItemDelegate(&delegate);
  view.resize(300, 120);
  view.show();
  QImage glyph(12, 12, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::red);
  const struct {
    const char* Name;
    bool ReadOnly, WithGlyph, Button;
  } cases[] = {{"a typed cell with a glyph", false, true, true},
               {"a read-only cell with a glyph", true, true, true},
               {"a typed cell with the dots", false, false, true},
               {"a cell without a button", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    delegate.EditorLookOf = [&](const QModelIndex&) {
      return TCellEditorLook{.ReadOnly = c.ReadOnly, .ButtonGlyph = c.WithGlyph ? glyph : QImage()};
    };
    delegate.EditButtonOf = [&](int) { return c.Button; };
    view.edit(model.index(0, 0));
    auto* line = qobject_cast<QLineEdit*>(delegate.Editor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->isReadOnly(), c.ReadOnly);
    const QList<QAction*> buttons = line->actions();
    ASSERT_EQ(buttons.size(), c.Button ? 1 : 0);
    if (c.Button) {
      const QImage shown =
        buttons.front()->icon().pixmap(glyph.size()).toImage().convertToFormat(glyph.format());
      EXPECT_EQ(shown == glyph, c.WithGlyph);
    }
    QSignalSpy pressed(&delegate, &TDeverirGridDelegate::EditButtonClicked);
    QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
    EXPECT_EQ(pressed.count(), c.Button ? 1 : 0);
    emit delegate.closeEditor(line, QAbstractItemDelegate::RevertModelCache);
  }
}

} // namespace
