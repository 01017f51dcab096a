/*
 * Draws the tabs and turns mouse input into selecting, closing, pinning, scrolling and reordering
 * them. The mouse handlers change the tab list through FModel and keep hover, press and drag state
 * in members, which the painting code reads on the next repaint. FTabX and FCloseDown carry a
 * close click from press to release; FDragPoint, FDragOff and FDragX carry a drag. Input and
 * painting both split on InScrollMode(), because scrolling tabs are positioned inside a band that
 * has its own coordinates. Painting also stores FTabsHeight and FAddButtonXPos, on which later hit
 * tests depend.
 */
#include "theme/SmartTabStrip.h"

#include "theme/TabStripColors.h"
#include "theme/ThemePalette.h"

#include <QActionGroup>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int ScrollInterval = 25;
constexpr int TabHintHideTimeout = 5000;
constexpr int DragStartDistance = 10;

} // namespace

// What DrawTabContent needs to know about one tab. The horizontal edges are strip coordinates
// already adjusted for scrolling or dragging, so they can differ from the tab's place in the
// model's layout.
struct TSmartTabStrip::TTabPaint {
  int index;
  int left;
  int right;
  bool pinned;
  bool active;
  bool hot;
  bool closeAllowed;
  bool centred;
  bool inBand;
};

TSmartTabStrip::TSmartTabStrip(QWidget* parent)
    : QWidget(parent), AddButtonHintStr(u"New Tab"_s), ColorBackground(clBtnFace), ColorOutActive(clGray),
      ColorOutHot(clGray), ColorOutInActive(clGray)
{
  // The set-up below, from the callbacks to the first resize, runs between SetInCreate(true) and
  // SetInCreate(false). Keep new set-up steps that touch the model inside this pair.
  FModel.SetInCreate(true);
  setMouseTracking(true);
  FModel.OnRepaint = [this] { update(); };
  // Goes through the virtual TabChanged(), so a subclass override sees the change before, or
  // instead of, the OnTabChange handler.
  FModel.OnTabChange = [this](TTabChangeSender sender) { TabChanged(sender); };
  // The scale is passed as a ratio: if S() enlarges by half, this is 144 to 96.
  FModel.ChangeScale(S(96), 96);
  FScrollTimer.setInterval(ScrollInterval);
  connect(&FScrollTimer, &QTimer::timeout, this, &TSmartTabStrip::ScrollTimerTimer);
  resize(150, height());
  FModel.SetInCreate(false);
}

// FDefPopup is a QPointer, so it is null if the menu has already been destroyed, and deleting null
// does nothing. Deleting the menu here also takes it off this widget's child list, so it is not
// destroyed a second time.
TSmartTabStrip::~TSmartTabStrip() { delete FDefPopup; }

int TSmartTabStrip::S(int value) const { return ScaleValue(this, value); }

QColor TSmartTabStrip::ToQColor(TColor color, int alpha) const
{
  QColor result = ColorRefToQColor(color);
  result.setAlpha(alpha);
  return result;
}

void TSmartTabStrip::TabChanged(TTabChangeSender sender)
{
  if (OnTabChange)
    OnTabChange(sender);
}

void TSmartTabStrip::AddObject(const QString& tab, QObject* object, TColor color, TTabChangeSender sender)
{
  // The size goes to the model first, because a strip that has not been shown may not have had a
  // resize event yet, and the model would lay out the tab at an outdated size.
  SyncSize();
  FModel.AddObject(tab, object, color, sender);
}

void TSmartTabStrip::InsertObj(int index, const QString& tab, QObject* object, TColor color)
{
  SyncSize();
  FModel.InsertObj(index, tab, object, color);
}

void TSmartTabStrip::DeleteTab(int index)
{
  // The tab that moves into the freed index would otherwise be drawn hot, although the mouse has
  // not been found over it.
  if (index == FHotIdx)
    FHotIdx = -1;
  SyncSize();
  FModel.DeleteTab(index);
}

int TSmartTabStrip::GetTabAtXY(int x, int y) { return FModel.GetTabAtXY(x, y); }

QRect TSmartTabStrip::GetTabRect(int index) { return FModel.GetTabRect(index); }

// S(100) / 100.0 turns the widget's scaling into a plain factor: S(100) = 150 gives 1.5.
void TSmartTabStrip::SetCustomPinnedTabWidth(int width) { FModel.SetCustomPinnedTabWidth(width, S(100) / 100.0); }

// Ends a drag without waiting for the release. Clearing FDragPoint matters as much as the flag:
// MouseMove starts a drag only while a press point is set, so holding the button and moving on
// does not begin a new one.
void TSmartTabStrip::CancelDrag()
{
  FModel.SetDragging(false);
  FDragPoint = QPoint(-1, -1);
}

void TSmartTabStrip::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  FModel.SetSize(width(), height());
  FModel.CalcLayout();
  // The close box hit test and the painted cross both take their vertical position from
  // FTabsHeight. paintEvent computes it with the same formula, so change the two together.
  FTabsHeight = height() - 1 - TSmartTabsModel::TabOffsetTop;
  update();
}

// ---- Hit tests -------------------------------------------------------------------------------

QRect TSmartTabStrip::CloseBox(int right) const
{
  // Horizontally this matches the box that DrawTabContent fills. At scale 1 a tab ending at x =
  // 200 has its box start at 200 - 12 - 3 = 185, and the painting gets there as (200 - 12) - 3.
  return QRect(right - S(12) - S(3), FTabsHeight / 2 + FModel.TabOffsetTop + S(4) - S(8), S(12), S(12));
}

bool TSmartTabStrip::InBandCloseBox(int tab, int x, int y) const
{
  // GetScrollTabPoly counts from the first scrolling tab, so the pinned tabs are subtracted from
  // the index.
  const QRect outline = FModel.GetScrollTabPoly(tab - FModel.PinnedTabs());
  // Converts a strip x into a band x by removing what lies left of the band and adding the
  // scrolled distance. With no tab offset, a pinned area of 60, a scroll button of 20 and a scroll
  // offset of 100, x = 130 becomes 130 + 100 - 60 - 20 = 150.
  const int bx = x + FModel.ScrollOff() - FModel.TabOffset() - FModel.BmPWidth() - FModel.ScrollBtnWidth();
  return CloseBox(outline.right()).contains(bx, y);
}

// Returns the tab whose close box is under the point, or -1. It works with the unscrolled
// outlines, so scroll mode uses InBandCloseBox for the band instead. Turning ShowClose off does
// not make it return -1; MouseDown and MouseUp test that setting themselves.
int TSmartTabStrip::GetCloseAtXY(int x, int y)
{
  const int t = FModel.GetTabAtXY(x, y);
  if (FModel.TabPinned(t))
    return -1;
  // With AutoHideClose, an inactive tab narrower than MinCloseWidth has no close box, while the
  // active tab keeps its own at any width.
  if (ShowClose && AutoHideClose && t != FModel.ActiveTab() && FModel.TabWidth() < TSmartTabsModel::MinCloseWidth)
    return -1;
  if (t == -1)
    return -1;
  return CloseBox(FModel.GetTabPoly(t).right()).contains(x, y) ? t : -1;
}

bool TSmartTabStrip::IsOverAddButton(int x, int y) const
{
  // FAddButtonXPos is the right edge of the last tab as DrawTabsNormal last painted it, so a
  // button that follows the tabs is hit where it was last seen. It is -1 until the first such
  // paint.
  const int left = AddButtonAlignRight ? width() - FModel.AddBtnWidth() : FAddButtonXPos;
  return QRect(left, 0, FModel.AddBtnWidth() + 1, height() - 1).contains(x, y);
}

bool TSmartTabStrip::IsOverLeftButton(int x, int y) const
{
  // At scroll offset 0 there is nothing further left, so the button counts as not hit and shows
  // neither hover nor press. IsOverRightButton does the same at ScrollMax().
  return QRect(FModel.TabOffset() + FModel.BmPWidth(), 0, FModel.ScrollBtnWidth() + 1, height() - 1).contains(x, y) &&
         FModel.ScrollOff() != 0;
}

bool TSmartTabStrip::IsOverRightButton(int x, int y) const
{
  const int left = width() - AddButtonWidth() - FModel.ScrollBtnWidth();
  return QRect(left, 0, FModel.ScrollBtnWidth() + 1, height() - 1).contains(x, y) &&
         FModel.ScrollOff() != FModel.ScrollMax();
}

// Computes where the active tab starts from widths and counts. Neighbours overlap by TabOverLap,
// so each step is a width less the overlap. With no offset, overlap 1, two pinned tabs of 40, a
// margin of 5 and tabs of 100, tab 3 starts at 2 * 39 + 1 * 99 + 5 = 182.
int TSmartTabStrip::ActiveTabLeft() const
{
  const int active = FModel.ActiveTab();
  const int pinnedStep = FModel.PinnedWidth() - TSmartTabsModel::TabOverLap;
  if (FModel.TabPinned(active))
    return FModel.TabOffset() + active * pinnedStep;
  int left = FModel.TabOffset() + FModel.PinnedTabs() * pinnedStep +
             (active - FModel.PinnedTabs()) * (FModel.TabWidth() - TSmartTabsModel::TabOverLap);
  if (FModel.PinnedTabs() > 0)
    left += TSmartTabsModel::PinnedMarginRight;
  return left;
}

// ---- Mouse -----------------------------------------------------------------------------------

void TSmartTabStrip::SetHot(bool& flag, bool value)
{
  // Mouse moves call this for several flags at a time, so a repaint is requested only when a value
  // really changes.
  if (flag != value) {
    flag = value;
    update();
  }
}

void TSmartTabStrip::SetHotIndex(int value)
{
  if (FHotIdx != value) {
    FHotIdx = value;
    update();
  }
}

void TSmartTabStrip::StartScrollTimer(bool left, bool right)
{
  if (left || right) {
    // The direction is set even while the timer runs, so a drag that goes from one edge to the
    // other reverses without a restart. If both sides are given, left wins.
    FScrollDirection = left ? -1 : 1;
    // A click scrolls a step at once; held, the timer goes on stepping.
    if (!FScrollTimer.isActive()) {
      ScrollTimerTimer();
      FScrollTimer.start();
    }
  } else {
    FScrollTimer.stop();
  }
}

void TSmartTabStrip::ScrollTimerTimer()
{
  // Scrolling during a drag can give the dragged tab another index. The index is read before the
  // step to notice that, and the close highlight is then dropped because it belonged to the old
  // position.
  const int dragTab = FModel.DragTab();
  FModel.ScrollStep(FScrollDirection);
  if (FModel.Dragging() && FModel.DragTab() != dragTab)
    FHotClose = false;
}

void TSmartTabStrip::mousePressEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  MouseDown(event->button(), p.x(), p.y());
}

// Starts one of several gestures: a close click, a selection that may turn into a drag, an add
// click, scrolling, or the menu. A left press on a close box does not select the tab. State left
// over from an earlier gesture is cleared first.
void TSmartTabStrip::MouseDown(Qt::MouseButton button, int x, int y)
{
  FTabX = -1;
  FCloseDown = false;
  FModel.SetDragging(false);
  FDragPoint = QPoint(-1, -1);
  if (button == Qt::LeftButton) {
    if (FModel.InScrollMode()) {
      const int t = FModel.GetTabAtXY(x, y);
      FPopUpTab = t;
      if (t >= 0) {
        // FTabX now names the tab whose close box was pressed. While it stays -1, the press
        // selects the tab instead.
        if (ShowClose && !FModel.TabPinned(t) && InBandCloseBox(t, x, y))
          FTabX = t;
        if (FTabX == -1) {
          FModel.SetActiveTab(t);
          update();
          // Selecting comes first, because the tab to drag is the one that is active afterwards.
          // Setting FDragPoint only prepares the drag; MouseMove starts it.
          FModel.SetDragTab(FModel.ActiveTab());
          FDragPoint = QPoint(x, y);
        } else {
          // Nothing is closed yet. MouseUp asks the host to close the tab only if the release
          // lands on the same box.
          FCloseDown = true;
          update();
        }
      }
    } else {
      const int e = GetCloseAtXY(x, y);
      FTabX = e;
      FPopUpTab = e;
      if (e != -1 && ShowClose) {
        FCloseDown = true;
        update();
      } else {
        const int t = FModel.GetTabAtXY(x, y);
        if (t != -1) {
          FModel.SetActiveTab(t);
          update();
          FModel.SetDragTab(t);
          FDragPoint = QPoint(x, y);
        }
      }
    }
    if (FModel.ShowButton() && AddButtonEnabled) {
      const bool down = IsOverAddButton(x, y);
      SetHot(FButtonDown, down);
      if (down && FModel.InScrollMode())
        FModel.SetDragTab(-1);
    }
    if (FModel.InScrollMode()) {
      const bool l = IsOverLeftButton(x, y);
      const bool r = IsOverRightButton(x, y);
      SetHot(FButtonLeftDown, l);
      SetHot(FButtonRightDown, r);
      // This also stops a running timer when the press was on neither button.
      StartScrollTimer(l, r);
      if (l || r)
        FModel.SetDragTab(-1);
    }
  } else if (button == Qt::RightButton) {
    // This is -1 when no tab is under the mouse, and ShowDefaultPopup then leaves out the pin
    // command.
    FPopUpTab = FModel.GetTabAtXY(x, y);
    if (!HasPopupMenu())
      ShowDefaultPopup(mapToGlobal(QPoint(x, y)));
  }
}

void TSmartTabStrip::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  MouseMove(event->buttons(), p.x(), p.y());
}

// Works in two halves. The first handles scrolling tabs right of the pinned area in scroll mode;
// the second handles everything else, in plain strip coordinates. Either half updates the hover
// state, may start a drag, and moves a tab already being dragged.
void TSmartTabStrip::MouseMove(Qt::MouseButtons buttons, int x, int y)
{
  const bool leftHeld = buttons & Qt::LeftButton;
  const bool nearPress =
    FDragPoint != QPoint(-1, -1) && int(std::hypot(x - FDragPoint.x(), y - FDragPoint.y())) < DragStartDistance;
  const bool canStartDrag = leftHeld && AllowTabDrag && !FModel.TabPinned(FModel.ActiveTab()) && nearPress;
  setToolTip(QString());
  if (FModel.InScrollMode() && x > FModel.TabOffset() + FModel.BmPWidth()) {
    const int t = FModel.GetTabAtXY(x, y);
    if (t >= 0 && t != FHotIdx)
      SetHotIndex(t);
    else if (t == -1 && FHotIdx != -1)
      SetHotIndex(-1);
    if (!FModel.Dragging()) {
      const int k = t - FModel.PinnedTabs();
      const int c = t >= 0 && InBandCloseBox(t, x, y) ? t : -1;
      // While a close box is held, FTabX stays on the pressed tab and FHotClose alone follows the
      // mouse. After a press on tab 3's box, moving off gives c = -1 and clears the highlight;
      // moving back gives 3 and restores it, and a release there still closes.
      if (!FCloseDown && FTabX != c) {
        FTabX = c;
        update();
      }
      const bool farLeft =
        FModel.ScrollOff() >= 1 && FModel.GetScrollTabPoly(k).left() < FModel.ScrollOff() - FModel.BmTWidth();
      if (!farLeft)
        SetHot(FHotClose, c == FTabX);
      SetHot(FHotButtonLeft, IsOverLeftButton(x, y));
      SetHot(FHotButtonRight, IsOverRightButton(x, y));
      if (FModel.ShowButton() && AddButtonEnabled)
        SetHot(FHotButton, IsOverAddButton(x, y));
      if (canStartDrag) {
        FModel.SetDragging(true);
        FDragPoint = QPoint(-1, -1);
        FModel.SetDragTab(FModel.ActiveTab());
        // Marks that the tab has no dragged position yet, so DrawTabsScrolled leaves it in its own
        // slot until the next move.
        FDragX = DragNotMoved;
        const int bandX = x + FModel.ScrollOff() - FModel.TabOffset() - FModel.BmPWidth() - FModel.ScrollBtnWidth();
        // The grab offset is the distance from the tab's left edge to the mouse. A band x of 250
        // on a tab starting at 200 gives 50, and a later move to strip x = 150 then puts the tab
        // at 100.
        FDragOff =
          FDockX != 0 ? FDockX : bandX - FModel.GetScrollTabPoly(FModel.ActiveTab() - FModel.PinnedTabs()).left();
      }
    } else if (FModel.DragTab() >= FModel.PinnedTabs()) {
      // Looks up the tab at half height instead of the mouse's own y, so the drag still finds its
      // target when the mouse strays above or below the strip.
      const int u = FModel.GetTabAtXY(x, height() / 2);
      if (u != FModel.DragTab() && u != -1) {
        FModel.MoveDraggedTab(u);
        FHotClose = false;
      }
      FDragX = x - FDragOff;
      update();
    }
  } else {
    FHotButtonLeft = false;
    FHotButtonRight = false;
    int t = FModel.GetTabAtXY(x, y);
    // In scroll mode this half covers the pinned area, so a hit on a scrolling tab at its edge is
    // treated as no tab.
    if (FModel.InScrollMode() && t == FModel.PinnedTabs())
      t = -1;
    if (t != FHotIdx) {
      if (FModel.InScrollMode() && t > FModel.PinnedTabs())
        t = -1;
      FHotIdx = t;
      update();
    }
    if (!FModel.Dragging()) {
      const int e = GetCloseAtXY(x, y);
      if (!FCloseDown && FTabX != e) {
        FTabX = e;
        update();
      }
      SetHot(FHotClose, e == FTabX);
      if (FModel.ShowButton() && AddButtonEnabled)
        SetHot(FHotButton, IsOverAddButton(x, y));
      if (canStartDrag) {
        FModel.SetDragging(true);
        FDragPoint = QPoint(-1, -1);
        FDragOff = FDockX != 0 ? FDockX : x - ActiveTabLeft();
      }
    }
    // Not an else of the block above: the move that starts a drag must also set FDragX here,
    // because DrawTabsNormal uses it as soon as Dragging() is true and has no check for
    // DragNotMoved.
    if (FModel.Dragging()) {
      const int u = FModel.GetTabAtXY(x, height() / 2);
      const int dragged = FModel.DragTab();
      if (u != dragged && u != -1) {
        // Tabs change places only within their own group, which keeps the pinned tabs ahead of the
        // others.
        if (FModel.TabPinned(u) == FModel.TabPinned(dragged))
          FModel.MoveDraggedTab(u);
        FHotClose = false;
      }
      const int w = FModel.TabPinned(FModel.DragTab()) ? FModel.PinnedWidth() : FModel.TabWidth();
      // The furthest left edge that keeps the whole tab inside its area. In a strip 800 wide, a
      // tab of 120 stops at 680.
      const int limit = FModel.InScrollMode() ? FModel.TabOffset() + FModel.BmPWidth() - w : width() - w;
      // The upper limit is applied last, so it wins when the area is narrower than the tab and the
      // limit falls below TabOffset(). std::clamp would not allow such a range.
      FDragX = std::min(std::max(x - FDragOff, FModel.TabOffset()), limit);
      update();
    }
  }
  // A tab dragged onto or past a scroll button keeps the band scrolling that way. Between the
  // buttons both arguments are false, which stops the timer.
  if (FModel.InScrollMode() && leftHeld && FModel.Dragging() && !FModel.TabPinned(FModel.DragTab())) {
    const bool atRight = x > width() - FModel.ScrollBtnWidth() - AddButtonWidth();
    const bool atLeft = x < FModel.TabOffset() + FModel.BmPWidth() + FModel.ScrollBtnWidth();
    StartScrollTimer(atLeft, atRight);
  }
}

void TSmartTabStrip::mouseReleaseEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  MouseUp(event->button(), p.x(), p.y());
}

void TSmartTabStrip::MouseUp(Qt::MouseButton button, int x, int y)
{
  FScrollTimer.stop();
  if (FModel.Dragging()) {
    FModel.SetDragging(false);
    FDragOff = 0;
    if (FModel.InScrollMode())
      FModel.SetActiveTab(FModel.ActiveTab());
    else
      update();
  }
  if (button == Qt::LeftButton) {
    // An add click needs both the press and the release on the button.
    if (FModel.ShowButton() && AddButtonEnabled && FButtonDown && IsOverAddButton(x, y)) {
      if (OnAddClick)
        OnAddClick();
      update();
    }
    int c;
    if (FModel.InScrollMode()) {
      const int t = FModel.GetTabAtXY(x, y);
      c = t >= 0 && !FModel.TabPinned(t) && InBandCloseBox(t, x, y) ? t : -1;
    } else {
      c = GetCloseAtXY(x, y);
    }
    // A release over no close box also gives c = -1, so comparing with FTabX is not enough and -1
    // is excluded separately.
    if (ShowClose && c == FTabX && FCloseDown && FTabX != -1) {
      if (OnCloseTab) {
        // The host has to agree: without a handler, or if it leaves close false, the tab stays.
        // FCloseDown remains set during the call, so mouse moves handled meanwhile do not change
        // FTabX. The same index is used for the deletion, so a handler that sets close must not
        // reorder the list.
        bool close = false;
        OnCloseTab(FTabX, close);
        if (close)
          DeleteTab(FTabX);
      }
      update();
    }
  }
  // The press state is cleared last, because the add and close checks above still read it.
  FButtonDown = FButtonLeftDown = FButtonRightDown = false;
  FHotButton = FHotButtonLeft = FHotButtonRight = false;
  FCloseDown = FHotClose = false;
  FTabX = -1;
}

void TSmartTabStrip::leaveEvent(QEvent* event)
{
  FHotIdx = -1;
  FHotButton = FHotButtonLeft = FHotButtonRight = false;
  // A close box still being held keeps its tab, so that MouseUp can compare the release with it.
  if (!FCloseDown)
    FTabX = -1;
  update();
  QWidget::leaveEvent(event);
}

void TSmartTabStrip::wheelEvent(QWheelEvent* event)
{
  const int delta = event->angleDelta().y();
  if (isVisible() && FModel.InScrollMode() && delta != 0) {
    // One wheel event scrolls one step whatever the size of its delta. A negative delta, the wheel
    // turned towards the user, scrolls right.
    FModel.ScrollStep(delta < 0 ? 1 : -1);
    event->accept();
    return;
  }
  QWidget::wheelEvent(event);
}

bool TSmartTabStrip::event(QEvent* event)
{
  if (event->type() == QEvent::ToolTip) {
    ShowHint(static_cast<QHelpEvent*>(event));
    return true;
  }
  return QWidget::event(event);
}

void TSmartTabStrip::ShowHint(QHelpEvent* event)
{
  if (FModel.Dragging())
    return;
  const int x = event->pos().x();
  const int y = event->pos().y();
  const int t = FModel.GetTabAtXY(x, y);
  QRect rect;
  bool applies = false;
  if (t != -1 && FModel.InScrollMode() && x > FModel.TabOffset() + FModel.BmPWidth()) {
    const QRect outline = FModel.GetScrollTabPoly(t - FModel.PinnedTabs());
    const int bandLeft = FModel.TabOffset() + FModel.BmPWidth() + FModel.ScrollBtnWidth();
    // Moves the outline from band to strip coordinates and cuts it at the band's left edge. With a
    // scroll offset of 250 and a band starting at 80, an outline at 300 gives 130, while one at
    // 240 gives 70 and is raised to 80.
    const int left = std::max(outline.left() - FModel.ScrollOff() + bandLeft, bandLeft);
    const int right = std::min(left + FModel.TabWidth(), width() - FModel.ScrollBtnWidth() - AddButtonWidth());
    rect = QRect(QPoint(left, outline.top()), QPoint(right, outline.bottom()));
    applies = left < x && x < right;
  } else if (t != -1) {
    rect = FModel.GetTabPoly(t);
    applies = true;
  }
  if (applies) {
    // Qt hides the tip once the mouse leaves rect, so moving on to another tab does not keep the
    // old name on screen.
    QToolTip::showText(event->globalPos(), FModel.GetTabName(t), this, rect, TabHintHideTimeout);
  } else if (FModel.ShowButton() && IsOverAddButton(x, y) && !AddButtonHintStr.isEmpty()) {
    QToolTip::showText(event->globalPos(), AddButtonHintStr, this, QRect(), TabHintHideTimeout);
  } else {
    QToolTip::hideText();
  }
}

void TSmartTabStrip::ShowDefaultPopup(const QPoint& globalPos)
{
  // A closed menu stays allocated until the next right click or the strip's destruction. It is
  // rebuilt each time because its entries and check mark reflect the tab list of the moment.
  delete FDefPopup;
  FDefPopup = new QMenu(this);
  auto addItem = [this](const QString& caption, int tag) {
    QAction* action = FDefPopup->addAction(caption);
    action->setData(tag);
    // A tag below tagPin is a tab index, so these entries can carry the check mark of the active
    // tab.
    if (tag < tagPin) {
      action->setCheckable(true);
      action->setChecked(tag == FModel.ActiveTab());
    }
    connect(action, &QAction::triggered, this, [this, tag] { DefPopupItemClick(tag); });
  };
  addItem(u"New tab"_s, tagNewTab);
  FDefPopup->addSeparator();
  if (FPopUpTab != -1) {
    if (FModel.TabPinned(FPopUpTab))
      addItem(u"Unpin this tab"_s, tagUnpin);
    else
      addItem(u"Pin this tab"_s, tagPin);
    FDefPopup->addSeparator();
  }
  for (int i = 0; i < FModel.Count(); ++i)
    addItem(FModel.GetTabName(i), i);
  FDefPopup->popup(globalPos);
}

QMenu* TSmartTabStrip::DefaultPopup() const { return FDefPopup; }

// Pinning acts on FPopUpTab, the tab under the mouse when the menu was opened, and not on the
// active tab. A tag that is no command is taken as the index of the tab to select.
void TSmartTabStrip::DefPopupItemClick(int tag)
{
  if (tag == tagPin && FPopUpTab != -1)
    FModel.PinTab(FPopUpTab);
  else if (tag == tagUnpin && FPopUpTab != -1)
    FModel.UnPinTab(FPopUpTab);
  else if (tag == tagNewTab) {
    if (OnAddClick)
      OnAddClick();
  } else
    FModel.SetActiveTab(tag);
  update();
}

// ---- Painting --------------------------------------------------------------------------------

void TSmartTabStrip::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // A transparent strip shows its parent's background for the area it covers. DrawWindowBackground
  // without DrawChildren keeps the parent from painting its child widgets, which would include
  // this strip again.
  if (!Transparent)
    painter.fillRect(rect(), ToQColor(ColorBackground));
  else if (QWidget* parent = parentWidget())
    parent->render(&painter, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
  // An empty strip shows its background alone, without an add button. The drawing functions can
  // therefore rely on at least one tab, as DrawTabsNormal does when it asks for the last one.
  if (FModel.Count() == 0)
    return;
  FModel.SetSize(width(), height());
  FModel.CalcLayout();
  FTabsHeight = height() - 1 - TSmartTabsModel::TabOffsetTop;
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(font());
  if (FModel.InScrollMode())
    DrawTabsScrolled(painter);
  else
    DrawTabsNormal(painter);
}

void TSmartTabStrip::FillTab(QPainter& painter, const QRect& outline, TColor color, int alpha) const
{
  // A QRect made from two corners includes both, so the right column and bottom row are left out
  // here for the border lines. An outline from 10 to 110 is filled from 10 to 109.
  painter.fillRect(QRect(QPoint(outline.left(), outline.top()), QPoint(outline.right() - 1, outline.bottom() - 1)),
                   ToQColor(color, alpha));
}

void TSmartTabStrip::DrawOpenBottom(QPainter& painter, int left, int right, TColor color)
{
  // The active tab merges into the content below: its bottom row takes the tab's colour over
  // the background at the active level.
  const int bottom = height() - 1;
  right = std::min(right, width());
  if (right > left) {
    // The opaque background goes first to cover the border line already drawn there. With
    // LevelTabActive below 255, that line would otherwise show through the tab's colour.
    painter.fillRect(QRect(left, bottom, right - left, 1), ToQColor(ColorBackground));
    painter.fillRect(QRect(left, bottom, right - left, 1), ToQColor(color, LevelTabActive));
  }
}

// Draws the image, close cross and caption, each taking its space from the text rectangle so that
// the caption is shortened to what remains. At scale 1 an unpinned tab from 100 to 220 with an
// image and a cross moves its text left to 108 and 124, and its right to 208 and 204.
void TSmartTabStrip::DrawTabContent(QPainter& painter, const TTabPaint& tab)
{
  const int t = TSmartTabsModel::TabOffsetTop;
  const int b = height() - 1;
  const TColor tabColor = FModel.TabColor(tab.index);
  QRect text(QPoint(tab.left, t), QPoint(tab.right, b));
  if (!tab.pinned)
    text.setLeft(text.left() + S(8));
  // Pinned tabs show their image even with ShowImages off. The others need that setting and, with
  // AutoHideImages, a width above 80.
  const bool images =
    OnGetImageIndex && !Images.isEmpty() && (tab.pinned || (ShowImages && (!AutoHideImages || FModel.TabWidth() > 80)));
  if (images) {
    int index = -1;
    OnGetImageIndex(tab.index, index);
    if (index >= 0 && index < Images.size()) {
      const int y = t + ((height() - t) / 2 - S(8));
      Images[index].paint(&painter, QRect(text.left() + S(-3), y, S(16), S(16)));
      text.setLeft(text.left() + S(16));
    }
  }
  // Compares with FHotIdx instead of tab.hot, because the active tab is passed with hot false and
  // still shows its cross under the mouse.
  if (tab.closeAllowed && tab.index == FHotIdx) {
    const int cx = tab.right - S(12);
    const int cy = FTabsHeight / 2 + t + S(4);
    QColor cross(175, 175, 175);
    if (FTabX == tab.index && FHotClose) {
      const bool darkDefault = DarkTheme && tabColor == ColorToRGB(FModel.ColorTabActive());
      const int amount = FCloseDown ? (darkDefault ? 15 : -100) : (darkDefault ? 30 : -50);
      const QColor box = ToQColor(GetShadowColor(tabColor, amount));
      painter.fillRect(QRect(cx - S(3), cy - S(9), S(12), S(12)), box);
      cross = Qt::white;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(cross, 1.6));
    painter.drawLine(cx, cy, cx + S(6), cy - S(6));
    painter.drawLine(cx + S(6), cy, cx, cy - S(6));
    painter.setRenderHint(QPainter::Antialiasing, false);
    text.setRight(text.right() - S(12));
  }
  if (!tab.pinned)
    text.setRight(text.right() - S(4));
  TColor textColor;
  TColor outlineColor;
  if (tab.active) {
    textColor = ContrastTextColor(FModel.TabColor(FModel.ActiveTab()));
    outlineColor = ColorOutActive;
  } else if (tab.hot) {
    textColor = ContrastTextColor(tabColor);
    outlineColor = ColorOutHot;
  } else {
    textColor = DimmedTextColor(tabColor, DarkTheme);
    outlineColor = ColorOutInActive;
  }
  const int flags = Qt::AlignVCenter | Qt::TextSingleLine | (tab.centred ? Qt::AlignHCenter : Qt::AlignLeft);
  const QString caption = painter.fontMetrics().elidedText(FModel.GetTabName(tab.index), Qt::ElideRight, text.width());
  if (Outline) {
    painter.setPen(ToQColor(outlineColor));
    // The outline is the caption drawn four times, shifted by one pixel each way. The real text
    // must come after it to stay readable.
    for (const QPoint shift : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, 1), QPoint(0, -1)})
      painter.drawText(text.translated(shift), flags, caption);
  }
  painter.setPen(ToQColor(textColor));
  painter.drawText(text, flags, caption);
  if (OnCustomDraw) {
    const TTabDrawState state = tab.active ? stSelected : tab.hot ? stHot : stNormal;
    // Saving and restoring keeps a host's pen, font or clip changes from affecting the tabs
    // painted after this one.
    painter.save();
    OnCustomDraw(painter, QRect(QPoint(tab.left, t), QPoint(tab.right, b)), caption, state, tab.index);
    painter.restore();
  }
}

// Paints from right to left and leaves the active tab for last, so that it lies over its
// neighbours, also while it is being dragged across them.
void TSmartTabStrip::DrawTabsNormal(QPainter& painter)
{
  const int t = TSmartTabsModel::TabOffsetTop;
  const int b = height() - 1;
  const int count = FModel.Count();
  const int active = FModel.ActiveTab();
  const QPen hotPen(ToQColor(ColorBrdHot));
  const QPen inactivePen(ToQColor(ColorBrdInActive));
  const QPen activePen(ToQColor(ColorBrdActive));
  int activeLeft = 0;
  FAddButtonXPos = FModel.GetTabPoly(count - 1).right();
  for (int i = count - 1; i >= 0; --i) {
    const QRect poly = FModel.GetTabPoly(i);
    const int l = poly.left();
    const int r = poly.right();
    if (i == active) {
      activeLeft = l;
      continue;
    }
    const bool pinned = FModel.TabPinned(i);
    const bool hot = i == FHotIdx;
    // A tab's right line is also the left border of the next one, so it is drawn at full height
    // when that neighbour is hot.
    const bool nextHot = i + 1 == FHotIdx && !FModel.Dragging();
    const TColor color = FModel.TabColor(i);
    FillTab(painter, QRect(QPoint(l - 1, t - 1), QPoint(r, b)),
            hot ? TabHotColor(color, DarkTheme) : TabContrastColor(color, DarkTheme), LevelTabActive);
    painter.setPen(hot ? hotPen : inactivePen);
    if (pinned) {
      painter.drawLine(r, t - 1, r, b);
    } else {
      // The tab after a dragged one needs a left separator of its own, because the active tab is
      // no longer in its slot to draw that border.
      if (FModel.Dragging() && active == i - 1 && !FModel.TabPinned(active))
        painter.drawLine(l, t + 4, l, b - 4);
      if (hot || nextHot)
        painter.drawLine(r, t - 1, r, b);
      else
        painter.drawLine(r, t + 4, r, b - 4);
    }
    const bool closeAllowed =
      !pinned && ShowClose && (!AutoHideClose || TSmartTabsModel::MinCloseWidth < FModel.TabWidth());
    DrawTabContent(painter, {i, l, r, pinned, false, hot, closeAllowed, pinned, false});
  }
  if (FModel.ShowButton())
    DrawAddButton(painter, false);
  if (active < 0 || active >= count)
    return;
  const bool pinned = FModel.TabPinned(active);
  const int w = pinned ? FModel.PinnedWidth() : FModel.TabWidth();
  const int l = FModel.Dragging() ? FDragX : activeLeft;
  const int r = l + w;
  FillTab(painter, QRect(QPoint(active == 0 ? l - 1 : l, t - 1), QPoint(r, b)), FModel.TabColor(active),
          LevelTabActive);
  painter.setPen(activePen);
  if (active != 0)
    painter.drawLine(l, t - 1, l, b);
  else if (!pinned && FModel.Dragging())
    painter.drawLine(l - 1, t - 1, l - 1, b);
  painter.drawLine(r, t - 1, r, b);
  // The bottom line is drawn on both sides of the active tab. DrawOpenBottom then fills the
  // stretch below the tab.
  painter.drawLine(0, b, l, b);
  painter.drawLine(r + 1, b, width(), b);
  DrawOpenBottom(painter, active == 0 ? l : l + 1, r, FModel.TabColor(active));
  DrawTabContent(painter,
                 {active, l, r, pinned, true, false, ShowClose && !pinned && !FModel.Dragging(), pinned, false});
}

void TSmartTabStrip::DrawAddButton(QPainter& painter, bool scrolled)
{
  const int t = TSmartTabsModel::TabOffsetTop;
  const int b = height() - 1;
  const bool right = scrolled || AddButtonAlignRight;
  const int left = right ? width() - FModel.AddBtnWidth() : FAddButtonXPos;
  const QRect button(QPoint(left, t - 1), QPoint(left + FModel.AddBtnWidth() - 1, b - 1));
  if (right) {
    painter.setPen(ToQColor(ColorBrdActive));
    painter.drawLine(left, t - 2, left, b);
  }
  if (AddButtonEnabled) {
    if (FButtonDown) {
      QColor pressed = ToQColor(ColorTabHot, LevelTabHot);
      // Darkens a channel by 8 and leaves values up to 8 alone so that none goes below zero: 255
      // becomes 247, while 5 stays 5.
      auto lower = [](int channel) { return channel > 8 ? channel - 8 : channel; };
      pressed.setRgb(lower(pressed.red()), lower(pressed.green()), lower(pressed.blue()), pressed.alpha());
      painter.fillRect(button, pressed);
    } else if (FHotButton) {
      painter.fillRect(button, ToQColor(ColorTabHot, LevelTabHot));
    }
  }
  if (AddButtonImageIdx >= 0 && AddButtonImageIdx < Images.size()) {
    const QRect image((button.width() - S(16)) / 2 + button.left(), (button.height() - S(16)) / 2 + button.top() + 1,
                      S(16), S(16));
    Images[AddButtonImageIdx].paint(&painter, image, Qt::AlignCenter,
                                    AddButtonEnabled ? QIcon::Normal : QIcon::Disabled);
  }
  painter.setPen(ToQColor(ColorBrdActive));
  painter.drawLine(left, b, width(), b);
}

void TSmartTabStrip::DrawScrollButton(QPainter& painter, const QRect& rect, bool left, bool pressed, bool hot,
                                      bool enabled)
{
  if (pressed) {
    QRadialGradient gradient(rect.center(), rect.width());
    gradient.setColorAt(0, QColor(255, 255, 255, 64));
    gradient.setColorAt(1, QColor(220, 220, 220, 48));
    painter.fillRect(rect, gradient);
  } else if (hot) {
    painter.fillRect(rect, ToQColor(ColorTabHot, LevelTabHot));
  }
  const int t = TSmartTabsModel::TabOffsetTop;
  const int cx = left ? rect.left() - 1 + S(11) : rect.left() + 1 + S(7);
  const int cy = height() - S(7) - t / 2;
  // One list of points serves both arrows, with d mirroring it. At scale 1 and a button starting
  // at x = 0, the left arrow has cx = 10 and its tip at 4, the right one cx = 8 and its tip at 14.
  const int d = left ? -1 : 1;
  const QPolygon chevron({QPoint(cx, cy), QPoint(cx + d * S(6), cy - S(6)), QPoint(cx + d * S(6), cy - S(7)),
                          QPoint(cx, cy - S(13)), QPoint(cx - d * S(2), cy - S(11)), QPoint(cx + d * S(2), cy - S(7)),
                          QPoint(cx + d * S(2), cy - S(6)), QPoint(cx - d * S(2), cy - S(2))});
  // The arrow takes the theme's text colour, softened: filled while it can scroll, only outlined
  // while it cannot, so that it stands out from the strip in either theme.
  QColor ink = palette().color(QPalette::WindowText);
  ink.setAlpha(enabled ? 180 : 110);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(enabled ? QBrush(ink) : QBrush(Qt::NoBrush));
  painter.setPen(ink);
  painter.drawPolygon(chevron);
  // The brush is reset but the pen keeps the arrow's colour, so callers set their own pen before
  // drawing more lines.
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

// Paints in layers: pinned tabs, the bottom line, an active pinned tab over it, the left button,
// the clipped band, then the right button, the band's edges and the add button. Moving a step can
// let one layer cover another.
void TSmartTabStrip::DrawTabsScrolled(QPainter& painter)
{
  const int t = TSmartTabsModel::TabOffsetTop;
  const int b = height() - 1;
  const int active = FModel.ActiveTab();
  const int pinnedTabs = FModel.PinnedTabs();
  const QPen activePen(ToQColor(ColorBrdActive));
  // Pinned area.
  for (int i = 0; i < pinnedTabs; ++i) {
    if (i == active)
      continue;
    const QRect poly = FModel.GetTabPoly(i);
    const bool hot = i == FHotIdx;
    const TColor color = FModel.TabColor(i);
    FillTab(painter, QRect(QPoint(i == 0 ? poly.left() - 1 : poly.left(), t - 1), QPoint(poly.right(), b)),
            hot ? TabHotColor(color, DarkTheme) : TabContrastColor(color, DarkTheme), LevelTabActive);
    painter.setPen(activePen);
    painter.drawLine(poly.right(), t - 1, poly.right(), b);
    DrawTabContent(painter, {i, poly.left(), poly.right(), true, false, hot, false, true, false});
  }
  painter.setPen(activePen);
  painter.drawLine(0, b, width(), b);
  if (active >= 0 && active < pinnedTabs) {
    const int l = FModel.Dragging() ? FDragX : FModel.GetTabPoly(active).left();
    const int r = l + FModel.PinnedWidth();
    FillTab(painter, QRect(QPoint(l, t - 1), QPoint(r, b)), FModel.TabColor(active), LevelTabActive);
    painter.setPen(activePen);
    painter.drawLine(r, t - 1, r, b);
    if (active != 0)
      painter.drawLine(l, t - 1, l, b);
    DrawOpenBottom(painter, active == 0 ? l : l + 1, r, FModel.TabColor(active));
    DrawTabContent(painter, {active, l, r, true, true, false, false, true, false});
  }
  // Left scroll button.
  const int x0 = FModel.TabOffset() + FModel.BmPWidth();
  DrawScrollButton(painter, QRect(QPoint(x0 + 1, t - 1), QPoint(x0 + FModel.ScrollBtnWidth(), b - 1)), true,
                   FButtonLeftDown, FHotButtonLeft, FModel.ScrollOff() != 0);
  // The band: tab k lies at k × width − ScrollOff from the band's left edge.
  const QRect band = FModel.GetTabsBandRect();
  const int bandOrigin = band.left() - FModel.ScrollOff();
  const int step = FModel.TabWidth() - TSmartTabsModel::TabOverLap;
  painter.save();
  // Clipping cuts partly scrolled tabs at the band's edges so that they do not run over the scroll
  // buttons. The restore() below lifts it again.
  painter.setClipRect(QRect(band.left(), 0, FModel.BmTWidth(), height()));
  if (!Transparent)
    painter.fillRect(QRect(band.left(), 0, FModel.BmTWidth(), height()), ToQColor(ColorBackground));
  // Limits the loop to tabs that can be visible, with one extra on the left. With a step of 99, an
  // offset of 250 and a band of 400, first is 250 / 99 - 1 = 1 and last is 650 / 99 = 6, or the
  // last scrolling tab if that comes sooner.
  const int first = std::max(0, FModel.ScrollOff() / step - 1);
  const int last = std::min((FModel.ScrollOff() + FModel.BmTWidth()) / step, FModel.ScrollTabs() - 1);
  const bool activeOnBand = active >= pinnedTabs;
  for (int k = last; k >= first; --k) {
    const int i = k + pinnedTabs;
    if (i == active)
      continue;
    const int l = bandOrigin + k * step;
    const int r = l + FModel.TabWidth();
    const bool hot = i == FHotIdx;
    const TColor color = FModel.TabColor(i);
    FillTab(painter, QRect(QPoint(l - 1, t - 1), QPoint(r, b)),
            hot ? TabHotColor(color, DarkTheme) : TabContrastColor(color, DarkTheme), LevelTabActive);
    painter.setPen(QPen(ToQColor(hot ? ColorBrdHot : ColorBrdInActive)));
    if (FModel.Dragging() && active == i - 1)
      painter.drawLine(l - 1, t + 4, l - 1, b - 4);
    if (hot || (i + 1 == FHotIdx && !FModel.Dragging()))
      painter.drawLine(r, t - 1, r, b);
    else if (k != FModel.ScrollTabs() - 1)
      painter.drawLine(r, t + 4, r, b - 4);
    DrawTabContent(painter, {i, l, r, false, false, hot, ShowClose, false, true});
  }
  painter.setPen(activePen);
  if (activeOnBand) {
    int l = bandOrigin + (active - pinnedTabs) * step;
    // Once the mouse has moved, the tab follows it but stays inside the band: with a left edge of
    // 80, a band of 400 and a tab of 120, between 80 and 359. This also pulls back a position set
    // while the mouse was over the pinned area. The band must be wider than a tab for the range to
    // be valid.
    if (FModel.Dragging() && FDragX != DragNotMoved)
      l = std::clamp(FDragX, band.left(), band.left() + FModel.BmTWidth() - 1 - FModel.TabWidth());
    const int r = l + FModel.TabWidth();
    FillTab(painter, QRect(QPoint(l, t - 1), QPoint(r, b)), FModel.TabColor(active), LevelTabActive);
    painter.setPen(activePen);
    if (active != 0)
      painter.drawLine(l, t - 1, l, b);
    painter.drawLine(r, t - 1, r, b);
    painter.drawLine(band.left(), b, l, b);
    painter.drawLine(r + 1, b, band.left() + FModel.BmTWidth(), b);
    DrawOpenBottom(painter, l + 1, r, FModel.TabColor(active));
    DrawTabContent(painter, {active, l, r, false, true, false, ShowClose && !FModel.Dragging(), false, true});
  } else {
    painter.drawLine(band.left(), b, band.left() + FModel.BmTWidth(), b);
  }
  painter.restore();
  // Right scroll button and the band's edges.
  const int x1 = band.left() + FModel.BmTWidth();
  DrawScrollButton(painter, QRect(QPoint(x1 - 1, t - 1), QPoint(x1 + FModel.ScrollBtnWidth() - 2, b - 1)), false,
                   FButtonRightDown, FHotButtonRight, FModel.ScrollOff() != FModel.ScrollMax());
  painter.setPen(activePen);
  // Drawn after restore(), because the band's clip would hide lines on its border, and after the
  // right button, whose fill starts left of the band's end.
  painter.drawLine(band.left(), -1, band.left(), b);
  painter.drawLine(band.right(), -1, band.right(), b);
  if (FModel.ShowButton())
    DrawAddButton(painter, true);
}
