// The dialogs that name a new chart (on a data source of the workspace) or a new dashboard. They
// check nothing themselves: the core library's add accepts or refuses the name and says why
// through its error callback; a refusal keeps the dialog open with the name selected. The add
// runs on a worker; its answer comes back queued and guarded by the form id, so an answer that
// arrives after the dialog was cancelled changes nothing. The new object reaches the workspace
// window through the core library's notifications, not through the dialog.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The part both dialogs share: the name, OK and Cancel, and the add on a worker.
class TChartsNewObjectForm : public TBaseForm {
  Q_OBJECT
public:
  QLineEdit* NameEdit() const { return FName; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }
  // The added object and its view-library counterpart; nil until an add succeeded.
  TDeverirHandle AddedObject() const { return FObject; }
  TDeverirHandle AddedDiagram() const { return FDiagram; }
  // Starts the add; the dialog closes with Accepted once it succeeded.
  void btOKClick();

protected:
  TChartsNewObjectForm(QWidget* owner, const QString& caption, const QString& nameCaption);
  // Adds the object named name on the worker: true with its handles, false when refused.
  using TAdd = std::function<bool(const QString& name, TDeverirHandle& object, TDeverirHandle& diagram)>;
  virtual TAdd AddWork() = 0;
  // Rows below the name (the data source of a chart) go here.
  QWidget* FClient;
  TDeverirHandle FService = 0;

private:
  QLabel* FNameLabel;
  QLineEdit* FName;
  QPushButton* FOK;
  QPushButton* FCancel;
  TDeverirHandle FObject = 0;
  TDeverirHandle FDiagram = 0;
};

class TChartsNewChartForm final : public TChartsNewObjectForm {
  Q_OBJECT
public:
  explicit TChartsNewChartForm(QWidget* owner = nullptr);
  // Proposes a name and lists the workspace's data sources behind an empty entry (no data
  // source), selecting the given one when it is listed, else the empty entry.
  void PrepareShow(TDeverirHandle designFormService, TDeverirHandle selectedDataSource);
  QComboBox* DataSourceBox() const { return cbDataSource; }
  TDeverirHandle Chart() const { return AddedObject(); }
  TDeverirHandle DVDiagram() const { return AddedDiagram(); }

protected:
  TAdd AddWork() override;

private:
  QLabel* laDataSource;
  QComboBox* cbDataSource;
};

class TChartsNewDashboardForm final : public TChartsNewObjectForm {
  Q_OBJECT
public:
  explicit TChartsNewDashboardForm(QWidget* owner = nullptr);
  void PrepareShow(TDeverirHandle designFormService);
  TDeverirHandle Dashboard() const { return AddedObject(); }
  TDeverirHandle DVDashboard() const { return AddedDiagram(); }

protected:
  TAdd AddWork() override;
};

// A data source's entry text in the new chart dialog: its display name, with a mark when it has
// changes still to apply (", Pending" inside a closing parenthesis the name ends with, else
// " (Pending)" after it).
QString DataSourceEntryText(const QString& displayName, bool pending);
