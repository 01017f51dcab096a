#include "pipeline/PipelineSourceEditor.h"

#include "core/Localization.h"
#include "forms/WDialogs.h"
#include "pipeline/PipelineDesignForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TChartsDataSourceAggregationPipelineMONGODBForm::TChartsDataSourceAggregationPipelineMONGODBForm(
  QWidget* parent, const TQueryTextEditorFactory& editorFactory)
  : QWidget(parent)
{
  setObjectName(u"ChartsDataSourceAggregationPipelineMONGODBForm"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FPath = new QLabel(this);
  FPath->setObjectName(u"laPath"_s);
  FPath->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(FPath);
  FDesigner = new TAggregationPipelineMONGODBForm(this, editorFactory);
  FDesigner->setWindowFlags(Qt::Widget);
  layout->addWidget(FDesigner, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 8, 8, 8);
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
  connect(FCancel, &QPushButton::clicked, this, &TChartsDataSourceAggregationPipelineMONGODBForm::DiscardChanges);
  connect(FDesigner, &TAggregationPipelineMONGODBForm::ControlChange, this, [this] { UpdateEditingState(true); });
  UpdateEditingState(false);
}

bool TChartsDataSourceAggregationPipelineMONGODBForm::PrepareShow(TDeverirHandle chartsFormService,
                                                                  TDeverirHandle dataSource, const QString& path,
                                                                  QString& error)
{
  FPath->setText(path);
  const bool prepared = FDesigner->PrepareShowDataSource(chartsFormService, dataSource, error);
  UpdateEditingState(false);
  return prepared;
}

bool TChartsDataSourceAggregationPipelineMONGODBForm::ApplyChanges()
{
  QString error;
  if (!FDesigner->SaveToDataSource(error)) {
    WShowError(error);
    return false;
  }
  UpdateEditingState(false);
  FDesigner->SaveLayout();
  emit Applied();
  emit Closed();
  return true;
}

void TChartsDataSourceAggregationPipelineMONGODBForm::DiscardChanges()
{
  UpdateEditingState(false);
  FDesigner->SaveLayout();
  emit Closed();
}

void TChartsDataSourceAggregationPipelineMONGODBForm::UpdateEditingState(bool editing)
{
  FEditing = editing;
  FApply->setVisible(editing);
  FCancel->setText(editing ? Translate(u"Discard"_s) : Translate(u"Back"_s));
}
