/*
 * Two jobs share this code: a test that tries each line of a text against fixed patterns until one
 * matches, and fillers that turn a text into a styled document. The Markdown filler lets Qt build
 * the document first, then restyles it run by run and block by block, because parsing replaces the
 * whole content along with its formats. The plain filler skips parsing but ends in the same
 * line-height pass, so both kinds of text get the same line spacing.
 */
#include "ai/MarkdownText.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

using namespace Qt::StringLiterals;

TChatTextDocument::TChatTextDocument(QObject* parent) : QTextDocument(parent) { setDocumentMargin(0); }

QVariant TChatTextDocument::loadResource(int, const QUrl&) { return {}; }

namespace {

const QRegularExpression& Pattern(int index)
{
  // Built on the first call and kept for the program's life. The order is a contract with
  // BlockPatterns: entries 0 to 2 test whole lines (heading, table row, bullet), and 3 to 9 find
  // inline marks anywhere in a line. A mark must touch its text, so "2 * 3 * 4" is not italic, and
  // the underscores in snake_case_name do not count because no word boundary precedes them.
  static const QRegularExpression patterns[] = {
    QRegularExpression(u"^#{1,6} (.+)$"_s),
    QRegularExpression(u"^[|].+[|]$"_s),
    QRegularExpression(u"^\\s*[-*+] (.+)$"_s),
    QRegularExpression(u"(^|[^`*])\\*\\*([^\\s]|[^\\s].*?[^\\s])\\*\\*([^`*]|$)"_s),
    QRegularExpression(u"\\b__([^\\s_]|[^\\s_].*?[^\\s_])__\\b"_s),
    QRegularExpression(u"``(.+?)``"_s),
    QRegularExpression(u"`(.+?)`"_s),
    QRegularExpression(u"(^|[^`*])\\*([^\\s]|[^\\s].*?[^\\s])\\*([^`*]|$)"_s),
    QRegularExpression(u"\\b_([^\\s_]|[^\\s_].*?[^\\s_])_\\b"_s),
    QRegularExpression(u"(^|[^`])~~([^\\s~]|[^\\s~].*?[^\\s~])~~([^`]|$)"_s),
  };
  return patterns[index];
}

// A new line pattern has to go before this index and raise both counts; a new inline one goes at
// the end and raises only AllPatterns.
constexpr int BlockPatterns = 3;
constexpr int AllPatterns = 10;

bool Matches(const QString& line, int index)
{
  const QRegularExpressionMatch match = Pattern(index).match(line);
  return match.hasMatch() && match.capturedLength() > 0;
}

void ApplyLineHeight(QTextDocument& document, const QFont& font)
{
  QTextCursor cursor(&document);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    cursor.setPosition(block.position());
    // Starts from the block's own format, so its heading level, indents and margins survive; only
    // the line height changes. As a minimum height it still lets a line with larger text grow.
    QTextBlockFormat format = block.blockFormat();
    format.setLineHeight(TMarkdownHelper::LineHeight(font), QTextBlockFormat::MinimumHeight);
    cursor.setBlockFormat(format);
  }
}

// Headings take their size and lose the weight the reader gives them; inline code takes the code
// font and colours; every other run takes the text colour.
void StyleFragments(QTextDocument& document, const TMarkdownStyle& style)
{
  QTextCursor cursor(&document);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid())
        continue;
      // The copy keeps what is not set below, such as italic or strike-through, since
      // setCharFormat replaces the run's whole format.
      QTextCharFormat format = fragment.charFormat();
      const bool code = format.fontFixedPitch();
      if (code) {
        format.setFontFamilies({style.CodeFont.family()});
        format.setForeground(style.CodeColor);
        format.setBackground(style.CodeBackground);
      } else {
        format.setForeground(style.TextColor);
      }
      if (level > 0) {
        // The reader's relative size step goes first, so that the point size set next is the only
        // size the run carries.
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setFontPointSize(TMarkdownHelper::HeadingPointSize(style.Font, level));
        format.setFontWeight(QFont::Normal);
      }
      // The first call drops the previous selection; the second extends the new one over exactly
      // this run.
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
}

} // namespace

bool TMarkdownHelper::IsMarkdownLine(const QString& line, bool checkBlock)
{
  for (int i = checkBlock ? 0 : BlockPatterns; i < AllPatterns; ++i)
    if (Matches(line, i))
      return true;
  return false;
}

bool TMarkdownHelper::TextIsMarkdown(const QString& text)
{
  static const QRegularExpression lineBreak(u"\r\n|\n|\r"_s);
  if (text.isEmpty())
    return false;
  // Each line is tested alone, so bold opened on one line and closed on the next does not count.
  const QStringList lines = text.split(lineBreak);
  return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return IsMarkdownLine(line, true); });
}

void TMarkdownHelper::FillDocument(QTextDocument& document, const QString& text, const TMarkdownStyle& style)
{
  document.setDefaultFont(style.Font);
  document.setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                             QTextDocument::MarkdownNoHTML));
  StyleFragments(document, style);
  ApplyLineHeight(document, style.Font);
}

void TMarkdownHelper::FillPlainDocument(QTextDocument& document, const QString& text, const QFont& font,
                                        const QColor& color)
{
  document.setDefaultFont(font);
  document.setPlainText(text);
  QTextCursor cursor(&document);
  cursor.select(QTextCursor::Document);
  QTextCharFormat format;
  format.setForeground(color);
  cursor.mergeCharFormat(format);
  ApplyLineHeight(document, font);
}

int TMarkdownHelper::LineHeight(const QFont& font) { return std::max(22, QFontMetrics(font).lineSpacing()); }

qreal TMarkdownHelper::HeadingPointSize(const QFont& font, int level)
{
  // For a 10 point font, level 1 gives 15 and level 6 gives 10; a level of 0 is clamped to 1. The
  // font needs a size in points, as pointSizeF is -1 for one set in pixels.
  return font.pointSizeF() + qreal(6 - std::clamp(level, 1, 6));
}
