#include "editor/EditorSetup.h"

#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "editor/EEMemo.h"

namespace {

// Option colours are stored as 0xBBGGRR.
QColor OptionColor(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

} // namespace

void ApplyEditorOptions(TEEMemo* editor, TCCConnType connType)
{
  const TDeverirOptions& options = DeverirOptions;
  editor->SetFontName(options.EditorFont.family());
  editor->SetFontSize(options.EditorFont.pointSize());
  const bool dark = IsDarkTheme();
  const QColor background = OptionColor(dark ? options.EditorBackgroundColorDark : options.EditorBackgroundColor);
  const QColor common = OptionColor(dark ? options.EditorCommonColorDark : options.EditorCommonColor);
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Window, background);
  editor->setPalette(palette);
  editor->SetBackgroundColor(background);
  editor->SetStyleColor(SyntaxColorTypeDefault, common);
  editor->SetStyleColor(SyntaxColorTypeComment,
                        OptionColor(dark ? options.EditorCommentsColorDark : options.EditorCommentsColor));
  editor->SetStyleColor(SyntaxColorTypeNumber,
                        OptionColor(dark ? options.EditorNumbersColorDark : options.EditorNumbersColor));
  editor->SetStyleColor(SyntaxColorTypeString,
                        OptionColor(dark ? options.EditorStringsColorDark : options.EditorStringsColor));
  editor->SetStyleColor(SyntaxColorTypeKeyword,
                        OptionColor(dark ? options.EditorKeywordsColorDark : options.EditorKeywordsColor));
  editor->SetStyleColor(SyntaxColorTypeFunction, common);
  editor->SetStyleColor(SyntaxColorTypeIdentifier, common);
  editor->SetShowLineNumber(options.EditorShowLineNumber);
  editor->SetUseFolding(options.EditorUseCodeFolding);
  editor->SetUseBraceHighlight(options.EditorUseBraceHighlighting);
  editor->SetUseSyntaxHighlight(options.UseSyntaxHighlighting);
  editor->SetWordWrap(options.EditorUseWordWrap);
  editor->SetTabWidth(options.EditorTabStops);
  editor->SetUseTabCharacter(!options.EditorInsertSpaces);
  editor->SetLanguageWithConnType(connType);
}
