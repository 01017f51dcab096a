#include "pipeline/PipelineDesignForm.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMAggregationPipeline.h"
#include "pipeline/PipelineDesignFrame.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString ScriptFileFilter() { return Translate(u"JavaScript file (*.js)"_s) + u" (*.js);;"_s + Translate(u"All files (*.*)"_s) + u" (*)"_s; }

// A script file's text: a byte-order mark (UTF-8 or UTF-16 in either order) decides the decoding
// and is dropped; a file without one is read as UTF-8.
QString ScriptText(const QByteArray& bytes)
{
  QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
  return decoder.decode(bytes);
}

} // namespace

TAggregationPipelineMONGODBForm::TAggregationPipelineMONGODBForm(QWidget* owner) : TWindowBaseForm(owner)
{
  setObjectName(u"AggregationPipelineMONGODBForm"_s);
  SetFormType(FormTypeAggregationPipelineForm_MONGODB);
  SetFormTypeName(Translate(u"Aggregation Pipeline"_s));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(u"ToolBar"_s);
  FPreviewAll = FToolBar->addAction(Translate(u"Preview All"_s), this, [this] { FFrame->PreviewExecute(); });
  FPreviewAll->setObjectName(u"acPreviewAll"_s);
  FStop = FToolBar->addAction(Translate(u"Stop"_s), this, [this] { FFrame->StopPreview(); });
  FStop->setObjectName(u"acStop"_s);
  FImportQuery = FToolBar->addAction(Translate(u"Import Query"_s), this, &TAggregationPipelineMONGODBForm::ImportQuery);
  FImportQuery->setObjectName(u"acImportQuery"_s);
  FExportQuery = FToolBar->addAction(Translate(u"Export Query"_s), this, &TAggregationPipelineMONGODBForm::ExportQuery);
  FExportQuery->setObjectName(u"acExportQuery"_s);
  layout->addWidget(FToolBar);
  FPages = new QTabWidget(this);
  FPages->setObjectName(u"PageControl1"_s);
  FFrame = new TAggregationPipelineDesignFrame(FormID(), FPages);
  FPages->addTab(FFrame, Translate(u"Pipeline"_s));
  FScriptPreviewMemo = new QPlainTextEdit(FPages);
  FScriptPreviewMemo->setObjectName(u"FScriptPreviewMemo"_s);
  FScriptPreviewMemo->setReadOnly(true);
  FPages->addTab(FScriptPreviewMemo, Translate(u"Script Preview"_s));
  layout->addWidget(FPages, 1);
  connect(FPages, &QTabWidget::currentChanged, this, &TAggregationPipelineMONGODBForm::PageChanged);
  connect(FFrame, &TAggregationPipelineDesignFrame::ControlChange, this, [this] {
    SetCanClose(false);
    RefreshCaption();
    emit ControlChange();
  });
  connect(FFrame, &TAggregationPipelineDesignFrame::PreviewStarted, this, &TAggregationPipelineMONGODBForm::UpdateActions);
  connect(FFrame, &TAggregationPipelineDesignFrame::PreviewFinished, this, &TAggregationPipelineMONGODBForm::UpdateActions);
  PageChanged();
}

bool TAggregationPipelineMONGODBForm::PrepareShowDataSource(TDeverirHandle chartsFormService, TDeverirHandle dataSource,
                                                            QString& error)
{
  if (!FCSFormHandle) {
    CreateFormService(0);
    CCDeverir->openFormService(FCSFormHandle);
  }
  if (!CCDeverir->aggregationPipelineFormPrepareDataSource(FCSFormHandle, chartsFormService, dataSource, error))
    return false;
  TCMAggregationPipelineDesignForm_MONGODB form;
  form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FCSFormHandle));
  form.beginReadAccess();
  const TDeverirHandle pipeline = form.GetPipeline();
  form.endAccess();
  FFrame->PrepareShow(FCSFormHandle, pipeline);
  SetCanClose(true);
  RefreshCaption();
  return true;
}

bool TAggregationPipelineMONGODBForm::SaveToDataSource(QString& error)
{
  if (!CCDeverir->aggregationPipelineFormSaveDataSource(FCSFormHandle, error))
    return false;
  SetCanClose(true);
  RefreshCaption();
  return true;
}

void TAggregationPipelineMONGODBForm::PageChanged()
{
  // The script is the core library's, refilled whenever its page is shown.
  const bool script = FPages->currentWidget() == FScriptPreviewMemo;
  if (script && FCSFormHandle)
    FScriptPreviewMemo->setPlainText(CCDeverir->aggregationPipelineFormObtainMQL(FCSFormHandle));
  UpdateActions();
}

void TAggregationPipelineMONGODBForm::UpdateActions()
{
  const bool script = FPages->currentWidget() == FScriptPreviewMemo;
  FImportQuery->setVisible(!script);
  FExportQuery->setVisible(script);
  FPreviewAll->setEnabled(!FFrame->IsProcessing());
  FStop->setEnabled(FFrame->IsProcessing());
}

int TAggregationPipelineMONGODBForm::AskImport(int stageCount)
{
  const QString count = QString::number(stageCount);
  const int answer =
    WAskCustom(Translate(u"%d stage(s) found in script. Insert to or replace the pipeline?"_s).replace(u"%d"_s, count),
               Translate(u"Insert %d stages"_s).replace(u"%d"_s, count), Translate(u"Replace"_s));
  return answer == mrYes ? 1 : answer == mrNo ? 0 : -1;
}

void TAggregationPipelineMONGODBForm::ImportQuery()
{
  const QString path =
    QFileDialog::getOpenFileName(this, Translate(u"Import Query"_s), QString(), ScriptFileFilter());
  if (!path.isEmpty())
    ImportScriptFile(path);
}

bool TAggregationPipelineMONGODBForm::ImportScriptFile(const QString& path)
{
  FPages->setCurrentWidget(FFrame);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    WShowError(Translate(u"The file %1 cannot be read: %2"_s).arg(QFileInfo(path).fileName(), file.errorString()));
    return false;
  }
  const QString script = ScriptText(file.readAll());
  QString error;
  const bool read = CCDeverir->aggregationPipelineFormImportScript(FCSFormHandle, script, QFileInfo(path).fileName(),
                                                                   &TAggregationPipelineMONGODBForm::AskImport, error);
  if (!read) {
    WShowError(error);
    return false;
  }
  FFrame->ObjectToControl();
  SetCanClose(false);
  RefreshCaption();
  emit ControlChange();
  return true;
}

void TAggregationPipelineMONGODBForm::ExportQuery()
{
  QFileDialog dialog(this, Translate(u"Export Query"_s), Translate(u"Untitled"_s), ScriptFileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(u"js"_s);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    ExportScriptFile(dialog.selectedFiles().constFirst());
}

bool TAggregationPipelineMONGODBForm::ExportScriptFile(const QString& path)
{
  QSaveFile file(path);
  const QByteArray text = CCDeverir->aggregationPipelineFormObtainMQL(FCSFormHandle).toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    WShowError(Translate(u"The file %1 cannot be written: %2"_s).arg(QFileInfo(path).fileName(), file.errorString()));
    return false;
  }
  return true;
}
