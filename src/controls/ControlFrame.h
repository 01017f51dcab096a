// The control frame: it renders a pane that the core library describes as a tree of control
// nodes. It makes one widget per node (keyed by node handle) and keeps each node in use exactly
// while a widget shows it, lays the widgets out, holds a typed change until the user pauses, and
// fetches the choices of combo boxes on workers. The core library's notifications about the tree
// (refresh, fetch, scroll, highlight) arrive on its threads and are handed to the main thread,
// where they act only while the hosting form and this frame are still alive.
//
// A host makes the frame on a panel, sets ParentFormID and its other settings, calls prepareShow
// with the root node, scrollToDefaultFocusControl once shown, and postPendingChanges before it
// saves or applies. Main thread only, apart from the notification handlers.
//
// Tour hints: with a hint manager and OnTourHintObtainInfo, a refreshed leaf whose node names a
// tour hint gets that one-time bubble at the next idle moment (the manager shows each hint once
// and remembers it); focusing or clicking the widget closes its hints for good. The bubbles show
// again after a scroll, a page switch and a section folding.
#pragma once

#include "controls/ControlProtocol.h"
#include "controls/ControlWidgets.h"
#include "core/ColorRoutines.h"
#include "model/NotificationHandlers.h"
#include "widgets/HintPopover.h"

#include <QHash>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TColorPickerForm;

class TControlFrame : public QWidget, public TControlFrameServices, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TControlFrame)
public:
  explicit TControlFrame(QWidget* parent = nullptr);
  ~TControlFrame() override;

  // Builds the widgets of the tree below rootContainer (a container node) and follows its
  // notifications; a second call replaces the first tree.
  void prepareShow(TDeverirHandle rootContainer);
  QWidget* findControl(TDeverirHandle handle) const { return FHandleControlMap.value(handle); }
  QWidget* RootContainer() const { return FRootContainer; }
  // Sends the held change now.
  void postPendingChanges();
  void scrollToDefaultFocusControl();
  // Brings the widget into view: its page shown, the sections around it unfolded, scrolled a third
  // of the way down and focused when it takes the focus.
  void scrollToControl(QWidget* control);

  // The hosting form's identity: work that comes back later acts only while it lives.
  uint32_t ParentFormID = 0;
  int IndentLevelWidth = 17;
  bool ApplySectionWidth = true;
  int SectionWidth = 183;
  // An input whose caption and box side by side would pass the frame's right edge shows its
  // caption above its box (a property pane narrower than its rows).
  bool StackNarrowCaptions = false;
  bool EnableTextUndo = true;
  bool ShowSeparatorAsSpaceControl = false;
  // The host's menu for a container whose node has none; nil: no menu there.
  QPointer<QMenu> PopupMenu;
  std::function<void(QSize size)> OnScrollSizeChange;
  std::function<unsigned()> OnColorPickerGetColorSeriesTemplateCount;
  std::function<QList<TColor>(TColorPickerForm* sender, unsigned index)> OnColorPickerGetColorSeriesValues;
  // The host's one-time hint manager, not owned; nil switches tour hints off.
  QPointer<THintPopoverManager> HintPopoverManager;
  // The host's hint for a node's tour-hint id; nil for none.
  std::function<std::unique_ptr<THintPopoverInfo>(const QString& tourHintID)> OnTourHintObtainInfo;
  // The frame's width at which every shown caption stands beside its box.
  int SideBySideWidth() const;
  // As tall as its content, so that a layout sharing the pane gives the rows their room first.
  QSize sizeHint() const override;
  // The width an edit of the frame needs to show its placeholder whole; 0 for a box without one.
  static int PlaceholderWidth(const QWidget* box);
  // Shows every hint the manager keeps for the frame's form.
  void showHints();
  // Tour hints queued for the next idle moment.
  int PendingTourHintCount() const { return int(FPendingCreateHintInfos.size()); }

  // This frame's liveness id: closures that come back to it check IsControlFrameAlive first,
  // so a frame freed while its form stays open gets no late work.
  uint64_t LivenessID() const { return FLivenessID; }
  static bool IsControlFrameAlive(uint64_t id);
  // The number of the latest fetch started for a node (0: none).
  uint32_t FetchNumber(TDeverirHandle handle) const { return FFetchMap.value(handle); }
  // The held change's widget, nil when none (tests).
  QWidget* PendingChangeControl() const { return FControlChangeCurrentControl; }

  // What the widgets ask.
  TDeverirHandle ControlService() const override { return FControlService; }
  void HoldControl(TDeverirHandle handle) override;
  QWidget* CreateControl(TDeverirHandle handle, QWidget* parent) override;
  void RefreshControl(TDeverirHandle handle, QWidget* control, bool layoutParent, bool refreshChildList) override;
  void LayoutControl(TDeverirHandle handle, TCMControlContainerDirection direction, int left, int top, int extraWidth,
                     int& newLeft, int& newTop, bool& requireExtraWidth) override;
  void ObjectDestroyed(TDeverirHandle handle) override;
  void RequestParentLayout(QWidget* control) override;
  void HoldObjectHandle(TDeverirHandle handle, QWidget* control) override;
  void ReleaseObjectHandle(TDeverirHandle handle) override;
  void RequestContextPopup(QWidget* control, const QPoint& screenPoint) override;
  void Fetch(QWidget* control) override;
  void SectionExpandedChanged(QWidget* control, bool expanded) override;
  void PageChanged(QWidget* control) override;
  int ConstraintWidth(QWidget* control) override;
  void ActivateControlChange(QWidget* control, std::function<void()> change, uint32_t interval) override;
  void DeactivateControlChange(QWidget* control) override;
  int Scaled(int pixels) const override;

  // The core library's notifications; any thread.
  void OnCMControlRefresh(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo, void*);
  void OnCMControlFetch(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo, void*);
  void OnCMControlScroll(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo, void*);
  void OnCMControlHighlight(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo, void*);
  // "CMControlGridViewAdd", "…Insert", "…Delete", "…MoveUp" and "…MoveDown" about a grid view.
  void OnCMControlGridView(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo, void*);

protected:
  void resizeEvent(QResizeEvent* event) override;
  // A click into a widget with a tour hint, or the focus on it, closes its hints for good.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Queues the work for the main thread, where it runs while the form and the frame live.
  void OnMainThread(std::function<void(TControlFrame& frame)> work);
  void LoadPicture(TDeverirHandle node, const QString& path, int largest);
  // The widget of each control kind, made for its handle.
  template <class T>
  QWidget* MakeControl(TDeverirHandle handle, QWidget* parent);
  template <class T>
  QWidget* MakeTextControl(TDeverirHandle handle, QWidget* parent);
  QWidget* MakeRadioButton(TDeverirHandle handle, QWidget* parent);
  QWidget* MakeImage(TDeverirHandle handle, QWidget* parent);
  QWidget* MakeColorPicker(TDeverirHandle handle, QWidget* parent);
  void ControlChangeTimerElapsed();
  void LayoutTreeForExtraWidth();
  // The width a label has from where it stands to the frame's right edge.
  int LabelRoom(const QWidget* label) const;
  // The shown labels take the room the frame's width leaves them; the rows around one whose
  // height changed are placed again.
  void RefitLabels();
  // Whether a row whose caption stands left of its box, ending at right in its parent's
  // coordinates, would pass the frame's right edge, so that its caption goes above the box.
  bool CaptionGoesAbove(const QWidget* control, int right) const;
  // The rows whose caption should now stand above or beside their box are placed again.
  void RestackCaptions();
  // The shown inputs whose caption stands left of their box, or above it for want of room.
  QList<TControlInputWidget*> LeftCaptionedInputs() const;
  // Where the box of such an input ends, in its parent's coordinates, with its caption beside it.
  int SideBySideRight(const TControlInputWidget* input) const;
  void UpdateScrollSize();
  void QueueTourHint(TControlWidget& widget, QWidget* control);
  void appIdleCheck();
  // The form that holds the frame, the owner of its hints.
  QWidget* HintOwnerForm() const;

  struct TPendingCreateHintInfo {
    std::unique_ptr<THintPopoverInfo> HintPopoverInfo;
    QPointer<QWidget> HintOwnerControl;
    TDeverirHandle HintOwnerHandle = 0;
  };

  const uint64_t FLivenessID;
  TDeverirHandle FControlService = 0;
  QHash<TDeverirHandle, QWidget*> FHandleControlMap;
  QHash<TDeverirHandle, uint32_t> FFetchMap;
  TControlImageCache FImageCache;
  QWidget* FRootContainer = nullptr;
  TDeverirHandle FRootContainerHandle = 0;
  int FResizePadding = 0;
  int FMinResizePadding = 0;
  QSize FCurrentScrollSize;
  QTimer FControlChangeTimer;
  QPointer<QWidget> FControlChangeCurrentControl;
  bool FControlChangePending = false;
  std::function<void()> FControlChangeEvent;
  std::vector<TPendingCreateHintInfo> FPendingCreateHintInfos;
  QTimer FHintIdleTimer;
};
