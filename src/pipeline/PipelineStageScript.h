// The script editor of a pipeline stage: the text of the stage in the editor its host hands out
// (the script editor with colours and completion, or a plain text box), completion of the stage
// operators, the query and expression operators and the source collection's field names, the
// editor's popup commands (beautify, create a snippet from the selection, undo and redo,
// clipboard, copy with quotes, select the current statement, select all) and its paste from the
// editor library's clipboard stack (no popup item) enabled only when they can act, and the find
// and replace bar along its bottom. Main thread only.
#pragma once

#include "widgets/QueryTextEditor.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TSearchBar2Frame;
class TSearchBar2HandlerForMemoAndGrid;

// Makes the text editor of a designer in a parent widget.
using TQueryTextEditorFactory = std::function<std::unique_ptr<TQueryTextEditor>(QWidget* parent)>;

// The operators a stage's script may name, each once: the stage operators first, then the query
// and expression operators, then the accumulators.
const QStringList& PipelineScriptOperators();

class TPipelineStageScript : public QWidget {
  Q_OBJECT
public:
  // Without a factory the editor is a plain text box.
  explicit TPipelineStageScript(const TQueryTextEditorFactory& factory, QWidget* parent = nullptr);
  ~TPipelineStageScript() override;

  QString Text() const;
  // Replaces the text and its undo history; no edit is reported.
  void SetText(const QString& text);
  TQueryTextEditor* Editor() const { return FEditor.get(); }
  // The field names completion offers, as they stand and as "$" field paths.
  void SetFieldNames(const QStringList& names);

  // The find bar opens with the selected text; Replace adds its replace row.
  void ShowFind();
  void ShowReplace();
  void FindNext();
  TSearchBar2Frame* SearchBar() const { return FSearchBar; }

  QMenu* PopupMenu() const { return FPopup; }
  // The editor's command of that object name ("acUndoM", "acPasteFromClipboardStack"); nil when
  // there is none.
  QAction* EditorAction(const QString& name) const;
  // Enables the commands that can act now (as the popup opens).
  void UpdateEditorActions();
  void RunCommand(TQueryEditorCommand command);

signals:
  // The user changed the text.
  void TextModified();

private:
  void CreatePopup();
  QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption, TQueryEditorCommand command);

  std::unique_ptr<TQueryTextEditor> FEditor;
  TSearchBar2Frame* FSearchBar = nullptr;
  std::unique_ptr<TSearchBar2HandlerForMemoAndGrid> FSearchHandler;
  QMenu* FPopup = nullptr;
  QAction* FQuotedMenu = nullptr;
  QList<std::pair<QAction*, TQueryEditorCommand>> FCommands;
};
