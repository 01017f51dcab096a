// The collection frame's rebuilds from its host's answers: the whole frame, the chips of one
// view or of all views, the show/hide filter pass and the refresh of single chips. Chips go
// back into a pool (first in, first out) and come out of it again, so a refresh reuses them;
// the selection and the focus are restored from the remembered positions.
#include "chart/CollectionFrame.h"

#include "theme/ThemePalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Runs its step when the scope ends, also when a host event throws.
template <class F>
class TFinally {
public:
  // The step is moved into the guard and runs when the guard goes out of scope. A step that
  // captures locals by reference needs the guard declared after them, because locals are destroyed
  // in reverse order.
  explicit TFinally(F step) : FStep(std::move(step)) {}
  // A host event of the final step may throw; it reaches the caller as any other.
  ~TFinally() noexcept(false) { FStep(); }
  // A copy would run the step a second time at its own scope end.
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

private:
  F FStep;
};

// The count itself is already out of range: with 3 views, 2 passes and 3 throws. The check comes
// before the per-view lists are indexed, so a bad view number surfaces as an exception instead of
// a bad list access.
void CheckViewIndex(int index, qsizetype count)
{
  if (index < 0 || index >= count)
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

// One handler of the three is enough. BuildView asks this once per view to decide whether
// scrolling is wired to ActivateVisibleItems, so handlers assigned later take effect on scrolling
// only after the views are rebuilt.
bool TDeverirCollectionFrame::HasActivationHandler() const
{
  return OnActivateCollectionItem || OnUpdateCollectionItem || OnDeactivateCollectionItem;
}

// --- The whole frame --------------------------------------------------------------------------

int TDeverirCollectionFrame::MetricFrameHeight(int n) const
{
  // The sum is a one-unit border at the top and bottom of the frame, then for each view the chip
  // height, its padding and a unit above and below, then a one-unit splitter between neighbours.
  // With one = 1, chip height 24, padding 2 + 2 and n = 3 this gives 2 + 3 * 30 + 2 = 94.
  const int one = ScaleLength(1);
  const int pads = CollectionItemPadding.top() + CollectionItemPadding.bottom();
  return 2 * one + n * (CollectionItemHeight + pads + 2 * one) + (n - 1) * one;
}

// Takes everything down for good: chips are deleted here instead of going to the pool, and no
// views are built afterwards. The chips go first, so the TearDownViews call that follows finds
// empty lists and does not report them to the host again.
void TDeverirCollectionFrame::CleanUp()
{
  FResizeHandlerAttached = false;
  setAcceptDrops(false);
  ClearDragOver();
  for (int v = 0; v < FCollectionItems.size(); ++v) {
    // The view's list is emptied before the host hears of its chips, so a handler that looks at
    // the frame does not find chips that are about to be deleted.
    const QList<TDeverirCollectionItem*> items = std::exchange(FCollectionItems[v], {});
    for (int i = 0; i < items.size(); ++i) {
      if (OnFreeCollectionItem)
        OnFreeCollectionItem(items.at(i), v, i);
      delete items.at(i);
    }
  }
  // The scroll boxes go without the host's last look at them.
  const TBeforeDestroyScrollBox beforeDestroy = std::exchange(OnBeforeDestroyScrollBox, {});
  TearDownViews();
  // The handler is put back so that a later RefreshCollectionFrame reports its scroll boxes again.
  OnBeforeDestroyScrollBox = beforeDestroy;
}

// Rebuilds the frame from nothing: the chips go to the pool, the views are deleted, then each view
// is built and filled from the pool. The pool is emptied only at the very end, so a chip from one
// view can be reused in another.
void TDeverirCollectionFrame::RefreshCollectionFrame()
{
  FIsReconstructing = true;
  setUpdatesEnabled(false);
  // Runs on a throw as well; otherwise a failing host handler would leave the frame with painting
  // switched off and marked as reconstructing. Whatever chips the new views did not take are
  // deleted last.
  const TFinally done([this] {
    setUpdatesEnabled(true);
    update();
    FIsReconstructing = false;
    FreePool();
  });
  TearDownViews();
  const int n = OnObtainCollectionSize ? std::max(0, OnObtainCollectionSize()) : 0;
  // Must be set before the first BuildView, which compares the view's number with it to decide on
  // the splitter.
  FCollectionSize = n;
  FTitleWidth = 0;
  if (FFrameStyle == cfMetric && OnCollectionFrameSizeChanged) {
    // The host may resize the frame here; no layout pass runs meanwhile.
    FResizeHandlerAttached = false;
    // The guard lives only in this block, so the resize handler is attached again before the first
    // view is built, even if the host throws.
    const TFinally reattach([this] { FResizeHandlerAttached = true; });
    OnCollectionFrameSizeChanged(this, MetricFrameHeight(n));
  }
  for (int v = 0; v < n; ++v) {
    BuildView(v);
    RefreshCollectionItemList(v, true);
  }
}

// Removes the views and all they hold, contents before containers: Qt deletes children with their
// parent, so anything deleted separately has to go before its view or it would be deleted twice.
// Host handlers are called while the object they receive still exists. The chips survive, in the
// pool.
void TDeverirCollectionFrame::TearDownViews()
{
  // The indicator outlives the views. Without a detached parent it would be deleted along with the
  // view or scroll box it was last shown in.
  if (FInsertIndicator) {
    FInsertIndicator->hide();
    FInsertIndicator->setParent(nullptr);
  }
  qDeleteAll(FCollectionLabelList);
  FCollectionLabelList.clear();
  for (const QList<QFrame*>& splitters : std::as_const(FCollectionSplitterPanelList))
    qDeleteAll(splitters);
  FCollectionSplitterPanelList.clear();
  // This has to precede the deletion of the scroll boxes: returning a chip takes it out of the
  // scroll box's content, which would otherwise delete it. Both item lists are cleared only
  // afterwards because ReturnItemsToPool indexes them.
  for (int v = 0; v < FCollectionItems.size(); ++v)
    ReturnItemsToPool(v);
  FCollectionItems.clear();
  FActivatingCollectionItems.clear();
  for (int v = 0; v < FCollectionPlaceholderList.size(); ++v) {
    if (OnFreeCollectionPlaceHolder)
      OnFreeCollectionPlaceHolder(FCollectionPlaceholderList.at(v), v);
    delete FCollectionPlaceholderList.at(v);
  }
  FCollectionPlaceholderList.clear();
  FCollectionItemLimitList.clear();
  for (int v = 0; v < FCollectionActionButtonList.size(); ++v) {
    const QList<TDeverirCollectionActionButton*>& buttons = FCollectionActionButtonList.at(v);
    for (int b = 0; b < buttons.size(); ++b) {
      if (OnFreeCollectionActionButton)
        OnFreeCollectionActionButton(buttons.at(b), v, b);
      delete buttons.at(b);
    }
  }
  FCollectionActionButtonList.clear();
  for (TDeverirCollectionScrollBox* scrollBox : std::as_const(FScrollBoxList)) {
    if (OnBeforeDestroyScrollBox)
      OnBeforeDestroyScrollBox(scrollBox);
    delete scrollBox;
  }
  FScrollBoxList.clear();
  qDeleteAll(FNoItemLabelList);
  FNoItemLabelList.clear();
  // Only the pointers are dropped here; the buttons are children of the views and are deleted with
  // them just below.
  FScrollButtonList.clear();
  qDeleteAll(FCollectionViewList);
  FCollectionViewList.clear();
}

// Creates one view and appends one entry for it to each per-view list, so that index v means the
// same view in all of them. Views must therefore be built in order from 0, and a part that does
// not apply still adds an empty entry. Titles are the exception: their list has entries only for a
// horizontal frame that shows titles.
void TDeverirCollectionFrame::BuildView(int v)
{
  const bool horizontal = Orientation == cfHorizontal;
  // The view.
  auto* view = new TDeverirCollectionView(this);
  view->OnBlankAreaMouseDown = [this](QWidget* sender) { CollectionBlankAreaMouseDown(sender); };
  view->BorderColor = RGB(56, 173, 237);
  view->ErrorColor = RGB(250, 59, 50);
  view->UseDottedBorder = false;
  view->FCanShowDragCollectionItemBorderIndicator = FCanShowDragCollectionItemBorderIndicator;
  FCollectionViewList.append(view);
  // The title; presses on it reach the view's blank-area handler.
  if (ShowCollectionViewTitle && horizontal) {
    auto* title = new QLabel(view);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Names come from the host; with QLabel's default format a name that looks like markup would
    // be rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    if (OnObtainCollectionName)
      title->setText(OnObtainCollectionName(v));
    const QString hint = OnObtainCollectionTooltip ? OnObtainCollectionTooltip(v) : QString();
    title->setToolTip(hint);
    QFont titleFont = title->font();
    titleFont.setBold(CollectionViewTitleIsBold);
    title->setFont(titleFont);
    BindThemeColor(title, QPalette::WindowText, TThemeColor::ShelfTitle);
    FCollectionLabelList.append(title);
    ObtainTitleWidth();
  }
  // The scroll box.
  auto* scrollBox = new TDeverirCollectionScrollBox(view);
  scrollBox->InvisiblePadding = CollectionInvisiblePadding;
  scrollBox->Orientation = Orientation;
  scrollBox->OnBlankAreaMouseDown = [this](QWidget* sender) { CollectionBlankAreaMouseDown(sender); };
  scrollBox->OnKeyDown = [this, scrollBox](int key, Qt::KeyboardModifiers shift) {
    CollectionScrollBoxKeyDown(scrollBox, key, shift);
  };
  // A row scrolls sideways (by its scroll buttons when it has no bar), a column down.
  scrollBox->setHorizontalScrollBarPolicy(horizontal && UseScrollbar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  scrollBox->setVerticalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  scrollBox->setFocusPolicy(Qt::ClickFocus);
  // The index is looked up at the time of the scroll. Until the scroll box is in the list the
  // lookup gives -1 and the event is ignored, which matters because the lists for this view are
  // still incomplete at that point.
  if (HasActivationHandler())
    scrollBox->OnScroll = [this, scrollBox] {
      if (const int index = int(FScrollBoxList.indexOf(scrollBox)); index >= 0)
        ActivateVisibleItems(index);
    };
  if (BlankAreaPopupMenu) {
    scrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(scrollBox, &QWidget::customContextMenuRequested, this,
            [this, scrollBox](const QPoint& point) { BlankAreaPopupMenu->popup(scrollBox->mapToGlobal(point)); });
  }
  FScrollBoxList.append(scrollBox);
  if (OnAfterCreateScrollBox)
    OnAfterCreateScrollBox(scrollBox);
  // The placeholder.
  auto* placeholder = new TDeverirCollectionPlaceholder(scrollBox->Content(), FFrameStyle);
  placeholder->hide();
  placeholder->resize(CollectionItemWidth, CollectionItemHeight);
  placeholder->DrawColor = FFrameStyle == cfSort ? ThemeColor(TThemeColor::CollectionSortPlaceholder) : RGB(128, 128, 128);
  placeholder->ControlLabelSpacing = CollectionItemLabelSpacing;
  placeholder->CustomControlBorderEdge = CollectionItemCustomControlBorderEdge;
  FCollectionPlaceholderList.append(placeholder);
  if (OnInitCollectionPlaceHolder)
    OnInitCollectionPlaceHolder(placeholder, v);
  // The host may have supplied the control in the handler just above. As a child it moves with the
  // placeholder and is deleted with it.
  if (placeholder->FCustomDrawControl)
    placeholder->FCustomDrawControl->setParent(placeholder);
  // Whether the placeholder is enabled is settled here, from the handler set at build time. The
  // click itself looks the handler up again, so removing it later is harmless, while adding one
  // later enables nothing until the next rebuild.
  placeholder->setEnabled(bool(OnClickCollectionPlaceholder));
  placeholder->OnClick = [this, v] {
    if (OnClickCollectionPlaceholder)
      OnClickCollectionPlaceholder(v);
  };
  // The action buttons.
  QList<TDeverirCollectionActionButton*> buttons;
  // A count of zero or less creates no buttons, but the empty list is still appended to keep the
  // indices aligned.
  const int buttonCount = OnObtainCollectionActionButtonSize ? OnObtainCollectionActionButtonSize(v) : 0;
  for (int b = 0; b < buttonCount; ++b) {
    auto* button = new TDeverirCollectionActionButton(scrollBox->Content());
    button->resize(ScaleLength(16), ScaleLength(16));
    if (OnInitCollectionActionButton)
      OnInitCollectionActionButton(button, v, b);
    connect(button, &QToolButton::clicked, this, [this, button, v, b] {
      if (OnClickCollectionActionButton)
        OnClickCollectionActionButton(button, v, b);
    });
    button->show();
    buttons.append(button);
  }
  FCollectionActionButtonList.append(buttons);
  // No limit until the chips are read.
  FCollectionItemLimitList.append(-1);
  // The splitter between this view and the next.
  auto* splitter = new QFrame(view);
  BindThemeColor(splitter, QPalette::Window, TThemeColor::ShelfSplitter);
  // The last view has no neighbour to be split from: with 3 views, 0 and 1 show their splitter and
  // 2 hides it.
  splitter->setVisible(v < FCollectionSize - 1);
  FCollectionSplitterPanelList.append(QList<QFrame*>{splitter});
  // The scroll buttons of a row without a scroll bar, shown while it overflows.
  QList<QToolButton*> scrollButtons;
  // In a vertical frame the list stays empty and is appended all the same, so it can still be
  // indexed by view.
  if (horizontal)
    for (const int direction : {-1, 1}) {
      auto* button = new QToolButton(view);
      button->setAutoRaise(true);
      button->setArrowType(direction < 0 ? Qt::LeftArrow : Qt::RightArrow);
      // Without this, pressing a scroll button could take the keyboard focus away from the chips.
      button->setFocusPolicy(Qt::NoFocus);
      button->hide();
      connect(button, &QToolButton::clicked, this, [this, view, direction] {
        if (const int index = int(FCollectionViewList.indexOf(view)); index >= 0)
          ScrollRowBy(index, direction);
      });
      if (OnSetupCollectionScrollButton)
        OnSetupCollectionScrollButton(button);
      scrollButtons.append(button);
    }
  FScrollButtonList.append(scrollButtons);
  // The empty-view message.
  auto* noItem = new QLabel(view);
  noItem->setTextFormat(Qt::PlainText);
  noItem->setAlignment(Qt::AlignCenter);
  QFont messageFont = noItem->font();
  messageFont.setPointSize(12);
  noItem->setFont(messageFont);
  BindThemeColor(noItem, QPalette::WindowText, TThemeColor::ShelfEmptyText);
  noItem->hide();
  FNoItemLabelList.append(noItem);
  // The view's item lists, empty until it is refreshed.
  FCollectionItems.append(QList<TDeverirCollectionItem*>());
  // The active list must exist from the start, since ReturnItemsToPool and ActivateVisibleItems
  // index it without checking.
  FActivatingCollectionItems.append(QList<TDeverirCollectionItem*>());
  view->show();
  PlaceViewControls(v);
}

// --- Chips and the pool -----------------------------------------------------------------------

void TDeverirCollectionFrame::ReturnItemsToPool(int v)
{
  const QList<TDeverirCollectionItem*> items = std::exchange(FCollectionItems[v], {});
  FActivatingCollectionItems[v].clear();
  for (int i = 0; i < items.size(); ++i) {
    TDeverirCollectionItem* item = items.at(i);
    // The host is told first, while the chip still has its parent, its caption and its custom
    // control, so it can release what it attached.
    if (OnFreeCollectionItem)
      OnFreeCollectionItem(item, v, i);
    // A chip removed from under the mouse may get no leave event of its own, so one is sent to end
    // its hover state before it is reused elsewhere.
    if (item->FIsEntered) {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(item, &leave);
    }
    item->setParent(nullptr);
    FCollectionItemsForReuse.append(item);
  }
}

// Deletes the chips that no view took back. Chips already reused have left the pool and are not
// touched.
void TDeverirCollectionFrame::FreePool()
{
  // The pressed chip may be among those to be deleted, so the pointer to it is cleared first. If
  // it was reused, it is not in the pool and the pointer stays.
  if (FCollectionItemsForReuse.contains(FMouseDownObject))
    FMouseDownObject = nullptr;
  for (qsizetype i = FCollectionItemsForReuse.size() - 1; i >= 0; --i)
    delete FCollectionItemsForReuse.at(i);
  FCollectionItemsForReuse.clear();
}

// Hands out a chip ready for the host's OnInitCollectionItem, from the front of the pool or new
// when the pool is empty. Resetting comes before the host's handler, so what the host sets there
// is not overwritten. The caller still has to number the chip and add it to the view's list.
TDeverirCollectionItem* TDeverirCollectionFrame::AcquireCollectionItem(int v)
{
  TDeverirCollectionItem* item = FCollectionItemsForReuse.isEmpty() ? new TDeverirCollectionItem(this, FFrameStyle)
                                                                    : FCollectionItemsForReuse.takeFirst();
  PrepareCollectionItem(item);
  item->setParent(FScrollBoxList.at(v)->Content());
  item->resize(CollectionItemWidth, CollectionItemHeight);
  item->HideAllImages();
  item->DropDownMenu = PopupMenu;
  // With this policy Qt delivers right clicks to the chip as ordinary mouse events and does not
  // pass a context menu request on to the parent, where the blank-area menu could open.
  if (PopupMenu)
    item->setContextMenuPolicy(Qt::PreventContextMenu);
  // Needed for reused chips too: setParent hides a widget.
  item->show();
  return item;
}

void TDeverirCollectionFrame::PrepareCollectionItem(TDeverirCollectionItem* item) const
{
  // A pooled chip keeps nothing of the position it showed before.
  item->SetCaption(QString());
  item->SetSelected(false);
  item->setToolTip(QString());
  item->FCollectionItemDisplayName.clear();
  item->FIsError = false;
  item->FIsUnused = false;
  item->FIsEntered = false;
  item->FIsCustomDrawControlActivated = false;
  item->FCMObject = nullptr;
  // Only the pointer is cleared; the control itself is not deleted here.
  item->FCustomDrawControl = nullptr;
  item->FLeftPadding = FFrameStyle == cfMetric ? ScaleLength(12) : FFrameStyle == cfSort ? ScaleLength(8) : 0;
  item->FRightPadding = FFrameStyle == cfDefault ? 0 : ScaleLength(8);
  item->FImageSpacing = FFrameStyle == cfMetric ? ScaleLength(2) : FFrameStyle == cfSort ? ScaleLength(6) : 0;
  // Metric chips open their menu from an arrow at their right end.
  item->FShowArrow = FFrameStyle == cfMetric;
  item->getLabel()->IsBold = FFrameStyle == cfMetric;
  // The label may still be in its hover look from the previous position, with no mouse event to
  // come that would end it.
  if (item->getLabel()->IsHovering)
    item->getLabel()->LeaveHover();
  item->ControlLabelSpacing = CollectionItemLabelSpacing;
  item->CustomControlBorderEdge = CollectionItemCustomControlBorderEdge;
  item->SelectionBorderSpacing = CollectionItemSelectionBorderSpacing;
  item->FLabelsShown = false;
  item->FLabelWidth = 0;
}

// --- One view ---------------------------------------------------------------------------------

void TDeverirCollectionFrame::EndRebuild(TDeverirCollectionScrollBox* scrollBox, int scrollPosition,
                                         TDeverirCollectionItem* refocused)
{
  scrollBox->setUpdatesEnabled(true);
  scrollBox->update();
  scrollBox->SetScrollPosition(scrollPosition);
  // Called directly because the chips may have changed while the scroll position did not; the
  // chips now in sight still have to be activated.
  if (scrollBox->OnScroll)
    scrollBox->OnScroll();
  // Null when no chip of this view took the focus, in which case nothing is reported.
  if (refocused)
    ReportSelection(refocused);
}

// Rebuilds the chips of one view while the view itself stays. The old chips go to the pool, the
// host is asked for the count and fills each chip, then selection, focus, limit and placeholder
// follow. Throws std::out_of_range for a view that does not exist.
void TDeverirCollectionFrame::RefreshCollectionItemList(int index, bool needRefocus)
{
  CheckViewIndex(index, FScrollBoxList.size());
  TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.at(index);
  // The scroll box shows, with the splitters that belong to it.
  scrollBox->show();
  const QList<QFrame*>& splitters = FCollectionSplitterPanelList.at(index);
  // Only the first splitter depends on the view's position and is hidden for the last view;
  // further ones would be shown regardless.
  for (int s = 0; s < splitters.size(); ++s)
    splitters.at(s)->setVisible(s > 0 || index < FCollectionSize - 1);
  // The scroll position and the focus are kept across the rebuild.
  const int scrollPosition = scrollBox->ScrollPosition();
  TDeverirCollectionItem* focused = nullptr;
  bool refocus = false;
  // The former value is kept because this also runs inside RefreshCollectionFrame, where the flag
  // must stay set until the last view is done.
  const bool wasReconstructing = std::exchange(FIsReconstructing, true);
  // During a whole-frame rebuild the view is new and empty, so this is false and the pool is left
  // alone for the views still to come. In a refresh of a single filled view it is true and the
  // leftovers are deleted at once.
  const bool hadItems = !FCollectionItems.at(index).isEmpty();
  scrollBox->setUpdatesEnabled(false);
  // Runs after a throw too. It reads refocus and focused as they stand at the end, which is why
  // they are captured by reference and declared above. The message comes after the chips are
  // known, and the layout after the message.
  const TFinally done([&] {
    EndRebuild(scrollBox, scrollPosition, refocus ? focused : nullptr);
    UpdateNoItemMessage(index);
    FIsReconstructing = wasReconstructing;
    if (hadItems)
      FreePool();
    LayoutCollectionView(index);
    // The layout may have grown the content: the remembered position can be reached now.
    scrollBox->SetScrollPosition(scrollPosition);
  });
  // The old items go back to the pool, the placeholder hides, the view scrolls to the top.
  ReturnItemsToPool(index);
  FCollectionPlaceholderList.at(index)->hide();
  scrollBox->SetScrollPosition(0);
  // One item per entry the owner reports, each set up by the owner.
  const int n = OnObtainCollectionItemSize ? std::max(0, OnObtainCollectionItemSize(index)) : 0;
  for (int j = 0; j < n; ++j) {
    TDeverirCollectionItem* item = AcquireCollectionItem(index);
    // The chip gets its numbers and its place in the list before the host sets it up, so a handler
    // can already find it by position.
    item->FViewIndex = index;
    item->FItemIndex = j;
    FCollectionItems[index].append(item);
    if (OnInitCollectionItem)
      OnInitCollectionItem(item, index, j);
    // Comes after the handler, since that is where the host may assign the control.
    if (item->FCustomDrawControl)
      item->FCustomDrawControl->setParent(item);
  }
  // The selection comes back, or the first item is selected where one must always be.
  const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(index);
  // Remembered positions win over the default selection. When they match chips here, the focus is
  // restored as well if the caller wants it, though Refocus may still decide that it belongs to
  // another view.
  if (RestoreSelection(index)) {
    if (needRefocus) {
      Refocus(index, focused);
      refocus = true;
    }
  } else if (AlwaysHaveSelection && n > 0) {
    // Written only when no focus is remembered at all, so a default selection does not displace
    // the place where the focus really was.
    if (FLastFocusedViewIndexList.isEmpty())
      FLastFocusedViewIndexList.append({index, 0});
    items.first()->SetSelected(true);
    if (needRefocus) {
      SetFocusToCollectionItem(items.first());
      focused = items.first();
      refocus = true;
    }
  }
  // The item limit, and the placeholder where the owner wants it.
  int limit = -1;
  // Without a handler the limit stays -1, the same value a new view starts with.
  if (OnObtainCollectionItemSizeLimit)
    limit = OnObtainCollectionItemSizeLimit(index);
  FCollectionItemLimitList[index] = limit;
  // The placeholder was hidden above, so it stays hidden when placeholders are not in use. In use
  // but without a handler, it is shown for every count.
  if (UsePlaceholder)
    FCollectionPlaceholderList.at(index)->setVisible(
      OnShowCollectionPlaceholder ? OnShowCollectionPlaceholder(index, n, limit) : true);
  // The items take their places.
  ArrangeCollectionItemList(index);
}

// Suits a change of chips only: the views are reused and their number is not asked for again,
// which takes RefreshCollectionFrame. Each view that had chips empties the pool when it is done.
void TDeverirCollectionFrame::RefreshCollectionItemLists(bool needRefocus)
{
  for (int v = 0; v < FScrollBoxList.size(); ++v)
    RefreshCollectionItemList(v, needRefocus);
}

// Selects the chips at this view's remembered positions and tells whether there were any. Index -1
// means the last chip. With 3 chips, -1 selects chip 2, while 5 selects chip 0 if there must
// always be a selection and nothing otherwise. The remembered list is only read, and several
// entries can select several chips.
bool TDeverirCollectionFrame::RestoreSelection(int v)
{
  const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(v);
  const int count = int(items.size());
  bool restored = false;
  for (const STCollectionItemIndex& entry : std::as_const(FSelectedViewIndexListAfterRefresh)) {
    if (entry.ViewIndex != v)
      continue;
    TDeverirCollectionItem* item = nullptr;
    if (entry.ItemIndex >= 0 && entry.ItemIndex < count)
      item = items.at(entry.ItemIndex);
    else if (entry.ItemIndex == -1 && count > 0)
      item = items.last();
    else if (AlwaysHaveSelection && count > 0)
      item = items.first();
    if (item) {
      item->SetSelected(true);
      restored = true;
    }
  }
  return restored;
}

// Walks the remembered focus places from newest to oldest and stops at the first that still leads
// to a chip. If that chip is in another view, this view takes no focus and focused stays as it
// was. With {0, 2} and then {1, 0} remembered, refreshing view 0 does nothing while view 1 has a
// chip, but falls back to chip 2 of view 0 when view 1 is empty.
void TDeverirCollectionFrame::Refocus(int v, TDeverirCollectionItem*& focused)
{
  for (qsizetype k = FLastFocusedViewIndexList.size() - 1; k >= 0; --k) {
    const STCollectionItemIndex& entry = FLastFocusedViewIndexList.at(k);
    // During a whole-frame rebuild the later views do not exist yet; their entries are passed
    // over.
    if (entry.ViewIndex < 0 || entry.ViewIndex >= FCollectionItems.size())
      continue;
    const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(entry.ViewIndex);
    // QList::value gives a null pointer for an index outside the list, so a place that has
    // vanished is skipped below.
    TDeverirCollectionItem* item =
      entry.ItemIndex == -1 ? (items.isEmpty() ? nullptr : items.last()) : items.value(entry.ItemIndex);
    if (!item)
      continue;
    if (entry.ViewIndex == v) {
      SetFocusToCollectionItem(item);
      focused = item;
    }
    return;
  }
}

// Whether the message shows is the host's answer alone; it may also appear over a view that has
// chips. Only in an empty view are the other children hidden, the scroll box included, which is
// why RefreshCollectionItemList begins by showing the scroll box again.
void TDeverirCollectionFrame::UpdateNoItemMessage(int v)
{
  QLabel* label = FNoItemLabelList.at(v);
  label->hide();
  if (!OnShowMsgIfNoItem || !OnShowMsgIfNoItem(v))
    return;
  if (OnObtainNoItemMsg)
    label->setText(OnObtainNoItemMsg(v));
  label->show();
  if (!FCollectionItems.at(v).isEmpty())
    return;
  // An empty view shows its message alone.
  for (QWidget* child : FCollectionViewList.at(v)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != label)
      child->hide();
}

// --- The filter pass --------------------------------------------------------------------------

void TDeverirCollectionFrame::UpdateVisibleInCollectionItemList(int index, bool needRefocus)
{
  if (!OnSetCollectionItemVisible)
    return;
  CheckViewIndex(index, FScrollBoxList.size());
  TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.at(index);
  const int scrollPosition = scrollBox->ScrollPosition();
  TDeverirCollectionItem* focused = nullptr;
  bool refocus = false;
  scrollBox->setUpdatesEnabled(false);
  const TFinally done([&] {
    EndRebuild(scrollBox, scrollPosition, refocus ? focused : nullptr);
    LayoutCollectionView(index);
  });
  const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(index);
  // Sent before any chip is hidden, so a chip that vanishes under the mouse does not keep its
  // hover state.
  for (TDeverirCollectionItem* item : items)
    if (item->FIsEntered) {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(item, &leave);
    }
  scrollBox->SetScrollPosition(0);
  int firstVisible = -1;
  // The list is walked in place, so the host's handler must not rebuild this view from inside the
  // call.
  for (TDeverirCollectionItem* item : items) {
    // The host answers for every chip.
    bool visible = true;
    OnSetCollectionItemVisible(item, index, item->FItemIndex, visible);
    item->setVisible(visible);
    // Holds the chip's item index, which equals its place in the list because the rebuild numbers
    // chips in order; it can therefore index items below.
    if (visible && firstVisible < 0)
      firstVisible = item->FItemIndex;
  }
  if (RestoreSelection(index)) {
    if (needRefocus) {
      Refocus(index, focused);
      refocus = true;
    }
  } else if (AlwaysHaveSelection && firstVisible >= 0) {
    // Here the default is the first chip that passed the filter: if chips 0 and 1 are hidden, chip
    // 2 is selected and, with no focus remembered, {index, 2} is noted.
    if (FLastFocusedViewIndexList.isEmpty())
      FLastFocusedViewIndexList.append({index, firstVisible});
    items.at(firstVisible)->SetSelected(true);
    if (needRefocus) {
      SetFocusToCollectionItem(items.at(firstVisible));
      focused = items.at(firstVisible);
      refocus = true;
    }
  }
  ArrangeCollectionItemList(index);
}

void TDeverirCollectionFrame::UpdateVisibleInCollectionItemLists(bool needRefocus)
{
  for (int v = 0; v < FScrollBoxList.size(); ++v)
    UpdateVisibleInCollectionItemList(v, needRefocus);
}

// --- Single chips -----------------------------------------------------------------------------

void TDeverirCollectionFrame::RefreshCollectionItem(void* cmObject)
{
  for (const QList<TDeverirCollectionItem*>& active : std::as_const(FActivatingCollectionItems))
    for (TDeverirCollectionItem* item : active)
      if (item->FCMObject == cmObject) {
        RefreshCollectionItem(item->FViewIndex, item->FItemIndex);
        return;
      }
}

// Refreshes the chips of several objects in one pass over the active lists. The set merges
// duplicates, and an object is struck off at its first match, so it is refreshed once at most. The
// walk over the views ends as soon as none is left.
void TDeverirCollectionFrame::RefreshCollectionItem(const QList<void*>& cmObjects)
{
  if (cmObjects.size() == 1) {
    RefreshCollectionItem(cmObjects.first());
    return;
  }
  QSet<void*> pending(cmObjects.cbegin(), cmObjects.cend());
  for (int v = 0; v < FActivatingCollectionItems.size() && !pending.isEmpty(); ++v) {
    // A copy: the refresh may change the active list.
    const QList<TDeverirCollectionItem*> active = FActivatingCollectionItems.at(v);
    for (TDeverirCollectionItem* item : active)
      if (pending.remove(item->FCMObject))
        RefreshCollectionItem(item->FViewIndex, item->FItemIndex);
  }
}

void TDeverirCollectionFrame::RefreshCollectionItem(int viewIndex, int itemIndex)
{
  TDeverirCollectionItem* item = ObtainCollectionItem(viewIndex, itemIndex);
  // Applies to the default style only; metric and sort frames return here. The null test comes
  // first, so the active list is indexed only with a view number that led to a chip.
  if (!item || !item->FIsCustomDrawControlActivated || !OnUpdateCollectionItem || FFrameStyle != cfDefault ||
      !FActivatingCollectionItems.at(viewIndex).contains(item))
    return;
  item->FIsCustomDrawControlActivated = OnUpdateCollectionItem(item, viewIndex, itemIndex);
}

// Chips in or near sight get their expensive content; chips scrolled away from it give it back
// when the host says it did.
void TDeverirCollectionFrame::ActivateVisibleItems(int v)
{
  // Chips that left the band are released before new ones are activated, so the host can free
  // their content before it is asked for more.
  QList<TDeverirCollectionItem*>& active = FActivatingCollectionItems[v];
  DeactivateOutOfBand(v);
  if (!OnActivateCollectionItem)
    return;
  // When the host declines by returning false, the chip stays inactive and is offered again on the
  // next call.
  for (TDeverirCollectionItem* item : std::as_const(FCollectionItems.at(v)))
    if (!item->FIsCustomDrawControlActivated && IsInActiveBand(v, item) &&
        OnActivateCollectionItem(item, v, item->FItemIndex)) {
      item->FIsCustomDrawControlActivated = true;
      active.append(item);
    }
}

// The band is the visible stretch plus two chips on either side. With chips 100 wide and spacing 4
// the margin is 208; in a viewport of 500 scrolled to 300, the chip at x = 0 ends at -200 and is
// inside, the one at 936 starts at 636 and is inside, and the one at 1040 starts at 740, beyond
// 708, and is outside.
bool TDeverirCollectionFrame::IsInActiveBand(int v, const TDeverirCollectionItem* item) const
{
  if (item->isHidden())
    return false;
  const QList<TDeverirCollectionItem*>& items = FCollectionItems.at(v);
  // The first chip that is not hidden sets the pitch. The search cannot come up empty as long as
  // the item belongs to view v, since the item itself is not hidden at this point.
  const auto first = std::find_if(items.cbegin(), items.cend(), [](const auto* each) { return !each->isHidden(); });
  // Chips overflow along the view: a horizontal view is one row, a vertical view one column.
  const bool horizontal = Orientation == cfHorizontal;
  const int pitch = (horizontal ? (*first)->width() : (*first)->height()) + CollectionItemSpacing;
  const int margin = 2 * pitch;
  const TDeverirCollectionScrollBox* scrollBox = FScrollBoxList.at(v);
  // Chip positions are relative to the scrolled content; subtracting the scroll position makes
  // them relative to the viewport, negative when the chip starts before its edge.
  const int near = (horizontal ? item->x() : item->y()) - scrollBox->ScrollPosition();
  const int length = horizontal ? item->width() : item->height();
  const int seen = horizontal ? scrollBox->viewport()->width() : scrollBox->viewport()->height();
  return near + length > -margin && near < seen + margin;
}

// Offers the host each active chip outside the band, which includes chips hidden by the filter. A
// chip the host refuses to release stays active and is offered again next time.
void TDeverirCollectionFrame::DeactivateOutOfBand(int v)
{
  if (!OnDeactivateCollectionItem)
    return;
  QList<TDeverirCollectionItem*>& active = FActivatingCollectionItems[v];
  // Backwards, so that removing an entry does not shift those still to be visited.
  for (qsizetype k = active.size() - 1; k >= 0; --k) {
    TDeverirCollectionItem* item = active.at(k);
    if (IsInActiveBand(v, item) || !OnDeactivateCollectionItem(item, v, item->FItemIndex))
      continue;
    item->FIsCustomDrawControlActivated = false;
    active.removeAt(k);
  }
}

void TDeverirCollectionFrame::ActivateVisualCollectionItems()
{
  for (int v = 0; v < FScrollBoxList.size(); ++v)
    ActivateVisibleItems(v);
}

// Chips inside the band keep their content: the same test applies as when scrolling, but nothing
// new is activated.
void TDeverirCollectionFrame::DeactivateAllCollectionItems()
{
  for (int v = 0; v < FActivatingCollectionItems.size(); ++v)
    DeactivateOutOfBand(v);
}

// Gives the range of item indices that covers the view's active chips, or -1 and -1 for an unknown
// view or one with none active. The range starts at 0 whichever chip is the first active one: with
// 4, 5 and 6 active the result is 0 to 6.
void TDeverirCollectionFrame::ObtainActivitingCollectionItems(int viewIndex, int& startingIndex,
                                                              int& endingIndex) const
{
  startingIndex = endingIndex = -1;
  if (viewIndex < 0 || viewIndex >= FActivatingCollectionItems.size())
    return;
  // The list is in order of activation, not of position, so the highest index has to be searched
  // for.
  for (const TDeverirCollectionItem* item : FActivatingCollectionItems.at(viewIndex))
    endingIndex = std::max(endingIndex, item->FItemIndex);
  if (endingIndex >= 0)
    startingIndex = 0;
}
