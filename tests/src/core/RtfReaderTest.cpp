// The reader of the RTF the program's documents use.
#include "core/RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The text a rich-text view shows for the HTML.
QString ShownText(const QString& html)
{
  // Goes through Qt's own HTML import, so the tests compare what a reader sees and do not depend
  // on the exact markup. A paragraph end and a line break both come out as a newline.
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

TEST(RtfReaderTest, ShowsTheTextAndSkipsTablesAndDestinations)
{
  const struct {
    const char* Rtf;
    QString Text;
  } cases[] = {
    {R"({\rtf1\ansi{\fonttbl{\f0 Segoe UI;}}{\colortbl;\red0\green0\blue0;}\f0 Hello\par World})", u"Hello\nWorld"_s},
    {R"({\rtf1 a\line b\tab c})", u"a\nb\tc"_s},
    {R"({\rtf1 caf\'e9 \'80})", u"café €"_s},
    {R"({\rtf1\uc1 \u8364?\u-3913? x})", u"€\uf0b7 x"_s},
    {R"({\rtf1 \{braces\} and \\ slash})", u"{braces} and \\ slash"_s},
    {R"({\rtf1 a{\*\generator Writer;}b\bullet c})", u"ab\u2022c"_s},
  };
  for (const auto& c : cases) {
    const std::optional<QString> html = RtfToHtml(c.Rtf);
    ASSERT_TRUE(html) << c.Rtf;
    EXPECT_EQ(ShownText(*html), c.Text) << c.Rtf;
  }
  // Text that does not start as RTF, the empty one included, gives no value and not an empty
  // document.
  EXPECT_FALSE(RtfToHtml("<html>not rtf</html>"));
  EXPECT_FALSE(RtfToHtml(""));
}

TEST(RtfReaderTest, StylesEndWithTheirGroup)
{
  const std::optional<QString> html = RtfToHtml(R"({\rtf1 {\b bold {\i both}} plain \ul under\ulnone  not})");
  ASSERT_TRUE(html);
  QTextDocument document;
  document.setHtml(*html);
  const QString text = document.toPlainText();
  // The positions looked up below depend on this exact text, so the test stops if it differs.
  ASSERT_EQ(text, u"bold both plain under not"_s);
  // The format of the character at a word's first letter.
  const auto format = [&](const QString& word) {
    QTextCursor cursor(&document);
    // A cursor reports the format of the character before it, hence one past the word's start:
    // "bold" at 0 is read from position 1.
    cursor.setPosition(int(text.indexOf(word)) + 1);
    return cursor.charFormat();
  };
  const struct {
    QString Word;
    bool Bold;
    bool Italic;
    bool Underline;
  } cases[] = {{u"bold"_s, true, false, false},
               {u"both"_s, true, true, false},
               {u"plain"_s, false, false, false},
               {u"under"_s, false, false, true},
               {u"not"_s, false, false, false}};
  for (const auto& c : cases) {
    const QTextCharFormat f = format(c.Word);
    EXPECT_EQ(f.fontWeight() >= QFont::Bold, c.Bold) << c.Word.toStdString();
    EXPECT_EQ(f.fontItalic(), c.Italic) << c.Word.toStdString();
    EXPECT_EQ(f.fontUnderline(), c.Underline) << c.Word.toStdString();
  }
}

} // namespace
