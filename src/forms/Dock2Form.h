// The secondary tab window: a free-standing window of its own that holds tab forms taken out
// of a workspace window or another secondary window. Its caption is its active tab's; its
// tab strip shows only while it holds two or more tabs; it closes when its last tab leaves.
// Dragging a tab out of its strip floats that tab into another such window.
//
// Main thread only.
#pragma once

#include "forms/DockableBaseForm.h"

class TDock2Form : public TDockableBaseForm {
  Q_OBJECT
public:
  explicit TDock2Form(QWidget* owner = nullptr);

  TDeverirRkSmartTabs* DeverirRkSmartTabs = nullptr;
  QWidget* plTabs = nullptr;
  QWidget* PanelDockHost = nullptr;

  // Removes the form's tab (closing the form first unless NotClosing, and keeping the tab when
  // the form refuses); answers whether the tab went. Then no tab left closes the window, and
  // the strip shows only with two or more tabs.
  bool DeleteTabAndCheckClose(TDockableBaseForm* Form, bool NotClosing);
  void SetSmartTabsVisible(bool visible);

private:
  void TabChanged();
};
