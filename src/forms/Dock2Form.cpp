#include "forms/Dock2Form.h"

#include "theme/ProgramTabStrip.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDock2Form::TDock2Form(QWidget* owner)
  : TDockableBaseForm(owner)
{
  setObjectName(u"Dock2Form"_s);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window);
  resize(GetScaledValue(600), GetScaledValue(440));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  plTabs = new QWidget(this);
  plTabs->setObjectName(u"plTabs"_s);
  auto* tabsLayout = new QVBoxLayout(plTabs);
  tabsLayout->setContentsMargins(0, 0, 0, 0);
  DeverirRkSmartTabs = new TDeverirRkSmartTabs(plTabs);
  DeverirRkSmartTabs->setObjectName(u"DeverirRkSmartTabs"_s);
  DeverirRkSmartTabs->AllowTabDrag = true;
  DeverirRkSmartTabs->AddButtonEnabled = false;
  DeverirRkSmartTabs->setFixedHeight(GetScaledValue(30));
  tabsLayout->addWidget(DeverirRkSmartTabs);
  layout->addWidget(plTabs);
  PanelDockHost = new QWidget(this);
  PanelDockHost->setObjectName(u"PanelDockHost"_s);
  auto* dockLayout = new QGridLayout(PanelDockHost);
  dockLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PanelDockHost, 1);
  DeverirRkSmartTabs->DockSiteControl = PanelDockHost;
  plTabs->setVisible(false);

  DeverirRkSmartTabs->OnTabChange = [this](TTabChangeSender sender) {
    DeverirRkSmartTabs->ShowActiveTab(sender);
    TabChanged();
  };
  DeverirRkSmartTabs->OnCloseTab = [this](int index, bool& close) {
    close = false;
    if (auto* form = qobject_cast<TDockableBaseForm*>(DeverirRkSmartTabs->Model().TabObject(index)))
      DeleteTabAndCheckClose(form, false);
  };
  DeverirRkSmartTabs->OnFormFloat = [](QWidget* form, QWidget* oldWindow, QPoint topLeft) -> QWidget* {
    auto* tab = qobject_cast<TDockableBaseForm*>(form);
    if (!tab)
      return nullptr;
    tab->FloatForm(oldWindow, topLeft);
    return tab->isWindow() ? nullptr : tab->window();
  };
  DeverirRkSmartTabs->OnFormDock = [](QWidget* form, QWidget* dockSite) {
    if (auto* tab = qobject_cast<TDockableBaseForm*>(form))
      tab->DockForm(dockSite, false);
  };
}

void TDock2Form::TabChanged()
{
  if (auto* form = qobject_cast<QWidget*>(DeverirRkSmartTabs->Model().TabObject(DeverirRkSmartTabs->ActiveTab())))
    setWindowTitle(form->windowTitle());
}

bool TDock2Form::DeleteTabAndCheckClose(TDockableBaseForm* Form, bool NotClosing)
{
  bool deleted = false;
  for (int i = 0; i < DeverirRkSmartTabs->Count(); ++i) {
    if (DeverirRkSmartTabs->Model().TabObject(i) != Form)
      continue;
    if (NotClosing || Form->CloseForm()) {
      DeverirRkSmartTabs->DeleteTab(i);
      deleted = true;
    }
    break;
  }
  if (DeverirRkSmartTabs->Count() == 0)
    close();
  else
    SetSmartTabsVisible(DeverirRkSmartTabs->Count() >= 2);
  return deleted;
}

void TDock2Form::SetSmartTabsVisible(bool visible)
{
  plTabs->setVisible(visible);
}
