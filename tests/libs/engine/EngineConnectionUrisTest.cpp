// Saved connections named by URIs: a URI made of a connection never carries its password, a URI
// read back gives the same connection, URIs with parts that cannot be taken are refused with the
// reason, and opening one adds the connection to the saved connections.
#include "sql/EngineConnectionStore.h"
#include "sql/EngineConnectionUris.h"
#include "sql/EngineServerConnections.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QFile>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;

// Each test gets its own SavedConnections, so a connection added by one test cannot take a name
// that another test expects to be free.
class EngineConnectionUris : public testing::Test {
protected:
  // Returns the URI as a QString, or an empty string when GenerateURI produces no text. With
  // hostInfo the URI carries host and port; with passwordSlot it carries a password item whose
  // value is empty.
  QString Uri(TDeverirHandle server, bool hostInfo, bool passwordSlot)
  {
    // Starting at null matters when no URI is made: QString::fromUtf8 turns a null pointer into an
    // empty string, which the check on the project relies on.
    char* text = nullptr;
    Engine::GenerateURI(FConnections.Context(), server, "", hostInfo, passwordSlot, "deverir", &text);
    const QString uri = QString::fromUtf8(text);
    // The engine hands over the text, so it is released here, after fromUtf8 has made its own
    // copy.
    Engine::FreeString(text);
    return uri;
  }

  // Looks through the project's children and returns the first with this name, or 0 when there is
  // none, so callers compare against 0 to tell whether a connection was added.
  TDeverirHandle ConnectionNamed(const QString& name)
  {
    for (const TDeverirHandle child : ListOf(FConnections.Project(), Engine::ProjectProp::Children))
      if (Engine::ObjectNameOf(child) == name)
        return child;
    return 0;
  }

  SavedConnections FConnections;
};

TEST_F(EngineConnectionUris, AConnectionsUriGivesItBackWithoutItsPassword)
{
  // The name holds a space and an ampersand, which would split a query string if it were not
  // escaped, so reading it back intact also tests the escaping.
  const TDeverirHandle server = FConnections.Add(
    TServerKind::PostgreSql, u"Stock & Sales"_s,
    {.Host = u"db.example.org"_s, .Port = 5433, .User = u"ann"_s, .Password = u"s3cret"_s, .Database = u"stock"_s});
  ASSERT_TRUE(Engine::IsSupportDeverirURI(FConnections.Context(), server));
  EXPECT_FALSE(Engine::IsSupportDeverirURI(FConnections.Context(), FConnections.Project()));

  const QString full = Uri(server, true, true);
  EXPECT_FALSE(full.contains(u"s3cret"_s)) << full.toStdString();
  // Also looks for the password's bytes written as hex digits, 733363726574, in either letter
  // case, since the plain search above would not find that form.
  EXPECT_FALSE(full.contains(QString::fromLatin1(QByteArray("s3cret").toHex()), Qt::CaseInsensitive));
  // Both checks are needed: queryItemValue returns an empty string for a missing item too, so only
  // hasQueryItem shows that the slot is there.
  EXPECT_TRUE(QUrlQuery(QUrl(full)).hasQueryItem(u"password"_s));
  EXPECT_TRUE(QUrlQuery(QUrl(full)).queryItemValue(u"password"_s).isEmpty());

  QString error;
  const std::optional<Engine::TConnectionUri> back = Engine::ParseConnectionUri(full, error);
  // Stops the test on a refusal, because the lines below dereference the optional.
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(back->Kind, TServerKind::PostgreSql);
  EXPECT_EQ(back->Name, u"Stock & Sales"_s);
  EXPECT_EQ(back->Host, u"db.example.org"_s);
  EXPECT_EQ(back->Port, 5433u);
  EXPECT_EQ(back->User, u"ann"_s);
  EXPECT_EQ(back->Database, u"stock"_s);

  // With both flags off the URI can be passed on without telling where the server is: host, port
  // and even the empty password slot are left out.
  const QString shared = Uri(server, false, false);
  EXPECT_FALSE(shared.contains(u"db.example.org"_s)) << shared.toStdString();
  EXPECT_FALSE(shared.contains(u"5433"_s));
  EXPECT_FALSE(QUrlQuery(QUrl(shared)).hasQueryItem(u"password"_s));
  // The project is not a connection, so no text comes back even though host details are asked for.
  EXPECT_TRUE(Uri(FConnections.Project(), true, false).isEmpty());
}

TEST(ConnectionUriParts, ThatCannotBeTakenAreRefusedWithTheReason)
{
  // Each entry spoils one part of an otherwise usable URI: the user part, the scheme, the host
  // part, the kind, then port and file path. 70000 is above the highest port, 65535; 12ab starts
  // with digits but does not end with them; the last path starts at the root yet climbs through
  // "..".
  const std::pair<const char*, const char*> cases[] = {
    {"deverir://qm@connection/mysql?name=a", "names nothing"},
    {"https://bi@connection/mysql?name=a", "names nothing"},
    {"deverir://bi@workspace/mysql?name=a", "names nothing"},
    {"deverir://bi@connection/informix?name=a", "unknown kind"},
    {"deverir://bi@connection/mysql?name=a&port=70000", "not a port"},
    {"deverir://bi@connection/mysql?name=a&port=12ab", "not a port"},
    {"deverir://bi@connection/sqlite?name=a&database=shop.db", "not a full path"},
    {"deverir://bi@connection/sqlite?name=a&database=/tmp/../etc/shop.db", "not a full path"},
  };
  for (const auto& [uri, reason] : cases) {
    QString error;
    EXPECT_FALSE(Engine::ParseConnectionUri(QString::fromUtf8(uri), error)) << uri;
    // Only a phrase of the reason is compared, and error is new for each case, so text left from
    // an earlier refusal cannot satisfy the check.
    EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << uri << ": " << error.toStdString();
  }
  QString error;
  // Scheme, user part, host part and kind are accepted in any letter case, while the values keep
  // theirs. In the path %20 becomes a space and the two bytes %C3%BC become one ü.
  const std::optional<Engine::TConnectionUri> file =
    Engine::ParseConnectionUri(u"DEVERIR://BI@Connection/SQLite?name=Shop&database=/data/shop%20%C3%BC.db"_s, error);
  ASSERT_TRUE(file) << error.toStdString();
  EXPECT_EQ(file->Kind, TServerKind::Sqlite);
  EXPECT_EQ(file->Database, u"/data/shop ü.db"_s);
}

TEST_F(EngineConnectionUris, OpeningAUriAddsTheConnectionUnderAFreeNameAndNoPassword)
{
  // Takes the name Shop first, so the URI opened below has to settle for "Shop (2)". It is of
  // another kind, which shows that the name alone causes the clash.
  FConnections.Add(TServerKind::MySql, u"Shop"_s, {.Host = u"a"_s, .Port = 3306, .User = u"u"_s});
  // The URI brings a password on purpose; the checks below search for this word to show that it
  // was dropped.
  const char* uri = "deverir://bi@connection/mariadb?name=Shop&host=maria.example.org&port=3307&user=bob"
                    "&database=sales&password=leaked";
  ASSERT_TRUE(Engine::HandleURIForFeatures(FConnections.Context(), uri, 0, nullptr));
  const TDeverirHandle added = ConnectionNamed(u"Shop (2)"_s);
  ASSERT_NE(added, 0u);
  EXPECT_EQ(Engine::ObjectTypeOf(added), Engine::ServerTypeOf(TServerKind::MariaDb));
  QString host, user;
  int port = 0;
  Engine::ServerLoginOf(added, host, port, user);
  EXPECT_EQ(host, u"maria.example.org"_s);
  EXPECT_EQ(port, 3307);
  EXPECT_EQ(user, u"bob"_s);
  // As the password in the URI was not taken over, the new connection has to ask for one.
  EXPECT_TRUE(Engine::NeedsSessionPassword(added));

  QFile store(Engine::ConnectionStoreFile());
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  const QByteArray saved = store.readAll();
  // Finding the host proves that the new connection did reach the file; without it, the missing
  // password below would prove nothing.
  EXPECT_TRUE(saved.contains("maria.example.org"));
  EXPECT_FALSE(saved.contains("leaked"));
  EXPECT_FALSE(saved.contains(QByteArray("leaked").toHex()));
}

TEST_F(EngineConnectionUris, AUriThatCannotBeOpenedIsRefusedWithAnError)
{
  // Features is a list handle, or 0 for no restriction. A non-empty ErrorCode sends the case
  // through HandleURI as a failed sign-in. Shown is a part of the single message expected.
  struct TCase {
    const char* Uri;
    TDeverirHandle Features;
    const char* ErrorCode;
    const char* Shown;
  };
  const TDeverirHandle features = Engine::StrVectorCreate();
  Engine::StrVectorAppend(features, "onpremserver");
  // The plain mysql URI named "a" comes twice, once with a feature list and once with a sign-in
  // error. It opens without either after the loop, so those arguments cause the refusals, not the
  // URI.
  const TCase cases[] = {
    {"https://example.org/", 0, "", "not a Deverir URI"},
    {"deverir://bi@connection/mysql?name=a", features, "", "cannot be used for this feature"},
    {"deverir://bi@connection/mysql?name=a&port=0", 0, "", "not a port"},
    {"deverir://bi@connection/mysql?name=a", 0, "access_denied", "The sign-in was refused. (access_denied)"},
    // A workspace URI names a project and a workspace by the service's UUIDs, and a cloud set up here.
    {"deverir://bi@workspace/p1/..%2F..%2Fsecrets?cloud=public", 0, "", "does not name a BI workspace"},
    {"deverir://bi@workspace/p1?cloud=public", 0, "", "does not name a BI workspace"},
    {"deverir://bi@workspace/p1/w1?cloud=https%3A%2F%2Fexample.org%3A1", 0, "", "not one of your cloud accounts"},
    {"deverir://bi@workspace/p1/w1", 0, "", "does not name a BI workspace"},
    {"deverir://bi@workspace/p1/w1?cloud=public", features, "", "cannot be used for this feature"},
  };
  for (const TCase& test : cases) {
    // Created anew on each pass, so the count of one below covers the messages of this case alone.
    TShownErrors shown;
    const uint8_t handled = *test.ErrorCode
                              ? Engine::HandleURI(FConnections.Context(), test.Uri, nullptr, test.ErrorCode,
                                                  "The sign-in was refused.", nullptr)
                              : Engine::HandleURIForFeatures(FConnections.Context(), test.Uri, test.Features, nullptr);
    EXPECT_FALSE(handled) << test.Uri;
    // Has to stop the test on a wrong count, because front() on an empty list is undefined.
    ASSERT_EQ(shown.Messages.size(), 1u) << test.Uri << "\n" << shown.Text();
    EXPECT_NE(shown.Messages.front().find(test.Shown), std::string::npos) << shown.Text();
  }
  Engine::StrVectorFree(features);
  // None of the refused cases may leave a connection behind; the same URI then opens with an empty
  // error code and adds it.
  EXPECT_EQ(ConnectionNamed(u"a"_s), 0u);
  EXPECT_TRUE(
    Engine::HandleURI(FConnections.Context(), "deverir://bi@connection/mysql?name=a", nullptr, "", "", nullptr));
  EXPECT_NE(ConnectionNamed(u"a"_s), 0u);
}

TEST_F(EngineConnectionUris, DisplayLinesCompareTwoConnectionsLineByLine)
{
  const TDeverirHandle server = FConnections.Add(TServerKind::PostgreSql, u"Stock"_s,
                                                 {.Host = u"h"_s, .Port = 5432, .User = u"ann"_s, .Password = u"pw"_s});
  const TDeverirHandle keys = Engine::StrVectorCreate(), selected = Engine::StrVectorCreate(),
                       uri = Engine::StrVectorCreate();
  // Only the connection is given and no URI to compare with, so the third list is filled with
  // empty lines to keep all three the same length.
  Engine::ObtainURIServerDisplayProperties(FConnections.Context(), server, 0, nullptr, keys, selected, uri);
  // Rules out three empty lists, which would pass the comparisons of length below.
  ASSERT_GT(Engine::StrVectorCount(keys), 0);
  EXPECT_EQ(Engine::StrVectorCount(selected), Engine::StrVectorCount(keys));
  EXPECT_EQ(Engine::StrVectorCount(uri), Engine::StrVectorCount(keys));
  QStringList selectedValues;
  for (int64_t i = 0; i < Engine::StrVectorCount(keys); ++i) {
    selectedValues.append(QString::fromUtf8(Engine::StrVectorItem(selected, i)));
    EXPECT_STREQ(Engine::StrVectorItem(uri, i), "") << i;
  }
  // The order is fixed: name, kind, host, port, user and a last line that is empty here. The saved
  // password "pw" would show up as a mismatch. QString() equals any empty string, so the last line
  // matches.
  EXPECT_EQ(selectedValues, (QStringList{u"Stock"_s, u"postgresql"_s, u"h"_s, u"5432"_s, u"ann"_s, QString()}));
  for (const TDeverirHandle vector : {keys, selected, uri})
    Engine::StrVectorFree(vector);
}

} // namespace
