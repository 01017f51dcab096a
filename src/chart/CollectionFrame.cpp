// The collection frame: construction, properties, external drop targets, the insert indicator,
// selection, clicks, keys, focus changes, layout, destruction, and drag and drop. The rebuilds are in
// CollectionFrameRefresh.cpp.
#include "chart/CollectionFrame.h"

#include "chart/CollectionFrameDragCursors.h"

#include "theme/ThemePalette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

TDeverirCollectionFrame::TDeverirCollectionFrame(QWidget* AOwner, TDeverirCollectionFrameStyle AFrameStyle)
    : TDeverirCollectionView(AOwner), FFrameStyle(AFrameStyle)
{
  // Drops are judged by the drag's data.
  setAcceptDrops(true);
  connect(&FDragScrollTimer, &QTimer::timeout, this, &TDeverirCollectionFrame::DragScrollStep);
  CollectionItemWidth = ScaleValue(this, 150);
  CollectionItemMaxWidth = ScaleValue(this, 300);
  CollectionItemHeight = ScaleValue(this, 26);
  CollectionItemSpacing = ScaleValue(this, 12);
  const int padding = ScaleValue(this, 5);
  CollectionItemPadding = QMargins(padding, padding, padding, padding);
  CollectionItemLabelSpacing = ScaleValue(this, 3);
  CollectionItemLabelMaxWidth = ScaleValue(this, 100);
  // Focus moving between controls decides whether the selection stays.
  connect(qApp, &QApplication::focusChanged, this, &TDeverirCollectionFrame::FocusChanged);
}

TDeverirCollectionFrame::~TDeverirCollectionFrame()
{
  // Children going may move the focus: the frame no longer listens.
  disconnect(qApp, nullptr, this, nullptr);
  EndDrag();
  // The host hears of every chip, placeholder, action button and scroll box before it goes;
  // pooled chips go without an event.
  FIsReconstructing = true;
  for (int v = int(FCollectionItems.size()) - 1; v >= 0; --v) {
    const QList<TDeverirCollectionItem*> items = FCollectionItems.at(v);
    for (int i = 0; i < items.size(); ++i) {
      if (OnFreeCollectionItem)
        OnFreeCollectionItem(items.at(i), v, i);
      delete items.at(i);
    }
  }
  FCollectionItems.clear();
  qDeleteAll(FCollectionItemsForReuse);
  FCollectionItemsForReuse.clear();
  for (int v = 0; v < FCollectionPlaceholderList.size(); ++v)
    if (OnFreeCollectionPlaceHolder)
      OnFreeCollectionPlaceHolder(FCollectionPlaceholderList.at(v), v);
  for (int v = int(FCollectionActionButtonList.size()) - 1; v >= 0; --v)
    for (int b = 0; b < FCollectionActionButtonList.at(v).size(); ++b)
      if (OnFreeCollectionActionButton)
        OnFreeCollectionActionButton(FCollectionActionButtonList.at(v).at(b), v, b);
  for (TDeverirCollectionScrollBox* scrollBox : std::as_const(FScrollBoxList))
    if (OnBeforeDestroyScrollBox)
      OnBeforeDestroyScrollBox(scrollBox);
  // The indicator has no parent while no drag shows it.
  if (FInsertIndicator && !FInsertIndicator->parent())
    delete FInsertIndicator;
}

int TDeverirCollectionFrame::ScaleLength(int value) const { return ScaleValue(this, value); }

int TDeverirCollectionFrame::Border() const { return FCanShowDragCollectionItemBorderIndicator ? ScaleLength(1) : 0; }

void TDeverirCollectionFrame::SetShowCollectionItemCustomControlEdge(bool value)
{
  FShowCollectionItemCustomControlEdge = value;
  CollectionItemCustomControlBorderEdge = value ? 1 : 0;
  for (const QList<TDeverirCollectionItem*>& items : std::as_const(FCollectionItems))
    for (TDeverirCollectionItem* item : items)
      item->CustomControlBorderEdge = CollectionItemCustomControlBorderEdge;
  for (TDeverirCollectionPlaceholder* placeholder : std::as_const(FCollectionPlaceholderList))
    placeholder->CustomControlBorderEdge = CollectionItemCustomControlBorderEdge;
}

void TDeverirCollectionFrame::PrepareShow()
{
  // A second call keeps the indicator made by the first.
  if (FInsertIndicator)
    return;
  FScaledDpi = logicalDpiX();
  const bool horizontal = Orientation == cfHorizontal;
  FNormalImage =
    QImage(horizontal ? 1 : CollectionItemWidth, horizontal ? CollectionItemHeight : 1, QImage::Format_RGB32);
  FNormalImage.fill(ColorRefToQColor(InsertIndicatorColor));
  FInsertIndicator = new QLabel;
  FInsertIndicator->hide();
  FInsertIndicator->setScaledContents(true);
  FInsertIndicator->setPixmap(QPixmap::fromImage(FNormalImage));
  FInsertIndicator->setGeometry(horizontal ? 0 : CollectionItemPadding.left(),
                                horizontal ? CollectionItemPadding.top() : 0, FNormalImage.width(),
                                FNormalImage.height());
}

namespace {

// The widget that receives a drop target's drag events: a scroll area's viewport.
QWidget* DropEventReceiver(QWidget* target)
{
  auto* area = qobject_cast<QAbstractScrollArea*>(target);
  return area ? area->viewport() : target;
}

} // namespace

void TDeverirCollectionFrame::AddDropTarget(QWidget* dropTarget, bool isDropToRemove, TDragTypes CustomDragTypes,
                                            TDragDropTargetEnter OnCustomEnterEvent,
                                            TDragDropTargetOver OnCustomOverEvent,
                                            TDragDropTargetLeave OnCustomLeaveEvent,
                                            TDragDropTargetDragStart OnDragStartEvent,
                                            TDragDropTargetDragEnd OnDragEndEvent)
{
  if (FExternalDropTargetInfoDict.contains(dropTarget))
    return;
  STDropTargetInfo info;
  info.Init();
  info.IsRemoveAction = isDropToRemove;
  info.CustomDragTypes = CustomDragTypes;
  info.OnCustomEnterEvent = std::move(OnCustomEnterEvent);
  info.OnCustomOverEvent = std::move(OnCustomOverEvent);
  info.OnCustomLeaveEvent = std::move(OnCustomLeaveEvent);
  info.OnDragStartEvent = std::move(OnDragStartEvent);
  info.OnDragEndEvent = std::move(OnDragEndEvent);
  FExternalDropTargetInfoDict.insert(dropTarget, info);
  QWidget* receiver = DropEventReceiver(dropTarget);
  receiver->setAcceptDrops(true);
  receiver->installEventFilter(this);
}

void TDeverirCollectionFrame::AddDropVisualTarget(QWidget* dropTarget)
{
  if (!FExternalDropVisualTargetInfoDict.contains(dropTarget))
    FExternalDropVisualTargetInfoDict.insert(dropTarget, STDropTargetInfo());
}

void TDeverirCollectionFrame::ClearDropTargets()
{
  FExternalDropTargetInfoDict.clear();
  FExternalDropVisualTargetInfoDict.clear();
}

const STDropTargetInfo* TDeverirCollectionFrame::DropTargetInfo(QWidget* dropTarget) const
{
  const auto found = FExternalDropTargetInfoDict.constFind(dropTarget);
  return found == FExternalDropTargetInfoDict.cend() ? nullptr : &found.value();
}

// --- Selection and lookups --------------------------------------------------------------------

TDeverirCollectionItem* TDeverirCollectionFrame::ObtainLastSelectedCollectionItem() const
{
  const QList<TDeverirCollectionItem*> selected = ObtainSelectedCollectionItemList();
  return selected.isEmpty() ? nullptr : selected.last();
}

QList<TDeverirCollectionItem*> TDeverirCollectionFrame::ObtainSelectedCollectionItemList() const
{
  QList<TDeverirCollectionItem*> selected;
  for (const QList<TDeverirCollectionItem*>& items : FCollectionItems)
    for (TDeverirCollectionItem* item : items)
      if (item->IsSelected())
        selected.append(item);
  return selected;
}

QList<STCollectionItemIndex> TDeverirCollectionFrame::ObtainSelectedCollectionItemIndexList() const
{
  QList<STCollectionItemIndex> list;
  ObtainSelectedCollectionItemIndexList(list);
  return list;
}

void TDeverirCollectionFrame::ObtainSelectedCollectionItemIndexList(QList<STCollectionItemIndex>& list) const
{
  list.clear();
  for (int v = 0; v < FCollectionItems.size(); ++v)
    for (int i = 0; i < FCollectionItems.at(v).size(); ++i)
      if (FCollectionItems.at(v).at(i)->IsSelected())
        list.append({v, i});
}

void TDeverirCollectionFrame::ObtainCollectionItemIndex(const TDeverirCollectionItem* item, int& viewIndex,
                                                        int& itemIndex) const
{
  viewIndex = item->FViewIndex;
  itemIndex = item->FItemIndex;
}

TDeverirCollectionItem* TDeverirCollectionFrame::ObtainCollectionItem(int viewIndex, int itemIndex) const
{
  if (viewIndex < 0 || itemIndex < 0 || viewIndex >= FCollectionItems.size())
    return nullptr;
  return FCollectionItems.at(viewIndex).value(itemIndex);
}

QList<TDeverirCollectionItem*> TDeverirCollectionFrame::ObtainCollectionItems(int viewIndex) const
{
  return FCollectionItems.value(viewIndex);
}

void TDeverirCollectionFrame::ClearSelection()
{
  FSelectedViewIndexListAfterRefresh.clear();
  FLastFocusedViewIndexList.clear();
}

void TDeverirCollectionFrame::SetSelection(int ViewIndex, int ItemIndex)
{
  if (ViewIndex < 0 || ViewIndex >= FCollectionItems.size() || ItemIndex >= FCollectionItems.at(ViewIndex).size())
    return;
  FSelectedViewIndexListAfterRefresh = {{ViewIndex, ItemIndex}};
  FLastFocusedViewIndexList = {{ViewIndex, ItemIndex}};
  FIsReconstructing = true;
  const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(ViewIndex);
  for (int i = 0; i < items.size(); ++i)
    items.at(i)->SetSelected(i == ItemIndex);
  if (ItemIndex >= 0)
    SetFocusToCollectionItem(items.at(ItemIndex));
  FIsReconstructing = false;
  if (FScrollBoxList.at(ViewIndex)->OnScroll)
    FScrollBoxList.at(ViewIndex)->OnScroll();
}

void TDeverirCollectionFrame::SetSelections(const QList<STCollectionItemIndex>& selectionIndexes)
{
  FSelectedViewIndexListAfterRefresh = selectionIndexes;
  FLastFocusedViewIndexList.clear();
  if (!selectionIndexes.isEmpty())
    FLastFocusedViewIndexList.append(selectionIndexes.first());
  FIsReconstructing = true;
  for (int v = 0; v < FCollectionItems.size(); ++v)
    for (int i = 0; i < FCollectionItems.at(v).size(); ++i)
      FCollectionItems.at(v).at(i)->SetSelected(selectionIndexes.contains(STCollectionItemIndex{v, i}));
  if (!selectionIndexes.isEmpty())
    if (TDeverirCollectionItem* first =
          ObtainCollectionItem(selectionIndexes.first().ViewIndex, selectionIndexes.first().ItemIndex))
      SetFocusToCollectionItem(first);
  FIsReconstructing = false;
  if (!selectionIndexes.isEmpty())
    if (TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.value(selectionIndexes.first().ViewIndex);
        scrollBox && scrollBox->OnScroll)
      scrollBox->OnScroll();
}

void TDeverirCollectionFrame::SetFocusToCollectionItem(TDeverirCollectionItem* AItem)
{
  // Only inside a window of its own, and only a chip that can take the focus.
  if (!AItem || AItem->window() == AItem || !AItem->isEnabled() || AItem->focusPolicy() == Qt::NoFocus)
    return;
  AItem->setFocus(Qt::OtherFocusReason);
}

void TDeverirCollectionFrame::SetFocus()
{
  if (FLastFocusedViewIndexList.isEmpty()) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  const STCollectionItemIndex last = FLastFocusedViewIndexList.last();
  if (last.ViewIndex < 0 || last.ViewIndex >= FCollectionItems.size())
    return;
  const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(last.ViewIndex);
  if (last.ItemIndex >= 0 && last.ItemIndex < items.size())
    SetFocusToCollectionItem(items.at(last.ItemIndex));
  else if (last.ItemIndex == -1 && !items.isEmpty())
    SetFocusToCollectionItem(items.last());
}

bool TDeverirCollectionFrame::IsFocusing() const
{
  const QWidget* active = window() ? window()->focusWidget() : nullptr;
  if (!active)
    return false;
  return IsOwnItem(active) || std::any_of(FScrollBoxList.cbegin(), FScrollBoxList.cend(),
                                          [active](const TDeverirCollectionScrollBox* box) { return box == active; });
}

void TDeverirCollectionFrame::ScrollToTheEnd(int ViewIndex)
{
  if (TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.value(ViewIndex))
    scrollBox->SetScrollPosition(scrollBox->AlongBar()->maximum());
}

void TDeverirCollectionFrame::ObtainScrollBarStates(int ViewIndex, bool& haveVertical, bool& haveHoriztonal) const
{
  const TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.value(ViewIndex);
  if (!scrollBox)
    return;
  // A bar shows when its policy says so, or when it is needed and its content overflows.
  const auto shows = [](Qt::ScrollBarPolicy policy, const QScrollBar* bar) {
    return policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
  };
  haveVertical = shows(scrollBox->verticalScrollBarPolicy(), scrollBox->verticalScrollBar());
  haveHoriztonal = shows(scrollBox->horizontalScrollBarPolicy(), scrollBox->horizontalScrollBar());
}

void TDeverirCollectionFrame::ReportSelection(TDeverirCollectionItem* item)
{
  if (OnSelectCollectionItem && item && item->FViewIndex >= 0 && item->FItemIndex >= 0)
    OnSelectCollectionItem(item->FViewIndex, item->FItemIndex, item->IsSelected());
}

// --- Presses ----------------------------------------------------------------------------------

void TDeverirCollectionFrame::CollectionItemMouseDown(TDeverirCollectionItem* item, Qt::MouseButton button,
                                                      Qt::KeyboardModifiers shift, const QPoint& point)
{
  FMouseDownObject = item;
  // Only a left press may begin a drag.
  FCollectionItemDragPoint = button == Qt::LeftButton ? point : QPoint(-1, -1);
  const STCollectionItemIndex position{item->FViewIndex, item->FItemIndex};
  if (button == Qt::LeftButton && shift.testFlag(Qt::ControlModifier) && AllowMultiSelect) {
    if (AlwaysHaveSelection && item->IsSelected() && ObtainSelectedCollectionItemList().size() < 2)
      return;
    if (item->IsSelected())
      FLastFocusedViewIndexList.removeOne(position);
    else
      FLastFocusedViewIndexList.append(position);
    item->SetSelected(!item->IsSelected());
    ObtainSelectedCollectionItemIndexList(FSelectedViewIndexListAfterRefresh);
    ReportSelection(item);
    FMouseDownObject = nullptr;
    return;
  }
  if (button == Qt::MiddleButton)
    return;
  if (button == Qt::RightButton) {
    // A right press on a selected chip keeps the selection, so that the menu acts on all of it.
    const bool due = AllowMultiSelect || !item->IsSelected();
    if (!item->IsSelected())
      SelectOnly(item);
    if (due)
      ReportSelection(item);
    FMouseDownObject = nullptr;
    if (PopupMenu)
      PopupMenu->popup(QCursor::pos());
    return;
  }
  // A plain left press (Shift selects no range).
  FSelectedViewIndexListAfterRefresh = {position};
  FLastFocusedViewIndexList = {position};
  if (item->IsOnDropDownArrow(point.x())) {
    OpenDropDownMenu(item);
    return;
  }
  if (DefersPressOn(item))
    return;
  if (SelectOnly(item))
    ReportSelection(item);
  FMouseDownObject = nullptr;
}

bool TDeverirCollectionFrame::DefersPressOn(const TDeverirCollectionItem* item) const
{
  // A press on a selected chip that may be dragged leaves the selection for the drag; the release
  // decides. A frame that drags single chips only drags a selection of one.
  if (!item->IsSelected() || !(DragDropOptions & (cfSingleDragDrop | cfMultiDragDrop)))
    return false;
  return DragDropOptions.testFlag(cfMultiDragDrop) || ObtainSelectedCollectionItemList().size() < 2;
}

bool TDeverirCollectionFrame::SelectOnly(TDeverirCollectionItem* item)
{
  const STCollectionItemIndex position{item->FViewIndex, item->FItemIndex};
  FSelectedViewIndexListAfterRefresh = {position};
  FLastFocusedViewIndexList = {position};
  bool changed = !item->IsSelected();
  for (const QList<TDeverirCollectionItem*>& items : std::as_const(FCollectionItems))
    for (TDeverirCollectionItem* other : items)
      if (other != item && other->IsSelected()) {
        other->SetSelected(false);
        changed = true;
      }
  item->SetSelected(true);
  return changed;
}

void TDeverirCollectionFrame::OpenDropDownMenu(TDeverirCollectionItem* item)
{
  if (SelectOnly(item))
    ReportSelection(item);
  FMouseDownObject = nullptr;
  FCollectionItemDragPoint = QPoint(-1, -1);
  item->DropDownMenu->popup(item->mapToGlobal(QPoint(0, item->height())));
}

namespace {

// The chip's pictures in use, left ones first.
QList<TDeverirCollectionItemImagePanel*> PanelsInUse(const TDeverirCollectionItem* item)
{
  QList<TDeverirCollectionItemImagePanel*> panels = item->LeftImagePanels().first(item->VisibleLeftImageCount());
  panels += item->RightImagePanels().first(item->VisibleRightImageCount());
  return panels;
}

} // namespace

void TDeverirCollectionFrame::CollectionItemMouseUp(TDeverirCollectionItem* item, Qt::MouseButton button,
                                                    const QPoint& point)
{
  if (button == Qt::LeftButton && ClickChipPart(item, point))
    return;
  // A press left waiting (on a selected chip that was not dragged after all) selects that chip
  // alone now, in a frame that drags several chips; a frame that drags one keeps the selection.
  TDeverirCollectionItem* pressed = std::exchange(FMouseDownObject, nullptr);
  if (!pressed || !DragDropOptions.testFlags(cfSingleDragDrop | cfMultiDragDrop))
    return;
  if (SelectOnly(pressed))
    ReportSelection(pressed);
  if (pressed == item && item->IsOnDropDownArrow(point.x()))
    item->DropDownMenu->popup(item->mapToGlobal(QPoint(0, item->height())));
}

bool TDeverirCollectionFrame::ClickChipPart(TDeverirCollectionItem* item, const QPoint& point)
{
  TDeverirCollectionItemLabel* label = item->getLabel();
  if (AllowLabelClick && label->isVisible() && label->OnClickItemLabel && label->geometry().contains(point)) {
    label->OnClickItemLabel(item, item->FViewIndex, item->FItemIndex);
    return true;
  }
  if (!AllowImageClick)
    return false;
  for (TDeverirCollectionItemImagePanel* panel : PanelsInUse(item))
    if (panel->Image()->OnClickItemImage && panel->geometry().contains(point)) {
      panel->Image()->OnClickItemImage(item, item->FViewIndex, item->FItemIndex);
      return true;
    }
  return false;
}

void TDeverirCollectionFrame::CollectionItemHover(TDeverirCollectionItem* item, const QPoint& point)
{
  TDeverirCollectionItemLabel* label = item->getLabel();
  const QList<TDeverirCollectionItemImagePanel*> panels = PanelsInUse(item);
  // The part in its hover look keeps it while the pointer stays on it.
  if (AllowLabelClick && label->isVisible() && label->IsHovering) {
    if (label->geometry().contains(point))
      return;
    label->LeaveHover();
  } else if (AllowImageClick) {
    const auto hovering = std::find_if(panels.cbegin(), panels.cend(),
                                       [](const TDeverirCollectionItemImagePanel* panel) { return panel->Image()->IsHovering; });
    if (hovering != panels.cend()) {
      if ((*hovering)->geometry().contains(point))
        return;
      (*hovering)->Image()->LeaveHover();
    }
  }
  if (AllowLabelClick && label->isVisible() && label->geometry().contains(point)) {
    label->EnterHover();
    return;
  }
  if (AllowImageClick)
    for (TDeverirCollectionItemImagePanel* panel : panels)
      if (panel->geometry().contains(point)) {
        panel->Image()->EnterHover();
        return;
      }
}

void TDeverirCollectionFrame::CollectionItemDblClick(TDeverirCollectionItem* item)
{
  if (OnDblClickCollectionItem)
    OnDblClickCollectionItem(item->FViewIndex, item->FItemIndex);
  FMouseDownObject = nullptr;
}

void TDeverirCollectionFrame::CollectionItemKeyDown(TDeverirCollectionItem* item, int key,
                                                    Qt::KeyboardModifiers shift)
{
  if (key == Qt::Key_Delete) {
    if (OnDeleteCollectionItem)
      OnDeleteCollectionItem(item);
    return;
  }
  if (CollectionItemCommandKey(item, key, shift) || CollectionItemArrowKey(item, key, shift))
    return;
  const int v = item->FViewIndex;
  const int last = int(FCollectionItems.value(v).size()) - 1;
  int target = -1;
  switch (key) {
  case Qt::Key_PageUp:
    target = item->FItemIndex - 1;
    break;
  case Qt::Key_PageDown:
    target = item->FItemIndex < last ? item->FItemIndex + 1 : -1;
    break;
  case Qt::Key_Home:
    target = 0;
    break;
  case Qt::Key_End:
    target = last;
    break;
  default:
    if (OnKeyDown)
      OnKeyDown(item, key, shift);
    return;
  }
  if (OnSelectCollectionItemByKeyAction && OnSelectCollectionItemByKeyAction(v, item->FItemIndex, key, shift))
    return;
  if (target < 0 || target == item->FItemIndex || !OnSelectCollectionItem)
    return;
  SetSelection(v, target);
  // The chip now selected is reported with its own flag.
  if (TDeverirCollectionItem* selected = ObtainCollectionItem(v, target)) {
    selected->setFocus(Qt::OtherFocusReason);
    OnSelectCollectionItem(v, target, selected->IsSelected());
  }
}

bool TDeverirCollectionFrame::CollectionItemCommandKey(TDeverirCollectionItem* item, int key,
                                                       Qt::KeyboardModifiers shift)
{
  // Ctrl+A, Ctrl+C and Ctrl+V are the frame's (not with Alt, which makes other characters); the
  // letters alone do nothing on a chip.
  const bool control = (shift & Qt::ControlModifier) && !(shift & Qt::AltModifier);
  switch (key) {
  case Qt::Key_A:
    if (control && AllowMultiSelect)
      SelectAllItems();
    return true;
  case Qt::Key_C:
    if (control && OnCopyCollectionItem)
      OnCopyCollectionItem(item);
    return true;
  case Qt::Key_V:
    if (control && OnPasteCollectionItem)
      OnPasteCollectionItem(item->FViewIndex);
    return true;
  case Qt::Key_Menu:
    if (item->DropDownMenu)
      item->DropDownMenu->popup(item->mapToGlobal(QPoint(0, item->height())));
    return true;
  default:
    return false;
  }
}

bool TDeverirCollectionFrame::CollectionItemArrowKey(TDeverirCollectionItem* item, int key, Qt::KeyboardModifiers shift)
{
  // The plain arrows move the focus to the neighbouring chip of the view, as a dialog moves it
  // between its controls; with Ctrl or Alt they are the host's keys.
  if (shift & (Qt::ControlModifier | Qt::AltModifier))
    return false;
  int step = 0;
  if (key == Qt::Key_Left || key == Qt::Key_Up)
    step = -1;
  else if (key == Qt::Key_Right || key == Qt::Key_Down)
    step = 1;
  else
    return false;
  // The first chip of a view keeps a backward key, its last chip a forward one.
  TDeverirCollectionItem* next = ObtainCollectionItem(item->FViewIndex, item->FItemIndex + step);
  if (!next || !next->isEnabled())
    return true;
  next->setFocus(Qt::OtherFocusReason);
  CollectionItemFocusedByKey(next, key, shift);
  return true;
}

void TDeverirCollectionFrame::CollectionItemFocusedByKey(TDeverirCollectionItem* item, int key,
                                                         Qt::KeyboardModifiers shift)
{
  if (FIsReconstructing || !IsOwnItem(item))
    return;
  // Where the move started: the chip focused or set last.
  const STCollectionItemIndex origin =
    FLastFocusedViewIndexList.isEmpty() ? STCollectionItemIndex{-1, -1} : FLastFocusedViewIndexList.last();
  if (FSelectedViewIndexListAfterRefresh.size() > 1 && OnMoveCollectionItemsByKeyAction &&
      OnMoveCollectionItemsByKeyAction(FSelectedViewIndexListAfterRefresh, key, shift))
    return;
  if (OnMoveCollectionItemByKeyAction &&
      OnMoveCollectionItemByKeyAction(origin.ViewIndex, origin.ItemIndex, key, shift))
    return;
  if (SelectByKeyAction(item, origin, key, shift))
    return;
  // Nobody took the key: the chip the focus reached becomes the only selection, as a click makes it.
  SetSelections({{item->FViewIndex, item->FItemIndex}});
  ReportSelection(item);
}

bool TDeverirCollectionFrame::SelectByKeyAction(TDeverirCollectionItem* item, const STCollectionItemIndex& origin,
                                                int key, Qt::KeyboardModifiers shift)
{
  // Tab into a view (onto its first chip, Shift+Tab onto its last) selects the chip remembered
  // in that view again. A chip remembered in another view is left alone: selecting it would take
  // the focus back there and keep Tab from ever leaving it.
  const int last = int(FCollectionItems.value(item->FViewIndex).size()) - 1;
  const bool entering = key == Qt::Key_Tab && ((!(shift & Qt::ShiftModifier) && item->FItemIndex == 0) ||
                                               ((shift & Qt::ShiftModifier) && item->FItemIndex == last));
  if (entering && origin.ViewIndex == item->FViewIndex && ObtainCollectionItem(origin.ViewIndex, origin.ItemIndex)) {
    SetSelection(origin.ViewIndex, origin.ItemIndex);
    return true;
  }
  return OnSelectCollectionItemByKeyAction &&
         OnSelectCollectionItemByKeyAction(origin.ViewIndex, origin.ItemIndex, key, shift);
}

void TDeverirCollectionFrame::SelectAllItems()
{
  for (const QList<TDeverirCollectionItem*>& items : std::as_const(FCollectionItems))
    for (TDeverirCollectionItem* item : items)
      item->SetSelected(true);
}

void TDeverirCollectionFrame::CollectionScrollBoxKeyDown(TDeverirCollectionScrollBox* scrollBox, int key,
                                                         Qt::KeyboardModifiers shift)
{
  if (key == Qt::Key_V) {
    if ((shift & Qt::ControlModifier) && !(shift & Qt::AltModifier) && OnPasteCollectionItem)
      OnPasteCollectionItem(int(FScrollBoxList.indexOf(scrollBox)));
    return;
  }
  if (OnKeyDown)
    OnKeyDown(scrollBox, key, shift);
}

void TDeverirCollectionFrame::CollectionBlankAreaMouseDown(QWidget* sender)
{
  if (AlwaysHaveSelection)
    return;
  UnselectAllItems();
  FSelectedViewIndexListAfterRefresh.clear();
  FLastFocusedViewIndexList.clear();
  QWidget* target = nullptr;
  if (auto* scrollBox = qobject_cast<TDeverirCollectionScrollBox*>(sender))
    target = scrollBox;
  else if (const int v = FCollectionViewList.indexOf(static_cast<TDeverirCollectionView*>(sender)); v >= 0)
    target = FScrollBoxList.value(v);
  else if (const int t = FCollectionLabelList.indexOf(static_cast<QLabel*>(sender)); t >= 0)
    target = FScrollBoxList.value(t);
  if (target && target->focusPolicy() != Qt::NoFocus && target->isEnabled())
    target->setFocus(Qt::MouseFocusReason);
}

// --- Focus ------------------------------------------------------------------------------------

bool TDeverirCollectionFrame::IsOwnItem(const QWidget* widget) const
{
  const auto* item = qobject_cast<const TDeverirCollectionItem*>(widget);
  if (!item)
    return false;
  for (const TDeverirCollectionScrollBox* scrollBox : FScrollBoxList)
    if (item->parentWidget() == scrollBox->Content())
      return true;
  return false;
}

void TDeverirCollectionFrame::FocusChanged(QWidget* old, QWidget* now)
{
  // Only moves inside the frame's window count. A chip that is disabled (its host disables its
  // controls while an edit runs) pushes the focus on: that is no move of the user's.
  if (FIsReconstructing || !now || now->window() != window() || (old && !old->isEnabled() && isAncestorOf(old)))
    return;
  // A chip of this frame: clicks select in their own handler; keys that move the selection are
  // the keyboard handling's.
  if (IsOwnItem(now))
    return;
  if (qobject_cast<TDeverirCollectionItem*>(now)) {
    // A chip of another frame.
    if (ResetSelectionAfterLostFocus)
      UnselectAllItems();
    return;
  }
  if (ResetSelectionAfterLostFocus)
    UnselectAllItems();
  if (now && now->isEnabled() && !now->isWindow())
    FSelectedViewIndexListAfterRefresh.clear();
}

void TDeverirCollectionFrame::UnselectAllItems()
{
  for (const QList<TDeverirCollectionItem*>& items : std::as_const(FCollectionItems))
    for (TDeverirCollectionItem* item : items)
      item->SetSelected(false);
}

// --- Layout -----------------------------------------------------------------------------------

void TDeverirCollectionFrame::resizeEvent(QResizeEvent* event)
{
  TDeverirCollectionView::resizeEvent(event);
  if (FResizeHandlerAttached && !FIsReconstructing)
    PlaceViews();
}

bool TDeverirCollectionFrame::event(QEvent* event)
{
  const bool handled = TDeverirCollectionView::event(event);
  if (event->type() == QEvent::FontChange)
    FontChanged();
  if (event->type() == QEvent::ScreenChangeInternal && FScaledDpi > 0 && logicalDpiX() != FScaledDpi)
    ChangeScale(logicalDpiX(), std::exchange(FScaledDpi, logicalDpiX()));
  return handled;
}

void TDeverirCollectionFrame::FontChanged()
{
  if ((FFrameStyle != cfMetric && FFrameStyle != cfSort) || FIsReconstructing)
    return;
  if (FFrameStyle == cfMetric && OnCollectionFrameSizeChanged)
    OnCollectionFrameSizeChanged(this, MetricFrameHeight(FCollectionSize));
  for (int v = 0; v < FScrollBoxList.size(); ++v) {
    TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.at(v);
    const int position = scrollBox->ScrollPosition();
    const bool wasReconstructing = std::exchange(FIsReconstructing, true);
    scrollBox->setUpdatesEnabled(false);
    // Drawing and the scroll position come back also when arranging fails.
    const auto restore = qScopeGuard([&] {
      scrollBox->setUpdatesEnabled(true);
      scrollBox->update();
      scrollBox->SetScrollPosition(position);
      FIsReconstructing = wasReconstructing;
    });
    ArrangeCollectionItemList(v);
  }
}

void TDeverirCollectionFrame::ChangeScale(int M, int D)
{
  if (M <= 0 || D <= 0)
    return;
  const auto scale = [M, D](int value) { return int(std::lround(double(value) * M / D)); };
  for (int* length : {&CollectionItemWidth, &CollectionItemMaxWidth, &CollectionItemHeight,
                      &CollectionInvisiblePadding, &CollectionItemSpacing, &CollectionItemLabelSpacing,
                      &CollectionItemLabelMaxWidth})
    *length = scale(*length);
  CollectionItemPadding = QMargins(scale(CollectionItemPadding.left()), scale(CollectionItemPadding.top()),
                                   scale(CollectionItemPadding.right()), scale(CollectionItemPadding.bottom()));
  for (TDeverirCollectionScrollBox* scrollBox : std::as_const(FScrollBoxList))
    for (QScrollBar* bar : {scrollBox->horizontalScrollBar(), scrollBox->verticalScrollBar()})
      bar->setSingleStep(scale(bar->singleStep()));
  if (!FResizeHandlerAttached || FIsReconstructing)
    return;
  // The chips are measured and sized again at the new lengths; the sequence pass ends with the
  // view's one layout pass, and the chips that came near sight are activated.
  for (int v = 0; v < FScrollBoxList.size(); ++v) {
    ArrangeCollectionItemList(v);
    NotifyScrolled(v);
  }
}

void TDeverirCollectionFrame::PlaceViews()
{
  // Each view laid out anew; its chips that came near sight are activated.
  for (int v = 0; v < FCollectionViewList.size(); ++v) {
    LayoutCollectionView(v);
    NotifyScrolled(v);
  }
}

void TDeverirCollectionFrame::NotifyScrolled(int v)
{
  if (FScrollBoxList.at(v)->OnScroll)
    FScrollBoxList.at(v)->OnScroll();
}

int TDeverirCollectionFrame::ObtainTitleWidth()
{
  if (FTitleWidth == 0 && OnObtainCollectionName && !FCollectionLabelList.isEmpty()) {
    QFont titleFont = FCollectionLabelList.first()->font();
    const QFontMetrics metrics(titleFont);
    for (int k = 0; k < FCollectionSize; ++k)
      FTitleWidth = std::max(FTitleWidth, metrics.horizontalAdvance(OnObtainCollectionName(k)));
  }
  return FTitleWidth;
}

// --- Layout of a view ----------------------------------------------------------------------------
// A horizontal view is one row of chips that scrolls sideways, a vertical view one column that
// scrolls down. The sequence pass puts the controls one after another and measures the chips of
// the metric and sort styles from their captions; the layout pass gives the view its share of the
// frame (AutoSizeCollectionFrame), sizes the chips from the view (AutoSizeCollectionItem: the
// row's height, or for the default style the free height or width at the aspect ratio
// CollectionItemWidth : CollectionItemHeight, without the labels when they would leave less than
// half of it), and without a scroll bar offers two scroll buttons once the row overflows. Chips
// keep their places in the scroll box's content, so a layout keeps the scroll offset.

namespace {

// The height of a text in the font, as "Wp" measures it.
int TextHeightOf(const QFont& font) { return QFontMetrics(font).boundingRect(u"Wp"_s).height(); }

} // namespace

int TDeverirCollectionFrame::TitleRoom() const
{
  return FCollectionLabelList.isEmpty() ? Border() : std::max(2 * ScaleLength(8) + FTitleWidth, ScaleLength(60));
}

void TDeverirCollectionFrame::PlaceViewControls(int v)
{
  ShareFrame(v);
  FScrollBoxList.at(v)->move(Orientation == cfHorizontal ? TitleRoom() : Border(), Border());
  PlaceNoItemMessage(v);
}

void TDeverirCollectionFrame::ShareFrame(int v)
{
  const int n = std::max(1, FCollectionSize);
  const int border = Border();
  const int one = ScaleLength(1);
  const int lessOne = v < n - 1 ? one : 0;
  TDeverirCollectionView* view = FCollectionViewList.at(v);
  TDeverirCollectionScrollBox* box = FScrollBoxList.at(v);
  QFrame* splitter = FCollectionSplitterPanelList.at(v).value(0);
  if (Orientation == cfHorizontal) {
    const int share = n > 1 ? (height() - 2 * border + one) / n : height() - 2 * border;
    view->setGeometry(border, v * share + border, width() - 2 * border, share);
    box->resize(box->width(), share - 2 * border - lessOne);
    if (splitter)
      splitter->setGeometry(border, share - one - border, view->width() - 2 * border, one);
    return;
  }
  const int share = (width() - 2 * border) / n;
  view->setGeometry(v * share + border, border, share, height() - 2 * border);
  box->setGeometry(border, border, share - 2 * border, view->height() - 2 * border);
  if (splitter)
    splitter->setGeometry(share - 2 * border, border, one, view->height() - 2 * border);
}

void TDeverirCollectionFrame::ArrangeCollectionItemList(int v)
{
  if (v < 0 || v >= FScrollBoxList.size())
    return;
  const QMargins& pad = CollectionItemPadding;
  const bool horizontal = Orientation == cfHorizontal;
  const bool measured = FFrameStyle == cfMetric || FFrameStyle == cfSort;
  int at = CollectionInvisiblePadding;
  bool placed = false;
  QWidget* previous = nullptr;
  for (TDeverirCollectionItem* item : std::as_const(FCollectionItems.at(v))) {
    if (item->isHidden())
      continue;
    if (horizontal) {
      const int left = at + (placed ? CollectionItemSpacing : pad.left());
      const int width = measured ? item->MeasuredWidth(CollectionItemWidth, CollectionItemMaxWidth) : item->width();
      item->setGeometry(left, item->y(), width, item->height());
      at = left + width;
    } else {
      // The chip's index decides its gap here, not the count of visible chips before it.
      const int top = at + (item->FItemIndex == 0 ? pad.top() : CollectionItemSpacing);
      item->move(item->x(), top);
      at = top + item->height();
    }
    // The chips take the focus in the order they show.
    if (previous)
      setTabOrder(previous, item);
    previous = item;
    placed = true;
  }
  const QList<TDeverirCollectionActionButton*>& buttons = FCollectionActionButtonList.at(v);
  for (int j = 0; j < buttons.size(); ++j) {
    const int gap = placed || j > 0 ? CollectionItemSpacing : (horizontal ? pad.left() : pad.top());
    TDeverirCollectionActionButton* button = buttons.at(j);
    horizontal ? button->move(at + gap, button->y()) : button->move(button->x(), at + gap);
    at = horizontal ? button->x() + button->width() : button->y() + button->height();
  }
  if (TDeverirCollectionPlaceholder* placeholder = FCollectionPlaceholderList.at(v); !placeholder->isHidden()) {
    const int gap = placed ? CollectionItemSpacing : (horizontal ? pad.left() : pad.top());
    const int width = measured ? placeholder->ObtainPreferredWidth() : placeholder->width();
    horizontal ? placeholder->setGeometry(at + gap, placeholder->y(), width, placeholder->height())
               : placeholder->setGeometry(placeholder->x(), at + gap, width, placeholder->height());
  }
  // The chips are sized from the view by the layout that follows, whatever the switches say.
  const bool frame = std::exchange(AutoSizeCollectionFrame, true);
  const bool items = std::exchange(AutoSizeCollectionItem, true);
  const auto restore = qScopeGuard([&] {
    AutoSizeCollectionFrame = frame;
    AutoSizeCollectionItem = items;
  });
  LayoutCollectionView(v);
}

void TDeverirCollectionFrame::LayoutCollectionView(int v)
{
  TDeverirCollectionView* view = FCollectionViewList.at(v);
  TDeverirCollectionScrollBox* box = FScrollBoxList.at(v);
  const int border = Border();
  const int position = box->ScrollPosition();
  bool overflow = false;
  if (Orientation == cfHorizontal) {
    view->resize(width() - view->x() - border, view->height());
    if (AutoSizeCollectionFrame)
      ShareFrame(v);
    box->move(TitleRoom(), border);
    if (AutoSizeCollectionFrame && AutoSizeCollectionItem)
      overflow = PlaceChips(v, cfHorizontal);
    if (!FCollectionLabelList.isEmpty()) {
      QLabel* title = FCollectionLabelList.at(v);
      title->adjustSize();
      title->move(ScaleLength(8), box->y() + (box->height() - TextHeightOf(title->font())) / 2);
    }
    overflow = FitRow(v) || overflow;
  } else if (AutoSizeCollectionFrame) {
    ShareFrame(v);
    if (AutoSizeCollectionItem) {
      if (FFrameStyle == cfDefault)
        overflow = PlaceChips(v, cfVertical);
      UpdateCollectionScrollRange(v, overflow);
      if (OnShowScrollbar)
        OnShowScrollbar(v, overflow);
    }
  }
  PlaceNoItemMessage(v);
  box->SetScrollPosition(position);
}

int TDeverirCollectionFrame::DefaultContentLength(int free, int labelRoom, bool& labelsShown) const
{
  const int selection = CollectionItemSelectionBorderSpacing;
  const int edge = CollectionItemCustomControlBorderEdge;
  const int content = free - 2 * selection - 2 * edge;
  labelsShown = false;
  if (!ShowCollectionItemLabel)
    return content;
  // The labels go when their band would leave less than half of the room.
  const int withLabels = content - CollectionItemLabelSpacing - labelRoom;
  if (withLabels < (free + (Orientation == cfHorizontal ? CollectionItemPadding.top() + CollectionItemPadding.bottom()
                                                          : CollectionItemPadding.left() + CollectionItemPadding.right())) /
                     2)
    return content;
  labelsShown = true;
  return withLabels;
}

bool TDeverirCollectionFrame::PlaceChips(int v, TDeverirCollectionFrameOrientation direction)
{
  TDeverirCollectionScrollBox* box = FScrollBoxList.at(v);
  const QMargins& pad = CollectionItemPadding;
  const bool horizontal = direction == cfHorizontal;
  const int edges = 2 * CollectionItemSelectionBorderSpacing + 2 * CollectionItemCustomControlBorderEdge;
  // Metric and sort chips keep the widths measured from their captions and take the row's height.
  const bool measured = horizontal && (FFrameStyle == cfMetric || FFrameStyle == cfSort);
  const int leadAlong = horizontal ? pad.left() : pad.top();
  const int leadAcross = horizontal ? pad.top() : pad.left();
  const int padAcross = horizontal ? pad.top() + pad.bottom() : pad.left() + pad.right();
  // The chips' aspect ratio, their length along the view over their content length across it.
  const double ratio = horizontal
                         ? (CollectionItemHeight > 0 ? double(CollectionItemWidth) / CollectionItemHeight : 1.0)
                         : (CollectionItemWidth > 0 ? double(CollectionItemHeight) / CollectionItemWidth : 1.0);
  int across = horizontal ? box->height() : box->width();
  bool overflow = false;
  if (!measured && (UseScrollbar || !horizontal) && IsCollectionViewOverflowing(v)) {
    across -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    overflow = true;
  }
  // A row's labels take the height of a text beneath the chips, a column's the widest caption beside them.
  const int labelRoom = horizontal ? TextHeightOf(font()) : (ShowCollectionItemLabel ? WidestLabel(v) : 0);
  bool labelsShown = false;
  int C = across - padAcross;
  if (!horizontal) {
    C = across > 0 || !ShowCollectionItemLabel ? DefaultContentLength(C, labelRoom, labelsShown) : C - edges;
  } else if (!measured) {
    // A row without labels keeps their band free, as the chips of such frames draw beneath it.
    C = DefaultContentLength(C, labelRoom, labelsShown);
    if (!ShowCollectionItemLabel)
      C -= CollectionItemLabelSpacing + labelRoom;
  }
  const int chipLength = int(std::floor(ratio * C)) + edges;
  const auto chipBreadth = [&](int labelExtent) {
    return edges + C + (labelsShown ? CollectionItemLabelSpacing + labelExtent : 0);
  };
  const int labelWidth =
    horizontal ? (ShowCollectionItemLabel ? chipLength - edges : 0) : (labelsShown ? labelRoom : 0);
  // Places a control at a position and length along the view and across it.
  const auto place = [horizontal](QWidget* control, int along, int acrossAt, int length, int breadth) {
    horizontal ? control->setGeometry(along, acrossAt, length, breadth)
               : control->setGeometry(acrossAt, along, breadth, length);
  };
  const auto lengthOf = [horizontal](const QWidget* control) {
    return horizontal ? control->width() : control->height();
  };
  int at = CollectionInvisiblePadding;
  int visible = 0;
  for (TDeverirCollectionItem* item : std::as_const(FCollectionItems.at(v))) {
    if (item->isHidden())
      continue;
    const int start = at + (visible++ == 0 ? leadAlong : CollectionItemSpacing);
    item->FLabelsShown = labelsShown;
    if (measured) {
      place(item, start, leadAcross, item->width(), C);
    } else {
      item->FLabelWidth = labelWidth;
      place(item, start, leadAcross, chipLength,
            chipBreadth(horizontal ? item->getLabel()->ObtainTextHeight() : labelRoom));
    }
    item->PlaceContent();
    at = start + lengthOf(item);
  }
  const QList<TDeverirCollectionActionButton*>& buttons = FCollectionActionButtonList.at(v);
  for (int j = 0; j < buttons.size(); ++j) {
    TDeverirCollectionActionButton* button = buttons.at(j);
    const int start = at + (visible > 0 || j > 0 ? CollectionItemSpacing : leadAlong);
    const int middle = (across - (horizontal ? button->height() : button->width())) / 2;
    horizontal ? button->move(start, middle) : button->move(middle, start);
    at = start + lengthOf(button);
  }
  if (TDeverirCollectionPlaceholder* placeholder = FCollectionPlaceholderList.at(v); !placeholder->isHidden()) {
    const int start = at + (visible == 0 && buttons.isEmpty() ? leadAlong : CollectionItemSpacing);
    if (measured)
      place(placeholder, start, leadAcross, placeholder->width(), C);
    else
      place(placeholder, start, leadAcross, chipLength,
            chipBreadth(horizontal ? TextHeightOf(placeholder->font()) : labelRoom));
  }
  FScrollBarIncrement = (int(std::floor(ratio * C)) + edges + CollectionItemSpacing) * 3 / 5;
  (horizontal ? box->horizontalScrollBar() : box->verticalScrollBar())->setSingleStep(std::max(1, FScrollBarIncrement));
  return overflow;
}

int TDeverirCollectionFrame::WidestLabel(int v) const
{
  int widest = 0;
  for (const TDeverirCollectionItem* item : FCollectionItems.at(v))
    if (!item->isHidden())
      widest = std::max(widest, item->ObtainLabelTextWidth());
  if (const TDeverirCollectionPlaceholder* placeholder = FCollectionPlaceholderList.at(v); !placeholder->isHidden())
    widest = std::max(widest, QFontMetrics(placeholder->font()).horizontalAdvance(placeholder->Caption()));
  return std::min(widest, CollectionItemLabelMaxWidth);
}

bool TDeverirCollectionFrame::IsCollectionViewOverflowing(int v) const
{
  const TDeverirCollectionScrollBox* box = FScrollBoxList.at(v);
  const QMargins& pad = CollectionItemPadding;
  const bool horizontal = Orientation == cfHorizontal;
  const int selection = CollectionItemSelectionBorderSpacing;
  const int edge = CollectionItemCustomControlBorderEdge;
  const int boxLength = horizontal ? box->width() : box->height();
  // The length along the view that one chip (or the placeholder) would take.
  std::function<int(const QWidget*)> lengthOf;
  if (FFrameStyle == cfDefault) {
    int C = 0;
    bool labelsShown = false;
    if (horizontal) {
      const int free = box->height() - pad.top() - pad.bottom();
      C = ShowCollectionItemLabel ? DefaultContentLength(free, TextHeightOf(font()), labelsShown)
                                  : free - 2 * selection - 2 * edge;
    } else {
      const int free = box->width() - pad.left() - pad.right();
      C = ShowCollectionItemLabel ? DefaultContentLength(free, WidestLabel(v), labelsShown) : free - 2 * selection - 2 * edge;
    }
    if (C < 1)
      return false;
    const double ratio = horizontal ? double(CollectionItemWidth) / std::max(1, CollectionItemHeight)
                                    : double(CollectionItemHeight) / std::max(1, CollectionItemWidth);
    const int length = int(std::floor(ratio * C)) + 2 * selection + 2 * edge;
    lengthOf = [length](const QWidget*) { return length; };
  } else if (horizontal && FFrameStyle == cfMetric && !ShowCollectionItemLabel) {
    const int H = box->height() - pad.top() - pad.bottom();
    if (H < 1)
      return false;
    lengthOf = [H](const QWidget* control) {
      return int(std::floor(double(control->width()) / std::max(1, control->height()) * H));
    };
  } else {
    return boxLength <= 0;
  }
  const int lead = horizontal ? pad.left() : pad.top();
  int length = 0;
  int placed = 0;
  for (const TDeverirCollectionItem* item : FCollectionItems.at(v))
    if (!item->isHidden())
      length += (placed++ == 0 ? lead : CollectionItemSpacing) + lengthOf(item);
  const QList<TDeverirCollectionActionButton*>& buttons = FCollectionActionButtonList.at(v);
  for (int j = 0; j < buttons.size(); ++j)
    length += (placed == 0 && j == 0 ? lead : CollectionItemSpacing) +
              (horizontal ? buttons.at(j)->width() : buttons.at(j)->height());
  if (const TDeverirCollectionPlaceholder* placeholder = FCollectionPlaceholderList.at(v); !placeholder->isHidden())
    length += (placed == 0 && buttons.isEmpty() ? lead : CollectionItemSpacing) + lengthOf(placeholder);
  return length > 0 && length + CollectionInvisiblePadding >= boxLength;
}

bool TDeverirCollectionFrame::FitRow(int v)
{
  TDeverirCollectionView* view = FCollectionViewList.at(v);
  TDeverirCollectionScrollBox* box = FScrollBoxList.at(v);
  const int border = Border();
  const int room = width() - view->x() - box->x() - 4 * border;
  const int extent = ContentExtent(v);
  // Without a scroll bar a row wider than its room gives up 50 scaled pixels of it to two scroll
  // buttons. The room decides, not the box's width before this pass: a frame made narrower in one
  // step would otherwise hide the chips past its edge with no buttons to reach them.
  const bool overflow = !UseScrollbar && extent >= room;
  const int boxWidth = overflow ? room - ScaleLength(50) : room;
  box->resize(boxWidth, box->height());
  const QList<QToolButton*>& buttons = FScrollButtonList.at(v);
  const int H = box->height() - CollectionItemPadding.top() - CollectionItemPadding.bottom();
  for (int b = 0; b < buttons.size(); ++b) {
    buttons.at(b)->setVisible(overflow);
    buttons.at(b)->setGeometry(box->x() + boxWidth + b * ScaleLength(25), box->y() + CollectionItemPadding.top(),
                               ScaleLength(25), H);
  }
  UpdateCollectionScrollRange(v, overflow);
  return overflow;
}

int TDeverirCollectionFrame::ContentExtent(int v) const
{
  const bool horizontal = Orientation == cfHorizontal;
  int extent = 0;
  for (const QWidget* child :
       FScrollBoxList.at(v)->Content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isHidden())
      extent = std::max(extent, horizontal ? child->x() + child->width() : child->y() + child->height());
  return extent;
}

void TDeverirCollectionFrame::UpdateCollectionScrollRange(int v, bool overflow)
{
  TDeverirCollectionScrollBox* box = FScrollBoxList.at(v);
  const bool horizontal = Orientation == cfHorizontal;
  QSize seen = box->maximumViewportSize();
  int length = ContentExtent(v);
  // A row's bar, where it has one, takes its height from the content once the row overflows.
  if (horizontal && box->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && length > seen.width())
    seen.rheight() -= box->horizontalScrollBar()->sizeHint().height();
  // An overflowing view always has something to scroll.
  if (overflow)
    length = std::max(length, (horizontal ? box->width() : box->height()) + 1);
  if (horizontal)
    box->Content()->resize(std::max(length, seen.width()), std::max(seen.height(), 1));
  else
    box->Content()->resize(std::max(seen.width(), 1), std::max(length, seen.height()));
}

void TDeverirCollectionFrame::PlaceNoItemMessage(int v)
{
  QLabel* noItem = FNoItemLabelList.at(v);
  if (noItem->isHidden())
    return;
  const TDeverirCollectionView* view = FCollectionViewList.at(v);
  noItem->adjustSize();
  const int top = (view->height() - noItem->height()) / 2;
  const bool fits = Orientation == cfHorizontal || 2 * ScaleLength(8) + noItem->width() < view->width();
  noItem->move(fits ? (view->width() - noItem->width()) / 2 : ScaleLength(8), top);
}

void TDeverirCollectionFrame::ScrollRowBy(int v, int direction)
{
  QScrollBar* bar = FScrollBoxList.at(v)->horizontalScrollBar();
  bar->setValue(bar->value() + direction * std::max(1, FScrollBarIncrement));
}

// --- Drag and drop -----------------------------------------------------------------------------
// Chips dragged inside the frame, and the host's own drags (its field tree) dropped on it. A
// drag's data names an entry of a registry of this process; the frame reads what is dragged
// from there and never from the data itself, so data of another process or an entry that is gone
// is refused. A chip drag shows the chip in its cursors (CollectionFrameDragCursors.h).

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

QWidget* TDeverirCollectionFrame::DropTargetOfReceiver(const QObject* receiver) const
{
  for (auto it = FExternalDropTargetInfoDict.cbegin(); it != FExternalDropTargetInfoDict.cend(); ++it)
    if (DropEventReceiver(it.key()) == receiver)
      return it.key();
  return nullptr;
}

bool TDeverirCollectionFrame::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return TDeverirCollectionView::eventFilter(watched, event);
  QWidget* target = DropTargetOfReceiver(watched);
  auto* drop = static_cast<QDropEvent*>(event);
  // Drags that are not this frame's are the target's own business.
  if (!target || !EntryOf(drop->mimeData()) || EntryOf(drop->mimeData())->Frame != this)
    return TDeverirCollectionView::eventFilter(watched, event);
  // Over the frame itself the frame decides: a drop it refuses there is no drop on a target
  // around it.
  auto* receiver = static_cast<QWidget*>(watched);
  if (receiver->isAncestorOf(this) &&
      QRect(mapTo(receiver, QPoint(0, 0)), size()).contains(drop->position().toPoint())) {
    drop->ignore();
    return true;
  }
  const Qt::DropActions taken =
    TargetTakes(FExternalDropTargetInfoDict.value(target), drop->mimeData(), drop->possibleActions());
  if (!taken) {
    drop->ignore();
    return true;
  }
  drop->setDropAction(taken.testFlag(Qt::LinkAction)   ? Qt::LinkAction
                      : taken.testFlag(Qt::MoveAction) ? Qt::MoveAction
                                                       : Qt::CopyAction);
  drop->accept();
  if (type == QEvent::Drop && OnDropOnTarget)
    OnDropOnTarget(target);
  return true;
}

Qt::DropActions TDeverirCollectionFrame::TargetTakes(const STDropTargetInfo& info, const QMimeData* data,
                                                     Qt::DropActions offered) const
{
  const TDragEntry* entry = EntryOf(data);
  if (!entry || entry->Frame != this || !DragDropOptions.testAnyFlags(cfSingleDragDrop | cfMultiDragDrop))
    return {};
  const Qt::DropActions takes = info.CustomDragTypes & offered & (Qt::MoveAction | Qt::CopyAction);
  // A target that takes away what is dropped on it answers with the removal action, whose cursor
  // shows the chip faint.
  if (takes && info.IsRemoveAction && offered.testFlag(Qt::LinkAction))
    return Qt::LinkAction;
  return takes;
}


bool TDeverirCollectionFrame::IsDragDistance(const QPoint& from, const QPoint& to)
{
  return std::abs(to.x() - from.x()) > 4 || std::abs(to.y() - from.y()) > 4;
}

QMimeData* TDeverirCollectionFrame::BeginDrag(void* itemPointer, const QString& ACaption)
{
  EndDrag();
  FExternalDragId = RegisterDrag({this, {}, itemPointer});
  FExternalDragImage = CaptionChipImage(ACaption);
  // The whole frame shows that it takes the drag, until the drag is over one of its views.
  if (DragDropOptions.testFlag(cfDragDropInwards))
    SetViewBorder(this, true, false);
  return DragData(FExternalDragId);
}

void TDeverirCollectionFrame::EndDrag()
{
  StopDragScroll();
  if (FExternalDragId)
    DragRegistry().remove(std::exchange(FExternalDragId, 0));
  FExternalDragImage = QImage();
  SetViewBorder(this, false, false);
  ClearDragOver();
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

Qt::DropActions TDeverirCollectionFrame::ItemDragActions() const
{
  Qt::DropActions actions = Qt::IgnoreAction;
  if (DragDropOptions.testFlag(cfInternalCrossDragDrop))
    actions |= Qt::MoveAction;
  const bool removes = HasRemoveTarget();
  if (DragDropOptions.testFlag(cfDragDropOutwards) && !removes)
    actions |= Qt::CopyAction;
  // The removal a remove target makes of a chip dragged out to it.
  if (DragDropOptions.testFlag(cfDragDropOutwards) && removes)
    actions |= Qt::LinkAction;
  return actions;
}

bool TDeverirCollectionFrame::HasRemoveTarget() const
{
  return std::any_of(FExternalDropTargetInfoDict.cbegin(), FExternalDropTargetInfoDict.cend(),
                     [](const STDropTargetInfo& info) { return info.IsRemoveAction; });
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
  if (place.View < 0 || FullViewRefuses(data, place))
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

bool TDeverirCollectionFrame::FullViewRefuses(const QMimeData* data, const TDropPlace& place) const
{
  const TDragEntry* entry = EntryOf(data);
  const int count = int(FCollectionItems.value(place.View).size());
  const int limit = FCollectionItemLimitList.value(place.View, -1);
  const bool fromThisView = entry && !entry->Sources.isEmpty() &&
                            std::all_of(entry->Sources.begin(), entry->Sources.end(),
                                        [&](const auto& source) { return source.ViewIndex == place.View; });
  // A full view takes a chip in place of one of its own, or its own chips moved inside it.
  return limit >= 0 && count >= limit && !place.OnItem && !fromThisView;
}

bool TDeverirCollectionFrame::ShowDragOver(const QMimeData* data, const QPoint& point)
{
  const TDragEntry* entry = AcceptsDragData(data) ? EntryOf(data) : nullptr;
  const TDropPlace place =
    entry ? DropPlaceAt(point, DragDropOptions.testFlag(cfDragDropOnItem) && entry->Sources.size() <= 1)
          : TDropPlace();
  const bool error = place.View >= 0 && FullViewRefuses(data, place);
  if (place.View >= 0)
    SetViewBorder(this, false, false);
  for (int v = 0; v < FCollectionViewList.size(); ++v)
    SetViewBorder(FCollectionViewList.at(v), v == place.View && !place.OnItem, v == place.View && error);
  TDeverirCollectionItem* target = place.OnItem ? ObtainCollectionItem(place.View, place.Index) : nullptr;
  if (FDragOverItem != target) {
    for (TDeverirCollectionItem* chip : {FDragOverItem.data(), target})
      if (chip) {
        chip->FIsDragOver = chip == target;
        chip->update();
      }
    FDragOverItem = target;
  }
  if (place.View >= 0 && !place.OnItem && !error)
    PlaceInsertIndicator(place);
  else if (FInsertIndicator)
    FInsertIndicator->hide();
  return place.View >= 0 && !error;
}

void TDeverirCollectionFrame::ClearDragOver()
{
  for (TDeverirCollectionView* view : std::as_const(FCollectionViewList))
    SetViewBorder(view, false, false);
  if (FDragOverItem) {
    FDragOverItem->FIsDragOver = false;
    FDragOverItem->update();
  }
  FDragOverItem = nullptr;
  if (FInsertIndicator) {
    FInsertIndicator->hide();
    FInsertIndicator->setParent(nullptr);
  }
}

void TDeverirCollectionFrame::SetViewBorder(TDeverirCollectionView* view, bool show, bool error)
{
  if (view->ShowBorder == show && view->IsError == error)
    return;
  view->ShowBorder = show;
  view->IsError = error;
  if (view->FCanShowDragCollectionItemBorderIndicator)
    view->update();
}

// The insert line: before the first chip half the padding in from the view's start, between two
// chips in the middle of the spacing, after the last chip half the padding past it.
void TDeverirCollectionFrame::PlaceInsertIndicator(const TDropPlace& place)
{
  if (!FInsertIndicator)
    return;
  QWidget* content = FScrollBoxList.at(place.View)->Content();
  const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(place.View);
  const bool horizontal = Orientation == cfHorizontal;
  const QMargins& pad = CollectionItemPadding;
  QPoint at(horizontal ? CollectionInvisiblePadding + pad.left() / 2 : pad.left(),
            horizontal ? pad.top() : CollectionInvisiblePadding + pad.top() / 2);
  if (place.Index > 0 && place.Index <= items.size()) {
    const QRect before = items.at(place.Index - 1)->geometry();
    const int gap = place.Index < items.size() ? CollectionItemSpacing / 2 : (horizontal ? pad.right() : pad.bottom()) / 2;
    at = horizontal ? QPoint(before.x() + before.width() + gap, before.y())
                    : QPoint(before.x(), before.y() + before.height() + gap);
  } else if (!items.isEmpty()) {
    // Before the first chip, on its row.
    (horizontal ? at.ry() : at.rx()) = horizontal ? items.first()->y() : items.first()->x();
  }
  if (FInsertIndicator->parent() != content)
    FInsertIndicator->setParent(content);
  FInsertIndicator->move(at);
  FInsertIndicator->show();
  FInsertIndicator->raise();
}

QPixmap TDeverirCollectionFrame::DragCursor(TDeverirCollectionItem* item, const QPoint& dragPoint,
                                            Qt::DropAction action) const
{
  return ChipDragCursor(item->grab().toImage(), dragPoint, action);
}

QPixmap TDeverirCollectionFrame::ExternalDragCursor(Qt::DropAction action) const
{
  if (FExternalDragImage.isNull())
    return {};
  const QSizeF size = FExternalDragImage.deviceIndependentSize();
  return ChipDragCursor(FExternalDragImage, QPoint(int(size.width()) / 2, int(size.height()) / 2), action);
}

QImage TDeverirCollectionFrame::CaptionChipImage(const QString& caption)
{
  if (caption.isEmpty())
    return {};
  // A chip made for the picture only, never shown, of the size a chip of that caption takes.
  TDeverirCollectionItem chip(this, FFrameStyle);
  // The frame's font and colours, never shown.
  chip.setParent(this);
  chip.hide();
  PrepareCollectionItem(&chip);
  chip.SetCaption(caption);
  int width = CollectionItemWidth;
  if (FFrameStyle == cfMetric || FFrameStyle == cfSort)
    width = std::clamp(chip.ObtainDecorationWidth() + chip.ObtainLabelTextWidth(), CollectionItemWidth,
                       std::max(CollectionItemWidth, CollectionItemMaxWidth));
  chip.resize(width, CollectionItemHeight);
  return chip.grab().toImage();
}

QPixmap TDeverirCollectionFrame::ChipDragCursor(const QImage& chip, const QPoint& dragPoint,
                                                Qt::DropAction action) const
{
  const qreal ratio = chip.devicePixelRatio();
  const QPoint hotSpot = (QPointF(dragPoint) * ratio).toPoint();
  const int cursorSize = qRound(ScaleLength(32) * ratio);
  if (action == Qt::IgnoreAction && !DragDropOptions.testFlag(cfAlwaysShowDraggableCursor))
    return QPixmap::fromImage(DragCursorImage(chip, TDragCursorBase::NoDrop, hotSpot, 150, cursorSize));
  // Over a target that removes the chip: the chip faint under the arrow.
  if (action == Qt::LinkAction)
    return QPixmap::fromImage(DragCursorImage(chip, TDragCursorBase::Arrow, hotSpot, 30, cursorSize));
  if (!ObtainDroppableCursorImage)
    return QPixmap::fromImage(DragCursorImage(chip, TDragCursorBase::Arrow, hotSpot, 150, cursorSize));
  QPoint offset;
  bool showArrow = false;
  bool customPosition = false;
  QPoint chipOffset;
  const QImage picture = ObtainDroppableCursorImage(offset, showArrow, customPosition, chipOffset);
  return QPixmap::fromImage(
    CustomDragCursorImage(chip, picture, offset, showArrow, customPosition ? -chipOffset : hotSpot, cursorSize));
}

void TDeverirCollectionFrame::CollectionItemMouseMove(TDeverirCollectionItem* item, const QPoint& point,
                                                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
  // Only the left button alone, with no modifier, drags, from where it was pressed (a left press
  // remembers the point, any other press forgets it).
  if (!DragDropOptions.testAnyFlags(cfSingleDragDrop | cfMultiDragDrop) || FCollectionItemDragPoint.x() < 0 ||
      buttons != Qt::LeftButton || modifiers != Qt::NoModifier || !IsDragDistance(FCollectionItemDragPoint, point))
    return;
  FMouseDownObject = nullptr;
  auto* drag = new QDrag(item);
  QMimeData* data = ItemDragData(item);
  drag->setMimeData(data);
  // The chip shows in the drag's cursors; the drag itself shows no picture beside them.
  const QImage chip = item->grab().toImage();
  for (const Qt::DropAction action : {Qt::MoveAction, Qt::CopyAction, Qt::LinkAction, Qt::IgnoreAction})
    drag->setDragCursor(ChipDragCursor(chip, FCollectionItemDragPoint, action), action);
  QPixmap nothing(1, 1);
  nothing.fill(Qt::transparent);
  drag->setPixmap(nothing);
  FCollectionItemDragPoint = QPoint(-1, -1);
  quint64 id = 0;
  EntryOf(data, &id);
  drag->exec(ItemDragActions(), Qt::MoveAction);
  DragRegistry().remove(id);
  StopDragScroll();
  ClearDragOver();
}

void TDeverirCollectionFrame::dragEnterEvent(QDragEnterEvent* event)
{
  // Entering, the drag is taken to get its moves; where it may land each move says.
  if (AcceptsDragData(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
  ShowDragOver(event->mimeData(), event->position().toPoint());
}

void TDeverirCollectionFrame::dragMoveEvent(QDragMoveEvent* event)
{
  UpdateDragScroll(event->position().toPoint());
  if (ShowDragOver(event->mimeData(), event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDeverirCollectionFrame::dragLeaveEvent(QDragLeaveEvent* event)
{
  StopDragScroll();
  ClearDragOver();
  TDeverirCollectionView::dragLeaveEvent(event);
}

void TDeverirCollectionFrame::UpdateDragScroll(const QPoint& point)
{
  for (int v = 0; v < FScrollBoxList.size(); ++v) {
    TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.at(v);
    const QPoint at = scrollBox->mapFrom(this, point);
    if (!scrollBox->isVisible() || !scrollBox->rect().contains(at))
      continue;
    // A view scrolls along what overflows, by its bar or by its scroll buttons.
    const auto overflows = [](const QScrollBar* bar) { return bar->maximum() > bar->minimum(); };
    const bool vertical = overflows(scrollBox->verticalScrollBar());
    const bool horizontal = overflows(scrollBox->horizontalScrollBar());
    const int edge = scrollBox->fontMetrics().height();
    const auto towards = [edge](bool bar, int position, int length) {
      return !bar ? 0 : position < edge ? -1 : position >= length - edge ? 1 : 0;
    };
    const QPoint direction(towards(horizontal, at.x(), scrollBox->width()),
                           towards(vertical, at.y(), scrollBox->height()));
    if (direction.isNull())
      break;
    FDragScrollBox = scrollBox;
    FDragScrollDirection = direction;
    if (!FDragScrollTimer.isActive())
      FDragScrollTimer.start(DragScrollInterval);
    return;
  }
  StopDragScroll();
}

void TDeverirCollectionFrame::StopDragScroll()
{
  FDragScrollTimer.stop();
  FDragScrollBox = nullptr;
}

void TDeverirCollectionFrame::DragScrollStep()
{
  if (!FDragScrollBox) {
    StopDragScroll();
    return;
  }
  // One line: the bar's step.
  for (auto [bar, direction] : {std::pair{FDragScrollBox->horizontalScrollBar(), FDragScrollDirection.x()},
                                std::pair{FDragScrollBox->verticalScrollBar(), FDragScrollDirection.y()}})
    if (direction != 0)
      bar->setValue(bar->value() + direction * bar->singleStep());
}

void TDeverirCollectionFrame::dropEvent(QDropEvent* event)
{
  StopDragScroll();
  ClearDragOver();
  if (DropAt(event->mimeData(), event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}
