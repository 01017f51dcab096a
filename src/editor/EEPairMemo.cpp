/*
 * Mirrors scrolling, zoom and layout between two editors that point at each other. Direct copying
 * goes through Synchronized, whose flag on both sides keeps the partner's own signals from echoing
 * back. Slower work waits for a timer that ends in PairRefresh. A resize while comparing first
 * saves the top line, caret and anchor in FResize, and PairRefresh puts them back after the
 * comparison has run again.
 */
#include "editor/EEPairMemo.h"

#include "engine/LibEE.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// Each request starts the countdown again: requests at 0, 100 and 200 ms lead to one refresh at
// 350 ms.
constexpr int PairRefreshMs = 150;
// Scintilla messages that set the caret or anchor without scrolling it into view, so restoring a
// selection leaves the top line alone.
constexpr uint32_t SciSetEmptySelection = 2556;
constexpr uint32_t SciSetAnchor = 2026;
constexpr uint32_t SciSetCurrentPos = 2141;
constexpr uint32_t SciGetAnchor = 2009;

} // namespace

TEEPairMemo::~TEEPairMemo() { Unlink(); }

void TEEPairMemo::InitEditor(QWidget* parent)
{
  FResize = {};
  // Keeps IsPairReady false while the base class builds the editor, so an event arriving meanwhile
  // captures or restores nothing.
  FResizeRestoreReady = false;
  TEEMemo::InitEditor(parent);
  FLastPadRemeasureWidth = -1;
  FForcePadRemeasure = FPairRefreshDirty = FIsCompareLead = false;
  FResizeRestoreReady = true;
  FPairRefreshTimer = new QTimer(this);
  FPairRefreshTimer->setSingleShot(true);
  FPairRefreshTimer->setInterval(PairRefreshMs);
  connect(FPairRefreshTimer, &QTimer::timeout, this, &TEEPairMemo::PairRefresh);
  // Scrolling by any means (keys, wheel, a selection dragged past the edge, typing) moves the
  // scroll bars, which the partner follows.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(EditorWidget())) {
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &TEEPairMemo::SyncFirstVisibleLine);
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TEEPairMemo::SyncHorizontalOffset);
    // Keys arrive at the scroll area and wheel events at its viewport, so both are watched.
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
  }
}

void TEEPairMemo::Unlink()
{
  // The partner is cleared only if it still points back here; its link to another memo must stay.
  if (FPairMemo && FPairMemo->FPairMemo == this) {
    FPairMemo->FPairMemo = nullptr;
    FPairMemo->FIsCompareLead = false;
  }
  FPairMemo = nullptr;
  FIsCompareLead = false;
}

void TEEPairMemo::SetPairMemo(TEEPairMemo* value)
{
  if (value == this)
    value = nullptr;
  if (value == FPairMemo)
    return;
  Unlink();
  if (!value)
    return;
  // Frees the new partner from its old one, so that no third memo keeps a link to it.
  value->Unlink();
  FPairMemo = value;
  value->FPairMemo = this;
  // If this side runs the comparison it leads; otherwise Unlink has left both lead flags false.
  if (TextComparatorIsActive()) {
    FIsCompareLead = true;
    value->FIsCompareLead = false;
  }
  SyncPairZoom();
  SyncFirstVisibleLine();
  RequestPairRefresh();
}

void TEEPairMemo::CompareSidesChanged(TEEMemo* other, bool comparing)
{
  if (!FPairMemo || other != FPairMemo)
    return;
  FIsCompareLead = comparing;
  FPairMemo->FIsCompareLead = false;
}

template <typename Work>
bool TEEPairMemo::Synchronized(Work work)
{
  if (FSyncing || !FPairMemo || FPairMemo->FSyncing)
    return false;
  // If the work ends in this memo being destroyed, the guard turns null and the members are not
  // touched again.
  const QPointer<TEEPairMemo> self = this;
  FSyncing = FPairMemo->FSyncing = true;
  work();
  if (self)
    EndPairSync();
  return true;
}

void TEEPairMemo::EndPairSync()
{
  FSyncing = false;
  if (!FPairMemo)
    return;
  FPairMemo->FSyncing = false;
  // Requests made during the sync were only noted. They become one timer start here, after both
  // syncing flags are down, or the request would merely be noted again.
  if (FPairRefreshDirty || FPairMemo->FPairRefreshDirty) {
    FPairRefreshDirty = FPairMemo->FPairRefreshDirty = false;
    RequestPairRefresh();
  }
}

void TEEPairMemo::RequestPairRefresh()
{
  if (FSyncing) {
    FPairRefreshDirty = true;
    if (FPairMemo)
      FPairMemo->FPairRefreshDirty = true;
    return;
  }
  if (FPairRefreshTimer && FPairMemo)
    FPairRefreshTimer->start();
}

bool TEEPairMemo::IsPairReady() { return FResizeRestoreReady && EditorWidget() && Handle(); }

bool TEEPairMemo::IsPairComparing()
{
  return FPairMemo && IsPairReady() && FPairMemo->IsPairReady() &&
         (TextComparatorIsActive() || FPairMemo->TextComparatorIsActive());
}

// The order matters: comparing again can change the layout, so the top lines are looked up
// afterwards, and the carets follow. When no comparison is running, the saved state is dropped
// instead.
void TEEPairMemo::PairRefresh()
{
  FPairRefreshTimer->stop();
  if (!IsPairComparing()) {
    FResize = {};
    if (FPairMemo)
      FPairMemo->FResize = {};
    return;
  }
  RefreshComparePadding();
  RefreshSharedHorizontalScrollRange();
  RestoreFirstDocLine();
  FPairMemo->RestoreFirstDocLine();
  RestoreCaret();
  FPairMemo->RestoreCaret();
  // While either side holds a saved line, SyncFirstVisibleLine restores it instead of copying the
  // scroll position. Clearing both lets the last call bring the partner level with this side.
  FResize.FirstDocLine = FPairMemo->FResize.FirstDocLine = -1;
  SyncFirstVisibleLine();
}

// Viewport widths leave out the scroll bars, so a bar that comes or goes changes the sum.
int TEEPairMemo::PairClientWidth()
{
  const auto client = [](TEEPairMemo* memo) {
    auto* area = qobject_cast<QAbstractScrollArea*>(memo->EditorWidget());
    return area ? area->viewport()->width() : memo->width();
  };
  return client(this) + client(FPairMemo);
}

void TEEPairMemo::RefreshComparePadding()
{
  if (!FPairMemo)
    return;
  // Only the leading side compares; the other hands the call over, and if neither leads nothing
  // happens.
  if (!FIsCompareLead) {
    if (FPairMemo->FIsCompareLead)
      FPairMemo->RefreshComparePadding();
    return;
  }
  if (!(WordWrap() || FPairMemo->WordWrap()) || !TextComparatorIsActive())
    return;
  const int width = PairClientWidth();
  // An unchanged width means unchanged wrapping, unless a zoom forced a new measure. Say the width
  // is 800 and a scroll bar makes it 784 during the comparison: 784 is stored and one more pass
  // forced, which finds 784 before and after and settles.
  if (!FForcePadRemeasure && width == FLastPadRemeasureWidth)
    return;
  Synchronized([&] {
    CompareText(FPairMemo);
    const int measured = PairClientWidth();
    FLastPadRemeasureWidth = FPairMemo->FLastPadRemeasureWidth = measured;
    FForcePadRemeasure = FPairMemo->FForcePadRemeasure = false;
    // The comparison changed the layout (a scroll bar came or went): measure once more.
    if (measured != width)
      FForcePadRemeasure = FPairMemo->FForcePadRemeasure = FPairRefreshDirty = FPairMemo->FPairRefreshDirty = true;
  });
}

void TEEPairMemo::TextChanged(bool resetScrollWidth)
{
  if (!FPairMemo)
    return;
  // The shared width is the larger of the two, so resetting one side alone would be overruled by
  // the other.
  if (resetScrollWidth) {
    ResetHorizontalScrollWidth();
    FPairMemo->ResetHorizontalScrollWidth();
  }
  SyncFirstVisibleLine();
  RequestPairRefresh();
}

void TEEPairMemo::ZoomChanged() { SyncPairZoom(); }

void TEEPairMemo::SyncPairZoom()
{
  if (!FPairMemo || FSyncing || FPairMemo->FSyncing || GetZoom() == FPairMemo->GetZoom())
    return;
  Synchronized([&] { FPairMemo->SetZoom(GetZoom()); });
  // Zoom changes where lines wrap while the width stays the same, so the width test must be
  // bypassed.
  FForcePadRemeasure = FPairMemo->FForcePadRemeasure = true;
  TextChanged(true);
}

void TEEPairMemo::SyncFirstVisibleLine()
{
  Synchronized([&] {
    if (FResize.FirstDocLine < 0 && FPairMemo->FResize.FirstDocLine < 0) {
      if (FPairMemo->GetFirstVisibleLine() != GetFirstVisibleLine())
        FPairMemo->SetFirstVisibleLine(GetFirstVisibleLine());
      // The ranges are made equal before the offset is copied, so that the offset fits the
      // partner's range as well.
      UnifyPairScrollWidth();
      if (FPairMemo->GetXOffset() != GetXOffset())
        FPairMemo->SetXOffset(GetXOffset());
    } else {
      RestoreFirstDocLine();
      FPairMemo->RestoreFirstDocLine();
    }
  });
}

void TEEPairMemo::UnifyPairScrollWidth()
{
  if (!FPairMemo || WordWrap() || FPairMemo->WordWrap())
    return;
  // Widths of 1200 and 800 both become 1200. With wrapping on either side the widths are left
  // alone.
  const int64_t width = std::max<int64_t>({GetScrollWidth(), FPairMemo->GetScrollWidth(), 1});
  for (TEEPairMemo* side : {this, FPairMemo.data()})
    if (side->GetScrollWidth() != width)
      side->SetScrollWidth(width);
}

void TEEPairMemo::RefreshSharedHorizontalScrollRange()
{
  Synchronized([&] { UnifyPairScrollWidth(); });
}

void TEEPairMemo::SyncHorizontalOffset()
{
  Synchronized([&] {
    UnifyPairScrollWidth();
    if (FPairMemo->GetXOffset() != GetXOffset())
      FPairMemo->SetXOffset(GetXOffset());
  });
}

void TEEPairMemo::CaptureResizeState()
{
  // Only the first resize of a series is captured. By the next one the caret has been pinned and
  // the layout may have moved, so a second capture would lose the user's own position.
  if (!IsPairReady() || FResize.FirstDocLine >= 0)
    return;
  FResize.FirstDocLine = DocLineFromVisible(GetFirstVisibleLine());
  FResize.CaretPos = GetCurrentPosition();
  FResize.AnchorPos = LibEE::eeSendMessage(EditorKey(), SciGetAnchor, 0, 0);
}

// Puts the caret at the start of the saved line. It must come after CaptureResizeState, or the
// pinned caret would be saved as the user's.
void TEEPairMemo::PinCapturedLine()
{
  if (FResize.FirstDocLine >= 0)
    LibEE::eeSendMessage(EditorKey(), SciSetEmptySelection, GetLineStartPos(FResize.FirstDocLine), 0);
}

void TEEPairMemo::RestoreFirstDocLine()
{
  if (IsPairReady() && FResize.FirstDocLine >= 0 && VisibleFromDocLine(FResize.FirstDocLine) != GetFirstVisibleLine())
    SetFirstVisibleLine(VisibleFromDocLine(FResize.FirstDocLine));
}

void TEEPairMemo::RestoreCaret()
{
  if (!IsPairReady() || FResize.CaretPos < 0)
    return;
  // An anchor of 3 and a caret of 8 select 3 to 8 again, and the reverse keeps its direction.
  // Equal positions leave a bare caret.
  if (FResize.AnchorPos == -1 || FResize.AnchorPos == FResize.CaretPos) {
    LibEE::eeSendMessage(EditorKey(), SciSetEmptySelection, FResize.CaretPos, 0);
  } else {
    LibEE::eeSendMessage(EditorKey(), SciSetAnchor, FResize.AnchorPos, 0);
    LibEE::eeSendMessage(EditorKey(), SciSetCurrentPos, FResize.CaretPos, 0);
  }
  // Cleared so that a later refresh does not pull the caret back to an old place.
  FResize.CaretPos = FResize.AnchorPos = -1;
}

bool TEEPairMemo::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::Resize:
    if (watched == EditorWidget()) {
      if (IsPairComparing()) {
        // The editor re-wraps after this filter: keep the top line in view meanwhile and put it
        // back once the new layout stands.
        for (TEEPairMemo* side : {this, FPairMemo.data()}) {
          side->CaptureResizeState();
          side->PinCapturedLine();
        }
        QMetaObject::invokeMethod(
          this,
          [this] {
            RestoreFirstDocLine();
            if (FPairMemo)
              FPairMemo->RestoreFirstDocLine();
            RequestPairRefresh();
          },
          Qt::QueuedConnection);
      } else if (IsPairReady()) {
        // Without a comparison there is nothing to put back, and an old saved line would stop
        // scroll mirroring.
        FResize = {};
        if (FPairMemo)
          FPairMemo->FResize = {};
      }
    }
    break;
  case QEvent::KeyPress:
  case QEvent::Wheel:
    // After the editor has handled it: a zoom by key or wheel reaches the partner.
    QMetaObject::invokeMethod(
      this,
      [this] {
        SyncFirstVisibleLine();
        SyncPairZoom();
      },
      Qt::QueuedConnection);
    break;
  default:
    break;
  }
  // The filter only observes: the base class still decides what becomes of the event.
  return TEEMemo::eventFilter(watched, event);
}
