// The themed list view, page control and check-list box while dark.
#include "ThemeFixture.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"
#include "theme/ThemedListView.h"
#include "theme/ThemedPageControl.h"

#include <QApplication>
#include <QWindow>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

namespace {

using ThemedViews = ThemeFixture;

// A three-row list on a shown dark form, built anew by each test that needs one. Form comes first
// because View is created as its child and deleted by it; Model, declared last, is destroyed
// before both.
struct TListFixture {
  QWidget Form;
  TListView* View = new TListView(&Form);
  QStandardItemModel Model{3, 2};

  TListFixture()
  {
    Form.resize(300, 200);
    View->setGeometry(0, 0, 300, 200);
    Model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kind")});
    // The model takes ownership of the items. Column 1 keeps its heading but has no items.
    for (int row = 0; row < 3; ++row)
      Model.setItem(row, 0, new QStandardItem(QStringLiteral("Row %1").arg(row)));
    View->setModel(&Model);
    View->horizontalHeader()->setSortIndicatorShown(true);
    // Called through the class because this struct is not itself a ThemeFixture. Tests using it
    // start dark and need no switch of their own.
    ThemeFixture::SwitchTo(themeDark);
    Form.show();
  }
};

TEST_F(ThemedViews, ListHeaderPaintsFlatCellsWithSeparators)
{
  TListFixture f;
  auto header = static_cast<TListViewHeader*>(f.View->horizontalHeader());
  const QImage image = Grab(*header);
  const int width = header->sectionSize(0);
  // Column 3 is left of the caption and shows the plain cell; the separator takes the section's
  // last column, width - 1.
  EXPECT_EQ(Pixel(image, 3, header->height() / 2), ColorRefToQColor(clDarkWindow));
  EXPECT_EQ(Pixel(image, width - 1, header->height() / 2), ColorRefToQColor(clDarkPressed));
}

TEST_F(ThemedViews, ListHeaderShowsTheSortCaretAtTheTopEdge)
{
  TListFixture f;
  auto header = f.View->horizontalHeader();
  header->setSortIndicator(0, Qt::AscendingOrder);
  QImage image = Grab(*header);
  // Section 0 starts at the header's left edge, so half its width is its centre.
  const int cx = header->sectionSize(0) / 2;
  EXPECT_EQ(Pixel(image, cx, 0), ColorRefToQColor(clDarkText));
  header->setSortIndicator(0, Qt::DescendingOrder);
  image = Grab(*header);
  EXPECT_NE(Pixel(image, cx, 0), ColorRefToQColor(clDarkText));
  // Ascending has ink in the centre column at row 0. Descending has none there but has it s rows
  // lower, so the two checks tell the directions apart.
  const int s = ScaleValue(header, 4);
  EXPECT_EQ(Pixel(image, cx, s), ColorRefToQColor(clDarkText));
}

TEST_F(ThemedViews, ListHeaderRemembersThePressedColumnUntilRelease)
{
  TListFixture f;
  auto header = static_cast<TListViewHeader*>(f.View->horizontalHeader());
  const QPoint second(header->sectionPosition(1) + 5, header->height() / 2);
  // Mouse events go to the viewport, since that is the widget of a scroll area that receives them.
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, second);
  // Column numbers count from 0, and -1 means that no column is held down.
  EXPECT_EQ(header->ClickedColumn(), 1);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(header->ClickedColumn(), -1);
}

TEST_F(ThemedViews, DisabledDarkListDrawsRowsInTheDisabledTextColour)
{
  TListFixture f;
  f.View->setEnabled(false);
  // The palette is read rather than pixels, because rows take their text colour from its Disabled
  // group. Base has to stay the dark window colour, so disabling changes the text but not the
  // background.
  const QPalette palette = f.View->viewport()->palette();
  EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), ColorRefToQColor(clDarkDisabledText));
  EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Base), ColorRefToQColor(clDarkWindow));
  SwitchTo(themeWindows);
  EXPECT_NE(f.View->viewport()->palette().color(QPalette::Disabled, QPalette::Text),
            ColorRefToQColor(clDarkDisabledText));
}

TEST_F(ThemedViews, PageControlDrawsFlatTabsOpenTowardsTheSelectedPage)
{
  QWidget form;
  form.resize(300, 200);
  auto pages = new TPageControl(&form);
  pages->setGeometry(0, 0, 300, 200);
  pages->addTab(new TTabSheet, QStringLiteral("General"));
  pages->addTab(new TTabSheet, QStringLiteral("Advanced"));
  SwitchTo(themeDark);
  form.show();
  const QImage image = Grab(*pages);
  const QRect bar = pages->tabBar()->geometry();
  // tabRect is in the tab bar's coordinates while the image covers the whole page control, so each
  // rectangle is moved by the bar's position.
  const QRect selected = pages->tabBar()->tabRect(0).translated(bar.topLeft());
  const QRect other = pages->tabBar()->tabRect(1).translated(bar.topLeft());
  // Three rows below the tab's top is under its edge and still above the caption.
  EXPECT_EQ(Pixel(image, selected.center().x(), selected.top() + 3), ColorRefToQColor(clDarkPanel));
  EXPECT_EQ(Pixel(image, other.center().x(), other.top() + 3), ColorRefToQColor(clDarkForm));
  EXPECT_EQ(Pixel(image, selected.left(), selected.center().y()), ColorRefToQColor(clDarkPressed));
  // The line under the tabs, with a gap under the selected one.
  EXPECT_EQ(Pixel(image, other.right() + 10, bar.bottom()), ColorRefToQColor(clDarkPressed));
  // The selected tab has to run into its page without a line between them.
  EXPECT_NE(Pixel(image, selected.center().x(), bar.bottom()), ColorRefToQColor(clDarkPressed));
}

// The theme is not switched here: the form's dark Window colour is the only sign of it, and the
// page control acts on it when shown, not when created or given a tab.
TEST_F(ThemedViews, PageControlOnADarkFormThemesItselfWhenShown)
{
  QWidget form;
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, ColorRefToQColor(clDarkForm));
  form.setPalette(palette);
  auto pages = new TPageControl(&form);
  pages->addTab(new QWidget, QStringLiteral("One"));
  EXPECT_FALSE(pages->DarkTheme());
  form.show();
  EXPECT_TRUE(pages->DarkTheme());
  const QImage image = Grab(*pages);
  const QRect tab = pages->tabBar()->tabRect(0).translated(pages->tabBar()->geometry().topLeft());
  EXPECT_EQ(Pixel(image, tab.center().x(), tab.top() + 3), ColorRefToQColor(clDarkPanel));
}

TEST_F(ThemedViews, PageControlTopOffsetMovesThePagesDown)
{
  TPageControl pages;
  auto page = new QWidget;
  pages.addTab(page, QStringLiteral("One"));
  pages.resize(200, 150);
  pages.show();
  // The page's position is measured before and after, so the test does not depend on the
  // platform's tab height: a page starting at 24 must end at 36.
  const int top = page->mapTo(&pages, QPoint()).y();
  pages.SetTopOffset(12);
  pages.show();
  // Qt posts layout requests instead of handling them at once, so they are delivered before the
  // position is read again.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(page->mapTo(&pages, QPoint()).y(), top + 12);
}

TEST_F(ThemedViews, DarkCheckListBoxDrawsTheDarkGlyph)
{
  QWidget form;
  auto list = new TCheckListBox(&form);
  list->setGeometry(0, 0, 200, 100);
  auto item = new QListWidgetItem(QStringLiteral("Orders"), list);
  item->setCheckState(Qt::Checked);
  SwitchTo(themeDark);
  form.show();
  const QImage image = Grab(*list->viewport());
  const QRect rect = list->visualItemRect(item);
  // The glyph's frame is the first pixel in the check border's colour from the left on the row's
  // middle line.
  int x = rect.left();
  // The search stops at the row's right edge, and the assertion after it then reports a missing
  // glyph instead of letting the next check read an unrelated pixel.
  while (x < rect.right() && Pixel(image, x, rect.center().y()) != ThemeQColor(TThemeColor::CheckBorder, themeDark))
    ++x;
  ASSERT_LT(x, rect.right());
  // Two columns in from the frame and five rows above the middle is a spot inside the box that the
  // tick leaves free.
  EXPECT_EQ(Pixel(image, x + 2, rect.center().y() - 5), ColorRefToQColor(clDarkWindow));
}

} // namespace

namespace {

TEST_F(ThemedViews, PageControlScrollArrowsAreFlatWhileDark)
{
  QWidget form;
  auto pages = new TPageControl(&form);
  pages->setGeometry(0, 0, 120, 100);
  // Eight long captions cannot fit in 120 pixels, so the bar has to show its scroll arrows.
  for (int i = 0; i < 8; ++i)
    pages->addTab(new QWidget, QStringLiteral("Page number %1").arg(i));
  pages->tabBar()->setUsesScrollButtons(true);
  SwitchTo(themeDark);
  form.show();
  QToolButton* arrow = nullptr;
  // The bar holds a button for each direction, so the visible right one is picked by its arrow
  // type.
  for (QToolButton* button : pages->tabBar()->findChildren<QToolButton*>())
    if (button->isVisible() && button->arrowType() == Qt::RightArrow)
      arrow = button;
  ASSERT_NE(arrow, nullptr);
  QImage image = Grab(*arrow);
  EXPECT_EQ(Pixel(image, 1, 1), ColorRefToQColor(clDarkPanel));
  // Pressed by code, with no mouse event, so the tabs do not scroll between the two grabs.
  arrow->setDown(true);
  image = Grab(*arrow);
  EXPECT_EQ(Pixel(image, 1, 1), ColorRefToQColor(clDarkForm));
  // The arrow's middle column in the active text colour.
  const int x0 = (arrow->width() - 3) / 2;
  EXPECT_EQ(Pixel(image, x0, arrow->height() / 2), ColorRefToQColor(clDarkText));
}

} // namespace

namespace {

// The form is never shown, so this test compares palettes only. Light colours are checked against
// the application's palette, not against fixed values, as they depend on the platform.
TEST_F(ThemedViews, PagesGoBackToTheApplicationPaletteWhenLight)
{
  QWidget form;
  auto pages = new TPageControl(&form);
  auto panel = new TPanel;
  pages->addTab(panel, QStringLiteral("One"));
  SwitchTo(themeDark);
  // Showing a form would polish it and its children; here that has to be asked for before the
  // palettes are read.
  form.ensurePolished();
  EXPECT_EQ(panel->palette().color(QPalette::Window), ColorRefToQColor(clDarkPanel));
  SwitchTo(themeWindows);
  EXPECT_EQ(pages->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
  EXPECT_EQ(panel->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

} // namespace

namespace {

TEST_F(ThemedViews, ListHeaderCellUnderTheMouseShowsHoverThenClickColour)
{
  TListFixture f;
  auto header = static_cast<TListViewHeader*>(f.View->horizontalHeader());
  const QPoint second(header->sectionPosition(1) + 5, header->height() / 2);
  // The mouse leaves for a place off every screen at the end: a window a later test opens under
  // it would take a mouse move from it and find a row hot.
  const auto leave = qScopeGuard([window = header->window()->windowHandle()] {
    // mouseMove expects a position within the window, hence the conversion from the global point.
    // The guard is declared after the fixture, so it runs while the window still exists, and it
    // also runs when the test is skipped.
    QTest::mouseMove(window, window->mapFromGlobal(QPoint(-10000, -10000)));
  });
  QCursor::setPos(header->mapToGlobal(second));
  if (QCursor::pos() != header->mapToGlobal(second))
    GTEST_SKIP() << "the platform does not move the cursor";
  // Set by hand because the test does not wait for an enter event after moving the cursor.
  header->setAttribute(Qt::WA_UnderMouse);
  EXPECT_EQ(header->HotColumn(), 1);
  QImage image = Grab(*header);
  EXPECT_EQ(Pixel(image, second.x(), 2), ColorRefToQColor(clDarkPressed));
  // Column 0 must stay plain, which proves that only the cell under the mouse changes.
  EXPECT_EQ(Pixel(image, 3, 2), ColorRefToQColor(clDarkWindow));
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, second);
  image = Grab(*header);
  // The cursor has not moved, so this also shows that the pressed colour wins over the hover
  // colour.
  EXPECT_EQ(Pixel(image, second.x(), 2), ColorRefToQColor(clDarkButtonFace));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, second);
}

} // namespace
