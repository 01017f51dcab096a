/*
 * Offers the open tabs in a searchable check list and reports which of them are checked.
 * PrepareShow rebuilds the model from the forms it is handed and from FAttachedForms, so that list
 * has to be filled first; NewAttachForms later reads the check marks back into form pointers. A
 * row holds its form only as a number, so a form must outlive the rows that name it. A change to a
 * row runs UpdateControls, which keeps the Attach button in step with the marks.
 */
#include "ai/AIAttachFormsDialog.h"

#include "forms/VTFilterFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int AttachFormRole = Qt::UserRole + 1;

// The number must have been made from a TBaseForm pointer, as PrepareShow does; storing the
// pointer of a derived class could give another address when cast back here.
TBaseForm* FormOf(const QStandardItem* node)
{
  return reinterpret_cast<TBaseForm*>(node->data(AttachFormRole).value<quintptr>());
}

} // namespace

TAIAssistantAttachFormsDialog::TAIAssistantAttachFormsDialog(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"AIAssistantAttachFormsDialog"_s);
  setWindowTitle(u"Attach Tabs"_s);
  resize(GetScaledValue(600), GetScaledValue(600));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);
  FTree = new TVTFilterFrame(this);
  FTree->setObjectName(u"vtForm"_s);
  FTree->SetAlwaysShowTextFilter(true);
  FTree->UseCustomFilter = true;
  FTree->beTextFilter->setPlaceholderText(u"Search"_s);
  FModel = new QStandardItemModel(this);
  FTree->VTree->setModel(FModel);
  FTree->VTree->setHeaderHidden(true);
  FTree->VTree->setRootIsDecorated(false);
  // The search is case-sensitive, so the row's text is brought to upper case to meet the text
  // typed, which comes in as upper.
  FTree->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node, const QString& upper) {
    return TVTFilterFrame::UpperAscii(node.data().toString()).contains(upper) ? tvfVisible : tvfNotVisible;
  };
  layout->addWidget(FTree, 1);
  auto* remark = new QLabel(u"* Results may vary across different AI models"_s, this);
  remark->setObjectName(u"laRemark"_s);
  layout->addWidget(remark);
  FAttach = new QPushButton(u"Attach"_s, this);
  FAttach->setObjectName(u"btAttach"_s);
  FCancel = new QPushButton(u"Cancel"_s, this);
  FCancel->setObjectName(u"btCancel"_s);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {FAttach, FCancel}) {
    button->setFixedSize(75, 25);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(FAttach, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FModel, &QStandardItemModel::itemChanged, this, &TAIAssistantAttachFormsDialog::UpdateControls);
}

void TAIAssistantAttachFormsDialog::PrepareShow(const QList<TBaseForm*>& openTabs)
{
  FModel->clear();
  for (TBaseForm* form : openTabs) {
    if (!form || !form->ObtainAIChatAttachmentInfo(true).FormServiceHandle)
      continue;
    auto* node = new QStandardItem(form->windowTitle());
    node->setEditable(false);
    node->setData(QVariant::fromValue(reinterpret_cast<quintptr>(form)), AttachFormRole);
    node->setCheckable(true);
    const bool attached = FAttachedForms.contains(form);
    node->setCheckState(attached ? Qt::Checked : Qt::Unchecked);
    // An attached tab stays attached here; its bubble detaches it.
    node->setEnabled(!attached);
    FModel->appendRow(node);
  }
  // The rows got their check marks before they joined the model, so no itemChanged was sent for
  // them and the button must be set here.
  UpdateControls();
}

QList<TBaseForm*> TAIAssistantAttachFormsDialog::NewAttachForms() const
{
  QList<TBaseForm*> forms;
  for (int row = 0; row < FModel->rowCount(); ++row)
    if (FModel->item(row)->checkState() == Qt::Checked)
      forms.append(FormOf(FModel->item(row)));
  return forms;
}

void TAIAssistantAttachFormsDialog::UpdateControls() { FAttach->setEnabled(!NewAttachForms().isEmpty()); }

// The filter frame is asked first; a key it does not take goes on to the base form.
void TAIAssistantAttachFormsDialog::keyPressEvent(QKeyEvent* event)
{
  if (!FTree->TakesDialogKey(event))
    TBaseForm::keyPressEvent(event);
}
