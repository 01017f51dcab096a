/*
 * Colours a document block by block from an ordered list of patterns. SetLexer picks the list and
 * starts a full pass; Qt calls highlightBlock for that pass and again for edited blocks. Before
 * the first SetLexer the list is empty and nothing is coloured.
 */
#include "dataeditor/TextLexerHighlighter.h"

#include <QPalette>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

TTextLexerHighlighter::TTextLexerHighlighter(QPlainTextEdit* editor)
    : QSyntaxHighlighter(editor->document()), FEditor(editor)
{}

void TTextLexerHighlighter::SetLexer(TTextLexer lexer)
{
  FLexer = lexer;
  BuildRules();
  rehighlight();
}

void TTextLexerHighlighter::BuildRules()
{
  // The colours are copied into the formats here, so a changed palette shows only after another
  // SetLexer.
  const QPalette palette = FEditor->palette();
  QTextCharFormat name;
  name.setForeground(palette.color(QPalette::Link));
  name.setFontWeight(QFont::Bold);
  QTextCharFormat value;
  value.setForeground(palette.color(QPalette::LinkVisited));
  QTextCharFormat literal;
  literal.setForeground(palette.color(QPalette::Link));
  QTextCharFormat comment;
  comment.setForeground(palette.color(QPalette::PlaceholderText));
  comment.setFontItalic(true);
  const auto rule = [](const QString& pattern, const QTextCharFormat& format) {
    return TRule{QRegularExpression(pattern), format};
  };
  switch (FLexer) {
  case TTextLexer::JSON:
  case TTextLexer::MongoDB:
    // Later rules win: a string followed by a colon is a key.
    FRules = {rule(u"\\b(true|false|null)\\b|-?\\b\\d+(\\.\\d+)?([eE][-+]?\\d+)?\\b"_s, literal),
              rule(u"\"(\\\\.|[^\"\\\\])*\""_s, value), rule(u"\"(\\\\.|[^\"\\\\])*\"(?=\\s*:)"_s, name)};
    break;
  case TTextLexer::HTML:
  case TTextLexer::XML:
    // Comments come last so that a tag or attribute inside one takes the comment's format.
    FRules = {rule(u"</?[A-Za-z_][-\\w:.]*|/?>|<\\?[-\\w:]+|\\?>"_s, name), rule(u"\\b[-\\w:]+(?=\\s*=)"_s, literal),
              rule(u"\"[^\"]*\"|'[^']*'"_s, value), rule(u"<!--.*?-->"_s, comment)};
    break;
  case TTextLexer::CSS:
    FRules = {rule(u"^[^{}:;]+(?=\\{)"_s, name), rule(u"[-\\w]+(?=\\s*:)"_s, literal),
              rule(u"\"[^\"]*\"|'[^']*'"_s, value), rule(u"/\\*.*?\\*/"_s, comment)};
    break;
  case TTextLexer::None:
    FRules.clear();
    break;
  }
}

void TTextLexerHighlighter::highlightBlock(const QString& text)
{
  // setFormat replaces what an earlier rule set: in {"id": "7"} the 7 is first a literal, then
  // part of a string. A pattern sees one block at a time, so a comment is coloured only when it
  // opens and closes there.
  for (const TRule& each : FRules)
    for (auto matches = each.Pattern.globalMatch(text); matches.hasNext();) {
      const QRegularExpressionMatch match = matches.next();
      setFormat(int(match.capturedStart()), int(match.capturedLength()), each.Format);
    }
}
