// The browser-like tab strip of the workspace and secondary windows: pinned tabs first and
// narrow, the others sharing the width and scrolling between two buttons when they do not fit,
// an add button, close boxes on hover, drag reordering and a built-in tab menu. The tab list
// and geometry live in TSmartTabsModel; this widget paints them and handles the mouse.
//
// Main thread only.
#pragma once

#include "theme/SmartTabStripModel.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QHelpEvent;
class QMenu;
class QPainter;

class TSmartTabStrip : public QWidget {
  Q_OBJECT
public:
  // How a tab is drawn: the active tab selected, the one under the mouse hot.
  enum TTabDrawState { stNormal, stHot, stSelected };

  // The tab index of the menu's commands; tab entries carry their index.
  enum TDefaultMenuTag { tagPin = 95, tagUnpin = 96, tagNewTab = 99 };

  explicit TSmartTabStrip(QWidget* parent = nullptr);
  ~TSmartTabStrip() override;

  TSmartTabsModel& Model() { return FModel; }
  const TSmartTabsModel& Model() const { return FModel; }

  // The tab operations of the model, with a repaint.
  void AddTab(const QString& tab) { AddObject(tab, nullptr, TSmartTabsModel::NoColor); }
  void AddObject(const QString& tab, QObject* object, TColor color, TTabChangeSender sender = TTabChangeSender::Nil);
  void InsertObj(int index, const QString& tab, QObject* object, TColor color);
  // Subclasses add what leaving the list means for the tab's object.
  virtual void DeleteTab(int index);
  int ActiveTab() const { return FModel.ActiveTab(); }
  void SetActiveTab(int index)
  {
    SyncSize();
    FModel.SetActiveTab(index);
  }
  int Count() const { return FModel.Count(); }
  QString GetTabName(int index) const { return FModel.GetTabName(index); }
  void PinTab(int index)
  {
    SyncSize();
    FModel.PinTab(index);
  }
  void UnPinTab(int index)
  {
    SyncSize();
    FModel.UnPinTab(index);
  }
  int GetTabAtXY(int x, int y);
  QRect GetTabRect(int index);
  void SetCustomPinnedTabWidth(int width);

  // Settings.
  bool AllowTabDrag = false;
  bool AutoHideClose = false;
  bool ShowClose = true;
  bool Outline = false;
  bool Transparent = false;
  bool DarkTheme = false;
  bool AddButtonEnabled = true;
  bool AddButtonAlignRight = true;
  QString AddButtonHintStr;
  int AddButtonImageIdx = -1;
  TColor ColorBackground;
  TColor ColorTabHot = clWhiteTab;
  TColor ColorBrdActive = 0;
  TColor ColorBrdHot = 0;
  TColor ColorBrdInActive = 0;
  TColor ColorOutActive;
  TColor ColorOutHot;
  TColor ColorOutInActive;
  int LevelTabActive = 255;
  int LevelTabHot = 192;
  // The images that OnGetImageIndex and AddButtonImageIdx index.
  QList<QIcon> Images;
  bool ShowImages = false;
  bool AutoHideImages = false;

  // Events.
  std::function<void()> OnAddClick;
  std::function<void(int index, bool& close)> OnCloseTab;
  std::function<void(int tab, int& index)> OnGetImageIndex;
  std::function<void(TTabChangeSender)> OnTabChange;
  // After each tab is painted, with the painter it was painted with, its outline (left, top,
  // right, bottom), the caption as shown, its state and its index: a host draws over it.
  std::function<void(QPainter& canvas, const QRect& rect, const QString& text, TTabDrawState state, int index)>
    OnCustomDraw;

  // The mouse state that painting reads.
  int HotIndex() const { return FHotIdx; }
  int PopUpTab() const { return FPopUpTab; }
  bool HotClose() const { return FHotClose; }
  int CloseTab() const { return FTabX; }
  bool ScrollTimerActive() const { return FScrollTimer.isActive(); }
  // The built-in menu of the last right click, while it shows.
  QMenu* DefaultPopup() const;

  static constexpr TColor clWhiteTab = 0xFFFFFF;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

  // The press, move and release handling of the strip, for subclasses that add to it.
  void MouseDown(Qt::MouseButton button, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, int x, int y);
  void MouseUp(Qt::MouseButton button, int x, int y);
  void ShowDefaultPopup(const QPoint& globalPos);
  virtual void TabChanged(TTabChangeSender sender);
  // A strip with a menu of its own shows no built-in tab menu on a right click.
  virtual bool HasPopupMenu() const { return false; }

  bool IsDragging() const { return FModel.Dragging(); }
  void CancelDrag();
  // When not 0, the grab offset inside a dragged tab instead of the computed one.
  int FDockX = 0;
  QPoint FDragPoint{-1, -1};

  // The model lays out at the widget's size, also before the widget is first shown.
  void SyncSize() { FModel.SetSize(width(), height()); }

private:
  int S(int value) const;
  int AddButtonWidth() const { return FModel.ShowButton() ? FModel.AddBtnWidth() : 0; }
  QRect CloseBox(int right) const;
  bool InBandCloseBox(int tab, int x, int y) const;
  int GetCloseAtXY(int x, int y);
  bool IsOverAddButton(int x, int y) const;
  bool IsOverLeftButton(int x, int y) const;
  bool IsOverRightButton(int x, int y) const;
  int ActiveTabLeft() const;
  void SetHot(bool& flag, bool value);
  void SetHotIndex(int value);
  void StartScrollTimer(bool left, bool right);
  void ScrollTimerTimer();
  void DefPopupItemClick(int tag);
  void ShowHint(QHelpEvent* event);

  // Painting.
  struct TTabPaint;
  void DrawTabsNormal(QPainter& painter);
  void DrawTabsScrolled(QPainter& painter);
  void FillTab(QPainter& painter, const QRect& outline, TColor color, int alpha) const;
  void DrawTabContent(QPainter& painter, const TTabPaint& tab);
  void DrawAddButton(QPainter& painter, bool scrolled);
  void DrawScrollButton(QPainter& painter, const QRect& rect, bool left, bool pressed, bool hot, bool enabled);
  void DrawOpenBottom(QPainter& painter, int left, int right, TColor color);
  QColor ToQColor(TColor color, int alpha = 255) const;

  TSmartTabsModel FModel;
  QTimer FScrollTimer;
  int FScrollDirection = 1;
  QPointer<QMenu> FDefPopup;
  int FHotIdx = -1;
  int FTabX = -1;
  bool FHotClose = false;
  bool FCloseDown = false;
  bool FHotButton = false;
  bool FButtonDown = false;
  bool FHotButtonLeft = false;
  bool FHotButtonRight = false;
  bool FButtonLeftDown = false;
  bool FButtonRightDown = false;
  int FDragOff = 0;
  int FDragX = 0;
  int FPopUpTab = -1;
  int FAddButtonXPos = -1;
  int FTabsHeight = 0;
};

// The value of FDragX before the first move of a band drag.
inline constexpr int DragNotMoved = -1972;
