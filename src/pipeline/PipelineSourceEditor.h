// The pipeline source editor: the pipeline designer embedded in the data source designer for a
// pipeline node, under the node's path, with "Save Pipeline" (shown while there are unsaved
// changes; the pipeline is written back into the data source) and "Discard"/"Back" (closes the
// editor, unsaved changes dropped); either keeps the designer's layout values. Closed tells the
// host to take the editor away.
//
// Saving writes the pipeline into its node on a worker (the window stays live); a refused save
// is named in an error box and the editor stays open with its changes. "Discard" with unsaved
// changes asks first ("Confirm Discard").
//
// A new pipeline (PrepareShowNew, shown as "Untitled") is saved by asking its name, offered as
// the core library's next free one and asked again while the core library reports it taken,
// then the join that attaches it to a tree that has nodes (the host's join asker), and adding it
// to the data source's join tree on a worker; cancelling the name box or the join adds nothing
// and keeps the editor open, and a refused add (named by the core library's error callback)
// keeps it open too. Until it is changed, its second button reads "Cancel".
//
// The script the designer shows and exports is laid out as the data source writes its pipelines:
// the designer's form service asks the editor, which asks the data source on the main thread.
#pragma once

#include "DeverirAbi.h"
#include "pipeline/PipelineDesignForm.h"
#include "pipeline/PipelineStageScript.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class TChartsDataSourceAggregationPipelineMONGODBForm : public QWidget, public TPipelineDesignerHost {
  Q_OBJECT
public:
  // The workspace's parameters for the pipeline's script editor, made by the host; nil without.
  using TParameterPaneFactory = std::function<QWidget*(QWidget* parent, TQueryTextEditor& editor)>;
  // The designer's script editors come from editorFactory (plain text boxes without one); the
  // parameter list, where the host gives one, stands beside the designer and puts a parameter
  // into the pipeline's script.
  explicit TChartsDataSourceAggregationPipelineMONGODBForm(QWidget* parent = nullptr,
                                                           const TQueryTextEditorFactory& editorFactory = {},
                                                           const TParameterPaneFactory& parameterPane = {});
  ~TChartsDataSourceAggregationPipelineMONGODBForm() override;

  // Answers the join ({"left", "type", "conditions"}) that attaches the new pipeline named node
  // to the data source's tree: true with an empty text while the tree has no node, false when the
  // user cancelled.
  using TAskJoin = std::function<bool(const QString& node, QString& join)>;

  // Opens the designer over the pipeline node of the data source; false and the reason when it
  // cannot.
  bool PrepareShow(TDeverirHandle chartsFormService, TDeverirHandle dataSource, const QString& node,
                   const QString& path, QString& error);
  // Opens the designer on a new pipeline for the data source, under the holder's path.
  bool PrepareShowNew(TDeverirHandle chartsFormService, TDeverirHandle dataSource, const QString& holderPath,
                      QString& error);
  // Saves into the data source; an error box names what went wrong and the editor stays open.
  // A new pipeline answers whether its add was started (false when the name box was cancelled).
  bool ApplyChanges();
  void DiscardChanges();
  // The Discard/Cancel/Back button: with unsaved changes, only after the user confirms.
  void CancelClicked();
  void SetJoinAsker(TAskJoin askJoin) { FAskJoin = std::move(askJoin); }
  // The designer's Save (Ctrl+S) saves as Save Pipeline does while there is something to save;
  // its Save As (Ctrl+Shift+S) asks a new name and the join, and adds the pipeline to the data
  // source as a node of that name, the one it edited left as it was saved.
  void SaveObject(bool saveAs) override;

  // The data source's documents changed: the designer reads them again, keeping its stages.
  void RereadSource() { FDesigner->RereadSource(); }
  TAggregationPipelineMONGODBForm* Designer() const { return FDesigner; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* CancelButton() const { return FCancel; }
  QLabel* PathLabel() const { return FPath; }
  // Nil when the host gives no parameter list.
  QWidget* ParameterPane() const { return FParameterPane; }
  bool IsEditing() const { return FEditing; }

signals:
  void Applied();
  // A save or add the core library refused; the editor stays open with its changes.
  void SaveRefused();
  // The name box or the join of a save was cancelled, or the join refused; nothing was saved
  // and the editor stays open with its changes.
  void SaveGivenUp();
  void Closed();

private:
  // The form service's layout callback: the data source's layout of the script, while the editor
  // lives; a layout that would not fit the buffer leaves it empty.
  static void FormatScriptCallback(void* uiForm, int64_t formID, const char* script, char* formattedScript);
  void UpdateEditingState(bool editing);
  // The new pipeline's name as confirmed in the save-name box; false when it was cancelled.
  bool AskNewPipelineName(QString& name) const;
  // Attaches the pipeline as the node of that name, asking its join first; false when the join
  // was cancelled or refused.
  bool AddAs(const QString& name);
  void AddNewPipeline(const QString& name);
  void SaveNode();
  // Back on the main thread after a save or add that the core library took.
  void Saved();
  void SetControlsEnabled(bool enabled);

  QLabel* FPath = nullptr;
  TAggregationPipelineMONGODBForm* FDesigner = nullptr;
  // Kept where the host shows it; freed with the editor.
  QPointer<QWidget> FParameterPane;
  QPushButton* FApply = nullptr;
  QPushButton* FCancel = nullptr;
  bool FEditing = false;
  // A pipeline not yet in the data source's join tree.
  bool FNew = false;
  TDeverirHandle FChartsFormService = 0;
  TDeverirHandle FDataSource = 0;
  QString FHolderPath;
  TAskJoin FAskJoin;
  const uint32_t FFormID;
};
