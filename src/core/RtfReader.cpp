#include "core/RtfReader.h"

#include <QList>
#include <QStringDecoder>

#include <cctype>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TRtfState {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Skip = false; // a destination whose text is not shown
  int StandIns = 1;  // characters that stand in for a \uN character
};

class TRtfReader {
public:
  explicit TRtfReader(const QByteArray& rtf) : FRtf(rtf) {}

  QString Html()
  {
    FHtml = u"<p>"_s;
    while (FAt < FRtf.size()) {
      const char c = FRtf[FAt++];
      if (c == '{')
        OpenGroup();
      else if (c == '}')
        CloseGroup();
      else if (c == '\\')
        ControlWord();
      else if (c != '\r' && c != '\n')
        Text(QChar::fromLatin1(c));
    }
    return FHtml + u"</p>"_s;
  }

private:
  TRtfState& State() { return FStates.back(); }

  void OpenGroup()
  {
    // The copy lets a nested group inherit formatting and skipping, and its own changes end at its
    // brace.
    FStates.push_back(State());
    // "{\*\destination …}" is skipped whole.
    if (FRtf.mid(FAt, 2) == "\\*")
      State().Skip = true;
  }

  void CloseGroup()
  {
    // The bottom state is never popped, so a surplus closing brace is ignored and State() has an
    // element to return.
    if (FStates.size() > 1) {
      FStates.pop_back();
      FPendingStandIns = 0;
    }
  }

  void ControlWord()
  {
    if (FAt >= FRtf.size())
      return;
    const char c = FRtf[FAt];
    if (c == '\\' || c == '{' || c == '}') {
      ++FAt;
      Text(QChar::fromLatin1(c));
      return;
    }
    if (c == '\'') {
      bool ok = false;
      const uint code = FRtf.mid(FAt + 1, 2).toUInt(&ok, 16);
      // An escape cut short by the end moves the position past it, which the bounds tests allow
      // for.
      FAt += 3;
      if (ok)
        Text(QStringDecoder("windows-1252").decode(QByteArray(1, char(code))));
      return;
    }
    if (c == '~') {
      ++FAt;
      Text(QChar(0xA0));
      return;
    }
    // OpenGroup only looks at this mark; it is consumed here.
    if (c == '*') {
      ++FAt;
      return;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++FAt; // other control symbols show nothing
      return;
    }
    QByteArray word;
    while (FAt < FRtf.size() && std::isalpha(static_cast<unsigned char>(FRtf[FAt])))
      word += FRtf[FAt++];
    QByteArray digits;
    if (FAt < FRtf.size() && (FRtf[FAt] == '-' || std::isdigit(static_cast<unsigned char>(FRtf[FAt]))))
      digits += FRtf[FAt++];
    while (FAt < FRtf.size() && std::isdigit(static_cast<unsigned char>(FRtf[FAt])))
      digits += FRtf[FAt++];
    // One space belongs to the control word as its end; a second one is text.
    if (FAt < FRtf.size() && FRtf[FAt] == ' ')
      ++FAt;
    Apply(word, digits.isEmpty() ? std::nullopt : std::optional(digits.toInt()));
  }

  void Apply(const QByteArray& word, std::optional<int> parameter)
  {
    static const QList<QByteArray> skipped{"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer"};
    // A bare \b turns the style on, \b0 turns it off.
    const bool on = parameter.value_or(1) != 0;
    if (skipped.contains(word))
      State().Skip = true;
    else if (word == "par")
      Markup(u"</p><p>"_s);
    else if (word == "line")
      Markup(u"<br>"_s);
    else if (word == "tab")
      Markup(u"<span style=\"white-space:pre\">\t</span>"_s); // kept, not folded into a space
    else if (word == "bullet")
      Text(QChar(0x2022));
    else if (word == "b")
      State().Bold = on;
    else if (word == "i")
      State().Italic = on;
    else if (word == "ul")
      State().Underline = on;
    else if (word == "ulnone")
      State().Underline = false;
    else if (word == "plain")
      State().Bold = State().Italic = State().Underline = false;
    else if (word == "uc")
      State().StandIns = parameter.value_or(1);
    else if (word == "u" && parameter) {
      // RTF writes the code as a signed 16-bit number: -3913 becomes 61623, which is 0xF0B7.
      Text(QChar(char16_t(*parameter < 0 ? *parameter + 65536 : *parameter)));
      FPendingStandIns = State().StandIns;
    }
  }

  void Markup(const QString& html)
  {
    if (!State().Skip)
      FHtml += html;
  }

  // Each piece of text carries its own tags, so that a group's end closes what it opened.
  void Text(const QString& text)
  {
    if (FPendingStandIns > 0) {
      --FPendingStandIns;
      return;
    }
    if (State().Skip)
      return;
    QString html = text.toHtmlEscaped();
    if (State().Underline)
      html = u"<u>"_s + html + u"</u>"_s;
    if (State().Italic)
      html = u"<i>"_s + html + u"</i>"_s;
    if (State().Bold)
      html = u"<b>"_s + html + u"</b>"_s;
    FHtml += html;
  }

  // The caller's bytes, not a copy: they must outlive the reader.
  const QByteArray& FRtf;
  qsizetype FAt = 0;
  std::vector<TRtfState> FStates{TRtfState{}};
  int FPendingStandIns = 0;
  QString FHtml;
};

} // namespace

std::optional<QString> RtfToHtml(const QByteArray& rtf)
{
  if (!rtf.trimmed().startsWith("{\\rtf"))
    return std::nullopt;
  return TRtfReader(rtf).Html();
}
