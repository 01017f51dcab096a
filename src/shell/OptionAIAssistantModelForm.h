// The AI page's model picker: asks the core library on a worker which models a provider offers
// for the host and key typed on the page, lists them under a text filter with the typed model
// chosen, and gives back the chosen name. A failure shows the core library's reason instead.
#pragma once

#include "forms/BaseForm.h"
#include "model/CMAIAssistantConfig.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class TOptionAIAssistantModelForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TOptionAIAssistantModelForm(QWidget* owner = nullptr);

  // Set by the caller before PrepareShow.
  QString FAPIHost;
  QString FAPIKey;
  QString FModel;
  TCMAIAssistantProvider FProvider = AIAssistantProviderOpenAI;

  // Starts loading and returns at once.
  void PrepareShow();
  // The chosen model, also while the filter hides it; empty when none is chosen.
  QString Model() const;
  QString ErrorString() const { return FErrorString; }
  // The fetched names as the core library gave them: the typed model is chosen when listed
  // (the last of equal names), else the first.
  void ShowModels(const QStringList& models);

  QListWidget* vtModel;
  QLineEdit* beTextFilter;
  QLabel* laEmpty;
  QPushButton* btOK;
  QPushButton* btCancel;

signals:
  // The list or the failure is shown.
  void Loaded();

private:
  void ShowFailure(const QString& error);
  void FilterChanged(const QString& filter);
  void EndLoading();

  QStringList FServerModelList;
  QString FErrorString;
  QStackedWidget* FBody;
  QWidget* FListPanel;
};
