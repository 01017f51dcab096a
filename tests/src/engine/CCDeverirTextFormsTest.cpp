// Features, JSON pretty-printing, escaping and identifier quoting through the facade against the
// real stand-in.
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

class CCDeverirTextForms : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }

  TFacadeContext FContext;
};

// Which SQL drivers exist depends on the Qt installation, so the tests compute their expectation
// from it instead of fixing true or false.
bool Driver(const char* name) { return QSqlDatabase::isDriverAvailable(QString::fromLatin1(name)); }

TEST_F(CCDeverirTextForms, OnlyWhatTheEngineDoesIsOffered)
{
  EXPECT_EQ(CCDeverir->featureIsSupported(AppFeatureMySQL), Driver("QMYSQL"));
  EXPECT_EQ(CCDeverir->featureIsVisible(AppFeatureMySQL), Driver("QMYSQL"));
  // These are refused whatever drivers are installed; AppFeatureEnd and -1 probe values that name
  // no feature.
  for (const TCMAppFeature feature : {AppFeatureDefault, AppFeatureDataProfiling, AppFeatureSchemaAnalysis,
                                      AppFeatureBeautifySQL, AppFeatureAI, AppFeatureEnd, TCMAppFeature(-1)}) {
    EXPECT_FALSE(CCDeverir->featureIsSupported(feature)) << feature;
    EXPECT_FALSE(CCDeverir->featureIsVisible(feature)) << feature;
  }
}

TEST_F(CCDeverirTextForms, ConnectionsNeedTheirDriverAndNoCloud)
{
  struct TCase {
    int32_t ConnType;
    TCMAppFeatureConnUseCase UseCase;
    bool Expected;
  };
  // Kinds 1 and 6 both depend on QMYSQL, so without that driver both rows expect false. Kind 4 is
  // refused for the cloud and for use case 99 even when QSQLITE is there, which shows that the
  // driver alone does not decide.
  const TCase cases[] = {
    {4, AppFeatureConnUseCaseNewDeverirConnection, Driver("QSQLITE")},
    {4, AppFeatureConnUseCaseUseBIConnection, Driver("QSQLITE")},
    {2, AppFeatureConnUseCaseNewBIConnection, Driver("QPSQL")},
    {1, AppFeatureConnUseCaseUseDeverirConnection, Driver("QMYSQL")},
    {6, AppFeatureConnUseCaseNewDeverirConnection, Driver("QMYSQL")},
    {4, AppFeatureConnUseCaseNewDeverirConnectionInCloud, false},
    {3, AppFeatureConnUseCaseNewDeverirConnection, false}, // Oracle: not served
    {0, AppFeatureConnUseCaseNewDeverirConnection, false},
    {4, TCMAppFeatureConnUseCase(99), false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CCDeverir->connectionIsSupported(c.ConnType, 0, c.UseCase), c.Expected)
      << c.ConnType << " for " << c.UseCase;
}

TEST_F(CCDeverirTextForms, JsonIsIndentedOrRefused)
{
  const QString pretty = u"{\n    \"a\": [\n        1,\n        \"ü\"\n    ]\n}\n"_s;
  EXPECT_EQ(CCDeverir->jsonBeautify(u"{\"a\":[1,\"ü\"]}"_s), pretty);
  // The length argument has to be honoured: size() - 4 stops just before "tail" and leaves valid
  // JSON, while the full size takes the tail in and is refused further down.
  const QByteArray withTail = "{\"a\":[1,\"\xc3\xbc\"]}tail";
  EXPECT_EQ(CCDeverir->jsonBeautify(withTail.constData(), withTail.size() - 4), pretty);

  // The text set beforehand shows that the output is overwritten in either outcome, with the
  // result on success and with nothing on failure.
  QString beautified = u"before"_s;
  EXPECT_TRUE(CCDeverir->jsonBeautify(u"[]"_s, beautified));
  EXPECT_EQ(beautified, u"[\n]\n"_s);
  beautified = u"before"_s;
  EXPECT_FALSE(CCDeverir->jsonBeautify(u"{not json"_s, beautified));
  EXPECT_EQ(beautified, QString());
  beautified = u"before"_s;
  EXPECT_FALSE(CCDeverir->jsonBeautify(withTail.constData(), withTail.size(), beautified));
  EXPECT_EQ(beautified, QString());
  EXPECT_EQ(CCDeverir->jsonBeautify(QString()), QString());
}

enum class TTextForm { Escape, Unescape, Bytea, Format, SmartFormat, Unformat };

// One text form for a connection kind, in both the byte and the string form of the member.
struct TTextFormCase {
  // Becomes the last part of the test name, so it must be unique in the suite and hold only
  // letters, digits or underscores.
  const char* Label;
  TTextForm Form;
  int32_t ConnType;
  QString Input;
  // A null QString compares equal to an empty one, so QString() here accepts either as "no
  // result".
  QString Expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const TTextFormCase& c, std::ostream* out) { *out << c.Label; }

// T is QString or QByteArray; the argument type picks the overload of the facade, so one table row
// exercises both.
template <class T>
T Apply(TTextForm form, const T& text, int32_t connType)
{
  switch (form) {
  case TTextForm::Escape:
    // SQLite and PostgreSQL only double the single quote and leave a backslash alone, so a\'b
    // becomes a\''b. MySQL and MariaDB put a backslash before quotes and backslashes and write
    // control characters as letters, 0x1A as \Z.
    return CCDeverir->escapeStr(text, connType);
  case TTextForm::Unescape:
    // For MySQL a backslash before a letter without special meaning is dropped and a doubled quote
    // collapses: \n becomes a line break, \q becomes q and '' becomes a single quote.
    return CCDeverir->unescapeStr(text, connType);
  case TTextForm::Bytea:
    // Only PostgreSQL has a form in the table: A and B are 0x41 and 0x42, hence \x4142. SQLite
    // yields an empty text.
    return CCDeverir->escapeBytea(text, nullptr, connType);
  case TTextForm::Format:
    // Quotes unconditionally and doubles a quote character inside the name: a"b becomes "a""b" for
    // SQLite, a`b becomes `a``b` for MySQL.
    return CCDeverir->formatIdentifier(text, connType, 0);
  case TTextForm::SmartFormat:
    // Quotes only where the bare name would not do: a reserved word, a blank, a leading digit, a
    // non-ASCII letter or an empty name. Capitals count for PostgreSQL, which folds unquoted names
    // to lower case, but not for MySQL.
    return CCDeverir->smartFormatIdentifier(text, connType, 0);
  case TTextForm::Unformat:
    // Strips only the quotes of the kind itself, so "x" keeps its double quotes under MySQL, and a
    // name without quotes comes back as it is.
    return CCDeverir->unformatIdentifier(text, connType, 0);
  }
  // Reached only by a value outside the enumeration; it gives every path a return value.
  return T();
}

class CCDeverirTextForm : public CCDeverirTextForms, public testing::WithParamInterface<TTextFormCase> {};

TEST_P(CCDeverirTextForm, FollowsTheRulesOfTheKind)
{
  const TTextFormCase& c = GetParam();
  EXPECT_EQ(Apply(c.Form, c.Input, c.ConnType), c.Expected);
  // The byte form takes UTF-8 and must answer in UTF-8, so a row such as Größe's also shows that
  // multi-byte letters survive.
  EXPECT_EQ(Apply(c.Form, c.Input.toUtf8(), c.ConnType), c.Expected.toUtf8());
}

constexpr int32_t MySql = 1, PgSql = 2, Oracle = 3, Sqlite = 4, MariaDb = 6;

// Each row runs as a test of its own with a fresh context. The Oracle rows expect an empty text
// even for a plain x or a, because an unserved kind gives no result rather than the input
// unchanged.
INSTANTIATE_TEST_SUITE_P(
  Kinds, CCDeverirTextForm,
  testing::Values(TTextFormCase{"EscapeSqlite", TTextForm::Escape, Sqlite, u"it's"_s, u"it''s"_s},
                  TTextFormCase{"EscapePgSql", TTextForm::Escape, PgSql, u"a\\'b"_s, u"a\\''b"_s},
                  TTextFormCase{"EscapeMySql", TTextForm::Escape, MySql, u"it's \"x\"\\\n\t"_s,
                                u"it\\'s \\\"x\\\"\\\\\\n\\t"_s},
                  TTextFormCase{"EscapeMariaDbZ", TTextForm::Escape, MariaDb, u"a\x1a"_s, u"a\\Z"_s},
                  TTextFormCase{"EscapeNonAscii", TTextForm::Escape, Sqlite, u"Größe's"_s, u"Größe''s"_s},
                  TTextFormCase{"EscapeEmpty", TTextForm::Escape, Sqlite, QString(), QString()},
                  TTextFormCase{"EscapeUnservedKind", TTextForm::Escape, Oracle, u"x"_s, QString()},
                  TTextFormCase{"UnescapeSqlite", TTextForm::Unescape, Sqlite, u"it''s"_s, u"it's"_s},
                  TTextFormCase{"UnescapeMySql", TTextForm::Unescape, MySql, u"it\\'s\\n\\q''"_s, u"it's\nq'"_s},
                  TTextFormCase{"ByteaPgSql", TTextForm::Bytea, PgSql, u"AB"_s, u"\\x4142"_s},
                  TTextFormCase{"ByteaSqlite", TTextForm::Bytea, Sqlite, u"AB"_s, QString()},
                  TTextFormCase{"FormatSqlite", TTextForm::Format, Sqlite, u"a\"b"_s, u"\"a\"\"b\""_s},
                  TTextFormCase{"FormatPgSql", TTextForm::Format, PgSql, u"name"_s, u"\"name\""_s},
                  TTextFormCase{"FormatMySql", TTextForm::Format, MySql, u"a`b"_s, u"`a``b`"_s},
                  TTextFormCase{"FormatUnservedKind", TTextForm::Format, Oracle, u"a"_s, QString()},
                  TTextFormCase{"SmartPlainName", TTextForm::SmartFormat, PgSql, u"order_id"_s, u"order_id"_s},
                  TTextFormCase{"SmartCapitalsPgSql", TTextForm::SmartFormat, PgSql, u"Orders"_s, u"\"Orders\""_s},
                  TTextFormCase{"SmartCapitalsMySql", TTextForm::SmartFormat, MySql, u"Orders"_s, u"Orders"_s},
                  TTextFormCase{"SmartReservedWord", TTextForm::SmartFormat, Sqlite, u"Select"_s, u"\"Select\""_s},
                  TTextFormCase{"SmartBlank", TTextForm::SmartFormat, MariaDb, u"my col"_s, u"`my col`"_s},
                  TTextFormCase{"SmartLeadingDigit", TTextForm::SmartFormat, Sqlite, u"1st"_s, u"\"1st\""_s},
                  TTextFormCase{"SmartNonAscii", TTextForm::SmartFormat, Sqlite, u"Größe"_s, u"\"Größe\""_s},
                  TTextFormCase{"SmartEmpty", TTextForm::SmartFormat, Sqlite, QString(), u"\"\""_s},
                  TTextFormCase{"UnformatSqlite", TTextForm::Unformat, Sqlite, u"\"a\"\"b\""_s, u"a\"b"_s},
                  TTextFormCase{"UnformatMySql", TTextForm::Unformat, MySql, u"`x`"_s, u"x"_s},
                  TTextFormCase{"UnformatPlain", TTextForm::Unformat, Sqlite, u"plain"_s, u"plain"_s},
                  TTextFormCase{"UnformatOtherQuotes", TTextForm::Unformat, MySql, u"\"x\""_s, u"\"x\""_s}),
  [](const testing::TestParamInfo<TTextFormCase>& info) { return info.param.Label; });

TEST_F(CCDeverirTextForms, AHolderWithoutConnectionKindFormatsNothing)
{
  // With a known kind a plain x would come back bare, as order_id does above, so the empty result
  // comes from the missing kind and not from the name.
  EXPECT_EQ(CCDeverir->smartFormatIdentifierWithHolder(u"x"_s, 0), QString());
  EXPECT_EQ(CCDeverir->smartFormatIdentifierWithHolder(QByteArray("x"), CCDeverir->getOptions()), QByteArray());
}

} // namespace
