// How the widgets of a control panel and the frame that made them meet: the frame's services a
// widget asks for (making and refreshing its children, laying them out, fetching its choices,
// holding its typed change until the user pauses), the base every widget shares, and the change
// handler of input widgets.
//
// Main thread only.
#pragma once

#include "controls/CMControls.h"
#include "engine/CCDeverirConventions.h"

#include <QPointer>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

// Reads the node's choices on a worker, inside a use of a control service of its own, and hands
// them to done on the main thread while the worker waits; without the program's thread centre (a
// form shown on its own) they are read and handed over at once. done checks for itself that what
// it fills is still there.
void StartControlFetch(TDeverirHandle node, std::function<void(const TStringItems& items)> done);

// What the frame does for the widgets it made.
class TControlFrameServices {
public:
  virtual ~TControlFrameServices() = default;
  // The control service every widget reports to.
  virtual TDeverirHandle ControlService() const = 0;
  // A container is about to show the child: its use begins unless it has a widget already.
  virtual void HoldControl(TDeverirHandle handle) = 0;
  // The child's widget: the one it has, a new one parented to parent, or nil for a node the
  // frame shows nothing for.
  virtual QWidget* CreateControl(TDeverirHandle handle, QWidget* parent) = 0;
  virtual void RefreshControl(TDeverirHandle handle, QWidget* control, bool layoutParent, bool refreshChildList) = 0;
  // Places the child's widget from (left, top) and answers the right and bottom edges it used
  // and whether it takes a share of extraWidth.
  virtual void LayoutControl(TDeverirHandle handle, TCMControlContainerDirection direction, int left, int top,
                             int extraWidth, int& newLeft, int& newTop, bool& requireExtraWidth) = 0;
  // The widget of the node is going: the node leaves the frame and its use ends.
  virtual void ObjectDestroyed(TDeverirHandle handle) = 0;
  virtual void RequestParentLayout(QWidget* control) = 0;
  // A widget that shows nodes below its own (a table's rows, cells and headers) adds each: the
  // node is in use and its notices reach the widget until it is released.
  virtual void HoldObjectHandle(TDeverirHandle handle, QWidget* control) = 0;
  virtual void ReleaseObjectHandle(TDeverirHandle handle) = 0;
  // A container whose node has no menu asks for the frame's own menu at a screen point.
  virtual void RequestContextPopup(QWidget* control, const QPoint& screenPoint) = 0;
  // A combo box needs its choices.
  virtual void Fetch(QWidget* control) = 0;
  virtual void SectionExpandedChanged(QWidget* control, bool expanded) = 0;
  virtual void PageChanged(QWidget* control) = 0;
  // The width a container may fill: its own, or less when the frame ends before it.
  virtual int ConstraintWidth(QWidget* control) = 0;
  // The change routine of an input, held until the user pauses for interval milliseconds
  // (ControlChangeIntervalFlush: until a flush); DeactivateControlChange sends the held change
  // of that widget now.
  virtual void ActivateControlChange(QWidget* control, std::function<void()> change, uint32_t interval) = 0;
  virtual void DeactivateControlChange(QWidget* control) = 0;
  // Pixels at 96 per inch, at the frame's density.
  virtual int Scaled(int pixels) const = 0;
};

// The change handler of an input widget: a change with interval 0 runs at once (a change held for
// another widget stays held); any other goes to whoever handles OnActivate, which a widget that
// no frame made does not have.
class TControlChangeHandler {
public:
  std::function<void(QWidget* control, std::function<void()> change, uint32_t interval)> OnActivate;
  std::function<void(QWidget* control)> OnDeactivate;

  void ActivateControlChange(QWidget* control, const std::function<void()>& change, uint32_t interval) const;
  void DeactivateControlChange(QWidget* control) const;
};

// The part every widget of a panel shares: its node's wrapper, which it keeps for its life, and
// the frame. Its end tells the frame that the node has no widget any more.
class TControlWidget {
public:
  TControlWidget(TControlFrameServices& frame, TDeverirHandle handle, std::unique_ptr<TCMControlBase> model);
  virtual ~TControlWidget();
  TControlWidget(const TControlWidget&) = delete;
  TControlWidget& operator=(const TControlWidget&) = delete;

  TDeverirHandle CCHandle() const { return FModel->CCHandle(); }
  TCMControlBase& Model() const { return *FModel; }
  // Reads the node and shows it; a refresh never reports a change. With layoutParent, a size
  // that changed asks the parent to lay out again.
  virtual void objectToControl(bool layoutParent, bool refreshChildList) = 0;
  // Whether the widget takes input (panels answer for their children).
  virtual bool IsInputControl() const { return false; }
  // What the placement reads, as the last refresh left it.
  uint32_t IndentLevel = 0;
  TCMControlSizeType SizeType = ControlSizeTypeNormal;

  // The widget behind a QWidget of a panel, or nil.
  static TControlWidget* Of(QObject* widget);
  // Shows the node's menu at a screen point, once the core library has filled it; a chosen item
  // goes back to it. Nil when the node has no menu items. The menu belongs to owner and goes when
  // it closes.
  QMenu* PopupNodeMenu(QWidget* owner, const QPoint& screenPoint,
                       int32_t menuItemsProperty = TCMControlContainer::pnMenuItems);
  // A container's menu: its node's, or the frame's own when the node has none.
  void PopupContainerMenu(QWidget* owner, const QPoint& screenPoint);

protected:
  TControlFrameServices& FFrame;
  // The node's Enabled and-ed with the parent widget's.
  bool ParentEnabled(const QWidget* self) const;

private:
  const std::unique_ptr<TCMControlBase> FModel;
};
