// The types that the collection frame and its hosts share: styles, orientation, drag options and
// the records of chip positions and external drop targets.
#pragma once

#include <QFlags>
#include <QPoint>
#include <Qt>

#include <functional>

class QObject;

enum TDeverirCollectionFrameStyle { cfDefault = 0, cfMetric = 1, cfSort = 2 };

// cfHorizontal: views stacked top to bottom, chips in a row; cfVertical: views side by side,
// chips in a column.
enum TDeverirCollectionFrameOrientation { cfHorizontal = 0, cfVertical = 1 };

enum TCFDragDropOption {
  cfSingleDragDrop = 1 << 0,
  cfMultiDragDrop = 1 << 1,
  cfInternalCrossDragDrop = 1 << 2,
  cfDragDropInwards = 1 << 3,
  cfDragDropOutwards = 1 << 4,
  cfDragDropOnItem = 1 << 5,
  cfAlwaysShowDraggableCursor = 1 << 6
};
Q_DECLARE_FLAGS(TCFDragDropOptions, TCFDragDropOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCFDragDropOptions)

// A chip position; ItemIndex -1 names the last chip of the view where a remembered position is
// read.
struct STCollectionItemIndex {
  int ViewIndex = -1;
  int ItemIndex = -1;
  bool operator==(const STCollectionItemIndex&) const = default;
};

// Where a dragged chip came from and where it would land.
struct STDragCollectionItemInfo {
  int OldListIndex = -1;
  int OldIndex = -1;
  int CurrentListIndex = -1;
  int CurrentIndex = -1;
  bool IsInsert = false;
  void Init() { *this = STDragCollectionItemInfo(); }
};
using PDragCollectionItemInfo = STDragCollectionItemInfo*;

// The drag types of a drop target: copy, move, link.
using TDragTypes = Qt::DropActions;
inline constexpr Qt::DropAction dtCopy = Qt::CopyAction;
inline constexpr Qt::DropAction dtMove = Qt::MoveAction;
inline constexpr Qt::DropAction dtLink = Qt::LinkAction;

using TDragDropTargetEnter =
  std::function<void(QObject* Sender, Qt::KeyboardModifiers ShiftState, QPoint Point, Qt::DropAction& Effect)>;
using TDragDropTargetOver = TDragDropTargetEnter;
using TDragDropTargetLeave = std::function<void(QObject* Sender)>;
using TDragDropTargetDragStart = std::function<void()>;
using TDragDropTargetDragEnd = std::function<void()>;

// One drop target outside the frame. The first four event and type fields keep the target's own
// settings while a chip drag replaces them.
struct STDropTargetInfo {
  bool IsRemoveAction = false;
  TDragDropTargetEnter OnEnterEvent;
  TDragDropTargetOver OnOverEvent;
  TDragDropTargetLeave OnLeaveEvent;
  TDragTypes DragTypes;
  TDragDropTargetEnter OnCustomEnterEvent;
  TDragDropTargetOver OnCustomOverEvent;
  TDragDropTargetLeave OnCustomLeaveEvent;
  TDragTypes CustomDragTypes;
  TDragDropTargetDragStart OnDragStartEvent;
  TDragDropTargetDragEnd OnDragEndEvent;
  void Init() { *this = STDropTargetInfo(); }
};
