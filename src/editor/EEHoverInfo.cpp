/*
 * Runs the hover window itself and answers the panel events that the host did not handle. The
 * window polls the mouse with a timer from its construction on and hides when the mouse is outside
 * a zone around it, unless a panel's menu is open. HandleEvents maps an object handle to a kind,
 * the kind to the configured main action, and the action to a caption. DDL is fetched on a worker
 * thread and handed back through the main thread. Data passed with an event belongs to the caller
 * and may be gone once HandleEvents returns, so whatever runs later works on copies.
 */
#include "editor/EEHoverInfo.h"
#include "editor/CodeInsightOptions.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "editor/EEAutoCompleteMemo.h"
#include "engine/CCDeverir.h"
#include "model/GroupObjectLists.h"
#include "model/ObjectKinds.h"
#include "theme/ThemePalette.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int HoverMouseTimerMs = 20;
constexpr int HoverWorkAreaMargin = 8;

// Falls back to the primary screen when the widget has none. With no screen at all the result is
// an empty rectangle, on which KeepInWorkArea leaves the window where it is.
QRect HoverWorkAreaNear(const QWidget* widget)
{
  QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The option that names an object kind's main action; nothing for kinds without one.
std::optional<TCodeInsightAction> HoverMainAction(THoverObjectKind kind)
{
  switch (kind) {
  case THoverObjectKind::Schema:
    return DeverirOptions.CodeInsightSchemaAction;
  case THoverObjectKind::Table:
  case THoverObjectKind::View:
  case THoverObjectKind::MaterializedView:
    return DeverirOptions.CodeInsightTableAction;
  case THoverObjectKind::TableField:
    return DeverirOptions.CodeInsightFieldAction;
  default:
    return std::nullopt;
  }
}

// The action menu's "Options" item, which opens the code-insight options.
constexpr int OptionsMenuTag = 99;

void ShowObjectActionNotAvailable(QWidget* editor)
{
  QToolTip::showText(QCursor::pos(), ObjectActionNotAvailableText(), editor);
}

// What acting on an object does when the host left it alone: the designers and the navigation
// pane live with the forms that host the editor, so here the user hears that it is not available.
void PerformMainObjectAction(QWidget* editor, TCodeInsightAction, const TEEEventObjectActionMenu&)
{
  ShowObjectActionNotAvailable(editor);
}

// The function-local static is built on first use, so a presenter can be set at any point of
// start-up without depending on the order in which globals are constructed.
std::function<void(QWidget*)>& CodeInsightOptionsPresenter()
{
  static std::function<void(QWidget*)> presenter;
  return presenter;
}

} // namespace

void SetCodeInsightOptionsPresenter(std::function<void(QWidget*)> presenter)
{
  CodeInsightOptionsPresenter() = std::move(presenter);
}

void ShowCodeInsightOptions(TEEAutoCompleteMemo* editor)
{
  if (!editor || !CodeInsightOptionsPresenter())
    return;
  editor->HideHoveredInfoPanel();
  CodeInsightOptionsPresenter()(editor->window());
}

QString ObjectActionNotAvailableText() { return Translate(u"Opening this object is not available."_s); }

// Handle 0 stands for "no object" and is answered without asking the model. Kinds not listed here
// also become Other, which has no action name and no main action.
THoverObjectKind HoverObjectKindOf(TDeverirHandle object)
{
  if (!object)
    return THoverObjectKind::Other;
  switch (GetObjectKindOfHandle(object)) {
  case otSchema:
    return THoverObjectKind::Schema;
  case otTable:
    return THoverObjectKind::Table;
  case otView:
    return THoverObjectKind::View;
  case otMaterializedView:
    return THoverObjectKind::MaterializedView;
  case otTableField:
    return THoverObjectKind::TableField;
  default:
    return THoverObjectKind::Other;
  }
}

// An empty result means that the action does not exist for that kind, and MakeObjectActionMenu
// leaves such entries out. A table field shares the table's captions: ciDesign on a field gives
// "Design Table" and ciView gives "Open Table".
QString HoverActionName(THoverObjectKind kind, TCodeInsightAction action)
{
  using K = THoverObjectKind;
  if (kind == K::Other)
    return {};
  switch (action) {
  case ciDesign:
    switch (kind) {
    case K::Schema:
      return TEEHoverInfoMainPanel::tr("Edit Schema");
    case K::View:
      return TEEHoverInfoMainPanel::tr("Design View");
    case K::MaterializedView:
      return TEEHoverInfoMainPanel::tr("Design Materialized View");
    default:
      return TEEHoverInfoMainPanel::tr("Design Table");
    }
  case ciView:
    switch (kind) {
    case K::Schema:
      return {};
    case K::View:
      return TEEHoverInfoMainPanel::tr("Open View");
    case K::MaterializedView:
      return TEEHoverInfoMainPanel::tr("Open Materialized View");
    default:
      return TEEHoverInfoMainPanel::tr("Open Table");
    }
  case ciReveal:
    return TEEHoverInfoMainPanel::tr("Reveal in Navigation Pane");
  case ciJump:
    return kind == K::TableField ? TEEHoverInfoMainPanel::tr("Jump to Parent") : QString();
  }
  return {};
}

// ---- The window ----

TEEHoverInfoMainPanel::TEEHoverInfoMainPanel(TEEAutoCompleteMemo* owner) : TBaseForm(owner), FEditor(owner)
{
  // These flags, together with the attribute and focus policy below, let the window appear while
  // the editor keeps the keyboard focus, so the user can go on typing.
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setContentsMargins(1, 1, 1, 1);
  FBorderColor = ThemeQColor(TThemeColor::HoverBorder, themeWindows);
  // The mouse is polled because the zone that keeps the window open reaches beyond its edges,
  // where the window itself gets no mouse events.
  FMouseTimer = new QTimer(this);
  FMouseTimer->setInterval(HoverMouseTimerMs);
  connect(FMouseTimer, &QTimer::timeout, this, &TEEHoverInfoMainPanel::OnMouseTimer);
  FMouseTimer->start();
}

void TEEHoverInfoMainPanel::SetBorderColor(const QColor& color)
{
  FBorderColor = color;
  update();
}

void TEEHoverInfoMainPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setPen(FBorderColor);
  // drawRect with a one-pixel pen draws one pixel beyond the rectangle's width and height, so the
  // rectangle is shrunk by one to keep the right and bottom edges visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TEEHoverInfoMainPanel::MouseInPanel() const
{
  // The menu may lie outside the zone, so an open menu counts as the mouse being inside; otherwise
  // the window would vanish while the user picks an entry.
  if (FIsMenuOpen)
    return true;
  int lineHeight = 20;
  if (FEditor)
    lineHeight = FEditor->GetLinePixelHeight(FEditor->GetLineOfPos(FTextPos));
  // The zone is larger than the window so the mouse can travel from the text to it. A window at
  // 300,200 of 462 by 162 with a line height of 18 gives x 280 to 821 and y 182 to 421.
  return frameGeometry().adjusted(-20, -lineHeight, 60, 60).contains(QCursor::pos());
}

void TEEHoverInfoMainPanel::OnMouseTimer()
{
  if (!FEditor || MouseInPanel())
    return;
  FMouseTimer->stop();
  FEditor->HideHoveredInfoPanel();
  // The editor hides the window it holds at the moment; this call covers the case that it is a
  // different one.
  hide();
}

void TEEHoverInfoMainPanel::KeepInWorkArea(int lineHeight)
{
  const QRect area = HoverWorkAreaNear(FEditor ? static_cast<QWidget*>(FEditor) : this);
  if (area.isEmpty())
    return;
  int x = this->x();
  int y = this->y();
  if (x + width() + HoverWorkAreaMargin > area.right())
    x = area.right() - width() - HoverWorkAreaMargin;
  // The left edge is checked after the right one, so a window wider than the work area keeps its
  // left side visible. The top edge below wins over the bottom in the same way.
  if (x < area.left() + HoverWorkAreaMargin)
    x = area.left() + HoverWorkAreaMargin;
  // The window flips above the text line instead of sliding up over it. With the area's bottom at
  // 1079, y 900, height 200 and line height 18, 1108 is too low, so y becomes 900 - 18 - 200 =
  // 682.
  if (y + height() + HoverWorkAreaMargin > area.bottom())
    y = y - lineHeight - height();
  if (y < area.top() + HoverWorkAreaMargin)
    y = area.top() + HoverWorkAreaMargin;
  move(x, y);
}

// ---- The default handling ----

QMenu* TEEHoveredInfoEventHandler::MakeObjectActionMenu(TEEAutoCompleteMemo* editor, THoverObjectKind kind)
{
  auto* menu = new QMenu(editor);
  // The action's number travels in the entry's data, from which the triggered handler in
  // HandleEvents reads it back.
  const auto add = [&](TCodeInsightAction action, const QString& suffix) {
    const QString name = HoverActionName(kind, action);
    if (!name.isEmpty())
      menu->addAction(name + suffix)->setData(int(action));
  };
  if (kind != THoverObjectKind::Other) {
    add(ciDesign, u"..."_qs);
    if (kind != THoverObjectKind::Schema)
      add(ciView, u"..."_qs);
    add(ciReveal, QString());
    if (kind == THoverObjectKind::TableField)
      add(ciJump, QString());
  }
  menu->addSeparator()->setData(OptionsMenuTag);
  menu->addAction(Translate(u"Options"_s) + u"..."_s)->setData(OptionsMenuTag);
  return menu;
}

// The type behind extraInfo depends on the event, so raiser and handler have to agree on it as
// listed in EEHoverEvents.h. True means that the event is dealt with.
bool TEEHoveredInfoEventHandler::HandleEvents(TEEEvent event, void* extraInfo)
{
  switch (event) {
  case TEEEvent::eeMainObjectActionNameNeeded: {
    auto* request = static_cast<TEEEventStringRequest*>(extraInfo);
    if (request && request->Callback) {
      const THoverObjectKind kind = HoverObjectKindOf(request->ObjectHandle);
      const std::optional<TCodeInsightAction> action = HoverMainAction(kind);
      // The callback runs before HandleEvents returns. Kinds without a main action get an empty
      // name.
      request->Callback(action ? HoverActionName(kind, *action) : QString());
    }
    return true;
  }
  case TEEEvent::eeFixWithAIClicked:
    return false;
  case TEEEvent::eeDBObjectClicked:
    return true;
  case TEEEvent::eeDDLClicked: {
    auto* request = static_cast<TEEEventStringRequest*>(extraInfo);
    if (!request || !request->Callback || !CCDeverir || !DeverirThreadCenter)
      return true;
    TDeverirHandle handle = request->ObjectHandle;
    // For a field the DDL of its parent is read.
    if (HoverObjectKindOf(handle) == THoverObjectKind::TableField)
      handle = TCCDeverir::getParent(handle);
    // A name without an object is read in the scope the editor completes names from.
    const TDeverirHandle scope = handle || !FEEMemo ? 0 : FEEMemo->ScopeHolderHandle();
    // The request usually sits on the raiser's stack, so the worker gets its own copy, callbacks
    // included.
    const TEEEventStringRequest named = *request;
    DeverirThreadCenter->StartThread([handle, scope, named] {
      QString error;
      // An object handle wins over a name. With neither a handle nor a scope the DDL and the error
      // both stay empty.
      const QString ddl = handle ? CCDeverir->obtainDDLWithErrorMessage(handle, error)
                          : scope ? CCDeverir->obtainDDLOfNamedObject(scope, named.SchemaName, named.ObjectName,
                                                                      named.IsView, error)
                                  : QString();
      // The inner function borrows ddl and error by reference, so it depends on Synchronize
      // finishing it before the worker leaves this scope.
      DeverirThreadCenter->Synchronize([&] {
        // An empty DDL counts as a failure when OnFailure is set; without OnFailure the callback
        // receives the empty text.
        if (!ddl.isEmpty() || !named.OnFailure)
          named.Callback(ddl);
        else
          named.OnFailure(error);
      });
    });
    return true;
  }
  case TEEEvent::eeObjectActionMenuClicked: {
    auto* info = static_cast<TEEEventObjectActionMenu*>(extraInfo);
    if (!info || !FEEMemo)
      return true;
    QMenu* menu = MakeObjectActionMenu(FEEMemo, HoverObjectKindOf(info->ObjectHandle));
    // popup returns at once, so the editor can be destroyed before an entry is chosen. The guarded
    // pointer then reads as null.
    const QPointer<TEEAutoCompleteMemo> editor = FEEMemo;
    const TEEEventObjectActionMenu data = *info;
    const auto setMenuOpen = [editor](bool open) {
      if (editor && editor->HoveredInfoPanel())
        editor->HoveredInfoPanel()->SetIsMenuOpen(open);
    };
    QObject::connect(menu, &QMenu::aboutToShow, menu, [setMenuOpen] { setMenuOpen(true); });
    // Qt emits aboutToHide before triggered when an entry is chosen, so the menu is deleted later
    // through the event loop and not on the spot.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, setMenuOpen] {
      setMenuOpen(false);
      menu->deleteLater();
    });
    QObject::connect(menu, &QMenu::triggered, menu, [editor, data](QAction* action) {
      if (action->data().toInt() == OptionsMenuTag)
        ShowCodeInsightOptions(editor);
      else
        PerformMainObjectAction(editor, TCodeInsightAction(action->data().toInt()), data);
    });
    menu->popup(info->ScreenPos);
    return true;
  }
  case TEEEvent::eeMainObjectActionClicked: {
    auto* info = static_cast<TEEEventObjectActionMenu*>(extraInfo);
    // A missing info and a kind without a main action both lead to the "not available" tip.
    if (const std::optional<TCodeInsightAction> action =
          info ? HoverMainAction(HoverObjectKindOf(info->ObjectHandle)) : std::nullopt)
      PerformMainObjectAction(FEEMemo, *action, *info);
    else
      ShowObjectActionNotAvailable(FEEMemo);
    return true;
  }
  }
  return false;
}
