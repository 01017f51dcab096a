// TChartsDataSourceQueryForm: the pane of the data source designer in which the SQL of one query
// node is written: where the query runs and "Import Query" above the editor, the find bar (Ctrl+F,
// F3; with a replace row when the editor can be searched) along its bottom, the editor's popup
// (Undo, Redo, Cut, Copy, Paste, Select All), "Save Query" and the cancel button below. The form
// only gathers the text and, for a new query, its name; the designer hands them to the core
// library and closes the pane once the join tree took them. Before unapplied changes are
// dropped the author is asked. The editor's snippet list and the parameter list are the form's;
// a host may show them in panes of its own, and they go with the form wherever they stand.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "DeverirAbi.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class TChartsDesignerHost;
class TQueryTextEditor;
class TSearchBar2Frame;
class TSearchBar2HandlerForMemoAndGrid;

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

  // "Import Query": the text of an SQL file (UTF-8, or as its byte-order mark says) replaces the
  // editor's as an edit of the author's; a file that cannot be read or is not such text is named
  // in an error box and the editor keeps its text. False then.
  bool ImportQueryFile(const QString& path);
  void ShowFind();
  void FindNext();

  TQueryTextEditor* Editor() const { return FEditor.get(); }
  QLabel* QueryPathLabel() const { return FQueryPath; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* CancelButton() const { return FCancel; }
  QPushButton* ImportQueryButton() const { return FImportQuery; }
  TSearchBar2Frame* SearchBar() const { return FSearchBar; }
  QMenu* PopupMenu() const { return FPopup; }
  // The snippets of the project the editor was given (nil before, or for an editor without them).
  QWidget* SnippetManagerFrame() const;
  // The workspace's parameters; nil where the host has none.
  QWidget* ParameterPanel() const { return FParameterPanel; }

signals:
  // The user changed the query (typed, pasted, imported).
  void Edited();
  void ApplyRequested(const QString& name, const QString& sql);
  // The name a new query asks for before it is applied was not given: the edits stay.
  void ApplyGivenUp();
  // The pane is done with: applied or discarded.
  void Closed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreatePopup();
  void CreateSearchBar(QWidget* memo);
  void ImportQuery();
  void UpdateEditingState(bool editing);
  // A name for a new query: asked with the free default, again while the typed one is taken.
  bool AskNewQueryName(QString& name) const;

  QLabel* FQueryPath = nullptr;
  QPushButton* FApply = nullptr;
  QPushButton* FCancel = nullptr;
  QPushButton* FImportQuery = nullptr;
  QMenu* FPopup = nullptr;
  TSearchBar2Frame* FSearchBar = nullptr;
  std::unique_ptr<TSearchBar2HandlerForMemoAndGrid> FSearchHandler;
  // Kept where the host shows it; freed with the form.
  QPointer<QWidget> FParameterPanel;
  std::unique_ptr<TQueryTextEditor> FEditor;
  QString FQueryName;
  QStringList FTakenNames;
  bool FEditing = false;
};
