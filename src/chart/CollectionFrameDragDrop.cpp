// Drag and drop of the collection frame: chips dragged inside the frame, and the host's own drags
// (its field tree) dropped on it. A drag's data names an entry of a registry of this process;
// the frame reads what is dragged from there and never from the data itself, so data of another
// process or an entry that is gone is refused. Qt picks the drag cursor for the drop action.
#include "chart/CollectionFrame.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

const char* const TDeverirCollectionFrame::DragMimeType = "application/x-deverir-collection-drag";

namespace {

// What a drag of this process carries: the chips of a frame (Sources), or the host's object.
struct TDragEntry {
  QPointer<TDeverirCollectionFrame> Frame;
  QList<STCollectionItemIndex> Sources;
  void* ItemPointer = nullptr;
};

QHash<quint64, TDragEntry>& DragRegistry()
{
  static QHash<quint64, TDragEntry> registry;
  return registry;
}

quint64 RegisterDrag(TDragEntry entry)
{
  static quint64 next = 0;
  DragRegistry().insert(++next, std::move(entry));
  return next;
}

QMimeData* DragData(quint64 id)
{
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(TDeverirCollectionFrame::DragMimeType),
                QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(id));
  return data;
}

// The entry a drag's data names; none for data of another process or an entry that is gone.
const TDragEntry* EntryOf(const QMimeData* data, quint64* id = nullptr)
{
  if (!data || !data->hasFormat(QString::fromLatin1(TDeverirCollectionFrame::DragMimeType)))
    return nullptr;
  const QList<QByteArray> parts = data->data(QString::fromLatin1(TDeverirCollectionFrame::DragMimeType)).split(':');
  bool pidRead = false;
  bool idRead = false;
  const qint64 pid = parts.size() == 2 ? parts.at(0).toLongLong(&pidRead) : 0;
  const quint64 number = parts.size() == 2 ? parts.at(1).toULongLong(&idRead) : 0;
  if (!pidRead || !idRead || pid != QCoreApplication::applicationPid())
    return nullptr;
  const auto found = DragRegistry().constFind(number);
  if (found == DragRegistry().constEnd())
    return nullptr;
  if (id)
    *id = number;
  return &found.value();
}

} // namespace

bool TDeverirCollectionFrame::IsDragDistance(const QPoint& from, const QPoint& to)
{
  return std::abs(to.x() - from.x()) > 4 || std::abs(to.y() - from.y()) > 4;
}

QMimeData* TDeverirCollectionFrame::BeginDrag(void* itemPointer)
{
  EndDrag();
  FExternalDragId = RegisterDrag({this, {}, itemPointer});
  return DragData(FExternalDragId);
}

void TDeverirCollectionFrame::EndDrag()
{
  if (FExternalDragId)
    DragRegistry().remove(std::exchange(FExternalDragId, 0));
}

QMimeData* TDeverirCollectionFrame::ItemDragData(TDeverirCollectionItem* item)
{
  QList<STCollectionItemIndex> sources;
  if (item->IsSelected())
    ObtainSelectedCollectionItemIndexList(sources);
  else
    sources = {{item->FViewIndex, item->FItemIndex}};
  return DragData(RegisterDrag({this, sources, nullptr}));
}

bool TDeverirCollectionFrame::AcceptsDragData(const QMimeData* data) const
{
  const TDragEntry* entry = EntryOf(data);
  if (!entry || entry->Frame != this || !DragDropOptions.testAnyFlags(cfSingleDragDrop | cfMultiDragDrop))
    return false;
  // Chips of this frame, or the host's drag when the frame takes drags from outside.
  return entry->Sources.isEmpty() ? DragDropOptions.testFlag(cfDragDropInwards)
                                  : DragDropOptions.testFlag(cfInternalCrossDragDrop);
}

TDeverirCollectionFrame::TDropPlace TDeverirCollectionFrame::DropPlaceAt(const QPoint& point, bool onItemAllowed) const
{
  TDropPlace place;
  for (int v = 0; v < FCollectionViewList.size(); ++v) {
    const TDeverirCollectionView* view = FCollectionViewList.at(v);
    if (!view || !QRect(view->mapTo(this, QPoint(0, 0)), view->size()).contains(point))
      continue;
    place.View = v;
    const QList<TDeverirCollectionItem*>& items = FCollectionItems.value(v);
    place.Index = int(items.size());
    const bool horizontal = Orientation == cfHorizontal;
    const int at = horizontal ? point.x() : point.y();
    for (int i = 0; i < items.size(); ++i) {
      const QRect chip(items.at(i)->mapTo(this, QPoint(0, 0)), items.at(i)->size());
      const int nearEdge = horizontal ? chip.left() : chip.top();
      const int length = horizontal ? chip.width() : chip.height();
      if (onItemAllowed ? at > nearEdge + length : at > nearEdge + length / 2)
        continue;
      place.Index = i;
      place.OnItem = onItemAllowed && at >= nearEdge;
      break;
    }
    break;
  }
  return place;
}

bool TDeverirCollectionFrame::DropAt(const QMimeData* data, const QPoint& point)
{
  if (!AcceptsDragData(data))
    return false;
  const TDragEntry entry = *EntryOf(data);
  const bool single = entry.Sources.size() <= 1;
  const TDropPlace place = DropPlaceAt(point, DragDropOptions.testFlag(cfDragDropOnItem) && single);
  if (place.View < 0)
    return false;
  const int count = int(FCollectionItems.value(place.View).size());
  const int limit = FCollectionItemLimitList.value(place.View, -1);
  const bool fromThisView =
    !entry.Sources.isEmpty() && std::all_of(entry.Sources.begin(), entry.Sources.end(), [&](const auto& source) {
      return source.ViewIndex == place.View;
    });
  // A full view takes a chip in place of one of its own, or its own chips moved inside it.
  if (limit >= 0 && count >= limit && !place.OnItem && !fromThisView)
    return false;
  if (entry.Sources.isEmpty()) {
    if (place.OnItem && OnReplaceCollectionItem)
      OnReplaceCollectionItem(entry.ItemPointer, place.View, place.Index);
    else if (!place.OnItem && OnInsertCollectionItem)
      OnInsertCollectionItem(entry.ItemPointer, place.View, place.Index);
  } else if (single) {
    const STCollectionItemIndex source = entry.Sources.first();
    // A chip dropped on itself or next to itself stays where it stands.
    const bool stays = source.ViewIndex == place.View &&
                       (place.OnItem ? place.Index == source.ItemIndex
                                     : place.Index == source.ItemIndex || place.Index == source.ItemIndex + 1);
    if (stays)
      return false;
    if (place.OnItem && OnSwapCollectionItem)
      OnSwapCollectionItem(source.ViewIndex, source.ItemIndex, place.View, place.Index);
    else if (!place.OnItem && OnMoveCollectionItem)
      OnMoveCollectionItem(source.ViewIndex, source.ItemIndex, place.View, place.Index);
  } else if (OnMoveCollectionItems) {
    OnMoveCollectionItems(entry.Sources, place.View, place.Index);
  }
  if (OnControlChange)
    OnControlChange(this);
  return true;
}

void TDeverirCollectionFrame::CollectionItemMouseMove(TDeverirCollectionItem* item, const QPoint& point,
                                                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
  // Only the left button alone, with no modifier, drags, and only from where it was pressed.
  if (!DragDropOptions.testAnyFlags(cfSingleDragDrop | cfMultiDragDrop) || FCollectionItemDragPoint.x() < 0 ||
      buttons != Qt::LeftButton || modifiers != Qt::NoModifier || FMouseDownObject != item ||
      !IsDragDistance(FCollectionItemDragPoint, point))
    return;
  FMouseDownObject = nullptr;
  auto* drag = new QDrag(item);
  QMimeData* data = ItemDragData(item);
  drag->setMimeData(data);
  drag->setPixmap(item->grab());
  drag->setHotSpot(FCollectionItemDragPoint);
  FCollectionItemDragPoint = QPoint(-1, -1);
  quint64 id = 0;
  EntryOf(data, &id);
  Qt::DropActions actions = Qt::IgnoreAction;
  if (DragDropOptions.testFlag(cfInternalCrossDragDrop))
    actions |= Qt::MoveAction;
  if (DragDropOptions.testFlag(cfDragDropOutwards))
    actions |= Qt::CopyAction;
  drag->exec(actions, Qt::MoveAction);
  DragRegistry().remove(id);
}

void TDeverirCollectionFrame::dragEnterEvent(QDragEnterEvent* event)
{
  if (AcceptsDragData(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDeverirCollectionFrame::dragMoveEvent(QDragMoveEvent* event)
{
  if (AcceptsDragData(event->mimeData()) &&
      DropPlaceAt(event->position().toPoint(), DragDropOptions.testFlag(cfDragDropOnItem)).View >= 0)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDeverirCollectionFrame::dropEvent(QDropEvent* event)
{
  if (DropAt(event->mimeData(), event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}
