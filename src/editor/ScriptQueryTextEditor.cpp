/*
 * Adapts the completion editor to the TQueryTextEditor interface that designers use, and falls
 * back to a plain editor when the library is not loaded. Calls from the host pass through
 * TScriptQueryTextEditor to the memo, with QString character positions turned into the UTF-8 byte
 * positions the memo counts in. Edits come back through OnTextModified, except while SetText
 * itself replaces the text. The connection kind kept in FConnType is shared by the snippet pane
 * and the search for the current statement.
 */
#include "editor/ScriptQueryTextEditor.h"

#include "core/DeverirOptions.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EEMemoSearchTarget.h"
#include "editor/EditorSetup.h"
#include "editor/SnippetManagerFrame.h"
#include "engine/LibEE.h"
#include "model/CMProject.h"

#include <QApplication>
#include <QPointer>

namespace {

// The adapter does not own the memo, which belongs to the parent widget. Either may go first, so
// the methods check FMemo before they use it.
class TScriptQueryTextEditor final : public TQueryTextEditor {
public:
  explicit TScriptQueryTextEditor(QWidget* parent) : FMemo(new TEEAutoCompleteMemo), FSearchTarget(FMemo)
  {
    FMemo->setObjectName(QStringLiteral("EEMemo"));
    FMemo->InitEditor(parent);
    // The memo is the context object but the lambda uses the adapter, so the connection has to be
    // cut when the adapter goes.
    FModified = QObject::connect(FMemo, &TEEMemo::TextModified, FMemo, [this](int64_t, int64_t) {
      if (!FSettingText && OnTextModified)
        OnTextModified();
    });
  }
  // The editor outlives this adapter while its parent tears it down.
  // The snippet list inserts into this editor's memo: it goes with the editor, wherever a host
  // placed it.
  ~TScriptQueryTextEditor() override
  {
    QObject::disconnect(FModified);
    // If the pane was already destroyed with its parent, the QPointer is null and the delete does
    // nothing.
    delete FSnippets.data();
  }

  QWidget* Widget() const override { return FMemo; }
  QWidget* InputWidget() const override { return FMemo ? FMemo->EditorWidget() : nullptr; }
  QString Text() const override { return FMemo ? QString::fromUtf8(FMemo->GetText()) : QString(); }
  void SetText(const QString& text) override
  {
    if (!FMemo)
      return;
    // The flag keeps a text set by the program from being reported as an edit of the user.
    // Clearing the undo history stops Undo from bringing back the text before it.
    FSettingText = true;
    FMemo->SetText(text.toUtf8());
    FMemo->ClearUndo();
    FSettingText = false;
  }
  void SetReadOnly(bool readOnly) override
  {
    if (FMemo)
      FMemo->SetReadOnly(readOnly);
  }
  void InsertAtCaret(const QString& text) override
  {
    if (!FMemo)
      return;
    // The caret moves by the UTF-8 size and not by the number of characters: a single é moves it
    // by 2.
    const QByteArray inserted = text.toUtf8();
    const int64_t position = FMemo->GetCurrentPosition();
    FMemo->InsertText(position, inserted);
    FMemo->GotoPosition(position + inserted.size());
    FMemo->setFocus();
  }
  // The placeholders become the editor's, and the first is selected.
  void InsertWithPlaceholders(const QString& text, const QList<std::pair<qsizetype, qsizetype>>& placeholders) override
  {
    // Without placeholders this is a plain insertion, and InsertAtCaret makes its own check for a
    // missing memo.
    if (!FMemo || placeholders.isEmpty()) {
      InsertAtCaret(text);
      return;
    }
    const int64_t position = FMemo->GetCurrentPosition();
    FMemo->InsertText(position, text.toUtf8());
    // Each pair counts characters within text. With the caret at 10 and the text "é = x", the pair
    // 4, 1 has 5 bytes before it, so the placeholder is set at 15 with length 1.
    for (const auto& [start, length] : placeholders)
      FMemo->SetPlaceholder(position + text.left(start).toUtf8().size(), text.mid(start, length).toUtf8().size());
    // The caret returns to the start of the insertion so that the search for a placeholder begins
    // before the new ones.
    FMemo->GotoPosition(position);
    FMemo->GotoPlaceholder();
    FMemo->setFocus();
  }
  // Placeholders and caret are byte positions to the editor.
  void LoadWithPlaceholders(const QString& text, qsizetype caret,
                            const QList<std::pair<qsizetype, qsizetype>>& placeholders) override
  {
    if (!FMemo)
      return;
    // The old placeholders refer to positions in the old text, so they are removed before it is
    // replaced.
    for (const TEEPlaceholder& old : FMemo->GetPlaceholders())
      FMemo->RemovePlaceholder(old.StartPos, old.Length);
    SetText(text);
    // Gives the byte offset of a character position. In "é(a)" the pair 2, 1 becomes start 3 and
    // length 4 - 3 = 1.
    const auto bytes = [&text](qsizetype characters) { return int64_t(text.left(characters).toUtf8().size()); };
    for (const auto& [start, length] : placeholders)
      FMemo->SetPlaceholder(bytes(start), bytes(start + length) - bytes(start));
    FMemo->GotoPosition(bytes(caret));
    // With placeholders the given caret gives way to the first of them, searched for from the
    // start of the text.
    if (!placeholders.isEmpty()) {
      FMemo->GotoPosition(0);
      FMemo->GotoPlaceholder();
    }
  }
  void SetPlaceholderText(const QString& text) override
  {
    if (FMemo)
      FMemo->SetTextPlaceholder(text);
  }
  void SetCompletionWords(TQueryCompletionList list, const QList<TQueryCompletionWord>& words) override
  {
    if (!FMemo)
      return;
    // The words are converted to the library's UTF-8 form first and handed over in a single call.
    QList<TEEAutoCompleteKeyword> keywords;
    keywords.reserve(words.size());
    for (const TQueryCompletionWord& word : words) {
      // The last two members start empty; Placeholders is filled below with offsets relative to
      // the word's inserted text, not to the document.
      TEEAutoCompleteKeyword keyword{word.WordType,
                                     word.Name.toUtf8(),
                                     word.InsertText.toUtf8(),
                                     word.SubInfo.toUtf8(),
                                     word.ParentInfo.toUtf8(),
                                     word.Comment.toUtf8(),
                                     {},
                                     {}};
      // The editor library counts bytes of the inserted text.
      for (const auto& [start, length] : word.Placeholders)
        keyword.Placeholders.append(
          {word.InsertText.left(start).toUtf8().size(), word.InsertText.mid(start, length).toUtf8().size()});
      keywords.append(std::move(keyword));
    }
    FMemo->AddAutoCompleteKeywords(ListOf(list), keywords);
  }
  void SetScriptLanguage(TCCConnType connType) override
  {
    if (!FMemo)
      return;
    // Stored even when there is no snippet pane yet: SetSnippetProject passes it on when it
    // creates one, and SelectCurrentStatement splits the text by it.
    FConnType = connType;
    // A new snippet takes the editor's database type, and the pane lists that type's snippets.
    if (FSnippets)
      FSnippets->SetConnType(connType);
    // The scope of 0 drops the current completion scope and its identifiers, so SetCompletionScope
    // has to be called after a change of language, not before.
    SetupAutoCompleteMemo(FMemo, connType, 0);
    // The setup applies the user's line number option, so showing them regardless has to come
    // after it.
    FMemo->SetShowLineNumber(true);
  }
  void SetCompletionScope(TDeverirHandle holder) override
  {
    if (!FMemo)
      return;
    // The parser gets its target before the identifiers are fetched; a holder of 0 leaves it
    // without a target and empties the list.
    FMemo->SetParserCurrentTargetRef(holder);
    if (holder)
      FMemo->FetchIdentifiers_Async(holder, {});
    else
      FMemo->ClearIdentifiers();
  }
  // A snippet pane beside the editor, hidden until its host places it: its snippets complete in
  // the editor, and it opens the snippet designer.
  void SetSnippetProject(TDeverirHandle project, uint32_t formID) override
  {
    // A handle that yields no project wrapper leaves the pane as it was.
    auto* wrapper = dynamic_cast<TCMProject*>(ObtainCMBase(project, true));
    if (!FMemo || !wrapper)
      return;
    // The pane is created once; later calls give the same pane another project and form.
    if (!FSnippets) {
      FSnippets = new TSnippetManagerFrame(FMemo->parentWidget());
      FSnippets->hide();
      FSnippets->SetSnippetMemo(FMemo);
    }
    // Form, connection kind and project are set before the reload, which lists the snippets for
    // them.
    FSnippets->SetOwnerFormID(formID);
    FSnippets->SetConnType(FConnType);
    FSnippets->SetProject(wrapper);
    FSnippets->PrepareShow();
    FSnippets->ReloadSnippets();
  }
  void ReloadSnippets(TDeverirHandle project) override
  {
    // A reload meant for another project is ignored, since this pane does not show it.
    if (FSnippets && FSnippets->GetProject() && FSnippets->GetProject()->FCCHandle == project)
      FSnippets->ReloadSnippets();
  }
  QWidget* SnippetPane() const override { return FSnippets; }
  bool CanRunCommand(TQueryEditorCommand command) const override
  {
    if (!FMemo)
      return false;
    // Selection 0 is the one that SelectedText reads too, so the check and the text handed to a
    // new snippet agree.
    const bool selection = FMemo->GetSelectionLength(0) > 0;
    switch (command) {
    case TQueryEditorCommand::CreateSnippet:
      // The pane is required as well as a selection, because RunCommand calls it without a check
      // of its own.
      return selection && FSnippets;
    case TQueryEditorCommand::Undo:
      return FMemo->CanUndo();
    case TQueryEditorCommand::Redo:
      return FMemo->CanRedo();
    case TQueryEditorCommand::Cut:
      return selection && !FMemo->ReadOnly();
    case TQueryEditorCommand::Paste:
      return FMemo->CanPaste();
    case TQueryEditorCommand::PasteFromClipboardStack:
      return FMemo->CanPasteFromClipboardStack();
    case TQueryEditorCommand::Copy:
    case TQueryEditorCommand::CopyQuotedJava:
    case TQueryEditorCommand::CopyQuotedC:
    case TQueryEditorCommand::CopyQuotedPHP:
    case TQueryEditorCommand::CopyQuotedDelphi:
    case TQueryEditorCommand::CopyQuotedObjC:
      return selection;
    case TQueryEditorCommand::Beautify:
      return !FMemo->ReadOnly();
    case TQueryEditorCommand::SelectAll:
    case TQueryEditorCommand::SelectCurrentStatement:
    case TQueryEditorCommand::ZoomIn:
    case TQueryEditorCommand::ZoomOut:
    case TQueryEditorCommand::ZoomReset:
      return true;
    }
    // Reached only by a value outside the enumeration, as the switch has no default.
    return false;
  }
  void RunCommand(TQueryEditorCommand command) override
  {
    // The state may have changed since a menu was filled, so it is checked again. This also
    // guarantees the memo, and for CreateSnippet the pane, to the cases below.
    if (!CanRunCommand(command))
      return;
    switch (command) {
    case TQueryEditorCommand::Undo:
      return FMemo->Undo();
    case TQueryEditorCommand::Redo:
      return FMemo->Redo();
    case TQueryEditorCommand::Cut:
      return FMemo->Cut();
    case TQueryEditorCommand::Copy:
      return FMemo->Copy();
    case TQueryEditorCommand::Paste:
      return FMemo->Paste();
    case TQueryEditorCommand::PasteFromClipboardStack:
      return FMemo->PasteFromClipboardStack();
    case TQueryEditorCommand::SelectAll:
      return FMemo->SelectAll();
    case TQueryEditorCommand::SelectCurrentStatement:
      return SelectCurrentStatement();
    case TQueryEditorCommand::CreateSnippet:
      return FSnippets->NewSnippetFromString(SelectedText());
    case TQueryEditorCommand::CopyQuotedJava:
      return FMemo->CopyQuotedString(CopyWithLanguageJAVA);
    case TQueryEditorCommand::CopyQuotedC:
      return FMemo->CopyQuotedString(CopyWithLanguageC);
    case TQueryEditorCommand::CopyQuotedPHP:
      return FMemo->CopyQuotedString(CopyWithLanguagePHP);
    case TQueryEditorCommand::CopyQuotedDelphi:
      return FMemo->CopyQuotedString(CopyWithLanguageDELPHI);
    case TQueryEditorCommand::CopyQuotedObjC:
      return FMemo->CopyQuotedString(CopyWithLanguageOBJC);
    case TQueryEditorCommand::Beautify:
      return Beautify();
    case TQueryEditorCommand::ZoomIn:
      return FMemo->ZoomIn();
    case TQueryEditorCommand::ZoomOut:
      return FMemo->ZoomOut();
    case TQueryEditorCommand::ZoomReset:
      return FMemo->ResetZoom();
    }
  }
  QString SelectedText() const override { return FMemo ? QString::fromUtf8(FMemo->GetSelectedText(0)) : QString(); }
  int Zoom() const override { return FMemo ? int(FMemo->GetZoom()) : 0; }
  // The target is a member of the adapter, so the pointer must not be used after the adapter is
  // destroyed.
  TSearchMemo* SearchTarget() override { return &FSearchTarget; }

private:
  static int64_t ListOf(TQueryCompletionList list)
  {
    switch (list) {
    case TQueryCompletionList::Functions:
      return EESnippetList;
    case TQueryCompletionList::FieldsAndParameters:
      return EEParameterList;
    case TQueryCompletionList::Operators:
      // No scope holder fills the identifiers list of a script language's editor.
      return EEIdentifierList;
    }
    return EEParameterList;
  }
  // The statement around the caret, found by the core library's splitter for the editor's
  // connection kind; nothing when there is none.
  void SelectCurrentStatement()
  {
    // ObtainSQLRangeAtPosition leaves both values alone when it finds nothing, so length stays 0
    // and the selection is kept. A statement of blanks alone ends with length 0 too.
    int64_t start = 0, length = 0;
    ObtainSQLRangeAtPosition(FMemo, FConnType, FMemo->GetCurrentPosition(), start, length);
    if (length <= 0)
      return;
    FMemo->SetCurrentPosition(start);
    // The end is a position, not a length: a statement at 10 with length 8 is selected from 10 to
    // 18.
    FMemo->SetSelectionStart(0, start);
    FMemo->SetSelectionEnd(0, start + length);
  }
  // The hourglass shows while the text is reformatted and goes on every path.
  void Beautify()
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FMemo->Beautify(DeverirOptions.FormatBraceLength, DeverirOptions.FormatUpper);
    QApplication::restoreOverrideCursor();
  }

  // Members are initialised in the order of declaration. FSearchTarget is built from FMemo and
  // must stay below it.
  QPointer<TEEAutoCompleteMemo> FMemo;
  QPointer<TSnippetManagerFrame> FSnippets;
  TEEMemoSearchTarget FSearchTarget;
  QMetaObject::Connection FModified;
  TCCConnType FConnType = ccUnknown;
  // True only while SetText runs; the TextModified handler reads it.
  bool FSettingText = false;
};

} // namespace

std::unique_ptr<TQueryTextEditor> CreateScriptQueryTextEditor(QWidget* parent)
{
  // Without the editor library there is no script editor to make.
  if (LibEELoadState() != lsLoaded)
    return CreatePlainQueryTextEditor(parent);
  return std::make_unique<TScriptQueryTextEditor>(parent);
}
