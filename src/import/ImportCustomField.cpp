/*
 * Edits one field's value format in a dialog that never touches the field until OK. prepareShow
 * makes a working formatting and hands the core library's pane to the control frame, which shows
 * it. btOKClick copies the working formatting into the field mapping and deletes the one it
 * replaces. The destructor deletes the working formatting on every way out, so the field must
 * never be given that handle itself.
 */
#include "import/ImportCustomField.h"

#include "controls/ControlFrame.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "import/ImportWrappers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TImportCustomField::TImportCustomField(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"ImportCustomField"_s);
  setWindowTitle(Translate(u"Custom Field Format"_s));
  setSizeGripEnabled(true);
  FControlFrame = new TControlFrame(this);
  FControlFrame->ParentFormID = FormID();
  plSeparator = new QFrame(this);
  plSeparator->setFrameShape(QFrame::HLine);
  plSeparator->setFrameShadow(QFrame::Sunken);
  auto* bottom = new QWidget(this);
  btOK = new QPushButton(Translate(u"OK"_s), bottom);
  btCancel = new QPushButton(Translate(u"Cancel"_s), bottom);
  // Neither button takes Enter or Escape: the pane's edits use them.
  btOK->setAutoDefault(false);
  btCancel->setAutoDefault(false);
  connect(btOK, &QPushButton::clicked, this, &TImportCustomField::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = NewColumnLayout(this);
  layout->addWidget(FControlFrame, 1);
  layout->addWidget(plSeparator);
  layout->addWidget(bottom);
  setMinimumSize(GetScaledValue(600), GetScaledValue(500));
  resize(minimumSize());
  SetFitsScreenOnShow(true);
}

// The pane's widgets go before the working formatting (and its pane) does.
TImportCustomField::~TImportCustomField()
{
  // The frame is held by a QPointer, so this deletes nothing if the frame has already gone, and
  // the pointer is null afterwards when the base class deletes the remaining children.
  delete FControlFrame.data();
  DeleteWorkingFormatting();
}

// The working formatting starts as the format the import reads the field with: a copy of the
// field's own, else of its source's value format (the defaults while the source's is untouched).
void TImportCustomField::prepareShow()
{
  TDeverirHandle current = 0;
  if (FCMImportFieldMappingHandle)
    current = TOpened<TCMImportFieldMapping>(FCMImportFieldMappingHandle)->CustomFormatting();
  if (!current && FCMImportTableMappingHandle)
    if (const TDeverirHandle source =
          TOpened<TCMImportTableMapping>(FCMImportTableMappingHandle)->SourceDataFormatting())
      current = TOpened<TCMImportSourceDataFormatting>(source)->GetImportFieldDataFormatting();
  // With current still 0, neither the field nor the source has a formatting to copy from, and the
  // call is made without a model.
  FCMImportFieldDataFormattingHandle = CCDeverir->importFormCreateDataFormatting(FImportFormHandle, current);
  if (!FCMImportFieldDataFormattingHandle)
    return;
  CCDeverir->importFormRefreshCustomFieldFormatPropertiesForFieldMapping(FImportFormHandle, FCMImportTableMappingHandle,
                                                                         FCMImportFieldDataFormattingHandle);
  TCMImportWizardForm form;
  form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FImportFormHandle));
  form.beginReadAccess();
  const TDeverirHandle root = form.CustomFieldFormatPropertyScrollBox();
  form.endAccess();
  if (root)
    FControlFrame->prepareShow(root);
}

// The field keeps a copy: the working formatting is deleted when the dialog closes.
void TImportCustomField::btOKClick()
{
  // Comes before the copy is taken: changes posted later would reach only the working formatting,
  // which is deleted with the dialog.
  if (FControlFrame)
    FControlFrame->postPendingChanges();
  const TDeverirHandle copy =
    FCMImportFieldDataFormattingHandle
      ? CCDeverir->importFormCreateDataFormatting(FImportFormHandle, FCMImportFieldDataFormattingHandle)
      : 0;
  // Without a copy to give, the dialog ends as cancelled and FSaved stays false.
  if (!copy || !FCMImportFieldMappingHandle) {
    reject();
    return;
  }
  // The old handle is read before it is overwritten and deleted only after the field points to the
  // copy, so the field never refers to a deleted formatting.
  TDeverirHandle previous = 0;
  {
    TOpened<TCMImportFieldMapping> field(FCMImportFieldMappingHandle);
    previous = field->CustomFormatting();
    field->SetCustomFormatting(copy);
  }
  if (previous)
    CCDeverir->importFormDeleteDataFormatting(FImportFormHandle, previous);
  FSaved = true;
  accept();
}

void TImportCustomField::DeleteWorkingFormatting()
{
  // The handle is zeroed as it is read, so a second call finds nothing to delete.
  if (const TDeverirHandle working = std::exchange(FCMImportFieldDataFormattingHandle, 0); working && CCDeverir)
    CCDeverir->importFormDeleteDataFormatting(FImportFormHandle, working);
}
