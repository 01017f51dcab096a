/*
 * Builds the syntax lexer for a language number and translates its styles into the program's
 * colour kinds. CreateLexer gives the SQL dialects one shared class, whose keyword string is the
 * common list plus a dialect's own words; Redis and concatenation bodies have their own classes,
 * and the rest use stock QScintilla lexers. ColorTypeOfStyle works mainly from the style
 * descriptions, so a custom lexer's descriptions decide its colours. DetectLanguage goes the other
 * way, from text to a language number, and borrows the SQL tokenizer for that.
 */
#include "EELexers.h"

#include "EESqlText.h"

#include <Qsci/qscilexerbash.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexercustom.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

namespace Ee {

namespace {

// Scintilla wants one string with the words separated by blanks, so each piece but the last ends
// in a space. The words are in lower case because its SQL lexer lowers a word before looking it
// up.
const char* const CommonSqlKeywords =
  "add all alter and any as asc begin between by cascade case check column commit constraint create cross "
  "database default delete desc distinct drop else end except exists explain false foreign from full "
  "function grant group having if in index inner insert intersect into is join key left like limit "
  "natural not null offset on or order outer over partition primary procedure references replace "
  "returning revoke right rollback schema select set table then to trigger true truncate union unique "
  "update using values view when where with";

const char* const CommonSqlFunctions = "avg cast coalesce concat count ifnull length lower max min now nullif "
                                       "round substr substring sum trim upper";

QByteArray DialectKeywords(int language)
{
  // Each list starts with a space because it is appended straight to CommonSqlKeywords, which ends
  // in "with"; without it, SQL Server would get the single word "withtop".
  switch (language) {
  case langMySql:
  case langMariaDb:
    return " auto_increment charset collate describe duplicate engine show unsigned use zerofill";
  case langPgSql:
    return " ilike returning serial bigserial similar lateral materialized";
  case langSqlite:
    return " autoincrement glob pragma vacuum without rowid attach detach";
  case langOracle:
  case langDameng:
    return " connect dual minus prior rownum start sysdate";
  case langMsSql:
    return " top nolock identity go exec declare";
  case langSnowflake:
    return " warehouse stage qualify variant flatten";
  default:
    return {};
  }
}

// SQL with the keywords of one database kind; functions take the first user-defined set.
class TEESqlLexer : public QsciLexerSQL {
public:
  TEESqlLexer(int language, QObject* parent)
      : QsciLexerSQL(parent), FKeywords(QByteArray(CommonSqlKeywords) + DialectKeywords(language))
  {
    // These two settings follow the same test as ColorTypeOfStyle, so comments, escapes and double
    // quotes agree on the dialect.
    setHashComments(UsesMySqlQuoting(language));
    setBackslashEscapes(UsesMySqlQuoting(language));
    setFoldComments(true);
  }

  const char* keywords(int set) const override
  {
    // Set 1 is the main keyword list; set 5 is shown in style KeywordSet5, which ColorTypeOfStyle
    // turns into ctFunction.
    if (set == 1)
      return FKeywords.constData();
    if (set == 5)
      return CommonSqlFunctions;
    return nullptr;
  }

private:
  // keywords() hands out a pointer into this array, so it must live as long as the lexer and stay
  // unchanged after construction.
  QByteArray FKeywords;
};

// Redis commands as keywords over the shell lexer's words, strings and # comments.
class TEERedisLexer : public QsciLexerBash {
public:
  // Commands are matched as written: each one in lower and in upper case.
  explicit TEERedisLexer(QObject* parent)
      : QsciLexerBash(parent), FKeywords(QByteArray(Commands) + ' ' + QByteArray(Commands).toUpper())
  {}
  // A mixed spelling such as "Get" is in neither half of FKeywords and gets no keyword style.
  const char* keywords(int set) const override { return set == 1 ? FKeywords.constData() : nullptr; }

private:
  static constexpr const char* Commands =
    "append auth client config dbsize decr decrby del echo exists expire flushall flushdb get getset "
    "hdel hexists hget hgetall hincrby hkeys hlen hmget hmset hset hvals incr incrby info keys lindex "
    "llen lpop lpush lrange lrem lset ltrim mget mset multi exec ping publish rename rpop rpush sadd "
    "scan scard select set setex setnx sismember smembers srem strlen subscribe ttl type unlink zadd "
    "zcard zincrby zrange zrangebyscore zrank zrem zscore";
  QByteArray FKeywords;
};

// Concatenation bodies: literal text, with field and parameter references in square brackets.
class TEEConcatLexer : public QsciLexerCustom {
public:
  enum { Text = 0, Reference = 1 };
  using QsciLexerCustom::QsciLexerCustom;
  const char* language() const override { return "Concat"; }
  QString description(int style) const override
  {
    // ColorTypeOfStyle reads these texts: "Default" ends up as ctDefault and "Identifier" as
    // ctIdentifier. The empty text for other numbers tells QScintilla that the style does not
    // exist.
    switch (style) {
    case Text:
      return QStringLiteral("Default");
    case Reference:
      return QStringLiteral("Identifier");
    default:
      return {};
    }
  }
  void styleText(int start, int end) override
  {
    if (!editor())
      return;
    // Restyle from the start of the line so that an open bracket is seen.
    const int line = static_cast<int>(editor()->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    start = static_cast<int>(editor()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    // SCI_GETTEXTRANGE also writes a closing zero, which lands on the terminator QByteArray keeps
    // behind its last byte.
    QByteArray text(end - start, '\0');
    editor()->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, text.data());
    startStyling(start);
    int runStart = 0;
    bool inReference = false;
    // The runs must add up to the whole text, since each setStyling continues where the last one
    // stopped. "a[b]c" gives 1 byte of Text, 3 of Reference and 1 of Text. A line break closes a
    // reference too, which is why restyling may begin at any line start.
    for (int i = 0; i < text.size(); ++i) {
      if (!inReference && text[i] == '[') {
        setStyling(i - runStart, Text);
        runStart = i;
        inReference = true;
      } else if (inReference && (text[i] == ']' || text[i] == '\n')) {
        setStyling(i + 1 - runStart, Reference);
        runStart = i + 1;
        inReference = false;
      }
    }
    setStyling(text.size() - runStart, inReference ? Reference : Text);
  }
};

} // namespace

bool IsSqlLanguage(int language)
{
  // The range test relies on the enum's numbering: 1 to 6 are SQL dialects, while MongoDB (7) and
  // Redis (8) separate them from Snowflake (9) and Dameng (10).
  return (language >= langMySql && language <= langMariaDb) || language == langSnowflake || language == langDameng;
}

bool UsesMySqlQuoting(int language) { return language == langMySql || language == langMariaDb; }

QByteArray LineCommentPrefix(int language)
{
  // The blank is part of the prefix because MySQL takes two dashes as a comment only when white
  // space follows.
  if (IsSqlLanguage(language))
    return "-- ";
  switch (language) {
  case langMongoDb:
  case langJava:
  case langCpp:
  case langJson:
    return "// ";
  case langRedis:
    return "# ";
  default:
    return {};
  }
}

QsciLexer* CreateLexer(int language, QObject* parent)
{
  if (IsSqlLanguage(language))
    return new TEESqlLexer(language, parent);
  switch (language) {
  case langMongoDb:
    return new QsciLexerJavaScript(parent);
  case langRedis:
    return new TEERedisLexer(parent);
  case langCss:
    return new QsciLexerCSS(parent);
  case langHtml:
    return new QsciLexerHTML(parent);
  case langXml:
    return new QsciLexerXML(parent);
  case langJson:
    return new QsciLexerJSON(parent);
  case langJava:
    return new QsciLexerJava(parent);
  case langCpp:
    return new QsciLexerCPP(parent);
  case langConcat:
    return new TEEConcatLexer(parent);
  default:
    return nullptr;
  }
}

TEEColorType ColorTypeOfStyle(int language, const QsciLexer* lexer, int style)
{
  if (!lexer)
    return ctDefault;
  // Tested by number, before the description is consulted, because this style holds the words of
  // CommonSqlFunctions.
  if (IsSqlLanguage(language) && style == QsciLexerSQL::KeywordSet5)
    return ctFunction;
  // Outside MySQL and MariaDB, "…" quotes an identifier.
  if (IsSqlLanguage(language) && style == QsciLexerSQL::DoubleQuotedString && !UsesMySqlQuoting(language))
    return ctIdentifier;
  // The order of the tests below matters, as the first match wins. A description with both "value"
  // and "keyword" enters the string branch and still comes out as ctKeyword.
  const QString description = lexer->description(style).toLower();
  if (description.contains(QLatin1String("comment")))
    return ctComment;
  if (description.contains(QLatin1String("number")))
    return ctNumber;
  if (description.contains(QLatin1String("string")) || description.contains(QLatin1String("value")) ||
      description.contains(QLatin1String("literal")))
    return description.contains(QLatin1String("keyword")) ? ctKeyword : ctString;
  if (description.contains(QLatin1String("keyword")) || description.contains(QLatin1String("tag")))
    return ctKeyword;
  if (description.contains(QLatin1String("function")))
    return ctFunction;
  if (description.contains(QLatin1String("identifier")) || description.contains(QLatin1String("attribute")) ||
      description.contains(QLatin1String("property")))
    return ctIdentifier;
  return ctDefault;
}

int DetectLanguage(const QByteArray& text, bool databaseLanguages, int sqlLanguage)
{
  const QByteArray trimmed = text.trimmed();
  if (trimmed.startsWith('{') || trimmed.startsWith('['))
    return langJson;
  if (trimmed.startsWith('<')) {
    // The first 256 bytes decide between HTML and XML; an html tag further down leaves the text as
    // XML.
    const QByteArray head = trimmed.left(256).toLower();
    return head.contains("<html") || head.contains("<!doctype html") ? langHtml : langXml;
  }
  if (!databaseLanguages)
    return langNone;
  if (trimmed.startsWith("db.") || trimmed.startsWith("db[") || trimmed.startsWith("use "))
    return langMongoDb;
  // The first Word token decides, so leading comments are passed over: "-- x", a line break and
  // "SELECT 1" is SQL, while "hello select" gives langNone. A sqlLanguage that is no SQL dialect
  // falls back to langMySql.
  const QList<TSqlToken> tokens = TokenizeSql(trimmed.left(4096), false);
  for (const TSqlToken& token : tokens)
    if (token.Kind == TSqlTokenKind::Word)
      return IsSqlKeyword(token.Text) ? (IsSqlLanguage(sqlLanguage) ? sqlLanguage : langMySql) : langNone;
  return langNone;
}

} // namespace Ee
