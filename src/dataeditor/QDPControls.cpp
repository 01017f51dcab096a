/*
 * Puts a profiling diagram into a view and answers its right clicks with a popup menu. A request
 * carries a handle and its kind; the items are read from the drawing library or the core library
 * into one flat list, and BuildRightClickMenu nests that list by indent. A click hands the item's
 * handle back to the library it came from, with the owner's callback asked first for
 * drawing-library items. SetupControl has to run with a context before a diagram can show.
 */
#include "dataeditor/QDPControls.h"

#include "engine/CCDeverir.h"
#include "engine/LibQDrawing.h"
#include "engine/LibVF.h"
#include "engine/QDPContext.h"
#include "engine/VFView.h"
#include "model/CMChartsRightClickMenuContext.h"
#include "widgets/ChartsRightClickMenu.h"

#include <QAction>
#include <QMenu>

void BuildRightClickMenu(QMenu* menu, const QList<TQDPRightClickMenuItem>& items,
                         const std::function<void(TDeverirHandle)>& onClick)
{
  menu->clear();
  QList<int32_t> indents;
  for (const TQDPRightClickMenuItem& item : items)
    indents.append(item.Indent);
  // Indents 0, 1, 1, 0 give the parents -1, 0, 0, -1: the second and third items go below the
  // first, the fourth back to the top. A parent has to come before its item, because actions holds
  // only the items already added.
  const QList<int> parents = RightClickMenuParents(indents);
  QList<QAction*> actions;
  QList<QMenu*> submenus(items.size(), nullptr);
  for (qsizetype index = 0; index < items.size(); ++index) {
    const TQDPRightClickMenuItem& item = items.at(index);
    QMenu* parent = menu;
    // An item with items below it opens them as its submenu.
    if (const int above = parents.at(index); above >= 0) {
      if (!submenus.at(above)) {
        submenus[above] = new QMenu(menu);
        actions.at(above)->setMenu(submenus.at(above));
      }
      parent = submenus.at(above);
    }
    QAction* action = parent->addAction(item.Description);
    action->setCheckable(item.Checked);
    action->setChecked(item.Checked);
    action->setEnabled(item.Enabled);
    actions.append(action);
    const TDeverirHandle ptr = item.ItemPtr;
    // The handle and the callback are copied into the lambda, as items and onClick may be gone by
    // the time of the click. An item with handle 0 still shows, but its click does nothing.
    QObject::connect(action, &QAction::triggered, menu, [onClick, ptr] {
      if (ptr && onClick)
        onClick(ptr);
    });
  }
}

namespace {

QList<TQDPRightClickMenuItem> NativeMenuItems(TDeverirHandle menu)
{
  QList<TQDPRightClickMenuItem> items;
  const int64_t count = LibQDrawing::QDPMenuItemCount(menu);
  for (int64_t index = 0; index < count; ++index) {
    TQDPRightClickMenuItem item;
    item.ItemPtr = LibQDrawing::QDPMenuItemAtIndex(menu, index);
    const char* identifier = nullptr;
    const char* description = nullptr;
    uint8_t checked = 0;
    uint8_t enabled = 0;
    LibQDrawing::QDPMenuItemInfo(item.ItemPtr, &identifier, &description, &item.Indent, &checked, &enabled);
    item.Identifier = QString::fromUtf8(identifier ? identifier : "");
    item.Description = QString::fromUtf8(description ? description : "");
    item.Checked = checked != 0;
    item.Enabled = enabled != 0;
    items.append(item);
  }
  return items;
}

QList<TQDPRightClickMenuItem> ContextMenuItems(TDeverirHandle context)
{
  QList<TQDPRightClickMenuItem> items;
  TCMChartsRightClickMenuContext menu;
  menu.setCCHandle(context);
  const TCMReadAccess access(menu);
  const uint32_t count = menu.ActionsCount();
  for (uint32_t index = 0; index < count; ++index) {
    TCMChartsRightClickMenuAction action;
    action.setCCHandle(menu.GetAction(index));
    const TCMReadAccess actionAccess(action);
    items.append({action.CCHandle(), QString(), action.Description(), action.Indent(), action.Checked(), true});
  }
  return items;
}

} // namespace

// The diagram opens its own menu on a right click (DiagramRightClickMenu); the context-menu event
// stops here, so that the widget it sits on (the grid's title band) opens no menu of its own.
TQDPDiagramControl::TQDPDiagramControl(QWidget* parent) : QWidget(parent)
{
  setContextMenuPolicy(Qt::PreventContextMenu);
}

// The view's right-click callback captures this control, so the view goes here, while the members
// still live; left to QWidget as a child, it would be destroyed after them.
TQDPDiagramControl::~TQDPDiagramControl() { delete FVFView; }

void TQDPDiagramControl::SetupControl(TQDPContext* context, TDeverirHandle diagram)
{
  // The view stays on the first context given; later calls change only the diagram. While there is
  // no context, the diagram is ignored too.
  if (!FVFView && context) {
    FContext = context;
    FVFView = new TVFView(this, context);
    FVFView->SetAllowFocus(false);
    FVFView->setFocusPolicy(Qt::NoFocus);
    FVFView->OnRightClickMenu = [this](TVFControl*, const TVFDiagramRightClickParam& param) {
      DiagramRightClickMenu(param);
    };
    FVFView->ActivateUseCase(0);
    FVFView->show();
    FControlHandle = FVFView->VFControlHandle();
  }
  if (diagram && FContext) {
    LibVF::vf_contextSetActiveDiagram(FContext->VFContextHandle(), FControlHandle, diagram);
    FDiagramHandle = diagram;
  }
}

void TQDPDiagramControl::DiagramRightClickMenu(const TVFDiagramRightClickParam& param)
{
  auto* menu = new QMenu(this);
  // popup returns at once, so the menu lives on the heap and deletes itself on closing; FLastMenu
  // then turns null by itself.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  FLastMenu = menu;
  const QPoint at = FVFView ? FVFView->mapToGlobal(QPoint(param.popupPoint.x, param.popupPoint.y)) : QCursor::pos();
  const auto handle = TDeverirHandle(reinterpret_cast<uintptr_t>(param.clientContext));
  if (handle && param.clientContextType == 0)
    BuildRightClickMenu(menu, NativeMenuItems(handle), [this](TDeverirHandle item) { NativeMenuItemClick(item); });
  else if (handle && param.clientContextType == 1)
    BuildRightClickMenu(menu, ContextMenuItems(handle),
                        [](TDeverirHandle action) { CCDeverir->chartsRunRightClickAction(action); });
  menu->popup(at);
}

void TQDPDiagramControl::NativeMenuItemClick(TDeverirHandle item)
{
  const int32_t actionType = LibQDrawing::QDPMenuItemActionType(item);
  if (OnCustomRightClickMenu && OnCustomRightClickMenu(actionType, item))
    return;
  LibQDrawing::QDPRunMenuItem(item);
}
