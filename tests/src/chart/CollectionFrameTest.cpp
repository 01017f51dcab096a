// The collection frame: alone, over a small host of lists (rebuilds, the chip pool, the
// remembered selection and scroll position, placeholders and messages, the host events), and as
// the chart designer's metric shelves over the sample workspace through the core-library
// stand-in (each shelf lists its fields, the frame's events reach the tab, and changes made in
// the engine redraw the shelves with the selection kept).
#include "chart/CollectionFrame.h"
#include "chart/CollectionFrameMetricHost.h"
#include "chart/ChartsFieldTree.h"

#include "chart/ChartsChartDesign.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "startup/EngineCallbacks.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "services/EngineChartsFormService.h"

#include "ChartTabFixture.h"
#include "../forms/FormsFixture.h"
#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A host of plain lists: one list of captions per view, and a log of the events it heard.
struct TListHost {
  QList<QStringList> Views;
  QList<int> Limits; // per view; none: no limit
  QStringList Log;
  int Frees = 0;

  void Bind(TDeverirCollectionFrame& frame)
  {
    frame.OnObtainCollectionSize = [this] { return int(Views.size()); };
    frame.OnObtainCollectionName = [](int index) { return u"Shelf %1"_s.arg(index); };
    frame.OnObtainCollectionItemSize = [this](int index) { return int(Views.at(index).size()); };
    frame.OnObtainCollectionItemSizeLimit = [this](int index) { return Limits.value(index, -1); };
    frame.OnInitCollectionItem = [this](TDeverirCollectionItem* item, int v, int i) {
      item->SetCaption(Views.at(v).at(i));
    };
    frame.OnFreeCollectionItem = [this](TDeverirCollectionItem*, int, int) { ++Frees; };
    frame.OnSelectCollectionItem = [this](int v, int i, bool selected) {
      Log << u"select %1 %2 %3"_s.arg(v).arg(i).arg(selected);
    };
    frame.OnClickCollectionPlaceholder = [this](int v) { Log << u"placeholder %1"_s.arg(v); };
  }
};

QStringList ViewCaptions(const TDeverirCollectionFrame& frame, int view)
{
  QStringList captions;
  for (const TDeverirCollectionItem* item : frame.ObtainCollectionItems(view))
    captions << item->Caption();
  return captions;
}

void Press(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
  QCoreApplication::sendEvent(widget, &release);
}

class CollectionFrame : public testing::Test {
protected:
  void SetUp() override
  {
    FWindow.resize(600, 200);
    FFrame = new TDeverirCollectionFrame(&FWindow, cfMetric);
    FFrame->setGeometry(0, 0, 600, 200);
    FHost.Bind(*FFrame);
  }

  QWidget FWindow;
  TDeverirCollectionFrame* FFrame = nullptr;
  TListHost FHost;
};

TEST_F(CollectionFrame, AFrameNeverRefreshedHasNoViewsAndGoesWithoutAnyEvent)
{
  int events = 0;
  auto frame = std::make_unique<TDeverirCollectionFrame>(nullptr, cfDefault);
  frame->OnFreeCollectionItem = [&](TDeverirCollectionItem*, int, int) { ++events; };
  frame->OnFreeCollectionPlaceHolder = [&](TDeverirCollectionPlaceholder*, int) { ++events; };
  frame->OnBeforeDestroyScrollBox = [&](TDeverirCollectionScrollBox*) { ++events; };
  EXPECT_EQ(frame->CollectionSize(), 0);
  EXPECT_FALSE(frame->InsertIndicator());
  frame.reset();
  EXPECT_EQ(events, 0);
}

TEST_F(CollectionFrame, ARebuildMakesOneTitledViewPerShelfWithItsChipsAndReportsTheHeightItNeeds)
{
  struct TCase {
    QList<QStringList> Views;
  };
  for (const TCase& step : {TCase{{{u"a"_s, u"b"_s}, {}, {u"c"_s}}}, TCase{{{u"x"_s}}}, TCase{{}}}) {
    SCOPED_TRACE(step.Views.size());
    FHost.Views = step.Views;
    int reported = -1;
    FFrame->ShowCollectionViewTitle = true;
    FFrame->OnCollectionFrameSizeChanged = [&](QObject* sender, int height) {
      EXPECT_EQ(sender, FFrame);
      reported = height;
    };
    FFrame->RefreshCollectionFrame();
    const int n = int(step.Views.size());
    ASSERT_EQ(FFrame->CollectionSize(), n);
    const int one = ScaleValue(FFrame, 1);
    const QMargins pad = FFrame->CollectionItemPadding;
    EXPECT_EQ(reported,
              2 * one + n * (FFrame->CollectionItemHeight + pad.top() + pad.bottom() + 2 * one) + (n - 1) * one);
    for (int v = 0; v < n; ++v) {
      EXPECT_EQ(ViewCaptions(*FFrame, v), step.Views.at(v));
      EXPECT_EQ(FFrame->CollectionTitleLabel(v)->text(), u"Shelf %1"_s.arg(v));
      EXPECT_EQ(FFrame->CollectionItemLimit(v), -1);
    }
    EXPECT_EQ(FFrame->PooledItemCount(), 0);
    EXPECT_FALSE(FFrame->IsReconstructing());
  }
}

TEST_F(CollectionFrame, RefreshingAViewReusesItsChipsInOrderAndFreesOnlyWhatIsLeftOver)
{
  FHost.Views = {{u"a"_s, u"b"_s, u"c"_s}};
  FFrame->RefreshCollectionFrame();
  const QList<TDeverirCollectionItem*> before = FFrame->ObtainCollectionItems(0);
  FHost.Frees = 0;
  FHost.Views = {{u"c"_s, u"a"_s}};
  FFrame->RefreshCollectionItemList(0, false);
  EXPECT_EQ(FHost.Frees, 3); // the host heard of every chip that went back to the pool
  const QList<TDeverirCollectionItem*> after = FFrame->ObtainCollectionItems(0);
  ASSERT_EQ(after.size(), 2);
  EXPECT_EQ(after.at(0), before.at(0));
  EXPECT_EQ(after.at(1), before.at(1));
  EXPECT_EQ(ViewCaptions(*FFrame, 0), (QStringList{u"c"_s, u"a"_s}));
  EXPECT_EQ(after.at(1)->FItemIndex, 1);
  EXPECT_EQ(FFrame->PooledItemCount(), 0);
}

TEST_F(CollectionFrame, ARefreshSelectsTheRememberedPlacesAgain)
{
  struct TCase {
    STCollectionItemIndex Remembered;
    bool AlwaysHaveSelection;
    int Expected; // the selected chip of view 0, -1 for none
  };
  for (const TCase& step : {TCase{{0, 1}, false, 1}, TCase{{0, -1}, false, 2}, TCase{{0, 7}, false, -1},
                            TCase{{0, 7}, true, 0}, TCase{{1, 0}, false, -1}}) {
    SCOPED_TRACE(u"%1,%2 always %3"_s.arg(step.Remembered.ViewIndex)
                   .arg(step.Remembered.ItemIndex)
                   .arg(step.AlwaysHaveSelection)
                   .toStdString());
    FHost.Views = {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s}};
    FFrame->AlwaysHaveSelection = step.AlwaysHaveSelection;
    FFrame->RefreshCollectionFrame();
    FFrame->SetSelections({step.Remembered});
    FFrame->RefreshCollectionItemList(0, false);
    int selected = -1;
    for (const TDeverirCollectionItem* item : FFrame->ObtainCollectionItems(0))
      if (item->IsSelected())
        selected = item->FItemIndex;
    EXPECT_EQ(selected, step.Expected);
    EXPECT_EQ(FFrame->SelectedViewIndexListAfterRefresh(), QList<STCollectionItemIndex>{step.Remembered});
  }
}

TEST_F(CollectionFrame, PlaceholdersFollowTheHostAndAnEmptyViewMayShowOnlyItsMessage)
{
  FHost.Views = {{u"a"_s, u"b"_s}, {u"c"_s}, {}};
  FHost.Limits = {2, -1, 1};
  FFrame->OnShowCollectionPlaceholder = [](int, int drawn, int limit) { return limit < 0 || drawn < limit; };
  FFrame->OnShowMsgIfNoItem = [this](int v) { return FHost.Views.at(v).isEmpty(); };
  FFrame->OnObtainNoItemMsg = [](int) { return u"Nothing here"_s; };
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  EXPECT_TRUE(FFrame->CollectionPlaceholder(0)->isHidden()); // full
  EXPECT_FALSE(FFrame->CollectionPlaceholder(1)->isHidden());
  EXPECT_FALSE(FFrame->NoItemLabel(1)->isVisible());
  EXPECT_TRUE(FFrame->NoItemLabel(2)->isVisible());
  EXPECT_EQ(FFrame->NoItemLabel(2)->text(), u"Nothing here"_s);
  EXPECT_FALSE(FFrame->CollectionScrollBox(2)->isVisible());
  // Chips come: the view shows them again.
  FHost.Views[2] = {u"e"_s};
  FFrame->RefreshCollectionItemList(2, false);
  EXPECT_TRUE(FFrame->CollectionScrollBox(2)->isVisible());
  EXPECT_FALSE(FFrame->NoItemLabel(2)->isVisible());
  EXPECT_TRUE(FFrame->CollectionPlaceholder(2)->isHidden()); // limit 1 reached
  EXPECT_EQ(FFrame->CollectionItemLimit(2), 1);
}

TEST_F(CollectionFrame, ClicksOnChipsAndPlaceholdersReachTheHost)
{
  FHost.Views = {{u"a"_s, u"b"_s, u"c"_s}};
  FFrame->AllowMultiSelect = true;
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  const QList<TDeverirCollectionItem*> items = FFrame->ObtainCollectionItems(0);
  Press(items.at(1));
  Press(items.at(2), Qt::ControlModifier);
  Press(items.at(1), Qt::ControlModifier);
  Press(FFrame->CollectionPlaceholder(0));
  EXPECT_EQ(FHost.Log, (QStringList{u"select 0 1 1"_s, u"select 0 2 1"_s, u"select 0 1 0"_s, u"placeholder 0"_s}));
  EXPECT_EQ(FFrame->ObtainSelectedCollectionItemIndexList(), (QList<STCollectionItemIndex>{{0, 2}}));
  EXPECT_EQ(FFrame->SelectedViewIndexListAfterRefresh(), (QList<STCollectionItemIndex>{{0, 2}}));
  // A press beside the chips clears the selection and what a refresh would select again.
  QWidget* blank = FFrame->CollectionScrollBox(0)->viewport();
  const QPointF corner(blank->width() - 2, blank->height() - 2);
  QMouseEvent press(QEvent::MouseButtonPress, corner, blank->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(blank, &press);
  EXPECT_TRUE(FFrame->ObtainSelectedCollectionItemIndexList().isEmpty());
  EXPECT_TRUE(FFrame->SelectedViewIndexListAfterRefresh().isEmpty());
  EXPECT_TRUE(FFrame->LastFocusedViewIndexList().isEmpty());
}

// The selected chips of view 0, by index.
QList<int> SelectedChips(const TDeverirCollectionFrame& frame)
{
  QList<int> selected;
  for (const STCollectionItemIndex& at : frame.ObtainSelectedCollectionItemIndexList())
    if (at.ViewIndex == 0)
      selected << at.ItemIndex;
  return selected;
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
  const QPointF at(2, 2);
  QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                    type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton, modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

// A press on a chip and its release, in frames that drag one chip, several, both or none: a press
// on a selected chip that may be dragged keeps the selection for the drag, and the release
// without a drag then leaves that chip alone selected where the frame drags several; the right
// button keeps a selection it presses into; Shift selects no range; Ctrl cannot take away the
// last selected chip of a frame that always has one.
TEST_F(CollectionFrame, APressAndItsReleaseSelectAsTheFrameDragsAndAsTheButtonAndKeysSay)
{
  struct TCase {
    const char* Name;
    TCFDragDropOptions Options;
    bool AlwaysHaveSelection;
    QList<int> Selected;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Modifiers;
    int Chip;
    QList<int> AfterPress;
    QList<int> AfterRelease;
    QStringList Log;
  };
  const TCFDragDropOptions both = cfSingleDragDrop | cfMultiDragDrop;
  const TCase cases[] = {
    {"both drags, one of several selected", both, false, {0, 2}, Qt::LeftButton, {}, 2, {0, 2}, {2}, {u"select 0 2 1"_s}},
    {"both drags, the one selected", both, false, {2}, Qt::LeftButton, {}, 2, {2}, {2}, {}},
    {"both drags, one not selected", both, false, {0, 2}, Qt::LeftButton, {}, 1, {1}, {1}, {u"select 0 1 1"_s}},
    {"single drag, one of several selected", cfSingleDragDrop, false, {0, 2}, Qt::LeftButton, {}, 2, {2}, {2},
     {u"select 0 2 1"_s}},
    {"single drag, the one selected", cfSingleDragDrop, false, {2}, Qt::LeftButton, {}, 2, {2}, {2}, {}},
    {"multi drag, one of several selected", cfMultiDragDrop, false, {0, 2}, Qt::LeftButton, {}, 2, {0, 2}, {0, 2}, {}},
    {"no drag, one of several selected", {}, false, {0, 2}, Qt::LeftButton, {}, 2, {2}, {2}, {u"select 0 2 1"_s}},
    {"right press on one of several selected", both, false, {0, 2}, Qt::RightButton, {}, 2, {0, 2}, {0, 2},
     {u"select 0 2 1"_s}},
    {"right press on one not selected", both, false, {0, 2}, Qt::RightButton, {}, 1, {1}, {1}, {u"select 0 1 1"_s}},
    {"Shift-click", {}, false, {0}, Qt::LeftButton, Qt::ShiftModifier, 2, {2}, {2}, {u"select 0 2 1"_s}},
    {"Ctrl-click on the only selected, always one", {}, true, {1}, Qt::LeftButton, Qt::ControlModifier, 1, {1}, {1},
     {}},
    {"Ctrl-click on one of two selected, always one", {}, true, {0, 1}, Qt::LeftButton, Qt::ControlModifier, 1, {0},
     {0}, {u"select 0 1 0"_s}},
  };
  FHost.Views = {{u"a"_s, u"b"_s, u"c"_s}};
  FFrame->AllowMultiSelect = true;
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->DragDropOptions = c.Options;
    FFrame->AlwaysHaveSelection = c.AlwaysHaveSelection;
    QList<STCollectionItemIndex> selection;
    for (const int i : c.Selected)
      selection << STCollectionItemIndex{0, i};
    FFrame->SetSelections(selection);
    FHost.Log.clear();
    TDeverirCollectionItem* chip = FFrame->ObtainCollectionItem(0, c.Chip);
    SendMouse(chip, QEvent::MouseButtonPress, c.Button, c.Modifiers);
    EXPECT_EQ(SelectedChips(*FFrame), c.AfterPress);
    SendMouse(chip, QEvent::MouseButtonRelease, c.Button, c.Modifiers);
    EXPECT_EQ(SelectedChips(*FFrame), c.AfterRelease);
    EXPECT_EQ(FHost.Log, c.Log);
  }
}

// The selection set by the host: out-of-range places change nothing, a negative chip index
// unselects the view's chips, an empty list unselects everything and forgets what a refresh
// would select; a view that does not exist has no chips.
TEST_F(CollectionFrame, TheHostsSelectionCallsIgnorePlacesOutsideTheViews)
{
  FHost.Views = {{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, {u"f"_s}};
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  struct TCase {
    const char* Name;
    int View;
    int Item;
    QList<int> Selected;                  // of view 0, after
    QList<STCollectionItemIndex> Remembered; // both remembered lists, after
  };
  const QList<STCollectionItemIndex> before{{0, 1}};
  const TCase cases[] = {
    {"a chip past the view's last", 0, 5, {1}, before},
    {"a view before the first", -1, 0, {1}, before},
    {"a view past the last", 2, 0, {1}, before},
    {"no chip of the view", 0, -1, {}, {{0, -1}}},
    {"a chip of the view", 0, 4, {4}, {{0, 4}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->SetSelection(0, 1);
    FHost.Log.clear();
    FFrame->SetSelection(c.View, c.Item);
    EXPECT_EQ(SelectedChips(*FFrame), c.Selected);
    EXPECT_EQ(FFrame->SelectedViewIndexListAfterRefresh(), c.Remembered);
    EXPECT_EQ(FFrame->LastFocusedViewIndexList(), c.Remembered);
    EXPECT_TRUE(FHost.Log.isEmpty());
  }
  FFrame->SetSelections({{0, 2}, {1, 0}});
  FFrame->SetSelections({});
  EXPECT_TRUE(FFrame->ObtainSelectedCollectionItemIndexList().isEmpty());
  EXPECT_TRUE(FFrame->SelectedViewIndexListAfterRefresh().isEmpty());
  EXPECT_TRUE(FFrame->LastFocusedViewIndexList().isEmpty());
  EXPECT_TRUE(FFrame->ObtainCollectionItems(-1).isEmpty());
  EXPECT_TRUE(FFrame->ObtainCollectionItems(2).isEmpty());
  EXPECT_EQ(FFrame->ObtainCollectionItems(1).size(), 1);
}

// A horizontal view is one row: chips side by side at the frame's spacing, measured from their
// captions, as high as the row less its paddings. A row wider than its room gives 50 scaled pixels of it to
// two scroll buttons, which scroll it by the frame's step; a refresh keeps the scroll offset.
TEST_F(CollectionFrame, ChipsStandInOneRowThatScrollsSidewaysAndKeepsItsOffset)
{
  FHost.Views = {QStringList()};
  for (int i = 0; i < 40; ++i)
    FHost.Views[0] << u"chip %1"_s.arg(i);
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  const QList<TDeverirCollectionItem*> items = FFrame->ObtainCollectionItems(0);
  TDeverirCollectionScrollBox* scrollBox = FFrame->CollectionScrollBox(0);
  const QMargins pad = FFrame->CollectionItemPadding;
  EXPECT_EQ(items.first()->x(), FFrame->CollectionInvisiblePadding + pad.left());
  for (int i = 0; i < items.size(); ++i) {
    const TDeverirCollectionItem* chip = items.at(i);
    EXPECT_EQ(chip->y(), pad.top());
    EXPECT_EQ(chip->height(), scrollBox->height() - pad.top() - pad.bottom());
    EXPECT_EQ(chip->width(), chip->MeasuredWidth(FFrame->CollectionItemWidth, FFrame->CollectionItemMaxWidth));
    if (i > 0)
      EXPECT_EQ(chip->x(), items.at(i - 1)->x() + items.at(i - 1)->width() + FFrame->CollectionItemSpacing);
  }
  const QList<QToolButton*> buttons = FFrame->CollectionScrollButtons(0);
  ASSERT_EQ(buttons.size(), 2);
  for (const QToolButton* button : buttons)
    EXPECT_TRUE(button->isVisible());
  const int room = FFrame->width() - scrollBox->x();
  EXPECT_EQ(scrollBox->width(), room - ScaleValue(FFrame, 50));
  QScrollBar* bar = scrollBox->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const int position = bar->maximum() / 2;
  scrollBox->SetScrollPosition(position);
  EXPECT_EQ(bar->value(), position);
  FFrame->RefreshCollectionItemList(0, false);
  EXPECT_EQ(scrollBox->ScrollPosition(), position);
  ASSERT_GT(FFrame->ScrollBarIncrement(), 0);
  QTest::mouseClick(buttons.at(1), Qt::LeftButton);
  EXPECT_EQ(scrollBox->ScrollPosition(), position + FFrame->ScrollBarIncrement());
  QTest::mouseClick(buttons.at(0), Qt::LeftButton);
  EXPECT_EQ(scrollBox->ScrollPosition(), position);
  // Few chips fit: the buttons go and the row takes its whole room.
  FHost.Views = {{u"a"_s, u"b"_s}};
  FFrame->RefreshCollectionItemList(0, false);
  for (const QToolButton* button : buttons)
    EXPECT_FALSE(button->isVisible());
  EXPECT_EQ(scrollBox->width(), room);
  EXPECT_EQ(scrollBox->ScrollPosition(), 0);
}

// A default-style row sizes its chips from its free height at the aspect ratio of the frame's
// chip size; the labels go, and the chips take the whole height, when their band would leave
// less than half of the row.
TEST(CollectionFrameLayout, ADefaultRowSizesItsChipsFromItsHeightAndDropsLabelsThatLeaveLessThanHalf)
{
  struct TCase {
    const char* Name;
    int FrameHeight;
    bool LabelsShown;
  };
  const TCase cases[] = {{"a tall row", 200, true}, {"a low row", 44, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget window;
    window.resize(600, c.FrameHeight);
    TDeverirCollectionFrame frame(&window, cfDefault);
    frame.setGeometry(0, 0, 600, c.FrameHeight);
    frame.ShowCollectionItemLabel = true;
    TListHost host;
    host.Views = {{u"first"_s, u"second"_s}};
    host.Bind(frame);
    window.show();
    frame.RefreshCollectionFrame();
    const int h = frame.CollectionScrollBox(0)->height();
    const QMargins pad = frame.CollectionItemPadding;
    const int sbs = frame.CollectionItemSelectionBorderSpacing;
    const int text = QFontMetrics(frame.font()).boundingRect(u"Wp"_s).height();
    const int whole = h - pad.top() - pad.bottom() - 2 * sbs;
    const int withLabels = whole - frame.CollectionItemLabelSpacing - text;
    ASSERT_EQ(withLabels >= h / 2, c.LabelsShown) << "the case is on its side of the rule";
    const int content = c.LabelsShown ? withLabels : whole;
    for (const TDeverirCollectionItem* chip : frame.ObtainCollectionItems(0)) {
      EXPECT_EQ(chip->width(),
                int(std::floor(double(frame.CollectionItemWidth) / frame.CollectionItemHeight * content)) + 2 * sbs);
      const int label = c.LabelsShown ? frame.CollectionItemLabelSpacing + chip->getLabel()->ObtainTextHeight() : 0;
      EXPECT_EQ(chip->height(), 2 * sbs + content + label);
      EXPECT_EQ(chip->y(), pad.top());
      EXPECT_EQ(chip->getLabel()->isVisible(), c.LabelsShown);
      if (c.LabelsShown)
        EXPECT_EQ(chip->getLabel()->geometry().bottom(), chip->height() - sbs - 1) << "under the content";
    }
  }
}

// A view's message without chips stands in its middle; in a vertical view too narrow for it and
// its margins it starts 8 scaled pixels from the left.
TEST(CollectionFrameLayout, TheNoItemMessageIsCentredInItsView)
{
  struct TCase {
    const char* Name;
    TDeverirCollectionFrameOrientation Orientation;
    QSize Frame;
    bool Centred;
  };
  const TCase cases[] = {
    {"a row", cfHorizontal, QSize(600, 120), true},
    {"a wide column", cfVertical, QSize(600, 300), true},
    {"a narrow column", cfVertical, QSize(60, 300), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget window;
    window.resize(c.Frame);
    TDeverirCollectionFrame frame(&window, cfDefault);
    frame.setGeometry(QRect(QPoint(0, 0), c.Frame));
    frame.Orientation = c.Orientation;
    TListHost host;
    host.Views = {QStringList()};
    host.Bind(frame);
    frame.OnShowMsgIfNoItem = [](int) { return true; };
    frame.OnObtainNoItemMsg = [](int) { return u"Nothing is listed here yet"_s; };
    window.show();
    frame.RefreshCollectionFrame();
    const QLabel* message = frame.NoItemLabel(0);
    const QWidget* view = frame.CollectionView(0);
    ASSERT_TRUE(message->isVisible());
    EXPECT_EQ(message->y(), (view->height() - message->height()) / 2);
    EXPECT_EQ(message->x(), c.Centred ? (view->width() - message->width()) / 2 : ScaleValue(&frame, 8));
  }
}

TEST_F(CollectionFrame, AnIndexOfNoViewAndAFailingHostLeaveTheFrameConsistent)
{
  FHost.Views = {{u"a"_s}};
  FFrame->RefreshCollectionFrame();
  EXPECT_THROW(FFrame->RefreshCollectionItemList(1, false), std::out_of_range);
  FFrame->OnInitCollectionItem = [](TDeverirCollectionItem*, int, int) { throw std::runtime_error("host failed"); };
  EXPECT_THROW(FFrame->RefreshCollectionFrame(), std::runtime_error);
  EXPECT_FALSE(FFrame->IsReconstructing());
  EXPECT_EQ(FFrame->PooledItemCount(), 0);
  EXPECT_TRUE(FFrame->updatesEnabled());
}

TEST_F(CollectionFrame, DestroyingAFilledFrameFreesEveryViewChipOnceAndNoPooledChip)
{
  FHost.Views = {{u"a"_s, u"b"_s}, {u"c"_s}};
  FFrame->RefreshCollectionFrame();
  QList<QPair<int, int>> freed;
  FFrame->OnFreeCollectionItem = [&](TDeverirCollectionItem*, int v, int i) { freed.append({v, i}); };
  delete FFrame;
  EXPECT_EQ(freed, (QList<QPair<int, int>>{{1, 0}, {0, 0}, {0, 1}}));
}

// CleanUp as a closing tab calls it: the host hears of every chip and placeholder once, in order,
// the views go, the frame takes no drop; its view count and remembered selection stay, and its
// destruction afterwards tells the host nothing more.
TEST_F(CollectionFrame, CleanUpFreesEveryViewTellingTheHostOfEachChipAndPlaceholder)
{
  FHost.Views = {{u"a"_s, u"b"_s}, {u"c"_s}};
  FFrame->RefreshCollectionFrame();
  FFrame->SetSelection(0, 1);
  QStringList heard;
  FFrame->OnFreeCollectionItem = [&](TDeverirCollectionItem* item, int v, int i) {
    heard << u"chip %1.%2 %3"_s.arg(v).arg(i).arg(item->Caption());
  };
  FFrame->OnFreeCollectionPlaceHolder = [&](TDeverirCollectionPlaceholder*, int v) {
    heard << u"placeholder %1"_s.arg(v);
  };
  FFrame->OnBeforeDestroyScrollBox = [&](TDeverirCollectionScrollBox*) { heard << u"scroll box"_s; };
  const QPointer<TDeverirCollectionScrollBox> scrollBox = FFrame->CollectionScrollBox(0);
  FFrame->CleanUp();
  EXPECT_EQ(heard, (QStringList{u"chip 0.0 a"_s, u"chip 0.1 b"_s, u"chip 1.0 c"_s, u"placeholder 0"_s,
                                u"placeholder 1"_s}));
  EXPECT_FALSE(FFrame->ObtainCollectionItem(0, 0));
  EXPECT_FALSE(FFrame->CollectionView(0));
  EXPECT_TRUE(scrollBox.isNull());
  EXPECT_FALSE(FFrame->acceptDrops());
  EXPECT_EQ(FFrame->CollectionSize(), 2);
  EXPECT_EQ(FFrame->LastFocusedViewIndexList(), (QList<STCollectionItemIndex>{{0, 1}}));
  heard.clear();
  delete FFrame;
  EXPECT_TRUE(heard.isEmpty());
}

// A bigger font makes the chips of a metric frame wider and the frame asks its host for its height
// again; each view keeps its scroll position. A screen of twice the resolution doubles the frame's
// lengths and its scroll steps, and the chips are laid out at the new sizes.
TEST_F(CollectionFrame, ANewFontOrScreenResolutionArrangesTheChipsAgain)
{
  FHost.Views = {QStringList()};
  for (int i = 0; i < 40; ++i)
    FHost.Views[0] << u"chip %1"_s.arg(i);
  QList<int> asked;
  FFrame->OnCollectionFrameSizeChanged = [&](QObject*, int height) { asked << height; };
  // Chips as wide as their captions.
  FFrame->CollectionItemWidth = 20;
  FWindow.show();
  FFrame->PrepareShow();
  FFrame->RefreshCollectionFrame();
  TDeverirCollectionScrollBox* scrollBox = FFrame->CollectionScrollBox(0);
  QScrollBar* bar = scrollBox->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const int position = bar->maximum() / 2;
  scrollBox->SetScrollPosition(position);
  TDeverirCollectionItem* chip = FFrame->ObtainCollectionItem(0, 0);
  const int narrow = chip->width();
  asked.clear();
  QFont big = FFrame->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  FFrame->setFont(big);
  EXPECT_GT(chip->width(), narrow);
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(scrollBox->ScrollPosition(), std::min(position, bar->maximum()));

  const int height = FFrame->CollectionItemHeight;
  const int spacing = FFrame->CollectionItemSpacing;
  const QMargins padding = FFrame->CollectionItemPadding;
  const int border = FFrame->CollectionItemSelectionBorderSpacing;
  const int wide = chip->width();
  FFrame->ChangeScale(192, 96);
  EXPECT_EQ(FFrame->CollectionItemHeight, 2 * height);
  EXPECT_EQ(FFrame->CollectionItemSpacing, 2 * spacing);
  EXPECT_EQ(FFrame->CollectionItemPadding, padding * 2);
  EXPECT_EQ(FFrame->CollectionItemSelectionBorderSpacing, border);
  // The row's chips take its height less the doubled paddings, and its step follows them.
  EXPECT_EQ(chip->height(), scrollBox->height() - 2 * (padding.top() + padding.bottom()));
  EXPECT_GE(chip->width(), wide);
  const int content = chip->height();
  EXPECT_EQ(FFrame->ScrollBarIncrement(),
            int(std::floor(double(FFrame->CollectionItemWidth) / FFrame->CollectionItemHeight * content +
                           2 * border + 2 * FFrame->CollectionItemCustomControlBorderEdge +
                           FFrame->CollectionItemSpacing)) *
              3 / 5);
  EXPECT_EQ(bar->singleStep(), FFrame->ScrollBarIncrement());
  // Rounded half away from zero, as the platform's rounding of a scaled length.
  FFrame->CollectionItemSpacing = 5;
  FFrame->ChangeScale(1, 2);
  EXPECT_EQ(FFrame->CollectionItemSpacing, 3);
}

TEST_F(CollectionFrame, DropTargetsIndicatorAndCustomControlEdge)
{
  QWidget first;
  FFrame->AddDropTarget(&first, true, dtMove, {}, {}, {}, {}, {});
  FFrame->AddDropTarget(&first, false, dtCopy, {}, {}, {}, {}, {});
  ASSERT_TRUE(FFrame->DropTargetInfo(&first));
  EXPECT_TRUE(FFrame->DropTargetInfo(&first)->IsRemoveAction);
  EXPECT_EQ(FFrame->DropTargetInfo(&first)->CustomDragTypes, TDragTypes(dtMove));
  FFrame->AddDropVisualTarget(&first);
  EXPECT_TRUE(FFrame->HasDropVisualTarget(&first));
  FFrame->ClearDropTargets();
  EXPECT_FALSE(FFrame->HasDropTarget(&first));
  EXPECT_FALSE(FFrame->HasDropVisualTarget(&first));

  FFrame->Orientation = cfVertical;
  FFrame->PrepareShow();
  ASSERT_TRUE(FFrame->InsertIndicator());
  EXPECT_EQ(FFrame->InsertIndicator()->size(), QSize(FFrame->CollectionItemWidth, 1));
  EXPECT_EQ(FFrame->InsertIndicator()->x(), FFrame->CollectionItemPadding.left());
  EXPECT_FALSE(FFrame->InsertIndicator()->isVisible());

  FHost.Views = {{u"a"_s, u"b"_s}};
  FFrame->RefreshCollectionFrame();
  FFrame->SetShowCollectionItemCustomControlEdge(true);
  for (const TDeverirCollectionItem* item : FFrame->ObtainCollectionItems(0))
    EXPECT_EQ(item->CustomControlBorderEdge, 1);
  EXPECT_EQ(FFrame->CollectionPlaceholder(0)->CustomControlBorderEdge, 1);
}

TEST_F(CollectionFrame, AVerticalFrameStandsItsViewsSideBySideWithChipsInAColumn)
{
  QWidget window;
  window.resize(400, 300);
  TDeverirCollectionFrame frame(&window, cfDefault);
  frame.setGeometry(0, 0, 400, 300);
  frame.Orientation = cfVertical;
  TListHost host;
  host.Views = {{u"a"_s, u"b"_s}, {u"c"_s}};
  host.Bind(frame);
  window.show();
  frame.RefreshCollectionFrame();
  EXPECT_EQ(frame.CollectionView(0)->y(), frame.CollectionView(1)->y());
  EXPECT_GT(frame.CollectionView(1)->x(), frame.CollectionView(0)->x());
  const QList<TDeverirCollectionItem*> items = frame.ObtainCollectionItems(0);
  // Default chips take the column's width less its paddings, and the height of the aspect ratio
  // of the frame's chip size for their content.
  const QMargins pad = frame.CollectionItemPadding;
  const int sbs = frame.CollectionItemSelectionBorderSpacing;
  const int content = frame.CollectionScrollBox(0)->width() - pad.left() - pad.right() - 2 * sbs;
  const int height = int(std::floor(double(frame.CollectionItemHeight) / frame.CollectionItemWidth * content)) + 2 * sbs;
  EXPECT_EQ(items.at(0)->x(), pad.left());
  EXPECT_EQ(items.at(0)->x(), items.at(1)->x());
  EXPECT_EQ(items.at(0)->y(), pad.top());
  EXPECT_EQ(items.at(0)->width(), content + 2 * sbs);
  EXPECT_EQ(items.at(0)->height(), height);
  EXPECT_EQ(items.at(1)->y() - items.at(0)->y(), height + frame.CollectionItemSpacing);
  // Vertical views carry no titles.
  EXPECT_FALSE(frame.CollectionTitleLabel(0));
}

// A new screen scale lays each view out once, at the new lengths.
TEST_F(CollectionFrame, ANewScreenScaleLaysEachViewOutOnceAtTheNewLengths)
{
  QWidget window;
  window.resize(400, 300);
  TDeverirCollectionFrame frame(&window, cfDefault);
  frame.setGeometry(0, 0, 400, 300);
  frame.Orientation = cfVertical;
  // Sized from the views, as the dashboard's page list is: every layout pass tells the host.
  frame.AutoSizeCollectionFrame = true;
  frame.AutoSizeCollectionItem = true;
  TListHost host;
  host.Views = {{u"a"_s, u"b"_s}, {u"c"_s}};
  host.Bind(frame);
  QList<int> laidOut;
  frame.OnShowScrollbar = [&laidOut](int view, bool) { laidOut << view; };
  window.show();
  frame.PrepareShow();
  frame.RefreshCollectionFrame();
  laidOut.clear();
  frame.ChangeScale(192, 96);
  EXPECT_EQ(laidOut, (QList<int>{0, 1}));
  // The one pass sized the chips from the doubled paddings and spacing.
  const QMargins pad = frame.CollectionItemPadding;
  const int sbs = frame.CollectionItemSelectionBorderSpacing;
  const int content = frame.CollectionScrollBox(0)->width() - pad.left() - pad.right() - 2 * sbs;
  const int height =
    int(std::floor(double(frame.CollectionItemHeight) / frame.CollectionItemWidth * content)) + 2 * sbs;
  const QList<TDeverirCollectionItem*> items = frame.ObtainCollectionItems(0);
  EXPECT_EQ(items.at(0)->geometry(), QRect(pad.left(), pad.top(), content + 2 * sbs, height));
  EXPECT_EQ(items.at(1)->y() - items.at(0)->y(), height + frame.CollectionItemSpacing);
}

TEST_F(CollectionFrame, TheFilterPassShowsAndHidesChipsWithoutMakingOrFreeingAny)
{
  FHost.Views = {{u"apple"_s, u"banana"_s, u"avocado"_s}};
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  const QList<TDeverirCollectionItem*> before = FFrame->ObtainCollectionItems(0);
  // Without the host's filter nothing changes.
  FFrame->UpdateVisibleInCollectionItemLists(false);
  for (const TDeverirCollectionItem* item : before)
    EXPECT_TRUE(item->isVisible());
  FHost.Frees = 0;
  FFrame->OnSetCollectionItemVisible = [](TDeverirCollectionItem* item, int, int, bool& visible) {
    visible = item->Caption().startsWith(u'a');
  };
  FFrame->AlwaysHaveSelection = true;
  FFrame->UpdateVisibleInCollectionItemLists(false);
  EXPECT_EQ(FFrame->ObtainCollectionItems(0), before);
  EXPECT_EQ(FHost.Frees, 0);
  EXPECT_TRUE(before.at(0)->isVisible());
  EXPECT_FALSE(before.at(1)->isVisible());
  EXPECT_TRUE(before.at(2)->isVisible());
  // The hidden chip leaves no gap.
  EXPECT_EQ(before.at(2)->x(), before.at(0)->geometry().right() + 1 + FFrame->CollectionItemSpacing);
  // Nothing was remembered: the first visible chip is selected.
  EXPECT_TRUE(before.at(0)->IsSelected());
  EXPECT_EQ(FFrame->LastFocusedViewIndexList(), (QList<STCollectionItemIndex>{{0, 0}}));
}

TEST_F(CollectionFrame, ChipsInSightAreActivatedAndOnlyTheirContentIsRefreshed)
{
  QWidget window;
  window.resize(600, 200);
  TDeverirCollectionFrame frame(&window, cfDefault);
  frame.setGeometry(0, 0, 600, 200);
  TListHost host;
  host.Views = {{u"a"_s, u"b"_s, u"c"_s}};
  host.Bind(frame);
  int objects[3] = {};
  QStringList log;
  frame.OnInitCollectionItem = [&](TDeverirCollectionItem* item, int v, int i) {
    item->SetCaption(host.Views.at(v).at(i));
    item->FCMObject = &objects[i];
  };
  frame.OnActivateCollectionItem = [&](TDeverirCollectionItem* item, int, int i) {
    log << u"activate "_s + item->Caption() + QString::number(i);
    return true;
  };
  frame.OnUpdateCollectionItem = [&](TDeverirCollectionItem* item, int, int) {
    log << u"update "_s + item->Caption();
    return true;
  };
  window.show();
  frame.RefreshCollectionFrame();
  EXPECT_EQ(log, (QStringList{u"activate a0"_s, u"activate b1"_s, u"activate c2"_s}));
  log.clear();
  frame.RefreshCollectionItem(&objects[1]);
  frame.RefreshCollectionItem(QList<void*>{&objects[2], &objects[0]});
  frame.RefreshCollectionItem(0, 7); // no chip there
  EXPECT_EQ(log, (QStringList{u"update b"_s, u"update a"_s, u"update c"_s}));
}

TEST_F(CollectionFrame, FocusOnAChipOfAnotherFrameUnselectsThisFramesChipsAndKeepsWhatItRemembers)
{
  FHost.Views = {{u"a"_s, u"b"_s}};
  TDeverirCollectionFrame other(&FWindow, cfMetric);
  other.setGeometry(0, 100, 600, 100);
  FFrame->resize(600, 100);
  TListHost otherHost;
  otherHost.Views = {{u"x"_s}};
  otherHost.Bind(other);
  FWindow.show();
  FWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
  FFrame->RefreshCollectionFrame();
  other.RefreshCollectionFrame();
  FFrame->SetSelection(0, 1);
  ASSERT_TRUE(FFrame->ObtainCollectionItem(0, 1)->IsSelected());
  other.ObtainCollectionItem(0, 0)->setFocus();
  EXPECT_TRUE(FFrame->ObtainSelectedCollectionItemIndexList().isEmpty());
  EXPECT_EQ(FFrame->SelectedViewIndexListAfterRefresh(), (QList<STCollectionItemIndex>{{0, 1}}));
  // A refresh selects the remembered chip again.
  FFrame->RefreshCollectionItemList(0, false);
  EXPECT_TRUE(FFrame->ObtainCollectionItem(0, 1)->IsSelected());
  // Disabling the frame pushes the focus out of its chip: the selection stays.
  FFrame->ObtainCollectionItem(0, 1)->setFocus();
  ASSERT_TRUE(FFrame->ObtainCollectionItem(0, 1)->hasFocus());
  FFrame->setEnabled(false);
  EXPECT_FALSE(FFrame->ObtainCollectionItem(0, 1)->hasFocus());
  EXPECT_TRUE(FFrame->ObtainCollectionItem(0, 1)->IsSelected());
  EXPECT_EQ(FFrame->SelectedViewIndexListAfterRefresh(), (QList<STCollectionItemIndex>{{0, 1}}));
  FFrame->setEnabled(true);
  // Focus on a plain control of the window clears both.
  QLineEdit edit(&FWindow);
  edit.show();
  edit.setFocus();
  EXPECT_FALSE(FFrame->ObtainCollectionItem(0, 1)->IsSelected());
  EXPECT_TRUE(FFrame->SelectedViewIndexListAfterRefresh().isEmpty());
}

// A press or a release of the left button at a point of a widget.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at)
{
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void ClickAt(QWidget* widget, QPoint at)
{
  SendMouse(widget, QEvent::MouseButtonPress, at);
  SendMouse(widget, QEvent::MouseButtonRelease, at);
}

TEST_F(CollectionFrame, PicturesTakeTheirSlotsBesideTheCaptionAndHiddenSlotsAreUsedAgain)
{
  FHost.Views = {{u"amount"_s}};
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  TDeverirCollectionItem* chip = FFrame->ObtainCollectionItem(0, 0);
  ASSERT_TRUE(chip);
  // A metric chip shows its arrow; paddings and spacing of the style.
  ASSERT_TRUE(chip->FShowArrow);
  ASSERT_EQ(chip->FLeftPadding, ScaleValue(chip, 12));
  ASSERT_EQ(chip->FRightPadding, ScaleValue(chip, 8));
  ASSERT_EQ(chip->FImageSpacing, ScaleValue(chip, 2));
  const int bare = chip->ObtainDecorationWidth();
  EXPECT_EQ(bare, ScaleValue(chip, 12 + 11 + 8 + 8));
  TDeverirCollectionItemImage* right = chip->AddRightImage();
  ASSERT_EQ(right->size(), QSize(ScaleValue(chip, 16), ScaleValue(chip, 16)));
  // One picture and the arrow on the right: 8 + 11 + the picture + one spacing + the padding.
  const int rightRoom = ScaleValue(chip, 8 + 11 + 16 + 2 + 8);
  EXPECT_EQ(chip->width() - (chip->getLabel()->geometry().right() + 1), rightRoom);
  EXPECT_EQ(chip->ObtainDecorationWidth(), ScaleValue(chip, 12) + rightRoom);
  EXPECT_EQ(chip->RightImagePanels().first()->x(), chip->getLabel()->geometry().right() + 1 + ScaleValue(chip, 8));
  // A left picture moves the caption past it.
  TDeverirCollectionItemImage* left = chip->AddLeftImage();
  EXPECT_EQ(chip->LeftImagePanels().first()->x(), chip->FLeftPadding);
  EXPECT_EQ(chip->getLabel()->x(), chip->FLeftPadding + ScaleValue(chip, 4 + 16));
  EXPECT_EQ(chip->MeasuredWidth(0, 1000), chip->ObtainLabelTextWidth() + chip->ObtainDecorationWidth());
  chip->HideAllImages();
  EXPECT_EQ(chip->VisibleLeftImageCount() + chip->VisibleRightImageCount(), 0);
  EXPECT_FALSE(chip->RightImagePanels().first()->isVisible());
  EXPECT_EQ(chip->ObtainDecorationWidth(), bare);
  // The hidden slots serve again; no panel is made.
  EXPECT_EQ(chip->AddRightImage(), right);
  EXPECT_EQ(chip->AddLeftImage(), left);
  EXPECT_EQ(chip->RightImagePanels().size(), 1);
  EXPECT_EQ(chip->LeftImagePanels().size(), 1);
  // A chip taken from the pool by a refresh comes without pictures.
  FFrame->RefreshCollectionItemList(0, false);
  EXPECT_EQ(FFrame->ObtainCollectionItem(0, 0)->VisibleRightImageCount(), 0);
}

TEST_F(CollectionFrame, TheArrowOpensTheChipMenuAndCaptionAndPictureClicksReachTheirEvents)
{
  FHost.Views = {{u"a"_s, u"b"_s}};
  FWindow.show();
  FFrame->RefreshCollectionFrame();
  TDeverirCollectionItem* chip = FFrame->ObtainCollectionItem(0, 1);
  // Without a menu there is no arrow to hit.
  for (const int x : {0, chip->width() / 2, chip->width() - 1})
    EXPECT_FALSE(chip->IsOnDropDownArrow(x)) << x;
  QMenu menu;
  menu.addAction(u"Entry"_s);
  FFrame->PopupMenu = &menu;
  FFrame->RefreshCollectionItemList(0, false);
  chip = FFrame->ObtainCollectionItem(0, 1);
  ASSERT_EQ(chip->DropDownMenu, &menu);
  EXPECT_TRUE(chip->IsOnDropDownArrow(chip->width() - ScaleValue(chip, 5)));
  EXPECT_FALSE(chip->IsOnDropDownArrow(chip->width() - ScaleValue(chip, 25)));
  // A press on the arrow selects the chip alone and opens the menu below it.
  FFrame->SetSelection(0, 0);
  FHost.Log.clear();
  SendMouse(chip, QEvent::MouseButtonPress, QPoint(chip->width() - ScaleValue(chip, 5), chip->height() / 2));
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(menu.pos().y(), chip->mapToGlobal(QPoint(0, chip->height())).y());
  EXPECT_TRUE(chip->IsSelected());
  EXPECT_FALSE(FFrame->ObtainCollectionItem(0, 0)->IsSelected());
  EXPECT_EQ(FHost.Log, QStringList{u"select 0 1 1"_s});
  menu.close();

  // Clicks on the caption and on a picture reach their events only where the frame allows.
  QStringList clicks;
  chip->getLabel()->OnClickItemLabel = [&](TDeverirCollectionItem* item, int v, int i) {
    clicks << u"label %1 %2 %3"_s.arg(item->Caption()).arg(v).arg(i);
  };
  TDeverirCollectionItemImage* picture = chip->AddRightImage();
  picture->OnClickItemImage = [&](TDeverirCollectionItem*, int v, int i) { clicks << u"picture %1 %2"_s.arg(v).arg(i); };
  const QPoint onLabel = chip->getLabel()->geometry().center();
  const QPoint onPicture = chip->RightImagePanels().first()->geometry().center();
  ClickAt(chip, onLabel);
  ClickAt(chip, onPicture);
  EXPECT_TRUE(clicks.isEmpty());
  FFrame->AllowLabelClick = true;
  FFrame->AllowImageClick = true;
  ClickAt(chip, onLabel);
  ClickAt(chip, onPicture);
  EXPECT_EQ(clicks, (QStringList{u"label b 0 1"_s, u"picture 0 1"_s}));
  // The pointer over the caption gives it its hover look; moving on to the picture passes it on.
  chip->getLabel()->UnderlineWhenHovering = true;
  QMouseEvent move(QEvent::MouseMove, QPointF(onLabel), chip->mapToGlobal(QPointF(onLabel)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(chip, &move);
  EXPECT_TRUE(chip->getLabel()->IsHovering);
  QMouseEvent moveOn(QEvent::MouseMove, QPointF(onPicture), chip->mapToGlobal(QPointF(onPicture)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(chip, &moveOn);
  QCoreApplication::sendEvent(chip, &moveOn);
  EXPECT_FALSE(chip->getLabel()->IsHovering);
  EXPECT_TRUE(picture->IsHovering);
  FFrame->PopupMenu = nullptr;
}

TEST_F(CollectionFrame, ChipsNearSightStayActivatedUntilTheHostLetsThemGo)
{
  QWidget window;
  window.resize(600, 200);
  TDeverirCollectionFrame frame(&window, cfDefault);
  frame.setGeometry(0, 0, 600, 200);
  frame.UseScrollbar = true;
  TListHost host;
  QStringList captions;
  for (int i = 0; i < 100; ++i)
    captions << QString::number(i);
  host.Views = {captions};
  host.Bind(frame);
  bool letGo = false;
  QList<int> offered;
  frame.OnActivateCollectionItem = [](TDeverirCollectionItem*, int, int) { return true; };
  frame.OnDeactivateCollectionItem = [&](TDeverirCollectionItem*, int, int i) {
    offered << i;
    return letGo;
  };
  window.show();
  frame.RefreshCollectionFrame();
  TDeverirCollectionScrollBox* box = frame.CollectionScrollBox(0);
  const int pitch = frame.ObtainCollectionItem(0, 0)->width() + frame.CollectionItemSpacing;
  const int seen = box->viewport()->width();
  // The chips in sight and those up to two chips beyond it are activated, none farther.
  bool beyondSight = false;
  for (const TDeverirCollectionItem* chip : frame.ObtainCollectionItems(0)) {
    const bool nearSight = chip->x() < seen + 2 * pitch;
    EXPECT_EQ(chip->IsCustomDrawControlActivated(), nearSight) << chip->Caption().toStdString();
    beyondSight = beyondSight || (chip->IsCustomDrawControlActivated() && chip->x() >= seen);
  }
  EXPECT_TRUE(beyondSight);
  int first = 0;
  int last = 0;
  frame.ObtainActivitingCollectionItems(0, first, last);
  EXPECT_EQ(first, 0);
  const int lastNear = last;
  ASSERT_GT(lastNear, 0);
  ASSERT_LT(lastNear, 99);
  // Scrolled to the end: the last chips are activated; the first ones are offered, and stay while
  // the host keeps them.
  bool vertical = false;
  bool horizontal = true;
  frame.ObtainScrollBarStates(0, vertical, horizontal);
  EXPECT_FALSE(vertical);
  EXPECT_TRUE(horizontal);
  frame.ScrollToTheEnd(0);
  EXPECT_EQ(box->ScrollPosition(), box->horizontalScrollBar()->maximum());
  EXPECT_TRUE(frame.ObtainCollectionItem(0, 99)->IsCustomDrawControlActivated());
  EXPECT_TRUE(offered.contains(0));
  EXPECT_TRUE(frame.ObtainCollectionItem(0, 0)->IsCustomDrawControlActivated());
  frame.ObtainActivitingCollectionItems(0, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 99);
  // Offered again, they go when the host lets them; those near sight stay.
  letGo = true;
  offered.clear();
  frame.DeactivateAllCollectionItems();
  EXPECT_FALSE(frame.ObtainCollectionItem(0, 0)->IsCustomDrawControlActivated());
  EXPECT_TRUE(frame.ObtainCollectionItem(0, 99)->IsCustomDrawControlActivated());
  EXPECT_FALSE(offered.contains(99));
  // Back at the top, the first chips come back.
  box->SetScrollPosition(0);
  EXPECT_TRUE(frame.ObtainCollectionItem(0, 0)->IsCustomDrawControlActivated());
  EXPECT_FALSE(frame.ObtainCollectionItem(0, 99)->IsCustomDrawControlActivated());
  frame.ActivateVisualCollectionItems();
  EXPECT_TRUE(frame.ObtainCollectionItem(0, 0)->IsCustomDrawControlActivated());
  // Indexes of no view change nothing.
  frame.ObtainActivitingCollectionItems(3, first, last);
  EXPECT_EQ(std::pair(first, last), std::pair(-1, -1));
  vertical = horizontal = true;
  frame.ObtainScrollBarStates(3, vertical, horizontal);
  EXPECT_TRUE(vertical && horizontal);
  frame.ScrollToTheEnd(3);
  EXPECT_EQ(box->ScrollPosition(), 0);
}

TEST_F(CollectionFrame, TheFrameKnowsWhetherItHasTheFocusAndGivesItToTheChipFocusedLast)
{
  FHost.Views = {{u"a"_s, u"b"_s, u"c"_s}};
  QLineEdit edit(&FWindow);
  edit.setGeometry(0, 180, 100, 20);
  FFrame->resize(600, 170);
  FWindow.show();
  FWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
  FFrame->RefreshCollectionFrame();
  edit.setFocus();
  EXPECT_FALSE(FFrame->IsFocusing());
  FFrame->SetSelection(0, 1);
  EXPECT_TRUE(FFrame->ObtainCollectionItem(0, 1)->hasFocus());
  EXPECT_TRUE(FFrame->IsFocusing());
  edit.setFocus();
  EXPECT_FALSE(FFrame->IsFocusing());
  FFrame->SetFocus();
  EXPECT_TRUE(FFrame->ObtainCollectionItem(0, 1)->hasFocus());
  // A click beside the chips focuses the view's scroll box: still the frame's.
  Press(FFrame->CollectionScrollBox(0)->viewport());
  EXPECT_TRUE(FFrame->IsFocusing());
  // Nothing remembered: the frame itself takes the focus.
  FFrame->ClearSelection();
  edit.setFocus();
  FFrame->SetFocus();
  EXPECT_TRUE(FFrame->hasFocus());
}

// The keys a chip takes for itself: Ctrl+A selects every chip without a report and keeps what is
// remembered, Ctrl+C copies, Ctrl+V pastes into the chip's view (also on the view's scroll box), the
// menu key opens the chip's menu below it; the letters alone, or with Alt, do nothing and reach no
// host event.
TEST_F(CollectionFrame, CtrlACtrlCCtrlVAndTheMenuKeyOnAChipReachTheHost)
{
  FHost.Views = {{u"a"_s, u"b"_s}, {u"c"_s}};
  QStringList heard;
  FFrame->OnCopyCollectionItem = [&](QObject* sender) {
    heard << u"copy %1"_s.arg(static_cast<TDeverirCollectionItem*>(sender)->Caption());
  };
  FFrame->OnPasteCollectionItem = [&](int view) { heard << u"paste %1"_s.arg(view); };
  // The modifier keys themselves reach the host as any other key; the cases watch the others.
  FFrame->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Shift)
      heard << u"key %1"_s.arg(key);
  };
  QMenu menu;
  menu.addAction(u"Remove"_s);
  FFrame->PopupMenu = &menu;
  FWindow.show();
  FWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
  FFrame->RefreshCollectionFrame();
  FFrame->SetSelection(0, 1);
  TDeverirCollectionItem* chip = FFrame->ObtainCollectionItem(0, 1);
  ASSERT_TRUE(chip->hasFocus());

  struct TKey {
    const char* Name;
    bool MultiSelect;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QStringList Heard;
    int Selected;
  };
  const TKey keys[] = {
    {"Ctrl+A without multiple selection", false, Qt::Key_A, Qt::ControlModifier, {}, 1},
    {"Ctrl+A", true, Qt::Key_A, Qt::ControlModifier, {}, 3},
    {"A alone", true, Qt::Key_A, Qt::NoModifier, {}, 1},
    {"Ctrl+C", true, Qt::Key_C, Qt::ControlModifier, {u"copy b"_s}, 1},
    {"Ctrl+Alt+C", true, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, {}, 1},
    {"Ctrl+V", true, Qt::Key_V, Qt::ControlModifier, {u"paste 0"_s}, 1},
    {"V alone", true, Qt::Key_V, Qt::NoModifier, {}, 1},
    {"another key", true, Qt::Key_F2, Qt::NoModifier, {u"key %1"_s.arg(Qt::Key_F2)}, 1},
  };
  for (const TKey& key : keys) {
    SCOPED_TRACE(key.Name);
    FFrame->SetSelections({{0, 1}});
    FHost.Log.clear();
    heard.clear();
    FFrame->AllowMultiSelect = key.MultiSelect;
    QTest::keyClick(chip, key.Key, key.Modifiers);
    EXPECT_EQ(heard, key.Heard);
    EXPECT_EQ(FFrame->ObtainSelectedCollectionItemIndexList().size(), key.Selected);
    EXPECT_TRUE(FHost.Log.isEmpty()) << FHost.Log.join(u"; "_s).toStdString();
    EXPECT_EQ(FFrame->SelectedViewIndexListAfterRefresh(), (QList<STCollectionItemIndex>{{0, 1}}));
  }

  // Ctrl+V on the second view's scroll box pastes there.
  heard.clear();
  FFrame->CollectionScrollBox(1)->setFocus();
  QTest::keyClick(FFrame->CollectionScrollBox(1), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(FFrame->CollectionScrollBox(1), Qt::Key_V);
  QTest::keyClick(FFrame->CollectionScrollBox(1), Qt::Key_F2);
  EXPECT_EQ(heard, (QStringList{u"paste 1"_s, u"key %1"_s.arg(Qt::Key_F2)}));

  // The menu key opens the chip's menu at its lower left corner.
  chip->setFocus();
  QTest::keyClick(chip, Qt::Key_Menu);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return menu.isVisible(); }));
  EXPECT_EQ(menu.pos(), chip->mapToGlobal(QPoint(0, chip->height())));
  menu.close();
}

// The plain arrows move the focus along a view and the chip reached becomes the selection, unless
// a key action of the host takes the move: moving the selected chips, moving one chip, or selecting.
// Tab into a view selects the chip remembered there again; a chip remembered in another view does
// not hold Tab back.
TEST_F(CollectionFrame, ArrowsAndTabOfferTheMoveToTheKeyActionsAndOtherwiseSelectTheChipReached)
{
  FHost.Views = {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s, u"e"_s}};
  QStringList heard;
  bool takeMoveOne = false, takeMoveSeveral = false, takeSelect = false;
  FFrame->OnMoveCollectionItemByKeyAction = [&](int v, int i, int key, Qt::KeyboardModifiers) {
    heard << u"move %1 %2 %3"_s.arg(v).arg(i).arg(key);
    return takeMoveOne;
  };
  FFrame->OnMoveCollectionItemsByKeyAction = [&](const QList<STCollectionItemIndex>& list, int, Qt::KeyboardModifiers) {
    heard << u"move %1 chips"_s.arg(list.size());
    return takeMoveSeveral;
  };
  FFrame->OnSelectCollectionItemByKeyAction = [&](int v, int i, int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown && key != Qt::Key_Home && key != Qt::Key_End)
      heard << u"select %1 %2 %3"_s.arg(v).arg(i).arg(key);
    return takeSelect;
  };
  FFrame->AllowMultiSelect = true;
  FWindow.show();
  FWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
  FFrame->RefreshCollectionFrame();
  const auto focused = [this] {
    for (int v = 0; v < FFrame->CollectionSize(); ++v)
      for (TDeverirCollectionItem* chip : FFrame->ObtainCollectionItems(v))
        if (chip->hasFocus())
          return chip->Caption();
    return QString();
  };
  const auto selected = [this] {
    QStringList captions;
    for (const TDeverirCollectionItem* chip : FFrame->ObtainSelectedCollectionItemList())
      captions << chip->Caption();
    return captions.join(u' ');
  };

  // Nobody takes the arrow: the chip reached is selected and reported.
  FFrame->SetSelection(0, 0);
  QTest::keyClick(FFrame->ObtainCollectionItem(0, 0), Qt::Key_Right);
  EXPECT_EQ(focused(), u"b"_s);
  EXPECT_EQ(selected(), u"b"_s);
  EXPECT_EQ(heard, (QStringList{u"move 0 0 %1"_s.arg(Qt::Key_Right), u"select 0 0 %1"_s.arg(Qt::Key_Right)}));
  EXPECT_EQ(FHost.Log, QStringList{u"select 0 1 1"_s});
  // The view's last chip keeps a forward arrow, its first a backward one.
  heard.clear();
  FFrame->SetSelection(0, 2);
  QTest::keyClick(FFrame->ObtainCollectionItem(0, 2), Qt::Key_Down);
  EXPECT_EQ(focused(), u"c"_s);
  EXPECT_TRUE(heard.isEmpty());

  // The host moves the chip: the selection stays where it was.
  takeMoveOne = true;
  QTest::keyClick(FFrame->ObtainCollectionItem(0, 2), Qt::Key_Left);
  EXPECT_EQ(heard, QStringList{u"move 0 2 %1"_s.arg(Qt::Key_Left)});
  EXPECT_EQ(selected(), u"c"_s);
  takeMoveOne = false;

  // Several chips selected: their move is offered first.
  heard.clear();
  takeMoveSeveral = true;
  FFrame->SetSelections({{0, 0}, {0, 1}});
  QTest::keyClick(FFrame->ObtainCollectionItem(0, 0), Qt::Key_Right);
  EXPECT_EQ(heard, QStringList{u"move 2 chips"_s});
  EXPECT_EQ(selected(), u"a b"_s);
  takeMoveSeveral = false;

  // Tab onto the first chip of the view where b is remembered selects b again.
  heard.clear();
  FFrame->SetSelection(0, 1);
  FFrame->CollectionScrollBox(0)->setFocus();
  FFrame->ObtainCollectionItem(0, 0)->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(focused(), u"b"_s);
  EXPECT_EQ(selected(), u"b"_s);
  EXPECT_EQ(heard, QStringList{u"move 0 1 %1"_s.arg(Qt::Key_Tab)});
  // Shift+Tab onto the last chip of the other view: b stays remembered there, the focus stays on
  // the chip it reached, which becomes the selection.
  heard.clear();
  FFrame->ObtainCollectionItem(1, 1)->setFocus(Qt::BacktabFocusReason);
  EXPECT_EQ(focused(), u"e"_s);
  EXPECT_EQ(selected(), u"e"_s);
  EXPECT_EQ(heard, (QStringList{u"move 0 1 %1"_s.arg(Qt::Key_Tab), u"select 0 1 %1"_s.arg(Qt::Key_Tab)}));
}

// --- The chart designer's shelves over the sample workspace ------------------------------------

class MetricShelves : public TChartTabFixture {
protected:
  void SetUp() override { SetUpOnSample(); }

  std::shared_ptr<Engine::TChartsWorkspaceService> Workspace() const
  {
    return std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
  }
  // The chart as its definition holds it now.
  Engine::TChart Definition(TDeverirHandle chart) const
  {
    const auto definition = Workspace()->Definition(chart);
    return definition ? std::get<Engine::TChart>(*definition) : Engine::TChart();
  }
  // The field names on each shelf of the chart's type, read from its definition: what the
  // shelves must show.
  QList<QStringList> ExpectedShelves(TDeverirHandle chart) const
  {
    const Engine::TChart definition = Definition(chart);
    QList<QStringList> shelves;
    for (const Engine::TChartShelfRule& rule : Engine::ChartShelfRules(definition.Type)) {
      QStringList names;
      for (const auto* fields : {&definition.Dimensions, &definition.Measures})
        for (const Engine::TChartField& field : *fields)
          if (field.Shelf == rule.Shelf)
            names << field.Name;
      shelves << names;
    }
    return shelves;
  }
  static QList<QStringList> Shown(const TDeverirCollectionFrame& frame)
  {
    QList<QStringList> shelves;
    for (int v = 0; v < frame.CollectionSize(); ++v)
      shelves << ViewCaptions(frame, v);
    return shelves;
  }
};

TEST_F(MetricShelves, EveryChartOfTheSampleShowsEachShelfWithItsFields)
{
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service()); ++i) {
    const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(Service(), i);
    SCOPED_TRACE(CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart).toStdString());
    TChartsChartDesignForm* form = OpenChart(chart);
    ASSERT_TRUE(form);
    const TDeverirCollectionFrame& frame = *form->MetricShelves()->MetricFrame();
    const QList<QStringList> expected = ExpectedShelves(chart);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Shown(frame), expected);
    const auto rules = Engine::ChartShelfRules(Definition(chart).Type);
    for (int v = 0; v < frame.CollectionSize(); ++v) {
      EXPECT_FALSE(frame.CollectionTitleLabel(v)->text().isEmpty());
      const int limit = rules.at(size_t(v)).Limit;
      EXPECT_EQ(frame.CollectionItemLimit(v), limit > 0 ? limit : -1);
      // A full shelf offers no placeholder.
      EXPECT_EQ(frame.CollectionPlaceholder(v)->isHidden(), limit > 0 && expected.at(v).size() >= limit);
      EXPECT_EQ(frame.CollectionPlaceholder(v)->Caption(), u"Drag fields here"_s);
      for (const TDeverirCollectionItem* item : frame.ObtainCollectionItems(v))
        EXPECT_TRUE(item->toolTip().startsWith(item->Caption() + u"\r\n\r\n"_s)) << item->toolTip().toStdString();
    }
  }
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(MetricShelves, AChipMovedThroughTheFrameReachesTheTabTheEngineAndComesBackSelected)
{
  const TDeverirHandle chart = ChartNamed(u"Top Products"_s);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  TDeverirCollectionFrame& frame = *form->MetricShelves()->MetricFrame();
  const int valueShelf = 1;
  ASSERT_EQ(ViewCaptions(frame, valueShelf), (QStringList{u"Quantity"_s, u"Amount"_s, u"Average Amount"_s}));
  QList<STCollectionItemIndex> reported;
  frame.OnSelectCollectionItem = [&](int v, int i, bool) { reported.append({v, i}); };
  // As a drag inside the frame ends: the first value to the end of its shelf.
  frame.OnMoveCollectionItem(valueShelf, 0, valueShelf, 3);
  EXPECT_FALSE(form->ControlsEnabled());
  ASSERT_TRUE(WaitUntil([&] {
    return form->ControlsEnabled() &&
           ViewCaptions(frame, valueShelf) == QStringList{u"Amount"_s, u"Average Amount"_s, u"Quantity"_s};
  }));
  // The chip landed where the tab selected it, and the rebuild kept that selection.
  EXPECT_EQ(frame.ObtainSelectedCollectionItemIndexList(), (QList<STCollectionItemIndex>{{valueShelf, 2}}));
  EXPECT_EQ(frame.SelectedViewIndexListAfterRefresh(), (QList<STCollectionItemIndex>{{valueShelf, 2}}));
  EXPECT_EQ(Shown(frame), ExpectedShelves(chart));
  // The chart's sort still names the measure it sorted by.
  const Engine::TChart definition = Definition(chart);
  ASSERT_EQ(definition.Sorts.size(), 1u);
  EXPECT_TRUE(definition.Sorts.front().IsMeasure);
  EXPECT_EQ(definition.Measures.at(size_t(definition.Sorts.front().Index)).Name, u"Amount"_s);
  ASSERT_EQ(definition.HavingFilters.size(), 1u);
  EXPECT_EQ(definition.Measures.at(size_t(definition.HavingFilters.front().Measure)).Name, u"Amount"_s);
}

// A drag of the chart designer's shelves dropped outside them: a chip on the field tree or on the
// tab is taken off the chart; a place in the shelves that refuses the chip is no drop on the tab
// around them; a field of the tree dropped back on the tree takes nothing off. The drags' events
// reach the targets as the platform delivers them (the drag loop itself needs a display).
TEST_F(MetricShelves, AChipDroppedOnTheFieldTreeOrTheTabIsRemovedAndAFieldDroppedBackIsNot)
{
  const TDeverirHandle chart = ChartNamed(u"Top Products"_s);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  // This program keeps the left pane and the shelves hidden; the test shows them.
  form->LeftPane()->show();
  TDeverirCollectionFrame& frame = *form->MetricShelves()->MetricFrame();
  frame.parentWidget()->show();
  form->window()->resize(1200, 800);
  form->MetricShelves()->RefreshMetricFrame();
  TChartsFieldTree* tree = form->FieldTree();
  ASSERT_TRUE(WaitUntil([tree] { return !tree->findItems(u"amount"_s, Qt::MatchExactly | Qt::MatchRecursive).isEmpty(); }));
  const int valueShelf = 1;
  // Enter, then drop when the target took the drag; whether the drop was taken.
  // The action a target answered on entering, which picks the drag's cursor.
  Qt::DropAction entered = Qt::IgnoreAction;
  const auto drop = [&entered](QWidget* receiver, const QMimeData* data, Qt::DropActions offered, QPoint at) {
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &enter);
    entered = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    if (!enter.isAccepted())
      return false;
    QDropEvent dropped(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &dropped);
    return dropped.isAccepted();
  };
  const auto chipNamed = [&](const QString& caption) -> TDeverirCollectionItem* {
    for (TDeverirCollectionItem* item : frame.ObtainCollectionItems(valueShelf))
      if (item->Caption() == caption)
        return item;
    return nullptr;
  };
  struct TCase {
    const char* Name;
    QString Chip;
    std::function<QWidget*()> Receiver;
    std::function<QPoint()> At;
    bool Removes;
  };
  const TCase cases[] = {
    {"a chip beside itself in its shelf, seen by the tab", u"Average Amount"_s, [&] { return static_cast<QWidget*>(form); },
     [&] {
       TDeverirCollectionItem* chip = chipNamed(u"Average Amount"_s);
       return chip->mapTo(form, QPoint(chip->width() + 2, chip->height() / 2));
     },
     false},
    {"a chip on the field tree", u"Quantity"_s, [&] { return tree->viewport(); },
     [&] { return tree->viewport()->rect().center(); }, true},
    {"a chip on the tab", u"Average Amount"_s, [&] { return static_cast<QWidget*>(form); }, [] { return QPoint(2, 2); },
     true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDeverirCollectionItem* chip = chipNamed(c.Chip);
    ASSERT_TRUE(chip);
    // The press that starts the drag selects the chip.
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, chip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(chip, &press);
    const std::unique_ptr<QMimeData> data(frame.ItemDragData(chip));
    EXPECT_EQ(drop(c.Receiver(), data.get(), frame.ItemDragActions(), c.At()), c.Removes);
    // A target that removes the chip answers the removal, whose cursor shows the chip faint.
    EXPECT_EQ(entered, c.Removes ? Qt::LinkAction : Qt::IgnoreAction);
    if (c.Removes)
      EXPECT_TRUE(WaitUntil([&] { return form->ControlsEnabled() && !chipNamed(c.Chip); }));
    else
      EXPECT_TRUE(chipNamed(c.Chip));
  }
  EXPECT_EQ(ViewCaptions(frame, valueShelf), QStringList{u"Amount"_s});
  EXPECT_EQ(Shown(frame), ExpectedShelves(chart));

  // A field of the tree dragged and dropped back on the tree, or on the tab: nothing goes.
  const QList<QTreeWidgetItem*> amount = tree->findItems(u"amount"_s, Qt::MatchExactly | Qt::MatchRecursive);
  tree->setCurrentItem(amount.first());
  tree->PrepareFieldDrag();
  const std::unique_ptr<QMimeData> field(tree->model()->mimeData(tree->selectionModel()->selectedIndexes()));
  ASSERT_TRUE(field);
  for (QWidget* receiver : {tree->viewport(), static_cast<QWidget*>(form)})
    EXPECT_FALSE(drop(receiver, field.get(), Qt::CopyAction | Qt::MoveAction, QPoint(2, 2)));
  // The field's drag shows the field as a chip of the shelves in its cursors.
  const QImage fieldCursor = frame.ExternalDragCursor(Qt::CopyAction).toImage();
  ASSERT_FALSE(fieldCursor.isNull());
  EXPECT_GE(fieldCursor.width(), frame.CollectionItemWidth);
  tree->EndFieldDrag();
  EXPECT_TRUE(frame.ExternalDragCursor(Qt::CopyAction).isNull()) << "gone with the drag";
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->ControlsEnabled());
  EXPECT_EQ(ViewCaptions(frame, valueShelf), QStringList{u"Amount"_s});
  // After the field's drag the tree takes chips away again, and a chip's drag offers no copy.
  EXPECT_TRUE(frame.DropTargetInfo(tree) && frame.DropTargetInfo(tree)->IsRemoveAction);
  EXPECT_FALSE(frame.ItemDragActions().testFlag(Qt::CopyAction));
}

// The shelves of a window made too narrow for a shelf's chips: the chips stay in one row at the
// shelf's height, the row scrolls sideways with its two buttons and with the wheel over a chip
// until its last chip is in sight, and a window wide enough again shows every chip with the
// buttons gone.
TEST_F(MetricShelves, AShelfTooNarrowForItsChipsKeepsThemInOneRowThatScrollsWithItsButtonsAndTheWheel)
{
  TChartsChartDesignForm* form = OpenChart(ChartNamed(u"Top Products"_s));
  ASSERT_TRUE(form);
  // This program keeps the shelves hidden with their toggle still checked; the hidden toggle
  // shows them once it is clicked off and on.
  auto* showMetric = form->findChild<QAction*>(u"acShowTopPanel"_s);
  ASSERT_TRUE(showMetric);
  if (showMetric->isChecked())
    showMetric->trigger();
  showMetric->trigger();
  ASSERT_TRUE(showMetric->isChecked());
  TDeverirCollectionFrame& frame = *form->MetricShelves()->MetricFrame();
  QWidget* window = form->window();
  const int valueShelf = 1;
  ASSERT_EQ(ViewCaptions(frame, valueShelf).size(), 3);
  TDeverirCollectionScrollBox* box = frame.CollectionScrollBox(valueShelf);
  QWidget* viewport = box->viewport();
  const QList<QToolButton*> buttons = frame.CollectionScrollButtons(valueShelf);
  ASSERT_EQ(buttons.size(), 2);
  // What the user sees of the row: each chip's place in the scroll box's viewport, then the
  // placeholder's when the shelf offers one.
  const auto places = [&] {
    QList<QRect> rects;
    for (const TDeverirCollectionItem* chip : frame.ObtainCollectionItems(valueShelf))
      rects << QRect(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
    const QWidget* placeholder = frame.CollectionPlaceholder(valueShelf);
    if (placeholder->isVisibleTo(box))
      rects << QRect(placeholder->mapTo(viewport, QPoint(0, 0)), placeholder->size());
    return rects;
  };
  const auto inSight = [&](const QRect& place) { return viewport->rect().contains(place); };
  const auto allInSight = [&] { return std::all_of(places().cbegin(), places().cend(), inSight); };
  const auto buttonsShown = [&] { return buttons[0]->isVisible() && buttons[1]->isVisible(); };
  const auto expectOneRow = [&](int height) {
    const QList<QRect> rects = places();
    for (int i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].top(), rects[0].top()) << "place " << i;
      EXPECT_EQ(rects[i].height(), height) << "place " << i;
      if (i > 0)
        EXPECT_EQ(rects[i].left(), rects[i - 1].right() + 1 + frame.CollectionItemSpacing) << "place " << i;
    }
  };

  window->resize(1800, 800);
  ASSERT_TRUE(WaitUntil([&] { return frame.isVisible() && allInSight() && !buttonsShown(); }));
  const int rowHeight = places().first().height();
  ASSERT_GT(rowHeight, 0);
  expectOneRow(rowHeight);

  window->resize(window->minimumWidth(), 800);
  const auto layoutText = [&] {
    QString text = u"window %1, frame %2, box %3:"_s.arg(window->width()).arg(frame.width()).arg(box->width());
    for (const QRect& place : places())
      text += u" %1+%2"_s.arg(place.left()).arg(place.width());
    return text.toStdString();
  };
  ASSERT_TRUE(WaitUntil([&] { return buttonsShown() && !allInSight(); })) << layoutText();
  expectOneRow(rowHeight);
  EXPECT_LE(places().first().bottom(), viewport->height()) << "the row is no taller than its view";

  // The right button scrolls one step: every chip moves left by it.
  QScrollBar* bar = box->horizontalScrollBar();
  const int step = frame.ScrollBarIncrement();
  ASSERT_GT(step, 0);
  const QList<QRect> before = places();
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  ASSERT_EQ(bar->value(), std::min(step, bar->maximum()));
  for (int i = 0; i < before.size(); ++i)
    EXPECT_EQ(places()[i].left(), before[i].left() - bar->value());
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(places(), before);

  // A wheel notch towards the user over the row scrolls forward one step, away from the user back.
  const auto wheel = [&](int delta) {
    const QPointF at(places().first().center());
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  wheel(-120);
  EXPECT_EQ(bar->value(), std::min(step, bar->maximum()));
  wheel(120);
  EXPECT_EQ(bar->value(), 0);

  // The right button reaches the end of the row: the last place ends in sight (a narrow box may
  // be narrower than that place).
  for (int last = -1; bar->value() != last;) {
    last = bar->value();
    QTest::mouseClick(buttons[1], Qt::LeftButton);
  }
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(places().last().right(), viewport->width() - 1) << layoutText() << " at " << bar->value();
  expectOneRow(rowHeight);

  window->resize(1800, 800);
  ASSERT_TRUE(WaitUntil([&] { return allInSight() && !buttonsShown(); }));
  expectOneRow(rowHeight);
}

TEST_F(MetricShelves, ChangesMadeInTheEngineRedrawTheShelvesWithTheSelectionKept)
{
  const TDeverirHandle chart = ChartNamed(u"Amount by Region and Category"_s);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  TDeverirCollectionFrame& frame = *form->MetricShelves()->MetricFrame();
  ASSERT_EQ(Shown(frame), (QList<QStringList>{{u"region"_s}, {u"category"_s}, {u"Amount"_s}}));
  frame.SetSelection(0, 0);
  const TDeverirCollectionItem* chip = frame.ObtainCollectionItem(0, 0);

  struct TCase {
    const char* Name;
    std::function<bool()> Edit;
    bool Accepted;
    QList<QStringList> Shelves;
  };
  const TDeverirHandle service = Service();
  const TCase cases[] = {
    {"swap category and series",
     [&] { return CCDeverir->chartsWorkspaceFormSwapMetricChartField(service, chart, 0, 0, 1, 0); },
     true,
     {{u"category"_s}, {u"region"_s}, {u"Amount"_s}}},
    {"a measure onto a shelf of dimensions",
     [&] { return CCDeverir->chartsWorkspaceFormMoveMetricChartField(service, chart, 2, 0, 0, 0); },
     false,
     {}},
    {"onto the full series shelf",
     [&] { return CCDeverir->chartsWorkspaceFormMoveMetricChartField(service, chart, 0, 0, 1, 0); },
     false,
     {}},
    {"a place that does not exist",
     [&] { return CCDeverir->chartsWorkspaceFormMoveMetricChartField(service, chart, 0, 3, 0, 0); },
     false,
     {}},
    {"series to the end of the categories",
     [&] { return CCDeverir->chartsWorkspaceFormMoveMetricChartField(service, chart, 1, 0, 0, -1); },
     true,
     {{u"category"_s, u"region"_s}, {}, {u"Amount"_s}}},
  };
  for (const TCase& step : cases) {
    SCOPED_TRACE(step.Name);
    EXPECT_EQ(step.Edit(), step.Accepted);
    if (!step.Accepted)
      continue;
    ASSERT_TRUE(WaitUntil([&] { return Shown(frame) == step.Shelves; })) << Shown(frame).size();
    EXPECT_EQ(Shown(frame), ExpectedShelves(chart));
    // The remembered place is selected again, on the chip object that was reused for it.
    EXPECT_EQ(frame.ObtainSelectedCollectionItemIndexList(), (QList<STCollectionItemIndex>{{0, 0}}));
    EXPECT_EQ(frame.ObtainCollectionItem(0, 0), chip);
  }
  // Undo brings the shelves back as the file had them.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(service));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(service));
  EXPECT_TRUE(WaitUntil([&] {
    return Shown(frame) == QList<QStringList>{{u"region"_s}, {u"category"_s}, {u"Amount"_s}};
  }));
}

TEST_F(MetricShelves, ANewChartTypeRebuildsTheShelvesOfThatType)
{
  const TDeverirHandle chart = ChartNamed(u"Amount by Region"_s);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  TDeverirCollectionFrame& frame = *form->MetricShelves()->MetricFrame();
  ASSERT_EQ(frame.CollectionSize(), 3); // category, series, value
  form->UpdateChartType(Engine::ChartsChartPie);
  ASSERT_TRUE(WaitUntil([&] { return form->ControlsEnabled() && frame.CollectionSize() == 2; }));
  EXPECT_EQ(Shown(frame), ExpectedShelves(chart));
  // Both shelves of a pie take one field and hold it: no placeholder.
  EXPECT_TRUE(frame.CollectionPlaceholder(0)->isHidden());
  EXPECT_TRUE(frame.CollectionPlaceholder(1)->isHidden());
}

} // namespace
