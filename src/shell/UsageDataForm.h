// The usage-data viewer of the options dialog's General page: the usage data of this run and of
// the earlier runs the statistics library keeps, each as JSON text, chosen in a drop-down list.
// It only reads.
#pragma once

#include "forms/BaseForm.h"
#include "model/UsageStatistics.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TUsageDataForm : public TBaseForm {
  Q_OBJECT
public:
  // Lists the sessions given, "Current" first, and shows the first.
  explicit TUsageDataForm(const QList<TUsageJson>& sessions, QWidget* owner = nullptr);

  QComboBox* cbUsageSession;
  QPlainTextEdit* meUsageData;
  QPushButton* btClose;

private:
  void cbUsageSessionChange();

  QList<TUsageJson> FHistoryList;
};

// The General page's Usage Data...: the viewer over the statistics library's sessions, modal.
void ShowUsageDataForm(QWidget* owner);
