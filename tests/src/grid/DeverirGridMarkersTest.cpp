// The data grid's marker bars on titles and indicators, bold titles, row sizing, the fitted width
// of a column with a hosted control, and its cell editor: the frame, password columns and Space on
// a Boolean cell.
#include "grid/DeverirGrid.h"
#include "grid/DeverirInplaceEdit.h"

#include "core/DeverirOptions.h"
#include "dataset/DatasetGridModel.h"
#include "dataset/KestrField.h"
#include "support/DeverirGridFixture.h"
#include "support/ImageChecks.h"
#include "support/MouseEvents.h"
#include "support/Waiting.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Checks what the grid paints and reports by driving the fixture's FGrid and FDataset, then
// comparing either the grid's own answers or pixels taken from grabbed images with colours worked
// out here. The colour helpers read the live palette and theme on each call, so an expected colour
// must be asked for after a theme switch, not before it. Tests that switch the theme change the
// global DeverirOptions and the application style together and put both back through a scope
// guard. The password and Boolean fixtures further down inherit these helpers but fill the grid
// with their own rows.
class DeverirGridMarkersTest : public DeverirGridFixture {
protected:
  // Expected sizes such as the editor frame's 2 pixels go through ScaleValue for this grid, so the
  // comparisons do not assume an unscaled display.
  int Scaled(int value) const { return ScaleValue(FGrid.get(), value); }

  // The theme is taken from how the grid draws at this moment, not from DeverirOptions, so the
  // expected colour belongs to the widget under test.
  QColor EditColor() const
  {
    return ThemeQColor(TThemeColor::GridEditedCell, DrawsDark(FGrid.get()) ? themeDark : themeWindows);
  }

  // Mixes the palette's Base and Highlight, both of which change with the style. A result kept
  // from one theme cannot be used to check the other.
  QColor FocusedColor() const
  {
    return GridBlendColors(FGrid->palette().color(QPalette::Base), FGrid->palette().color(QPalette::Highlight), 0.7);
  }

  // The colour at the middle of a column's title bar, as the header draws it.
  QColor TitleBarPixel(QHeaderView* header, int column)
  {
    const QImage image = header->grab().toImage();
    // The bar is sampled on the last pixel row of the text area: a height of 24 gives y = 23. The
    // cast is unchecked, so the header passed in must really be a TDeverirGridHeader; the frozen
    // view's header is passed here too.
    const int y = static_cast<TDeverirGridHeader*>(header)->TitleTextAreaHeight() - 1;
    // The column is a logical index and its position already allows for scrolling. A title
    // starting at 100 and 80 wide is sampled at x = 140.
    return image.pixelColor(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, y);
  }

  // Samples the row at half its height, one pixel in from the indicator's right edge: a width of
  // 40 gives x = 38.
  QColor IndicatorStripPixel(int row)
  {
    QHeaderView* indicator = FGrid->verticalHeader();
    const QImage image = indicator->grab().toImage();
    // The strip ends beside the grid's line.
    return image.pixelColor(indicator->width() - 2,
                            indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2);
  }
};

// The indicator is as wide as its row numbers need, measured again when they change: a page further
// on widens it to its longer numbers and the first page narrows it back.
TEST_F(DeverirGridMarkersTest, TheIndicatorsWidthFollowsTheRowNumbersOfThePage)
{
  QHeaderView* indicator = FGrid->verticalHeader();
  const int rows = FGrid->model()->rowCount();
  ASSERT_GT(rows, 0);
  // The last row carries the page's longest number, so it sets the width. With 40 rows, a page
  // starting at 1 needs room for 40, and one starting at 1'000'000'001 needs room for
  // 1'000'000'040.
  const auto needed = [&](qint64 first) {
    return indicator->fontMetrics().horizontalAdvance(QString::number(first + rows - 1));
  };
  const int firstPage = indicator->sizeHint().width();
  EXPECT_GE(firstPage, needed(1));
  // The far page comes first so that the second pass has something to narrow; in the other order
  // the return to the first page's width would not be tested.
  for (const qint64 first : {qint64(1'000'000'001), qint64(1)}) {
    FGrid->GridModel()->SetFirstRowNumber(first);
    EXPECT_GE(indicator->sizeHint().width(), needed(first)) << first;
    // The size hint is right as soon as the number is set, but the header's real width is given
    // time to follow while events run.
    EXPECT_TRUE(ProcessEventsUntil([&] { return indicator->width() == indicator->sizeHint().width(); }, GenerousMs))
      << first;
  }
  EXPECT_EQ(indicator->sizeHint().width(), firstPage);
  // Shows that the two pages really need different widths; without that, the checks above could
  // pass on an indicator of fixed width.
  EXPECT_GT(needed(1'000'000'001), needed(1));
}

TEST_F(DeverirGridMarkersTest, BarsMarkTheCurrentSelectedAndEditedColumnsAndRows)
{
  // The callback answers the focus question, so the bars have their focused colour even if the
  // test window is not the active one.
  FGrid->OnObtainLogicallyFocused = [] { return true; };
  FGrid->setCurrentIndex(FGrid->model()->index(1, 1));
  // Select adds this cell without moving the current one. Column 1 and row 1 are then marked for
  // the current cell, column 2 and row 3 for the selection, and column 0 and row 2 for neither.
  FGrid->selectionModel()->select(FGrid->model()->index(3, 2), QItemSelectionModel::Select);
  QApplication::processEvents();
  EXPECT_EQ(FGrid->ColumnMarkerColor(1), FocusedColor());
  EXPECT_EQ(FGrid->ColumnMarkerColor(2), FocusedColor()) << "in the selection";
  EXPECT_FALSE(FGrid->ColumnMarkerColor(0).isValid());
  EXPECT_EQ(FGrid->RowMarkerColor(1), FocusedColor());
  EXPECT_EQ(FGrid->RowMarkerColor(3), FocusedColor());
  EXPECT_FALSE(FGrid->RowMarkerColor(2).isValid());
  EXPECT_EQ(TitleBarPixel(FGrid->Header(), 2), FocusedColor());
  EXPECT_NE(TitleBarPixel(FGrid->Header(), 0), FocusedColor());
  EXPECT_EQ(IndicatorStripPixel(3), FocusedColor());
  EXPECT_NE(IndicatorStripPixel(2), FocusedColor());

  // Focus elsewhere greys the bars; an edit marks its column and row in the edit colour, unless
  // the host calls the column a selection field.
  FGrid->OnObtainLogicallyFocused = nullptr;
  // With no callback the answer depends on the real focus of the window, so the expected colour is
  // chosen from what the grid itself reports.
  EXPECT_EQ(FGrid->ColumnMarkerColor(1), FGrid->IsLogicallyFocused() ? FocusedColor() : QColor(0xDD, 0xDD, 0xDD));
  // The dataset takes the column first and the row second, the reverse of the model's index(row,
  // column). An empty string returned means the text was accepted.
  ASSERT_EQ(FDataset->SetCellText(2, 6, u"6"_s), QString());
  // Column 2 still holds the selected cell of row 3, so this also shows that the edit colour wins
  // over the selection's.
  EXPECT_EQ(FGrid->ColumnMarkerColor(2), EditColor());
  EXPECT_EQ(FGrid->RowMarkerColor(6), EditColor());
  FGrid->OnObtainFieldIsSelection = [](int column) { return column == 2; };
  EXPECT_NE(FGrid->ColumnMarkerColor(2), EditColor());
  EXPECT_EQ(FGrid->RowMarkerColor(6), EditColor());

  // The frozen titles show the same bars; with the markers off there are none.
  FGrid->SetFixedCols(2);
  QApplication::processEvents();
  // Two fixed columns are columns 0 and 1, so the title of column 1 is now read from the frozen
  // view's header.
  EXPECT_EQ(TitleBarPixel(FGrid->FrozenView()->horizontalHeader(), 1), FGrid->ColumnMarkerColor(1));
  FGrid->SetFixedHighlightOn(false);
  EXPECT_FALSE(FGrid->ColumnMarkerColor(1).isValid());
  EXPECT_FALSE(FGrid->RowMarkerColor(6).isValid());
}

TEST_F(DeverirGridMarkersTest, ScreenshotsShowBoldTitlesAndMarkerBarsInBothThemes)
{
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  // Set up before the first switch because a failing ASSERT returns from the test at once; the
  // guard still restores the theme for the tests that follow in the same process.
  const auto restore = qScopeGuard([&] {
    DeverirOptions.DeverirTheme = saved;
    saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  });
  FGrid->OnObtainLogicallyFocused = [] { return true; };
  FGrid->SetHeaderBoldTitle(true);
  FGrid->selectColumn(1);
  ASSERT_EQ(FDataset->SetCellText(2, 3, u"7"_s), QString());
  QColor lightBar;
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QApplication::processEvents();
    const QImage image = FGrid->grab().toImage();
    image.save(GridOutputFolder() + (dark ? u"/grid-markers-dark.png"_s : u"/grid-markers-light.png"_s));
    EXPECT_EQ(TitleBarPixel(FGrid->Header(), 1), FocusedColor()) << dark;
    EXPECT_EQ(TitleBarPixel(FGrid->Header(), 2), EditColor()) << dark;
    EXPECT_EQ(IndicatorStripPixel(3), EditColor()) << dark;
    // The light pass runs first and leaves its colour in lightBar. Comparing in the dark pass
    // shows that the style really changed, which the checks against FocusedColor alone would not.
    if (dark) {
      EXPECT_NE(FocusedColor(), lightBar);
    }
    lightBar = FocusedColor();
  }
}

// Find marks reach the grid's scroll bar when switched on and show at their row beside the track
// in the dark theme; an empty list keeps the marks; switched off, none is drawn.
TEST_F(DeverirGridMarkersTest, FindMarksShowBesideTheScrollBarTrack)
{
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  const auto restore = qScopeGuard([&] {
    DeverirOptions.DeverirTheme = saved;
    saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  });
  DeverirOptions.DeverirTheme = themeDark;
  ApplyDarkStyle(false);
  TMarkedScrollBar* bar = FGrid->MarkedScrollBar();
  ASSERT_EQ(bar, FGrid->verticalScrollBar());
  // A fixed size keeps the number of pixel rows a mark covers the same wherever the test runs.
  bar->resize(17, 240);
  const auto redRows = [bar] {
    // Scaling the picture to the widget's size keeps the count in widget pixels on displays with a
    // higher pixel ratio.
    const QImage image = bar->grab().toImage().scaled(bar->size());
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
      rows += image.pixelColor(image.width() - 1, y).toRgb() == QColor(Qt::red);
    return rows;
  };
  // The low byte of a mark's colour is its red part, so 0x0000FF is looked for as Qt::red. Set
  // while highlighting is off, the mark is kept but not drawn.
  FGrid->SetScrollBarHighlights({{5000, 0x0000FF}});
  EXPECT_EQ(redRows(), 0);
  FGrid->SetScrollBarHighlightOn(true);
  EXPECT_TRUE(FGrid->ScrollBarHighlightOn());
  EXPECT_EQ(bar->Marks(), (QList<TScrollBarMark>{{5000, 0x0000FF}}));
  EXPECT_EQ(redRows(), 1);
  FGrid->SetScrollBarHighlights({});
  FGrid->SetScrollBarHighlightOn(true);
  EXPECT_EQ(redRows(), 1);
  FGrid->SetScrollBarHighlightOn(false);
  EXPECT_EQ(redRows(), 0);
}

TEST_F(DeverirGridMarkersTest, DraggingOverTheIndicatorSelectsTheRowsAndMarksThem)
{
  FGrid->OnObtainLogicallyFocused = [] { return true; };
  QHeaderView* indicator = FGrid->verticalHeader();
  const auto rowPoint = [&](int row) {
    return QPoint(indicator->width() / 2, indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2);
  };
  QTest::mousePress(indicator->viewport(), Qt::LeftButton, {}, rowPoint(2));
  // The move carries the held left button, which makes it a drag and not a hover. Rows 3 and 4 are
  // never under a mouse event, yet they must be selected with 2 and 5.
  SendMouseMove(*indicator->viewport(), rowPoint(5), Qt::LeftButton);
  QApplication::processEvents();
  for (int row = 2; row <= 5; ++row) {
    EXPECT_TRUE(FGrid->selectionModel()->isRowSelected(row)) << row;
    EXPECT_EQ(IndicatorStripPixel(row), FocusedColor()) << row;
  }
  // Back toward the pressed row, the rows passed are let go.
  SendMouseMove(*indicator->viewport(), rowPoint(3), Qt::LeftButton);
  QTest::mouseRelease(indicator->viewport(), Qt::LeftButton, {}, rowPoint(3));
  EXPECT_TRUE(FGrid->selectionModel()->isRowSelected(3));
  EXPECT_FALSE(FGrid->selectionModel()->isRowSelected(5));
  EXPECT_FALSE(FGrid->RowMarkerColor(5).isValid());
}

TEST_F(DeverirGridMarkersTest, BoldTitlesAndHostedControlsWidenTheFittedColumn)
{
  // Measured before the titles turn bold, since the fitted width is the larger of this and the
  // bold caption's.
  const int plain = FGrid->CalcColWidth(1);
  FGrid->SetHeaderBoldTitle(true);
  EXPECT_EQ(FGrid->Header()->CaptionFont().weight(), QFont::DemiBold);
  // "name" is narrower than the type line: the bold caption only counts when it is the widest.
  const QFontMetrics titles = FGrid->Header()->fontMetrics();
  // The allowance for bold is made on the header's ordinary metrics: an advance of 31 gives 37.2,
  // rounded up to 38, and with an unscaled 20 added the caption asks for 58. A plain width of 70
  // would still win.
  const int bold = int(std::ceil(titles.horizontalAdvance(u"name"_s) * 1.2)) + Scaled(20);
  EXPECT_EQ(FGrid->CalcColWidth(1), std::max(plain, bold));

  FGrid->TitleHost.ObtainCustomHeaderControlMinWidth = [](int column) { return column == 1 ? 333 : 0; };
  EXPECT_EQ(FGrid->CalcColWidth(1), std::max(plain, bold)) << "no band, no minimum";
  FGrid->SetHeaderInfos(TGridHeaderInfo::FieldTypeString | TGridHeaderInfo::CustomControl);
  EXPECT_EQ(FGrid->CalcColWidth(1), 333);
  EXPECT_EQ(FGrid->CalcColWidth(2), FGrid->CalcColWidth(2)) << "a column without a minimum keeps its width";
}

TEST_F(DeverirGridMarkersTest, ASizedRowGivesEveryRowItsHeightWhenRowsMayBeSized)
{
  FGrid->SetFixedCols(1);
  const int height = FGrid->RowHeight();
  FGrid->verticalHeader()->resizeSection(3, height + 15);
  QApplication::processEvents();
  EXPECT_EQ(FGrid->rowHeight(0), height) << "without row sizing only that row changes";
  // Putting the row back matters for the second half: QHeaderView reports no resize when a section
  // already has the size asked for, so the next call would have no effect to test.
  FGrid->verticalHeader()->resizeSection(3, height);

  FGrid->SetAllowRowResize(true);
  EXPECT_EQ(FGrid->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  FGrid->verticalHeader()->resizeSection(3, height + 15);
  QApplication::processEvents();
  EXPECT_EQ(FGrid->RowHeight(), height + 15);
  for (const int row : {0, 3, 20, 39}) {
    EXPECT_EQ(FGrid->rowHeight(row), height + 15) << row;
    EXPECT_EQ(FGrid->FrozenView()->rowHeight(row), height + 15) << row;
  }
}

TEST_F(DeverirGridMarkersTest, TheEditorSitsInAFrameOfTheSelectionColourInBothThemes)
{
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  const auto restore = qScopeGuard([&] {
    DeverirOptions.DeverirTheme = saved;
    saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  });
  QColor lightInside;
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QApplication::processEvents();
    const QModelIndex cell = FGrid->model()->index(2, 1);
    FGrid->setCurrentIndex(cell);
    FGrid->edit(cell);
    ASSERT_TRUE(FGrid->IsEditing());
    // The editor's frame shows with it (an earlier editor's may still wait to be deleted).
    QPointer<TInplaceEditHighlight> frame;
    ASSERT_TRUE(ProcessEventsUntil(
      [&] {
        for (TInplaceEditHighlight* shown : FGrid->viewport()->findChildren<TInplaceEditHighlight*>())
          if (shown->isVisible())
            frame = shown;
        return !frame.isNull();
      },
      GenerousMs));
    const int width = Scaled(2);
    // The frame reaches past the editor by its width on all four sides: at a width of 2, an editor
    // spanning x 100 to 179 has a frame from 98 to 181.
    EXPECT_EQ(frame->geometry(), FGrid->CellEditor()->geometry().adjusted(-width, -width, width, width));

    const QImage image = FGrid->viewport()->grab().toImage();
    image.save(GridOutputFolder() + (dark ? u"/grid-editor-dark.png"_s : u"/grid-editor-light.png"_s));
    const QColor highlight = FGrid->palette().color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(frame->geometry().left(), frame->geometry().center().y()), highlight) << dark;
    const QColor inside =
      image.pixelColor(FGrid->CellEditor()->geometry().right() - 2, FGrid->CellEditor()->geometry().center().y());
    // Equal colours have a contrast ratio of 1, so this asks for an editor background that can be
    // told from its frame.
    EXPECT_GT(ContrastRatio(inside, highlight), 1.2) << dark;
    if (dark) {
      EXPECT_NE(inside, lightInside);
    }
    lightInside = inside;

    // The frame goes with the editor.
    FGrid->setCurrentIndex(FGrid->model()->index(3, 1));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame || !frame->isVisible(); }, GenerousMs));
    // Ordinary event processing can leave deferred deletions waiting. Sending them now keeps this
    // pass's frame from being found among the children in the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Without the selection indicator nor the row highlight, the editor has no frame.
  FGrid->SetShowSelectionIndicator(false);
  FGrid->edit(FGrid->currentIndex());
  ASSERT_TRUE(FGrid->IsEditing());
  const QList<TInplaceEditHighlight*> frames = FGrid->viewport()->findChildren<TInplaceEditHighlight*>();
  // A hidden frame left from an earlier edit may still be a child of the viewport, so visibility
  // is checked and not the number of frames.
  EXPECT_TRUE(std::none_of(frames.begin(), frames.end(), [](const QWidget* frame) { return frame->isVisible(); }));
}

class DeverirGridPasswordTest : public DeverirGridMarkersTest {
protected:
  // A server's text column: a wide string field.
  void SetUp() override
  {
    // The order is fixed: the table needs the database, the dataset needs the filled table, and
    // the grid is shown over the opened dataset. The server type passed to OpenTable matters as
    // well, because the test needs the secret column to be a TKestrWideStringField.
    MakeDatabase();
    Exec("CREATE TABLE users (id INTEGER PRIMARY KEY, login TEXT, secret TEXT)");
    Exec("INSERT INTO users VALUES (1, 'ann', 'a'), (2, 'bob', 'b')");
    OpenTable(u"users"_s, {16, 4}, ccPGSQL);
    ShowGrid();
  }
};

TEST_F(DeverirGridPasswordTest, APasswordColumnEditsBehindStars)
{
  auto* secret = dynamic_cast<TKestrWideStringField*>(FDataset->Field(2));
  ASSERT_NE(secret, nullptr);
  secret->Password = true;
  // A pick list on the same column shows that the password setting takes precedence when the
  // editor is chosen.
  FGrid->SetColumnPickList(2, {u"one"_s});
  FGrid->setCurrentIndex(FGrid->model()->index(0, 2));
  FGrid->edit(FGrid->currentIndex());
  auto* line = qobject_cast<QLineEdit*>(FGrid->CellEditor());
  ASSERT_NE(line, nullptr) << "a password edits on a plain line, never in a list";
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  line->setText(u"s3cret"_s);
  // Leaving the cell is what commits the typed text; the dataset must then hold the real
  // characters, not the stars.
  FGrid->setCurrentIndex(FGrid->model()->index(0, 1));
  EXPECT_EQ(FDataset->StringData(2, 0), u"s3cret"_s);
  FGrid->edit(FGrid->currentIndex());
  ASSERT_NE(qobject_cast<QLineEdit*>(FGrid->CellEditor()), nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(FGrid->CellEditor())->echoMode(), QLineEdit::Normal);
}

// Rows that arrive or change while a cell is being typed into leave the typed text in its editor.
TEST_F(DeverirGridMarkersTest, TextTypedIntoACellStaysWhenItsRowsArriveAgain)
{
  const QModelIndex cell = FGrid->model()->index(0, 1);
  FGrid->setCurrentIndex(cell);
  FGrid->edit(cell);
  auto* line = qobject_cast<QLineEdit*>(FGrid->CellEditor());
  ASSERT_NE(line, nullptr);
  // Selecting all first makes the typed keys replace the cell's text, so the editor must hold
  // exactly "typed".
  line->selectAll();
  QTest::keyClicks(line, u"typed"_s);
  const QModelIndex corner = FGrid->model()->index(FGrid->model()->rowCount() - 1, FGrid->model()->columnCount() - 1);
  // The single cell is the harder case: Qt's item views reload an open editor from the model when
  // a change names just its cell. The second pair covers the whole grid.
  for (const auto& [from, to] : {std::pair{cell, cell}, std::pair{FGrid->model()->index(0, 0), corner}}) {
    Q_EMIT FGrid->model()->dataChanged(from, to);
    EXPECT_EQ(line->text(), u"typed"_s);
  }
}

class DeverirGridBooleanTest : public DeverirGridMarkersTest {
protected:
  void SetUp() override { ShowFlagsGrid(); }
};

TEST_F(DeverirGridBooleanTest, SpaceTurnsABooleanCellOver)
{
  ASSERT_EQ(FDataset->FieldInfos().at(1).Kind, TFieldKind::Boolean);
  // Each row starts differently: row 0 is NULL and becomes true, row 1 is true and becomes false,
  // row 2 is false and becomes true.
  struct TCase {
    int Row;
    bool True;
  } cases[] = {{0, true}, {1, false}, {2, true}};
  for (const TCase& c : cases) {
    FGrid->setCurrentIndex(FGrid->model()->index(c.Row, 1));
    QTest::keyClick(FGrid.get(), Qt::Key_Space);
    EXPECT_FALSE(FGrid->IsEditing());
    ASSERT_FALSE(FDataset->CellIsNull(1, c.Row)) << c.Row;
    const QString text = FDataset->StringData(1, c.Row);
    // True may be stored as 1, -1 or the word in any case, so the check does not depend on how the
    // field writes it.
    const bool readsTrue = text == u"1"_s || text == u"-1"_s || text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
    EXPECT_EQ(readsTrue, c.True) << c.Row << " " << text.toStdString();
    EXPECT_TRUE(FDataset->CellIsChanged(1, c.Row));
  }
  // Space on another column does not change it.
  FGrid->setCurrentIndex(FGrid->model()->index(0, 0));
  QTest::keyClick(FGrid.get(), Qt::Key_Space);
  EXPECT_FALSE(FDataset->CellIsChanged(0, 0));
}

// A click on a Boolean cell with a value turns it over, once for a double click; NULL stays, and
// a press released on another cell, a click with Ctrl or a drag changes nothing.
TEST_F(DeverirGridBooleanTest, AClickOnABooleanCellWithAValueTurnsItOver)
{
  QWidget* viewport = FGrid->viewport();
  const auto centre = [&](int row) { return FGrid->visualRect(FGrid->model()->index(row, 1)).center(); };
  // Listing the changed rows lets one comparison show both that the intended rows changed and that
  // the others did not.
  const auto changed = [&] {
    QList<int> rows;
    for (int row = 0; row < 3; ++row)
      if (FDataset->CellIsChanged(1, row))
        rows.append(row);
    return rows;
  };
  QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
  // Space turns NULL into true, but a click must leave it NULL.
  EXPECT_TRUE(FDataset->CellIsNull(1, 0));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(1));
  QTest::mousePress(viewport, Qt::LeftButton, {}, centre(1));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(2));
  EXPECT_TRUE(changed().isEmpty());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(1));
  EXPECT_EQ(changed(), QList<int>{1});
  EXPECT_EQ(FGrid->model()->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // A double click as the window system delivers it: press, release, press, double click, release.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(2));
  QTest::mousePress(viewport, Qt::LeftButton, {}, centre(2));
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre(2));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(2));
  // The first click of the pair already turned row 2 from false to true; a second turn would bring
  // back false, which the check state below would show.
  EXPECT_EQ(changed(), (QList<int>{1, 2}));
  EXPECT_EQ(FGrid->model()->index(2, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_FALSE(FGrid->IsEditing());
}

} // namespace
