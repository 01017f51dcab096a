// Popovers: small borderless tool windows that float beside a target (a control, a tab of a tab
// widget, or an action of a tool bar) and point at it with an arrow window of their own.
//
// A popover follows its target through event filters on the target, the container that scrolls
// it, its popup parent and that parent's top-level window: a move, resize or scroll places it
// again, hiding or minimizing hides it, restoring shows it again after 200 ms. It never takes
// the focus unless WantFocus is set, and with WantMove or WantResize the user drags or resizes it
// by its empty panel areas.
//
// Main thread only.
#pragma once

#include "core/ColorRoutines.h"
#include "forms/BaseForm.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QTimer;
class TImage;

enum TPopoverPosition { popoNone, popoCenter, popoLeft, popoTop, popoRight, popoBottom };
enum TPopoverFallback { pofbNone, pofbShowFormCenter, pofbStickToScreenEdge, pofbStickToTarget, pofbHide, pofbClose };
enum TPopoverPopupAction { popaShow, popaHide, popaClose };
enum TPopoverArrowDirection { poadNone, poadLeft, poadTop, poadRight, poadBottom };
enum TPopoverArrowSize { poas16, poas40 };

// What a popover shows and where. Colours default to the current theme's.
class TPopoverInfo {
public:
  TPopoverInfo();
  virtual ~TPopoverInfo() = default;

  void SetTargetInfo(TPopoverPosition APosition, QObject* ATarget, QWidget* ATargetContainer);

  // clNone: the same as BackgroundColor.
  TColor ArrowColor;
  TPopoverArrowSize ArrowSize = poas16;
  TColor BackgroundColor;
  TColor BorderColor;
  TPopoverFallback FallbackIfPopoverOutOfScreen = pofbStickToTarget;
  TPopoverFallback FallbackIfTargetOutOfView = pofbHide;
  TPopoverPosition Position = popoCenter;
  // A widget, a tab page of a QTabWidget, or a QAction of the tool bar given as TargetContainer.
  QPointer<QObject> Target;
  QPointer<QWidget> TargetContainer;
  // The part of a widget target to point at, in the target's own coordinates (the first row of a
  // tall list rather than its middle); the whole target when empty.
  QRect TargetArea;
};

// The default colours of a popover in the current theme.
TColor PopoverBackgroundColor();
TColor PopoverBorderColor();

// Where a popover and its arrow stand for a target rectangle. Rectangles are screen rectangles.
struct TPopoverPlacement {
  QRect Arrow;
  QRect Popover;
  TPopoverArrowDirection Direction = poadNone;
};

// The arrow's direction for a popover on that side of its target.
TPopoverArrowDirection ArrowDirectionFor(TPopoverPosition position);

// Places a popover of the size of popover and an arrow of the size of arrow (both at their
// current places) by the target rectangle and the position, then keeps the popover inside
// workArea (already shrunk by the screen margin) by the fallback. overlap is how far the popover
// covers the arrow's base, cornerReserve how far the arrow stays from the popover's corners.
// The direction drops to poadNone when the arrow no longer meets the popover's edge.
TPopoverPlacement PlacePopoverRects(const QRect& target, TPopoverPosition position, const QRect& arrow,
                                    const QRect& popover, TPopoverArrowDirection direction, const QRect& workArea,
                                    TPopoverFallback fallback, int overlap, int cornerReserve);

// The window that points from the popover at its target: a triangle in the background colour
// whose slanted sides are drawn in the border colour.
class TPopoverArrow : public TBaseForm {
  Q_OBJECT
public:
  explicit TPopoverArrow(QWidget* owner);

  TPopoverArrowSize ArrowSize = poas16;
  TColor BackgroundColor;
  TColor BorderColor;
  TPopoverArrowDirection Direction = poadNone;

  // The window's size by direction and arrow size; hidden without a direction.
  void SetupControls();

protected:
  void paintEvent(QPaintEvent* event) override;
};

// A listener of a hooked window: called with the window and the event after the window got it.
// Listeners are told apart by their object: one listener per object and window.
struct TWndProcHookEvent {
  QObject* Object = nullptr;
  std::function<void(QWidget* sender, QEvent* event)> Handler;
};

// The listeners of one window, called in order for each of its events. The chain goes with its
// window.
class TWndProcHookChain : public QObject {
  Q_OBJECT
public:
  explicit TWndProcHookChain(QWidget* control);

  void AddListener(const TWndProcHookEvent& listener);
  void RemoveListener(QObject* listenerObject);
  int ListenerCount() const { return int(FListenerList.size()); }

protected:
  // A listener removed while an event is dispatched is not called for it; one added waits for
  // the next event.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ConnectScrollBars();

  QWidget* FControl;
  QList<TWndProcHookEvent> FListenerList;
};

// The chains of every hooked window of the program.
class TWndProcHookManager {
public:
  void RegisterHook(QWidget* control, const TWndProcHookEvent& listener);
  void UnregisterHook(QWidget* control, QObject* listenerObject);
  TWndProcHookChain* Chain(QWidget* control) const;

private:
  QHash<QWidget*, QPointer<TWndProcHookChain>> FChainDict;
};

TWndProcHookManager& WndProcHookManager();

// Sent to the listeners of a scrolling container whenever one of its scroll bars moves.
class TScrollNoticeEvent : public QEvent {
public:
  static constexpr QEvent::Type ScrollNoticeType = static_cast<QEvent::Type>(QEvent::User + 611);
  TScrollNoticeEvent() : QEvent(ScrollNoticeType) {}
};

// What a press at a point of a popover's panel does: nothing, a move, or a resize by edges.
struct TPopoverDragHit {
  bool Move = false;
  Qt::Edges ResizeEdges;
  bool IsDrag() const { return Move || ResizeEdges != Qt::Edges(); }
};

class TPopover : public TBaseForm {
  Q_OBJECT
public:
  explicit TPopover(QWidget* owner);
  ~TPopover() override;

  // The form whose activation and visibility the popover follows; the owner's window by default.
  QWidget* PopupParent() const { return FPopupParent; }
  void SetPopupParent(QWidget* popupParent);

  bool Closed() const { return FClosed; }
  bool FreeOnClose() const { return FFreeOnClose; }
  void SetFreeOnClose(bool value);
  bool WantFocus() const { return FWantFocus; }
  void SetWantFocus(bool value);
  bool WantMove() const { return FWantMove; }
  void SetWantMove(bool value) { FWantMove = value; }
  bool WantResize() const { return FWantResize; }
  void SetWantResize(bool value) { FWantResize = value; }
  TPopoverArrow* Arrow() const { return FArrow; }

  // May change the target rectangle, the position and the action before the popover is placed.
  std::function<void(TPopover* sender, const TPopoverInfo* info, QRect& targetScreenRect, TPopoverPosition& position,
                     TPopoverPopupAction& action)>
    OnPopup;

  // Border, hooks on the target and the popup parent, and the drag pass-through. Once, after the
  // info, the popup parent and the Want flags are set.
  virtual void PrepareShow();
  // Places and shows the popover at its target now.
  virtual void Popup();
  // Popup after a delay; the first call's interval holds for later calls.
  virtual void PopupWithDelay(unsigned AMilliseconds);

  virtual TPopoverInfo* GetPopoverInfo() { return nullptr; }
  // The form's theme, then the popover's own border and content colours.
  void ApplyTheme() override;
  // The target in screen coordinates; empty when it is out of view.
  virtual QRect GetTargetScreenRect();

  void HookMoveResize(QWidget* control);
  // Null: every control.
  void UnhookMoveResize(QWidget* control);
  // What a press at pos (in control's coordinates) starts when control passes drags on.
  TPopoverDragHit DragHitAt(QWidget* control, const QPoint& pos) const;

signals:
  void PopoverClosed(TPopover* sender);

protected:
  virtual bool CanHookControl(QWidget* control) const;
  virtual void SetupArrow(TPopoverPosition position);
  // The border colour around the content; subclasses lay their content out after it.
  virtual void ApplyBorderColor();
  virtual void PlacePopover(const QRect& targetScreenRect, TPopoverPosition position);
  virtual void ShowAt(const QRect& targetScreenRect, TPopoverPosition position);
  virtual QWidget* GetPopupTopForm() const;
  // An icon of the 16-pixel collection (index 0 or more) or else a named picture, bound for the
  // screen's density; with neither, the image is cleared. True when there is an icon.
  bool LoadIcon(TImage* image, int imageIndex, const QString& resourceName);
  // The close glyph of the search bars, once.
  void LoadCloseGlyph(TImage* image);

  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

  QTimer* tiDelay = nullptr;

private:
  void HookTarget();
  void UnhookTarget();
  void HookPopupParent();
  void UnhookPopupParent();
  void Rehook(QPointer<QWidget>& hooked, QWidget* wanted);
  void HandleHookedMessage(QWidget* sender, QEvent* event);
  void Reshow();
  void HideIfVisible();
  bool MayShow() const;
  static bool IsPopoverWindow(const QWidget* window);
  void RaiseWithArrow();
  TPopoverDragHit EdgeHit(const QPoint& globalPos) const;
  bool StartDrag(const TPopoverDragHit& hit);
  void tiDelayTimer();

  QPointer<QWidget> FPopupParent;
  QPointer<QWidget> FHookedControl;
  QPointer<QWidget> FHookedContainer;
  QPointer<QWidget> FHookedPopupParent;
  QPointer<QWidget> FHookedPopupTopForm;
  QList<QPointer<QWidget>> FMoveResizeHooked;
  TPopoverArrow* FArrow;
  bool FClosed = true;
  bool FFreeOnClose = false;
  bool FMinimized = false;
  bool FWantFocus = false;
  bool FWantMove = false;
  bool FWantResize = false;
};
