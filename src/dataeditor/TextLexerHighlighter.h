// TTextLexerHighlighter: colours the text side editor's text in its language: the keys, strings,
// numbers and literals of JSON; the tags, attributes and comments of HTML and XML; the selectors,
// properties and comments of CSS. Plain text keeps no colour. The colours are the palette's link
// and placeholder roles, so they follow the theme.
//
// Main thread only.
#pragma once

#include "dataeditor/SideEditorRules.h"

#include <QList>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QPlainTextEdit;

class TTextLexerHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

public:
  explicit TTextLexerHighlighter(QPlainTextEdit* editor);

  TTextLexer Lexer() const { return FLexer; }
  // Colours the whole text anew in the language.
  void SetLexer(TTextLexer lexer);

protected:
  void highlightBlock(const QString& text) override;

private:
  struct TRule {
    QRegularExpression Pattern;
    QTextCharFormat Format;
  };
  void BuildRules();

  QPlainTextEdit* FEditor = nullptr;
  TTextLexer FLexer = TTextLexer::None;
  QList<TRule> FRules;
};
