// One page thumbnail of the dashboard designer's page list: a view of its own, in the workspace's
// dashboard context, that previews one page diagram while the item is active. The view is made
// on the first preview and kept for the next one.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QFrame>

class TVFContext;
class TVFView;

class TPageContainer : public QFrame {
  Q_OBJECT
public:
  explicit TPageContainer(QWidget* owner = nullptr);
  ~TPageContainer() override;

  // Shows diagram of dashboard; nothing while a preview runs.
  void BeginPreview(TVFContext* context, TDeverirHandle dashboard, TDeverirHandle diagram);
  void EndPreview();

  bool IsPreviewing() const { return FIsPreviewing; }
  TDeverirHandle DiagramHandle() const { return FDiagramHandle; }
  TVFView* View() const { return FVFView; }

private:
  TDeverirHandle FDVDashboardHandle = 0;
  TDeverirHandle FDiagramHandle = 0;
  TDeverirHandle FControlHandle = 0;
  TVFView* FVFView = nullptr;
  bool FIsPreviewing = false;
};
