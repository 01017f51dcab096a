// What the data grid's cells look like by its colours and formats: rows shaded in either theme,
// the host's colours and the edit colour, grouped and patterned numbers, masked passwords,
// Boolean check boxes that Space turns over, the pictures a host draws for marked integer cells.
#include "grid/DeverirGrid.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/KestrUtils.h"
#include "dataset/KestrField.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include "support/DeverirGridFixture.h"
#include "support/ImageChecks.h"
#include "support/OnScreen.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QIODevice>
#include <QImage>
#include <QScopeGuard>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class DeverirGridDisplayTest : public DeverirGridFixture {
protected:
  void TearDown() override
  {
    SetTheme(FRunningTheme);
    DeverirGridFixture::TearDown();
  }

  static void SetTheme(TDeverirTheme theme)
  {
    DeverirOptions.DeverirTheme = theme;
    theme == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QApplication::processEvents();
  }

  // The grid as the user sees it now, with nothing selected and no current cell.
  QImage Shot(const QString& name)
  {
    FGrid->selectionModel()->clear();
    QApplication::processEvents();
    const QImage image = FGrid->grab().toImage();
    image.save(GridOutputFolder() + u'/' + name + u".png"_s);
    return image;
  }

  // A cell's area in the shot.
  QRect CellArea(int row, int column) const
  {
    const QRect cell = FGrid->visualRect(FGrid->model()->index(row, column));
    return QRect(FGrid->viewport()->mapTo(FGrid.get(), cell.topLeft()), cell.size());
  }

  // A pixel near a cell's right edge, away from its text.
  QColor Background(const QImage& image, int row, int column) const
  {
    const QRect cell = CellArea(row, column);
    return image.pixelColor(cell.right() - 2, cell.top() + 3);
  }

  QString Text(int row, int column) const { return FGrid->model()->index(row, column).data().toString(); }

  const TDeverirTheme FRunningTheme = DeverirOptions.DeverirTheme;
};

TEST_F(DeverirGridDisplayTest, RowsAreShadedEveryThirdAndSixthFromThePaletteInBothThemes)
{
  TGridColors colors;
  colors.RowShading = grsEveryThirdRow;
  FGrid->SetColors(colors);
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    const bool dark = theme == themeDark;
    SCOPED_TRACE(dark ? "dark" : "light");
    SetTheme(theme);
    const QImage image = Shot(dark ? u"shading-dark"_s : u"shading-light"_s);
    const QColor c1 = FGrid->Color1();
    const QColor c2 = FGrid->Color2();
    const QColor c3 = FGrid->Color3();
    EXPECT_EQ(c1, FGrid->palette().color(QPalette::Base));
    EXPECT_EQ(c2, FGrid->palette().color(QPalette::AlternateBase));
    EXPECT_NE(c1, c2);
    EXPECT_NE(c2, c3);
    EXPECT_NE(c1, c3);
    // Records 1 to 12: 1, 1, 2, 1, 1, 3, and again.
    const QColor expected[] = {c1, c1, c2, c1, c1, c3, c1, c1, c2, c1, c1, c3};
    for (int row = 0; row < 12; ++row)
      EXPECT_EQ(Background(image, row, 2), expected[row]) << row;
    // The shades stay in the theme's range and the texts on them read.
    for (const QColor& shade : {c1, c2, c3}) {
      if (dark)
        EXPECT_LT(shade.lightness(), 80);
      else
        EXPECT_GT(shade.lightness(), 200);
      EXPECT_GT(ContrastRatio(shade, FGrid->palette().color(QPalette::Text)), 7.0);
    }
    EXPECT_GT(InkContrast(image, CellArea(5, 2), c3), 4.5);
    EXPECT_GT(InkContrast(image, CellArea(2, 2), c2), 4.5);
  }
}

// A cell cut by the view's right edge lays its text out in the part that shows; scrolled sideways
// by the bar or the wheel, the window shows each cell as the grid draws it whole, not a cut cell's
// text moved along with a strip of the cell drawn anew beside it (a number shown twice).
TEST_F(DeverirGridDisplayTest, ScrolledSidewaysTheCutCellsShowWhatAWholeRepaintDraws)
{
  const QAbstractItemModel* model = FGrid->model();
  ASSERT_GE(model->columnCount(), 2);
  // Every column a little wider than half the view: one is always cut by the right edge.
  for (int column = 0; column < model->columnCount(); ++column)
    FGrid->setColumnWidth(column, FGrid->viewport()->width() * 3 / 5);
  // The rows below the current record's, whose frame the window and a drawing of the grid alone
  // dot unlike.
  const auto below = [&](const QImage& image) {
    const int row = FGrid->currentIndex().row() + 1;
    const int top = FGrid->rowViewportPosition(row) * image.height() / FGrid->viewport()->height();
    return image.copy(0, top, image.width(), image.height() - top).convertToFormat(QImage::Format_RGB32);
  };
  QScrollBar* sideways = FGrid->horizontalScrollBar();
  sideways->setValue(0);
  QApplication::processEvents();
  ASSERT_GT(sideways->maximum(), 0);
  QWidget* view = FGrid->viewport();
  const QPoint middle = view->rect().center();
  const std::pair<const char*, std::function<void()>> steps[] = {
    {"a step of the bar", [&] { sideways->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
    {"the bar's value", [&] { sideways->setValue(sideways->value() + 37); }},
    {"a sideways turn of the wheel", [&] {
       QWheelEvent turn(middle, view->mapToGlobal(middle), {}, {-120, 0}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
       QApplication::sendEvent(view, &turn);
     }},
    {"Shift and the wheel", [&] {
       QWheelEvent turn(middle, view->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton, Qt::ShiftModifier,
                        Qt::NoScrollPhase, false);
       QApplication::sendEvent(view, &turn);
     }},
    {"a page back", [&] { sideways->triggerAction(QAbstractSlider::SliderPageStepSub); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    const int before = sideways->value();
    step();
    QApplication::processEvents();
    ASSERT_NE(sideways->value(), before) << "nothing scrolled";
    EXPECT_EQ(below(OnScreen(view)), below(view->grab().toImage())) << "scrolled to " << sideways->value();
  }
}

TEST_F(DeverirGridDisplayTest, HostColoursAlternateRowsAndTheEditColourBlendIn)
{
  TGridColors colors;
  colors.Color1 = QColor(0xFF, 0xFF, 0xF0);
  colors.Color2 = QColor(0xE0, 0xF0, 0xFF);
  colors.EditColor = QColor(0xFF, 0x80, 0x00);
  colors.EditColorDark = QColor(0x80, 0x40, 0x00);
  colors.RowShading = grsAltRows;
  FGrid->SetColors(colors);
  ASSERT_EQ(FDataset->SetCellText(1, 3, u"edited"_s), QString());
  SetTheme(themeWindows);
  const QImage image = Shot(u"alternate-rows"_s);
  EXPECT_EQ(Background(image, 0, 2), colors.Color1);
  EXPECT_EQ(Background(image, 1, 2), colors.Color2);
  EXPECT_EQ(Background(image, 2, 2), colors.Color1);
  const QColor edited =
    ColorRefToQColor(BlendColors(QColorToColorRef(colors.Color1), QColorToColorRef(colors.EditColor), 0.4));
  EXPECT_EQ(Background(image, 3, 1), edited);
  // The dark theme takes its own edit colour.
  SetTheme(themeDark);
  const QImage darkImage = Shot(u"alternate-rows-dark"_s);
  EXPECT_EQ(Background(darkImage, 3, 1),
            ColorRefToQColor(BlendColors(QColorToColorRef(colors.Color1), QColorToColorRef(colors.EditColorDark), 0.4)));
  // A column colour of the host comes before the shading; a deleted row before both.
  SetTheme(themeWindows);
  FGrid->SetColumnColors({{3, QColor(0xC0, 0xFF, 0xC0)}});
  FDataset->DeleteRow(4);
  const QImage hosted = Shot(u"alternate-rows-hosted"_s);
  EXPECT_EQ(Background(hosted, 1, 2), QColor(0xC0, 0xFF, 0xC0));
  EXPECT_EQ(Background(hosted, 4, 2), ThemeQColor(TThemeColor::GridDeletedRow, themeWindows));
  EXPECT_EQ(Background(hosted, 1, 0), colors.Color2);
}

class DeverirGridNumbersTest : public DeverirGridDisplayTest {
protected:
  // A server's result: its text column is a wide string field.
  void SetUp() override
  {
    MakeDatabase();
    Exec("CREATE TABLE nums (id INTEGER PRIMARY KEY, big INTEGER, price REAL, word TEXT)");
    Exec("INSERT INTO nums VALUES (1, 1234567, 1234567.891, '12345'), (2, -123456, -1234.5, NULL),"
         " (3, 12, 0.25, 'x')");
    OpenTable(u"nums"_s, {16, 4}, ccPGSQL);
    ShowGrid();
  }
};

TEST_F(DeverirGridNumbersTest, NumbersShowGroupsAndPatternsAndNullsTheirText)
{
  EXPECT_EQ(Text(0, 1), u"1234567"_s);
  TGridDisplayFormats formats;
  formats.ShowThousandsSeparator = true;
  FGrid->SetDisplayFormats(formats);
  EXPECT_EQ(Text(0, 1), u"1,234,567"_s);
  EXPECT_EQ(Text(1, 1), u"-123,456"_s);
  EXPECT_EQ(Text(2, 1), u"12"_s);
  EXPECT_EQ(Text(0, 2), u"1,234,567.891"_s);
  EXPECT_EQ(Text(1, 2), u"-1,234.5"_s);
  // A text column is not a number, whatever it holds.
  EXPECT_EQ(Text(0, 3), u"12345"_s);
  // The kind's pattern, and the NULL text of the grid or none at all.
  formats.IntegerFormat = u"#,##0 pcs"_s;
  formats.FloatFormat = u"0.00"_s;
  formats.NullDisplayStr = u"<none>"_s;
  FGrid->SetDisplayFormats(formats);
  EXPECT_EQ(Text(0, 1), u"1,234,567 pcs"_s);
  EXPECT_EQ(Text(2, 2), u"0.25"_s);
  EXPECT_EQ(Text(1, 2), u"-1234.50"_s);
  EXPECT_EQ(Text(1, 3), u"<none>"_s);
  formats.ShowNull = false;
  FGrid->SetDisplayFormats(formats);
  EXPECT_EQ(Text(1, 3), QString());
  // A grid handed a new dataset keeps its formats.
  FGrid->SetDataset(nullptr);
  FGrid->SetDataset(FDataset.get());
  EXPECT_EQ(Text(0, 1), u"1,234,567 pcs"_s);
}

TEST_F(DeverirGridNumbersTest, APasswordColumnShowsOneStarACharacter)
{
  auto* field = dynamic_cast<TKestrWideStringField*>(FDataset->Field(3));
  ASSERT_NE(field, nullptr);
  field->Password = true;
  EXPECT_EQ(Text(0, 3), u"*****"_s);
  EXPECT_EQ(Text(2, 3), u"*"_s);
  // The value itself stays.
  EXPECT_EQ(FDataset->StringData(3, 0), u"12345"_s);
}

class DeverirGridCheckBoxTest : public DeverirGridDisplayTest {
protected:
  void SetUp() override { ShowFlagsGrid(); }

  // The strongest ink inside the check box in the middle of a cell: the tick's.
  double TickInk(const QImage& image, int row, TDeverirTheme theme) const
  {
    const QPoint centre = CellArea(row, 1).center();
    return InkContrast(image, QRect(centre - QPoint(4, 4), QSize(9, 9)), ThemeQColor(TThemeColor::Window, theme));
  }
};

TEST_F(DeverirGridCheckBoxTest, BooleanCellsShowACheckBoxThatSpaceTurnsOver)
{
  ASSERT_EQ(FDataset->FieldInfos().at(1).Kind, TFieldKind::Boolean);
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    const bool dark = theme == themeDark;
    SCOPED_TRACE(dark ? "dark" : "light");
    SetTheme(theme);
    const QImage before = Shot(dark ? u"checkbox-dark"_s : u"checkbox-light"_s);
    EXPECT_GT(TickInk(before, 1, theme), 3.0);
    EXPECT_LT(TickInk(before, 2, theme), 1.2);
    // NULL is no check box but its text.
    EXPECT_EQ(Text(0, 1), u"(NULL)"_s);
    EXPECT_FALSE(FGrid->model()->index(0, 1).data(Qt::CheckStateRole).isValid());
    // Space on the unchecked cell checks it, and the box shows the tick.
    FGrid->setFocus();
    FGrid->setCurrentIndex(FGrid->model()->index(2, 1));
    QTest::keyClick(FGrid.get(), Qt::Key_Space);
    FGrid->setCurrentIndex(FGrid->model()->index(0, 0));
    const QImage after = Shot(dark ? u"checkbox-toggled-dark"_s : u"checkbox-toggled-light"_s);
    EXPECT_GT(TickInk(after, 2, theme), 3.0);
    // Back again for the other theme.
    FGrid->setCurrentIndex(FGrid->model()->index(2, 1));
    QTest::keyClick(FGrid.get(), Qt::Key_Space);
    FGrid->setCurrentIndex(FGrid->model()->index(0, 0));
    EXPECT_LT(TickInk(Shot(u"checkbox-back"_s), 2, theme), 1.2);
  }
}

class DeverirGridStateImageTest : public DeverirGridDisplayTest {
protected:
  // A report's result, whose integer columns are typed fields.
  void SetUp() override
  {
    MakeDatabase();
    Exec("CREATE TABLE states (id INTEGER PRIMARY KEY, state INTEGER)");
    Exec("INSERT INTO states VALUES (1, 0), (2, 1), (3, NULL)");
    OpenTable(u"states"_s, {16, 4}, ccSQLITE);
    FDataset->Close();
    FDataset->SetForReport(true);
    FDataset->Open();
    ShowGrid();
  }
};

// The host draws a state's picture: 10 by 10, red for 1 and blue for any other, its bottom-left
// pixel magenta to show through.
TEST_F(DeverirGridStateImageTest, AMarkedIntegerCellShowsTheHostsPictureInItsMiddle)
{
  auto* field = dynamic_cast<TKestrIntegerField*>(FDataset->Field(1));
  ASSERT_NE(field, nullptr);
  field->StateImage = true;
  QList<int64_t> asked;
  FGrid->OnGetStateImage = [&](TDeverirGrid& grid, const TKestrField& cellField, int64_t row, QIODevice& stream) {
    EXPECT_EQ(&grid, FGrid.get());
    EXPECT_EQ(&cellField, field);
    asked << row;
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(cellField.AsString(row) == u"1"_s ? Qt::red : Qt::blue);
    picture.setPixelColor(0, 9, Qt::magenta);
    picture.save(&stream, "PNG");
  };
  // The grid paints on after the test (the fixture puts the theme back): it forgets the host.
  const auto forget = qScopeGuard([this] { FGrid->OnGetStateImage = {}; });
  SetTheme(themeWindows);
  const QImage image = Shot(u"state-images"_s);
  for (const auto& [row, colour] : {std::pair{0, QColor(Qt::blue)}, std::pair{1, QColor(Qt::red)}}) {
    SCOPED_TRACE(row);
    // The picture's pixels in the cell: all but its clear corner, at its own size in the middle.
    const QRect cell = CellArea(row, 1);
    QRect drawn;
    int pixels = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (image.pixelColor(x, y) == colour) {
          drawn |= QRect(x, y, 1, 1);
          ++pixels;
        }
    EXPECT_EQ(pixels, 99);
    EXPECT_EQ(drawn.size(), QSize(10, 10));
    EXPECT_LE(std::abs(drawn.center().x() - cell.center().x()), 1);
    EXPECT_LE(std::abs(drawn.center().y() - cell.center().y()), 1);
    EXPECT_EQ(image.pixelColor(drawn.bottomLeft()), Background(image, row, 1));
    // No number is written beside the picture.
    EXPECT_LT(InkContrast(image, QRect(cell.left(), cell.top(), drawn.left() - cell.left(), cell.height()),
                          Background(image, row, 1)),
              1.2);
  }
  // NULL keeps its text and asks for no picture; an unmarked integer column shows its number.
  EXPECT_FALSE(asked.contains(2));
  EXPECT_GT(InkContrast(image, CellArea(2, 1), Background(image, 2, 1)), 1.5);
  EXPECT_EQ(Text(2, 1), u"(NULL)"_s);
  EXPECT_GT(InkContrast(image, CellArea(0, 0), Background(image, 0, 0)), 3.0);
}

} // namespace

namespace {

// A one-line text cell drawn by the delegate shows what the style's item drawing shows: the same
// pixels for a text that fits, one shortened to its room, one aligned right, a selected and a
// focused cell, a wrapping cell whose text fits, in both themes; a cell the delegate leaves to the
// style (a text too long for a wrapping cell, a text of two lines) says so.
TEST(DeverirGridTextCell, DrawsWhatTheStyleDraws)
{
  QWidget host;
  host.resize(300, 100);
  const struct {
    const char* Name;
    QString Text;
    int Width, Height;
    Qt::Alignment Alignment;
    bool Selected, Focused, Wrap;
    bool Drawn;
  } cases[] = {
    {"fits", u"item 12"_s, 120, 22, Qt::AlignLeft | Qt::AlignVCenter, false, false, false, true},
    {"shortened", u"Suggested name of record 123 and more words"_s, 90, 22, Qt::AlignLeft | Qt::AlignVCenter, false,
     false, false, true},
    {"aligned right", u"1,234.50"_s, 120, 22, Qt::AlignRight | Qt::AlignVCenter, false, false, false, true},
    {"selected", u"item 12"_s, 120, 22, Qt::AlignLeft | Qt::AlignVCenter, true, false, false, true},
    {"focused", u"item 12"_s, 120, 22, Qt::AlignLeft | Qt::AlignVCenter, false, true, false, true},
    {"wrapping, fits", u"item 12"_s, 120, 22, Qt::AlignLeft | Qt::AlignVCenter, false, false, true, true},
    {"wrapping, too long", u"Suggested name of record 123 and more words"_s, 90, 22,
     Qt::AlignLeft | Qt::AlignVCenter, false, false, true, false},
    {"two lines", u"first\nsecond"_s, 120, 40, Qt::AlignLeft | Qt::AlignVCenter, false, false, false, false},
  };
  for (const bool dark : {false, true}) {
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QStyle* style = host.style();
    for (const auto& c : cases) {
      const std::string where = std::string(c.Name) + (dark ? ", dark" : ", light");
      QStyleOptionViewItem cell;
      cell.initFrom(&host);
      cell.widget = &host;
      cell.rect = QRect(0, 0, c.Width, c.Height);
      cell.text = c.Text;
      cell.features = QStyleOptionViewItem::HasDisplay;
      if (c.Wrap)
        cell.features |= QStyleOptionViewItem::WrapText;
      cell.displayAlignment = c.Alignment;
      cell.textElideMode = Qt::ElideRight;
      cell.font = host.font();
      cell.fontMetrics = QFontMetrics(cell.font);
      cell.state |= QStyle::State_Enabled | QStyle::State_Active;
      if (c.Selected)
        cell.state |= QStyle::State_Selected;
      if (c.Focused)
        cell.state |= QStyle::State_HasFocus;
      const auto canvas = [&] {
        QImage image(c.Width, c.Height, QImage::Format_ARGB32_Premultiplied);
        image.fill(cell.palette.color(QPalette::Base));
        return image;
      };
      QImage mine = canvas();
      QPainter onMine(&mine);
      const bool drawn = TDeverirGridDelegate::DrawTextCell(cell, &onMine, style);
      onMine.end();
      EXPECT_EQ(drawn, c.Drawn) << where;
      if (!drawn)
        continue;
      QImage theStyles = canvas();
      QPainter onTheStyles(&theStyles);
      style->drawControl(QStyle::CE_ItemViewItem, &cell, &onTheStyles, &host);
      onTheStyles.end();
      EXPECT_EQ(mine, theStyles) << where;
    }
  }
  ApplyLightStyle(false);
}

} // namespace
