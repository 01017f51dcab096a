// The box in which a designer's author writes SQL. The plain one is a QPlainTextEdit; a window
// whose host can make the script editor (colours, completion) hands that out instead, through
// TChartsDesignerHost::CreateQueryTextEditor.
//
// Main thread only.
#pragma once

#include <QList>
#include <QString>

#include "engine/CCConnType.h"
#include "DeverirAbi.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <utility>

class QWidget;
class TSearchMemo;

// One word the editor's completion offers: the text it inserts, with its placeholders (a
// character offset into it and a length), and what the list shows beside the name.
struct TQueryCompletionWord {
  int32_t WordType = 0;
  QString Name;
  QString InsertText;
  QString SubInfo;
  QString ParentInfo;
  QString Comment;
  QList<std::pair<qsizetype, qsizetype>> Placeholders;
  bool operator==(const TQueryCompletionWord&) const = default;
};

// The completion lists a designer fills: the functions an expression may call, the fields and
// parameters it may name, and the operators of a script language.
enum class TQueryCompletionList { Functions, FieldsAndParameters, Operators };

// The editing commands of an editor's popup menu and its window's menus.
enum class TQueryEditorCommand {
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  // Pastes an earlier text of the editor library's own clipboard history.
  PasteFromClipboardStack,
  SelectAll,
  // Selects the statement that holds the caret.
  SelectCurrentStatement,
  // Opens the snippet designer for a new snippet holding the selection.
  CreateSnippet,
  CopyQuotedJava,
  CopyQuotedC,
  CopyQuotedPHP,
  CopyQuotedDelphi,
  CopyQuotedObjC,
  Beautify,
  ZoomIn,
  ZoomOut,
  ZoomReset
};

class TQueryTextEditor {
public:
  virtual ~TQueryTextEditor() = default;
  // The editor's widget, filling the parent it was made in (added to the parent's layout, or to
  // a new one).
  virtual QWidget* Widget() const = 0;
  virtual QString Text() const = 0;
  // Replaces the text without counting as an edit; the change cannot be undone.
  virtual void SetText(const QString& text) = 0;
  // A read-only editor shows the text that SetText gives it and takes no typing.
  virtual void SetReadOnly(bool readOnly) = 0;
  // Puts text at the caret as an edit of the author's, and focuses the editor.
  virtual void InsertAtCaret(const QString& text) = 0;
  // Puts text at the caret like InsertAtCaret and selects its first placeholder (a character
  // offset into text and a length), so that typing replaces it; none: the caret stays after text.
  virtual void InsertWithPlaceholders(const QString& text, const QList<std::pair<qsizetype, qsizetype>>& placeholders)
  {
    (void)placeholders;
    InsertAtCaret(text);
  }
  // Replaces the text like SetText, puts the caret at a character position and marks the
  // placeholders (character offsets and lengths into text); with any, the first is selected.
  virtual void LoadWithPlaceholders(const QString& text, qsizetype caret,
                                    const QList<std::pair<qsizetype, qsizetype>>& placeholders) = 0;
  // Replaces one of the completion's lists; the plain editor completes nothing.
  virtual void SetCompletionWords(TQueryCompletionList list, const QList<TQueryCompletionWord>& words)
  {
    (void)list;
    (void)words;
  }
  // The grey text shown while the editor is empty.
  virtual void SetPlaceholderText(const QString& text) = 0;
  // The widget that takes the keyboard and the mouse (its context menu is the host's to set).
  virtual QWidget* InputWidget() const { return Widget(); }
  // Colours and completion for the scripts of a connection kind; the plain editor has none.
  virtual void SetScriptLanguage(TCCConnType connType) { (void)connType; }
  // The connection whose schemas, tables and views completion offers (read on a worker), after
  // SetScriptLanguage; 0 offers none.
  virtual void SetCompletionScope(TDeverirHandle holder) { (void)holder; }
  // Whether the command can act now (Cut and Copy need a selection, Undo something to undo); a
  // command the editor does not have is never available.
  virtual bool CanRunCommand(TQueryEditorCommand command) const
  {
    (void)command;
    return false;
  }
  // Runs the command when it can act; otherwise nothing.
  virtual void RunCommand(TQueryEditorCommand command) { (void)command; }
  virtual QString SelectedText() const { return {}; }
  // The zoom step: 0 at the normal size.
  virtual int Zoom() const { return 0; }
  // The project whose snippets the editor offers and into which Create Snippet saves; the form
  // whose identity the snippet work checks.
  virtual void SetSnippetProject(TDeverirHandle project, uint32_t formID)
  {
    (void)project;
    (void)formID;
  }
  // The project's snippet list changed: the snippet pane lists it again when it shows that
  // project (the user may have chosen another one in it).
  virtual void ReloadSnippets(TDeverirHandle project) { (void)project; }
  // The snippet pane of that project, made by SetSnippetProject and hidden until its host places
  // and shows it; nil for an editor without one.
  virtual QWidget* SnippetPane() const { return nullptr; }
  // What the find and replace bar searches, owned by the editor; none when it cannot be searched.
  virtual TSearchMemo* SearchTarget() { return nullptr; }
  // Called after each change the author makes.
  std::function<void()> OnTextModified;
};

std::unique_ptr<TQueryTextEditor> CreatePlainQueryTextEditor(QWidget* parent);
