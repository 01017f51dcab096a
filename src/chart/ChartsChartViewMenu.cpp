/*
 * Pops up one reused menu, filled with the host's commands or with entries made from a mark's
 * context, and carries out a chosen mark entry. Run reads the entry, lets PickColor change its
 * colour if it has one, writes that back to the entry's colour info and only then hands the entry
 * to the form service, which therefore finds the new colour in place.
 */
#include "chart/ChartsChartViewMenu.h"

#include "engine/CCDeverir.h"
#include "model/CMChartsRightClickMenuContext.h"
#include "widgets/ChartsRightClickMenu.h"
#include "widgets/ColorPicker.h"

#include <QMenu>
#include <QPointer>
#include <QScreen>

TChartsChartViewMenu::TChartsChartViewMenu(TChartsChartViewMenuHost& host, QWidget* tab)
    : QObject(tab), FHost(host), FTab(tab), FMenu(new QMenu(tab))
{
}

void TChartsChartViewMenu::Popup(const QPoint& at, bool overMark, TDeverirHandle markContext)
{
  FMenu->clear();
  if (!overMark) {
    FMenu->addActions(FHost.ViewMenuCommands());
    FMenu->popup(at);
    return;
  }
  if (markContext && FillRightClickMenu(FMenu, markContext, [this](TDeverirHandle action) { Run(action); }) > 0)
    FMenu->popup(at);
}

void TChartsChartViewMenu::Run(TDeverirHandle actionHandle)
{
  TCMChartsRightClickMenuAction action;
  action.setCCHandle(actionHandle);
  TCMChartsRightClickMenuActionColorInfo info;
  {
    const TCMReadAccess access(action);
    if (action.ActionType() == ChartsRightClickMenuActionTypeColor)
      info.setCCHandle(action.Info());
  }
  if (info.CCHandle()) {
    TColor color = 0;
    {
      const TCMReadAccess access(info);
      // Red is the lowest byte: R 255, G 128, B 0 give 255 + 32768 = 33023. The block ends the
      // read access before the picker's event loop starts.
      color = TColor(info.R()) + 256 * TColor(info.G()) + 65536 * TColor(info.B());
    }
    // The picker runs its own event loop, in which the tab may close.
    const QPointer<TChartsChartViewMenu> alive(this);
    const bool changed = PickColor(color);
    if (!alive)
      return;
    if (changed) {
      const TCMReadWriteAccess access(info);
      info.SetR(int32_t(color & 0xFF));
      info.SetG(int32_t((color >> 8) & 0xFF));
      info.SetB(int32_t((color >> 16) & 0xFF));
    }
  }
  CCDeverir->chartsWorkspaceFormRunRightClickAction(FHost.ViewMenuService(), actionHandle);
}

bool TChartsChartViewMenu::PickColor(TColor& color)
{
  const TDeverirHandle service = FHost.ViewMenuService();
  const QPointer<TColorPickerForm> picker = new TColorPickerForm(FTab);
  picker->OnGetColorSeriesTemplateCount = [service] {
    return CCDeverir->chartsWorkspaceFormObtainColorSeriesTemplateCount(service);
  };
  picker->OnGetColorSeriesValues = [service](TColorPickerForm*, unsigned index) {
    return CCDeverir->chartsWorkspaceFormObtainColorSeriesValues(service, index);
  };
  picker->PrepareShow(color, false, 100);
  if (const QScreen* screen = picker->screen())
    picker->move(screen->availableGeometry().center() - picker->rect().center());
  const bool accepted = picker->exec() == QDialog::Accepted;
  // The picker is a child of the tab and goes with it if the tab closes during exec; this object
  // may be gone too, so no member is used from here on.
  if (!picker)
    return false;
  const TColor picked = picker->ColorPicked() & 0xFFFFFF;
  delete picker.data();
  if (!accepted || picked == color)
    return false;
  color = picked;
  return true;
}
