// One side of two script editors shown side by side, usually compared with each other: what the
// user does on one side (scrolling, typing, dragging a selection, zooming, resizing) is copied to
// the other, so both show the same lines at the same horizontal offset and zoom. While the two
// are compared with word wrap on, the side that leads the comparison runs it again when their
// combined width changes, keeping each side's top line, caret and selection. Main thread only.
#pragma once

#include "editor/EEMemo.h"

#include <QPointer>

class QTimer;

class TEEPairMemo : public TEEMemo {
  Q_OBJECT

public:
  TEEPairMemo() = default;
  ~TEEPairMemo() override;

  void InitEditor(QWidget* parent) override;

  TEEPairMemo* PairMemo() const { return FPairMemo; }
  // Pairs both ways; a memo paired with itself is unpaired, and a partner's old partner too.
  void SetPairMemo(TEEPairMemo* value);
  bool IsCompareLead() const { return FIsCompareLead; }

  // Gives the partner this side's first visible line, scroll width and horizontal offset.
  void SyncFirstVisibleLine();
  // Both sides' horizontal scroll range becomes the larger of the two (word wrap off only).
  void RefreshSharedHorizontalScrollRange();
  QTimer* PairRefreshTimer() const { return FPairRefreshTimer; }

protected:
  void TextChanged(bool resetScrollWidth) override;
  void ZoomChanged() override;
  void CompareSidesChanged(TEEMemo* other, bool comparing) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TResizeState {
    int64_t FirstDocLine = -1;
    int64_t CaretPos = -1;
    int64_t AnchorPos = -1;
  };

  // Runs work with both sides marked as syncing; nothing when either side already is, or when
  // there is no partner.
  template <typename Work>
  bool Synchronized(Work work);
  void EndPairSync();
  void RequestPairRefresh();
  void PairRefresh();
  void RefreshComparePadding();
  void SyncPairZoom();
  void UnifyPairScrollWidth();
  void SyncHorizontalOffset();
  bool IsPairReady();
  bool IsPairComparing();
  int PairClientWidth();
  void CaptureResizeState();
  void PinCapturedLine();
  void RestoreFirstDocLine();
  void RestoreCaret();
  void Unlink();

  QPointer<TEEPairMemo> FPairMemo;
  QTimer* FPairRefreshTimer = nullptr;
  bool FSyncing = false;
  bool FPairRefreshDirty = false;
  bool FIsCompareLead = false;
  int FLastPadRemeasureWidth = -1;
  bool FForcePadRemeasure = false;
  TResizeState FResize;
  bool FResizeRestoreReady = false;
};
