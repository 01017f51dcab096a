// Chat texts written in Markdown, shown as rich text. Qt's own Markdown reader builds the
// document; this helper decides whether a text is Markdown at all (a line-by-line test of its
// headings, tables, bullets and inline marks) and gives the document the chat's look: the text's
// font and colour, headings a few points larger and not bold, inline code in the code font on its
// own background, a fixed line height. HTML in the text stays text, and the document never loads
// a picture or any other resource.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocument>

// A document that loads no resource: a picture a text names (a file, an address) stays a gap.
// It has no margin of its own: the message around it gives the text its room.
class TChatTextDocument : public QTextDocument {
  Q_OBJECT
public:
  explicit TChatTextDocument(QObject* parent = nullptr);

protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

struct TMarkdownStyle {
  QFont Font;
  QColor TextColor;
  QFont CodeFont;
  QColor CodeColor;
  QColor CodeBackground;
};

class TMarkdownHelper {
public:
  // True when some line of the text is Markdown.
  static bool TextIsMarkdown(const QString& text);
  // A heading, a table row or a bullet item (only with checkBlock), or a line with bold, inline
  // code, italic or strike-through.
  static bool IsMarkdownLine(const QString& line, bool checkBlock);

  // The document of the text in the chat's look; HTML in the text is shown as it was written.
  static void FillDocument(QTextDocument& document, const QString& text, const TMarkdownStyle& style);
  // A plain text in the same look, with the same line height.
  static void FillPlainDocument(QTextDocument& document, const QString& text, const QFont& font, const QColor& color);

  // The height of a line of chat text in pixels: 22, or the font's own line height when larger.
  static int LineHeight(const QFont& font);
  // The point size of a heading of level 1 to 6: the text's size plus 6 - level points.
  static qreal HeadingPointSize(const QFont& font, int level);
};
