/*
 * Answers the side pane's questions from plain values: tab numbers, heights, bytes, sizes and
 * text. ToggleSidePaneHeight and SidePaneOffersCollapse compare with the same threshold, so what
 * the button offers matches what a click does. The only state changed is the caller's ratios,
 * which carry one toggle's outcome to the next.
 */
#include "dataeditor/SideEditorRules.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString SideEditorTabText(int tab)
{
  switch (tab) {
  case aetColumnStat:
    return u"Column Statistics"_s;
  case aetText:
    return u"Text"_s;
  case aetJson:
    return u"JSON"_s;
  case aetHex:
    return u"Hex"_s;
  case aetImage:
    return u"Image"_s;
  case aetWeb:
    return u"Web"_s;
  case aetHistory:
    return u"History"_s;
  default:
    return u"-"_s;
  }
}

bool IsSideEditorKind(int tab)
{
  return tab >= 0 && tab < SideEditorTabCount && tab != aetSeparator1 && tab != aetSeparator2;
}

int ClampSidePaneHeight(int height, int parentHeight, int splitterHeight)
{
  height = std::max(height, SidePaneMinSize);
  // The parent's limit is applied last and so wins: height 500 in a parent of 400 with a splitter
  // of 5 gives 335.
  return std::min(height, parentHeight - SidePaneMinSize - splitterHeight);
}

int ToggleSidePaneHeight(TSidePaneRatios& ratios, int height, int parentHeight)
{
  if (parentHeight <= 0)
    return height;
  const double ratio = double(height) / parentHeight;
  if (ratio > SidePaneExpandedAbove) {
    ratios.LastExpanded = ratio;
    ratios.Ratio = ratios.LastCollapsed;
    // Rounding down keeps the result from passing the threshold, so the next click expands: 0.4 of
    // 501 gives 200, while 201 would already count as expanded.
    return int(std::floor(parentHeight * ratios.LastCollapsed));
  }
  ratios.LastCollapsed = ratio;
  ratios.Ratio = ratios.LastExpanded;
  return int(std::ceil(parentHeight * ratios.LastExpanded));
}

bool SidePaneOffersCollapse(int height, int parentHeight)
{
  return parentHeight > 0 && double(height) / parentHeight > SidePaneExpandedAbove;
}

QByteArray ImageFormatOfSignature(const QByteArray& bytes)
{
  if (bytes.size() < 2)
    return {};
  // Plain char may be signed; without the cast the byte FF could read as -1 and not equal 0xFF.
  const auto first = uint8_t(bytes[0]);
  const auto second = uint8_t(bytes[1]);
  if (first == 'B' && second == 'M')
    return "bmp";
  if (first == 'G' && second == 'I')
    return "gif";
  if (first == 0xFF && second == 0xD8)
    return "jpeg";
  if (first == 0x89 && second == 'P')
    return "png";
  return {};
}

QString ImageSizeText(int64_t bytes) { return u"Size: %1 Bytes"_s.arg(bytes); }

QRect ScaleToFitRect(QSize picture, QSize area)
{
  if (picture.isEmpty() || area.isEmpty())
    return {};
  // A 200x100 picture in a 100x100 area scales by min(0.5, 1) to 100x50, placed at (0, 25).
  const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
  const int width = int(std::floor(picture.width() * scale));
  const int height = int(std::floor(picture.height() * scale));
  return {std::max(0, (area.width() - width) / 2), std::max(0, (area.height() - height) / 2), width, height};
}

bool FitsAtActualSize(QSize picture, QSize area)
{
  if (picture.isEmpty())
    return false;
  // Strictly above 1: a picture exactly as large as the area answers false.
  return std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height()) > 1.0;
}

QString FileTooLargeMessage(const QString& fileName, int64_t size)
{
  return u"The file \"%1\" holds %2 bytes; a cell takes at most %3 bytes."_s.arg(QFileInfo(fileName).fileName())
    .arg(size)
    .arg(SideEditorMaxLoadBytes);
}

QString JsonBeautify(const QString& text)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || document.isNull())
    return text;
  // The text is rebuilt from the parsed value, so an object's keys come out in QJsonObject's
  // sorted order; trimming drops the newline toJson ends with.
  return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}

TTextLexer DetectTextLexer(const QString& text, bool collection)
{
  const QString head = text.left(1000).trimmed();
  if (head.isEmpty())
    return TTextLexer::None;
  const QChar first = head.front();
  if (first == u'{' || first == u'[')
    return collection ? TTextLexer::MongoDB : TTextLexer::JSON;
  if (first == u'<') {
    // The character after the tag name decides: a p tag is HTML, while a price tag falls through
    // to XML.
    static const QRegularExpression html(
      u"^<(!doctype\\s+html|html[\\s>]|head[\\s>]|body[\\s>]|div[\\s>]|p[\\s>]|span[\\s>]|table[\\s>]|a\\s)"_s,
      QRegularExpression::CaseInsensitiveOption);
    return html.match(head).hasMatch() ? TTextLexer::HTML : TTextLexer::XML;
  }
  // A selector, then a block of "property: value" declarations.
  static const QRegularExpression css(u"^[^{}<>;]+\\{\\s*[-a-zA-Z]+\\s*:[^{}]*\\}"_s);
  // The first block must also close within the head: "a { color: red }" is CSS, but without its
  // closing brace it is plain text.
  return css.match(head).hasMatch() ? TTextLexer::CSS : TTextLexer::None;
}
