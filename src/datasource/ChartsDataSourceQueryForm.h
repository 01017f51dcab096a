// TChartsDataSourceQueryForm: the pane of the data source designer in which the SQL of one query
// node is written: where the query runs above the editor, "Save Query" and the cancel button
// below. The form only gathers the text and, for a new query, its name; the designer hands them
// to the core library and closes the pane once the join tree took them. Before unapplied
// changes are dropped the author is asked.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "DeverirAbi.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class TChartsDesignerHost;
class TQueryTextEditor;

class TChartsDataSourceQueryForm : public QWidget {
  Q_OBJECT
public:
  TChartsDataSourceQueryForm(QWidget* parent, TChartsDesignerHost& host);
  ~TChartsDataSourceQueryForm() override;

  // holderPath: the connection (and schema) the query runs on, connType its kind, whose script
  // language the editor writes in (colours, completion, line numbers), holder that connection,
  // whose tables and views completion offers. An empty queryName makes a new query, whose name
  // must differ from every name in takenNames (letter case aside).
  void PrepareShow(const QString& holderPath, TCCConnType connType, TDeverirHandle holder, const QString& queryName,
                   const QString& sql, const QStringList& takenNames);
  // Asks a new query's name, then hands name and text to the designer (ApplyRequested); a
  // cancelled name leaves the pane as it is.
  void ApplyChanges();
  // Closes the pane; with unapplied changes only once the author agreed. False when the author
  // kept them.
  bool DiscardChanges();
  // Whether the text changed since it was shown or last applied.
  bool IsEditing() const { return FEditing; }
  bool IsNewQuery() const { return FQueryName.isEmpty(); }
  QString QueryName() const { return FQueryName; }
  // While an apply runs the controls rest.
  void SetBusy(bool busy);

  TQueryTextEditor* Editor() const { return FEditor.get(); }
  QLabel* QueryPathLabel() const { return FQueryPath; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* CancelButton() const { return FCancel; }

signals:
  void ApplyRequested(const QString& name, const QString& sql);
  // The pane is done with: applied or discarded.
  void Closed();

private:
  void UpdateEditingState(bool editing);
  // A name for a new query: asked with the free default, again while the typed one is taken.
  bool AskNewQueryName(QString& name) const;

  QLabel* FQueryPath = nullptr;
  QPushButton* FApply = nullptr;
  QPushButton* FCancel = nullptr;
  std::unique_ptr<TQueryTextEditor> FEditor;
  QString FQueryName;
  QStringList FTakenNames;
  bool FEditing = false;
};
