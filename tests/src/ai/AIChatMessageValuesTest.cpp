// A chat message cut into its values: prose and fenced code blocks with their languages, the
// script editor's language and the connection kind each fence tag stands for.
#include "ai/AIChatMessageValues.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// GoogleTest finds this printer through the argument's own namespace, so it stays outside the
// unnamed one below. A failed comparison then shows type, text and tag of the values.
void PrintTo(const TAIChatValue& value, std::ostream* out)
{
  *out << int(value.Type) << " [" << value.Text.toStdString() << "] " << value.Meta.toStdString();
}

namespace {

TAIChatValue Prose(const QString& text) { return {AIAssistantChatMessageValueTypePlainText, text, {}}; }
TAIChatValue Code(const QString& text, const QString& tag) { return {AIAssistantChatMessageValueTypeCodeBlock, text, tag}; }

} // namespace

TEST(AIChatMessageValues, FencedBlocksStandBetweenTheProse)
{
  struct Case {
    QString Raw;
    QList<TAIChatValue> Values;
  };
  // The line breaks next to a fence belong to neither value: "Here:\n```sql\nSELECT
  // 1;\n```\nDone." gives "Here:", "SELECT 1;" tagged sql, and "Done.". A block whose closing
  // fence has not arrived still counts as code. Four backticks are not closed by three, so the
  // inner sql fence stays text, and adjacent blocks leave no empty prose between them.
  const Case cases[] = {
    {u""_s, {}},
    {u"Just words."_s, {Prose(u"Just words."_s)}},
    {u"Here:\n```sql\nSELECT 1;\n```\nDone."_s,
     {Prose(u"Here:"_s), Code(u"SELECT 1;"_s, u"sql"_s), Prose(u"Done."_s)}},
    {u"```\nplain\n```"_s, {Code(u"plain"_s, {})}},
    {u"A\r\n```json\r\n{\"a\": 1}\r\n```\r\n"_s, {Prose(u"A"_s), Code(u"{\"a\": 1}"_s, u"json"_s)}},
    {u"Still arriving:\n```pgsql\nSELECT *\nFROM t"_s,
     {Prose(u"Still arriving:"_s), Code(u"SELECT *\nFROM t"_s, u"pgsql"_s)}},
    {u"````md\n```sql\ninner\n```\n````"_s, {Code(u"```sql\ninner\n```"_s, u"md"_s)}},
    {u"~~~\nx\n~~~\nafter"_s, {Code(u"x"_s, {}), Prose(u"after"_s)}},
    {u"```a\n1\n```\n```b\n2\n```"_s, {Code(u"1"_s, u"a"_s), Code(u"2"_s, u"b"_s)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitChatMessageValues(c.Raw), c.Values) << c.Raw.toStdString();
}

TEST(AIChatMessageValues, FenceTagsNameTheEditorsLanguageAndTheConnectionKind)
{
  struct Case {
    const char* Tag;
    TEECodeLanguage Language;
    TCCConnType ConnType;
  };
  // A tag has to match as a whole, so "sqlitex" names nothing, while mixed case as in "MySQL" is
  // accepted. The two lookups part ways for json, html and java, which have an editor language but
  // no connection kind. "garnet" shares both results with redis, and plain "sql" is taken as
  // MySQL.
  const Case cases[] = {
    {"sql", CodeMYSQL, ccMYSQL},         {"MySQL", CodeMYSQL, ccMYSQL},          {"PostgreSQL", CodePGSQL, ccPGSQL},
    {"postgre", CodePGSQL, ccPGSQL},     {"pgsql", CodePGSQL, ccPGSQL},          {"oracle", CodeORA, ccORA},
    {"sqlite", CodeSQLITE, ccSQLITE},    {"sqlserver", CodeMSSQL, ccMSSQL},      {"mariadb", CodeMARIADB, ccMARIADB},
    {"mongodb", CodeMONGODB, ccMONGODB}, {"redis", CodeREDIS, ccREDIS},          {"garnet", CodeREDIS, ccREDIS},
    {"snowflake", CodeSNOWFLAKE, ccSNOWFLAKE}, {"dm", CodeDAMENG, ccDAMENG},     {"json", CodeJSON, ccUnknown},
    {"html", CodeHTML, ccUnknown},       {"java", CodeJAVA, ccUnknown},          {"cpp", CodeNone, ccUnknown},
    {"", CodeNone, ccUnknown},           {"sqlitex", CodeNone, ccUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ObtainCodeBlockLanguage(QString::fromUtf8(c.Tag)), c.Language) << c.Tag;
    EXPECT_EQ(ObtainCodeBlockConnType(QString::fromUtf8(c.Tag)), c.ConnType) << c.Tag;
  }
}
