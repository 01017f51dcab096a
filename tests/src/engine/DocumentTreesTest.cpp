// Rows holding JSON documents as trees: the reader keeps the text's order, repeats and exact
// numbers; on SQLite, PostgreSQL and MariaDB a document column opens as fields and elements that
// are renamed, retyped, added and deleted, and a save writes the document into the row's cached
// edits, which the database's own JSON functions read back; a scalar that is not a value of its
// kind fails the save at its node.
#include "support/FacadeContext.h"
#include "support/KindTable.h"

#include "query/EngineDatasetItems.h"
#include "documents/EngineJsonTree.h"
#include "store/EngineObjects.h"
#include "query/EngineTableView.h"

#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tree as text: "key:kind=text", children in brackets.
QString Outline(const Engine::TJsonNode& node)
{
  // The root and the elements of an array have no key, so their part starts with the colon:
  // {"a":[[]]} gives ":3(a:4(:4))", where 3 is an object and 4 an array.
  QString text = node.Key + u':' + QString::number(node.Kind);
  if (!node.Children.empty()) {
    QStringList children;
    for (const Engine::TJsonNode& child : node.Children)
      children << Outline(child);
    return text + u'(' + children.join(u' ') + u')';
  }
  // An empty object or array ends after its kind, without "=", so it cannot be taken for a scalar
  // whose text is empty.
  return node.Kind == Engine::JsonKindObject || node.Kind == Engine::JsonKindArray ? text : text + u'=' + node.Text;
}

TEST(JsonTreeReader, KeepsOrderRepeatsAndNumberTokens)
{
  struct TCase {
    const char* Json;
    const char* Outline; // empty: not a document
  };
  // The kind of a number follows from its token. 2147483648 is one more than 32 bits hold and
  // becomes 22 instead of 20; a fraction, an exponent or a value beyond 64 bits gives 1. The text
  // stays as written, so 1.50 keeps its zero and -0 its sign. Text or a number alone is refused,
  // because the root must be an object or an array.
  const TCase cases[] = {
    {R"({"b":1,"a":2,"b":3})", ":3(b:20=1 a:20=2 b:20=3)"},
    {R"( [1.50, 1e3, -0, 2147483648, 99999999999999999999] )", ":4(:1=1.50 :1=1e3 :20=-0 :22=2147483648 :1=99999999999999999999)"},
    {R"({"s":"a\"b\\c\n\u00e9\ud83d\ude00","t":true,"n":null})", ":3(s:2=a\"b\\c\n\u00e9\U0001F600 t:12=true n:14=null)"},
    {R"({"o":{},"a":[[]],"x.y z":{"k":[{"d":1}]}})", ":3(o:3 a:4(:4) x.y z:3(k:4(:3(d:20=1))))"},
    {R"("text")", ""},
    {R"(42)", ""},
    {R"({"a":1,})", ""},
    {R"({"a":1} trailing)", ""},
    {"", ""},
  };
  for (const TCase& c : cases) {
    Engine::TJsonNode tree;
    const bool read = Engine::ReadJsonTree(QString::fromUtf8(c.Json), tree);
    // An empty expected outline means the text must be refused. The tree is looked at only after a
    // successful read.
    EXPECT_EQ(read, *c.Outline != 0) << c.Json;
    if (read)
      EXPECT_EQ(Outline(tree), QString::fromUtf8(c.Outline)) << c.Json;
  }
}

// The reader checks the text itself: it accepts a container exactly when QJsonDocument does.
TEST(JsonTreeReader, AcceptsWhatQJsonDocumentAccepts)
{
  // The two texts lie on either side of the nesting limit of QJsonDocument, which is 1024 levels.
  const QByteArray deep = QByteArray(1024, '[') + QByteArray(1024, ']');
  const QByteArray tooDeep = QByteArray(1025, '[') + QByteArray(1025, ']');
  const QByteArray cases[] = {
    "[1.]", "[.5]", "[-]", "[1e]", "[01]", "[-01]", "[+1]", "[1e999]", "[1E5, -0.0e+5]", "[\"\\x\"]",
    "[\"a\tb\"]", "[\"\\u12G4\"]", "[\"\\u12\"]", "[\"\\u00e9\"]", "[1,]", "[,1]", "{\"a\" 1}",
    "{\"a\":1 \"b\":2}", "{1:2}", "[tru]", "[nulll]", "[true false]", "[true,false,null]", "[\"a]", "[1]x",
    " [1 ,2]\n ", "[1\f]", "{\"a\":{\"b\":[{}]}", "{\"a\":{\"b\":[{}]}}", deep, tooDeep,
  };
  for (const QByteArray& text : cases) {
    QJsonParseError error;
    // Qt's verdict is taken at run time and not written into the table, so the cases need no
    // expected result and the reader is held to the Qt version the tests run with. Only acceptance
    // is compared, not the tree.
    QJsonDocument::fromJson(text, &error);
    Engine::TJsonNode tree;
    EXPECT_EQ(Engine::ReadJsonTree(QString::fromUtf8(text), tree), error.error == QJsonParseError::NoError)
      << text.left(40).toStdString();
  }
  Engine::TJsonNode tree;
  ASSERT_TRUE(Engine::ReadJsonTree(u"[\"\\x\\u0041\", 1., .5]"_s, tree));
  EXPECT_EQ(Outline(tree), u":4(:2=xA :1=1. :1=.5)"_s);
}

TEST(JsonTreeReader, ChecksScalarsAgainstTheirKinds)
{
  struct TCase {
    Engine::TJsonKind Kind;
    const char* Text;
    bool Valid;
  };
  // The integer cases sit on the limits: 2147483647 is the largest 32-bit value and the next one
  // fails, while the smallest 64-bit value still passes. A double must be written as a JSON
  // number, so NaN, hexadecimal and empty text fail. A string takes quotes as they are, since
  // quoting happens when the document is written.
  const TCase cases[] = {
    {Engine::JsonKindInt32, "2147483647", true},  {Engine::JsonKindInt32, "2147483648", false},
    {Engine::JsonKindInt32, "1.5", false},        {Engine::JsonKindInt64, "-9223372036854775808", true},
    {Engine::JsonKindInt64, "abc", false},        {Engine::JsonKindDouble, "1e-3", true},
    {Engine::JsonKindDouble, "NaN", false},       {Engine::JsonKindDouble, "0x10", false},
    {Engine::JsonKindDouble, "", false},          {Engine::JsonKindBool, "true", true},
    {Engine::JsonKindBool, "True", false},        {Engine::JsonKindString, "anything \"quoted\"", true},
  };
  // JsonScalarError answers with a message, and an empty one means that the text fits the kind.
  for (const TCase& c : cases)
    EXPECT_EQ(Engine::JsonScalarError(c.Kind, QString::fromUtf8(c.Text)).isEmpty(), c.Valid) << c.Text;
  // The quote and the backslash get a backslash before them, the newline its short escape, and the
  // control character U+0001, which has none, the form with four hexadecimal digits.
  EXPECT_EQ(Engine::JsonQuoted(u"a\"\\\n\x01"_s), u"\"a\\\"\\\\\\n\\u0001\""_s);
}

// Each test runs once per database kind on a table of its own. Open makes the table and puts a
// view of it behind a handle, OpenTree builds the tree of one row, and the tests then work through
// the facade's handles alone, checking the outcome with SQL.
class DocumentTreeKinds : public TKindTableTest {
protected:
  void Open()
  {
    const QString json = ForKind("TEXT", "JSONB", "JSON");
    // The view counts rows from 0 and the SQL goes by id: row 0 is id 1 with the nested document,
    // row 1 is id 2 with a NULL document.
    MakeTable(u"doc_trees"_s, u"id INTEGER PRIMARY KEY, doc %1, note VARCHAR(40)"_s.arg(json),
              {{1, uR"({"a.b key":"dotted","n":5,"tags":["x","y","z"],"inner":{"ok":true,"v":1.5}})"_s, u"first"_s},
               {2, QVariant(), u"no document"_s}});
    // A skip or a failed assertion leaves only the function it occurs in, so each caller has to
    // ask again before it goes on.
    if (IsSkipped() || HasFatalFailure())
      return;
    FExecutor = std::make_shared<Engine::TConnectionExecutor>();
    ASSERT_EQ(FExecutor->Open(Settings()), QString());
    Engine::TTableViewSource source;
    source.Table = u"doc_trees"_s;
    FView = std::make_shared<Engine::TTableView>(FExecutor, source);
    ASSERT_EQ(FView->Open(), QString());
    // The facade knows the view only by this handle, which TearDown takes back.
    FHandle = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(FView, ccSQLITE));
  }

  // The table opened and the row's tree built; the caller returns when the kind is skipped or
  // the opening failed.
  void OpenTree(int64_t row)
  {
    ASSERT_TRUE(FFacade.IsOpen());
    Open();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The fixture owns the tree from here on and frees it in TearDown, also when a test stops
    // halfway.
    FTree = CCDeverir->constructDatasetTreeFromRow(FHandle, row);
  }

  void TearDown() override
  {
    // What was built last goes first: the tree, the registered dataset made from the view, the
    // view, and then the executor the view works on. The base class comes last, when this test has
    // let go of its connection. A skipped test has no tree, hence the check.
    if (FTree)
      CCDeverir->freeDatasetTree(FTree);
    Engine::TakeItem(FHandle);
    FView.reset();
    FExecutor.reset();
    TKindTableTest::TearDown();
  }

  // The child of parent with that key.
  TDeverirHandle Child(TDeverirHandle parent, const QString& key) const
  {
    // Looks through the children in order and gives the first one with the key, or 0 when there is
    // none. Tests look fields up by key and not by position because PostgreSQL's JSONB does not
    // keep the order in which keys were written.
    for (int i = 0; i < CCDeverir->obtainChildNodesCountFromDatasetNode(parent); ++i)
      if (const TDeverirHandle child = CCDeverir->obtainChildNodeFromDatasetNode(parent, i);
          CCDeverir->obtainKeyFromDatasetNode(child) == key)
        return child;
    return 0;
  }

  QString DocValue(const char* sqlite, const char* postgreSql, const char* mySql)
  {
    // Reads one expression from the row with id 1, which is row 0 of the view. The three spellings
    // must mean the same to SQLite, PostgreSQL and MariaDB, so that one expected value serves all
    // of them.
    return Values(ForKind(sqlite, postgreSql, mySql), {}, u"id = 1"_s);
  }

  // Declared first and therefore destroyed last, after the executor, the view and the handles.
  TFacadeContext FFacade;
  std::shared_ptr<Engine::TConnectionExecutor> FExecutor;
  std::shared_ptr<Engine::TTableView> FView;
  TDeverirHandle FHandle = 0;
  TDeverirHandle FTree = 0;
};

TEST_P(DocumentTreeKinds, EditsADocumentAndTheDatabaseReadsItBack)
{
  OpenTree(0);
  if (IsSkipped() || HasFatalFailure())
    return;
  TCCDeverir& facade = *CCDeverir;
  ASSERT_NE(FTree, 0u);
  const TDeverirHandle doc = Child(FTree, u"doc"_s);
  ASSERT_NE(doc, 0u);
  // The column type alone does not decide this on SQLite, where both columns hold plain text: doc
  // opens as a document and note stays a string.
  ASSERT_EQ(facade.obtainValueTypeFromDatasetNode(doc), DatasetValueTypeDocument);
  // The four top fields are "a.b key", n, tags and inner; what lies inside tags and inner is not
  // counted.
  EXPECT_EQ(facade.obtainChildNodesCountFromDatasetNode(doc), 4);
  EXPECT_EQ(facade.obtainValueTypeFromDatasetNode(Child(FTree, u"note"_s)), DatasetValueTypeString);
  const TDeverirHandle tags = Child(doc, u"tags"_s);
  const TDeverirHandle inner = Child(doc, u"inner"_s);
  const TDeverirHandle n = Child(doc, u"n"_s);
  ASSERT_EQ(facade.obtainValueTypeFromDatasetNode(tags), DatasetValueTypeArray);
  EXPECT_EQ(facade.obtainDisplayValueFromDatasetNode(tags), u"[ 3 elements ]"_s);
  EXPECT_EQ(facade.obtainValueTypeFromDatasetNode(n), DatasetValueTypeInt32);
  EXPECT_EQ(facade.obtainDisplayValueFromDatasetNode(Child(doc, u"a.b key"_s)), u"dotted"_s);
  EXPECT_EQ(facade.obtainValueTypeFromDatasetNode(Child(inner, u"ok"_s)), DatasetValueTypeBool);

  // A value that is not of its kind fails the save at its node, and the row is untouched.
  facade.setValueToDatasetNode(n, u"five"_s);
  // Setting the text "five" on an integer node is accepted; the check comes with the save, which
  // returns the handle of the node at fault. No updated row may be pending afterwards, so a
  // refused save leaves nothing half written.
  TDeverirHandle failed = 0;
  EXPECT_FALSE(facade.saveDatasetTreeToRow(FHandle, 0, FTree, failed));
  EXPECT_EQ(failed, n);
  EXPECT_EQ(FView->PendingCount(Engine::TRowStatus::Updated), 0);

  // Value, rename (a key with a dot and a space), element delete (the others renumber), a field
  // added to the inner document, a retype, and an element turned into a document with a field.
  facade.setValueToDatasetNode(n, u"7"_s);
  facade.setKeyToDatasetNode(Child(doc, u"a.b key"_s), u"full name"_s);
  // Deleting "x" moves "y" from place 1 to place 0, and its key has to follow.
  facade.deleteChildNodeAtDatasetNode(tags, facade.obtainChildNodeFromDatasetNode(tags, 0));
  EXPECT_EQ(facade.obtainKeyFromDatasetNode(facade.obtainChildNodeFromDatasetNode(tags, 0)), u"0"_s);
  EXPECT_EQ(facade.obtainDisplayValueFromDatasetNode(facade.obtainChildNodeFromDatasetNode(tags, 0)), u"y"_s);
  // The new field gets a key and a value but no type, and is expected back from the database as
  // text with its quotes intact.
  const TDeverirHandle added = facade.addChildNodeToDatasetNode(inner);
  facade.setKeyToDatasetNode(added, u"added"_s);
  facade.setValueToDatasetNode(added, u"new \"quoted\" text"_s);
  // Retyping keeps the text: the number 1.5 becomes the string "1.5", which the JSON type of the
  // saved value confirms further down.
  facade.changeTypeForDatasetNode(Child(inner, u"v"_s), DatasetValueTypeString);
  EXPECT_EQ(facade.obtainDisplayValueFromDatasetNode(Child(inner, u"v"_s)), u"1.5"_s);
  // The array is now the new element, "y" and "z". The element has to become a document before a
  // field can be added to it, so the type change comes first.
  const TDeverirHandle element = facade.insertChildNodeToDatasetNode(tags, 0);
  facade.changeTypeForDatasetNode(element, DatasetValueTypeDocument);
  const TDeverirHandle deep = facade.addChildNodeToDatasetNode(element);
  facade.setKeyToDatasetNode(deep, u"d"_s);
  facade.setValueToDatasetNode(deep, u"deep"_s);
  // An element's key is its place and cannot be set.
  facade.setKeyToDatasetNode(element, u"named"_s);
  EXPECT_EQ(facade.obtainKeyFromDatasetNode(element), u"0"_s);

  // Two steps: the first writes the document into the row's cached edits, the second sends the
  // cached row to the database. Without Save the queries below would still read the old document.
  ASSERT_TRUE(facade.saveDatasetTreeToRow(FHandle, 0, FTree, failed)) << facade.obtainDatasetEditError(FHandle).toStdString();
  ASSERT_EQ(FView->Save(), std::nullopt);
  EXPECT_EQ(DocValue("json_extract(doc, '$.n')", "doc->>'n'", "JSON_VALUE(doc, '$.n')"), u"7"_s);
  EXPECT_EQ(DocValue("json_extract(doc, '$.\"full name\"')", "doc->>'full name'", "JSON_VALUE(doc, '$.\"full name\"')"),
            u"dotted"_s);
  // The old key must be gone after the rename, so its type is an SQL NULL, which Values gives as
  // "NULL". The key is quoted in the path because its dot would otherwise separate two steps.
  EXPECT_EQ(DocValue("json_type(doc, '$.\"a.b key\"')", "jsonb_typeof(doc->'a.b key')",
                     "JSON_TYPE(JSON_EXTRACT(doc, '$.\"a.b key\"'))"),
            u"NULL"_s);
  // Three elements at first, one deleted and one inserted, which leaves three; "z" is therefore
  // still at place 2.
  EXPECT_EQ(DocValue("json_array_length(doc, '$.tags')", "jsonb_array_length(doc->'tags')", "JSON_LENGTH(doc, '$.tags')"),
            u"3"_s);
  EXPECT_EQ(DocValue("json_extract(doc, '$.tags[0].d')", "doc->'tags'->0->>'d'", "JSON_VALUE(doc, '$.tags[0].d')"),
            u"deep"_s);
  EXPECT_EQ(DocValue("json_extract(doc, '$.tags[2]')", "doc->'tags'->>2", "JSON_VALUE(doc, '$.tags[2]')"), u"z"_s);
  EXPECT_EQ(DocValue("json_extract(doc, '$.inner.added')", "doc->'inner'->>'added'", "JSON_VALUE(doc, '$.inner.added')"),
            u"new \"quoted\" text"_s);
  // MariaDB names the type in capitals, hence the lower case; SQLite calls a JSON string "text"
  // where the other two say "string".
  EXPECT_EQ(DocValue("json_type(doc, '$.inner.v')", "jsonb_typeof(doc->'inner'->'v')",
                     "JSON_TYPE(JSON_EXTRACT(doc, '$.inner.v'))")
              .toLower(),
            ForKind("text", "string", "string"));
  // The other column of the row must come through the save unchanged.
  EXPECT_EQ(DocValue("note", "note", "note"), u"first"_s);
}

TEST_P(DocumentTreeKinds, ANullCellBecomesADocumentAndAKeyWrittenTwiceIsRefused)
{
  OpenTree(1);
  if (IsSkipped() || HasFatalFailure())
    return;
  TCCDeverir& facade = *CCDeverir;
  const TDeverirHandle doc = Child(FTree, u"doc"_s);
  // A NULL cell is a node of the null type, not an empty document; it can hold fields only after
  // its type is changed.
  ASSERT_EQ(facade.obtainValueTypeFromDatasetNode(doc), DatasetValueTypeNull);
  // Columns keep their names and the row takes no new columns.
  EXPECT_EQ(facade.addChildNodeToDatasetNode(FTree), 0u);
  facade.setKeyToDatasetNode(doc, u"other"_s);
  EXPECT_EQ(facade.obtainKeyFromDatasetNode(doc), u"doc"_s);
  facade.changeTypeForDatasetNode(doc, DatasetValueTypeDocument);
  ASSERT_EQ(facade.obtainValueTypeFromDatasetNode(doc), DatasetValueTypeDocument);
  // Two fields with the same key can exist in the tree while it is edited. The save refuses them,
  // reports the second one as the failing node and names the key in its message.
  const TDeverirHandle first = facade.addChildNodeToDatasetNode(doc);
  const TDeverirHandle second = facade.addChildNodeToDatasetNode(doc);
  facade.setKeyToDatasetNode(first, u"k"_s);
  facade.setKeyToDatasetNode(second, u"k"_s);
  facade.changeTypeForDatasetNode(second, DatasetValueTypeInt64);
  TDeverirHandle failed = 0;
  EXPECT_FALSE(facade.saveDatasetTreeToRow(FHandle, 1, FTree, failed));
  EXPECT_EQ(failed, second);
  EXPECT_NE(facade.obtainDatasetEditError(FHandle).indexOf(u"\"k\""_s), -1);
  facade.setKeyToDatasetNode(second, u"count"_s);
  // This is 2 to the power of 53 plus 1, which a double cannot hold: a detour through one would
  // give 9007199254740992 and the comparison in the database would fail.
  facade.setValueToDatasetNode(second, u"9007199254740993"_s);
  ASSERT_TRUE(facade.saveDatasetTreeToRow(FHandle, 1, FTree, failed));
  ASSERT_EQ(FView->Save(), std::nullopt);
  // The database does the comparison and must answer 1. MariaDB compares with text, because a
  // string and a number would be compared there as doubles and the lost last digit would go
  // unnoticed.
  EXPECT_EQ(Values(ForKind("json_extract(doc, '$.count') = 9007199254740993", "(doc->>'count')::bigint = 9007199254740993",
                           "JSON_VALUE(doc, '$.count') = '9007199254740993'"),
                   {}, u"id = 2"_s),
            u"1"_s);
  // The first field was saved with its key and an empty string. A missing key would read as "NULL"
  // instead, as the renamed one does in the test above.
  EXPECT_EQ(Values(ForKind("json_extract(doc, '$.k')", "doc->>'k'", "JSON_VALUE(doc, '$.k')"), {}, u"id = 2"_s), u""_s);
}

// An element's key is its place, read again after inserts and deletes before it, in any order.
TEST_P(DocumentTreeKinds, ElementKeysFollowInsertsAndDeletes)
{
  OpenTree(0);
  if (IsSkipped() || HasFatalFailure())
    return;
  TCCDeverir& facade = *CCDeverir;
  const TDeverirHandle tags = Child(Child(FTree, u"doc"_s), u"tags"_s);
  ASSERT_NE(tags, 0u);
  // Reads from the last element to the first and puts each in front, so the result is in array
  // order although the keys were asked for backwards. Keys that are right only when read from the
  // start would show here.
  const auto keys = [&] {
    QStringList read;
    for (int i = facade.obtainChildNodesCountFromDatasetNode(tags) - 1; i >= 0; --i)
      read.prepend(facade.obtainKeyFromDatasetNode(facade.obtainChildNodeFromDatasetNode(tags, i)) + u'=' +
                   facade.obtainDisplayValueFromDatasetNode(facade.obtainChildNodeFromDatasetNode(tags, i)));
    return read.join(u' ');
  };
  EXPECT_EQ(keys(), u"0=x 1=y 2=z"_s);
  // The element inserted at 1 pushes "y" and "z" one place on; "x" before it stays where it is.
  facade.setValueToDatasetNode(facade.insertChildNodeToDatasetNode(tags, 1), u"new"_s);
  EXPECT_EQ(keys(), u"0=x 1=new 2=y 3=z"_s);
  facade.deleteChildNodeAtDatasetNode(tags, facade.obtainChildNodeFromDatasetNode(tags, 0));
  // After the delete, the last element is asked for its key before any other, so the number cannot
  // depend on its neighbours having been read first.
  const TDeverirHandle last = facade.obtainChildNodeFromDatasetNode(tags, 2);
  EXPECT_EQ(facade.obtainKeyFromDatasetNode(last), u"2"_s);
  EXPECT_EQ(keys(), u"0=new 1=y 2=z"_s);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentTreeKinds, KindTableKinds(), KindTableKindName);

} // namespace
