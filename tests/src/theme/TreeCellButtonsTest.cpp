// The buttons at the right end of tree rows: the custom button shows on the hot row only (or on
// every row that asks for it), in the cells allowed, with its hot and held-down pictures; a left
// press calls the host once, other buttons nothing; the filter button shows hidden children;
// the tooltip is the button's own and none while the tree filters.
#include "theme/TreeCellButtons.h"

#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

class TreeCellButtonsTest : public ThemeFixture {
protected:
  void SetUp() override
  {
    ThemeFixture::SetUp();
    for (const QString& text : {u"alpha"_s, u"beta"_s, u"gamma"_s}) {
      auto* item = new QStandardItem(text);
      item->appendRow(new QStandardItem(text + u" child"_s));
      FModel.appendRow(item);
    }
    FTree.setModel(&FModel);
    FTree.setHeaderHidden(true);
    FTree.resize(300, 200);
    FButtons = new TTreeCellButtons(&FTree);
    FButtons->OnCustomButtonShow = [this](const QModelIndex& node) { return FWithButton.contains(node.row()); };
    FButtons->OnCustomButtonObtainIcon = [this](const QModelIndex&, bool hot, bool down) {
      FAsked.push_back({hot, down});
      QPixmap picture(ScaleValue(&FTree, 16), ScaleValue(&FTree, 16));
      picture.fill(down ? Qt::green : hot ? Qt::red : Qt::blue);
      return picture;
    };
    FTree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FTree));
  }

  QWidget* Viewport() { return FTree.viewport(); }
  QPoint RowPoint(int row, int x) { return {x, FTree.visualRect(FModel.index(row, 0)).center().y()}; }
  // The middle of the custom button's default place on the row.
  QPoint ButtonPoint(int row)
  {
    return RowPoint(row, Viewport()->width() - ScaleValue(&FTree, 2) - ScaleValue(&FTree, 16) / 2);
  }

  void Mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::NoButton)
  {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), Viewport()->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &event);
  }

  QColor PixelAt(const QPoint& pos)
  {
    const QImage picture = Viewport()->grab().toImage();
    return picture.pixelColor(pos * picture.devicePixelRatio());
  }

  QStandardItemModel FModel;
  QTreeView FTree;
  TTreeCellButtons* FButtons = nullptr;
  QList<int> FWithButton{0, 1};
  struct TAsk {
    bool Hot;
    bool Down;
  };
  std::vector<TAsk> FAsked;
};

TEST_F(TreeCellButtonsTest, TheCustomButtonFollowsTheHotRowAndShowsItsStates)
{
  // No row is hot yet: no button anywhere.
  EXPECT_NE(PixelAt(ButtonPoint(0)), QColor(Qt::blue));
  Mouse(QEvent::MouseMove, RowPoint(0, 20));
  EXPECT_EQ(FButtons->HotNode(), FModel.index(0, 0));
  EXPECT_EQ(PixelAt(ButtonPoint(0)), QColor(Qt::blue));
  EXPECT_NE(PixelAt(ButtonPoint(1)), QColor(Qt::blue));

  // On the button itself it looks hot; on a row without a button nothing shows.
  Mouse(QEvent::MouseMove, ButtonPoint(1));
  EXPECT_TRUE(FButtons->HotCustomButtonHit());
  EXPECT_EQ(PixelAt(ButtonPoint(1)), QColor(Qt::red));
  EXPECT_NE(PixelAt(ButtonPoint(0)), QColor(Qt::blue));
  Mouse(QEvent::MouseMove, ButtonPoint(2));
  EXPECT_FALSE(FButtons->HotCustomButtonHit());
  EXPECT_NE(PixelAt(ButtonPoint(2)), QColor(Qt::blue));
  EXPECT_NE(PixelAt(ButtonPoint(2)), QColor(Qt::red));

  // Every row that asks for one shows it once hot-only is off.
  FButtons->OnlyHotNodeShowCustomButton = false;
  EXPECT_EQ(PixelAt(ButtonPoint(0)), QColor(Qt::blue));
  EXPECT_EQ(PixelAt(ButtonPoint(1)), QColor(Qt::blue));
}

TEST_F(TreeCellButtonsTest, ALeftPressCallsTheHostOnceAndHoldsTheButtonDownUntilRelease)
{
  QSignalSpy clicks(FButtons, &TTreeCellButtons::CustomButtonClick);
  Mouse(QEvent::MouseMove, ButtonPoint(1));
  for (const Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
    Mouse(QEvent::MouseButtonPress, ButtonPoint(1), other);
    Mouse(QEvent::MouseButtonRelease, ButtonPoint(1), other);
  }
  EXPECT_EQ(clicks.count(), 0);

  Mouse(QEvent::MouseButtonPress, ButtonPoint(1), Qt::LeftButton);
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).value<QModelIndex>(), FModel.index(1, 0));
  EXPECT_EQ(FButtons->CustomButtonHitNode(), FModel.index(1, 0));
  FAsked.clear();
  EXPECT_EQ(PixelAt(ButtonPoint(1)), QColor(Qt::green));
  ASSERT_FALSE(FAsked.empty());
  EXPECT_TRUE(FAsked.back().Down);

  Mouse(QEvent::MouseButtonRelease, ButtonPoint(1), Qt::LeftButton);
  EXPECT_FALSE(FButtons->CustomButtonHitNode().isValid());
  EXPECT_EQ(PixelAt(ButtonPoint(1)), QColor(Qt::red));

  // A press beside the button is the row's, not the button's.
  Mouse(QEvent::MouseButtonPress, RowPoint(1, 30), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);

  // A node that the click removes is not held afterwards.
  QObject::connect(FButtons, &TTreeCellButtons::CustomButtonClick, &FModel,
                   [this](const QModelIndex& node) { FModel.removeRow(node.row()); });
  Mouse(QEvent::MouseMove, ButtonPoint(0));
  Mouse(QEvent::MouseButtonPress, ButtonPoint(0), Qt::LeftButton);
  EXPECT_FALSE(FButtons->CustomButtonHitNode().isValid());
}

TEST_F(TreeCellButtonsTest, TheTextStopsBeforeTheButtonAndTheHostMayMoveIt)
{
  FButtons->OnCustomButtonAdjustPosition = [](const QModelIndex&, const QRect&, int& x, int& y) {
    x -= 40;
    y = 0;
  };
  Mouse(QEvent::MouseMove, RowPoint(0, 20));
  QStyleOptionViewItem option;
  option.rect = FTree.visualRect(FModel.index(0, 0));
  const TTreeCellButtons::TCellLayout layout = FButtons->Layout(option, FModel.index(0, 0));
  const int defaultX = Viewport()->width() - ScaleValue(&FTree, 18);
  EXPECT_EQ(layout.CustomX, defaultX - 40);
  EXPECT_EQ(layout.Content.right(), defaultX - 41);
  EXPECT_TRUE(FButtons->HitTest(RowPoint(0, defaultX - 40 + 4)).testFlag(TTreeCellButtons::hiOnCustomButton));
  EXPECT_FALSE(FButtons->HitTest(RowPoint(0, defaultX + 4)).testFlag(TTreeCellButtons::hiOnCustomButton));

  // A picture-less button keeps its place.
  FButtons->OnCustomButtonObtainIcon = [](const QModelIndex&, bool, bool) { return QPixmap(); };
  EXPECT_EQ(FButtons->Layout(option, FModel.index(0, 0)).Content.right(), defaultX - 41);
}

TEST_F(TreeCellButtonsTest, ButtonColumnsCountATreeWithoutHeaderAsHavingNone)
{
  QStyleOptionViewItem option;
  option.rect = FTree.visualRect(FModel.index(0, 0));
  const struct {
    QStringList Columns;
    bool HeaderHidden;
    bool Shows;
  } cases[] = {
    {{u"0"_s}, true, false},
    {{u"-1"_s}, true, true},
    {{u"0"_s}, false, true},
    {{u"-1"_s}, false, false},
  };
  for (const auto& c : cases) {
    FButtons->CustomButtonColumn = c.Columns;
    FTree.setHeaderHidden(c.HeaderHidden);
    Mouse(QEvent::MouseMove, RowPoint(0, 20));
    EXPECT_EQ(FButtons->Layout(option, FModel.index(0, 0)).CustomX >= 0, c.Shows)
      << c.Columns.join(u',').toStdString() << " header hidden " << c.HeaderHidden;
  }
}

TEST_F(TreeCellButtonsTest, TheFilterButtonShowsHiddenChildrenOfAnyRow)
{
  FButtons->ShowFilterButton = true;
  FTree.setRowHidden(0, FModel.index(2, 0), true);
  QSignalSpy shown(FButtons, &TTreeCellButtons::FilterButtonClick);
  const QPoint end = RowPoint(2, Viewport()->width() - ScaleValue(&FTree, 10));
  // Hot, the row shows the grey "Show" face.
  Mouse(QEvent::MouseMove, end);
  EXPECT_EQ(PixelAt(RowPoint(2, Viewport()->width() - 2)), QColor(0xAA, 0xAA, 0xAA));

  // Not hot, a left press at the row's end still shows the children.
  Mouse(QEvent::Leave, {});
  Mouse(QEvent::MouseButtonPress, end, Qt::LeftButton);
  ASSERT_EQ(shown.count(), 1);
  EXPECT_FALSE(FTree.isRowHidden(0, FModel.index(2, 0)));
  EXPECT_TRUE(FTree.isExpanded(FModel.index(2, 0)));
  EXPECT_FALSE(FButtons->HasInvisibleChildren(FModel.index(2, 0)));
}

TEST_F(TreeCellButtonsTest, TheTooltipIsTheButtonsAndNoneWhileFiltering)
{
  FButtons->OnCustomButtonObtainHint = [](const QModelIndex& node) {
    return node.row() == 0 ? u"Open a preview"_s : QString();
  };
  // A tooltip shown before stays when the tree shows none of its own.
  auto help = [this](const QPoint& pos) {
    QToolTip::showText(Viewport()->mapToGlobal(QPoint(0, 0)), u"before"_s, Viewport());
    QHelpEvent event(QEvent::ToolTip, pos, Viewport()->mapToGlobal(pos));
    QApplication::sendEvent(Viewport(), &event);
    return QToolTip::text();
  };
  EXPECT_EQ(help(ButtonPoint(0)), u"Open a preview"_s);
  EXPECT_EQ(help(ButtonPoint(1)), u"before"_s);
  FButtons->Filtering = true;
  EXPECT_EQ(help(ButtonPoint(0)), u"before"_s);
}

} // namespace
