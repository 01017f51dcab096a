/*
 * Keeps the tabs in one vector and turns it into widths, outlines and scroll limits. CalcLayout
 * recounts the pinned tabs and derives the tab width, scroll mode and band size that the outline,
 * hit-test and scroll methods read, so it must run before them once the list, size or metrics have
 * changed. AddObject, InsertObj and DeleteTab run it themselves; pinning, resizing and scaling
 * leave it to the caller. Plain tabs also have a band index, which is the list index less
 * FPinnedTabs.
 */
#include "theme/SmartTabStripModel.h"

#include <QObject>

#include <algorithm>

using namespace Qt::StringLiterals;

TSmartTabsModel::TSmartTabsModel() : FPinnedStr(u"!PinnedStr!"_s) {}

void TSmartTabsModel::Repaint() const
{
  if (OnRepaint)
    OnRepaint();
}

void TSmartTabsModel::FireTabChange(TTabChangeSender sender) const
{
  if (OnTabChange)
    OnTabChange(sender);
}

void TSmartTabsModel::AddTab(const QString& tab) { AddObject(tab, nullptr, NoColor, TTabChangeSender::Nil); }

void TSmartTabsModel::AddObject(const QString& tab, QObject* object, TColor color, TTabChangeSender sender)
{
  FTabs.push_back(TTab{tab, object, 0});
  FPreviousActiveTab = FActiveTab;
  FActiveTab = Count() - 1;
  SetTabColor(Count() - 1, color, true);
  CalcLayout();
  if (FScrollMode && FActiveTab >= FPinnedTabs) {
    FScrollOff = 0;
    FScrollView = QPoint(0, FBmTWidth);
    ScrollToTab(FActiveTab - FPinnedTabs);
  }
  Repaint();
  if (!FInCreate)
    FireTabChange(sender);
}

void TSmartTabsModel::InsertTab(int index, const QString& tab) { InsertObj(index, tab, nullptr, NoColor); }

void TSmartTabsModel::InsertObj(int index, const QString& tab, QObject* object, TColor color)
{
  if (!ValidIndex(index))
    return;
  FTabs.insert(FTabs.begin() + index, TTab{tab, object, 0});
  SetTabColor(index, color, true);
  // The recount already includes the new tab. With two pinned tabs, a plain one inserted at 0
  // moves to 2, just behind them; a pinned one inserted at 4 makes the count 3 and also moves to
  // 2.
  CalcLayout();
  // Pinned tabs always come first.
  if (TabPinned(index) && index >= FPinnedTabs) {
    MoveTab(index, FPinnedTabs - 1);
    index = FPinnedTabs - 1;
  } else if (!TabPinned(index) && index < FPinnedTabs) {
    MoveTab(index, FPinnedTabs);
    index = FPinnedTabs;
  }
  FPreviousActiveTab = FActiveTab;
  FActiveTab = index;
  if (FScrollMode && index >= FPinnedTabs) {
    ResetScrollForLastTab(index);
    ScrollToTab(FActiveTab - FPinnedTabs);
  }
  Repaint();
  FireTabChange(TTabChangeSender::Strip);
}

void TSmartTabsModel::ResetScrollForLastTab(int index)
{
  // Starting from zero lets ScrollToTab work out the far right offset afresh. Ten tabs of 100 in a
  // band of 729 give 1000 - 729 + 1 = 272, which equals FScrollMax.
  if (index == Count() - 1) {
    FScrollOff = 0;
    FScrollView = QPoint(0, FBmTWidth);
  }
}

void TSmartTabsModel::DeleteTab(int index)
{
  if (!ValidIndex(index))
    return;
  FTabs.erase(FTabs.begin() + index);
  // Deleting the active tab keeps the index, so its right neighbour becomes active, or the new
  // last tab when there was none. An emptied list leaves -1.
  if (index < FActiveTab)
    --FActiveTab;
  FActiveTab = std::min(FActiveTab, Count() - 1);
  if (FPreviousActiveTab == FActiveTab || FPreviousActiveTab == index || FPreviousActiveTab > Count() - 1)
    FPreviousActiveTab = -1;
  if (FDragTab >= Count())
    FDragTab = -1;
  FireTabChange(TTabChangeSender::Strip);
  if (FTabs.empty())
    FPinnedTabs = 0;
  CalcLayout();
  if (FScrollMode && FActiveTab >= FPinnedTabs) {
    ResetScrollForLastTab(FActiveTab);
    ScrollToTab(FActiveTab - FPinnedTabs);
  }
  Repaint();
}

QString TSmartTabsModel::GetTabName(int index) const
{
  if (!ValidIndex(index))
    return {};
  return TabPinned(index) ? FTabs[index].caption.mid(FPinnedStr.size()) : FTabs[index].caption;
}

void TSmartTabsModel::SetTabName(int index, const QString& name)
{
  if (!ValidIndex(index))
    return;
  FTabs[index].caption = TabPinned(index) ? FPinnedStr + name : name;
}

QString TSmartTabsModel::StoredCaption(int index) const { return ValidIndex(index) ? FTabs[index].caption : QString(); }

QObject* TSmartTabsModel::TabObject(int index) const
{
  return ValidIndex(index) ? FTabs[index].object.data() : nullptr;
}

void TSmartTabsModel::SetTabObject(int index, QObject* object)
{
  if (ValidIndex(index))
    FTabs[index].object = object;
}

TColor TSmartTabsModel::TabColor(int index) const { return ValidIndex(index) ? FTabs[index].color : FColorTabActive; }

void TSmartTabsModel::SetTabColor(int index, TColor color, bool addNew)
{
  if (!ValidIndex(index))
    return;
  // Black is no tab colour: 0 stands for the default, like NoColor.
  if (color == 0 || color == NoColor)
    color = FColorTabActive;
  // The default is copied in as a resolved value, so a later SetColorTabActive does not recolour
  // this tab.
  FTabs[index].color = ColorToRGB(color);
  (void)addNew; // one record holds caption and colour, so adding and replacing are one write
}

bool TSmartTabsModel::TabPinned(int index) const
{
  // Every string starts with the empty string, so without the check an empty prefix would make all
  // tabs count as pinned.
  return ValidIndex(index) && !FPinnedStr.isEmpty() && FTabs[index].caption.startsWith(FPinnedStr);
}

void TSmartTabsModel::MoveTab(int from, int to)
{
  if (!ValidIndex(from) || !ValidIndex(to) || from == to)
    return;
  // The target counts in the list after the removal: moving A in A B C from 0 to 2 gives B C A.
  TTab tab = std::move(FTabs[from]);
  FTabs.erase(FTabs.begin() + from);
  FTabs.insert(FTabs.begin() + to, std::move(tab));
}

void TSmartTabsModel::PinTab(int index)
{
  if (!ValidIndex(index) || TabPinned(index))
    return;
  // FPinnedTabs is the first plain slot, and the tabs passed on the way shift right by one. With
  // one pinned tab, pinning 3 while 2 is active makes the active index 3. The count itself rises
  // only at the next CalcLayout.
  MoveTab(index, FPinnedTabs);
  FTabs[FPinnedTabs].caption.prepend(FPinnedStr);
  if (index == FActiveTab)
    SetActiveTab(FPinnedTabs);
  else if (FActiveTab < index && FActiveTab >= FPinnedTabs && FActiveTab < Count() - 1)
    ++FActiveTab;
  Repaint();
}

void TSmartTabsModel::UnPinTab(int index)
{
  if (!TabPinned(index))
    return;
  // Once lowered, the count is the index of the last pinned slot, which becomes the first plain
  // one. With three pinned, unpinning 0 moves it to 2 and an active index of 1 becomes 0. The
  // count must be current on entry, so CalcLayout has to run between pin changes.
  --FPinnedTabs;
  MoveTab(index, FPinnedTabs);
  FTabs[FPinnedTabs].caption.remove(0, FPinnedStr.size());
  if (index == FActiveTab)
    SetActiveTab(FPinnedTabs);
  else if (index < FActiveTab && FActiveTab <= FPinnedTabs && FActiveTab > 0)
    --FActiveTab;
  Repaint();
}

void TSmartTabsModel::SetActiveTab(int value)
{
  if (ValidIndex(value)) {
    FPreviousActiveTab = FActiveTab;
    FActiveTab = value;
    if (FScrollMode && value >= FPinnedTabs) {
      ResetScrollForLastTab(value);
      ScrollToTab(value - FPinnedTabs);
    }
    Repaint();
    if (value != FPreviousActiveTab)
      FireTabChange(TTabChangeSender::Strip);
    return;
  }
  FActiveTab = 0;
  if (FScrollMode && FPinnedTabs == 0)
    ScrollToTab(0);
  Repaint();
}

void TSmartTabsModel::SetSize(int width, int height)
{
  FWidth = width;
  FHeight = height;
}

void TSmartTabsModel::ChangeScale(int multiplier, int divisor)
{
  if (divisor == 0)
    return;
  // Adding half the divisor rounds to the nearest pixel, and the product is taken in 64 bits so
  // that it cannot overflow. From 96 to 120, a width of 18 gives (2160 + 48) / 96 = 23.
  for (int* metric : {&FMinWidth, &FMaxWidth, &FPinnedWidth, &FAddBtnWidth, &FScrollBtnWidth, &FScrollBtnHeight})
    *metric = int((qint64(*metric) * multiplier + divisor / 2) / divisor);
}

void TSmartTabsModel::SetCustomPinnedTabWidth(int width, double scaleFactor)
{
  FPinnedWidth = int(width * scaleFactor);
}

int TSmartTabsModel::CountPinned() const
{
  int pinned = 0;
  for (int i = 0; i < Count(); ++i)
    pinned += TabPinned(i) ? 1 : 0;
  return pinned;
}

void TSmartTabsModel::CalcLayout()
{
  const bool wasScrollMode = FScrollMode;
  FScrollMode = false;
  const int btnW = FShowButton ? FAddBtnWidth : 0;
  FPinnedTabs = CountPinned();
  const int n = Count() - FPinnedTabs;
  const int a = FPinnedTabs * (FPinnedWidth - TabOverLap);
  int b = FWidth - FTabOffset - TabOverLap - btnW - a;
  if (FPinnedTabs > 0)
    b -= PinnedMarginRight;
  int w = n < 1 ? 0 : b / n;
  // With a width of 800, a button of 36, no offset and no pinned tabs, b is 764 and five tabs get
  // 152 each. Ten would get 76, are raised to 100 and no longer fit, so w jumps to the maximum and
  // the overflow test below turns scrolling on.
  w = std::max(w, FMinWidth);
  if ((w - TabOverLap) * n > b)
    w = FMaxWidth;
  w = std::min(w, FMaxWidth);
  FTabWidth = w + TabOverLap;
  FBmPWidth = FPinnedTabs > 0 ? a + TabOverLap + PinnedMarginRight : 0;
  FBmTWidth = FWidth - FTabOffset - FBmPWidth - 2 * FScrollBtnWidth - btnW + 1;
  if (n > 0 && a + n * w + TabOverLap > FWidth - btnW) {
    FScrollMode = true;
    FTabWidth = FMinWidth + TabOverLap;
    // FScrollView is a span, not a point: x is the left and y the right edge of the visible part
    // of the band.
    FScrollView = QPoint(FScrollOff, FScrollOff + FBmTWidth);
    FScrollTabs = n;
    FScrollMax = TabOverLap + n * (FTabWidth - TabOverLap) - FBmTWidth + 1;
  }
  FBmTabs =
    QRect(QPoint(FTabOffset + FBmPWidth + FScrollBtnWidth, 0), QPoint(FWidth - FScrollBtnWidth - btnW, FHeight));
  // Only the switch into scroll mode brings the active tab into view; doing so at every layout
  // would undo the user's own scrolling.
  if (FScrollMode && !wasScrollMode && FActiveTab > FPinnedTabs)
    ScrollToTab(FActiveTab - FPinnedTabs);
}

QRect TSmartTabsModel::GetTabPoly(int index) const
{
  int left;
  int width;
  if (TabPinned(index)) {
    width = FPinnedWidth;
    left = index > 0 ? FTabOffset + index * (FPinnedWidth - TabOverLap) : FTabOffset;
  } else {
    width = FTabWidth;
    const int k = index - FPinnedTabs;
    left = FTabOffset + FPinnedTabs * (FPinnedWidth - TabOverLap);
    if (k > 0)
      left += k * (FTabWidth - TabOverLap);
    if (FPinnedTabs > 0)
      left += PinnedMarginRight;
  }
  return QRect(QPoint(left, TabOffsetTop), QPoint(left + width, FHeight - 1));
}

QRect TSmartTabsModel::GetScrollTabPoly(int bandIndex) const
{
  const int left = bandIndex <= 0 ? 0 : bandIndex * (FTabWidth - TabOverLap);
  return QRect(QPoint(left, TabOffsetTop), QPoint(left + FTabWidth, FHeight - 1));
}

bool TSmartTabsModel::PtInPoly(const QRect& poly, int x, int y)
{
  return poly.left() <= x && x < poly.right() && poly.top() <= y && y < poly.bottom();
}

int TSmartTabsModel::GetTabAtXY(int x, int y) const
{
  const int btnW = FShowButton ? FAddBtnWidth : 0;
  if (FScrollMode && x > FTabOffset + FBmPWidth) {
    const int bandLeft = FTabOffset + FBmPWidth + FScrollBtnWidth;
    if (x < bandLeft || x > FWidth - FScrollBtnWidth - btnW)
      return -1;
    // xs counts from the first plain tab, scrolled part included. With bandLeft 18, offset 272 and
    // tabs of 100, x = 30 gives 284 and k = 2. The neighbour tests matter only when TabOverLap
    // makes outlines share points; there the active tab wins over the one before it.
    const int xs = x + FScrollOff - bandLeft;
    int k = xs / (FTabWidth - TabOverLap);
    bool inPrev = false;
    if (k >= 1) {
      inPrev = PtInPoly(GetScrollTabPoly(k - 1), xs, y);
      if (inPrev && k + FPinnedTabs == FActiveTab)
        inPrev = !PtInPoly(GetScrollTabPoly(k), xs, y);
    }
    const bool inNext = k + FPinnedTabs < Count() - 1 && PtInPoly(GetScrollTabPoly(k + 1), xs, y);
    k = k - (inPrev ? 1 : 0) + (inNext ? 1 : 0);
    if (!PtInPoly(GetScrollTabPoly(k), xs, y))
      k = -1;
    return k != -1 && k < FScrollTabs ? k + FPinnedTabs : -1;
  }
  const int xp = x - FTabOffset;
  const int p = FPinnedTabs * (FPinnedWidth - TabOverLap);
  int total = p + (FTabWidth - TabOverLap) * (Count() - FPinnedTabs) + TabOverLap;
  if (FPinnedTabs > 0)
    total += PinnedMarginRight;
  if (xp > total)
    return -1;
  int i;
  if (xp > 0 && xp < p + TabOverLap)
    i = xp / (FPinnedWidth - TabOverLap);
  else
    i = (xp - p) / (FTabWidth - TabOverLap) + FPinnedTabs;
  bool inPrev = false;
  if (i >= 1) {
    // In scroll mode only points up to the end of the pinned area get here, so the first plain
    // slot is read as the last pinned tab.
    if (i == FPinnedTabs && FScrollMode) {
      inPrev = true;
    } else {
      inPrev = PtInPoly(GetTabPoly(i - 1), x, y);
      if (inPrev && i == FActiveTab)
        inPrev = !PtInPoly(GetTabPoly(i), x, y);
    }
  }
  const bool inNext = i < Count() - 1 && PtInPoly(GetTabPoly(i + 1), x, y);
  i = i - (inPrev ? 1 : 0) + (inNext ? 1 : 0);
  if (!PtInPoly(GetTabPoly(i), x, y))
    return -1;
  return i < Count() ? i : -1;
}

QRect TSmartTabsModel::GetTabRect(int index) const
{
  QRect rect = GetTabPoly(index);
  if (FScrollMode)
    rect.translate(-FScrollOff, 0);
  return rect;
}

void TSmartTabsModel::ScrollToTab(int bandIndex)
{
  if (bandIndex == -1)
    return;
  // A tab left of the view is aligned to its left edge; one that ends past the right edge adds the
  // excess to the current offset, so FScrollView has to match FScrollOff here.
  const int pos = bandIndex * (FTabWidth - TabOverLap);
  if (pos < FScrollOff)
    FScrollOff = pos;
  else if (pos + FTabWidth > FScrollView.y())
    FScrollOff += pos + FTabWidth - FScrollView.y() + 1;
  FScrollOff = std::min(FScrollOff, FScrollMax);
}

void TSmartTabsModel::MoveDraggedTab(int index)
{
  MoveTab(FDragTab, index);
  FActiveTab = index;
  FDragTab = index;
}

void TSmartTabsModel::ScrollStep(int direction)
{
  const int step = FMinWidth / 4;
  if (direction < 0) {
    if (FScrollOff > 0)
      FScrollOff -= step;
    FScrollOff = std::max(FScrollOff, 0);
  } else if (FScrollOff < FScrollMax) {
    FScrollOff += step;
  }
  FScrollOff = std::min(FScrollOff, FScrollMax);
  if (FDragging) {
    // The probe lies one pixel inside the band on the side being scrolled to, so the dragged tab
    // takes the place of whichever tab has scrolled under that edge.
    int probe;
    if (direction < 0)
      probe = FTabOffset + FBmPWidth + FScrollBtnWidth + 1;
    else
      probe = FWidth - FScrollBtnWidth - (FShowButton ? FAddBtnWidth : 0) - 1;
    const int t = GetTabAtXY(probe, FHeight / 2);
    if (t != FDragTab && t != -1 && FDragTab != -1)
      MoveDraggedTab(t);
  }
  Repaint();
}
