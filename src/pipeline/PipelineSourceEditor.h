// The pipeline source editor: the pipeline designer embedded in the data source designer for a
// pipeline node, under the node's path, with "Save Pipeline" (shown while there are unsaved
// changes; the pipeline is written back into the data source) and "Discard"/"Back" (closes the
// editor, unsaved changes dropped); either keeps the designer's layout values. Closed tells the
// host to take the editor away.
#pragma once

#include "DeverirAbi.h"
#include "pipeline/PipelineStageScript.h"

#include <QWidget>

class QLabel;
class QPushButton;
class TAggregationPipelineMONGODBForm;

class TChartsDataSourceAggregationPipelineMONGODBForm : public QWidget {
  Q_OBJECT
public:
  // The designer's script editors come from editorFactory (plain text boxes without one).
  explicit TChartsDataSourceAggregationPipelineMONGODBForm(QWidget* parent = nullptr,
                                                           const TQueryTextEditorFactory& editorFactory = {});

  // Opens the designer over the node of the data source; false and the reason when it cannot.
  bool PrepareShow(TDeverirHandle chartsFormService, TDeverirHandle dataSource, const QString& path, QString& error);
  // Saves into the data source; an error box names what went wrong and the editor stays open.
  bool ApplyChanges();
  void DiscardChanges();

  TAggregationPipelineMONGODBForm* Designer() const { return FDesigner; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* CancelButton() const { return FCancel; }
  QLabel* PathLabel() const { return FPath; }
  bool IsEditing() const { return FEditing; }

signals:
  void Applied();
  void Closed();

private:
  void UpdateEditingState(bool editing);

  QLabel* FPath = nullptr;
  TAggregationPipelineMONGODBForm* FDesigner = nullptr;
  QPushButton* FApply = nullptr;
  QPushButton* FCancel = nullptr;
  bool FEditing = false;
};
