// The smart tab strip's data and geometry, apart from any widget: the tab list, pinning, the
// layout of tabs and buttons, hit testing, scrolling and which tab is active. The widget
// (SmartTabStrip.h) paints it and feeds it the mouse; the model never touches a window, so its
// arithmetic can be checked in tables.
//
// Coordinates are the strip's client coordinates in logical pixels. Main thread only.
#pragma once

#include "core/ColorRoutines.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QObject;

// Who changed the active tab, as the tab-change handler sees it. KeepHidden is the marker a
// host hands to AddObject to keep the new tab's control hidden.
enum class TTabChangeSender { Nil, Strip, KeepHidden };

class TSmartTabsModel {
public:
  using TTabChangeEvent = std::function<void(TTabChangeSender)>;

  // The six metrics at 96 pixels per inch.
  static constexpr int DefaultMinWidth = 100;
  static constexpr int DefaultMaxWidth = 250;
  static constexpr int DefaultPinnedWidth = 70;
  static constexpr int DefaultAddBtnWidth = 36;
  static constexpr int DefaultScrollBtnWidth = 18;
  static constexpr int MinCloseWidth = 100;
  // The platform's "no colour" (clNone): the strip's active tab colour is used instead.
  static constexpr TColor NoColor = 0x1FFFFFFF;

  TSmartTabsModel();

  // Tab list. Indexes are positions in the list; out-of-range indexes are ignored.
  int Count() const { return int(FTabs.size()); }
  void AddTab(const QString& tab);
  void AddObject(const QString& tab, QObject* object, TColor color, TTabChangeSender sender);
  void InsertTab(int index, const QString& tab);
  void InsertObj(int index, const QString& tab, QObject* object, TColor color);
  void DeleteTab(int index);
  QString GetTabName(int index) const;
  void SetTabName(int index, const QString& name);
  // The stored caption, with the pinned prefix when the tab is pinned.
  QString StoredCaption(int index) const;
  QObject* TabObject(int index) const;
  void SetTabObject(int index, QObject* object);
  TColor TabColor(int index) const;
  // 0 and NoColor stand for ColorTabActive; an equal colour changes nothing.
  void SetTabColor(int index, TColor color, bool addNew);
  bool TabPinned(int index) const;
  void PinTab(int index);
  void UnPinTab(int index);
  // Moves a tab to another place in the list; the active index is the caller's.
  void MoveTab(int from, int to);

  int ActiveTab() const { return FActiveTab; }
  void SetActiveTab(int value);
  int PreviousActiveTab() const { return FPreviousActiveTab; }
  void SetPreviousActiveTab(int value) { FPreviousActiveTab = value; }
  int PinnedTabs() const { return FPinnedTabs; }

  // Settings that change the layout.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetSize(int width, int height);
  int TabOffset() const { return FTabOffset; }
  void SetTabOffset(int offset) { FTabOffset = offset; }
  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool show) { FShowButton = show; }
  QString PinnedStr() const { return FPinnedStr; }
  void SetPinnedStr(const QString& prefix) { FPinnedStr = prefix; }
  TColor ColorTabActive() const { return FColorTabActive; }
  void SetColorTabActive(TColor color) { FColorTabActive = color; }
  // Construction runs inside this; AddObject then fires no tab change.
  void SetInCreate(bool inCreate) { FInCreate = inCreate; }

  // Metrics.
  int MinWidth() const { return FMinWidth; }
  int MaxWidth() const { return FMaxWidth; }
  int PinnedWidth() const { return FPinnedWidth; }
  int AddBtnWidth() const { return FAddBtnWidth; }
  int ScrollBtnWidth() const { return FScrollBtnWidth; }
  int TabWidth() const { return FTabWidth; }
  // The flat style: tabs are plain rectangles that touch.
  static constexpr int TabOffsetTop = 0;
  static constexpr int PinnedMarginRight = 0;
  static constexpr int TabOverLap = 0;
  void ChangeScale(int multiplier, int divisor);
  void SetCustomPinnedTabWidth(int width, double scaleFactor);

  // Layout, run after every tab operation and before every paint.
  void CalcLayout();
  bool InScrollMode() const { return FScrollMode; }
  int ScrollOff() const { return FScrollOff; }
  void SetScrollOff(int offset) { FScrollOff = offset; }
  int ScrollMax() const { return FScrollMax; }
  int ScrollTabs() const { return FScrollTabs; }
  QPoint ScrollView() const { return FScrollView; }
  int BmPWidth() const { return FBmPWidth; }
  int BmTWidth() const { return FBmTWidth; }
  QRect GetTabsBandRect() const { return FBmTabs; }

  // Outlines as (left, top, right, bottom) rectangles: right and bottom are the outline's own
  // points, so a point lies inside when left ≤ x < right and top ≤ y < bottom.
  QRect GetTabPoly(int index) const;
  QRect GetScrollTabPoly(int bandIndex) const;
  static bool PtInPoly(const QRect& poly, int x, int y);
  int GetTabAtXY(int x, int y) const;
  // Left, top, right, bottom of a tab's outline, shifted by the scroll offset in scroll mode.
  QRect GetTabRect(int index) const;

  // Scrolling.
  void ScrollToTab(int bandIndex);
  // -1 left, 1 right; a dragged tab follows the scroll.
  void ScrollStep(int direction);
  void ResetScrollForLastTab(int index);

  // The dragged tab, which scrolling carries along.
  bool Dragging() const { return FDragging; }
  void SetDragging(bool dragging) { FDragging = dragging; }
  int DragTab() const { return FDragTab; }
  void SetDragTab(int index) { FDragTab = index; }
  // Moves the dragged tab to index and makes it the active and dragged tab.
  void MoveDraggedTab(int index);

  // Handlers. Repaint asks the widget to draw again.
  TTabChangeEvent OnTabChange;
  std::function<void()> OnRepaint;

private:
  struct TTab {
    QString caption;
    QPointer<QObject> object;
    TColor color = 0;
  };

  bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
  void Repaint() const;
  void FireTabChange(TTabChangeSender sender) const;
  int CountPinned() const;

  std::vector<TTab> FTabs;
  int FActiveTab = 0;
  int FPreviousActiveTab = -1;
  int FPinnedTabs = 0;
  bool FInCreate = false;

  int FWidth = 150;
  int FHeight = 0;
  int FTabOffset = 0;
  bool FShowButton = true;
  QString FPinnedStr;
  TColor FColorTabActive = 0xFFFFFF;

  int FMinWidth = DefaultMinWidth;
  int FMaxWidth = DefaultMaxWidth;
  int FPinnedWidth = DefaultPinnedWidth;
  int FAddBtnWidth = DefaultAddBtnWidth;
  int FScrollBtnWidth = DefaultScrollBtnWidth;
  int FScrollBtnHeight = DefaultScrollBtnWidth;
  int FTabWidth = 0;

  bool FScrollMode = false;
  int FScrollOff = 0;
  int FScrollMax = 0;
  int FScrollTabs = 0;
  QPoint FScrollView;
  int FBmPWidth = 0;
  int FBmTWidth = 0;
  QRect FBmTabs;

  bool FDragging = false;
  int FDragTab = -1;
};
