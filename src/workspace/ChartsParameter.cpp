#include "workspace/ChartsParameter.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "forms/MainThreadSteps.h"
#include "model/CMChartsParameter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TChartsParameterForm::TChartsParameterForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"ChartsParameterForm"_s);
  plClient = new QWidget(this);
  auto* fields = new QFormLayout(plClient);
  FValueEdit = new QLineEdit(plClient);
  fields->addRow(u"Current Value"_s, FValueEdit);
  btOK = new QPushButton(u"OK"_s, this);
  btOK->setDefault(true);
  btCancel = new QPushButton(u"Cancel"_s, this);
  connect(btOK, &QPushButton::clicked, this, &TChartsParameterForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plClient, 1);
  layout->addLayout(bottom);
  resize(500, 50);
}

TChartsParameterForm::~TChartsParameterForm()
{
  if (FNewParameterHandle && CCDeverir)
    CCDeverir->chartsWorkspaceFormCancelUpdateParameter(FCSFormHandle, FNewParameterHandle);
}

void TChartsParameterForm::SetControlsEnabled(bool enabled)
{
  btOK->setEnabled(enabled);
  btCancel->setEnabled(enabled);
  plClient->setEnabled(enabled);
}

void TChartsParameterForm::PrepareShow(TDeverirHandle CSFormHandle, TDeverirHandle ParameterHandle,
                                       bool forPresentation)
{
  FCSFormHandle = CSFormHandle;
  FSrcParameterHandle = ParameterHandle;
  FForPresentation = forPresentation;
  SetControlsEnabled(false);
  FNewParameterHandle = ParameterHandle ? CCDeverir->chartsWorkspaceFormEditParameter(CSFormHandle, ParameterHandle)
                                        : CCDeverir->chartsWorkspaceFormAddParameter(CSFormHandle);
  SetControlsEnabled(FNewParameterHandle != 0);
  TCMChartsParameter copy;
  copy.setCCHandle(FNewParameterHandle);
  QString name;
  if (FNewParameterHandle) {
    const TCMReadAccess access(copy);
    name = copy.GetName();
    FValueEdit->setText(copy.CurrentValue());
  }
  if (!ParameterHandle)
    setWindowTitle(u"New Parameter"_s);
  else
    setWindowTitle(forPresentation ? name : u"Edit Parameter"_s);
}

void TChartsParameterForm::btOKClick()
{
  if (!FNewParameterHandle)
    return;
  SetControlsEnabled(false);
  {
    TCMChartsParameter copy;
    copy.setCCHandle(FNewParameterHandle);
    const TCMReadWriteAccess access(copy);
    copy.SetStringProperty(TCMChartsParameter::pnCurrentValue, FValueEdit->text());
  }
  const uint32_t formID = FormID();
  const TDeverirHandle formService = FCSFormHandle;
  const TDeverirHandle dirty = FNewParameterHandle;
  const TDeverirHandle source = FSrcParameterHandle;
  const bool forPresentation = FForPresentation;
  auto commit = [this, formID, formService, dirty, source, forPresentation] {
    const bool ok = CCDeverir->chartsWorkspaceFormUpdateParameter(formService, dirty, source, forPresentation);
    SynchronizeStepInMainThread([this, formID, ok] {
      if (!IsFormIDAlive(formID))
        return;
      if (ok) {
        FNewParameterHandle = 0;
        accept();
      }
      SetControlsEnabled(true);
    });
  };
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread(commit);
  else
    commit();
}
