/*
 * Turns colours into hexadecimal text and reads typed or stored text back. Pasted text goes
 * through ReadColorText, which picks a form by its separator, collects the pieces and only then
 * judges them, so a negative number anywhere in the pieces means unreadable. The two public
 * parsers differ in the function they hand down for turning an alpha into an opacity, and in
 * whether an out-of-range colour is reported. Stored recent colours take a stricter path of
 * exactly eight digits.
 */
#include "widgets/ColorTexts.h"

#include <QLocale>
#include <QStringList>

#include <cctype>
#include <cmath>

int OpacityToAlpha(int opacity) { return opacity * 255 / 100; }

// Undoes the truncation in OpacityToAlpha: 50 is written as 127, and (12700 + 254) / 255 gives 50
// again, where plain division would give 49.
int StoredAlphaToOpacity(int alpha) { return (alpha * 100 + 254) / 255; }

namespace {

QString HexByte(int value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// Leading blanks, an optional sign, then decimal digits or hexadecimal ones after "$", "x" or
// "0x"; nothing may follow. -1 when unreadable.
int ReadColorInteger(const QString& piece)
{
  QString text = piece;
  qsizetype start = 0;
  while (start < text.size() && text[start] == QLatin1Char(' '))
    ++start;
  // Blanks are dropped only in front; one after the digits fails the check below, so "12 " is
  // unreadable.
  text = text.mid(start);
  bool negative = false;
  if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
    negative = text[0] == QLatin1Char('-');
    text = text.mid(1);
  }
  int base = 10;
  for (const QStringView prefix :
       {QStringLiteral("0x"), QStringLiteral("0X"), QStringLiteral("$"), QStringLiteral("x"), QStringLiteral("X")})
    if (text.startsWith(prefix)) {
      text = text.mid(prefix.size());
      base = 16;
      break;
    }
  if (text.isEmpty())
    return -1;
  // Checked by hand because toInt itself accepts a sign, which would let "+-5" through once the
  // first sign is cut off.
  for (QChar c : text)
    if (base == 10 ? !c.isDigit() : !isxdigit(c.toLatin1()))
      return -1;
  bool ok = false;
  const int value = text.toInt(&ok, base);
  // Digits that overflow an int end here and count as unreadable, not as out of range.
  if (!ok)
    return -1;
  return negative ? -value : value;
}

int ReadHexPair(const QString& pair)
{
  if (pair.size() != 2 || !isxdigit(pair[0].toLatin1()) || !isxdigit(pair[1].toLatin1()))
    return -1;
  return pair.toInt(nullptr, 16);
}

// How an alpha 0 to 255 becomes an opacity.
using TAlphaToOpacity = int (*)(int alpha);

int TruncatedOpacity(int alpha) { return alpha * 100 / 255; }

int ReadOpacityPiece(const QString& piece, QChar decimalPoint, TAlphaToOpacity alphaToOpacity)
{
  // What follows the percent sign is ignored, but a blank before it makes the number unreadable.
  if (const qsizetype percent = piece.indexOf(QLatin1Char('%')); percent >= 0)
    return ReadColorInteger(piece.left(percent));
  QLocale locale = decimalPoint == QLatin1Char(',') ? QLocale(QLocale::German) : QLocale::c();
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double fraction = locale.toDouble(piece.trimmed(), &ok);
  // The fraction is tried before the alpha, so "1" means fully opaque (100), while "2" is an
  // alpha. A negative fraction gives a negative result, which the caller rejects.
  if (ok && fraction <= 1)
    return int(std::floor(fraction * 100));
  const int alpha = ReadColorInteger(piece);
  return alpha < 0 ? -100 : alphaToOpacity(alpha);
}

struct TColorPieces {
  int Red = -1, Green = -1, Blue = -1, Opacity = 100;
};

std::optional<TColorPieces> ReadSeparated(const QString& text, QChar separator, QChar decimalPoint,
                                          TAlphaToOpacity alphaToOpacity)
{
  // Empty pieces are kept, so two blanks in a row yield an unreadable channel. Pieces after the
  // fourth are ignored.
  const QStringList pieces = text.split(separator);
  if (pieces.size() < 3)
    return std::nullopt;
  TColorPieces result{ReadColorInteger(pieces[0]), ReadColorInteger(pieces[1]), ReadColorInteger(pieces[2])};
  if (pieces.size() > 3)
    result.Opacity = ReadOpacityPiece(pieces[3], decimalPoint, alphaToOpacity);
  return result;
}

std::optional<TColorPieces> ReadHexadecimal(QString text, TAlphaToOpacity alphaToOpacity)
{
  if (text.startsWith(QLatin1Char('#')))
    text = text.mid(1);
  if (text.size() != 6 && text.size() != 8)
    return std::nullopt;
  TColorPieces result{ReadHexPair(text.mid(0, 2)), ReadHexPair(text.mid(2, 2)), ReadHexPair(text.mid(4, 2))};
  if (text.size() == 8) {
    const int alpha = ReadHexPair(text.mid(6, 2));
    result.Opacity = alpha < 0 ? -100 : alphaToOpacity(alpha);
  }
  return result;
}

} // namespace

QString ColorToCopyText(TColor color, bool withOpacity, int opacity)
{
  QString text = HexByte(GetRValue(color)) + HexByte(GetGValue(color)) + HexByte(GetBValue(color));
  if (withOpacity)
    text += HexByte(OpacityToAlpha(opacity));
  return text;
}

namespace {

TPastedColor ReadColorText(const QString& text, QChar decimalPoint, TAlphaToOpacity alphaToOpacity)
{
  if (text.isEmpty() || text == QLatin1String("#"))
    return {};
  std::optional<TColorPieces> pieces;
  // The comma is tested first because "255, 128, 0" contains blanks too.
  if (text.contains(QLatin1Char(',')))
    pieces = ReadSeparated(text, QLatin1Char(','), decimalPoint, alphaToOpacity);
  else if (text.contains(QLatin1Char(' ')))
    pieces = ReadSeparated(text, QLatin1Char(' '), decimalPoint, alphaToOpacity);
  else
    pieces = ReadHexadecimal(text, alphaToOpacity);
  // Unreadable wins over out of range: "300, x, 0" is ignored, "300, 0, 0" is refused.
  if (!pieces || pieces->Red < 0 || pieces->Green < 0 || pieces->Blue < 0 || pieces->Opacity < 0)
    return {};
  if (pieces->Red > 255 || pieces->Green > 255 || pieces->Blue > 255)
    return {TPastedColor::OutOfRange};
  return {TPastedColor::Applied, RGB(pieces->Red, pieces->Green, pieces->Blue), std::min(pieces->Opacity, 100)};
}

} // namespace

TPastedColor ParseColorText(const QString& text, QChar decimalPoint)
{
  return ReadColorText(text, decimalPoint, TruncatedOpacity);
}

TPastedColor ParseSwatchColorText(const QString& text, QChar decimalPoint)
{
  const TPastedColor pasted = ReadColorText(text, decimalPoint, StoredAlphaToOpacity);
  return pasted.Kind == TPastedColor::Applied ? pasted : TPastedColor{};
}

QString ColorOutOfRangeMessage(const QString& text)
{
  return QStringLiteral("\"%1\" is not a colour: red, green and blue run from 0 to 255.").arg(text);
}

std::optional<TRecentColor> ReadRecentColorText(const QString& text)
{
  if (text.size() != 8)
    return std::nullopt;
  int channels[4];
  for (int i = 0; i < 4; ++i)
    if ((channels[i] = ReadHexPair(text.mid(2 * i, 2))) < 0)
      return std::nullopt;
  // "FF80007F" becomes red 255, green 128, blue 0 and opacity 50.
  return TRecentColor{RGB(channels[0], channels[1], channels[2]), StoredAlphaToOpacity(channels[3])};
}

// Takes an alpha, not an opacity, and appends it unconverted.
QString RecentColorText(TColor color, int alpha) { return ColorToCopyText(color, false, 0) + HexByte(alpha); }
