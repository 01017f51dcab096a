/*
 * Turns a tree of Deverir control nodes into Qt widgets, places them and keeps both sides in step.
 * prepareShow builds the root widget, refreshes it and then subscribes to notices; the
 * node-to-widget map filled by CreateControl and HoldObjectHandle ties later work to the right
 * widget. Sizes flow from LayoutControl, which places one control at a time, and
 * LayoutTreeForExtraWidth, which hands out the frame's spare width after changes. Edits go back
 * through one held change per frame, sent after a pause or before something else needs the node.
 * Notices, fetches and picture loads finish later, so they carry ids and look up the frame and
 * widget again before touching them.
 */
#include "controls/ControlFrame.h"

#include "controls/ControlGridView.h"
#include "controls/ControlTabularView.h"
#include "controls/ControlWidgets.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

// The live frames by liveness id; only the main thread looks a frame up and uses it.
struct TLiveControlFrames {
  // Held for every read or change of Next and Frames. It guards the map, not the frame that a
  // lookup returns.
  std::mutex Lock;
  // The last id given out. The first frame gets 1 and an id is not given again, so a stale id
  // finds nothing even when a new frame is created at the old address.
  uint64_t Next = 0;
  std::unordered_map<uint64_t, TControlFrame*> Frames;
};

TLiveControlFrames& LiveControlFrames()
{
  // Created on first use, which C++ makes safe even when two threads arrive together.
  static TLiveControlFrames frames;
  return frames;
}

uint64_t RegisterControlFrame(TControlFrame* frame)
{
  TLiveControlFrames& live = LiveControlFrames();
  const std::lock_guard lock(live.Lock);
  live.Frames.emplace(++live.Next, frame);
  return live.Next;
}

// Gives null once the frame's destructor has begun. The lock is released on return, so the pointer
// is good only on the thread that also destroys frames.
TControlFrame* LiveControlFrame(uint64_t id)
{
  TLiveControlFrames& live = LiveControlFrames();
  const std::lock_guard lock(live.Lock);
  const auto it = live.Frames.find(id);
  return it == live.Frames.end() ? nullptr : it->second;
}

void UnregisterControlFrame(uint64_t id)
{
  TLiveControlFrames& live = LiveControlFrames();
  const std::lock_guard lock(live.Lock);
  live.Frames.erase(id);
}

// The right and bottom edges of a rectangle, as the placement counts them.
int RightOf(const QRect& rect) { return rect.x() + rect.width(); }

// The widest caption standing left of its box among the inputs of the control's container: where
// no fixed section column applies, the boxes of one container line up after it.
int WidestLeftCaption(const QWidget* control)
{
  int widest = 0;
  // Direct children only: captions in a nested panel line up among themselves and do not push this
  // container's boxes.
  for (const auto* input : control->parentWidget()->findChildren<TControlInputWidget*>(Qt::FindDirectChildrenOnly)) {
    const TLabel* caption = input->DescriptionLabel();
    // isHidden asks for the widget's own flag, so inputs still count while their container is not
    // yet on screen. Without a matching caption the result stays 0.
    if (!input->isHidden() && input->DescriptionPosition() == ControlInputDescriptionPositionLeft &&
        !caption->isHidden() && !caption->text().isEmpty() && !qobject_cast<const TControlColorPicker*>(input))
      widest = std::max(widest, caption->sizeHint().width());
  }
  return widest;
}
// QRect::bottom() gives one less than this. A box at y 10 and 20 high ends at 30 here, which is
// where the next row may start.
int BottomOf(const QRect& rect) { return rect.y() + rect.height(); }

// The container that lays a widget out: its nearest ancestor that is a panel or a scroll box.
QWidget* LayingContainer(QWidget* control)
{
  // The search begins at the parent, so a panel is never its own container. A null control gives
  // null.
  for (QWidget* at = control ? control->parentWidget() : nullptr; at; at = at->parentWidget())
    if (qobject_cast<TControlPanel*>(at) || qobject_cast<TControlScrollBox*>(at))
      return at;
  return nullptr;
}

// The notice carries the node's handle as an integer in the pointer's place; the pointer is never
// followed.
TDeverirHandle NodeOfNotice(void* ccUserInfo) { return TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo)); }

} // namespace

// prepareShow subscribes with these handler names as strings, so a renamed handler has to change
// in both places.
DEVERIR_NOTIFICATION_TABLE(TControlFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TControlFrame, OnCMControlRefresh),
                           DEVERIR_NOTIFICATION_HANDLER(TControlFrame, OnCMControlFetch),
                           DEVERIR_NOTIFICATION_HANDLER(TControlFrame, OnCMControlScroll),
                           DEVERIR_NOTIFICATION_HANDLER(TControlFrame, OnCMControlHighlight),
                           DEVERIR_NOTIFICATION_HANDLER(TControlFrame, OnCMControlGridView))

TControlFrame::TControlFrame(QWidget* parent)
    : QWidget(parent), FLivenessID(RegisterControlFrame(this)), FControlService(CCDeverir->createControlService())
{
  setObjectName(QStringLiteral("ControlFrame"));
  NewColumnLayout(this);
  // The lower bound of FResizePadding, the strip kept free at the right edge.
  FMinResizePadding = Scaled(17);
  // Single shot, so each restart in ActivateControlChange begins the pause again and one elapse
  // sends one change.
  FControlChangeTimer.setSingleShot(true);
  connect(&FControlChangeTimer, &QTimer::timeout, this, &TControlFrame::ControlChangeTimerElapsed);
  // A zero-interval timer fires once the events waiting now are handled: the next idle moment.
  FHintIdleTimer.setSingleShot(true);
  FHintIdleTimer.setInterval(0);
  connect(&FHintIdleTimer, &QTimer::timeout, this, &TControlFrame::appIdleCheck);
}

TControlFrame::~TControlFrame()
{
  // Goes first, so that work still queued for this frame finds no live frame from here on.
  UnregisterControlFrame(FLivenessID);
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // A change held for a widget that goes with the frame is dropped, never sent for another.
  FControlChangeTimer.stop();
  // Cleared before the widgets are deleted: an input that deactivates its change while it goes
  // then finds nothing to run.
  FControlChangePending = false;
  FControlChangeEvent = nullptr;
  // The widgets end their nodes' use while the service and the maps still exist.
  delete FRootContainer;
  FRootContainer = nullptr;
  CCDeverir->deleteControlService(FControlService);
}

bool TControlFrame::IsControlFrameAlive(uint64_t id) { return LiveControlFrame(id) != nullptr; }

int TControlFrame::Scaled(int pixels) const { return ScaleValue(this, pixels); }

// Can be called again for another root. Observers, the held change and the old widgets go first,
// so nothing meant for the old tree reaches the new one.
void TControlFrame::prepareShow(TDeverirHandle rootContainer)
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  FControlChangeTimer.stop();
  FControlChangePending = false;
  FControlChangeEvent = nullptr;
  delete FRootContainer;
  FRootContainer = nullptr;
  FRootContainer = CreateControl(rootContainer, this);
  FRootContainerHandle = rootContainer;
  // CreateControl gives null for a kind without a widget; the frame then stays empty and
  // subscribes to nothing.
  if (!FRootContainer)
    return;
  CCDeverir->controlBeginUse(FControlService, rootContainer);
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // The page header sits in the frame's own layout above the box, so it stays in place while the
  // box scrolls. The box takes the remaining height through its stretch of 1.
  if (auto* box = qobject_cast<TControlScrollBox*>(FRootContainer))
    layout->addWidget(box->PageHeaderPanel());
  layout->addWidget(FRootContainer, 1);
  FRootContainer->show();
  // Only the root widget exists so far. With both flags set this takes the container branch of
  // RefreshControl: the node is read with its child list, the spare width is handed out and the
  // scroll size reported.
  RefreshControl(FRootContainerHandle, FRootContainer, true, true);
  // Without the program's notification centre (a form shown on its own) the tree is shown as it
  // stands and follows no notices.
  if (!CONotificationCenter)
    return;
  for (const char* name : {"CMControlRefresh", "CMControlFetch", "CMControlScroll", "CMControlHighlight"})
    CONotificationCenter->addObserver(this, this, QStringLiteral("On") + QLatin1StringView(name),
                                      QLatin1StringView(name), rootContainer, nullptr);
  // These five names share one handler, which tells them apart by the end of the name.
  for (const char* name : {"CMControlGridViewAdd", "CMControlGridViewInsert", "CMControlGridViewDelete",
                           "CMControlGridViewMoveUp", "CMControlGridViewMoveDown"})
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnCMControlGridView"), QLatin1StringView(name),
                                      rootContainer, nullptr);
}

// Does nothing under a panel root, which has no scroll bar to move.
void TControlFrame::scrollToDefaultFocusControl()
{
  if (qobject_cast<TControlScrollBox*>(FRootContainer))
    CCDeverir->controlScrollToRootScrollBoxDefaultFocusControl(FControlService, FRootContainerHandle);
}

// The factory -----------------------------------------------------------------------------------

void TControlFrame::HoldControl(TDeverirHandle handle)
{
  if (!FHandleControlMap.contains(handle))
    CCDeverir->controlBeginUse(FControlService, handle);
}

// Gives each widget class a maker with the same signature, so that the table in CreateControl can
// hold them side by side.
template <class T>
QWidget* TControlFrame::MakeControl(TDeverirHandle handle, QWidget* parent)
{
  return new T(*this, handle, parent);
}

template <class T>
QWidget* TControlFrame::MakeTextControl(TDeverirHandle handle, QWidget* parent)
{
  auto* made = new T(*this, handle, parent);
  // Copied once, at creation; EnableTextUndo has to be set before prepareShow to reach the text
  // widgets through here.
  made->EnableUndo = EnableTextUndo;
  return made;
}

QWidget* TControlFrame::MakeRadioButton(TDeverirHandle handle, QWidget* parent)
{
  // A radio button is a check box widget with its last argument true, so LayoutControl places both
  // in the same branch.
  return new TControlCheckBox(*this, handle, parent, true);
}

QWidget* TControlFrame::MakeImage(TDeverirHandle handle, QWidget* parent)
{
  auto* image = new TControlImage(*this, handle, parent);
  image->ImageCaches = &FImageCache;
  // Passes the node's handle on instead of the widget, because the picture may arrive after this
  // widget has been replaced.
  image->OnLoadPicture = [this](TControlImage* shown, const QString& path, int largest) {
    LoadPicture(shown->CCHandle(), path, largest);
  };
  // The starting size. LayoutControl only moves an image and never sizes it.
  image->resize(Scaled(50), Scaled(50));
  return image;
}

QWidget* TControlFrame::MakeColorPicker(TDeverirHandle handle, QWidget* parent)
{
  auto* picker = new TControlColorPicker(*this, handle, parent);
  // Both callbacks are copied here, so they have to be set on the frame before the tree is built.
  picker->OnGetColorSeriesTemplateCount = OnColorPickerGetColorSeriesTemplateCount;
  picker->OnGetColorSeriesValues = OnColorPickerGetColorSeriesValues;
  return picker;
}

QWidget* TControlFrame::CreateControl(TDeverirHandle handle, QWidget* parent)
{
  // A node that already has a widget keeps it, and the parent passed in is not applied.
  if (QWidget* existing = FHandleControlMap.value(handle))
    return existing;
  using TMaker = QWidget* (TControlFrame::*)(TDeverirHandle, QWidget*);
  // Built once and shared by the frames of the program; it holds member pointers and no state of a
  // frame.
  static const QHash<int32_t, TMaker> makers{
      {ControlKindPanel, &TControlFrame::MakeControl<TControlPanel>},
      {ControlKindSection, &TControlFrame::MakeControl<TControlSection>},
      {ControlKindScrollBox, &TControlFrame::MakeControl<TControlScrollBox>},
      {ControlKindSpace, &TControlFrame::MakeControl<TControlSpace>},
      {ControlKindLabel, &TControlFrame::MakeControl<TControlLabel>},
      {ControlKindComboBox, &TControlFrame::MakeTextControl<TControlComboBox>},
      {ControlKindAdvancedComboBox, &TControlFrame::MakeControl<TControlAdvancedComboBox>},
      {ControlKindEdit, &TControlFrame::MakeTextControl<TControlEdit>},
      {ControlKindPasswordEdit, &TControlFrame::MakeControl<TControlPasswordEdit>},
      {ControlKindMemo, &TControlFrame::MakeTextControl<TControlMemo>},
      {ControlKindListBox, &TControlFrame::MakeControl<TControlListBox>},
      {ControlKindSpeedButton, &TControlFrame::MakeControl<TControlSpeedButton>},
      {ControlKindPngSpeedButton, &TControlFrame::MakeControl<TControlPngSpeedButton>},
      {ControlKindButton, &TControlFrame::MakeControl<TControlButton>},
      {ControlKindTextLink, &TControlFrame::MakeControl<TControlTextLink>},
      {ControlKindItemPicker, &TControlFrame::MakeControl<TControlItemPicker>},
      {ControlKindCheckBox, &TControlFrame::MakeControl<TControlCheckBox>},
      {ControlKindRadioButton, &TControlFrame::MakeRadioButton},
      {ControlKindSpinEdit, &TControlFrame::MakeControl<TControlSpinEdit>},
      {ControlKindSlider, &TControlFrame::MakeControl<TControlSlider>},
      {ControlKindImage, &TControlFrame::MakeImage},
      {ControlKindTabularView, &TControlFrame::MakeControl<TControlTabularView>},
      {ControlKindGridView, &TControlFrame::MakeControl<TControlGridView>},
      {ControlKindColorPicker, &TControlFrame::MakeColorPicker},
  };
  // QHash::value gives a null member pointer for a kind that is not in the table.
  const TMaker maker = makers.value(TCMControlBase::KindOf(handle));
  // Kinds this frame has no widget for are not shown; their siblings are.
  if (!maker)
    return nullptr;
  QWidget* made = (this->*maker)(handle, parent);
  // Inputs report their edits through these two callbacks, so edits of different widgets compete
  // for the frame's one held change and go out in the order they were made.
  if (auto* input = dynamic_cast<TControlInputWidget*>(made)) {
    input->ChangeHandler().OnActivate = [this](QWidget* control, std::function<void()> change, uint32_t interval) {
      ActivateControlChange(control, std::move(change), interval);
    };
    input->ChangeHandler().OnDeactivate = [this](QWidget* control) { DeactivateControlChange(control); };
  }
  // From here on a node's notices and its layout can find the widget; a second CreateControl call
  // returns it.
  FHandleControlMap.insert(handle, made);
  return made;
}

// Undoes what CreateControl entered for a widget's node. With the map entry gone, LayoutControl
// skips the node and CreateControl would build a new widget for it.
void TControlFrame::ObjectDestroyed(TDeverirHandle handle)
{
  // A widget that goes gets none of the hints waiting for it.
  std::erase_if(FPendingCreateHintInfos,
                [handle](const TPendingCreateHintInfo& entry) { return entry.HintOwnerHandle == handle; });
  // The timer keeps running while hints of other widgets still wait.
  if (FPendingCreateHintInfos.empty())
    FHintIdleTimer.stop();
  if (FHandleControlMap.remove(handle) > 0 || handle == FRootContainerHandle)
    CCDeverir->controlEndUse(FControlService, handle);
}

// Enters a further node, such as a table's row or cell, under the widget that shows it. Several
// handles can thus lead to one widget, which is why RefreshControl compares the handle with the
// widget's own. A second call for the same node does nothing, so one ReleaseObjectHandle balances
// it.
void TControlFrame::HoldObjectHandle(TDeverirHandle handle, QWidget* control)
{
  if (!handle || FHandleControlMap.contains(handle))
    return;
  CCDeverir->controlBeginUse(FControlService, handle);
  FHandleControlMap.insert(handle, control);
}

void TControlFrame::ReleaseObjectHandle(TDeverirHandle handle)
{
  // The use ends only if an entry was really removed, so releasing twice does not end it twice.
  if (FHandleControlMap.remove(handle) > 0)
    CCDeverir->controlEndUse(FControlService, handle);
}

// Reads a node into its widget again. layoutParent asks for the new size to be taken up around it,
// refreshChildList for the children to be read anew. A null handle or control is ignored.
void TControlFrame::RefreshControl(TDeverirHandle handle, QWidget* control, bool layoutParent, bool refreshChildList)
{
  if (!handle || !control)
    return;
  // A held edit goes out before the widget reads its node again.
  postPendingChanges();
  // A table's row, cell or column header is read again by the table.
  if (auto* table = qobject_cast<TControlTabularView*>(control); table && handle != table->CCHandle()) {
    table->RefreshControl(handle);
    return;
  }
  if (auto* grid = qobject_cast<TControlGridView*>(control); grid && handle != grid->CCHandle()) {
    grid->RefreshControl(handle);
    return;
  }
  TControlWidget* widget = TControlWidget::Of(control);
  if (!widget)
    return;
  const bool container = qobject_cast<TControlPanel*>(control) || qobject_cast<TControlScrollBox*>(control);
  // Painting is held while the container is read and the whole tree gets its spare width, so the
  // places in between do not show. It has to be switched on again before leaving, or the frame
  // would stay frozen.
  if (container && layoutParent) {
    setUpdatesEnabled(false);
    widget->objectToControl(true, refreshChildList);
    LayoutTreeForExtraWidth();
    setUpdatesEnabled(true);
    update();
    UpdateScrollSize();
    return;
  }
  // Taken by plain widgets, and by containers refreshed without layoutParent; the tree-wide width
  // pass is left out.
  widget->objectToControl(layoutParent, refreshChildList);
  if (layoutParent)
    control->update();
  // Containers queue no hint of their own; hints belong to the widgets inside them.
  if (!container)
    QueueTourHint(*widget, control);
}

// Creates nothing yet. It collects the hint's details for appIdleCheck, and leaves quietly when
// there is no hint manager, no callback, no hint id or no details for the id.
void TControlFrame::QueueTourHint(TControlWidget& widget, QWidget* control)
{
  if (!HintPopoverManager || !OnTourHintObtainInfo)
    return;
  QString id;
  {
    // The read access ends with this block, so the callback below runs without it.
    const TCMReadAccess access(widget.Model());
    id = widget.Model().TourHintID();
  }
  if (id.isEmpty())
    return;
  std::unique_ptr<THintPopoverInfo> info = OnTourHintObtainInfo(id);
  if (!info)
    return;
  info->Target = control;
  info->TargetContainer = FRootContainer;
  // The handle is kept beside the widget because ObjectDestroyed drops waiting entries by handle.
  FPendingCreateHintInfos.push_back({std::move(info), control, widget.CCHandle()});
  // Each start replaces the last, so the hints queued by one refresh of many widgets are created
  // in a single pass.
  FHintIdleTimer.start();
}

void TControlFrame::appIdleCheck()
{
  // The list is emptied before the loop. Hints queued while these are being created go to the next
  // pass and do not change the vector being walked.
  std::vector<TPendingCreateHintInfo> pending = std::exchange(FPendingCreateHintInfos, {});
  for (TPendingCreateHintInfo& entry : pending) {
    QWidget* control = entry.HintOwnerControl;
    if (!control || !HintPopoverManager)
      continue;
    if (!HintPopoverManager->TryCreateHint(std::move(entry.HintPopoverInfo), HintOwnerForm(), control, true))
      continue;
    // An input's tool picture shows while the hint is there.
    if (auto* input = qobject_cast<TControlInputWidget*>(control))
      input->SetIsShowingTourHint(true);
    // A click on an input lands on the edit inside it, not on the input itself, so the widgets
    // inside are watched as well. Qt keeps one entry per filter object, so repeating this for the
    // same widget does not double the calls.
    control->installEventFilter(this);
    for (QWidget* inside : control->findChildren<QWidget*>())
      inside->installEventFilter(this);
  }
}

// The nearest TBaseForm above the frame, or the top-level window when the frame stands in no such
// form.
QWidget* TControlFrame::HintOwnerForm() const
{
  for (QWidget* at = parentWidget(); at; at = at->parentWidget())
    if (qobject_cast<TBaseForm*>(at))
      return at;
  return window();
}

void TControlFrame::showHints()
{
  if (HintPopoverManager)
    HintPopoverManager->ShowHintsInOwnerForm(HintOwnerForm());
}

// Closes a widget's hint once the user clicks or focuses it. The event itself is not consumed, so
// the click that closes the hint also works the widget.
bool TControlFrame::eventFilter(QObject* watched, QEvent* event)
{
  const bool used = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn;
  if (used && HintPopoverManager)
    for (auto* at = qobject_cast<QWidget*>(watched); at && at != this; at = at->parentWidget())
      if (HintPopoverManager->CheckHintExistByOwnerControl(at)) {
        HintPopoverManager->CloseHintsByOwnerControl(at, true);
        if (auto* input = qobject_cast<TControlInputWidget*>(at))
          input->SetIsShowingTourHint(false);
        // The walk goes from the inner widget up towards the frame and stops at the first one that
        // owns a hint; hints further out stay.
        break;
      }
  return QWidget::eventFilter(watched, event);
}

// Lays out only the nearest container again. Its children are placed first and the spare width is
// shared out afterwards, since the second step starts from the places of the first. Without a
// container nothing happens.
void TControlFrame::RequestParentLayout(QWidget* control)
{
  QWidget* container = LayingContainer(control);
  if (auto* panel = qobject_cast<TControlPanel*>(container)) {
    panel->layoutChilds(false);
    panel->layoutForExtraWidth();
  } else if (auto* box = qobject_cast<TControlScrollBox*>(container)) {
    box->layoutChilds(false);
    box->layoutForExtraWidth();
    UpdateScrollSize();
  }
}

void TControlFrame::RequestContextPopup(QWidget* control, const QPoint& screenPoint)
{
  (void)control;
  // popup() returns at once, so the caller does not wait for the menu to close.
  if (PopupMenu)
    PopupMenu->popup(screenPoint);
}

// Hands the frame's spare width down from the root. FResizePadding has to be set before, because
// LayoutControl takes it off the extra width.
void TControlFrame::LayoutTreeForExtraWidth()
{
  auto* box = qobject_cast<TControlScrollBox*>(FRootContainer);
  const bool scrolls = box && box->verticalScrollBar()->isVisible();
  // With a scroll bar 16 wide at scale 1 this is max(17, 8 + 16) = 24; without a visible bar it is
  // max(17, 8) = 17.
  FResizePadding =
    std::max(FMinResizePadding, Scaled(8) + (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
  if (box)
    box->layoutForExtraWidth();
  else if (auto* panel = qobject_cast<TControlPanel*>(FRootContainer))
    panel->layoutForExtraWidth();
}

void TControlFrame::UpdateScrollSize()
{
  auto* box = qobject_cast<TControlScrollBox*>(FRootContainer);
  // An unchanged size is not reported, which keeps repeated layouts from calling the owner each
  // time.
  if (!box || box->ScrollSize() == FCurrentScrollSize)
    return;
  // Stored before the callback, so a layout started by the owner in response ends at the
  // comparison above if the size is the same.
  FCurrentScrollSize = box->ScrollSize();
  updateGeometry();
  if (OnScrollSizeChange)
    OnScrollSizeChange(FCurrentScrollSize);
}

// Asks for the height that shows the box's whole content without scrolling. Until a scroll size is
// known, or under a panel root, the layout's own hint stands.
QSize TControlFrame::sizeHint() const
{
  QSize hint = QWidget::sizeHint();
  const auto* box = qobject_cast<const TControlScrollBox*>(FRootContainer);
  if (!box || FCurrentScrollSize.isEmpty())
    return hint;
  // Swaps the box's own hint for its content and frame, and keeps the rest of the layout, such as
  // the page header. With a hint of 300, a box hint of 192, content 500 high and a frame of 1, the
  // result is 300 - 192 + 500 + 2 = 610.
  hint.setHeight(hint.height() - box->sizeHint().height() + FCurrentScrollSize.height() + 2 * box->frameWidth());
  return hint;
}

void TControlFrame::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  setUpdatesEnabled(false);
  // Captions and labels go first because either may lay a container out again; the last pass then
  // spreads the width over the final places. Both still measure with the FResizePadding of the
  // pass before.
  RestackCaptions();
  RefitLabels();
  LayoutTreeForExtraWidth();
  setUpdatesEnabled(true);
}

// Measured from the label's left edge to the padding at the frame's right. At scale 1, a frame 400
// wide with the label at 30 and a padding of 17 leaves 353; a frame 60 wide would leave 13, so the
// floor of 40 applies.
int TControlFrame::LabelRoom(const QWidget* label) const
{
  return std::max(Scaled(40), width() - label->mapTo(this, QPoint(0, 0)).x() - FResizePadding);
}

void TControlFrame::RefitLabels()
{
  for (TControlLabel* label : findChildren<TControlLabel*>()) {
    // isVisibleTo leaves out labels in hidden parts of the tree, yet works before the frame itself
    // is on screen.
    if (!label->isVisibleTo(this) || label->text().isEmpty())
      continue;
    const QSize before = label->size();
    label->SetRoom(LabelRoom(label));
    // A container is laid out again only if new line breaks changed the label's size, which keeps
    // most of a drag cheap.
    if (label->size() != before)
      RequestParentLayout(label);
  }
}

// right is in the coordinates of the control's container and is mapped to the frame first. With a
// frame 400 wide and a padding of 17 the limit is 383: a container at 20 and a right edge of 370
// give 390, so the caption goes above, while 363 just fits.
bool TControlFrame::CaptionGoesAbove(const QWidget* control, int right) const
{
  return StackNarrowCaptions && control->parentWidget()->mapTo(this, QPoint(right, 0)).x() > width() - FResizePadding;
}

// The inputs whose captions may change sides. Colour pickers are left out because LayoutControl
// keeps their caption beside the box at any width.
QList<TControlInputWidget*> TControlFrame::LeftCaptionedInputs() const
{
  QList<TControlInputWidget*> inputs;
  for (TControlInputWidget* input : findChildren<TControlInputWidget*>()) {
    const TLabel* caption = input->DescriptionLabel();
    if (input->isVisibleTo(this) && input->DescriptionPosition() == ControlInputDescriptionPositionLeft &&
        !caption->isHidden() && !caption->text().isEmpty() && !qobject_cast<TControlColorPicker*>(input))
      inputs.append(input);
  }
  return inputs;
}

// Side by side, the box stands at the caption column of its container, after the indent.
int TControlFrame::SideBySideRight(const TControlInputWidget* input) const
{
  // Worked out from the widths and not from where the box is now, so a caption already moved above
  // can be found to fit again. With x 10, a widest caption of 80, a scaled indent of 20 and a box
  // of 200, the edge is 310.
  return input->x() + WidestLeftCaption(input) + Scaled(IndentLevelWidth) + input->Content()->width();
}

// The frame width from which these captions can stay beside their boxes. At exactly this width the
// test in CaptionGoesAbove is not yet met, as it needs the edge to lie past the limit.
int TControlFrame::SideBySideWidth() const
{
  int widest = 0;
  for (const TControlInputWidget* input : LeftCaptionedInputs())
    widest = std::max(widest, input->parentWidget()->mapTo(this, QPoint(SideBySideRight(input), 0)).x());
  return widest + std::max(FResizePadding, FMinResizePadding);
}

void TControlFrame::RestackCaptions()
{
  if (!StackNarrowCaptions)
    return;
  QList<QWidget*> containers;
  for (TControlInputWidget* input : LeftCaptionedInputs()) {
    // Tells the present arrangement from the places LayoutControl gave: side by side the box
    // begins slightly higher than its caption, stacked it begins below it.
    const bool above = input->Content()->y() > input->DescriptionLabel()->y();
    // A container is laid out only when an input in it stands the wrong way, and once per pass,
    // because one layout settles all its inputs.
    if (above != CaptionGoesAbove(input, SideBySideRight(input)) && !containers.contains(input->parentWidget())) {
      containers.append(input->parentWidget());
      RequestParentLayout(input);
    }
  }
}

void TControlFrame::SectionExpandedChanged(QWidget* control, bool expanded)
{
  setUpdatesEnabled(false);
  RequestParentLayout(control);
  LayoutTreeForExtraWidth();
  // Comes after both layouts, since the section's new height decides how far to scroll.
  if (auto* box = qobject_cast<TControlScrollBox*>(FRootContainer); box && expanded)
    box->ensureWidgetVisible(control);
  setUpdatesEnabled(true);
  UpdateScrollSize();
  showHints();
}

void TControlFrame::PageChanged(QWidget* control)
{
  (void)control;
  // The padding follows the visibility of the vertical scroll bar, which can differ from page to
  // page, so the spare width is worked out again.
  LayoutTreeForExtraWidth();
  showHints();
}

// The part of the control's width that lies within the frame. In a frame 400 wide, a control 200
// wide at x 300 gives 100; one that begins past the right edge gives a negative number.
int TControlFrame::ConstraintWidth(QWidget* control)
{
  return std::min(control->width(), width() - control->mapTo(this, QPoint(0, 0)).x());
}

// Placement -------------------------------------------------------------------------------------

// The width an empty edit needs to show its placeholder whole: the text, the edit's inner margins
// and its frame; 0 for any other box.
int TControlFrame::PlaceholderWidth(const QWidget* box)
{
  const auto* edit = qobject_cast<const QLineEdit*>(box);
  if (!edit || edit->placeholderText().isEmpty())
    return 0;
  QStyleOptionFrame option;
  option.initFrom(edit);
  // initFrom fills in only the general fields. The line width has to be set by hand, as the style
  // uses it to find the contents rectangle.
  option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
  const QRect inner = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  const QMargins margins = edit->textMargins();
  // The edit keeps two pixels each side of its text inside the contents rectangle, and the text a
  // character's room before the frame, so that its last letter stands clear of it.
  return edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + edit->width() - inner.width() +
         margins.left() + margins.right() + 2 * 2 + edit->fontMetrics().averageCharWidth();
}

// Places one control of a container at left and top. newLeft and newTop tell where the next one
// starts in a row or a column; they stay untouched when the node has no widget. Most branches only
// raise requireExtraWidth, but the edit sized by its text assigns it, so a caller gathering the
// flag over several controls has to pass a fresh variable each time.
void TControlFrame::LayoutControl(TDeverirHandle handle, TCMControlContainerDirection direction, int left, int top,
                                  int extraWidth, int& newLeft, int& newTop, bool& requireExtraWidth)
{
  QWidget* control = FHandleControlMap.value(handle);
  TControlWidget* widget = TControlWidget::Of(control);
  if (!widget)
    return;
  const int indent = Scaled(IndentLevelWidth) * int(widget->IndentLevel);
  // What is left to share out once the right padding is taken off, and never negative.
  const int spare = std::max(0, extraWidth - FResizePadding);
  // Has a side effect: the Max size also raises requireExtraWidth. With an extra width of 300 and
  // a padding of 17 at scale 1, Max gives 100 + 283 = 383. Sizes not named here keep the current
  // width.
  const auto widthBySize = [&](int current) {
    switch (widget->SizeType) {
    case ControlSizeTypeTiny:
      return Scaled(50);
    case ControlSizeTypeSmall:
      return Scaled(100);
    case ControlSizeTypeNormal:
      return Scaled(200);
    case ControlSizeTypeLarge:
      return Scaled(300);
    case ControlSizeTypeMax:
      requireExtraWidth = true;
      return Scaled(100) + spare;
    default:
      return current;
    }
  };
  // Moves a start between 0 and the section column onto the column, so that the boxes of different
  // rows line up. A start at 0, or already past the column, stays where it is.
  const auto sectionColumn = [&](int x) {
    return ApplySectionWidth && x > 0 && x < Scaled(SectionWidth) ? Scaled(SectionWidth) : x;
  };

  // Sections come through here too, since they are panels; they only add a gap above.
  if (auto* panel = qobject_cast<TControlPanel*>(control)) {
    const bool section = qobject_cast<TControlSection*>(control) != nullptr;
    int width = panel->width();
    if (panel->RequireExtraWidth()) {
      requireExtraWidth = true;
      // Grows with the extra width but not below the natural width. With a fit of 180 and a
      // natural width of 250, an extra 120 gives 300, while an extra 40 gives 220 and so 250.
      width = std::max(extraWidth + panel->FitWidth(), panel->NaturalWidth());
    }
    int x = left + indent;
    if (!section && direction == ControlContainerDirectionHorizontal && panel->IsInputControl())
      x = sectionColumn(x);
    panel->setGeometry(x, top + (section ? Scaled(6) : 0), width, panel->height());
    // The panel's children were placed for the fit width; once it is wider they need their own
    // pass to fill it.
    if (width > panel->FitWidth())
      panel->layoutForExtraWidth();
    newLeft = RightOf(panel->geometry());
    newTop = BottomOf(panel->geometry());
    return;
  }
  if (auto* box = qobject_cast<TControlScrollBox*>(control)) {
    // A scroll box inside the tree gets a fixed size whatever it holds; its content scrolls
    // within.
    box->setGeometry(left + indent, top, Scaled(320), Scaled(240));
    newLeft = RightOf(box->geometry());
    newTop = BottomOf(box->geometry());
    return;
  }
  if (auto* space = qobject_cast<TControlSpace*>(control)) {
    // The level counts single pixels across a row but steps of four down a column: at scale 1,
    // level 3 is 3 wide in a row and 12 high in a column.
    if (direction == ControlContainerDirectionHorizontal) {
      space->setGeometry(left + indent, top, Scaled(1) * int(space->SpaceLevel), Scaled(1));
    } else {
      int width = space->width();
      if (widget->SizeType == ControlSizeTypeMax) {
        requireExtraWidth = true;
        // The full extra width, without the padding taken off as widthBySize does.
        width = extraWidth + Scaled(100);
      } else {
        width = widthBySize(width);
      }
      space->Separator = space->Separator && !ShowSeparatorAsSpaceControl;
      space->setGeometry(left + indent, top, width, Scaled(4) * int(space->SpaceLevel));
    }
    newLeft = RightOf(space->geometry());
    newTop = BottomOf(space->geometry());
    return;
  }
  if (auto* label = qobject_cast<TControlLabel*>(control)) {
    // Moved before it is measured, because LabelRoom counts from the label's left edge.
    label->move(left + indent, top + Scaled(4));
    // The room up to the frame's right edge, as the rows beside it leave it.
    label->SetRoom(LabelRoom(label));
    // A label without text (a message line with nothing to say) takes no room, so that it leaves
    // no blank band above the rows.
    if (label->text().isEmpty()) {
      newLeft = label->x();
      newTop = top;
      return;
    }
    newLeft = label->x() + label->width();
    newTop = BottomOf(label->geometry()) + Scaled(4);
    return;
  }
  if (auto* button = qobject_cast<TControlButton*>(control)) {
    // A button is at least as wide as its caption and room around it; a tiny one just that.
    const int fitted = Scaled(18) + button->CaptionWidth();
    // At scale 1 a caption of 60 needs 78, so a Small button is 100 wide; a caption of 120 needs
    // 138 and wins over 100. A Tiny button with the caption of 60 is 78, not 50.
    const int width = widget->SizeType == ControlSizeTypeTiny ? fitted : std::max(fitted, widthBySize(button->width()));
    button->setGeometry(left + indent, top + Scaled(4), width, Scaled(25));
    newLeft = RightOf(button->geometry());
    newTop = BottomOf(button->geometry()) + Scaled(4);
    return;
  }
  if (auto* speed = qobject_cast<TControlSpeedButton*>(control)) {
    const int32_t type = speed->ImageType();
    QSize size = speed->size();
    // The range tests here and for the picture buttons below cover the values between the two
    // ends, so they depend on the order of the image type constants. Types outside the ranges keep
    // the size they have.
    if (type >= ControlImageTypeAlignVerticalTop && type <= ControlImageTypeAlignHorizonticalRight)
      size = QSize(Scaled(23), Scaled(21));
    else if (type == ControlImageTypeColorSeriesPalettes)
      size = QSize(Scaled(90), Scaled(32));
    else if (type >= ControlImageTypeInteractionHighlight && type <= ControlImageTypeInteractionNone)
      size = QSize(Scaled(23) + (speed->HasArrow() ? Scaled(16) : 0), Scaled(21));
    speed->setGeometry(QRect(QPoint(left + indent, top + Scaled(4)), size));
    newLeft = RightOf(speed->geometry());
    newTop = BottomOf(speed->geometry()) + Scaled(4);
    return;
  }
  if (auto* png = qobject_cast<TControlPngSpeedButton*>(control)) {
    const int32_t type = png->ImageType();
    QSize size = png->size();
    if (type >= ControlImageTypeNew && type <= ControlImageTypeRename)
      size = QSize(Scaled(23), Scaled(21));
    else if (type == ControlImageTypeTextStyle)
      size = QSize(Scaled(23), Scaled(23));
    png->setGeometry(QRect(QPoint(left + indent, top + Scaled(4)), size));
    newLeft = RightOf(png->geometry());
    newTop = BottomOf(png->geometry()) + Scaled(4);
    return;
  }
  if (auto* link = qobject_cast<TControlTextLink*>(control)) {
    link->move(left + indent, top + Scaled(4));
    newLeft = RightOf(link->geometry());
    newTop = BottomOf(link->geometry()) + Scaled(4);
    return;
  }
  if (auto* picker = qobject_cast<TControlItemPicker*>(control)) {
    // The picker arranges its own parts and returns the rectangle it used, which may differ from
    // its geometry.
    const QRect used = picker->Place(left + indent, top + Scaled(4));
    newLeft = RightOf(used);
    newTop = BottomOf(used) + Scaled(4);
    return;
  }
  if (auto* check = qobject_cast<TControlCheckBox*>(control)) {
    // As wide as the style draws the box with its whole caption beside it.
    const QSize size = check->Button()->sizeHint();
    const int width = size.width();
    const int height = size.height();
    // Keeps at least two scaled pixels on the left; a larger indent replaces them and is not added
    // to them.
    const int x = left + std::max(indent, Scaled(2));
    // The first rectangle is empty because the button draws its caption itself.
    check->Place(QRect(), QRect(x, top + Scaled(4), width, height));
    newLeft = x + width;
    newTop = top + Scaled(4) + height + Scaled(4);
    return;
  }
  if (auto* image = qobject_cast<TControlImage*>(control)) {
    image->move(left + indent, top);
    newLeft = RightOf(image->geometry());
    newTop = BottomOf(image->geometry());
    return;
  }
  if (qobject_cast<TControlTabularView*>(control) || qobject_cast<TControlGridView*>(control)) {
    // Only the width follows the size type; the height stays as the view has it.
    control->setGeometry(left + indent, top + Scaled(4), widthBySize(control->width()), control->height());
    newLeft = RightOf(control->geometry());
    newTop = BottomOf(control->geometry()) + Scaled(4);
    return;
  }
  if (auto* list = qobject_cast<TControlListBox*>(control)) {
    list->setGeometry(left + indent, top + Scaled(4), widthBySize(list->width()), list->height());
    newLeft = RightOf(list->geometry());
    newTop = BottomOf(list->geometry()) + Scaled(4);
    return;
  }
  auto* input = qobject_cast<TControlInputWidget*>(control);
  if (!input)
    return;

  QSize content = input->ContentSize();
  const bool colour = qobject_cast<TControlColorPicker*>(control) != nullptr;
  if (auto* memo = qobject_cast<TControlMemo*>(control)) {
    requireExtraWidth = true;
    // A memo takes the spare width whatever its size type says.
    content.setWidth(Scaled(200) + spare);
    static const int Heights[] = {60, 100, 150, 300};
    // The vertical size is used as an index, so Tiny has to be 0 and the four sizes consecutive.
    // The test keeps other values out of the array, and they leave the height unchanged.
    if (memo->VerticalSizeType >= ControlSizeTypeTiny && memo->VerticalSizeType <= ControlSizeTypeLarge)
      content.setHeight(Scaled(Heights[memo->VerticalSizeType]));
  } else if (auto* picker = qobject_cast<TControlColorPicker*>(control)) {
    content = picker->ShapeType() == ControlColorPickerShapeTypeRectangle ? QSize(Scaled(34), Scaled(17)) : QSize(Scaled(21), Scaled(21));
  } else if (qobject_cast<TControlSlider*>(control)) {
    // A slider keeps its size.
  } else if (auto* edit = qobject_cast<TControlEdit*>(control); edit && widget->SizeType == ControlSizeTypeAuto) {
    // As wide as its text, or shortened to the room left beside its shortened text. A read-only
    // one is measured again whenever the pane's width changes, so that a narrowed pane shortens
    // a text it showed whole.
    requireExtraWidth = edit->AutoWidth(spare + edit->CaptionWidth()) || edit->Edit()->isReadOnly();
    // Read after AutoWidth, which has just been given the room for this pass.
    content.setWidth(edit->AutoContentWidth());
    content.setHeight(input->Content()->sizeHint().height());
  } else {
    // A placeholder that needs 135 widens a Small box from 100 to 135 at scale 1, while a Normal
    // one stays at 200.
    content.setWidth(std::max(widthBySize(content.width()), PlaceholderWidth(input->Content())));
    content.setHeight(input->Content()->sizeHint().height());
  }

  TLabel* description = input->DescriptionLabel();
  // Without a caption the box starts at the indent itself and no caption column is applied.
  if (description->isHidden() || description->text().isEmpty()) {
    const QRect placed(QPoint(left + indent, top + Scaled(4)), content);
    input->Place(QRect(), placed);
    newLeft = RightOf(placed);
    newTop = BottomOf(placed) + Scaled(4);
    return;
  }
  const QSize label = description->sizeHint();
  QRect d;
  QRect c;
  switch (input->DescriptionPosition()) {
  case ControlInputDescriptionPositionTop:
    d = QRect(QPoint(left + indent, top + Scaled(2)), label);
    // At scale 1 with top 0 and a caption 16 high, the caption runs from 2 to 18 and the box
    // starts at 22. A box 24 high ends at 46, so the next row starts at 52.
    c = QRect(QPoint(d.x(), BottomOf(d) + Scaled(4)), content);
    newLeft = std::max(RightOf(d), RightOf(c)) + (qobject_cast<TControlSpinEdit*>(control) ? Scaled(4) : 0);
    newTop = BottomOf(c) + Scaled(6);
    break;
  case ControlInputDescriptionPositionBottom:
    c = QRect(QPoint(left + indent, top + Scaled(4)), content);
    // Centres the caption under the box but never left of it. For a box at 10 and 100 wide, a
    // caption of 60 starts at 30; one of 140 would start at -10 and is held at 10.
    d = QRect(QPoint(std::max(c.x(), c.x() + (c.width() - label.width()) / 2), BottomOf(c) + Scaled(4)), label);
    newLeft = std::max(RightOf(d), RightOf(c));
    newTop = BottomOf(d) + Scaled(4);
    break;
  case ControlInputDescriptionPositionRight:
    c = QRect(QPoint(left + indent, top + Scaled(4)), content);
    d = QRect(QPoint(RightOf(c) + Scaled(8), c.y()), label);
    newLeft = RightOf(d);
    newTop = std::max(BottomOf(d), BottomOf(c)) + Scaled(4);
    break;
  default: {
    d = QRect(QPoint(left + indent, top + Scaled(6)), label);
    int x = RightOf(d);
    // With a section width the column is fixed and a caption that is too long pushes only its own
    // box; otherwise the widest caption of the container sets the column for its boxes. A colour
    // picker follows its own caption directly.
    if (!colour)
      x = ApplySectionWidth ? sectionColumn(x) : std::max(x, d.x() + WidestLeftCaption(control));
    c = QRect(QPoint(x + Scaled(IndentLevelWidth), top + Scaled(4)), content);
    // Tried with the side-by-side place first. If that runs past the frame's limit, the caption
    // and the box take the same offsets as in the Top case.
    if (!colour && CaptionGoesAbove(control, RightOf(c))) {
      d.moveTop(top + Scaled(2));
      c.moveTopLeft(QPoint(d.x(), BottomOf(d) + Scaled(4)));
      newLeft = std::max(RightOf(d), RightOf(c));
      newTop = BottomOf(c) + Scaled(6);
      break;
    }
    newLeft = RightOf(c);
    newTop = std::max(BottomOf(d), BottomOf(c)) + Scaled(4);
  }
  }
  // Reached by the captioned cases only; the rectangles are in the container's coordinates.
  input->Place(d, c);
}

// Edit coalescing ---------------------------------------------------------------------------------

void TControlFrame::ActivateControlChange(QWidget* control, std::function<void()> change, uint32_t interval)
{
  // The newly passed change is dropped and the first one stays held, so a change has to read the
  // widget's value when it runs and not carry the value from when it was made.
  if (control == FControlChangeCurrentControl && FControlChangePending) {
    // The same widget: the pause counts from this change; a flush-only change stays held.
    if (interval != ControlChangeIntervalFlush)
      FControlChangeTimer.start();
    return;
  }
  // Another widget's held change goes out first.
  DeactivateControlChange(FControlChangeCurrentControl);
  FControlChangeCurrentControl = control;
  FControlChangePending = true;
  FControlChangeEvent = std::move(change);
  // A flush-only change gets no timer. It waits until its widget deactivates, another widget
  // changes or postPendingChanges is called.
  if (interval != ControlChangeIntervalFlush) {
    // QTimer takes a signed int, so a larger interval is capped instead of turning negative.
    FControlChangeTimer.setInterval(int(std::min<uint32_t>(interval, INT32_MAX)));
    FControlChangeTimer.start();
  }
}

void TControlFrame::DeactivateControlChange(QWidget* control)
{
  // A widget that does not hold the change cannot send another widget's change early.
  if (control && control == FControlChangeCurrentControl)
    ControlChangeTimerElapsed();
}

void TControlFrame::ControlChangeTimerElapsed()
{
  FControlChangeTimer.stop();
  // Moved into a local, so the change can start a new held change without destroying the function
  // that is running.
  const std::function<void()> change = std::move(FControlChangeEvent);
  // A moved-from std::function has no defined content, so it is emptied explicitly.
  FControlChangeEvent = nullptr;
  const bool pending = FControlChangePending;
  const QPointer<QWidget> control = FControlChangeCurrentControl;
  FControlChangeCurrentControl = nullptr;
  FControlChangePending = false;
  // The state is idle before the change runs, whatever it does.
  if (pending && change && control)
    change();
}

// Sends the held change at once, a flush-only one too; with nothing pending no change runs.
void TControlFrame::postPendingChanges() { DeactivateControlChange(FControlChangeCurrentControl); }

// Fetches ---------------------------------------------------------------------------------------

void TControlFrame::Fetch(QWidget* control)
{
  if (auto* table = qobject_cast<TControlTabularView*>(control)) {
    table->FetchControl();
    return;
  }
  auto* combo = qobject_cast<TControlComboBox*>(control);
  auto* advanced = qobject_cast<TControlAdvancedComboBox*>(control);
  auto* list = qobject_cast<TControlListBox*>(control);
  if (combo)
    combo->SetItems({});
  else if (advanced)
    advanced->clearItems();
  else if (list)
    list->AddItemsFetched({});
  else
    return;
  const TDeverirHandle node = TControlWidget::Of(control)->CCHandle();
  // Numbers the fetches of each node from 1, as a missing entry reads as 0. If a second fetch
  // starts before the first ends, the first answer carries 1, meets 2 and is dropped.
  const uint32_t number = FFetchMap.value(node) + 1;
  FFetchMap.insert(node, number);
  const uint32_t formID = ParentFormID;
  const uint64_t frameID = FLivenessID;
  // Applied only while the form and the frame live, the node still has its widget, and no later
  // fetch of the node has started: checked by ids, never by a widget kept from before. Every
  // fetch reads the node inside a use of a service of its own, advanced combo boxes' too.
  StartControlFetch(node, [node, number, formID, frameID](const TStringItems& items) {
    TControlFrame* frame = IsFormIDAlive(formID) ? LiveControlFrame(frameID) : nullptr;
    QWidget* target = frame ? frame->findControl(node) : nullptr;
    if (!target || frame->FetchNumber(node) != number)
      return;
    // A list box takes the texts alone; the combo boxes below also keep the value that goes with
    // each text.
    if (auto* box = qobject_cast<TControlListBox*>(target)) {
      QStringList texts;
      for (const TStringItem& item : items)
        texts.append(item.Text);
      box->AddItemsFetched(texts);
      return;
    }
    QList<QPair<QString, int64_t>> entries;
    for (const TStringItem& item : items)
      entries.append({item.Text, item.Object});
    if (auto* entriesBox = qobject_cast<TControlAdvancedComboBox*>(target)) {
      entriesBox->SetEntries(entries);
      entriesBox->objectToControl(false, false, true);
      entriesBox->update();
      return;
    }
    auto* choices = qobject_cast<TControlComboBox*>(target);
    if (!choices)
      return;
    choices->SetItems(entries);
    // The node is read again now that the choices exist, without a new layout or child list.
    choices->objectToControl(false, false, true);
    choices->update();
  });
}

// A picture file is read on a worker; it reaches the node's image widget only while the form and
// the frame live and the widget still names that file.
void TControlFrame::LoadPicture(TDeverirHandle node, const QString& path, int largest)
{
  const uint32_t formID = ParentFormID;
  const uint64_t frameID = FLivenessID;
  // Holds values and ids only, no pointer to the frame, so it may outlive both the frame and the
  // widget.
  const auto apply = [node, path, formID, frameID](const QImage& picture) {
    TControlFrame* frame = IsFormIDAlive(formID) ? LiveControlFrame(frameID) : nullptr;
    if (auto* target = frame ? qobject_cast<TControlImage*>(frame->findControl(node)) : nullptr)
      target->PictureLoaded(path, picture);
  };
  // Without the thread centre the file is read right here, and the caller waits for it.
  if (!DeverirThreadCenter) {
    apply(TControlImage::ReadPicture(path, largest));
    return;
  }
  DeverirThreadCenter->StartThread([path, largest, apply] {
    // QImage can be used off the main thread, which QPixmap in general cannot, so the picture
    // travels in this form.
    const QImage picture = TControlImage::ReadPicture(path, largest);
    DeverirThreadCenter->Queue([apply, picture] { apply(picture); });
  });
}

// Notifications -----------------------------------------------------------------------------------

void TControlFrame::OnMainThread(std::function<void(TControlFrame& frame)> work)
{
  const uint32_t formID = ParentFormID;
  const uint64_t frameID = FLivenessID;
  DeverirThreadCenter->Queue([formID, frameID, work = std::move(work)] {
    if (!IsFormIDAlive(formID))
      return;
    if (TControlFrame* frame = LiveControlFrame(frameID))
      work(*frame);
  });
}

void TControlFrame::OnCMControlRefresh(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // The node is taken out of the notice now, since the notice's arguments need not last until the
  // work runs.
  OnMainThread([node = NodeOfNotice(ccUserInfo)](TControlFrame& frame) {
    if (QWidget* control = frame.findControl(node))
      frame.RefreshControl(node, control, true, true);
  });
}

void TControlFrame::OnCMControlFetch(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  OnMainThread([node = NodeOfNotice(ccUserInfo)](TControlFrame& frame) {
    // A table fetches for its own node only, not for its rows or cells.
    QWidget* control = frame.findControl(node);
    if (auto* table = qobject_cast<TControlTabularView*>(control); table && table->CCHandle() != node)
      return;
    // A grid fetches for its combo cells.
    if (auto* grid = qobject_cast<TControlGridView*>(control)) {
      // A cell's node leads to the grid through the map, so a handle other than the grid's own
      // stands for a cell.
      if (grid->CCHandle() != node)
        grid->FetchControl(node);
      return;
    }
    // A node without a widget gives null here, which Fetch ignores.
    frame.Fetch(control);
  });
}

// The core library asks a grid view to add, insert, delete or move a row as its buttons do.
void TControlFrame::OnCMControlGridView(void*, const QString& name, TDeverirHandle, void* ccUserInfo, void*)
{
  OnMainThread([node = NodeOfNotice(ccUserInfo), name](TControlFrame& frame) {
    auto* grid = qobject_cast<TControlGridView*>(frame.findControl(node));
    // The nodes of rows and cells lead to the same grid, but only a notice for the grid's own node
    // may change its rows.
    if (!grid || grid->CCHandle() != node)
      return;
    // None of these endings is the end of another, so the order of the tests does not matter.
    if (name.endsWith(QLatin1StringView("Add")))
      grid->Add();
    else if (name.endsWith(QLatin1StringView("Insert")))
      grid->Insert();
    else if (name.endsWith(QLatin1StringView("Delete")))
      grid->Delete();
    else if (name.endsWith(QLatin1StringView("MoveUp")))
      grid->MoveRow(-1);
    else if (name.endsWith(QLatin1StringView("MoveDown")))
      grid->MoveRow(+1);
  });
}

void TControlFrame::OnCMControlScroll(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  OnMainThread([node = NodeOfNotice(ccUserInfo)](TControlFrame& frame) {
    if (QWidget* control = frame.findControl(node))
      frame.scrollToControl(control);
    // Hints are shown even if the node has no widget to scroll to.
    frame.showHints();
  });
}

// Panels show a fading tint; other widgets have no highlight.
void TControlFrame::OnCMControlHighlight(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  OnMainThread([node = NodeOfNotice(ccUserInfo)](TControlFrame& frame) {
    if (auto* panel = qobject_cast<TControlPanel*>(frame.findControl(node)))
      panel->highlight();
  });
}

// Brings a widget into view: its page is chosen, the sections around it unfold, and only then is
// its place measured. Measuring earlier would use places that the unfolding moves.
void TControlFrame::scrollToControl(QWidget* control)
{
  auto* box = qobject_cast<TControlScrollBox*>(FRootContainer);
  if (!box || !control)
    return;
  box->switchPage(box->findPageIndex(control));
  // The sections around the widget unfold, the outermost first.
  QList<TControlSection*> sections;
  // Prepending while climbing leaves the outermost section at the front.
  for (QWidget* at = control->parentWidget(); at && at != box; at = at->parentWidget())
    if (auto* section = qobject_cast<TControlSection*>(at))
      sections.prepend(section);
  for (TControlSection* section : sections)
    section->SetExpanded(true);
  if (auto* section = qobject_cast<TControlSection*>(control))
    section->SetExpanded(true);
  // The widget's top relative to the visible part: at 900 in the content with the bar at 600 it is
  // 300.
  const int y = control->mapTo(box->widget(), QPoint(0, 0)).y() - box->verticalScrollBar()->value();
  const int third = box->viewport()->height() / 3;
  QScrollBar* bar = box->verticalScrollBar();
  // Puts a widget that is too low at one third of the view. With a view 600 high, third is 200, so
  // a top at 300 scrolls on by 100.
  if (y > third)
    bar->setValue(bar->value() + y - third);
  else if (y < third && control->height() < box->viewport()->height())
    bar->setValue(control->height() > 2 * third ? bar->value() + y + control->height() - box->viewport()->height()
                                                : bar->value() - (third - y));
  // The focus goes to the box inside the input, and only if that box accepts focus at all.
  if (auto* input = qobject_cast<TControlInputWidget*>(control);
      input && input->Content()->focusPolicy() != Qt::NoFocus)
    input->Content()->setFocus();
}
