// The lexer of each language the editors know, and which of its styles show which kind of
// text (comment, number, string, keyword, function, identifier).
#pragma once

#include <QByteArray>

class QObject;
class QsciLexer;

namespace Ee {

// The languages, numbered as the program names them.
enum TEELanguage {
  langNone = 0,
  langMySql = 1,
  langPgSql = 2,
  langOracle = 3,
  langSqlite = 4,
  langMsSql = 5,
  langMariaDb = 6,
  langMongoDb = 7,
  langRedis = 8,
  langSnowflake = 9,
  langDameng = 10,
  langCss = 11,
  langHtml = 12,
  langXml = 13,
  langJson = 14,
  langJava = 15,
  langCpp = 16,
  langConcat = 17,
  langCount = 18
};

// The kinds of text whose colour the program sets; the values cross the boundary.
enum TEEColorType { ctDefault, ctComment, ctNumber, ctString, ctKeyword, ctFunction, ctIdentifier, ctCount };

bool IsSqlLanguage(int language);
// MySQL and MariaDB: # starts a comment, a backslash escapes in strings, "…" is a string.
bool UsesMySqlQuoting(int language);
// What starts a line comment; empty where the language has none.
QByteArray LineCommentPrefix(int language);

// A new lexer for the language, owned by parent; nil for CodeNone and unknown numbers.
QsciLexer* CreateLexer(int language, QObject* parent);
// The kind of text a style of the language's lexer shows.
TEEColorType ColorTypeOfStyle(int language, const QsciLexer* lexer, int style);

// The language the text looks like: JSON, XML, HTML (and MongoDB scripts and SQL when
// databaseLanguages is set, SQL being sqlLanguage); langNone when none fits.
int DetectLanguage(const QByteArray& text, bool databaseLanguages, int sqlLanguage);

} // namespace Ee
