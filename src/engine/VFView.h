// The visible view in which the view library draws its context's active diagram. The view is a
// scroll area: the library draws into its viewport and keeps the scroll position itself, which the
// area's scroll bars show and move. The view hands the library each event of the viewport (mouse,
// wheel, size, paint with its painter) and its own keys as records (vf.h), answers the library's
// questions about size, window token, keys and cursor, and turns the library's notifications into
// the owning form's events. Main thread only.
//
// The right-click and input events reach the form later, from the main thread's queue, and
// only while the view exists: a view destroyed before its queued handler ran drops it.
#pragma once

#include "engine/VFControl.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <functional>
#include <optional>

class TVFView : public QAbstractScrollArea, public TVFControl {
public:
  using TVFZoomRatioChanged = std::function<void(TVFView* view)>;
  // Returns the values to send back, or none to send nothing.
  using TVFOnInputValue =
    std::function<std::optional<QStringList>(const QString& title, const QString& message, const QStringList& labelList,
                                             const QStringList& defaultValueList, int32_t focusIndex)>;

  TVFView(QWidget* owner, TVFContext* context);
  ~TVFView() override;

  // Whether a mouse click gives the view the keyboard focus (Tab still does).
  bool AllowFocus() const { return FAllowFocus; }
  void SetAllowFocus(bool allowFocus);
  TVFZoomRatioChanged OnZoomRatioChanged;
  TVFOnInputValue OnInputValue;

  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  void Zoom(double zoomPercent);
  void SetZoomRatio(double zoomRatio);
  double GetZoomRatio() const;
  void BeginExternalDrag();
  void EndExternalDrag();
  void UpdateExternalDrag(const QPoint& pos, bool isDrop);

  QCursor VFCursorToCursor(int32_t cursor) override;
  void HandleCallback(int32_t message, uint64_t wParam, int64_t lParam) override;

  // The opaque token the view answers for its window handle.
  uint64_t WindowToken() const { return FWindowToken; }
  // With scroll bars, the view shows them while the diagram is larger than its viewport (the part
  // the library draws into); without, it is scrolled by wheel and drag.
  void SetScrollBarsShown(bool shown);
  QSize ViewportSize() const;

protected:
  TDeverirHandle CreateControlHandle() override;
  void FreeControlHandle() override;
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // Keys the library leaves go on to the parent as from any widget, not to the scroll bars.
  void keyPressEvent(QKeyEvent* event) override;
  // A scroll bar moved by the user scrolls the library's diagram.
  void scrollContentsBy(int dx, int dy) override;
  // The view fills its parent's client area.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TInputRequest {
    void* InputReceiver = nullptr;
    void* ClientContext = nullptr;
    QString Title;
    QString PromptMessage;
    QStringList LabelList;
    QStringList DefaultValueList;
    int32_t FocusIndex = 0;
  };

  bool ForwardEvent(QEvent* event);
  void ForwardViewportSize();
  void UpdateScrollBars();
  void SetScrollRanges(const QSize& content);
  void ForwardPaint(QEvent* event);
  bool QueueWidgetNotification(int32_t message, uint64_t wParam, int64_t lParam);
  void QueueRightClick(const TVFDiagramRightClickParam& param);
  void QueueInput(const TVFInputRequest& request);
  void RunInput(const TInputRequest& request);
  void ReturnInputValues(void* inputReceiver, void* clientContext, const QStringList& list);

  bool FUpdatingScrollBars = false;
  bool FScrollBarsShown = false;
  uint64_t FWindowToken = 0;
  bool FAllowFocus = true;
  bool FDestroying = false;
};

// The key mask of the library (vf.h TVFKeyMaskBit) from the current keyboard and mouse state.
uint32_t VFKeyMask();
