/*
 * Embeds the pipeline designer as a plain widget and carries its edits back into the data source.
 * PrepareShow or PrepareShowNew has to come first, since saving, naming and laying out scripts
 * read the two handles stored there. The designer's ControlChange drives the editing state, while
 * its Save key and the Save Pipeline button meet in ApplyChanges, which updates the existing node
 * or names and adds a new one. Both routes collect their handles on the main thread, run the core
 * call on a worker and queue the outcome back, where Saved emits Applied and then Closed.
 */
#include "pipeline/PipelineSourceEditor.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/CMChartsTypes.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "pipeline/PipelineDesignForm.h"
#include "pipeline/PipelineDesignFrame.h"
#include "theme/ThemePalette.h"

#include <QHBoxLayout>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstring>

using namespace Qt::StringLiterals;

// The designer is made before the parameter pane, whose factory needs the designer's script
// editor. The form ID registered here travels with the object's address to the form service, so
// that a late layout request can tell whether the editor still lives.
TChartsDataSourceAggregationPipelineMONGODBForm::TChartsDataSourceAggregationPipelineMONGODBForm(
  QWidget* parent, const TQueryTextEditorFactory& editorFactory, const TParameterPaneFactory& parameterPane)
  : QWidget(parent), FFormID(RegisterNewFormID())
{
  setObjectName(u"ChartsDataSourceAggregationPipelineMONGODBForm"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FPath = new QLabel(this);
  FPath->setObjectName(u"laPath"_s);
  // Narrow bands above and below the designer: in a low window its stage's panes need the height.
  FPath->setContentsMargins(12, 4, 12, 4);
  layout->addWidget(FPath);
  auto* body = new QSplitter(Qt::Horizontal, this);
  body->setObjectName(u"spParameters"_s);
  body->setChildrenCollapsible(false);
  FDesigner = new TAggregationPipelineMONGODBForm(body, editorFactory);
  FDesigner->setWindowFlags(Qt::Widget);
  // The designer's own menu bar stays hidden here; its snippet pane comes with a stage's text.
  FDesigner->MainMenuBar()->hide();
  for (QAction* hidden :
       {FDesigner->SaveAction(), FDesigner->RunAction(), FDesigner->ExplainAction(), FDesigner->ExportResultAction()})
    hidden->setVisible(false);
  // Its Save and Save As keys save as the Save Pipeline button does.
  FDesigner->SetHost(this);
  FDesigner->HidePanelSnippet();
  // Set before a PrepareShow can open the form service, so the service can ask for a layout from
  // the start. The pointer handed over as void must be of this very class, because the callback
  // casts it straight back; with two base classes, a pointer to the host base could hold another
  // address.
  FDesigner->FProcBeforeOpenFormService = [this](TDeverirHandle formService) {
    CCDeverir->aggregationPipelineFormSetFormatScriptCallback(formService, this, FFormID,
                                                             reinterpret_cast<void*>(&FormatScriptCallback));
  };
  body->addWidget(FDesigner);
  // The parameters beside the designer, a fifth of the width; the designer takes what the form
  // gains or loses.
  if (TQueryTextEditor* script = FDesigner->Frame()->ScriptEditor()->Editor(); script && parameterPane)
    FParameterPane = parameterPane(body, *script);
  // Null when the host gave no factory, the designer has no script editor or the factory made
  // nothing; the designer then has the splitter to itself.
  if (FParameterPane) {
    FParameterPane->setObjectName(u"plParameters"_s);
    body->addWidget(FParameterPane);
    body->setStretchFactor(0, 4);
    body->setStretchFactor(1, 1);
    // The splitter takes these as proportions: 800 to 200 before scaling, so four fifths and one
    // fifth of whatever width it gets.
    body->setSizes({4 * ScaleValue(this, 200), ScaleValue(this, 200)});
  }
  layout->addWidget(body, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 4, 8, 4);
  buttons->addStretch(1);
  FApply = new QPushButton(Translate(u"Save Pipeline"_s), this);
  FApply->setObjectName(u"btApply"_s);
  FApply->setDefault(true);
  FCancel = new QPushButton(Translate(u"Discard"_s), this);
  FCancel->setObjectName(u"btCancel"_s);
  buttons->addWidget(FApply);
  buttons->addWidget(FCancel);
  layout->addLayout(buttons);
  connect(FApply, &QPushButton::clicked, this, &TChartsDataSourceAggregationPipelineMONGODBForm::ApplyChanges);
  connect(FCancel, &QPushButton::clicked, this, &TChartsDataSourceAggregationPipelineMONGODBForm::CancelClicked);
  // CanClose is asked again at each change, so an edit that leaves nothing to lose hides Save
  // Pipeline again.
  connect(FDesigner, &TAggregationPipelineMONGODBForm::ControlChange, this,
          [this] { UpdateEditingState(!FDesigner->CanClose()); });
  UpdateEditingState(false);
}

// The parameter list speaks to the designer's script editor, wherever the host shows it.
TChartsDataSourceAggregationPipelineMONGODBForm::~TChartsDataSourceAggregationPipelineMONGODBForm()
{
  // The ID goes first, so a layout request still waiting for the main thread finds the editor
  // gone. The pane may have been moved into a widget of the host, where this form's child cleanup
  // would not reach it; deleting it here also puts it before the designer whose editor it refers
  // to. If it is already deleted, the QPointer is null and the delete does nothing.
  RemoveFormID(FFormID);
  delete FParameterPane.data();
}

void TChartsDataSourceAggregationPipelineMONGODBForm::FormatScriptCallback(void* uiForm, int64_t formID,
                                                                          const char* script, char* formattedScript)
{
  if (!script || !*script || !formattedScript)
    return;
  // The buffer's size is not passed in, so it is derived from the script's length; the caller must
  // have allocated at least this much.
  const size_t capacity = CC_FORMATTED_SCRIPT_CAPACITY(std::strlen(script));
  // The ID check and the use of the editor share one step on the main thread, so the editor cannot
  // be destroyed between them. The lambda copies bare pointers, which relies on Synchronize
  // returning only after it has run.
  DeverirThreadCenter->Synchronize([=] {
    if (!IsFormIDAlive(uint32_t(formID)))
      return;
    const auto* editor = static_cast<const TChartsDataSourceAggregationPipelineMONGODBForm*>(uiForm);
    const QByteArray formatted = CCDeverir
                                   ->chartsWorkspaceFormObtainFormattedAggregationPipelineScript(
                                     editor->FChartsFormService, editor->FDataSource, QString::fromUtf8(script))
                                   .toUtf8();
    // The strict comparison leaves room for the closing zero: with a capacity of 100, a layout of
    // 99 bytes copies 100, and one of 100 bytes copies nothing. The count is of UTF-8 bytes, not
    // characters.
    if (size_t(formatted.size()) < capacity)
      std::memcpy(formattedScript, formatted.constData(), size_t(formatted.size()) + 1);
  });
}

bool TChartsDataSourceAggregationPipelineMONGODBForm::PrepareShow(TDeverirHandle chartsFormService,
                                                                  TDeverirHandle dataSource, const QString& node,
                                                                  const QString& path, QString& error)
{
  // Both handles are in place before the designer opens, because the layout callback reads them
  // from this object.
  FChartsFormService = chartsFormService;
  FDataSource = dataSource;
  FPath->setText(path);
  const bool prepared = FDesigner->PrepareShowDataSource(chartsFormService, dataSource, node, error);
  UpdateEditingState(false);
  return prepared;
}

bool TChartsDataSourceAggregationPipelineMONGODBForm::PrepareShowNew(TDeverirHandle chartsFormService,
                                                                     TDeverirHandle dataSource,
                                                                     const QString& holderPath, QString& error)
{
  // Set before PrepareShow, whose closing state update reads it to label the second button. A
  // holder path "Orders" shows as "Orders / Untitled", an empty one as "Untitled".
  FNew = true;
  FHolderPath = holderPath;
  const QString untitled = Translate(u"Untitled"_s);
  return PrepareShow(chartsFormService, dataSource, {},
                     holderPath.isEmpty() ? untitled : holderPath + u" / "_s + untitled, error);
}

bool TChartsDataSourceAggregationPipelineMONGODBForm::ApplyChanges()
{
  // For an existing node the answer is true before the worker has written anything; the outcome
  // follows as Applied or SaveRefused.
  if (!FNew) {
    SaveNode();
    return true;
  }
  QString name;
  if (AskNewPipelineName(name) && AddAs(name))
    return true;
  emit SaveGivenUp();
  return false;
}

void TChartsDataSourceAggregationPipelineMONGODBForm::SaveObject(bool saveAs)
{
  QString name;
  // Save As adds a node even when nothing has changed, and for a new pipeline as well as an
  // existing one.
  if (saveAs) {
    if (!FDesigner->AskSaveAsName(name) || !AddAs(name))
      emit SaveGivenUp();
  } else if (FEditing || FNew) {
    ApplyChanges();
  }
}

bool TChartsDataSourceAggregationPipelineMONGODBForm::AddAs(const QString& name)
{
  QString join;
  if (FAskJoin && !FAskJoin(name, join))
    return false;
  QString error;
  // The join has to reach the form service before the add, which is given the same form handle.
  // Without a join asker, or with an empty answer, this step is skipped.
  if (!join.isEmpty() && !CCDeverir->aggregationPipelineFormSetNewNodeJoin(FDesigner->CSFormHandle(), join, error)) {
    WShowError(error);
    return false;
  }
  AddNewPipeline(name);
  return true;
}

void TChartsDataSourceAggregationPipelineMONGODBForm::SaveNode()
{
  SetControlsEnabled(false);
  // The save reads the pipeline's collection, so it runs on a worker; the editor may be gone
  // when it comes back.
  const QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> self(this);
  // The form handle is copied on the main thread, so the worker touches no widget. The guard is
  // tested in the queued step, on the thread that owns the editor.
  DeverirThreadCenter->StartThread([self, pipelineForm = FDesigner->CSFormHandle()] {
    QString error;
    const bool saved = CCDeverir->aggregationPipelineFormSaveDataSource(pipelineForm, error);
    DeverirThreadCenter->Queue([self, saved, error] {
      if (!self)
        return;
      // Enabled again before the outcome is looked at, so a refused save leaves an editor that can
      // be changed and saved once more.
      self->SetControlsEnabled(true);
      if (!saved) {
        WShowError(error);
        emit self->SaveRefused();
        return;
      }
      self->FDesigner->MarkSaved();
      self->Saved();
    });
  });
}

void TChartsDataSourceAggregationPipelineMONGODBForm::Saved()
{
  UpdateEditingState(false);
  FDesigner->SaveLayout();
  // Closed goes out last, after the layout is stored, because the host may take the editor away in
  // answer to it.
  emit Applied();
  emit Closed();
}

bool TChartsDataSourceAggregationPipelineMONGODBForm::AskNewPipelineName(QString& name) const
{
  name = CCDeverir->chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(
    FChartsFormService, FDataSource, ChartsDataSourceJoinTreeNodeTypeAggregationPipeline);
  do {
    if (WInputSaveName(Translate(u"Aggregation Pipeline"_s), Translate(u"Enter aggregation pipeline name"_s), name) !=
        mrOk)
      return false;
  } while (!CCDeverir->chartsWorkspaceFormIsJoinTreeNodeNameAvailable(FChartsFormService, FDataSource, name));
  return true;
}

void TChartsDataSourceAggregationPipelineMONGODBForm::AddNewPipeline(const QString& name)
{
  SetControlsEnabled(false);
  // The add reads the pipeline's collection, so it runs on a worker; the editor may be gone when
  // it comes back.
  const QPointer<TChartsDataSourceAggregationPipelineMONGODBForm> self(this);
  DeverirThreadCenter->StartThread([self, name, chartsForm = FChartsFormService, dataSource = FDataSource,
                                    pipelineForm = FDesigner->CSFormHandle(),
                                    pipeline = FDesigner->PipelineFileHandle()] {
    const bool added = CCDeverir->chartsWorkspaceFormAddJoinTreeAggregationPipelineNode(chartsForm, dataSource,
                                                                                        pipelineForm, pipeline, name);
    DeverirThreadCenter->Queue([self, added, name] {
      if (!self)
        return;
      self->SetControlsEnabled(true);
      if (!added) {
        // FNew stays as it was, so another save of a new pipeline asks for its name again.
        emit self->SaveRefused();
        return;
      }
      // The pipeline is now the node of that name: a later save updates it.
      self->FNew = false;
      self->FDesigner->SavedAsNode(name);
      self->FPath->setText(self->FHolderPath.isEmpty() ? name : self->FHolderPath + u" / "_s + name);
      self->Saved();
    });
  });
}

void TChartsDataSourceAggregationPipelineMONGODBForm::SetControlsEnabled(bool enabled)
{
  // The designer is disabled along with the buttons, so its pipeline is not edited there while the
  // worker reads it.
  for (QWidget* control : std::initializer_list<QWidget*>{FApply, FCancel, FDesigner})
    control->setEnabled(enabled);
}

void TChartsDataSourceAggregationPipelineMONGODBForm::CancelClicked()
{
  if (FEditing && WConfirmWarning(Translate(u"Confirm Discard"_s), Translate(u"Discard"_s),
                                  Translate(u"Are you sure to discard the changes?"_s), true) != mrOk)
    return;
  DiscardChanges();
}

void TChartsDataSourceAggregationPipelineMONGODBForm::DiscardChanges()
{
  UpdateEditingState(false);
  FDesigner->SaveLayout();
  emit Closed();
}

// A new pipeline starts with "Cancel" and no save button; its first change brings Save Pipeline
// and "Discard". An existing node without changes reads "Back".
void TChartsDataSourceAggregationPipelineMONGODBForm::UpdateEditingState(bool editing)
{
  FEditing = editing;
  FApply->setVisible(editing);
  // A new pipeline the designer may close without losing anything is cancelled, anything else
  // left.
  FCancel->setText(editing                         ? Translate(u"Discard"_s)
                   : FNew && FDesigner->CanClose() ? Translate(u"Cancel"_s)
                                                   : Translate(u"Back"_s));
}
