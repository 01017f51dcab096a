/*
 * Shows a dialog whose body switches between a message label and a filterable list of model names.
 * The caller fills the public fields, calls PrepareShow, runs the dialog and then reads Model.
 * PrepareShow puts up the loading text and starts a worker, whose queued answer ends in ShowModels
 * or ShowFailure. Both finish through EndLoading, and OK stays disabled unless a list with a
 * current row has arrived.
 */
#include "shell/OptionAIAssistantModelForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/AIAssistantServices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TOptionAIAssistantModelForm::TOptionAIAssistantModelForm(QWidget* owner)
    : TBaseForm(owner), vtModel(new QListWidget), beTextFilter(new QLineEdit), laEmpty(new QLabel),
      btOK(new QPushButton(Translate(u"OK"_s))), btCancel(new QPushButton(Translate(u"Cancel"_s))),
      FBody(new QStackedWidget), FListPanel(new QWidget)
{
  setObjectName(u"OptionAIAssistantModelForm"_s);
  setWindowTitle(Translate(u"Select Model"_s));
  resize(GetScaledValue(400), GetScaledValue(300));
  vtModel->setObjectName(u"vtModel"_s);
  beTextFilter->setObjectName(u"beTextFilter"_s);
  beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  beTextFilter->setClearButtonEnabled(true);
  laEmpty->setObjectName(u"laEmpty"_s);
  laEmpty->setAlignment(Qt::AlignCenter);
  laEmpty->setWordWrap(true);
  auto* list = new QVBoxLayout(FListPanel);
  list->setContentsMargins(0, 0, 0, 0);
  list->addWidget(beTextFilter);
  list->addWidget(vtModel, 1);
  FBody->addWidget(FListPanel);
  FBody->addWidget(laEmpty);
  btOK->setObjectName(u"btOK"_s);
  btOK->setDefault(true);
  btCancel->setObjectName(u"btCancel"_s);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FBody, 1);
  layout->addLayout(buttons);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(beTextFilter, &QLineEdit::textChanged, this, [this](const QString& text) { FilterChanged(text); });
  // A double click goes through the OK button rather than straight to accept, so it does nothing
  // while that button is disabled.
  connect(vtModel, &QListWidget::itemDoubleClicked, btOK, &QPushButton::click);
}

void TOptionAIAssistantModelForm::PrepareShow()
{
  setWindowTitle(Translate(u"Loading"_s) + u" - "_s + Translate(u"Select Model"_s));
  setCursor(Qt::WaitCursor);
  laEmpty->setText(Translate(u"Loading"_s) + u"..."_s);
  FBody->setCurrentWidget(laEmpty);
  btOK->setEnabled(false);
  const uint32_t formID = FormID();
  const QPointer<TOptionAIAssistantModelForm> form(this);
  const int32_t provider = FProvider;
  // Host, key and provider are copied into the worker, which reads no member of the form: the user
  // may close the dialog while the request is still running.
  DeverirThreadCenter->StartThread([form, formID, provider, host = FAPIHost, key = FAPIKey] {
    QStringList models;
    QString error;
    const bool listed = AIAssistantObtainModels(provider, host, key, models, error);
    DeverirThreadCenter->Queue([form, formID, listed, models, error] {
      // An answer that arrives after the form is gone is dropped here, before any widget is
      // touched.
      if (!IsFormIDAlive(formID) || !form)
        return;
      if (listed)
        form->ShowModels(models);
      else
        form->ShowFailure(error);
    });
  });
}

// The typed model is chosen when listed (the last of equal names), else the first model.
void TOptionAIAssistantModelForm::ShowModels(const QStringList& models)
{
  FServerModelList = models;
  vtModel->clear();
  vtModel->addItems(models);
  // For the names a, b, a and the typed model a this gives 2; a model that is not listed gives -1,
  // and row 0 is chosen instead.
  const int typed = int(models.lastIndexOf(FModel));
  if (!models.isEmpty()) {
    vtModel->setCurrentRow(typed >= 0 ? typed : 0);
    vtModel->scrollToItem(vtModel->currentItem());
  }
  FBody->setCurrentWidget(FListPanel);
  // An empty answer still shows the list panel, but without a current row there is nothing to
  // accept.
  btOK->setEnabled(vtModel->currentItem());
  vtModel->setFocus();
  EndLoading();
}

void TOptionAIAssistantModelForm::ShowFailure(const QString& error)
{
  FErrorString = error;
  laEmpty->setText(error);
  FBody->setCurrentWidget(laEmpty);
  btOK->setEnabled(false);
  btCancel->setFocus();
  EndLoading();
}

// Both outcomes call this last, so whoever listens to Loaded finds the widgets in their final
// state.
void TOptionAIAssistantModelForm::EndLoading()
{
  setWindowTitle(Translate(u"Select Model"_s));
  unsetCursor();
  emit Loaded();
}

void TOptionAIAssistantModelForm::FilterChanged(const QString& filter)
{
  // Rows are only hidden, so the current row does not move. Every text contains the empty string,
  // so clearing the filter brings all rows back.
  for (int row = 0; row < vtModel->count(); ++row)
    vtModel->item(row)->setHidden(!vtModel->item(row)->text().contains(filter, Qt::CaseInsensitive));
}

QString TOptionAIAssistantModelForm::Model() const
{
  return vtModel->currentItem() ? vtModel->currentItem()->text() : QString();
}
