// The full-screen presentation of a chart: a borderless window whose only content is a view of
// the chart's own diagram, the one the designer shows. Escape ends it; the F5 that opened it is
// ignored until the key is released. At most one such window exists (ChartsChartPresentForm).
//
// Main thread only. The window belongs to its designer, which closes it before its view context
// goes.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"

class TVFContext;
class TVFView;

class TChartsChartPresentForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsChartPresentForm(QWidget* owner);
  ~TChartsChartPresentForm() override;

  // Shows the diagram of the context in the window's view.
  void PrepareShow(TVFContext* VFContext, TDeverirHandle VFDiagramHandle);

  TVFView* VFView() const { return FVFView; }
  TDeverirHandle DiagramHandle() const { return FDiagramHandle; }
  bool FShouldHandleKeyF5 = true;
  // Asked when the window is about to close; it may refuse.
  std::function<void(bool& CanClose)> OnCloseQuery;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  TVFView* FVFView = nullptr;
  TDeverirHandle FDiagramHandle = 0;
};

// The one chart presentation window, or nil.
extern TChartsChartPresentForm* ChartsChartPresentForm;
