// The data grid's title row (its height for what it shows, markers, the actions button and its
// click), the glyph cache, the auto-fit width of a column, pick-list editing and the auto-scroll of
// a drag selection past the data area.
#include "grid/DeverirGrid.h"
#include "grid/DeverirInplaceEdit.h"

#include "support/MouseEvents.h"
#include "support/DeverirGridFixture.h"
#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/Waiting.h"
#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QClipboard>
#include <QCompleter>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Adds scaling to the base fixture, which supplies FGrid, FDataset and the helpers that open a
// table and show the grid. The auto-fit and blob fixtures below derive from this one and replace
// SetUp, so they run the same helpers on a table of their own.
class DeverirGridTitlesTest : public DeverirGridFixture {
protected:
  // Turns a design size into pixels at the grid's own scale, so the expected sizes below hold on
  // screens of other densities. It reads FGrid, so call it only once SetUp has made the grid.
  int Scaled(int value) const { return ScaleValue(FGrid.get(), value); }
};

// Builds the expected height from the same parts as the title row: the caption with its margins,
// one line each for type and comment, then the band for hosted controls.
TEST_F(DeverirGridTitlesTest, TheTitleRowGrowsByTheLinesAndBandItShows)
{
  TDeverirGridHeader* header = FGrid->Header();
  // The line height is the box around a tall capital and a descender, not QFontMetrics::height(),
  // which also counts space the letters leave empty. The expected heights only match when measured
  // this way.
  const int th = header->fontMetrics().boundingRect(u"Wg"_s).height();
  struct TCase {
    TGridHeaderInfos Infos;
    int Height;
  };
  // At scale 1 with th = 12, the bare row is 5 + 12 + 2 + 2 = 21. Type and comment lines add 2 *
  // (12 + 2) = 28, making 49, and the band adds 1 + 100, making 150.
  const int bare = Scaled(5) + th + Scaled(2) + Scaled(2);
  // The icon alone must not raise the row, so its case expects the bare height. The 100 in the
  // last case is the band height in force when none has been set.
  const TCase cases[] = {
    {{}, bare},
    {TGridHeaderInfo::FieldTypeIcon, bare},
    {TGridHeaderInfo::FieldTypeString | TGridHeaderInfo::Comment, bare + 2 * (th + Scaled(2))},
    {TGridHeaderInfo::FieldTypeString | TGridHeaderInfo::Comment | TGridHeaderInfo::CustomControl,
     bare + 2 * (th + Scaled(2)) + Scaled(1) + Scaled(100)},
  };
  for (const TCase& c : cases) {
    FGrid->SetHeaderInfos(c.Infos);
    QApplication::processEvents();
    EXPECT_EQ(header->TitleRowHeight(), c.Height) << c.Infos.toInt();
    EXPECT_EQ(header->height(), c.Height) << c.Infos.toInt();
    // The frozen columns' titles keep the same height.
    FGrid->SetFixedCols(1);
    // The fixed column is never taken back, so from the second case on the infos change while the
    // frozen view is already there, and its header has to follow.
    EXPECT_EQ(FGrid->FrozenView()->horizontalHeader()->height(), c.Height) << c.Infos.toInt();
  }
  // The icon leads the caption alone, and leads the type line when there is one.
  FGrid->SetHeaderInfos(TGridHeaderInfo::FieldTypeIcon);
  EXPECT_EQ(header->TitleLeadingWidth(), Scaled(16) + Scaled(3));
  FGrid->SetHeaderInfos(TGridHeaderInfo::FieldTypeIcon | TGridHeaderInfo::FieldTypeString);
  // With a type line the icon moves down to it, so the caption gives up no room at its left.
  EXPECT_EQ(header->TitleLeadingWidth(), 0);
}

TEST_F(DeverirGridTitlesTest, HostedControlsFollowTheirColumnsInTheBand)
{
  QWidget parent;
  parent.resize(700, 500);
  FGrid->setParent(&parent);
  FGrid->move(10, 20);
  parent.show();
  // Widgets made after their parent was shown stay hidden until something shows them. A control
  // seen as visible below was therefore shown by the grid, not by parent.show().
  std::vector<std::unique_ptr<QWidget>> controls;
  for (int column = 0; column < 3; ++column)
    controls.push_back(std::make_unique<QWidget>(&parent));
  FGrid->TitleHost.ObtainCustomHeaderControl = [&](int column) {
    return column < int(controls.size()) ? controls.at(size_t(column)).get() : nullptr;
  };
  // Declared last, the guard runs first on the way out, also after a failed ASSERT. It clears the
  // callback before the controls it refers to are destroyed, and takes the grid out of parent,
  // which would otherwise delete a widget the fixture owns.
  const auto restore = qScopeGuard([&] {
    FGrid->TitleHost.ObtainCustomHeaderControl = nullptr;
    FGrid->setParent(nullptr);
  });
  TDeverirGridHeader* header = FGrid->Header();
  FGrid->UpdateHeaderCustomControls();
  EXPECT_FALSE(controls.at(1)->isVisible()) << "no band";

  FGrid->SetHeaderCustomControlHeight(40);
  FGrid->SetHeaderInfos(TGridHeaderInfo::FieldTypeString | TGridHeaderInfo::CustomControl);
  const QRect band = header->CustomControlBand();
  // The band height is given as a design size: 40 is set and 40 scaled pixels are expected.
  ASSERT_EQ(band.height(), Scaled(40));
  // QRect::bottom() is top + height - 1, so a band that ends flush with the header has its bottom
  // at height() - 1.
  EXPECT_EQ(band.bottom(), header->height() - 1);
  for (int column = 0; column < 3; ++column) {
    const QWidget& control = *controls.at(size_t(column));
    EXPECT_TRUE(control.isVisible()) << column;
    const QPoint expected =
      header->viewport()->mapTo(&parent, QPoint(header->sectionViewportPosition(column), band.top()));
    // In the titles' viewport, which clips it to the titles.
    EXPECT_EQ(control.parentWidget(), header->viewport()) << column;
    // Position and size are compared in parent's coordinates, because the grid has moved the
    // control into another widget and its own pos() is now relative to that one.
    EXPECT_EQ(QRect(control.mapTo(&parent, QPoint()), control.size()),
              QRect(expected, QSize(FGrid->columnWidth(column), band.height())))
      << column;
  }
  // Scrolled out of sight a control hides; a frozen column's stays where the column is.
  FGrid->setColumnWidth(2, 900);
  FGrid->SetFixedCols(1);
  QApplication::processEvents();
  FGrid->horizontalScrollBar()->setValue(FGrid->horizontalScrollBar()->maximum());
  // Makes sure that column 1 has gone wholly under the frozen column 0 before its control is
  // expected to hide. The 900 pixel wide column 2 gives the 700 pixel wide parent enough to scroll
  // for that.
  ASSERT_LT(FGrid->Header()->sectionViewportPosition(1) + FGrid->columnWidth(1), FGrid->columnWidth(0));
  EXPECT_TRUE(controls.at(0)->isVisible());
  EXPECT_EQ(controls.at(0)->parentWidget(), FGrid->FrozenView()->horizontalHeader()->viewport());
  // Column 0 is the first section of the frozen header, so its control starts at that viewport's
  // left edge however far the rest is scrolled.
  EXPECT_EQ(controls.at(0)->mapTo(&parent, QPoint()).x(),
            FGrid->FrozenView()->horizontalHeader()->viewport()->mapTo(&parent, QPoint()).x());
  EXPECT_FALSE(controls.at(1)->isVisible());
  FGrid->setColumnHidden(2, true);
  // Hiding a column is followed by an explicit update here, whereas the checks after scrolling
  // relied on the grid updating the controls by itself.
  FGrid->UpdateHeaderCustomControls();
  EXPECT_FALSE(controls.at(2)->isVisible());
  // Without CustomControl there is no band, so even the frozen column's control, still visible
  // until now, has to go.
  FGrid->SetHeaderInfos(TGridHeaderInfo::FieldTypeString);
  EXPECT_FALSE(controls.at(0)->isVisible());
}

// Grabs the header in the light theme, then in the dark one, saves both pictures and checks
// regions of them, worked out from the title layout, for enough contrast.
TEST_F(DeverirGridTitlesTest, ScreenshotsShowTitleIconsTypeLinesAndMarkersInBothThemes)
{
  FGrid->TitleHost.GetBtnParams = [](int column) { return column == 1 ? TSortMarker::Down : TSortMarker::None; };
  FGrid->TitleHost.ObtainCustomTitleHints = [](int column) {
    return column == 0 ? std::optional<QString>(u"the row's number"_s) : std::nullopt;
  };
  FGrid->SetHeaderInfos(TGridHeaderInfo::FieldTypeIcon | TGridHeaderInfo::FieldTypeString | TGridHeaderInfo::Comment);
  TDeverirGridHeader* header = FGrid->Header();
  const int th = header->fontMetrics().boundingRect(u"Wg"_s).height();
  // The theme is put back by hand at the end of the test. That works because the body uses EXPECT
  // only; an ASSERT would return early and leave the changed theme to later tests.
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  QColor lightTitle;
  // Light has to come first: its title colour is kept in lightTitle and compared in the dark pass.
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QApplication::processEvents();
    const QImage image = header->grab().toImage();
    image.save(GridOutputFolder() + (dark ? u"/grid-titles-dark.png"_s : u"/grid-titles-light.png"_s));
    const QRect section(header->sectionViewportPosition(2), 0, header->sectionSize(2), header->height());
    // The background sample lies 2 below the top, above the caption, which starts 5 down, and near
    // the right end. Column 2 has no sort marker there that could be hit instead.
    const QColor title = image.pixelColor(section.right() - Scaled(3), section.top() + Scaled(2));
    // The type icon leads the type line, which is drawn in its own colour.
    const int typeTop = section.top() + Scaled(2) + Scaled(3) + th + Scaled(2);
    const QRect icon(section.left() + Scaled(4), typeTop, Scaled(16), Scaled(16));
    EXPECT_GT(InkContrast(image, icon, title), 1.3) << dark;
    const QColor typeColour = ThemeQColor(TThemeColor::GridTitleTypeText, dark ? themeDark : themeWindows);
    // Starts at 24, past the icon, which covers 4 to 20, so that only the text's pixels are
    // counted and not the icon's.
    const QRect typeLine(section.left() + Scaled(24), typeTop, section.width() - Scaled(30), th);
    int typeInk = 0;
    for (int y = typeLine.top(); y <= typeLine.bottom(); ++y)
      for (int x = typeLine.left(); x <= typeLine.right(); ++x)
        typeInk += ContrastRatio(image.pixelColor(x, y), typeColour) < 1.2 ? 1 : 0;
    // Smoothed letter edges blend into the background, so a pixel counts as the type colour when
    // its contrast to it is below 1.2. A few such pixels are enough to show that the colour was
    // used.
    EXPECT_GT(typeInk, 3) << dark;
    // The type and comment lines are read as text: they stand out from the title cell so much.
    EXPECT_GE(InkContrast(image, typeLine, title), TextContrastMinimum) << dark;
    // Column 0 is the one the callback gives a comment. Its line lies one line height and a gap
    // below the type line, and starts at the left margin with no icon before it.
    const QRect commentLine(header->sectionViewportPosition(0) + Scaled(4), typeTop + th + Scaled(2),
                            header->sectionSize(0) - Scaled(8), th);
    EXPECT_GE(InkContrast(image, commentLine, title), TextContrastMinimum) << dark;
    // The marker of the sorted column.
    const QRect marker = header->SortingPopupButtonRect(1);
    // The marker is compared with a pixel just left of it in the same title, so a sorted title
    // with a background of its own would not upset the check.
    EXPECT_GT(InkContrast(image, marker, image.pixelColor(marker.left() - Scaled(3), marker.top())), 1.3) << dark;
    if (!dark)
      lightTitle = title;
    else
      EXPECT_NE(title, lightTitle);
  }
  DeverirOptions.DeverirTheme = saved;
  saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
}

// A grid coloured dark in the light theme has dark title cells, derived from its colour, and
// writes its captions in its own text colour there.
TEST_F(DeverirGridTitlesTest, ADarkGridsTitlesAreDarkWithCaptionsInTheGridsTextColour)
{
  QPalette palette = FGrid->palette();
  palette.setColor(QPalette::Base, QColor(0x28, 0x28, 0x28));
  palette.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
  FGrid->setPalette(palette);
  TDeverirGridHeader* header = FGrid->Header();
  // A grab has device pixels, which outnumber the logical ones on a dense screen. Scaling it to
  // the header's size makes one image pixel per logical pixel, so the header's coordinates can
  // index it.
  const QImage image = header->grab().toImage().scaled(header->size());
  const QRect section(header->sectionViewportPosition(1), 0, header->sectionSize(1), header->height());
  const QColor title = image.pixelColor(section.right() - Scaled(3), section.top() + Scaled(2));
  // The title is the grid's base colour made lighter: 0x28 in each channel gives 0x48, which is
  // 0x20 more.
  EXPECT_EQ(title, QColor(0x48, 0x48, 0x48));
  const int th = header->fontMetrics().boundingRect(u"Wg"_s).height();
  const QRect caption(section.left() + Scaled(4), section.top() + Scaled(2) + Scaled(3), section.width() - Scaled(8), th);
  EXPECT_GT(InkContrast(image, caption, title), 4.0);
}

TEST_F(DeverirGridTitlesTest, ATitlesHintIsItsCommentAndTheControlBandHasNone)
{
  FGrid->TitleHost.ObtainCustomTitleHints = [](int column) {
    return column == 1 ? std::optional<QString>(u"who ordered"_s) : std::nullopt;
  };
  FGrid->SetHeaderInfos(TGridHeaderInfo::FieldTypeString | TGridHeaderInfo::CustomControl);
  TDeverirGridHeader* header = FGrid->Header();
  // Sends the tooltip event straight to the titles' viewport instead of waiting for a hover, and
  // returns the text shown, or an empty string when no hint came up. The previous hint is hidden
  // first, or its text would pass for the new answer.
  const auto hintAt = [&](const QPoint& pos) {
    // A hint hides after a short delay.
    QToolTip::hideText();
    EXPECT_TRUE(ProcessEventsUntil([] { return !QToolTip::isVisible(); }, GenerousMs));
    QHelpEvent event(QEvent::ToolTip, pos, header->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(header->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const int x = header->sectionViewportPosition(1) + 5;
  EXPECT_EQ(hintAt(QPoint(x, 5)), u"who ordered"_s);
  // The same column, but lower down in the band: only the height differs from the check above, so
  // it is the band that suppresses the hint.
  EXPECT_EQ(hintAt(QPoint(x, header->CustomControlBand().center().y())), QString());
  EXPECT_EQ(hintAt(QPoint(header->sectionViewportPosition(2) + 5, 5)), QString());
  QToolTip::hideText();
}

// Opens the menus from the frozen titles, the scrolling titles and the row indicator in turn. Each
// menu is hidden again before the next click, so its being visible proves that click opened it.
TEST_F(DeverirGridTitlesTest, ARightClickPopsTheTitleOrIndicatorMenuUp)
{
  QMenu titleMenu;
  QMenu indicatorMenu;
  FGrid->SetHeaderPopupMenu(&titleMenu);
  FGrid->SetIndicatorPopupMenu(&indicatorMenu);
  FGrid->SetFixedCols(1);
  const auto rightClick = [](QHeaderView* header, const QPoint& pos) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(header->viewport(), &event);
  };
  QHeaderView* frozen = FGrid->FrozenView()->horizontalHeader();
  rightClick(frozen, QPoint(frozen->sectionViewportPosition(0) + 5, 5));
  // PopupFreezedCol tells which titles the menu was opened from: the column for a frozen title,
  // and -1 for a title in the scrolling part, as the click on column 2 shows.
  EXPECT_EQ(FGrid->PopupFreezedCol(), 0);
  EXPECT_TRUE(titleMenu.isVisible());
  titleMenu.hide();
  rightClick(FGrid->Header(), QPoint(FGrid->Header()->sectionViewportPosition(2) + 5, 5));
  EXPECT_EQ(FGrid->PopupFreezedCol(), -1);
  EXPECT_TRUE(titleMenu.isVisible());
  titleMenu.hide();
  // Checked after both title clicks and before the indicator's, to show that the titles never open
  // the indicator's menu.
  EXPECT_FALSE(indicatorMenu.isVisible());
  rightClick(FGrid->verticalHeader(), QPoint(5, FGrid->verticalHeader()->sectionViewportPosition(1) + 3));
  EXPECT_TRUE(indicatorMenu.isVisible());
  indicatorMenu.hide();
}

TEST_F(DeverirGridTitlesTest, MarkersAndTheActionsButtonAreDrawnAndPressed)
{
  FGrid->TitleHost.GetBtnParams = [](int column) { return column == 1 ? TSortMarker::Up : TSortMarker::None; };
  TDeverirGridHeader* header = FGrid->Header();
  header->viewport()->update();
  QApplication::processEvents();
  // A marker takes room at the title's end; a title without one takes none.
  EXPECT_EQ(header->TitleTrailingWidth(1), Scaled(16) + Scaled(2));
  EXPECT_EQ(header->TitleTrailingWidth(2), 0);
  const QImage image = header->grab().toImage();
  // Counts the pixels in a column's button area that differ from the title's background. An
  // unmarked title must give exactly 0, so the comparison is exact and has no tolerance.
  const auto inked = [&](int column) {
    const QRect button = header->SortingPopupButtonRect(column);
    int count = 0;
    for (int y = button.top(); y <= button.bottom(); ++y) {
      // The title's background, which may run in a gradient from top to bottom.
      const QColor background = image.pixelColor(button.left() - Scaled(3), y);
      for (int x = button.left(); x <= button.right(); ++x)
        count += image.pixelColor(x, y) != background ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(inked(1), 10);
  EXPECT_EQ(inked(2), 0);

  // The glyphs are made once for the theme and density.
  const QImage glyph = FGrid->ObtainGridGlyph(TGridGlyph::Ascending);
  EXPECT_FALSE(glyph.isNull());
  // A QImage's cache key stays the same for copies sharing the same data. Equal keys mean that the
  // second call handed out the stored picture; an equal but newly drawn one would have another
  // key.
  EXPECT_EQ(FGrid->ObtainGridGlyph(TGridGlyph::Ascending).cacheKey(), glyph.cacheKey());

  // With the actions button on, pressing it asks the host's menu instead of clicking the title.
  FGrid->SetSortingPopup(true);
  QSignalSpy clicked(FGrid.get(), &TDeverirGrid::SortingPopupClick);
  const QPoint button = header->SortingPopupButtonRect(2).center();
  // A move without buttons puts the pointer over the title first, since the button and the room it
  // takes are checked for the title under the pointer.
  SendMouseMove(*header->viewport(), button, Qt::NoButton);
  EXPECT_EQ(header->MouseOverTitleColumn(), 2);
  // Column 2 has no marker, so only the button's 16 is taken, without the extra 2 that the marker
  // of column 1 needed.
  EXPECT_EQ(header->TitleTrailingWidth(2), Scaled(16));
  // The button under the pointer stands out from the title in its own colour.
  const QRect buttonRect = header->SortingPopupButtonRect(2);
  QCursor::setPos(header->mapToGlobal(buttonRect.center()));
  const QImage hot = header->grab().toImage().scaled(header->size());
  // The sample is one pixel left of the button's rectangle, so the hot colour has to reach a
  // little past the glyph's area.
  EXPECT_EQ(hot.pixelColor(buttonRect.left() - 1, buttonRect.center().y()),
            ThemeQColor(TThemeColor::GridTitleButtonHot, themeWindows));
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, button);
  // Column and point are already set by the press. The point is the button's lower left corner in
  // screen coordinates, where a menu can drop down.
  EXPECT_EQ(header->SortingPopupColumn(), 2);
  EXPECT_EQ(header->SortingPopupPoint(), header->mapToGlobal(header->SortingPopupButtonRect(2).bottomLeft()));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, button);
  // Press and release together must give one signal, and the column must stay unselected: the
  // button swallows the click that would otherwise go to the title.
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
  EXPECT_FALSE(FGrid->selectionModel()->isColumnSelected(2));
  header->ResetSortingPopup();
  EXPECT_EQ(header->SortingPopupColumn(), -1);
}

TEST_F(DeverirGridTitlesTest, AutoFitOfAnSqliteResultMeasuresItsTitleNotItsTexts)
{
  // SQLite's texts are not measured: "(Default)" and the title make the width.
  const QFontMetrics cells = FGrid->fontMetrics();
  const QFontMetrics titles = FGrid->Header()->fontMetrics();
  // The header text holds the name and the type on lines of their own. section() from index 1
  // drops the name and leaves the type.
  const QString type = FGrid->GridModel()->headerData(1, Qt::Horizontal).toString().section(u'\n', 1);
  const int header = std::max(titles.horizontalAdvance(u"name"_s), titles.horizontalAdvance(type)) + Scaled(20);
  // The widest of three wins. At scale 1, with "name" 30 wide, the type 28 and "(Default)" 50, the
  // title needs 30 + 20 = 50 and "(Default)" 50 + 20 = 70, so the column gets 70, above the
  // minimum of 30.
  EXPECT_EQ(FGrid->CalcColWidth(1),
            std::max({Scaled(30), cells.horizontalAdvance(u"(Default)"_s) + Scaled(20), header}));
  // The table has three columns; an index past them gives width 0 instead of failing.
  EXPECT_EQ(FGrid->CalcColWidth(9), 0);
}

// Holds a table whose name column has its longest early text in row 3 and a far longer one in row
// 61, so the width shows which rows were measured.
class DeverirGridAutoFitTest : public DeverirGridTitlesTest {
protected:
  // The items table as a server's result: its texts are measured.
  void SetUp() override
  {
    MakeDatabase();
    Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, amount REAL)");
    Exec("INSERT INTO items VALUES (1, 'short', 1.5), (2, NULL, 2), (3, ?, 3)", {FLong});
    for (int i = 4; i <= 60; ++i)
      Exec("INSERT INTO items VALUES (?, 'x', 1)", {i});
    // The last row is far below the first screen. Moving it up, or adding too few rows before it,
    // would bring it into the measured part and break the expected widths.
    Exec("INSERT INTO items VALUES (61, ?, 1)", {QString(300, u'W')});
    OpenTable(u"items"_s, {16, 4}, ccPGSQL);
    ShowGrid();
  }

  // Initialised with the fixture object, so SetUp can already insert it. The tests work out their
  // expected widths from the same text.
  const QString FLong = u"a text of some length in the first screen"_s;
};

TEST_F(DeverirGridAutoFitTest, AutoFitMeasuresTheFirstScreenAndStaysInsideTheScrollingArea)
{
  // The first screen's longest text, not the much longer text of a row further down.
  const int expected = FGrid->fontMetrics().horizontalAdvance(FLong) + Scaled(30);
  EXPECT_EQ(FGrid->CalcColWidth(1), expected);
  FGrid->scrollToBottom();
  // Now the row with 300 letters is in view, yet the width stays: what counts is the table's first
  // rows, not those currently visible.
  EXPECT_EQ(FGrid->CalcColWidth(1), expected);
  // A double-click on the column's border takes that width.
  emit FGrid->Header()->sectionHandleDoubleClicked(1);
  EXPECT_EQ(FGrid->columnWidth(1), expected);

  // A text wider than the grid is capped at the scrolling area less a vertical scroll bar.
  ASSERT_EQ(FDataset->SetCellText(1, 0, QString(300, u'W')), QString());
  // For example, a grid 600 wide with a frame of 1, an indicator of 40 and a scroll bar of 16
  // leaves 600 - 2 - 40 - 16 = 542. With a frozen column of 60, a scrolling column may take 482.
  const int area = FGrid->width() - 2 * FGrid->frameWidth() - FGrid->verticalHeader()->width() -
                   FGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrid.get());
  EXPECT_EQ(FGrid->CalcColWidth(1), area);
  FGrid->SetFixedCols(1);
  EXPECT_EQ(FGrid->CalcColWidth(1), area - FGrid->columnWidth(0));
}

TEST_F(DeverirGridAutoFitTest, AutoFitMeasuresInTheGridsFontAsItChanges)
{
  const int plain = FGrid->CalcColWidth(1);
  ASSERT_EQ(plain, FGrid->fontMetrics().horizontalAdvance(FLong) + Scaled(30));
  // A larger font, as a zoom sets it, measures the same texts wider; the old font narrower again.
  const QFont old = FGrid->font();
  QFont larger = old;
  larger.setPointSize(old.pointSize() + 3);
  FGrid->setFont(larger);
  // Worked out after setFont, because the indicator's width is part of it and may change with the
  // font.
  const int area = FGrid->width() - 2 * FGrid->frameWidth() - FGrid->verticalHeader()->width() -
                   FGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrid.get());
  const int zoomed = FGrid->CalcColWidth(1);
  // The larger text may pass the cap, depending on the platform's font, so the smaller of the two
  // is expected.
  EXPECT_EQ(zoomed, std::min(area, FGrid->fontMetrics().horizontalAdvance(FLong) + Scaled(30)));
  EXPECT_GT(zoomed, plain);
  FGrid->setFont(old);
  // Returning to the old font must give the first width again; a width remembered from the larger
  // font would show here.
  EXPECT_EQ(FGrid->CalcColWidth(1), plain);
}

TEST_F(DeverirGridTitlesTest, APickListCompletesTheTypedTextAndListsTheEntriesContainingIt)
{
  FGrid->SetColumnPickList(1, {u"Alpha"_s, u"Abc"_s, u"Cab"_s});
  const QModelIndex cell = FGrid->model()->index(0, 1);
  FGrid->setCurrentIndex(cell);
  FGrid->edit(cell);
  auto* editor = FGrid->findChild<TDeverirInplaceEdit*>();
  ASSERT_NE(editor, nullptr);
  QLineEdit* line = editor->lineEdit();
  // Selecting the old value lets the typed letters replace it instead of being added to it.
  line->selectAll();
  QTest::keyClicks(line, u"ab"_s);
  // The completion arrives through the event loop, so the test waits for it. Typing "ab" becomes
  // "Abc", in the entry's own spelling; "Alpha" comes earlier in the list but does not begin with
  // it.
  ASSERT_TRUE(ProcessEventsUntil([&] { return line->text() == u"Abc"_s; }, GenerousMs)) << line->text().toStdString();
  // The completed part stays selected, so the next key overwrites it: typing x below turns "Abc"
  // into "Abx".
  EXPECT_EQ(line->selectedText(), u"c"_s);
  // The list matches anywhere and ignores case, so "Cab" is listed although it cannot complete the
  // text; "Alpha" does not contain "ab".
  EXPECT_EQ(editor->SearchListItems(), (QStringList{u"Abc"_s, u"Cab"_s}));

  // A text no entry contains lists nothing; deleting it all lists every entry.
  QTest::keyClicks(line, u"x"_s);
  QApplication::processEvents();
  EXPECT_EQ(line->text(), u"Abx"_s);
  EXPECT_TRUE(editor->SearchListItems().isEmpty());
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Backspace);
  ASSERT_TRUE(ProcessEventsUntil([&] { return editor->SearchListItems().size() == 3; }, GenerousMs));

  // The text taken is the cell's new value.
  line->setText(u"Cab"_s);
  FGrid->setCurrentIndex(FGrid->model()->index(1, 1));
  // Leaving the cell commits the editor. The dataset takes column before row, the other way round
  // from the model's index(row, column).
  EXPECT_EQ(FDataset->StringData(1, 0), u"Cab"_s);

  // A column without a pick list edits in a plain line.
  FGrid->SetColumnPickList(1, {});
  // Closed editors are deleted later, through the event loop. Running the pending deletions now
  // keeps findChild from finding the old pick-list editor below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FGrid->edit(FGrid->model()->index(1, 1));
  EXPECT_EQ(FGrid->findChild<TDeverirInplaceEdit*>(), nullptr);
}

// A column fitted to its values takes the width of the texts its cells show, as the display
// formats write them, not the width of the values as stored ("1.5" shown as "1.500000 units").
TEST_F(DeverirGridAutoFitTest, AutoFitMeasuresTheTextsTheCellsShow)
{
  TGridDisplayFormats formats = FGrid->DisplayFormats();
  formats.FloatFormat = u"#,##0.000000 units"_s;
  FGrid->SetDisplayFormats(formats);
  int widest = 0;
  // The rows that fit on one screen, the same range the fit measures. The loop is also limited by
  // the row count, for a grid taller than its data.
  const int screenRows = FGrid->viewport()->height() / FGrid->verticalHeader()->defaultSectionSize();
  for (int row = 0; row < std::min(screenRows, FGrid->model()->rowCount()); ++row)
    widest = std::max(widest, FGrid->fontMetrics().horizontalAdvance(
                                FGrid->model()->index(row, 2).data(Qt::DisplayRole).toString()));
  // Makes sure the format really reached the cells; otherwise the width check could pass on
  // unformatted numbers.
  ASSERT_EQ(FGrid->model()->index(0, 2).data(Qt::DisplayRole).toString(), u"1.500000 units"_s);
  EXPECT_EQ(FGrid->CalcColWidth(2), widest + Scaled(30));
}

// The binary column stands between an id and an ordinary text column, so a test can compare both
// kinds of cell in the same row.
class DeverirGridBlobTest : public DeverirGridTitlesTest {
protected:
  // A server's binary column: its cells show their bytes as hexadecimal text.
  void SetUp() override
  {
    MakeDatabase();
    Exec("CREATE TABLE files (id INTEGER PRIMARY KEY, data BLOB, note TEXT)");
    // The length is given explicitly, so the bytes are taken by count and not as a zero-terminated
    // string.
    Exec("INSERT INTO files VALUES (1, ?, 'first')", {QByteArray("\x01\x02", 2)});
    OpenTable(u"files"_s, {16, 4}, ccPGSQL);
    ShowGrid();
  }
};

TEST_F(DeverirGridBlobTest, ABinaryCellOpensNoTextEditor)
{
  ASSERT_EQ(FDataset->FieldInfos().at(1).Kind, TFieldKind::Blob);
  FGrid->setCurrentIndex(FGrid->model()->index(0, 1));
  FGrid->edit(FGrid->model()->index(0, 1));
  EXPECT_FALSE(FGrid->IsEditing());
  QTest::keyClick(FGrid.get(), Qt::Key_F2);
  EXPECT_FALSE(FGrid->IsEditing());
  EXPECT_FALSE(FDataset->CellIsChanged(1, 0));
  FGrid->setCurrentIndex(FGrid->model()->index(0, 2));
  FGrid->edit(FGrid->model()->index(0, 2));
  // The text cell of the same row does open an editor, so the refusal above comes from the
  // column's kind and not from the grid as a whole.
  EXPECT_TRUE(FGrid->IsEditing());
}

TEST_F(DeverirGridTitlesTest, DraggingASelectionBelowTheDataScrollsOnUntilReleased)
{
  QWidget* viewport = FGrid->viewport();
  const QPoint start = FGrid->visualRect(FGrid->model()->index(0, 1)).center();
  QTest::mousePress(viewport, Qt::LeftButton, {}, start);
  // A short move inside the grid starts the drag before the pointer jumps below the data.
  SendMouseMove(*viewport, start + QPoint(0, 10), Qt::LeftButton);
  SendMouseMove(*viewport, QPoint(start.x(), viewport->height() + 60), Qt::LeftButton);
  EXPECT_TRUE(FGrid->DragScrolling());
  // No further mouse event is sent, so row 30 can only be reached by the grid scrolling on by
  // itself.
  ASSERT_TRUE(ProcessEventsUntil([&] { return FGrid->currentIndex().row() >= 30; }, GenerousMs));
  EXPECT_GT(FGrid->verticalScrollBar()->value(), 0);
  const int row = FGrid->currentIndex().row();
  EXPECT_TRUE(FGrid->selectionModel()->isSelected(FGrid->model()->index(0, 1)));
  EXPECT_TRUE(FGrid->selectionModel()->isSelected(FGrid->model()->index(row, 1)));
  // The drag stays in column 1: its cells are selected from the pressed row to the current one,
  // not whole rows.
  EXPECT_FALSE(FGrid->selectionModel()->isSelected(FGrid->model()->index(row, 2)));

  // Back inside, the scrolling stops; the release ends the drag.
  SendMouseMove(*viewport, start, Qt::LeftButton);
  // The button is still down here; coming back inside is enough to stop the scrolling.
  EXPECT_FALSE(FGrid->DragScrolling());
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
  EXPECT_FALSE(FGrid->DragScrolling());
}

TEST_F(DeverirGridTitlesTest, DraggingRowsOnTheIndicatorAboveOrBelowTheDataScrollsOn)
{
  QHeaderView* indicator = FGrid->verticalHeader();
  QWidget* rows = indicator->viewport();
  const QPoint start(indicator->width() / 2, indicator->sectionViewportPosition(1) + indicator->sectionSize(1) / 2);
  QTest::mousePress(rows, Qt::LeftButton, {}, start);
  SendMouseMove(*rows, start + QPoint(0, 10), Qt::LeftButton);
  SendMouseMove(*rows, QPoint(start.x(), rows->height() + 80), Qt::LeftButton);
  EXPECT_TRUE(FGrid->DragScrolling());
  ASSERT_TRUE(ProcessEventsUntil([&] { return FGrid->currentIndex().row() >= 30; }, GenerousMs));
  EXPECT_GT(FGrid->verticalScrollBar()->value(), 0);
  const int last = FGrid->currentIndex().row();
  // Whole rows from the pressed one to the current one, and none before.
  for (const int row : {1, last / 2, last})
    EXPECT_TRUE(FGrid->selectionModel()->isRowSelected(row)) << row;
  EXPECT_FALSE(FGrid->selectionModel()->isRowSelected(0));
  // Released while still below the rows, so it is the release alone that ends the scrolling.
  QTest::mouseRelease(rows, Qt::LeftButton, {}, QPoint(start.x(), rows->height() + 80));
  EXPECT_FALSE(FGrid->DragScrolling());

  // Above the rows it scrolls back up; going back inside stops it.
  const QPoint middle(start.x(), rows->height() / 2);
  QTest::mousePress(rows, Qt::LeftButton, {}, middle);
  // The first half left the grid scrolled down, so there are rows above the pressed one for the
  // upward scroll to reach.
  const int pressed = FGrid->currentIndex().row();
  SendMouseMove(*rows, middle + QPoint(0, 10), Qt::LeftButton);
  SendMouseMove(*rows, QPoint(start.x(), -40), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return FGrid->currentIndex().row() <= pressed - 10; }, GenerousMs));
  SendMouseMove(*rows, middle, Qt::LeftButton);
  EXPECT_FALSE(FGrid->DragScrolling());
  QTest::mouseRelease(rows, Qt::LeftButton, {}, middle);
}

TEST_F(DeverirGridTitlesTest, TheCellEditorPastesOnlyWhatEverySelectedCellTakes)
{
  // id is an integer column, name a text column, amount a column of fractions.
  struct TCase {
    int Column;
    QString Before;
    QString Pasted;
    QString After;
  };
  // The text is judged as it would read after the paste: "3" with "e4" makes the number 3e4, while
  // "7" with "0.5" makes 70.5, which an integer column refuses. A refused paste leaves the old
  // text whole, and the text column takes anything.
  const TCase cases[] = {
    {2, u"1"_s, u"2.5"_s, u"12.5"_s},         {2, u"1"_s, u"abc"_s, u"1"_s}, {2, u""_s, u"-"_s, u"-"_s},
    {2, u"3"_s, u"e4"_s, u"3e4"_s},           {0, u"7"_s, u"0.5"_s, u"7"_s}, {0, u""_s, u"42"_s, u"42"_s},
    {1, u"ab"_s, u"c'; --"_s, u"abc'; --"_s},
  };
  for (const TCase& c : cases) {
    const QModelIndex cell = FGrid->model()->index(2, c.Column);
    FGrid->setCurrentIndex(cell);
    FGrid->edit(cell);
    auto* line = qobject_cast<QLineEdit*>(FGrid->CellEditor());
    ASSERT_NE(line, nullptr) << c.Column;
    line->setText(c.Before);
    // Puts the cursor at the end with nothing selected, so the paste is appended rather than
    // replacing the text.
    line->end(false);
    QApplication::clipboard()->setText(c.Pasted);
    QTest::keySequence(line, QKeySequence::Paste);
    EXPECT_EQ(line->text(), c.After) << c.Column << " " << c.Pasted.toStdString();
    // Escape drops the edit, so no case writes its text into the table.
    QTest::keyClick(line, Qt::Key_Escape);
  }
  // With two columns selected, a text goes in only when both take it.
  SelectRange(3, 1, 4, 2);
  // The range covers the text column and the number column. "abc" suits only the first, while "15"
  // suits both.
  EXPECT_FALSE(FGrid->AcceptsTextForSelection(u"abc"_s));
  EXPECT_TRUE(FGrid->AcceptsTextForSelection(u"15"_s));
}

TEST(GridTextFitsNumber, ReadsNumbersBeingTyped)
{
  struct TCase {
    QString Text;
    bool Fractions;
    QChar Separator;
    bool Fits;
  };
  // Unfinished input has to pass, or it could not be typed at all: an empty text, a lone sign, or
  // "12." on the way to 12.5. Fractions also decides on exponents, and only the given separator
  // counts, so "12,5" fails where a point is expected.
  const TCase cases[] = {
    {u""_s, false, u'.', true},     {u"(NULL)"_s, false, u'.', true}, {u"-"_s, false, u'.', true},
    {u"+12"_s, false, u'.', true},  {u"12.5"_s, false, u'.', false},  {u"1e3"_s, false, u'.', false},
    {u"12."_s, true, u'.', true},   {u"12,"_s, true, u',', true},     {u"12,5"_s, true, u',', true},
    {u"12,5"_s, true, u'.', false}, {u"-1.5e-3"_s, true, u'.', true}, {u"abc"_s, true, u'.', false},
    {u"1 2"_s, false, u'.', false}, {u"--"_s, true, u'.', false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridTextFitsNumber(c.Text, c.Fractions, c.Separator), c.Fits) << c.Text.toStdString();
}

TEST(GridCompletedNumber, FinishesOnlyNumbersBeingTyped)
{
  // A zero is added after a lone sign, and after a trailing separator if fractions are allowed and
  // it is the expected one: "12," becomes "12,0" with a comma but stays as it is with a point.
  // Other texts come back unchanged.
  const struct {
    QString Text;
    bool Fractions;
    QChar Separator;
    QString Finished;
  } cases[] = {
    {u"-"_s, false, u'.', u"-0"_s},   {u"-"_s, true, u'.', u"-0"_s},     {u"12."_s, true, u'.', u"12.0"_s},
    {u"12,"_s, true, u',', u"12,0"_s}, {u"12."_s, false, u'.', u"12."_s}, {u"12,"_s, true, u'.', u"12,"_s},
    {u""_s, true, u'.', u""_s},       {u"12.5"_s, true, u'.', u"12.5"_s}, {u"(NULL)"_s, true, u'.', u"(NULL)"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GridCompletedNumber(c.Text, c.Fractions, c.Separator), c.Finished) << c.Text.toStdString();
}

TEST_F(DeverirGridTitlesTest, ThePickListButtonPaintsItsDarkFaceAndTriangle)
{
  FGrid->SetColumnPickList(1, {u"Alpha"_s, u"Abc"_s});
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  // A guard is needed here because the ASSERTs in the loop can leave the test early, and the theme
  // must be restored even then.
  const auto restore = qScopeGuard([saved] {
    DeverirOptions.DeverirTheme = saved;
    saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  });
  QColor lightFace;
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    const QModelIndex cell = FGrid->model()->index(0, 1);
    FGrid->setCurrentIndex(cell);
    FGrid->edit(cell);
    auto* editor = qobject_cast<TDeverirInplaceEdit*>(FGrid->CellEditor());
    ASSERT_NE(editor, nullptr);
    QApplication::processEvents();
    // Draws the editor anew on each call, so a later picture shows the state after the popup or
    // the custom image.
    const auto paint = [&] { return editor->grab().toImage(); };
    const QRect button = editor->ButtonRect();
    const QImage normal = paint();
    normal.save(GridOutputFolder() + (dark ? u"/pick-button-dark.png"_s : u"/pick-button-light.png"_s));
    const QColor face = normal.pixelColor(button.left() + 2, button.top() + 2);
    if (!dark) {
      lightFace = face;
      QTest::keyClick(editor->lineEdit(), Qt::Key_Escape);
      // The light pass only records the button's face and saves the picture; the detailed checks
      // run in the dark pass, which compares against that face.
      continue;
    }
    EXPECT_NE(face, lightFace);
    EXPECT_EQ(face, ThemeQColor(TThemeColor::ButtonFace, themeDark));
    EXPECT_EQ(normal.pixelColor(button.topLeft()), ThemeQColor(TThemeColor::Border, themeDark));
    // Shrinking the area by 2 on each side leaves the border out, so only the triangle can provide
    // the contrast.
    EXPECT_GT(InkContrast(normal, button.adjusted(2, 2, -2, -2), face), 3.0);
    // Dropped down, the face is the pressed one.
    editor->showPopup();
    ASSERT_TRUE(ProcessEventsUntil([&] { return editor->view()->isVisible(); }, GenerousMs));
    EXPECT_EQ(paint().pixelColor(button.left() + 2, button.top() + 2),
              ThemeQColor(TThemeColor::ButtonFacePressed, themeDark));
    editor->hidePopup();
    // A custom image takes the triangle's place.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    editor->SetCustomEllipsisImage(image);
    const QImage custom = paint();
    EXPECT_EQ(custom.pixelColor(button.center() + QPoint(0, 1)), QColor(Qt::red));
    QTest::keyClick(editor->lineEdit(), Qt::Key_Escape);
  }
}

TEST(GridDragScrollInterval, IsQuickerTheFartherTheCursorIsOut)
{
  struct TCase {
    int Distance;
    bool AtEdge;
    int Interval;
  };
  // The sign is ignored, so -50 above gives the same 200 as 50 below. Near the data the interval
  // stays at 300, far away it stops falling at 10, and at the edge it is 10 whatever the distance.
  const TCase cases[] = {{0, false, 300},   {20, false, 300},  {40, false, 250},  {50, false, 200},
                         {-50, false, 200}, {1000, false, 10}, {5000, false, 10}, {3, true, 10}};
  for (const TCase& c : cases)
    EXPECT_EQ(GridDragScrollInterval(c.Distance, c.AtEdge), c.Interval) << c.Distance;
}

} // namespace
