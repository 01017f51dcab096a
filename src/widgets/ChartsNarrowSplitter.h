// A splitter whose handle blends with the scroll bar of the pane beside it (its target): while
// the target shows the scroll bar that runs along the handle, the handle takes the scroll bar's
// colour, else the target's; it leaves a one-pixel line on the side away from the target and, when
// the target's other scroll bar shows, stops where that scroll bar begins. The states are polled,
// from the target's scroll bars or from a procedure that reports them.
//
// Main thread only.
#pragma once

#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>

#include <functional>

class TChartsNarrowSplitter;

// Reports (vertical scroll bar visible, horizontal scroll bar visible) of the target.
using TChartsNarrowSplitterObtainScrollBarStatesProc =
  std::function<void(TChartsNarrowSplitter* splitter, bool& verticalVisible, bool& horizontalVisible)>;

class TChartsNarrowSplitter : public QSplitter {
  Q_OBJECT
public:
  TChartsNarrowSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Replaces source by a narrow splitter with the same orientation, panes, sizes and place; the
  // handle after the target pane (or before it, when the target is the last pane) blends with it.
  static void ReplaceSplitter(QSplitter*& source, QWidget* target, TChartsNarrowSplitterObtainScrollBarStatesProc proc);

  QPointer<QWidget> TargetControl;
  TChartsNarrowSplitterObtainScrollBarStatesProc ObtainScrollBarStatesProc;
  // The scroll bar along the handle and the other one, as last polled.
  bool MainScrollVisible() const { return FLastMainScroll; }
  bool CrossScrollVisible() const { return FLastCrossScroll; }
  // Whether the target lies before the handle (left or above it).
  bool TargetBeforeHandle() const;
  void PollScrollBarStates();

protected:
  QSplitterHandle* createHandle() override;

private:
  QTimer FPollTimer;
  bool FLastMainScroll = false;
  bool FLastCrossScroll = false;
};

class TChartsNarrowSplitterHandle : public QSplitterHandle {
  Q_OBJECT
public:
  TChartsNarrowSplitterHandle(Qt::Orientation orientation, TChartsNarrowSplitter* parent);
  // The rectangle painted in the strip colour, and that colour.
  QRect StripRect() const;
  QColor StripColor() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TChartsNarrowSplitter* Owner() const { return static_cast<TChartsNarrowSplitter*>(splitter()); }
  bool BesideTarget() const;
};
