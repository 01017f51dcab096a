#include "engine/VFView.h"

#include "core/DeverirTheme.h"
#include "core/MainThread.h"
#include "engine/LibVF.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <optional>

namespace {

std::atomic<uint64_t> NextWindowToken{1};

int32_t Button(Qt::MouseButton button)
{
  switch (button) {
  case Qt::LeftButton:
    return vfButtonLeft;
  case Qt::RightButton:
    return vfButtonRight;
  case Qt::MiddleButton:
    return vfButtonMiddle;
  default:
    return 0;
  }
}

int32_t Buttons(Qt::MouseButtons buttons)
{
  return (buttons & Qt::LeftButton ? vfButtonLeft : 0) | (buttons & Qt::RightButton ? vfButtonRight : 0) |
         (buttons & Qt::MiddleButton ? vfButtonMiddle : 0);
}

int32_t Modifiers(Qt::KeyboardModifiers modifiers)
{
  return (modifiers & Qt::ShiftModifier ? vfModifierShift : 0) |
         (modifiers & Qt::ControlModifier ? vfModifierCtrl : 0) | (modifiers & Qt::AltModifier ? vfModifierAlt : 0);
}

// Up to capacity - 1 bytes, cut on a UTF-8 character boundary.
void CopyText(char* target, const QString& text)
{
  const QByteArray bytes = text.toUtf8();
  qsizetype length = std::min<qsizetype>(bytes.size(), VF_EVENT_TEXT_CAPACITY - 1);
  while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes.at(length)) & 0xC0) == 0x80)
    --length;
  std::memcpy(target, bytes.constData(), static_cast<size_t>(length));
  target[length] = '\0';
}

bool IsFocusButton(Qt::MouseButton button)
{
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace

uint32_t VFKeyMask()
{
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  const auto bit = [](bool on, TVFKeyMaskBit value) { return on ? static_cast<uint32_t>(value) : 0u; };
  return bit(keys & Qt::ShiftModifier, vfKeyShift) | bit(keys & Qt::ControlModifier, vfKeyCtrl) |
         bit(keys & Qt::AltModifier, vfKeyAlt) | bit(buttons & Qt::LeftButton, vfKeyLeftButton) |
         bit(buttons & Qt::RightButton, vfKeyRightButton) | bit(buttons & Qt::MiddleButton, vfKeyMiddleButton);
}

TVFView::TVFView(QWidget* owner, TVFContext* context)
    : QAbstractScrollArea(owner), TVFControl(context), FWindowToken(NextWindowToken++)
{
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The library paints every pixel of the viewport.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // The bars keep the arrow whatever cursor the library gives the view.
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    bar->setCursor(Qt::ArrowCursor);
  InitializeControl();
  if (owner) {
    owner->installEventFilter(this);
    setGeometry(owner->contentsRect());
  }
}

bool TVFView::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->contentsRect());
  return QAbstractScrollArea::eventFilter(watched, event);
}

TVFView::~TVFView()
{
  FDestroying = true;
  FinalizeControl();
}

void TVFView::SetAllowFocus(bool allowFocus)
{
  FAllowFocus = allowFocus;
  setFocusPolicy(allowFocus ? Qt::StrongFocus : Qt::TabFocus);
}

TDeverirHandle TVFView::CreateControlHandle() { return LibVF::vf_viewCreate(); }

void TVFView::FreeControlHandle() { LibVF::vf_viewFree(FVFControlHandle); }

void TVFView::ZoomIn() { LibVF::vf_viewZoomIn(FVFControlHandle); }

void TVFView::ZoomOut() { LibVF::vf_viewZoomOut(FVFControlHandle); }

void TVFView::ZoomReset() { LibVF::vf_viewZoomReset(FVFControlHandle); }

void TVFView::Zoom(double zoomPercent) { LibVF::vf_viewSetZoomRatio(FVFControlHandle, zoomPercent / 100); }

void TVFView::SetZoomRatio(double zoomRatio) { LibVF::vf_viewSetZoomRatio(FVFControlHandle, zoomRatio); }

double TVFView::GetZoomRatio() const { return LibVF::vf_viewGetZoomRatio(FVFControlHandle); }

void TVFView::BeginExternalDrag() { LibVF::vf_viewBeginExternalDrag(FVFControlHandle); }

void TVFView::EndExternalDrag() { LibVF::vf_viewEndExternalDrag(FVFControlHandle); }

void TVFView::UpdateExternalDrag(const QPoint& pos, bool isDrop)
{
  TVFControlPoint point;
  point.x = pos.x();
  point.y = pos.y();
  LibVF::vf_viewUpdateExternalDrag(FVFControlHandle, &point, isDrop ? 1 : 0);
}

QCursor TVFView::VFCursorToCursor(int32_t cursor)
{
  switch (cursor) {
  case vfCursorDefault:
    return QCursor(Qt::ArrowCursor);
  case vfCursorText:
    return QCursor(Qt::IBeamCursor);
  case vfCursorCross:
    return QCursor(Qt::CrossCursor);
  case vfCursorHand:
    return QCursor(Qt::PointingHandCursor);
  default:
    return OnVFCursorToCursor ? OnVFCursorToCursor(cursor) : QCursor(Qt::ArrowCursor);
  }
}

void TVFView::HandleCallback(int32_t message, uint64_t wParam, int64_t lParam)
{
  if (!IsMainThread() && QueueWidgetNotification(message, wParam, lParam))
    return;
  switch (message) {
  case vfMessageGetControlSize:
  case vfMessageGetDisplaySize: {
    auto* size = reinterpret_cast<TVFControlSize*>(wParam);
    if (!size)
      return;
    const QSize shown = parentWidget() ? ViewportSize() : QSize(0, 0);
    size->width = shown.width();
    size->height = shown.height();
    break;
  }
  case vfMessageNotifyDirtyRect: {
    const auto* rect = reinterpret_cast<const TVFControlRect*>(wParam);
    if (rect)
      viewport()->update(rect->origin.x, rect->origin.y, rect->size.width, rect->size.height);
    else
      viewport()->update();
    break;
  }
  case vfMessageNotifyRepaint:
    viewport()->update();
    UpdateScrollBars();
    break;
  case vfMessageNotifyResetScroller:
    UpdateScrollBars();
    break;
  case vfMessageGetWin32Handle:
    if (parentWidget() && wParam)
      *reinterpret_cast<uint64_t*>(wParam) = FWindowToken;
    break;
  case vfMessageGetKeyMask:
    if (wParam)
      *reinterpret_cast<uint32_t*>(wParam) = VFKeyMask();
    break;
  case vfMessageNotifyCursorChanged:
    setCursor(VFCursorToCursor(static_cast<int32_t>(lParam)));
    break;
  case vfMessageNotifyScaleChanged:
    if (OnZoomRatioChanged)
      OnZoomRatioChanged(this);
    break;
  case vfMessageNotifyRightClickMenu:
    if (OnRightClickMenu && wParam) {
      LibVF::vf_controlSetHasContextMenu(FVFControlHandle, 1);
      QueueRightClick(*reinterpret_cast<const TVFDiagramRightClickParam*>(wParam));
    }
    break;
  case vfMessageNotifyInput:
    if (wParam)
      QueueInput(*reinterpret_cast<const TVFInputRequest*>(wParam));
    break;
  default:
    break;
  }
}

// A notification that changes the widget, reported from a worker thread, is handled on the main
// thread with the view as the receiver (Qt drops it when the view is destroyed first); its rectangle
// is copied, since the library's record lives only for the call. False for every other message.
bool TVFView::QueueWidgetNotification(int32_t message, uint64_t wParam, int64_t lParam)
{
  if (message != vfMessageNotifyDirtyRect && message != vfMessageNotifyRepaint &&
      message != vfMessageNotifyCursorChanged && message != vfMessageNotifyScaleChanged)
    return false;
  const auto* rect = message == vfMessageNotifyDirtyRect ? reinterpret_cast<const TVFControlRect*>(wParam) : nullptr;
  const std::optional<TVFControlRect> copy = rect ? std::optional(*rect) : std::nullopt;
  QMetaObject::invokeMethod(
    this,
    [this, message, copy, lParam] { HandleCallback(message, copy ? reinterpret_cast<uint64_t>(&*copy) : 0, lParam); },
    Qt::QueuedConnection);
  return true;
}

// Queued with the view as the receiver: Qt drops the call when the view is destroyed first.
void TVFView::QueueRightClick(const TVFDiagramRightClickParam& param)
{
  QMetaObject::invokeMethod(
    this,
    [this, param] {
      if (OnRightClickMenu)
        OnRightClickMenu(this, param);
    },
    Qt::QueuedConnection);
}

void TVFView::QueueInput(const TVFInputRequest& source)
{
  TInputRequest request;
  request.InputReceiver = source.inputReceiver;
  request.ClientContext = source.clientContext;
  request.Title = QString::fromUtf8(source.title);
  request.PromptMessage = QString::fromUtf8(source.promptMessage);
  for (int32_t i = 0; i < std::min(source.count, 4); ++i) {
    request.LabelList.append(QString::fromUtf8(source.labels[i]));
    request.DefaultValueList.append(QString::fromUtf8(source.defaultValues[i]));
  }
  request.FocusIndex = source.focusIndex;
  QMetaObject::invokeMethod(
    this, [this, request] { RunInput(request); }, Qt::QueuedConnection);
}

void TVFView::RunInput(const TInputRequest& request)
{
  if (OnInputValue) {
    const auto values = OnInputValue(request.Title, request.PromptMessage, request.LabelList, request.DefaultValueList,
                                     request.FocusIndex);
    if (values)
      ReturnInputValues(request.InputReceiver, request.ClientContext, *values);
    return;
  }
  if (request.LabelList.isEmpty())
    return;
  QPointer<TVFView> alive(this);
  bool ok = false;
  const QString text = QInputDialog::getText(this, request.Title, request.PromptMessage, QLineEdit::Normal,
                                             request.DefaultValueList.value(0), &ok);
  // The box runs its own loop, in which the view may have gone.
  if (!ok || !alive)
    return;
  LibVF::vf_controlReceiveInputValue(FVFControlHandle, request.InputReceiver, text.toUtf8().constData(),
                                     request.ClientContext);
}

void TVFView::ReturnInputValues(void* inputReceiver, void* clientContext, const QStringList& list)
{
  QByteArray values[4];
  for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), 4); ++i)
    values[i] = list.at(i).toUtf8();
  switch (list.size()) {
  case 4:
    LibVF::vf_controlReceiveInputValue4(FVFControlHandle, inputReceiver, values[0].constData(), values[1].constData(),
                                        values[2].constData(), values[3].constData(), clientContext);
    break;
  case 3:
    LibVF::vf_controlReceiveInputValue3(FVFControlHandle, inputReceiver, values[0].constData(), values[1].constData(),
                                        values[2].constData(), clientContext);
    break;
  case 2:
    LibVF::vf_controlReceiveInputValue2(FVFControlHandle, inputReceiver, values[0].constData(), values[1].constData(),
                                        clientContext);
    break;
  case 1:
    LibVF::vf_controlReceiveInputValue(FVFControlHandle, inputReceiver, values[0].constData(), clientContext);
    break;
  default:
    break;
  }
}

// The view's own events: its keys (it has the focus) go to the library.
bool TVFView::event(QEvent* event)
{
  const auto type = event->type();
  if (FDestroying || FVFControlHandle == 0 || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
    return QAbstractScrollArea::event(event);
  if (!ForwardEvent(event))
    return true;
  // The view wants Tab and the arrow keys: left to it, they move no focus.
  if (type == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
      return true;
  }
  return QAbstractScrollArea::event(event);
}

// The viewport's events: painting, its size and the mouse go to the library. Mouse and wheel
// events the library leaves go on as from any widget, to the view's parent.
bool TVFView::viewportEvent(QEvent* event)
{
  const auto type = event->type();
  if (type == QEvent::MouseButtonPress && FAllowFocus && IsFocusButton(static_cast<QMouseEvent*>(event)->button()))
    setFocus(Qt::MouseFocusReason);
  if (FDestroying || FVFControlHandle == 0)
    return QAbstractScrollArea::viewportEvent(event);
  switch (type) {
  case QEvent::Paint:
    ForwardPaint(event);
    return true;
  case QEvent::Resize:
    // While the bars are set up, their own pass tells the library of the new room.
    if (!FUpdatingScrollBars) {
      ForwardEvent(event);
      UpdateScrollBars();
    }
    return QAbstractScrollArea::viewportEvent(event);
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
  case QEvent::Leave:
    return !ForwardEvent(event);
  default:
    return QAbstractScrollArea::viewportEvent(event);
  }
}

void TVFView::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void TVFView::ForwardPaint(QEvent* event)
{
  const QRect dirty = static_cast<QPaintEvent*>(event)->rect();
  TVFEvent record{};
  record.kind = vfEventPaint;
  record.left = dirty.left();
  record.top = dirty.top();
  record.width = dirty.width();
  record.height = dirty.height();
  record.dark = IsDarkTheme();
  record.background = palette().color(QPalette::Base).rgb() & 0xFFFFFF;
  record.foreground = palette().color(QPalette::Text).rgb() & 0xFFFFFF;
  // Around a page, the palette's colour for a workspace behind documents.
  record.surround = palette().color(QPalette::Dark).rgba();
  record.gridLine = palette().color(QPalette::Mid).rgba();
  QPainter painter(viewport());
  record.painter = &painter;
  if (LibVF::vf_controlHandleMessage(FVFControlHandle, FWindowToken, vfEventPaint, reinterpret_cast<uint64_t>(&record),
                                     0) != 0) {
    painter.fillRect(dirty, palette().color(QPalette::Base));
  }
}

void TVFView::SetScrollBarsShown(bool shown)
{
  FScrollBarsShown = shown;
  const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  UpdateScrollBars();
}

// The area less the bars it shows: the viewport's size once laid out, known also while the view
// is hidden, where the area lays its viewport out only when it is shown.
QSize TVFView::ViewportSize() const
{
  const QScrollBar* horizontal = horizontalScrollBar();
  const QScrollBar* vertical = verticalScrollBar();
  return maximumViewportSize() - QSize(vertical->isVisibleTo(this) ? vertical->sizeHint().width() : 0,
                                       horizontal->isVisibleTo(this) ? horizontal->sizeHint().height() : 0);
}

// The library hears of the part it draws into as of a resize: it fits and scrolls to it.
void TVFView::ForwardViewportSize()
{
  TVFEvent record{};
  record.kind = vfEventResize;
  record.width = ViewportSize().width();
  record.height = ViewportSize().height();
  LibVF::vf_controlHandleMessage(FVFControlHandle, FWindowToken, record.kind, reinterpret_cast<uint64_t>(&record), 0);
}

// A diagram larger than the viewport (zoomed in, or a page larger than the view) shows the
// area's scroll bars, their positions where the library scrolled it to.
void TVFView::UpdateScrollBars()
{
  if (!FScrollBarsShown || FUpdatingScrollBars || FDestroying || FVFControlHandle == 0 || !parentWidget())
    return;
  FUpdatingScrollBars = true;
  // Showing or hiding a bar changes the room the diagram has, which may change its size (a page
  // kept fitted): once more with the new room.
  for (int pass = 0; pass < 2; ++pass) {
    TVFControlRect area{};
    LibVF::vf_controlGetDiagramRectInControlSpace(FVFControlHandle, &area);
    const QSize before = ViewportSize();
    SetScrollRanges(QSize(area.size.width, area.size.height));
    horizontalScrollBar()->setValue(-area.origin.x);
    verticalScrollBar()->setValue(-area.origin.y);
    if (ViewportSize() == before)
      break;
    ForwardViewportSize();
  }
  FUpdatingScrollBars = false;
}

// The bars' ranges for a diagram of the content's size: a bar shows when the diagram is wider
// (taller) than the room the other bar leaves.
void TVFView::SetScrollRanges(const QSize& content)
{
  const QSize most = maximumViewportSize();
  const int barWidth = verticalScrollBar()->sizeHint().width();
  const int barHeight = horizontalScrollBar()->sizeHint().height();
  bool horizontal = content.width() > most.width();
  bool vertical = content.height() > most.height();
  vertical = vertical || (horizontal && content.height() > most.height() - barHeight);
  horizontal = horizontal || (vertical && content.width() > most.width() - barWidth);
  const QSize room(most.width() - (vertical ? barWidth : 0), most.height() - (horizontal ? barHeight : 0));
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
  verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
  horizontalScrollBar()->setPageStep(std::max(1, room.width()));
  verticalScrollBar()->setPageStep(std::max(1, room.height()));
  // The area shows and hides its bars later, from its queue: laid out now, the viewport has its
  // new size before the library is told of it.
  QEvent layout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &layout);
}

// A bar moved by the user scrolls the diagram: the library is asked to show the part of the
// diagram (in its own space, the zoom taken out) that lies at the bars' positions.
void TVFView::scrollContentsBy(int, int)
{
  if (FUpdatingScrollBars || FDestroying || FVFControlHandle == 0)
    return;
  const double zoom = std::max(GetZoomRatio(), 0.01);
  const QSize room = ViewportSize();
  TVFControlRect wanted{};
  wanted.origin.x = int32_t(std::lround(horizontalScrollBar()->value() / zoom));
  wanted.origin.y = int32_t(std::lround(verticalScrollBar()->value() / zoom));
  // Rounded up, so that the rectangle's near edge decides where the library scrolls to.
  wanted.size.width = int32_t(std::ceil(room.width() / zoom));
  wanted.size.height = int32_t(std::ceil(room.height() / zoom));
  LibVF::vf_controlScrollToVisible(FVFControlHandle, &wanted);
}

// False when the library consumed the event.
bool TVFView::ForwardEvent(QEvent* event)
{
  TVFEvent record{};
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    record.kind = event->type() == QEvent::MouseButtonPress      ? vfEventMousePress
                  : event->type() == QEvent::MouseButtonRelease  ? vfEventMouseRelease
                  : event->type() == QEvent::MouseButtonDblClick ? vfEventMouseDoubleClick
                                                                 : vfEventMouseMove;
    const QPoint at = mouse->position().toPoint();
    record.x = at.x();
    record.y = at.y();
    record.button = Button(mouse->button());
    record.buttons = Buttons(mouse->buttons());
    record.modifiers = Modifiers(mouse->modifiers());
    break;
  }
  case QEvent::Wheel: {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    record.kind = vfEventWheel;
    const QPoint at = wheel->position().toPoint();
    record.x = at.x();
    record.y = at.y();
    record.buttons = Buttons(wheel->buttons());
    record.modifiers = Modifiers(wheel->modifiers());
    record.wheelDelta = wheel->angleDelta().y();
    break;
  }
  case QEvent::KeyPress:
  case QEvent::KeyRelease: {
    const auto* key = static_cast<QKeyEvent*>(event);
    record.kind = event->type() == QEvent::KeyPress ? vfEventKeyPress : vfEventKeyRelease;
    record.key = key->key();
    record.modifiers = Modifiers(key->modifiers());
    CopyText(record.text, key->text());
    break;
  }
  case QEvent::Resize: {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    record.kind = vfEventResize;
    record.width = size.width();
    record.height = size.height();
    break;
  }
  case QEvent::Leave:
    record.kind = vfEventLeave;
    break;
  default:
    return true;
  }
  return LibVF::vf_controlHandleMessage(FVFControlHandle, FWindowToken, record.kind,
                                        reinterpret_cast<uint64_t>(&record), 0) != 0;
}
