/*
 * Cuts a tagged caption into tokens with a hand-written state machine and looks up entities and
 * colour names on the way. A caller keeps a position and calls NextMDToken until it returns false;
 * nothing but that position carries over between calls. Plain runs go through DecodeMDEntities,
 * while tag values are collected character by character and turned into numbers by ReadMDColor or
 * ReadMDNumber once the tag has closed. Malformed input raises no error: it ends up as literal
 * text, as an empty text token or as nothing.
 */
#include "widgets/MDLabelText.h"

#include <QHash>

#include <cctype>

namespace {

const QHash<QString, QString>& MDEntities()
{
  // The keys are lower case because DecodeMDEntities lower-cases a name before it looks here. The
  // table is built once, on the first call.
  static const QHash<QString, QString> entities = {
    {QStringLiteral("amp"), QStringLiteral("&")},      {QStringLiteral("lt"), QStringLiteral("<")},
    {QStringLiteral("gt"), QStringLiteral(">")},       {QStringLiteral("nbsp"), QStringLiteral(" ")},
    {QStringLiteral("bull"), QString(QChar(0x2022))},  {QStringLiteral("cent"), QString(QChar(0x00A2))},
    {QStringLiteral("copy"), QString(QChar(0x00A9))},  {QStringLiteral("euro"), QString(QChar(0x20AC))},
    {QStringLiteral("ndash"), QString(QChar(0x2013))}, {QStringLiteral("reg"), QString(QChar(0x00AE))},
    {QStringLiteral("trade"), QString(QChar(0x2122))}};
  return entities;
}

bool IsMDWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// A white character as a white run keeps it: tabs and spaces as they are, a line feed as a
// space, a carriage return as nothing.
QString MDWhiteText(char c)
{
  if (c == '\n')
    return QStringLiteral(" ");
  if (c == '\r')
    return QString();
  return QString(QLatin1Char(c));
}

// What a tag's value was collected as.
enum TMDValueForm { mdvHex, mdvDecimal, mdvName };

// Turns a collected tag value into a colour, or into nullopt when it has too many digits or an
// unknown name. NextMDToken answers nullopt with an empty text token, so such a tag disappears
// from the caption.
std::optional<int> ReadMDColor(const QString& value, TMDValueForm form)
{
  bool ok = false;
  switch (form) {
  case mdvHex: {
    // Six hex digits cannot exceed 0xFFFFFF, so this form needs no mask. The digits are taken in
    // TColor order with red in the low byte: "$0000FF" gives the same value as clRed.
    if (value.isEmpty() || value.size() > 6)
      return std::nullopt;
    const int color = value.toInt(&ok, 16);
    return ok ? std::optional<int>(color) : std::nullopt;
  }
  case mdvDecimal: {
    // Eight decimal digits always fit an int, but they can exceed 24 bits, so the extra bits are
    // cut off below: 16777217 becomes 1.
    if (value.size() > 8)
      return std::nullopt;
    const int color = value.toInt(&ok, 10);
    return ok ? std::optional<int>(color & 0xFFFFFF) : std::nullopt;
  }
  case mdvName:
    if (const auto color = MDColorByName(value))
      return int(*color);
    return std::nullopt;
  }
  return std::nullopt;
}

// Reads tab stops and font sizes. The length limit also bounds the value and keeps toInt from
// overflowing: four characters allow 9999, or 65535 in hex, and three allow 999.
std::optional<int> ReadMDNumber(const QString& value, int maxLength, bool hex)
{
  if (value.isEmpty() || value.size() > maxLength)
    return std::nullopt;
  bool ok = false;
  const int number = value.toInt(&ok, hex ? 16 : 10);
  return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

// The values hold red in the low byte and blue in the high one, so clred is 0x0000FF and clblue
// 0xFF0000. New keys must be lower case, since the lookup lower-cases the name, and must start
// with "c" to be reachable from a colour tag.
std::optional<TColor> MDColorByName(const QString& name)
{
  static const QHash<QString, TColor> colors = {
    {QStringLiteral("clblack"), 0x000000},   {QStringLiteral("clmaroon"), 0x000080},
    {QStringLiteral("clgreen"), 0x008000},   {QStringLiteral("clolive"), 0x008080},
    {QStringLiteral("clnavy"), 0x800000},    {QStringLiteral("clpurple"), 0x800080},
    {QStringLiteral("clteal"), 0x808000},    {QStringLiteral("clgray"), 0x808080},
    {QStringLiteral("clsilver"), 0xC0C0C0},  {QStringLiteral("clred"), 0x0000FF},
    {QStringLiteral("cllime"), 0x00FF00},    {QStringLiteral("clyellow"), 0x00FFFF},
    {QStringLiteral("clblue"), 0xFF0000},    {QStringLiteral("clfuchsia"), 0xFF00FF},
    {QStringLiteral("clmagenta"), 0xFF00FF}, {QStringLiteral("claqua"), 0xFFFF00},
    {QStringLiteral("clltgray"), 0xC0C0C0},  {QStringLiteral("cldkgray"), 0x808080},
    {QStringLiteral("clwhite"), 0xFFFFFF},   {QStringLiteral("clmoneygreen"), 0xC0DCC0},
    {QStringLiteral("clskyblue"), 0xF0CAA6}, {QStringLiteral("clcream"), 0xF0FBFF},
    {QStringLiteral("clmedgray"), 0xA4A0A0}, {QStringLiteral("clbrown"), 0x17335C},
    {QStringLiteral("clorange"), 0x008CFF},  {QStringLiteral("clpink"), 0x9314FF}};
  const auto found = colors.constFind(name.toLower());
  if (found == colors.cend())
    return std::nullopt;
  return *found;
}

// Copies the stretches between entities and appends the replacements straight to the result, which
// is not scanned again. So "&amp;lt;" becomes "&lt;" and not "<".
QString DecodeMDEntities(const QString& text)
{
  QString result;
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'), i);
    if (amp < 0) {
      result += text.mid(i);
      break;
    }
    result += text.mid(i, amp - i);
    qsizetype end = amp + 1;
    // An entity ends at a semicolon, but another "&" stops the search too, so a lone ampersand
    // cannot swallow a real entity after it: in "a & b &lt;" the first one stays and the second is
    // decoded.
    while (end < text.size() && text[end] != QLatin1Char(';') && text[end] != QLatin1Char('&'))
      ++end;
    // Without a terminator up to the end of the text, the rest is no entity and stays as typed.
    if (end >= text.size()) {
      result += text.mid(amp);
      break;
    }
    if (text[end] == QLatin1Char('&')) {
      // The first "&" stays as typed; the second is examined next.
      result += text.mid(amp, end - amp);
      i = end;
      continue;
    }
    // An unknown name loses its "&" and ";": "&Foo;" shows as "foo". An empty one, "&;", shows
    // nothing.
    const QString name = text.mid(amp + 1, end - amp - 1).toLower();
    if (!name.isEmpty())
      result += MDEntities().value(name, name);
    i = end + 1;
  }
  return result;
}

// Runs one state per character from position on. State 0 is outside a tag, 1 follows "<", 15
// follows "</" and 23 gathers white space; the others follow the letters and values of single
// tags. Tags without a value return through finish, which also consumes the ">". States 12, 31, 39
// and 43 are entered on the ">" and return at the character after it, which they leave for the
// next call.
bool NextMDToken(const QString& text, int& position, TMDToken& token)
{
  token = TMDToken();
  const int start = position;
  const int length = int(text.size());
  int state = 0;
  QString collected;
  TMDValueForm form = mdvDecimal;
  bool background = false;
  bool tabBreak = false;
  bool hexTab = false;

  // A text token's text: the raw characters read so far, entities decoded.
  auto rawText = [&] { return DecodeMDEntities(text.mid(start, position - start)); };
  auto finish = [&](int kind) {
    token.Kind = kind;
    ++position;
    return true;
  };

  while (position < length) {
    const char16_t unit = text[position].unicode();
    // Every character above 255 reads as a letter.
    const char c = unit > 255 ? 'a' : char(unit);
    // The casts to unsigned char matter: characters from 128 to 255 may be negative as a char, and
    // the cctype functions are undefined for such values.
    const char lc = char(std::tolower(static_cast<unsigned char>(c)));
    const bool white = IsMDWhite(c);
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    const bool hexDigit = std::isxdigit(static_cast<unsigned char>(c)) != 0;
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    // Leaves the tag without setting a kind, so the next character decides its fate. In "<bz>" the
    // ">" starts a text token that reaches back to the "<", and the whole tag shows. In "<bz x"
    // the space starts a space token instead, and "<bz" vanishes.
    auto breakTag = [&] { state = 0; };

    switch (state) {
    case 0:
      if (c == '<') {
        // Text ends before a "<" without consuming it, so the next call starts on the tag itself.
        // White space below ends text in the same way.
        if (token.Kind == mdtText) {
          token.Text = rawText();
          return true;
        }
        state = 1;
      } else if (white) {
        if (token.Kind == mdtText) {
          token.Text = rawText();
          return true;
        }
        token.Kind = mdtSpace;
        token.Text = MDWhiteText(c);
        state = 23;
      } else {
        token.Kind = mdtText;
      }
      break;
    case 23:
      // The first other character closes the run and stays unread. A "\r\n" in the middle of a
      // caption comes out as a single space.
      if (!white)
        return true;
      token.Text += MDWhiteText(c);
      break;
    case 1:
      // White space and repeated "<" after the opening bracket are skipped, so "< b>" and "<<b>"
      // both read as "<b>".
      if (white || c == '<')
        break;
      switch (lc) {
      case 'b':
        state = 2;
        break;
      case 'f':
        state = 44;
        break;
      case 'i':
        state = 3;
        break;
      case 'u':
        state = 4;
        break;
      case 's':
        state = 5;
        break;
      case 'c':
        state = 6;
        break;
      case 'a':
        state = 21;
        break;
      case 't':
        state = 25;
        break;
      case 'd':
        state = 36;
        break;
      case '/':
        state = 15;
        break;
      default:
        // No tag starts with this character, so what was read from the "<" on becomes the start of
        // a text token: "<x>" shows as typed.
        token.Kind = mdtText;
        state = 0;
      }
      break;
    case 2:
      if (c == '>')
        return finish(mdtBoldOn);
      if (lc == 'r')
        state = 24;
      else if (lc == 'c') {
        // "<bc:" shares the states of "<c:" from here on; this flag is what makes state 12 return
        // a background colour.
        background = true;
        state = 6;
      } else
        breakTag();
      break;
    case 3:
      if (c == '>')
        return finish(mdtItalicOn);
      breakTag();
      break;
    case 4:
      if (c == '>')
        return finish(mdtUnderlineOn);
      breakTag();
      break;
    case 5:
      if (c == '>')
        return finish(mdtStrikeOn);
      breakTag();
      break;
    case 21:
      if (c == '>')
        return finish(mdtLinkStart);
      breakTag();
      break;
    case 24:
      if (c == '>')
        return finish(mdtBreak);
      breakTag();
      break;
    case 44:
      // "<fs:" leads to a font size, while "<fc:" is another spelling of "<c:".
      if (lc == 's')
        state = 45;
      else if (lc == 'c')
        state = 6;
      else
        breakTag();
      break;
    case 6:
      if (c == ':')
        state = 11;
      else
        breakTag();
      break;
    case 11:
      // The first character of the value picks its form. A "$" is dropped, but a digit or the "c"
      // of a name belongs to the value and is collected.
      if (c == '$') {
        form = mdvHex;
        state = 7;
      } else if (digit) {
        form = mdvDecimal;
        collected += QLatin1Char(c);
        state = 8;
      } else if (lc == 'c') {
        form = mdvName;
        collected += text[position];
        state = 10;
      } else
        breakTag();
      break;
    case 7:
    case 8:
    case 10: {
      // The original character is collected, not the "a" that stands for everything above 255 in
      // the tests, so a name with such a letter is compared as it was typed.
      const bool sameClass = state == 7 ? hexDigit : state == 8 ? digit : letter;
      if (sameClass)
        collected += text[position];
      else if (white)
        state = 9;
      else if (c == '>')
        state = 12;
      else
        breakTag();
      break;
    }
    // One white character is accepted before the ">", as in "<c:clRed >"; a second one breaks the
    // tag.
    case 9:
      if (c == '>')
        state = 12;
      else
        breakTag();
      break;
    case 12:
      token.Kind = mdtText;
      token.Text.clear();
      if (const auto color = ReadMDColor(collected, form)) {
        token.Value = *color;
        token.Kind = background ? mdtBackColor : mdtColor;
      }
      return true;
    case 25:
      // "<t:80>" is a tab with a stop, "<tf:80>" sets tabBreak and so returns the other kind, and
      // "<t>" closes without a value.
      if (c == ':')
        state = 26;
      else if (c == 'f') {
        tabBreak = true;
        state = 27;
      } else if (c == '>')
        state = 31;
      else
        breakTag();
      break;
    case 27:
      if (c == ':')
        state = 26;
      else
        breakTag();
      break;
    case 26:
      if (c == '$') {
        hexTab = true;
        state = 29;
      } else if (digit) {
        collected += QLatin1Char(c);
        state = 28;
      } else
        breakTag();
      break;
    case 28:
    case 29: {
      const bool sameClass = state == 29 ? hexDigit : digit;
      if (sameClass)
        collected += QLatin1Char(c);
      else if (white)
        state = 30;
      else if (c == '>')
        state = 31;
      else
        breakTag();
      break;
    }
    case 30:
      if (c == '>')
        state = 31;
      else
        breakTag();
      break;
    case 31:
      token.Kind = mdtText;
      token.Text.clear();
      // Nothing is collected for "<t>" or "<t:$>", and both give a tab with stop 0. Otherwise
      // "<t:$1F4>" gives 500, while five digits give an empty text token.
      if (collected.isEmpty()) {
        token.Kind = mdtTab;
        token.Value = 0;
      } else if (const auto stop = ReadMDNumber(collected, 4, hexTab)) {
        token.Value = *stop;
        token.Kind = tabBreak ? mdtTabBreak : mdtTab;
      }
      return true;
    case 36:
      if (lc == 's')
        state = 37;
      else
        breakTag();
      break;
    case 37:
      if (lc == 'p')
        state = 38;
      else
        breakTag();
      break;
    case 38:
      if (c == '>')
        state = 39;
      else
        breakTag();
      break;
    case 39:
      token.Kind = mdtDigitSpace;
      return true;
    case 45:
      if (c == ':')
        state = 40;
      else
        breakTag();
      break;
    case 40:
      if (digit) {
        collected += QLatin1Char(c);
        state = 41;
      } else
        breakTag();
      break;
    case 41:
      if (digit)
        collected += QLatin1Char(c);
      else if (white)
        state = 42;
      else if (c == '>')
        state = 43;
      else
        breakTag();
      break;
    case 42:
      if (c == '>')
        state = 43;
      else
        breakTag();
      break;
    case 43:
      token.Kind = mdtText;
      token.Text.clear();
      // Sizes are decimal with at most three digits: "<fs:12>" gives 12, and "<fs:1234>" leaves an
      // empty text token.
      if (const auto size = ReadMDNumber(collected, 3, false)) {
        token.Kind = mdtSize;
        token.Value = *size;
      }
      return true;
    case 15:
      // White space after the slash is skipped, so "</ b>" closes bold.
      if (white)
        break;
      switch (lc) {
      case 'b':
        state = 16;
        break;
      case 'i':
        state = 17;
        break;
      case 'u':
        state = 18;
        break;
      case 's':
        state = 19;
        break;
      case 'c':
        state = 49;
        break;
      case 'a':
        state = 22;
        break;
      case 'f':
        state = 47;
        break;
      default:
        token.Kind = mdtText;
        state = 0;
      }
      break;
    case 16:
      // "</b>" and "</bc>" share their first letter, so the next character tells them apart.
      if (c == '>')
        return finish(mdtBoldOff);
      if (lc == 'c')
        state = 50;
      else
        breakTag();
      break;
    case 50:
      if (c == '>')
        return finish(mdtBackColorEnd);
      breakTag();
      break;
    case 17:
      if (c == '>')
        return finish(mdtItalicOff);
      breakTag();
      break;
    case 18:
      if (c == '>')
        return finish(mdtUnderlineOff);
      breakTag();
      break;
    case 19:
      if (c == '>')
        return finish(mdtStrikeOff);
      breakTag();
      break;
    case 22:
      if (c == '>')
        return finish(mdtLinkEnd);
      breakTag();
      break;
    case 47:
      // "</fs>" ends a size; "</fc>" ends a colour just as "</c>" does.
      if (lc == 's')
        state = 48;
      else if (lc == 'c')
        state = 49;
      else
        breakTag();
      break;
    case 48:
      if (c == '>')
        return finish(mdtSizeEnd);
      breakTag();
      break;
    case 49:
      if (c == '>')
        return finish(mdtColorEnd);
      breakTag();
      break;
    default:
      breakTag();
    }
    ++position;
  }
  // The text ended before a kind was set, at once or inside an unfinished tag such as "<b", so
  // there is no token to hand out.
  if (token.Kind == mdtNone)
    return false;
  token.Text = token.Kind == mdtText ? rawText() : text.mid(start, position - start);
  return true;
}
