/*
 * Configures script editors from the global DeverirOptions and finds the statement at a text
 * position. SetupAutoCompleteMemo builds on ApplyEditorOptions and adds completion, so a caller
 * that wants a setting different from the options must apply it afterwards.
 */
#include "editor/EditorSetup.h"

#include "core/DeverirOptions.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EEMemo.h"
#include "engine/CCDeverir.h"

void ApplyEditorOptions(TEEMemo* editor, TCCConnType connType)
{
  const TDeverirOptions& options = DeverirOptions;
  editor->SetFontName(options.EditorFont.family());
  editor->SetFontSize(options.EditorFont.pointSize());
  // The call is virtual: a preview view gets its own background colour here.
  editor->ApplyThemeColors();
  editor->SetShowLineNumber(options.EditorShowLineNumber);
  editor->SetUseFolding(options.EditorUseCodeFolding);
  editor->SetUseBraceHighlight(options.EditorUseBraceHighlighting);
  editor->SetUseSyntaxHighlight(options.UseSyntaxHighlighting);
  editor->SetWordWrap(options.EditorUseWordWrap);
  editor->SetTabWidth(options.EditorTabStops);
  editor->SetUseTabCharacter(!options.EditorInsertSpaces);
  editor->SetLanguageWithConnType(connType);
}

void ObtainSQLRangeAtPosition(TEEMemo* editor, TCCConnType connType, int64_t position, int64_t& start, int64_t& length)
{
  // A start of -1 stands for nothing found and leaves the caller's values alone below.
  int64_t foundStart = -1;
  int64_t foundLength = 0;
  editor->ExecuteWithDirectBuffer([&](const char* buffer) {
    const TDeverirHandle splitter = CCDeverir->beginSplitter(connType, buffer, editor->GetTextLength());
    CCDeverir->getSQLInPosition(splitter, position, foundStart, foundLength);
    CCDeverir->endSplitter(splitter);
  });
  if (foundStart < 0 || foundLength <= 0)
    return;
  const QByteArray statement = editor->GetTextInRange(foundStart, foundLength);
  // Bytes below 33 count as blanks. A statement found at 10 with length 11, made of a line break,
  // two spaces and SELECT 1, gives skipped 3, start 13 and length 8. The unsigned cast keeps UTF-8
  // bytes above 127 from comparing as negative and being skipped.
  qsizetype skipped = 0;
  while (skipped < statement.size() && static_cast<unsigned char>(statement[skipped]) < 33)
    ++skipped;
  start = foundStart + skipped;
  length = foundLength - skipped;
}

void SetupAutoCompleteMemo(TEEAutoCompleteMemo* editor, TCCConnType connType, TDeverirHandle scope)
{
  ApplyEditorOptions(editor, connType);
  // Identifiers of the previous scope go first; with a scope of 0 none are fetched in their place.
  editor->ClearIdentifiers();
  editor->SetUseAutoComplete(DeverirOptions.UseCodeCompletion);
  editor->SetParserConnType(connType);
  editor->SetParserCurrentTargetRef(scope);
  if (scope)
    editor->FetchIdentifiers_Async(scope, {});
  // Matched and selected identifiers get the same soft olive tint in either theme.
  const QColor identifierMark(0x99, 0x99, 0x66, 0x32);
  editor->SetStyleIDColor("qp2:id.matched", identifierMark, QString());
  editor->SetStyleIDColor("qp2:id.selection", identifierMark, QString());
}
