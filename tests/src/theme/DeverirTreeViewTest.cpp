// The program's tree view: the message of an empty or fully hidden tree, children asked for when a
// row is first opened, a tree that refuses the focus, hidden expand buttons of first-level rows
// and the overlay of locked check boxes, the empty band above the first row.
#include "ThemeFixture.h"
#include "theme/DeverirTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// A row marked lazy says it has children before any are loaded.
constexpr int LazyRole = Qt::UserRole + 1;

class TLazyModel : public QStandardItemModel {
public:
  bool hasChildren(const QModelIndex& parent) const override
  {
    return parent.data(LazyRole).toBool() || QStandardItemModel::hasChildren(parent);
  }
};

// True when some pixel of the area has the colour.
bool TreeAreaShows(const QImage& image, const QRect& area, const QColor& color)
{
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (image.pixelColor(x, y).toRgb() == color)
        return true;
  return false;
}

class DeverirTree : public ThemeFixture {
protected:
  void SetUp() override
  {
    auto* layout = new QVBoxLayout(&FWindow);
    FEdit = new QLineEdit(&FWindow);
    FTree = new TDeverirTreeView(&FWindow);
    FTree->setModel(&FModel);
    FTree->header()->hide();
    layout->addWidget(FEdit);
    layout->addWidget(FTree);
    FWindow.resize(300, 300);
  }

  QStandardItem* AddRow(const QString& text, QStandardItem* parent = nullptr)
  {
    auto* item = new QStandardItem(text);
    (parent ? parent : FModel.invisibleRootItem())->appendRow(item);
    return item;
  }

  // The middle of a row's expand button, in the viewport.
  QPoint ButtonOf(const QStandardItem* item) const
  {
    const QRect cell = FTree->visualRect(item->index());
    return QPoint(cell.left() - FTree->indentation() / 2, cell.center().y());
  }

  void Show()
  {
    FWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
  }

  QImage GrabViewport() const { return FTree->viewport()->grab().toImage().scaled(FTree->viewport()->size()); }

  QWidget FWindow;
  TLazyModel FModel;
  QLineEdit* FEdit = nullptr;
  TDeverirTreeView* FTree = nullptr;
};

// No rows: the empty-list message; every row hidden: the other one; a row shown: none.
TEST_F(DeverirTree, ShowsTheMessageThatFitsItsRows)
{
  FTree->SetEmptyListMessage(u"No objects"_s);
  FTree->SetNoNodeVisibleMessage(u"Nothing matches"_s);
  EXPECT_EQ(FTree->ShownEmptyMessage(), u"No objects"_s);
  AddRow(u"first"_s);
  AddRow(u"second"_s);
  EXPECT_EQ(FTree->ShownEmptyMessage(), QString());
  FTree->setRowHidden(0, {}, true);
  EXPECT_EQ(FTree->ShownEmptyMessage(), QString());
  FTree->setRowHidden(1, {}, true);
  EXPECT_EQ(FTree->ShownEmptyMessage(), u"Nothing matches"_s);
  FModel.removeRows(0, 2);
  EXPECT_EQ(FTree->ShownEmptyMessage(), u"No objects"_s);
}

// Left-aligned the message starts at the top left, inset by 3 and 2 pixels, in the message's
// colour; centred it sits in the middle and leaves the top left empty.
TEST_F(DeverirTree, DrawsTheMessageInItsFontWhereItsAlignmentSays)
{
  const QColor red(255, 0, 0);
  FTree->SetEmptyListMessage(u"WWWW"_s);
  FTree->SetEmptyMessageFontColor(red);
  FTree->SetEmptyMessageFontSize(14);
  Show();
  QImage image = GrabViewport();
  EXPECT_TRUE(TreeAreaShows(image, QRect(3, 2, 60, 30), red));
  EXPECT_FALSE(TreeAreaShows(image, QRect(0, 0, 3, image.height()), red));
  FTree->SetEmptyMessageAlignCenter(true);
  image = GrabViewport();
  EXPECT_FALSE(TreeAreaShows(image, QRect(0, 0, 60, 30), red));
  EXPECT_TRUE(TreeAreaShows(image, QRect(0, image.height() / 2 - 4, image.width(), 8), red));
  FTree->SetEmptyMessageFontColor(QColor());
  image = GrabViewport();
  EXPECT_FALSE(TreeAreaShows(image, image.rect(), red));
}

// A press on the button of a row that has children but none loaded asks for them first, once;
// the row then shows them. A row whose children are there is not asked for.
TEST_F(DeverirTree, AsksForChildrenWhenARowIsFirstOpened)
{
  QStandardItem* lazy = AddRow(u"lazy"_s);
  lazy->setData(true, LazyRole);
  QStandardItem* loaded = AddRow(u"loaded"_s);
  AddRow(u"child"_s, loaded);
  QList<QString> asked;
  FTree->GetChildItems = [&](const QModelIndex& node) {
    asked << node.data().toString();
    AddRow(u"added"_s, FModel.itemFromIndex(node));
  };
  Show();
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, ButtonOf(lazy));
  EXPECT_EQ(asked, QList<QString>{u"lazy"_s});
  EXPECT_TRUE(FTree->isExpanded(lazy->index()));
  EXPECT_EQ(lazy->rowCount(), 1);
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, ButtonOf(lazy));
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, ButtonOf(lazy));
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, ButtonOf(loaded));
  EXPECT_EQ(asked, QList<QString>{u"lazy"_s});
  EXPECT_TRUE(FTree->isExpanded(loaded->index()));
}

// A tree that refuses the focus leaves it where it was when clicked; allowed again, it takes it.
TEST_F(DeverirTree, RefusesTheFocusWhileNotAllowed)
{
  AddRow(u"first"_s);
  Show();
  QApplication::setActiveWindow(&FWindow);
  FEdit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FEdit->hasFocus(); }, 20000));
  FTree->SetAllowFocus(false);
  const QPoint row = FTree->visualRect(FModel.index(0, 0)).center();
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, row);
  EXPECT_TRUE(FEdit->hasFocus());
  FTree->SetAllowFocus(true);
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, row);
  EXPECT_TRUE(FTree->hasFocus());
}

struct TExpandButtonCase {
  std::string Name;
  bool HideAll;
  bool HideSingle;
  int FirstLevelRows;
  bool FirstLevelShows;
};

class ExpandButtonCase : public DeverirTree, public testing::WithParamInterface<TExpandButtonCase> {};

// Which first-level rows show their expand button; deeper rows always do. A press where a hidden
// button would be opens nothing.
TEST_P(ExpandButtonCase, ShowsFirstLevelButtonsAsTheSwitchesSay)
{
  const TExpandButtonCase& c = GetParam();
  QStandardItem* first = AddRow(u"first"_s);
  QStandardItem* child = AddRow(u"child"_s, first);
  AddRow(u"grandchild"_s, child);
  for (int row = 1; row < c.FirstLevelRows; ++row)
    AddRow(u"sibling"_s);
  FTree->HideExpandButtonForFirstLevelNode = c.HideAll;
  FTree->HideExpandButtonForFirstLevelNodeWithoutSiblings = c.HideSingle;
  EXPECT_EQ(FTree->ShowsExpandButton(first->index()), c.FirstLevelShows);
  EXPECT_TRUE(FTree->ShowsExpandButton(child->index()));
  Show();
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, ButtonOf(first));
  EXPECT_EQ(FTree->isExpanded(first->index()), c.FirstLevelShows);
}

INSTANTIATE_TEST_SUITE_P(Switches, ExpandButtonCase,
                         testing::Values(TExpandButtonCase{"NoneHidden", false, false, 1, true},
                                         TExpandButtonCase{"AllHidden", true, false, 2, false},
                                         TExpandButtonCase{"SingleHidden", false, true, 1, false},
                                         TExpandButtonCase{"SingleRuleKeepsSiblings", false, true, 2, true},
                                         TExpandButtonCase{"BothWithSiblings", true, true, 2, false}),
                         [](const auto& info) { return info.param.Name; });

// A locked check box shows the overlay picture over it; an unlocked one does not.
TEST_F(DeverirTree, DrawsTheOverlayOverLockedCheckBoxesOnly)
{
  const QColor red(255, 0, 0);
  QPixmap overlay(8, 8);
  overlay.fill(red);
  QStandardItem* locked = AddRow(u"locked"_s);
  QStandardItem* free = AddRow(u"free"_s);
  for (QStandardItem* item : {locked, free}) {
    item->setCheckable(true);
    item->setCheckState(Qt::Checked);
  }
  FTree->CheckOverlay = overlay;
  FTree->IsCheckLocked = [&](const QModelIndex& cell) { return cell == locked->index(); };
  Show();
  const QImage image = GrabViewport();
  EXPECT_TRUE(TreeAreaShows(image, FTree->visualRect(locked->index()), red));
  EXPECT_FALSE(TreeAreaShows(image, FTree->visualRect(free->index()), red));
}

struct TTopSpaceCase {
  std::string Name;
  int Rows;
  int Band; // pixels; a negative value: that much more than the viewport's height
};

class TopSpaceCase : public DeverirTree, public testing::WithParamInterface<TTopSpaceCase> {};

// Scrolled to the end the last row sits fully in view at the bottom (or, when rows and band fit,
// the band stays whole); scrolled back the first row sits below the band. The range covers rows
// and band exactly, also when the rows alone would fit the viewport.
TEST_P(TopSpaceCase, KeepsEveryRowReachable)
{
  const TTopSpaceCase& c = GetParam();
  for (int row = 0; row < c.Rows; ++row)
    AddRow(QString::number(row));
  // Rows end flush with the bottom under per-pixel scrolling, which the band needs anyway.
  FTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  Show();
  const int height = FTree->viewport()->height();
  const int band = c.Band >= 0 ? c.Band : height - c.Band;
  FTree->SetTopSpace(band);
  const QModelIndex first = FModel.index(0, 0);
  const QModelIndex last = FModel.index(c.Rows - 1, 0);
  const int rowsHeight = FTree->visualRect(last).bottom() + 1 - FTree->visualRect(first).top();
  EXPECT_EQ(FTree->visualRect(first).top(), band);
  FTree->scrollTo(last);
  // Qt's own scrolling into view may leave the row's last pixel line just below the viewport.
  EXPECT_GE(FTree->visualRect(last).top(), 0);
  EXPECT_LE(FTree->visualRect(last).bottom(), height);
  FTree->scrollToBottom();
  if (band + rowsHeight > height)
    EXPECT_EQ(FTree->visualRect(last).bottom(), height - 1);
  else
    EXPECT_EQ(FTree->visualRect(first).top(), band);
  FTree->scrollToTop();
  EXPECT_EQ(FTree->visualRect(first).top(), band);
}

INSTANTIATE_TEST_SUITE_P(Bands, TopSpaceCase,
                         testing::Values(TTopSpaceCase{"ManyRowsNoBand", 40, 0},
                                         TTopSpaceCase{"ManyRowsThinBand", 40, 8},
                                         TTopSpaceCase{"ManyRowsBandTallerThanRows", 40, 60},
                                         TTopSpaceCase{"FewRowsNoBand", 3, 0},
                                         TTopSpaceCase{"FewRowsThatFitWithTheBand", 3, 30},
                                         TTopSpaceCase{"FewRowsPushedOutByTheBand", 3, -20}),
                         [](const auto& info) { return info.param.Name; });

// The band shows plain in the tree's colour above the selected first row, holds no row for a click or
// a hit test, and stays shown when a row opens or the tree is resized while at the top.
TEST_F(DeverirTree, ShowsTheBandAboveTheFirstRow)
{
  constexpr int Band = 24;
  QStandardItem* parent = AddRow(u"parent"_s);
  for (int row = 0; row < 30; ++row)
    AddRow(QString::number(row), row < 5 ? parent : nullptr);
  FTree->SetTopSpace(Band);
  Show();
  FTree->setCurrentIndex(parent->index());
  const QColor base = FTree->viewport()->palette().color(FTree->viewport()->backgroundRole()).toRgb();
  // Whether every pixel of the area has the tree's colour.
  const auto plain = [&](const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.pixelColor(x, y).toRgb() != base)
          return false;
    return true;
  };
  QImage image = GrabViewport();
  EXPECT_TRUE(plain(image, QRect(0, 0, image.width(), Band)));
  EXPECT_FALSE(plain(image, FTree->visualRect(parent->index())));
  EXPECT_EQ(FTree->visualRect(parent->index()).top(), Band);

  const int x = FTree->visualRect(parent->index()).center().x();
  EXPECT_FALSE(FTree->indexAt(QPoint(x, Band - 1)).isValid());
  EXPECT_EQ(FTree->indexAt(QPoint(x, Band)), parent->index());
  FTree->clearSelection();
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, QPoint(x, Band / 2));
  EXPECT_TRUE(FTree->selectionModel()->selectedIndexes().isEmpty());

  FTree->expand(parent->index());
  const int height = FTree->viewport()->height();
  FWindow.resize(320, 240);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FTree->viewport()->height() != height; }, 20000));
  EXPECT_EQ(FTree->verticalScrollBar()->value(), -Band);
  EXPECT_EQ(FTree->visualRect(parent->index()).top(), Band);
  image = GrabViewport();
  EXPECT_TRUE(plain(image, QRect(0, 0, image.width(), Band)));
}

} // namespace
