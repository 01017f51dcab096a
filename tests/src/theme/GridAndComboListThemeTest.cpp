// Grids take their line and title-cell colours from their own colour (a dark grid derives them,
// in either theme), title cells light up by the mouse and the grid's focus; a dark combo list has
// a one-pixel frame of its own and its wheel moves one item per message.
#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

QColor GridRgb(TColor color) { return ColorRefToQColor(color); }

// A small grid of 3 by 3 cells in a window with a line edit that can take the focus from it.
class GridTheme : public ThemeFixture {
protected:
  void SetUp() override
  {
    FModel.setRowCount(3);
    FModel.setColumnCount(3);
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        FModel.setItem(row, column, new QStandardItem());
    auto* layout = new QVBoxLayout(&FWindow);
    FGrid = new QTableView(&FWindow);
    FGrid->setModel(&FModel);
    FEdit = new QLineEdit(&FWindow);
    layout->addWidget(FGrid);
    layout->addWidget(FEdit);
    FWindow.resize(400, 300);
  }

  void SetGridColor(TColor color)
  {
    QPalette palette = FGrid->palette();
    palette.setColor(QPalette::Base, GridRgb(color));
    FGrid->setPalette(palette);
  }

  void Focus(QWidget* widget)
  {
    FWindow.show();
    QApplication::setActiveWindow(&FWindow);
    widget->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }, 20000));
  }

  // A title cell of the grid as the style draws it with the state.
  QImage TitleCell(QStyle::State state) const
  {
    QStyleOptionHeader option;
    option.initFrom(FGrid->horizontalHeader());
    option.rect = QRect(0, 0, 60, 20);
    option.state |= state;
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    FGrid->style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, FGrid->horizontalHeader());
    return image;
  }

  QWidget FWindow;
  QStandardItemModel FModel;
  QTableView* FGrid = nullptr;
  QLineEdit* FEdit = nullptr;
};

// Lines a step lighter than the grid, title and indicator cells another step with their own
// lines yet lighter: $282828 gives $404040, $484848 and $606060; in the light theme too, as the
// grid's own colour decides.
TEST_F(GridTheme, ADarkGridDerivesItsLinesAndTitleCellsFromItsColour)
{
  for (const TDeverirTheme theme : {themeDark, themeWindows}) {
    SCOPED_TRACE(theme == themeDark ? "dark theme" : "light theme");
    SwitchTo(theme);
    SetGridColor(0x282828);
    FWindow.show();
    const QImage image = Grab(FWindow);
    const QRect cell = FGrid->visualRect(FModel.index(0, 0));
    const QPoint viewport = FGrid->viewport()->mapTo(&FWindow, QPoint(0, 0));
    // The vertical line right of the first cell, half-way down it.
    EXPECT_EQ(Pixel(image, viewport.x() + cell.right() + 1, viewport.y() + cell.center().y()), GridRgb(0x404040));
    const QHeaderView* titles = FGrid->horizontalHeader();
    const QPoint title = titles->mapTo(&FWindow, QPoint(titles->sectionViewportPosition(1) + 10, titles->height() / 2));
    EXPECT_EQ(Pixel(image, title.x(), title.y()), GridRgb(0x484848));
    EXPECT_EQ(Pixel(image, title.x(), titles->mapTo(&FWindow, QPoint(0, titles->height() - 1)).y()), GridRgb(0x606060));
    const QHeaderView* indicator = FGrid->verticalHeader();
    const QPoint row = indicator->mapTo(&FWindow, QPoint(indicator->width() / 2, indicator->sectionViewportPosition(1) + 4));
    EXPECT_EQ(Pixel(image, row.x(), row.y()), GridRgb(0x484848));
  }
}

// $404040 is not dark: the grid keeps the platform style's lines and titles.
TEST_F(GridTheme, AGridOfTheFormColourIsNotDark)
{
  SwitchTo(themeDark);
  SetGridColor(0x404040);
  FWindow.show();
  const QImage image = Grab(FWindow);
  const QRect cell = FGrid->visualRect(FModel.index(0, 0));
  const QPoint viewport = FGrid->viewport()->mapTo(&FWindow, QPoint(0, 0));
  EXPECT_NE(Pixel(image, viewport.x() + cell.right() + 1, viewport.y() + cell.center().y()), GridRgb(0x585858));
  const QHeaderView* titles = FGrid->horizontalHeader();
  const QPoint title = titles->mapTo(&FWindow, QPoint(titles->sectionViewportPosition(1) + 10, titles->height() / 2));
  EXPECT_NE(Pixel(image, title.x(), title.y()), GridRgb(0x606060));
}

struct TTitleCellCase {
  std::string Name;
  TColor GridColor;
  bool GridFocused;
  QStyle::State State;
  // The colour of the cell's middle; invalid: whatever the platform style draws, but not the flat
  // hot colour.
  QColor Middle;
};

class TitleCellCase : public GridTheme, public testing::WithParamInterface<TTitleCellCase> {};

// A dark grid's hot title cell is blue-grey while the grid has the focus and grey otherwise,
// pressed or not; a light grid's is flat only while the grid has no focus.
TEST_P(TitleCellCase, FillsTheCellByMouseAndFocus)
{
  const TTitleCellCase& c = GetParam();
  SetGridColor(c.GridColor);
  Focus(c.GridFocused ? static_cast<QWidget*>(FGrid) : FEdit);
  const QColor middle = Pixel(TitleCell(c.State), 30, 10);
  if (c.Middle.isValid())
    EXPECT_EQ(middle, c.Middle);
  else
    EXPECT_NE(middle, GridRgb(0xDDDDDD));
}

INSTANTIATE_TEST_SUITE_P(
  States, TitleCellCase,
  testing::Values(
    TTitleCellCase{"DarkHotFocused", 0x282828, true, QStyle::State_MouseOver, GridRgb(0x62543F)},
    TTitleCellCase{"DarkHotUnfocused", 0x282828, false, QStyle::State_MouseOver, GridRgb(0x606060)},
    TTitleCellCase{"DarkPressedOnly", 0x282828, false, QStyle::State_Sunken, GridRgb(0x484848)},
    TTitleCellCase{"DarkPlain", 0x202020, true, QStyle::State_None, GridRgb(0x404040)},
    TTitleCellCase{"LightHotUnfocused", 0xFFFFFF, false, QStyle::State_MouseOver, GridRgb(0xDDDDDD)},
    TTitleCellCase{"LightPressedUnfocused", 0xFFFFFF, false, QStyle::State_Sunken, GridRgb(0xDDDDDD)},
    TTitleCellCase{"LightHotFocused", 0xFFFFFF, true, QStyle::State_MouseOver, QColor()},
    TTitleCellCase{"LightPlainUnfocused", 0xFFFFFF, false, QStyle::State_None, QColor()}),
  [](const auto& info) { return info.param.Name; });

class ComboListTheme : public ThemeFixture {
protected:
  void SetUp() override
  {
    for (int item = 0; item < 40; ++item)
      FCombo.addItem(u"Item %1"_s.arg(item));
    FCombo.setMaxVisibleItems(10);
    FCombo.resize(200, 24);
  }

  void OpenList()
  {
    FCombo.show();
    FCombo.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FCombo.view()->isVisible(); }, 20000));
  }

  void Wheel(int delta)
  {
    QWidget* viewport = FCombo.view()->viewport();
    const QPointF at(10, 10);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }

  QComboBox FCombo;
};

// The dark list window: a one-pixel frame in the border colour around the list's own colour.
TEST_F(ComboListTheme, TheDarkListHasAOnePixelFrameAroundTheListColour)
{
  SwitchTo(themeDark);
  OpenList();
  QWidget* list = FCombo.view()->window();
  const QImage image = Grab(*list);
  const int middle = image.height() / 2;
  EXPECT_EQ(Pixel(image, 0, middle), ThemeQColor(TThemeColor::Border, themeDark));
  EXPECT_EQ(Pixel(image, image.width() - 1, middle), ThemeQColor(TThemeColor::Border, themeDark));
  EXPECT_EQ(Pixel(image, 1, image.height() - 4), ThemeQColor(TThemeColor::Window, themeDark));
  FCombo.hidePopup();
  SwitchTo(themeWindows);
  OpenList();
  const QImage light = Grab(*FCombo.view()->window());
  EXPECT_NE(Pixel(light, 1, light.height() - 4), ThemeQColor(TThemeColor::Window, themeDark));
}

// However far the wheel turns in one message, the dark list moves by one item.
TEST_F(ComboListTheme, TheDarkListsWheelMovesOneItemPerMessage)
{
  SwitchTo(themeDark);
  OpenList();
  QScrollBar* bar = FCombo.view()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 3);
  bar->setValue(0);
  Wheel(-360);
  EXPECT_EQ(bar->value(), 1);
  Wheel(-120);
  EXPECT_EQ(bar->value(), 2);
  Wheel(120);
  EXPECT_EQ(bar->value(), 1);
  Wheel(0);
  EXPECT_EQ(bar->value(), 1);
}

} // namespace
