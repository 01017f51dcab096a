// Chat texts in Markdown: which texts count as Markdown, and the rich text they become: headings,
// lists, tables, inline code in the code font and colours, links that open only when clicked and
// only for http(s), HTML that stays text, and pictures that are never loaded.
#include "ai/AIChatRoutines.h"
#include "ai/MarkdownText.h"

#include "support/OpenedUrls.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both fonts are 10 points, so the heading sizes expected below are offsets from 10. The members
// in order are the text font, text colour, code font, code colour and code background.
TMarkdownStyle ChatStyle()
{
  QFont font(u"Sans"_s);
  font.setPointSizeF(10);
  QFont code(u"Monospace"_s);
  code.setPointSizeF(10);
  return {font, QColor(10, 20, 30), code, QColor(193, 31, 24), QColor(247, 247, 247)};
}

// The formats of the runs of the document whose text holds part.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& part)
{
  // A fragment is a run of one character format, so part has to lie within a single run; words
  // that straddle a format change are not found. The first match in document order wins.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains(part))
        return it.fragment().charFormat();
  // This failure does not stop the test: the caller goes on with a default format, so its own
  // comparisons may fail as well.
  ADD_FAILURE() << "no run holds " << part.toStdString();
  return {};
}

} // namespace

TEST(MarkdownText, WhichTextsAreMarkdown)
{
  struct Case {
    const char* Text;
    bool Markdown;
  };
  // The near misses mark the limits. Six hashes are the most a heading takes, and a space must
  // follow them. Asterisks with spaces around them, as in "2 * 3 * 4", are arithmetic, while
  // "a*b*c" counts as emphasis. A numbered line alone does not count.
  const Case cases[] = {
    {"", false},
    {"Plain words only.", false},
    {"# Title", true},
    {"####### seven hashes", false},
    {"#no space", false},
    {"| a | b |", true},
    {"* item", true},
    {"  - nested item", true},
    {"2 * 3 * 4", false},
    {"1. first", false},
    {"a **bold** word", true},
    {"a * b", false},
    {"a*b*c", true},
    {"a __bold__ word", true},
    {"use `code` here", true},
    {"~~gone~~", true},
    {"first line\r\nsecond `x`", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TMarkdownHelper::TextIsMarkdown(QString::fromUtf8(c.Text)), c.Markdown) << c.Text;
}

TEST(MarkdownText, HeadingsListsAndTablesBecomeTheirRichForms)
{
  const TMarkdownStyle style = ChatStyle();
  TChatTextDocument document;
  TMarkdownHelper::FillDocument(document,
                                u"# Big\n\n###### Small\n\n* one\n* two\n\n| Name | Rows |\n|---|---|\n| orders | 12 |\n"_s,
                                style);
  const QTextCharFormat big = FormatOf(document, u"Big"_s);
  // 10 points of text plus 5 gives 15; level 6 adds nothing and stays at 10.
  EXPECT_DOUBLE_EQ(big.fontPointSize(), 15.0) << "a level 1 heading is five points larger";
  EXPECT_NE(big.fontWeight(), QFont::Bold) << "headings are not bold";
  EXPECT_DOUBLE_EQ(FormatOf(document, u"Small"_s).fontPointSize(), 10.0) << "level 6 has the text's size";
  EXPECT_EQ(FormatOf(document, u"Big"_s).foreground().color(), style.TextColor);

  int items = 0;
  QTextTable* table = nullptr;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // The text alone would also match a plain paragraph, so the block must belong to a list as
    // well.
    if (block.textList() && (block.text() == u"one"_s || block.text() == u"two"_s))
      ++items;
    QTextCursor cursor(block);
    // currentTable() is null outside a table, so the first block inside one sets the pointer and
    // later blocks leave it alone.
    if (!table)
      table = cursor.currentTable();
  }
  EXPECT_EQ(items, 2);
  ASSERT_NE(table, nullptr);
  // Three source lines make two rows: the names are row 0 and "orders" is row 1, which the cell
  // check below reads.
  EXPECT_EQ(table->rows(), 2) << "the separator row is no row";
  EXPECT_EQ(table->columns(), 2);
  EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().text(), u"orders"_s);
  // A block format without a line height reports 0, so any block the fill left out fails here,
  // table cells and headings included.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    EXPECT_GE(block.blockFormat().lineHeight(), 22.0) << block.text().toStdString();
}

TEST(MarkdownText, InlineCodeKeepsItsMarksInTheCodeFontAndColours)
{
  const TMarkdownStyle style = ChatStyle();
  TChatTextDocument document;
  TMarkdownHelper::FillDocument(document, u"Run `SELECT *` and **not** `a_b_c` {braces} \\ back"_s, style);
  EXPECT_TRUE(document.toPlainText().contains(u"SELECT *"_s)) << "the asterisk in code stays";
  EXPECT_TRUE(document.toPlainText().contains(u"a_b_c"_s));
  EXPECT_TRUE(document.toPlainText().contains(u"{braces}"_s));
  const QTextCharFormat code = FormatOf(document, u"SELECT"_s);
  // value(0) gives an empty string when the run names no family, so a missing code font fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(code.fontFamilies().toStringList().value(0), style.CodeFont.family());
  EXPECT_EQ(code.foreground().color(), style.CodeColor);
  EXPECT_EQ(code.background().color(), style.CodeBackground);
  EXPECT_EQ(FormatOf(document, u"not"_s).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(document, u"braces"_s).background().style(), Qt::NoBrush);
}

TEST(MarkdownText, HtmlInTheTextIsShownAsWritten)
{
  TChatTextDocument document;
  // The tags come both inside a paragraph and as a block of their own, because Markdown parsers
  // treat inline HTML and HTML blocks separately.
  TMarkdownHelper::FillDocument(document, u"**Note** <b>raw</b> <script>alert(1)</script>\n\n<div>block</div>"_s,
                                ChatStyle());
  const QString shown = document.toPlainText();
  EXPECT_TRUE(shown.contains(u"<b>raw</b>"_s)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u"<script>alert(1)</script>"_s)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u"<div>block</div>"_s)) << shown.toStdString();
}

TEST(MarkdownText, APictureTheTextNamesIsNeverLoaded)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(u"picture.png"_s);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The picture really exists on disk, so an empty resource below means that it was not loaded,
  // not that it was missing.
  ASSERT_TRUE(picture.save(file));
  const QUrl local = QUrl::fromLocalFile(file);
  const QUrl remote(u"http://127.0.0.1:9/picture.png"_s);

  TAIAssistantChatRichEdit edit;
  TChatTextDocument* document = new TChatTextDocument(&edit);
  edit.setDocument(document);
  TMarkdownHelper::FillDocument(*document, u"![a](%1) ![b](%2)"_s.arg(local.toString(), remote.toString()),
                                ChatStyle());
  edit.resize(300, 200);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  // Painting lays out the document and is when a view would ask for its pictures, so the checks
  // come after it.
  edit.grab();
  // resource() tries to load a name it does not hold yet, so an invalid result also covers a
  // request made now.
  EXPECT_FALSE(document->resource(QTextDocument::ImageResource, local).isValid());
  EXPECT_FALSE(document->resource(QTextDocument::ImageResource, remote).isValid());
}

TEST(MarkdownText, OnlyAClickedHttpLinkIsOpened)
{
  struct Case {
    const char* Url;
    bool Opens;
  };
  // QUrl lowercases the scheme when it parses, so "HTTPS" passes like "https". A relative address
  // has no scheme and is refused.
  const Case cases[] = {
    {"https://example.com/a", true}, {"http://example.com/b", true},   {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},  {"ftp://example.com/c", false},   {"relative/page", false},
    {"HTTPS://example.com/d", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TAIAssistantChatRichEdit::IsOpenableLink(QUrl(QString::fromUtf8(c.Url))), c.Opens) << c.Url;

  TOpenedUrls desktop;
  TAIAssistantChatRichEdit edit;
  auto* document = new TChatTextDocument(&edit);
  edit.setDocument(document);
  TMarkdownHelper::FillDocument(*document, u"See [the file](file:///etc/passwd) or [the site](https://example.com/x)."_s,
                                ChatStyle());
  edit.resize(500, 100);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  EXPECT_TRUE(desktop.Urls.isEmpty()) << "showing a link opens nothing";
  // The click lands one character into the word, clear of the link's edge: "file" starts at
  // position 8 of the shown text, so the cursor goes to 9. cursorRect() is in viewport
  // coordinates, hence the click goes to the viewport and not to the edit.
  const auto clickOn = [&](const QString& word) {
    QTextCursor cursor = document->find(word);
    cursor.setPosition(cursor.selectionStart() + 1);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, edit.cursorRect(cursor).center());
  };
  clickOn(u"file"_s);
  EXPECT_TRUE(desktop.Urls.isEmpty()) << "a file link is not opened";
  EXPECT_EQ(edit.source(), QUrl()) << "the view does not follow a link";
  clickOn(u"site"_s);
  // Comparing the whole list also shows that the click opened the address just once and that the
  // file link added nothing.
  EXPECT_EQ(desktop.Urls, QList<QUrl>{QUrl(u"https://example.com/x"_s)});
}
