// The collection frame: one or more views (shelves), each a row or column of chips optionally
// followed by a placeholder and action buttons. The frame holds no data: it learns how many
// views and chips there are, and what each chip shows, by calling the events its host answers,
// and it reports what the user does through further events. The host changes its own model and
// asks the frame to refresh; a refresh takes chips back into a pool and out again instead of
// making them anew, and keeps the remembered selection and the scroll position.
//
// Calling order for a host: construct; set the parent, properties and events; register external
// drop targets; PrepareShow once; RefreshCollectionFrame whenever the number of views changes;
// RefreshCollectionItemLists or RefreshCollectionItem when chips change.
//
// Main thread only. Views, scroll boxes, labels, panels, placeholders, buttons and pooled chips
// are children of the frame and freed by it.
#pragma once

#include "chart/CollectionFrameItem.h"
#include "chart/CollectionFrameTypes.h"
#include "chart/CollectionFrameView.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QMargins>

#include <functional>

class QFrame;
class QLabel;
class QMenu;
class QMimeData;

class TDeverirCollectionFrame : public TDeverirCollectionView {
  Q_OBJECT
public:
  using TObtainCollectionSize = std::function<int()>;
  using TObtainCollectionName = std::function<QString(int index)>;
  using TObtainCollectionTooltip = std::function<QString(int index)>;
  using TObtainCollectionItemSize = std::function<int(int index)>;
  using TObtainCollectionItemSizeLimit = std::function<int(int index)>;
  using TInitCollectionItem = std::function<void(TDeverirCollectionItem* item, int viewIndex, int itemIndex)>;
  using TActivateCollectionItem = std::function<bool(TDeverirCollectionItem* item, int viewIndex, int itemIndex)>;
  using TUpdateCollectionItem = TActivateCollectionItem;
  using TDeactivateCollectionItem = TActivateCollectionItem;
  using TSetCollectionItemVisible =
    std::function<void(TDeverirCollectionItem* item, int viewIndex, int itemIndex, bool& visible)>;
  using TFreeCollectionItem = TInitCollectionItem;
  using TInitCollectionPlaceholder = std::function<void(TDeverirCollectionPlaceholder* placeholder, int viewIndex)>;
  using TFreeCollectionPlaceholder = TInitCollectionPlaceholder;
  using TShowCollectionPlaceholder = std::function<bool(int viewIndex, int itemDrawn, int itemSizeLimit)>;
  using TSetupCollectionScrollButton = std::function<void(QToolButton* scrollButton)>;
  using TObtainCollectionActionButtonSize = std::function<int(int viewIndex)>;
  using TInitCollectionActionButton =
    std::function<void(TDeverirCollectionActionButton* actionButton, int viewIndex, int buttonIndex)>;
  using TFreeCollectionActionButton = TInitCollectionActionButton;
  using TClickCollectionActionButton = TInitCollectionActionButton;
  using TShowMsgIfNoItem = std::function<bool(int index)>;
  using TObtainNoItemMsg = std::function<QString(int index)>;
  using TDeleteCollectionItem = std::function<void(QObject* Sender)>;
  using TCopyCollectionItem = std::function<void(QObject* Sender)>;
  using TPasteCollectionItem = std::function<void(int viewIndex)>;
  using TInsertCollectionItem = std::function<void(void* itemPointer, int targetCollectionIndex, int targetItemIndex)>;
  using TReplaceCollectionItem = TInsertCollectionItem;
  using TMoveCollectionItem =
    std::function<void(int sourceCollectionIndex, int sourceItemIndex, int targetCollectionIndex, int targetItemIndex)>;
  using TMoveCollectionItems = std::function<void(const QList<STCollectionItemIndex>& sourceItemIndexList,
                                                  int targetCollectionIndex, int targetItemIndex)>;
  using TSwapCollectionItem = TMoveCollectionItem;
  using TSelectCollectionItem = std::function<void(int viewIndex, int itemIndex, bool IsSelected)>;
  using TDblClickCollectionItem = std::function<void(int viewIndex, int itemIndex)>;
  using TClickCollectionPlaceholder = std::function<void(int index)>;
  using TSelectCollectionItemByKeyAction =
    std::function<bool(int origViewIndex, int origItemIndex, int key, Qt::KeyboardModifiers shift)>;
  using TMoveCollectionItemByKeyAction = TSelectCollectionItemByKeyAction;
  using TMoveCollectionItemsByKeyAction =
    std::function<bool(const QList<STCollectionItemIndex>& origItemIndexList, int key, Qt::KeyboardModifiers shift)>;
  using TCollectionFrameSizeChanged = std::function<void(QObject* Sender, int newHeight)>;
  using TShowScrollbar = std::function<void(int viewIndex, bool show)>;
  using TObtainDroppableCursorImage = std::function<QImage(
    QPoint& offset, bool& showDefaultCursor, bool& customBackgroundImagePosition, QPoint& backgroundImageOffset)>;
  using TAfterCreateScrollBox = std::function<void(TDeverirCollectionScrollBox* scrollBox)>;
  using TBeforeDestroyScrollBox = TAfterCreateScrollBox;
  using TNotifyEvent = std::function<void(QObject* Sender)>;
  using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

  TDeverirCollectionFrame(QWidget* AOwner, TDeverirCollectionFrameStyle AFrameStyle);
  ~TDeverirCollectionFrame() override;

  TDeverirCollectionFrameStyle FrameStyle() const { return FFrameStyle; }

  // Builds the insert indicator; once the orientation, chip sizes, padding and indicator colour
  // have their final values.
  void PrepareShow();
  // External drop targets: the first registration of a target wins. While a drag of the frame
  // runs, a target takes it when its CustomDragTypes hold an action the drag offers; a drop there
  // fires OnDropOnTarget. A scroll area takes the drag through its viewport.
  void AddDropTarget(QWidget* dropTarget, bool isDropToRemove, TDragTypes CustomDragTypes,
                     TDragDropTargetEnter OnCustomEnterEvent, TDragDropTargetOver OnCustomOverEvent,
                     TDragDropTargetLeave OnCustomLeaveEvent, TDragDropTargetDragStart OnDragStartEvent,
                     TDragDropTargetDragEnd OnDragEndEvent);
  void AddDropVisualTarget(QWidget* dropTarget);
  void ClearDropTargets();
  bool HasDropTarget(QWidget* dropTarget) const { return FExternalDropTargetInfoDict.contains(dropTarget); }
  const STDropTargetInfo* DropTargetInfo(QWidget* dropTarget) const;
  bool HasDropVisualTarget(QWidget* dropTarget) const { return FExternalDropVisualTargetInfoDict.contains(dropTarget); }

  // Refresh.
  void RefreshCollectionFrame();
  void RefreshCollectionItemLists(bool needRefocus);
  void RefreshCollectionItemList(int index, bool needRefocus);
  void UpdateVisibleInCollectionItemLists(bool needRefocus);
  void UpdateVisibleInCollectionItemList(int index, bool needRefocus);
  void RefreshCollectionItem(void* cmObject);
  void RefreshCollectionItem(const QList<void*>& cmObjects);
  void RefreshCollectionItem(int viewIndex, int itemIndex);

  // Selection and lookups.
  TDeverirCollectionItem* ObtainLastSelectedCollectionItem() const;
  QList<TDeverirCollectionItem*> ObtainSelectedCollectionItemList() const;
  QList<STCollectionItemIndex> ObtainSelectedCollectionItemIndexList() const;
  void ObtainSelectedCollectionItemIndexList(QList<STCollectionItemIndex>& list) const;
  void ObtainCollectionItemIndex(const TDeverirCollectionItem* item, int& viewIndex, int& itemIndex) const;
  TDeverirCollectionItem* ObtainCollectionItem(int viewIndex, int itemIndex) const;
  QList<TDeverirCollectionItem*> ObtainCollectionItems(int viewIndex) const;
  void ClearSelection();
  void SetSelection(int ViewIndex, int ItemIndex);
  void SetSelections(const QList<STCollectionItemIndex>& selectionIndexes);
  void SetFocusToCollectionItem(TDeverirCollectionItem* AItem);
  // Focuses the chip focused last (SetSelection, a click), or the view's last chip when only its
  // view is remembered; the frame itself when nothing is.
  void SetFocus();
  // Whether the window's focus is on one of the frame's scroll boxes or chips.
  bool IsFocusing() const;

  // Scrolling: a view to its end (its last row or chip); whether a view's scroll box shows its
  // scroll bars. Nothing for an index outside the views.
  void ScrollToTheEnd(int ViewIndex);
  void ObtainScrollBarStates(int ViewIndex, bool& haveVertical, bool& haveHoriztonal) const;

  // Activation of the chips' expensive content (OnActivateCollectionItem): chips in sight and up
  // to two rows (or chips, in a vertical frame) beyond it on either side are activated; chips
  // farther away are offered to OnDeactivateCollectionItem and stay activated unless it answers
  // true. Scrolling runs this for the view; these run it for every view (the host shows the
  // frame again) or offer what lies outside the band (the host hides it).
  void ActivateVisualCollectionItems();
  void DeactivateAllCollectionItems();
  // 0 and the largest item index among the view's activated chips; -1 and -1 when it has none.
  void ObtainActivitingCollectionItems(int viewIndex, int& startingIndex, int& endingIndex) const;

  // Frees every view and everything in it, telling the host of each chip, placeholder and action
  // button first; the frame lays nothing out and takes no drop afterwards. The remembered
  // selection, the registered drop targets and the number of views stay.
  void CleanUp();
  // The frame's lengths multiplied by M and divided by D (rounded half away from zero), the scroll
  // steps of its scroll boxes too, and the views laid out again: the window went to a screen of
  // another resolution. The selection border spacing and the custom control edge stay.
  void ChangeScale(int M, int D);

  // What the frame shows, for its hosts and tests.
  int CollectionSize() const { return FCollectionSize; }
  TDeverirCollectionView* CollectionView(int index) const { return FCollectionViewList.value(index); }
  TDeverirCollectionScrollBox* CollectionScrollBox(int index) const { return FScrollBoxList.value(index); }
  QLabel* CollectionTitleLabel(int index) const { return FCollectionLabelList.value(index); }
  TDeverirCollectionPlaceholder* CollectionPlaceholder(int index) const
  {
    return FCollectionPlaceholderList.value(index);
  }
  QLabel* NoItemLabel(int index) const { return FNoItemLabelList.value(index); }
  int CollectionItemLimit(int index) const { return FCollectionItemLimitList.value(index, -1); }
  QList<TDeverirCollectionActionButton*> CollectionActionButtons(int index) const
  {
    return FCollectionActionButtonList.value(index);
  }
  int PooledItemCount() const { return int(FCollectionItemsForReuse.size()); }
  QLabel* InsertIndicator() const { return FInsertIndicator; }
  // A horizontal view's scroll buttons (back, on), shown while its row overflows without a
  // scroll bar.
  QList<QToolButton*> CollectionScrollButtons(int index) const { return FScrollButtonList.value(index); }
  // The step of a scroll by the wheel or a scroll button, from the last layout pass.
  int ScrollBarIncrement() const { return FScrollBarIncrement; }
  // Whether the content the layout would place does not fit the view's scroll box.
  bool IsCollectionViewOverflowing(int v) const;
  bool IsReconstructing() const { return FIsReconstructing; }
  const QList<STCollectionItemIndex>& SelectedViewIndexListAfterRefresh() const
  {
    return FSelectedViewIndexListAfterRefresh;
  }
  const QList<STCollectionItemIndex>& LastFocusedViewIndexList() const { return FLastFocusedViewIndexList; }

  // Properties; lengths are logical pixels.
  int CollectionItemWidth;
  int CollectionItemMaxWidth;
  int CollectionItemHeight;
  int CollectionInvisiblePadding = 0;
  int CollectionItemSpacing;
  QMargins CollectionItemPadding;
  int CollectionItemLabelSpacing;
  int CollectionItemLabelMaxWidth;
  int CollectionItemSelectionBorderSpacing = 6;
  bool ShowCollectionItemLabel = false;
  bool ShowCollectionItemCustomControlEdge() const { return FShowCollectionItemCustomControlEdge; }
  void SetShowCollectionItemCustomControlEdge(bool value);
  QWidget* DragScrollingTarget = nullptr;
  int CollectionItemCustomControlBorderEdge = 0;
  TColor InsertIndicatorColor = 0xEDAD38;
  bool CollectionViewTitleIsBold = false;
  TDeverirCollectionFrameOrientation Orientation = cfHorizontal;
  bool AutoSizeCollectionFrame = false;
  bool AutoSizeCollectionItem = false;
  bool UseScrollbar = false;
  bool UsePlaceholder = true;
  bool ShowCollectionViewTitle = false;
  bool ResetSelectionAfterLostFocus = true;
  bool AlwaysHaveSelection = false;
  bool AllowMultiSelect = false;
  bool AllowLabelClick = false;
  bool AllowImageClick = false;
  bool ShowImageInDragCursor = false;
  TCFDragDropOptions DragDropOptions;
  QMenu* PopupMenu = nullptr;
  QMenu* BlankAreaPopupMenu = nullptr;

  // Host events; an unassigned event is skipped.
  TObtainCollectionSize OnObtainCollectionSize;
  TObtainCollectionName OnObtainCollectionName;
  TObtainCollectionTooltip OnObtainCollectionTooltip;
  TObtainCollectionItemSize OnObtainCollectionItemSize;
  TObtainCollectionItemSizeLimit OnObtainCollectionItemSizeLimit;
  TInitCollectionItem OnInitCollectionItem;
  TActivateCollectionItem OnActivateCollectionItem;
  TUpdateCollectionItem OnUpdateCollectionItem;
  TDeactivateCollectionItem OnDeactivateCollectionItem;
  TSetCollectionItemVisible OnSetCollectionItemVisible;
  TFreeCollectionItem OnFreeCollectionItem;
  TInitCollectionPlaceholder OnInitCollectionPlaceHolder;
  TFreeCollectionPlaceholder OnFreeCollectionPlaceHolder;
  TShowCollectionPlaceholder OnShowCollectionPlaceholder;
  TSetupCollectionScrollButton OnSetupCollectionScrollButton;
  TObtainCollectionActionButtonSize OnObtainCollectionActionButtonSize;
  TInitCollectionActionButton OnInitCollectionActionButton;
  TFreeCollectionActionButton OnFreeCollectionActionButton;
  TShowMsgIfNoItem OnShowMsgIfNoItem;
  TObtainNoItemMsg OnObtainNoItemMsg;
  TDeleteCollectionItem OnDeleteCollectionItem;
  TCopyCollectionItem OnCopyCollectionItem;
  TPasteCollectionItem OnPasteCollectionItem;
  TInsertCollectionItem OnInsertCollectionItem;
  TReplaceCollectionItem OnReplaceCollectionItem;
  TMoveCollectionItem OnMoveCollectionItem;
  TMoveCollectionItems OnMoveCollectionItems;
  TSwapCollectionItem OnSwapCollectionItem;
  TSelectCollectionItem OnSelectCollectionItem;
  TDblClickCollectionItem OnDblClickCollectionItem;
  TClickCollectionPlaceholder OnClickCollectionPlaceholder;
  TSelectCollectionItemByKeyAction OnSelectCollectionItemByKeyAction;
  TMoveCollectionItemByKeyAction OnMoveCollectionItemByKeyAction;
  TMoveCollectionItemsByKeyAction OnMoveCollectionItemsByKeyAction;
  TClickCollectionActionButton OnClickCollectionActionButton;
  TCollectionFrameSizeChanged OnCollectionFrameSizeChanged;
  TShowScrollbar OnShowScrollbar;
  TObtainDroppableCursorImage ObtainDroppableCursorImage;
  TAfterCreateScrollBox OnAfterCreateScrollBox;
  TBeforeDestroyScrollBox OnBeforeDestroyScrollBox;
  TNotifyEvent OnControlChange;
  TKeyEvent OnKeyDown;
  // A drag of the frame dropped on one of its external drop targets (AddDropTarget).
  std::function<void(QWidget* target)> OnDropOnTarget;

  // Drag and drop. A drag's data is a number under DragMimeType
  // that this process's registry maps to what is dragged: data another process made, or a number
  // the registry does not hold (a drag that ended), is refused.
  static const char* const DragMimeType;
  // Whether the pointer has moved far enough from the press for a drag: more than 4 pixels
  // either way.
  static bool IsDragDistance(const QPoint& from, const QPoint& to);
  // The data of a drag the host starts of its own object (a field of its field tree): dropped on
  // this frame it fires OnInsertCollectionItem (between chips) or OnReplaceCollectionItem (on a
  // chip) with itemPointer. EndDrag forgets it once the host's drag has ended.
  // ACaption names the dragged object on the drag's cursors (ExternalDragCursor), drawn as a chip.
  QMimeData* BeginDrag(void* itemPointer, const QString& ACaption = QString());
  void EndDrag();
  // Whether a drag's data may be dropped on this frame at all.
  bool AcceptsDragData(const QMimeData* data) const;
  // A drop at a point of the frame: fires the event for it and answers true, or answers false
  // for a drop that changes nothing or is refused (outside any view, on a full view, a chip put
  // back where it stands).
  bool DropAt(const QMimeData* data, const QPoint& point);
  // The data of a drag of the chips selected in the frame (of item alone when it is not selected).
  QMimeData* ItemDragData(TDeverirCollectionItem* item);
  // What a drag of chips offers: a move between the views, and a copy out to the host's drop
  // targets unless one of them takes away what is dropped on it.
  Qt::DropActions ItemDragActions() const;
  // The cursor a drag of item, pressed at dragPoint, shows for a drop action: the chip's picture,
  // faded, with the arrow (a place that takes the drop; with the host's picture when
  // ObtainDroppableCursorImage answers one) or with the no-drop sign (Qt::IgnoreAction: a place
  // that refuses it, unless cfAlwaysShowDraggableCursor keeps the arrow).
  // Over a target that takes away what is dropped on it (Qt::LinkAction, offered by ItemDragActions
  // when such a target is registered) the chip shows faint.
  QPixmap DragCursor(TDeverirCollectionItem* item, const QPoint& dragPoint, Qt::DropAction action) const;
  // The cursor of the host's drag begun with a caption, for a drop action: a chip of the frame's
  // style showing the caption, the hot spot in its middle; none without a caption.
  QPixmap ExternalDragCursor(Qt::DropAction action) const;
  // While a drag hovers over the frame it shows where the drop would land: the insert line
  // between chips, the chip a drop lands on highlighted, and the border of the view taking the
  // drop, in the error colour when the view is full; the frame's own border shows while the host's
  // drag runs. The point is in the frame's coordinates; the answer is whether the drop is taken
  // there.
  bool ShowDragOver(const QMimeData* data, const QPoint& point);
  void ClearDragOver();
  // A drag within the height of a scroll box's font from an edge on which it shows a scroll bar
  // scrolls it one line towards that edge every DragScrollInterval milliseconds, until the drag
  // moves away from the edge, leaves or ends. The point is in the frame's coordinates.
  static constexpr int DragScrollInterval = 100;
  void UpdateDragScroll(const QPoint& point);
  void StopDragScroll();
  bool IsDragScrolling() const { return FDragScrollTimer.isActive(); }

  // Presses on a chip, from the chip.
  void CollectionItemMouseDown(TDeverirCollectionItem* item, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                               const QPoint& point = QPoint(-1, -1));
  // A move over a chip with buttons held: starts a drag of the chips once it is far enough.
  void CollectionItemMouseMove(TDeverirCollectionItem* item, const QPoint& point, Qt::MouseButtons buttons,
                               Qt::KeyboardModifiers modifiers);
  void CollectionItemDblClick(TDeverirCollectionItem* item);
  // A release on a chip: a click on its caption or one of its pictures reaches the part's click
  // event when AllowLabelClick or AllowImageClick lets it.
  void CollectionItemMouseUp(TDeverirCollectionItem* item, Qt::MouseButton button, const QPoint& point);
  // The pointer over a chip: its caption or picture under the pointer takes the hover look.
  void CollectionItemHover(TDeverirCollectionItem* item, const QPoint& point);
  // A key on a chip: Delete deletes, Page Up, Page Down, Home and End select the previous, next,
  // first or last chip of its view (the host's select key action may take them first); Ctrl+A
  // selects every chip (AllowMultiSelect), Ctrl+C copies, Ctrl+V pastes into the chip's view, the
  // menu key opens the chip's drop-down menu and the plain arrows move the focus along the view;
  // other keys go to OnKeyDown.
  void CollectionItemKeyDown(TDeverirCollectionItem* item, int key, Qt::KeyboardModifiers shift);
  // Tab or Shift+Tab brought the focus to a chip (key Tab, Shift in shift for the backward move),
  // or an arrow did: the move is offered to the host's key actions (move the selected chips, move
  // the chip, select), and when none takes it the chip becomes the selection.
  void CollectionItemFocusedByKey(TDeverirCollectionItem* item, int key, Qt::KeyboardModifiers shift);
  // A key on a view's scroll box while it has the focus: Ctrl+V pastes into the view, other keys
  // go to OnKeyDown.
  void CollectionScrollBoxKeyDown(TDeverirCollectionScrollBox* scrollBox, int key, Qt::KeyboardModifiers shift);

protected:
  void resizeEvent(QResizeEvent* event) override;
  // A new font: metric and sort frames measure and arrange their chips again, each view keeping
  // its scroll position. A new screen resolution scales the frame's lengths.
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The drag events of the external drop targets.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The registered target whose drag events a widget receives; nil for none.
  QWidget* DropTargetOfReceiver(const QObject* receiver) const;
  // The actions a target takes of a drag's data offering actions: none for data that is not a
  // drag of this frame, else its CustomDragTypes among them.
  Qt::DropActions TargetTakes(const STDropTargetInfo& info, const QMimeData* data, Qt::DropActions offered) const;
  bool HasRemoveTarget() const;
  QPixmap ChipDragCursor(const QImage& chip, const QPoint& dragPoint, Qt::DropAction action) const;
  // The picture of a chip showing the caption, for the host's drag; null for no caption.
  QImage CaptionChipImage(const QString& caption);
  // Refresh steps.
  void TearDownViews();
  void BuildView(int v);
  void ReturnItemsToPool(int v);
  void FreePool();
  TDeverirCollectionItem* AcquireCollectionItem(int v);
  // A chip's look and sizes as the frame's properties give them, with nothing of what it showed.
  void PrepareCollectionItem(TDeverirCollectionItem* item) const;
  bool RestoreSelection(int v);
  void Refocus(int v, TDeverirCollectionItem*& focused);
  void UpdateNoItemMessage(int v);
  void ReportSelection(TDeverirCollectionItem* item);
  // Draws the view again at its old scroll position after its items changed and reports the
  // item that had the focus, if any.
  void EndRebuild(TDeverirCollectionScrollBox* scrollBox, int scrollPosition, TDeverirCollectionItem* refocused);
  bool HasActivationHandler() const;
  void ActivateVisibleItems(int v);
  bool IsInActiveBand(int v, const TDeverirCollectionItem* item) const;
  // Offers the view's activated chips outside the band to the host, last first.
  void DeactivateOutOfBand(int v);
  // Opens the chip's drop-down menu below it, the chip alone selected.
  void OpenDropDownMenu(TDeverirCollectionItem* item);
  // Makes the chip the only selected one and the remembered position; true when a flag changed.
  bool SelectOnly(TDeverirCollectionItem* item);
  // Whether a plain left press on the chip waits for its release (see CollectionItemMouseDown).
  bool DefersPressOn(const TDeverirCollectionItem* item) const;
  // A release on the chip's caption or picture that has a click handler fires it.
  bool ClickChipPart(TDeverirCollectionItem* item, const QPoint& point);
  // Layout.
  void PlaceViews();
  // The view's scroll event, as a scroll would raise it: the chips near sight are activated.
  void NotifyScrolled(int v);
  void FontChanged();
  // The height a metric frame asks its host for: the views' rows with their paddings and lines.
  int MetricFrameHeight(int n) const;
  // The sequence pass: the view's controls one after another, then the layout pass with the
  // chips sized from the view. Nothing for an index of no view.
  void ArrangeCollectionItemList(int v);
  // The layout pass, as the switches AutoSizeCollectionFrame and AutoSizeCollectionItem say.
  void LayoutCollectionView(int v);
  // A new view's share of the frame, with its title room and message.
  void PlaceViewControls(int v);
  // The view and its scroll box and splitter given their share of the frame.
  void ShareFrame(int v);
  // Where a horizontal view's scroll box starts: after the titles.
  int TitleRoom() const;
  // The view's chips sized from its free length across the direction (a horizontal view's row,
  // a vertical default view's column) and placed one after another along it with the action
  // buttons and the placeholder; true when the content overflows the scroll bar's room.
  bool PlaceChips(int v, TDeverirCollectionFrameOrientation direction);
  // The chips' content length from the free length across the view: less the selection
  // spacing and control edges, and less the labels' band when labels are shown and leave at
  // least half of the view's length; labelsShown tells which.
  int DefaultContentLength(int free, int labelRoom, bool& labelsShown) const;
  // The widest caption of the view's visible chips and placeholder, at most the label maximum.
  int WidestLabel(int v) const;
  // A horizontal view's scroll box fitted to its room, with the scroll buttons when it overflows
  // without a scroll bar; true then.
  bool FitRow(int v);
  // The far edge of the scroll box's visible content along the view.
  int ContentExtent(int v) const;
  void UpdateCollectionScrollRange(int v, bool overflow);
  void PlaceNoItemMessage(int v);
  // A scroll button's step: FScrollBarIncrement back (-1) or on (1).
  void ScrollRowBy(int v, int direction);
  int ObtainTitleWidth();
  // Where a drop at a point lands: the view, the chip before which it inserts (the chip count
  // for the end) or on which it lands; no view outside every view.
  struct TDropPlace {
    int View = -1;
    int Index = -1;
    bool OnItem = false;
  };
  TDropPlace DropPlaceAt(const QPoint& point, bool onItemAllowed) const;
  // Whether a drop between the chips of a full view is refused: it comes from another view.
  bool FullViewRefuses(const QMimeData* data, const TDropPlace& place) const;
  void PlaceInsertIndicator(const TDropPlace& place);
  void SetViewBorder(TDeverirCollectionView* view, bool show, bool error);
  void DragScrollStep();
  // The scroll box a drag scrolls and the direction along each axis (-1, 0 or 1).
  QTimer FDragScrollTimer;
  QPointer<TDeverirCollectionScrollBox> FDragScrollBox;
  QPoint FDragScrollDirection;
  // The chip highlighted as the target of a drop on it.
  QPointer<TDeverirCollectionItem> FDragOverItem;
  quint64 FExternalDragId = 0;
  QImage FExternalDragImage;
  // Selection.
  void CollectionBlankAreaMouseDown(QWidget* sender);
  void FocusChanged(QWidget* old, QWidget* now);
  void UnselectAllItems();
  // Every chip of every view selected, without a report: the remembered selection stays.
  void SelectAllItems();
  // Ctrl+A, Ctrl+C, Ctrl+V and the menu key on a chip; true when the key is theirs.
  bool CollectionItemCommandKey(TDeverirCollectionItem* item, int key, Qt::KeyboardModifiers shift);
  // A plain arrow on a chip; true when the key is theirs.
  bool CollectionItemArrowKey(TDeverirCollectionItem* item, int key, Qt::KeyboardModifiers shift);
  bool SelectByKeyAction(TDeverirCollectionItem* item, const STCollectionItemIndex& origin, int key,
                         Qt::KeyboardModifiers shift);
  bool IsOwnItem(const QWidget* widget) const;
  int ScaleLength(int value) const;
  int Border() const;

  TDeverirCollectionFrameStyle FFrameStyle;
  bool FShowCollectionItemCustomControlEdge = false;
  QList<TDeverirCollectionView*> FCollectionViewList;
  QList<QLabel*> FCollectionLabelList;
  QList<QList<QFrame*>> FCollectionSplitterPanelList;
  QList<TDeverirCollectionScrollBox*> FScrollBoxList;
  QList<TDeverirCollectionPlaceholder*> FCollectionPlaceholderList;
  QList<int> FCollectionItemLimitList;
  QList<QList<TDeverirCollectionItem*>> FCollectionItems;
  QList<TDeverirCollectionItem*> FCollectionItemsForReuse;
  QList<QList<TDeverirCollectionItem*>> FActivatingCollectionItems;
  QList<QList<TDeverirCollectionActionButton*>> FCollectionActionButtonList;
  QList<QLabel*> FNoItemLabelList;
  QList<QList<QToolButton*>> FScrollButtonList;
  int FScrollBarIncrement = 0;
  QHash<QWidget*, STDropTargetInfo> FExternalDropTargetInfoDict;
  QHash<QWidget*, STDropTargetInfo> FExternalDropVisualTargetInfoDict;
  QLabel* FInsertIndicator = nullptr;
  QImage FNormalImage;
  QList<STCollectionItemIndex> FSelectedViewIndexListAfterRefresh;
  QList<STCollectionItemIndex> FLastFocusedViewIndexList;
  QPoint FCollectionItemDragPoint{-1, -1};
  TDeverirCollectionItem* FMouseDownObject = nullptr;
  int FCollectionSize = 0;
  int FTitleWidth = 0;
  bool FIsReconstructing = false;
  // The resize handler is detached while the host resizes the frame for a new height.
  bool FResizeHandlerAttached = true;
  // The resolution the frame's lengths are given for; a screen of another one scales them.
  int FScaledDpi = 0;
};
