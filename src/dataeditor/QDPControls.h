// TQDPDiagramControl: a panel that shows one profiling diagram in a view of its profiling
// context and turns the diagram's right-click requests into popup menus. A drawing-library menu
// item may be handled by the owner (OnCustomRightClickMenu) before the library runs it.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class TQDPContext;
class TVFView;
struct TVFDiagramRightClickParam;

// One entry of a diagram's right-click menu.
struct TQDPRightClickMenuItem {
  TDeverirHandle ItemPtr = 0; // a drawing-library menu item or a core-library action
  QString Identifier;
  QString Description;
  int32_t Indent = 0;
  bool Checked = false;
  bool Enabled = true;
};

// Fills menu with the items, each below the last item of a smaller indent before it; a click
// calls onClick with the item's ItemPtr.
void BuildRightClickMenu(QMenu* menu, const QList<TQDPRightClickMenuItem>& items,
                         const std::function<void(TDeverirHandle)>& onClick);

class TQDPDiagramControl : public QWidget {
public:
  explicit TQDPDiagramControl(QWidget* parent);
  ~TQDPDiagramControl() override;

  // The first call makes the view on the context; a diagram other than nil becomes the one shown.
  void SetupControl(TQDPContext* context, TDeverirHandle diagram);
  TDeverirHandle DiagramHandle() const { return FDiagramHandle; }
  TDeverirHandle ControlHandle() const { return FControlHandle; }
  TVFView* VFView() const { return FVFView; }

  // (action type, item): true when the owner handled a drawing-library menu item itself.
  std::function<bool(int32_t actionType, TDeverirHandle item)> OnCustomRightClickMenu;

  // The right click of the view: builds the menu of the request's context (0: a drawing-library
  // menu, 1: a core-library menu context) and pops it up, also when it has no items.
  void DiagramRightClickMenu(const TVFDiagramRightClickParam& param);
  // The menu of the last right click, while it lives.
  QMenu* LastMenu() const { return FLastMenu; }

private:
  void NativeMenuItemClick(TDeverirHandle item);

  TDeverirHandle FDiagramHandle = 0;
  TDeverirHandle FControlHandle = 0;
  TVFView* FVFView = nullptr;
  TQDPContext* FContext = nullptr;
  QPointer<QMenu> FLastMenu;
};
