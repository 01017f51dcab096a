/*
 * Cuts a raw chat message into plain-text and code-block values in their original order, and maps
 * a block's language tag to an editor language and a connection type. The splitter walks the lines
 * once, gathering them until a fence line or the end of the message flushes them into a value. Tag
 * lookups share one table and ignore case and surrounding spaces.
 */
#include "ai/AIChatMessageValues.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A fence: up to three spaces, three or more backticks or tildes, the language.
const QRegularExpression& FencePattern()
{
  // Group 1 is the fence run, group 2 the first word after it; a later backtick rules the line
  // out, so "```x```" stays text.
  static const QRegularExpression fence(u"^ {0,3}(`{3,}|~{3,})\\s*([^`\\s]*)[^`]*$"_s);
  return fence;
}

void AppendValue(QList<TAIChatValue>& values, TCMAIAssistantChatMessageValueType type, QStringList& lines,
                 const QString& meta)
{
  // Lines are cleared even when blank text is dropped, so nothing leaks into the next value. Code
  // keeps its indentation, and an empty block still yields a value.
  QString text = lines.join(u'\n');
  lines.clear();
  if (type == AIAssistantChatMessageValueTypePlainText) {
    text = text.trimmed();
    if (text.isEmpty())
      return;
  }
  values.append({type, text, meta});
}

struct TLanguageRow {
  const char* Tags;
  TEECodeLanguage Language;
  TCCConnType ConnType;
};

// Tags are lower case and split at spaces; "sql" alone means MySQL. Adjust the array size with the
// rows.
constexpr std::array<TLanguageRow, 16> LanguageRows = {{
  {"sql mysql", CodeMYSQL, ccMYSQL},
  {"pgsql postgre postgresql", CodePGSQL, ccPGSQL},
  {"ora oracle", CodeORA, ccORA},
  {"sqlite", CodeSQLITE, ccSQLITE},
  {"mssql sqlserver", CodeMSSQL, ccMSSQL},
  {"mariadb", CodeMARIADB, ccMARIADB},
  {"mongodb", CodeMONGODB, ccMONGODB},
  {"redis garnet", CodeREDIS, ccREDIS},
  {"snowflake", CodeSNOWFLAKE, ccSNOWFLAKE},
  {"dm dameng", CodeDAMENG, ccDAMENG},
  {"css", CodeCSS, ccUnknown},
  {"html", CodeHTML, ccUnknown},
  {"xml", CodeXML, ccUnknown},
  {"json", CodeJSON, ccUnknown},
  {"java", CodeJAVA, ccUnknown},
  {"concat", CodeCONCAT, ccUnknown},
}};

const TLanguageRow* FindLanguageRow(const QString& tag)
{
  const QString lower = tag.trimmed().toLower();
  if (lower.isEmpty())
    return nullptr;
  for (const TLanguageRow& row : LanguageRows)
    if (QString::fromLatin1(row.Tags).split(u' ').contains(lower))
      return &row;
  return nullptr;
}

} // namespace

QList<TAIChatValue> SplitChatMessageValues(const QString& raw)
{
  QList<TAIChatValue> values;
  QStringList lines;
  QString fence;
  QString language;
  for (QString line : raw.split(u'\n')) {
    if (line.endsWith(u'\r'))
      line.chop(1);
    const QRegularExpressionMatch match = FencePattern().match(line);
    if (fence.isEmpty() && match.hasMatch()) {
      AppendValue(values, AIAssistantChatMessageValueTypePlainText, lines, {});
      fence = match.captured(1);
      // A closing fence must be at least as long as the opening one and carry no tag: "````"
      // closes "```", but "```" inside "````" is content.
      language = match.captured(2);
    } else if (!fence.isEmpty() && match.hasMatch() && match.captured(1).startsWith(fence) &&
               match.captured(2).isEmpty()) {
      AppendValue(values, AIAssistantChatMessageValueTypeCodeBlock, lines, language);
      fence.clear();
      language.clear();
    } else {
      lines.append(line);
    }
  }
  // A fence still open at the end makes the remaining lines a code block.
  AppendValue(values, fence.isEmpty() ? AIAssistantChatMessageValueTypePlainText : AIAssistantChatMessageValueTypeCodeBlock,
              lines, language);
  return values;
}

TEECodeLanguage ObtainCodeBlockLanguage(const QString& tag)
{
  const TLanguageRow* row = FindLanguageRow(tag);
  return row ? row->Language : CodeNone;
}

TCCConnType ObtainCodeBlockConnType(const QString& tag)
{
  const TLanguageRow* row = FindLanguageRow(tag);
  return row ? row->ConnType : ccUnknown;
}
