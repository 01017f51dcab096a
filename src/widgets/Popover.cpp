/*
 * Shows a frameless window beside a target widget or toolbar action, with a separate arrow window
 * between them, and keeps both placed while the target moves, scrolls or hides. Popup finds the
 * target's screen rectangle, settles position and fallback, and passes them to ShowAt, which sizes
 * the arrow, has PlacePopoverRects compute both rectangles and shows the windows. Hook chains
 * watch the target, its container and the owning window, and HandleHookedMessage answers their
 * events by running Popup again or hiding. FClosed keeps those events from bringing back a closed
 * popover. The last part starts system moves and resizes from presses on the popover's panels.
 */
#include "widgets/Popover.h"

#include "core/DeverirTheme.h"
#include "forms/ImageLoadFunctions.h"
#include "icons/ImageControl.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

TColor PopoverBackgroundColor() { return ThemeColor(TThemeColor::PopoverBack); }

TColor PopoverBorderColor() { return ThemeColor(TThemeColor::PopoverBorder); }

// The colours are read from the theme once, when the info is constructed.
TPopoverInfo::TPopoverInfo()
    : ArrowColor(PopoverBackgroundColor()), BackgroundColor(PopoverBackgroundColor()), BorderColor(PopoverBorderColor())
{}

void TPopoverInfo::SetTargetInfo(TPopoverPosition APosition, QObject* ATarget, QWidget* ATargetContainer)
{
  Position = APosition;
  Target = ATarget;
  TargetContainer = ATargetContainer;
}

// The arrow points at the target, so its direction is opposite to the popover's side: a popover
// left of the target has an arrow pointing right. Centred and unplaced popovers get none.
TPopoverArrowDirection ArrowDirectionFor(TPopoverPosition position)
{
  switch (position) {
  case popoLeft:
    return poadRight;
  case popoTop:
    return poadBottom;
  case popoRight:
    return poadLeft;
  case popoBottom:
    return poadTop;
  default:
    return poadNone;
  }
}

namespace {

// A rectangle by its edges, right and bottom exclusive, as the placement computes with them.
struct TPopoverEdges {
  int Left, Top, Width, Height;
  // Not the same as QRect::right(), which is one less: with Left 10 and Width 5 this gives 15,
  // QRect gives 14. Mixing the two would shift the placement by a pixel.
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  // Both setters move the rectangle and keep its size.
  void SetRight(int right) { Left = right - Width; }
  void SetBottom(int bottom) { Top = bottom - Height; }
  QRect ToRect() const { return QRect(Left, Top, Width, Height); }
};

TPopoverEdges EdgesOf(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

bool IsHorizontalSide(TPopoverPosition position) { return position == popoLeft || position == popoRight; }

bool IsVerticalSide(TPopoverPosition position) { return position == popoTop || position == popoBottom; }

// Left and top are corrected last, so a popover larger than the work area keeps its top left
// corner in view and runs over at the right or bottom.
void StickToScreenEdge(TPopoverEdges& p, const TPopoverEdges& w)
{
  if (p.Right() > w.Right())
    p.SetRight(w.Right());
  if (p.Bottom() > w.Bottom())
    p.SetBottom(w.Bottom());
  if (p.Left < w.Left)
    p.Left = w.Left;
  if (p.Top < w.Top)
    p.Top = w.Top;
}

// Slides the popover along its side to stay on the screen, never so far that the arrow would
// leave its edge.
void StickToTarget(TPopoverEdges& p, const TPopoverEdges& a, const TPopoverEdges& w, TPopoverPosition position,
                   int reserve)
{
  if (IsHorizontalSide(position)) {
    // The smaller value wins: with the work area starting at 8, the arrow at 2 and no reserve, the
    // popover's top goes to 2 and not to 8, because at 8 the arrow would stick out above it.
    if (p.Top < w.Top)
      p.Top = std::min(w.Top, a.Top - reserve);
    if (p.Bottom() > w.Bottom())
      p.SetBottom(std::max(w.Bottom(), a.Bottom() + reserve));
  } else if (IsVerticalSide(position)) {
    if (p.Left < w.Left)
      p.Left = std::min(w.Left, a.Left - reserve);
    if (p.Right() > w.Right())
      p.SetRight(std::max(w.Right(), a.Right() + reserve));
  }
}

// Tells whether the arrow still joins the popover after a fallback moved it: the arrow, widened by
// the reserve, must lie within the popover's side, and its base must overlap the popover by
// exactly the given pixels.
bool ArrowMeetsPopover(const TPopoverEdges& p, const TPopoverEdges& a, TPopoverPosition position, int overlap,
                       int reserve)
{
  switch (position) {
  case popoLeft:
    return a.Top - reserve >= p.Top && a.Bottom() + reserve <= p.Bottom() && a.Left == p.Right() - overlap;
  case popoRight:
    return a.Top - reserve >= p.Top && a.Bottom() + reserve <= p.Bottom() && a.Right() == p.Left + overlap;
  case popoTop:
    return a.Left - reserve >= p.Left && a.Right() + reserve <= p.Right() && a.Top == p.Bottom() - overlap;
  case popoBottom:
    return a.Left - reserve >= p.Left && a.Right() + reserve <= p.Right() && a.Bottom() == p.Top + overlap;
  default:
    return false;
  }
}

} // namespace

// Pure geometry in screen coordinates: only the sizes of arrow and popover matter for the four
// sides, and their old positions are overwritten. With popoNone both stay where they were, apart
// from what the fallback moves.
TPopoverPlacement PlacePopoverRects(const QRect& target, TPopoverPosition position, const QRect& arrow,
                                    const QRect& popover, TPopoverArrowDirection direction, const QRect& workArea,
                                    TPopoverFallback fallback, int overlap, int cornerReserve)
{
  const TPopoverEdges t = EdgesOf(target);
  TPopoverEdges a = EdgesOf(arrow);
  TPopoverEdges p = EdgesOf(popover);
  switch (position) {
  case popoCenter:
    p.Left = t.Left + (t.Width - p.Width) / 2;
    p.Top = t.Top + (t.Height - p.Height) / 2;
    break;
  case popoLeft:
    a.Left = t.Left - a.Width;
    a.Top = t.Top + (t.Height - a.Height) / 2;
    p.Left = a.Left + overlap - p.Width;
    p.Top = t.Top + (t.Height - p.Height) / 2;
    break;
  case popoTop:
    a.Left = t.Left + (t.Width - a.Width) / 2;
    a.Top = t.Top - a.Height;
    p.Left = t.Left + (t.Width - p.Width) / 2;
    p.Top = a.Top + overlap - p.Height;
    break;
  case popoRight:
    a.Left = t.Right();
    a.Top = t.Top + (t.Height - a.Height) / 2;
    p.Left = a.Right() - overlap;
    p.Top = t.Top + (t.Height - p.Height) / 2;
    break;
  // Example: target at 100,100 sized 80x20, arrow 16x8, popover 200x100, overlap 1. The arrow goes
  // to 132,120 and the popover to 40,127, one pixel over the arrow's lower edge at 128.
  case popoBottom:
    a.Left = t.Left + (t.Width - a.Width) / 2;
    a.Top = t.Bottom();
    p.Left = t.Left + (t.Width - p.Width) / 2;
    p.Top = a.Bottom() - overlap;
    break;
  case popoNone:
    break;
  }

  const TPopoverEdges w = EdgesOf(workArea);
  // The fallback moves only the popover; the arrow stays at the target, which is why the join has
  // to be tested afterwards.
  if (fallback == pofbStickToScreenEdge)
    StickToScreenEdge(p, w);
  else if (fallback == pofbStickToTarget)
    StickToTarget(p, a, w, position, cornerReserve);

  if (direction != poadNone && !ArrowMeetsPopover(p, a, position, overlap, cornerReserve))
    direction = poadNone;
  return {a.ToRect(), p.ToRect(), direction};
}

// ---- Arrow

TPopoverArrow::TPopoverArrow(QWidget* owner)
    : TBaseForm(owner), BackgroundColor(PopoverBackgroundColor()), BorderColor(PopoverBorderColor())
{
  // The arrow is a window of its own because it lies outside the popover's rectangle. It must not
  // take focus or activation, and the translucent background leaves only the painted triangle
  // visible.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
}

// Sizes the arrow window from ArrowSize and Direction, so both must be set first. The long side is
// the base along the popover, the short side the distance from base to tip.
void TPopoverArrow::SetupControls()
{
  const int longSide = GetScaledValue(ArrowSize == poas40 ? 40 : 16);
  const int shortSide = GetScaledValue(ArrowSize == poas40 ? 20 : 8);
  switch (Direction) {
  case poadNone:
    hide();
    return;
  case poadLeft:
  case poadRight:
    resize(shortSide, longSide);
    break;
  case poadTop:
  case poadBottom:
    resize(longSide, shortSide);
    break;
  }
  update();
}

void TPopoverArrow::paintEvent(QPaintEvent*)
{
  if (Direction == poadNone)
    return;
  const qreal l = 0, t = 0, r = width(), b = height();
  QPolygonF points;
  switch (Direction) {
  case poadLeft:
    points << QPointF(r, t) << QPointF(l, b / 2) << QPointF(r, b);
    break;
  case poadTop:
    points << QPointF(l, b) << QPointF(r / 2, t) << QPointF(r, b);
    break;
  case poadRight:
    // Right and bottom arrows are drawn one pixel back, so that the tip falls on the window's last
    // pixel: in a window 8 wide the tip is at x 7, while 8 would already be outside.
    points << QPointF(l - 1, t) << QPointF(r - 1, b / 2) << QPointF(l - 1, b);
    break;
  case poadBottom:
    points << QPointF(l, t - 1) << QPointF(r / 2, b - 1) << QPointF(r, t - 1);
    break;
  case poadNone:
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ColorRefToQColor(BackgroundColor));
  painter.drawPolygon(points);
  // The base that meets the popover stays open.
  painter.setPen(QPen(ColorRefToQColor(BorderColor), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(points);
}

// ---- Hook chains

TWndProcHookChain::TWndProcHookChain(QWidget* control) : QObject(control), FControl(control)
{
  // The chain is a child of the control it filters and goes away with it.
  control->installEventFilter(this);
  ConnectScrollBars();
}

// Scrolling moves the content without a move event for the scroll area itself, so changes of its
// scroll bars are turned into a notice for the listeners.
void TWndProcHookChain::ConnectScrollBars()
{
  auto* scrollArea = qobject_cast<QAbstractScrollArea*>(FControl);
  if (!scrollArea)
    return;
  for (QScrollBar* bar : {scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      TScrollNoticeEvent notice;
      // Called directly and not posted, so the notice reaches only this chain's listeners, and at
      // once.
      eventFilter(FControl, &notice);
    });
}

void TWndProcHookChain::AddListener(const TWndProcHookEvent& listener)
{
  // One entry per listener object: a repeated registration keeps the first handler, which lets
  // popovers hook again on every showing without being called twice for one event.
  for (const TWndProcHookEvent& existing : FListenerList)
    if (existing.Object == listener.Object)
      return;
  FListenerList.append(listener);
  // A listener that goes away leaves the chain with it.
  connect(listener.Object, &QObject::destroyed, this, [this](QObject* gone) { RemoveListener(gone); });
}

void TWndProcHookChain::RemoveListener(QObject* listenerObject)
{
  for (qsizetype i = 0; i < FListenerList.size(); ++i)
    if (FListenerList[i].Object == listenerObject) {
      // Otherwise a listener that is removed and added again would collect one more destroyed
      // connection each time.
      disconnect(listenerObject, &QObject::destroyed, this, nullptr);
      FListenerList.removeAt(i);
      return;
    }
}

bool TWndProcHookChain::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != FControl || FListenerList.isEmpty())
    return false;
  // A handler may add or remove listeners while it runs. The loop therefore goes over a copy, and
  // each entry is looked up in the current list again, so a listener removed by an earlier handler
  // is no longer called.
  const QList<TWndProcHookEvent> listeners = FListenerList;
  for (const TWndProcHookEvent& listener : listeners) {
    const bool live = std::any_of(FListenerList.cbegin(), FListenerList.cend(),
                                  [&](const TWndProcHookEvent& l) { return l.Object == listener.Object; });
    if (live && listener.Handler)
      listener.Handler(FControl, event);
  }
  // The listeners only watch: the control gets each event whatever they did with it.
  return false;
}

void TWndProcHookManager::RegisterHook(QWidget* control, const TWndProcHookEvent& listener)
{
  if (!control)
    return;
  // All listeners of a control share one chain. Its entry is dropped when the control is
  // destroyed, so another widget later created at the same address gets a chain of its own.
  TWndProcHookChain* chain = Chain(control);
  if (!chain) {
    chain = new TWndProcHookChain(control);
    FChainDict.insert(control, chain);
    // The manager lives as long as the program: no context object is needed.
    QObject::connect(control, &QObject::destroyed, [this, control] { FChainDict.remove(control); });
  }
  chain->AddListener(listener);
}

void TWndProcHookManager::UnregisterHook(QWidget* control, QObject* listenerObject)
{
  if (TWndProcHookChain* chain = Chain(control))
    chain->RemoveListener(listenerObject);
}

TWndProcHookChain* TWndProcHookManager::Chain(QWidget* control) const { return FChainDict.value(control); }

TWndProcHookManager& WndProcHookManager()
{
  static TWndProcHookManager manager;
  return manager;
}

// ---- Popover

TPopover::TPopover(QWidget* owner) : TBaseForm(owner), FPopupParent(owner ? owner->window() : nullptr)
{
  // By default the popover neither takes the focus nor activates when shown, so the user goes on
  // working in the owner window; SetWantFocus turns this round.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The arrow is owned by the popover and is deleted with it.
  FArrow = new TPopoverArrow(this);
  FArrow->hide();
}

TPopover::~TPopover()
{
  // The handlers in the hook chains hold this object, so they are taken out before it is gone.
  UnhookTarget();
  UnhookPopupParent();
  UnhookMoveResize(nullptr);
}

void TPopover::SetPopupParent(QWidget* popupParent) { FPopupParent = popupParent; }

void TPopover::SetFreeOnClose(bool value)
{
  FFreeOnClose = value;
  setAttribute(Qt::WA_DeleteOnClose, value);
}

// Choose this before showing: changing a window flag makes Qt hide a visible window. It also
// decides whether the popover stays when the owner window is deactivated.
void TPopover::SetWantFocus(bool value)
{
  FWantFocus = value;
  setWindowFlag(Qt::WindowDoesNotAcceptFocus, !value);
  setAttribute(Qt::WA_ShowWithoutActivating, !value);
}

// Call this once the popover's panels exist and moving and resizing have been chosen, because
// HookMoveResize walks the present children and does nothing when neither is wanted. Closing
// removes these hooks, so it is needed again before a closed popover is reused.
void TPopover::PrepareShow()
{
  ApplyBorderColor();
  HookTarget();
  HookPopupParent();
  HookMoveResize(this);
}

void TPopover::Popup()
{
  FClosed = false;
  // While a delayed popup is pending, the timer does the showing; this holds back calls from the
  // events that arrive in the meantime.
  if (tiDelay && tiDelay->isActive())
    return;
  if (!MayShow()) {
    HideIfVisible();
    return;
  }
  TPopoverInfo* info = GetPopoverInfo();
  QRect rect = GetTargetScreenRect();
  TPopoverPosition position = info ? info->Position : popoNone;
  TPopoverPopupAction action = popaShow;
  // The handler can replace the action and so hide or close instead of show. It runs even when the
  // target was not found, with an empty rectangle, and info may be null.
  if (OnPopup)
    OnPopup(this, info, rect, position, action);
  if (action == popaHide) {
    HideIfVisible();
    return;
  }
  if (action == popaClose) {
    close();
    return;
  }
  // An empty rectangle means that the target is out of view, and the info says what happens then.
  // Fallbacks not listed go on to ShowAt with the empty rectangle.
  if (rect.isEmpty() && info) {
    switch (info->FallbackIfTargetOutOfView) {
    case pofbShowFormCenter:
      if (!FPopupParent) {
        close();
        return;
      }
      rect = QRect(FPopupParent->mapToGlobal(QPoint(0, 0)), FPopupParent->size());
      // Centred on the popup parent, the popover has no target to point at, and popoCenter gives
      // it no arrow.
      position = popoCenter;
      break;
    case pofbHide:
      HideIfVisible();
      return;
    case pofbClose:
      close();
      return;
    default:
      break;
    }
  }
  ShowAt(rect, position);
}

// The first call sets the waiting time; further calls while the timer runs neither restart nor
// change it.
void TPopover::PopupWithDelay(unsigned AMilliseconds)
{
  if (!tiDelay) {
    tiDelay = new QTimer(this);
    tiDelay->setInterval(int(AMilliseconds));
    connect(tiDelay, &QTimer::timeout, this, &TPopover::tiDelayTimer);
  }
  if (!tiDelay->isActive()) {
    FClosed = false;
    tiDelay->start();
  }
}

void TPopover::tiDelayTimer()
{
  tiDelay->stop();
  // We are inside the timer's own signal, so it may not be deleted directly. Clearing the pointer
  // lets the next delayed popup create a timer with its own interval.
  tiDelay->deleteLater();
  tiDelay = nullptr;
  // A close during the wait cancels the popup.
  if (!FClosed)
    Popup();
}

bool TPopover::IsPopoverWindow(const QWidget* window)
{
  return qobject_cast<const TPopover*>(window) || qobject_cast<const TPopoverArrow*>(window);
}

// Without a popup parent nothing stands in the way. Otherwise its window must be visible, not
// minimised, and active, or a popover must be active in its place. When another application is in
// front the active window is null, which the cast in IsPopoverWindow turns into false.
bool TPopover::MayShow() const
{
  if (!FPopupParent)
    return true;
  QWidget* top = FPopupParent->window();
  if (!FPopupParent->isVisible() || !top->isVisible() || top->isMinimized())
    return false;
  QWidget* active = QApplication::activeWindow();
  return active == top || IsPopoverWindow(active);
}

namespace {

QRect GlobalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// The client area of a container: a scrolling one shows its content through its viewport.
QRect GlobalClientRect(const QWidget* container)
{
  if (auto* scrollArea = qobject_cast<const QAbstractScrollArea*>(container))
    return GlobalRect(scrollArea->viewport());
  return GlobalRect(container);
}

QTabWidget* TabWidgetOfPage(QWidget* page)
{
  // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
  // grandparent, not its parent.
  auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// The rectangle of the action's button on its toolbar. An action that no longer fits is hidden
// behind the toolbar's extension button, and the popover then points at that one.
QRect ActionTargetRect(QAction* action, QWidget* container)
{
  auto* bar = qobject_cast<QToolBar*>(container);
  if (!bar)
    return {};
  QWidget* control = bar->widgetForAction(action);
  if (!control || !control->isVisible())
    control = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  if (!control || !control->isVisible() || !bar->rect().contains(control->geometry()))
    return {};
  return GlobalRect(control);
}

QRect ControlTargetRect(QWidget* control, QWidget* container)
{
  // A tab page as target means its tab: the popover points at the tab, which is visible even when
  // another page is in front. A tab scrolled out of the tab bar counts as out of view.
  if (QTabWidget* tabs = TabWidgetOfPage(control)) {
    if (!tabs->isVisible())
      return GlobalRect(control);
    const QRect tab = tabs->tabBar()->tabRect(tabs->indexOf(control));
    if (!tabs->tabBar()->rect().contains(tab))
      return {};
    return QRect(tabs->tabBar()->mapToGlobal(tab.topLeft()), tab.size());
  }
  if (!control->isVisible())
    return {};
  const QRect rect = GlobalRect(control);
  // The control must lie wholly in the container's visible part: one scrolled half out already
  // gives an empty rectangle and so leads to the fallback.
  if (container && !GlobalClientRect(container).contains(rect))
    return {};
  return rect;
}

} // namespace

// The target's rectangle in screen coordinates, or an empty one when there is no target or it is
// not wholly visible inside the owner window. Popup chooses its fallback by that emptiness.
QRect TPopover::GetTargetScreenRect()
{
  TPopoverInfo* info = GetPopoverInfo();
  if (!info || !info->Target)
    return {};
  QRect rect;
  if (auto* action = qobject_cast<QAction*>(info->Target.data()))
    rect = ActionTargetRect(action, info->TargetContainer);
  else if (auto* control = qobject_cast<QWidget*>(info->Target.data())) {
    rect = ControlTargetRect(control, info->TargetContainer);
    // TargetArea is in the control's coordinates and is cut to the control: an area at 10,10 sized
    // 200x20 in a control of 100x50 leaves 90x20.
    if (!rect.isEmpty() && !info->TargetArea.isEmpty())
      rect &= QRect(control->mapToGlobal(info->TargetArea.topLeft()), info->TargetArea.size());
  }
  if (QWidget* top = GetPopupTopForm(); !rect.isEmpty() && top && !GlobalRect(top).contains(rect))
    return {};
  return rect;
}

// An image index goes before a resource name. With neither, the image is hidden, unbound and
// emptied, so no earlier icon remains; the result tells the caller whether there is one.
bool TPopover::LoadIcon(TImage* image, int imageIndex, const QString& resourceName)
{
  const bool hasIcon = imageIndex >= 0 || !resourceName.isEmpty();
  image->setVisible(hasIcon);
  if (imageIndex >= 0) {
    LoadImageFromImageList(il16x16, this, image, imageIndex, true);
  } else if (hasIcon) {
    LoadImageFromResourceName(this, image, resourceName, false, true);
  } else {
    UnbindImageFromControl(this, image);
    image->ClearPicture();
  }
  return hasIcon;
}

void TPopover::LoadCloseGlyph(TImage* image)
{
  constexpr int SearchCloseImageIndex = 711;
  // An image that already has its picture is left alone, so repeated calls are cheap.
  if (!image->Picture().isNull())
    return;
  image->resize(GetScaledValue(16), GetScaledValue(16));
  LoadImageFromImageList(il16x16, this, image, SearchCloseImageIndex, true);
}

QWidget* TPopover::GetPopupTopForm() const { return FPopupParent ? FPopupParent->window() : nullptr; }

void TPopover::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  ApplyBorderColor();
}

void TPopover::ApplyBorderColor()
{
  TPopoverInfo* info = GetPopoverInfo();
  SetPanelColor(this, info ? info->BorderColor : PopoverBorderColor());
  // The border is the popover's own surface: the one pixel margin keeps laid out content off the
  // rim, which shows in the border colour.
  setContentsMargins(1, 1, 1, 1);
}

// Prepares colours, direction and size of the arrow. It runs before PlacePopover, which computes
// with the arrow's size and direction.
void TPopover::SetupArrow(TPopoverPosition position)
{
  TPopoverInfo* info = GetPopoverInfo();
  if (!info) {
    FArrow->Direction = poadNone;
    FArrow->hide();
    return;
  }
  FArrow->ArrowSize = info->ArrowSize;
  // clNone as arrow colour means the same colour as the popover's background.
  FArrow->BackgroundColor = info->ArrowColor == clNone ? info->BackgroundColor : info->ArrowColor;
  FArrow->BorderColor = info->BorderColor;
  FArrow->Direction = ArrowDirectionFor(position);
  FArrow->SetupControls();
}

void TPopover::PlacePopover(const QRect& targetScreenRect, TPopoverPosition position)
{
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int margin = GetScaledValue(8);
  // The popover belongs to its window: it stays inside it, so nothing of it or of its arrow is cut
  // off by the window's edge or lies over another application.
  QRect work = screen->availableGeometry();
  if (const QWidget* top = GetPopupTopForm(); top && top->isVisible())
    work &= GlobalRect(top);
  // Keeps a distance to the edges: at a scale of 1, a window at 100,100 sized 800x600 that lies
  // wholly on the screen leaves a work area at 108,108 sized 784x584.
  work.adjust(margin, margin, -margin, -margin);
  TPopoverInfo* info = GetPopoverInfo();
  // The overlap of 1 lays the arrow's open base over the popover's one pixel border, so the two
  // look like one shape. With a reserve of 0 the arrow may reach right up to the popover's corner.
  const TPopoverPlacement placement =
    PlacePopoverRects(targetScreenRect, position, FArrow->geometry(), geometry(), FArrow->Direction, work,
                      info ? info->FallbackIfPopoverOutOfScreen : pofbNone, 1, 0);
  // Placement may have dropped the direction because a fallback moved the popover away from the
  // arrow; ShowAt reads it to decide whether the arrow is shown.
  FArrow->Direction = placement.Direction;
  if (placement.Direction == poadNone)
    FArrow->hide();
  FArrow->setGeometry(placement.Arrow);
  setGeometry(placement.Popover);
}

// Both windows are placed before they are shown, so they don't appear at an old position first.
// When the popover is already visible this only moves it, which is how it follows its target.
void TPopover::ShowAt(const QRect& targetScreenRect, TPopoverPosition position)
{
  setContentsMargins(1, 1, 1, 1);
  HookTarget();
  HookPopupParent();
  SetupArrow(position);
  PlacePopover(targetScreenRect, position);
  if (!isVisible())
    show();
  if (FArrow->Direction != poadNone && !FArrow->isVisible())
    FArrow->show();
  RaiseWithArrow();
  if (FArrow->isVisible())
    FArrow->update();
}

// The arrow has to be raised after the popover, or the popover's border would cover the arrow's
// base.
void TPopover::RaiseWithArrow()
{
  raise();
  if (FArrow->isVisible())
    FArrow->raise();
}

void TPopover::HideIfVisible()
{
  if (isVisible())
    hide();
}

// Runs the whole of Popup again and not just the placement, so an event from the target can also
// end in hiding when the target has gone out of view.
void TPopover::Reshow()
{
  if (!FClosed)
    Popup();
}

// Moves one hook from the widget it was on to the wanted one; null only removes it. Calling it
// again with the same widget changes nothing, as the chain ignores a listener it already has.
void TPopover::Rehook(QPointer<QWidget>& hooked, QWidget* wanted)
{
  if (hooked && hooked != wanted)
    WndProcHookManager().UnregisterHook(hooked, this);
  hooked = wanted;
  if (wanted)
    WndProcHookManager().RegisterHook(
      wanted, {this, [this](QWidget* sender, QEvent* event) { HandleHookedMessage(sender, event); }});
}

void TPopover::HookTarget()
{
  TPopoverInfo* info = GetPopoverInfo();
  if (!info) {
    UnhookTarget();
    return;
  }
  // A toolbar action is no widget, so the cast gives null and only its container, the toolbar, is
  // watched.
  Rehook(FHookedControl, qobject_cast<QWidget*>(info->Target.data()));
  Rehook(FHookedContainer, info->TargetContainer);
}

void TPopover::UnhookTarget()
{
  Rehook(FHookedControl, nullptr);
  Rehook(FHookedContainer, nullptr);
}

void TPopover::HookPopupParent()
{
  // The parent and its top window are watched separately, since moving or minimising the window
  // sends the parent no such event. They may be the same widget.
  Rehook(FHookedPopupParent, FPopupParent);
  Rehook(FHookedPopupTopForm, GetPopupTopForm());
}

void TPopover::UnhookPopupParent()
{
  Rehook(FHookedPopupParent, nullptr);
  Rehook(FHookedPopupTopForm, nullptr);
}

void TPopover::HandleHookedMessage(QWidget* sender, QEvent* event)
{
  // The scroll notice is one of our own event types, outside Qt's enumeration.
  switch (static_cast<int>(event->type())) {
  case QEvent::WindowStateChange:
    if (sender->isMinimized()) {
      FMinimized = true;
      HideIfVisible();
    } else if (FMinimized) {
      // Only a return from the minimised state shows the popover again, not every state change.
      // The delay lets the window finish restoring; until the timer fires, Popup ignores the move,
      // resize and activation events that come with it.
      FMinimized = false;
      if (!FClosed)
        PopupWithDelay(200);
    }
    break;
  case QEvent::WindowDeactivate:
    // Activation that moves to a popover (some platforms activate every window they show) keeps
    // the owner's popovers.
    if (!FWantFocus && !IsPopoverWindow(QApplication::activeWindow()))
      HideIfVisible();
    break;
  case QEvent::WindowActivate:
  case QEvent::Show:
  case QEvent::Move:
  case QEvent::Resize:
  case TScrollNoticeEvent::ScrollNoticeType:
    Reshow();
    break;
  case QEvent::Hide:
    HideIfVisible();
    break;
  case QEvent::ZOrderChange:
    if (isVisible()) {
      QWidget* active = QApplication::activeWindow();
      // The pair is raised only while one of our own windows is active, so that it does not climb
      // above a window the user has put in front.
      if (active == this || active == FPopupParent || active == FHookedPopupTopForm)
        RaiseWithArrow();
    }
    break;
  default:
    break;
  }
}

void TPopover::closeEvent(QCloseEvent* event)
{
  TBaseForm::closeEvent(event);
  // The base class may refuse the close; the hooks and the arrow then stay as they are.
  if (!event->isAccepted())
    return;
  FArrow->close();
  // From here on Reshow and a pending delay do nothing until Popup or PopupWithDelay is called
  // anew.
  FClosed = true;
  UnhookTarget();
  UnhookPopupParent();
  UnhookMoveResize(nullptr);
  // Sent last, when the arrow is closed and the hooks are gone, so a receiver finds the popover
  // fully closed.
  emit PopoverClosed(this);
}

void TPopover::hideEvent(QHideEvent* event)
{
  // The arrow is a separate window and is hidden here, so every way of hiding the popover takes it
  // along.
  FArrow->hide();
  TBaseForm::hideEvent(event);
}

bool TPopover::event(QEvent* event)
{
  // Activation can bring the popover in front of its arrow, so the order is restored.
  if (event->type() == QEvent::WindowActivate)
    RaiseWithArrow();
  return TBaseForm::event(event);
}

// ---- Drag and resize through the popover's panels

bool TPopover::CanHookControl(QWidget* control) const
{
  if (qobject_cast<const QAbstractItemView*>(control) || qobject_cast<const QScrollArea*>(control) ||
      qobject_cast<const TBaseForm*>(control))
    return true;
  // Plain panels; labels, buttons and edits keep their clicks.
  const QMetaObject* kind = control->metaObject();
  // The meta objects are compared for the exact class: a qobject_cast to QWidget or QFrame would
  // also accept buttons and labels, since QLabel derives from QFrame.
  return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
         qobject_cast<const TPanel*>(control) || qobject_cast<const QStackedWidget*>(control);
}

// Goes down the tree of children and installs the filter on every control that may start a drag.
// It stops at the first control that may not, so children of a button or label are not reached.
void TPopover::HookMoveResize(QWidget* control)
{
  if (!(FWantMove || FWantResize) || !control || !CanHookControl(control))
    return;
  // The popover itself needs no filter, as its own presses arrive in mousePressEvent. The list
  // check keeps a second call from adding a control twice.
  if (control != this && !FMoveResizeHooked.contains(control)) {
    control->installEventFilter(this);
    FMoveResizeHooked.append(control);
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
      // In an item view the viewport receives the mouse presses, not the view.
      view->viewport()->installEventFilter(this);
      FMoveResizeHooked.append(view->viewport());
    }
  }
  for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow())
      HookMoveResize(child);
}

// Removes the hooks of a control and everything below it, or all of them for null. Entries whose
// widget has been deleted are dropped in either case.
void TPopover::UnhookMoveResize(QWidget* control)
{
  // Backwards, so that removing an entry does not shift those still to be visited.
  for (qsizetype i = FMoveResizeHooked.size() - 1; i >= 0; --i) {
    QWidget* hooked = FMoveResizeHooked[i];
    if (control && hooked && hooked != control && !control->isAncestorOf(hooked))
      continue;
    if (hooked)
      hooked->removeEventFilter(this);
    FMoveResizeHooked.removeAt(i);
  }
}

TPopoverDragHit TPopover::EdgeHit(const QPoint& globalPos) const
{
  TPopoverDragHit hit;
  const QPoint pos = mapFromGlobal(globalPos);
  if (FWantResize) {
    // The edges combine at the corners: in a popover 300 wide at a scale of 1, a press at 295,3 is
    // beyond 292 and above 8, so it resizes right and top together.
    const int edge = GetScaledValue(8);
    if (pos.x() < edge)
      hit.ResizeEdges |= Qt::LeftEdge;
    if (pos.x() > width() - edge)
      hit.ResizeEdges |= Qt::RightEdge;
    if (pos.y() < edge)
      hit.ResizeEdges |= Qt::TopEdge;
    if (pos.y() > height() - edge)
      hit.ResizeEdges |= Qt::BottomEdge;
  }
  // The edge goes before moving: a press moves the popover only when it is on no resize edge.
  hit.Move = FWantMove && hit.ResizeEdges == Qt::Edges();
  return hit;
}

TPopoverDragHit TPopover::DragHitAt(QWidget* control, const QPoint& pos) const
{
  if (!FMoveResizeHooked.contains(control) || !control->rect().contains(pos))
    return {};
  // A child that did not take the press (a label, an icon) keeps it from starting a drag.
  if (control->childAt(pos))
    return {};
  TPopoverDragHit hit = EdgeHit(control->mapToGlobal(pos));
  // In a list or tree only the empty area moves the popover.
  auto* view = qobject_cast<QAbstractItemView*>(control->parentWidget());
  if (view && view->viewport() == control && view->indexAt(pos).isValid())
    hit.Move = false;
  return hit;
}

// Leaves the drag to the window system. False means there is no native window yet or the platform
// declined, and the press is then handled as an ordinary one.
bool TPopover::StartDrag(const TPopoverDragHit& hit)
{
  QWindow* window = windowHandle();
  if (!window)
    return false;
  return hit.Move ? window->startSystemMove() : window->startSystemResize(hit.ResizeEdges);
}

bool TPopover::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* control = qobject_cast<QWidget*>(watched);
    if (control && mouse->button() == Qt::LeftButton && FMoveResizeHooked.contains(control)) {
      const TPopoverDragHit hit = DragHitAt(control, mouse->position().toPoint());
      if (hit.IsDrag() && StartDrag(hit))
        return true;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}

// Handles presses on the popover's own surface, which HookMoveResize leaves out of its filter.
void TPopover::mousePressEvent(QMouseEvent* event)
{
  const TPopoverDragHit hit = EdgeHit(event->globalPosition().toPoint());
  if (event->button() == Qt::LeftButton && hit.IsDrag() && StartDrag(hit))
    return;
  TBaseForm::mousePressEvent(event);
}
