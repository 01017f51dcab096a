// The pipeline source editor: the pipeline designer embedded in the data source designer for a
// pipeline node, under the node's path, with "Save Pipeline" (shown while there are unsaved
// changes; the pipeline is written back into the data source) and "Discard"/"Back" (closes the
// editor, unsaved changes dropped); either keeps the designer's layout values. Closed tells the
// host to take the editor away.
//
// A new pipeline (PrepareShowNew, shown as "Untitled") is saved by asking its name, offered as
// the core library's next free one and asked again while the core library reports it taken, and
// adding it to the data source's join tree on a worker; cancelling the name box adds nothing and
// keeps the editor open, and a refused add (named by the core library's error callback) keeps it
// open too. Until it is changed, its second button reads "Cancel".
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
  // Opens the designer on a new pipeline for the data source, under the holder's path.
  bool PrepareShowNew(TDeverirHandle chartsFormService, TDeverirHandle dataSource, const QString& holderPath,
                      QString& error);
  // Saves into the data source; an error box names what went wrong and the editor stays open.
  // A new pipeline answers whether its add was started (false when the name box was cancelled).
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
  // The new pipeline's name as confirmed in the save-name box; false when it was cancelled.
  bool AskNewPipelineName(QString& name) const;
  void AddNewPipeline(const QString& name);
  void SetControlsEnabled(bool enabled);

  QLabel* FPath = nullptr;
  TAggregationPipelineMONGODBForm* FDesigner = nullptr;
  QPushButton* FApply = nullptr;
  QPushButton* FCancel = nullptr;
  bool FEditing = false;
  // A pipeline not yet in the data source's join tree.
  bool FNew = false;
  TDeverirHandle FChartsFormService = 0;
  TDeverirHandle FDataSource = 0;
  QString FHolderPath;
};
