// The builders of the pipeline designer's match, project and sort stages below the facade: a
// stage's text becomes the builder's rows (with their value types), the rows become the text
// again and the text means what it meant; a text the builder has no row for keeps the stage as
// text and its stale rows never overwrite it; a row the query language cannot hold leaves the
// text alone and says why; the builder follows an operator change; the fields offered are the
// collection's dotted paths, and only a collection of the folder is read.
#include "documents/EngineDocuments.h"
#include "query/EngineFilterApply.h"
#include "query/EngineFilterText.h"
#include "store/EngineObjectStore.h"
#include "services/EnginePipelineForm.h"
#include "documents/EngineShellScript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace {

// The stage's argument as canonical Extended JSON, so that two texts compare by what they mean.
std::string Canonical(const QString& op, const QString& text)
{
  TShellScriptError error;
  const TBsonDocument stage = ReadShellStage(op, text, u"test"_s, error);
  // Not fatal, because the function returns a value. Text that cannot be read marks the test as
  // failed and gives an empty string.
  EXPECT_TRUE(stage) << error.Text().toStdString();
  // Spacing and quoting vanish on the way through BSON, but value types remain, so NumberLong(5)
  // and 5 do not compare as equal.
  return stage ? Docs::ToExtendedJson(Docs::FromBson(stage.get())) : std::string();
}

// Writes each condition as field|criteria|value|type, with a second value after a semicolon: a
// range from 10 to 20 on qty reads "qty|19|10;20|2". A group calls this function again for its
// children and puts them in parentheses.
QString ConditionsText(const QList<TFilterCondition>& conditions)
{
  // Indexed directly by a condition's Join, so the order of these texts has to follow the values
  // of that member.
  static const char* const joins[] = {" AND ", " OR ", " AND NOT ", " OR NOT "};
  QString text;
  for (qsizetype at = 0; at < conditions.size(); ++at) {
    const TFilterCondition& c = conditions.at(at);
    // Negation of the condition itself, printed in small letters to tell it from the NOT that
    // belongs to a join.
    if (c.Negate)
      text += u"not "_s;
    if (c.Criteria == FilterCriteria::Group)
      text += u'(' + ConditionsText(c.Children) + u')';
    else
      text += u"%1|%2|%3%4|%5"_s.arg(c.FieldName)
                .arg(c.Criteria)
                .arg(c.Value1, c.Value2.isEmpty() ? QString() : u';' + c.Value2)
                .arg(c.ValueType);
    // A join links a condition to the one after it, so it is stored on the left one and the join
    // of the last condition is not printed. In "status|1|A|1 OR qty|3|30|2" the OR comes from the
    // status row.
    if (at + 1 < conditions.size())
      text += QString::fromLatin1(joins[c.Join]);
  }
  return text;
}

// Drives the form service and reads the results back from the objects it keeps, finding stages by
// index. Googletest creates a new fixture for each test, so stage numbers start at 0 every time.
class EnginePipelineBuilders : public ::testing::Test {
protected:
  // Runs after a fatal failure in the test body too, so a test that stops early still releases its
  // items.
  void TearDown() override { FForm.ReleaseItems(); }

  TDeverirHandle Stage(int index) const
  {
    // The stage list is read again on each call, so a handle is not kept across a change to the
    // pipeline. An index past the end throws from at().
    const std::optional<TPropertyValue> stages = ReadObjectProperty(FForm.Pipeline(), PipelineProp::Stages);
    return std::get<TObjectList>(*stages).at(size_t(index));
  }
  QString Text(int index, int32_t property) const
  {
    // A property without a value reads as empty text, so a check for an empty message accepts
    // both.
    const std::optional<TPropertyValue> value = ReadObjectProperty(Stage(index), property);
    return value ? std::get<QString>(*value) : QString();
  }
  TDeverirHandle Builder(int index) const
  {
    const std::optional<TPropertyValue> value = ReadObjectProperty(Stage(index), PipelineStageProp::Builder);
    // Zero stands for a stage without a builder; Rows then falls through to "no builder".
    return value ? std::get<THandleRef>(*value).Handle : 0;
  }
  // What the builder of the stage holds, in a short form.
  QString Rows(int index) const
  {
    const TDeverirHandle builder = Builder(index);
    // The builder's object type decides which reader applies: 383 holds filter conditions, 720
    // projected fields and 830 sort items.
    switch (ObjectTypeOf(builder)) {
    case 383:
      return ConditionsText(ReadFilterConditions(builder).value());
    case 720: {
      const TProjectionItems items = ReadProjectionItems(builder).value();
      const std::optional<TPropertyValue> withoutId = ReadObjectProperty(builder, 2);
      return (items.Exclude ? u"exclude "_s : u"include "_s) + items.Fields.join(u',') +
             (withoutId && std::get<bool>(*withoutId) ? u" without _id"_s : QString());
    }
    case 830: {
      QStringList sorts;
      // Kept in a variable because a range-for over the value of a temporary optional would,
      // before C++23, loop over a list already destroyed.
      const std::optional<QList<TSortItem>> items = ReadSortItems(builder);
      for (const TSortItem& item : items.value())
        sorts << item.FieldName + (item.SortType == cstDescending ? u" desc"_s : u" asc"_s);
      return sorts.join(u", "_s);
    }
    default:
      return u"no builder"_s;
    }
  }
  TPipelineFormService FForm;
};

// Takes each text the whole way round: AddStage fills the rows, the rows are compared,
// UpdateStageFromBuilder writes them back, and the new text must mean the same as the old.
TEST_F(EnginePipelineBuilders, StageTextsBecomeBuilderRowsAndTheRowsWriteTheSameQueryBack)
{
  struct TCase {
    const char* Op;
    const char* Text;
    const char* Rows;
    const char* WrittenBack; // nullptr: the text itself
  };
  // Rows use the notation of ConditionsText; the last number is 1 for text, 2 for numbers, 3 for
  // dates, 4 for object ids and 0 where no typed value applies. WrittenBack is set where the text
  // legitimately changes: a group beside another condition returns inside $and, and NumberLong(5)
  // returns as 5, since a row keeps the digits and a number type but not the width.
  const TCase cases[] = {
    {"$match", "{ status: 'A' }", "status|1|A|1", nullptr},
    {"$match", "{ qty: { $gt: 5 }, status: 'A' }", "qty|5|5|2 AND status|1|A|1", nullptr},
    {"$match", "{ $or: [{ status: 'A' }, { qty: { $lt: 30 } }] }", "status|1|A|1 OR qty|3|30|2", nullptr},
    {"$match", "{ status: 'A', $or: [{ qty: { $lt: 30 } }, { item: { $regex: '^p' } }] }",
     "status|1|A|1 AND (qty|3|30|2 OR item|8|p|1)",
     "{ $and: [{ status: 'A' }, { $or: [{ qty: { $lt: 30 } }, { item: { $regex: '^p' } }] }] }"},
    {"$match", "{ qty: { $gte: 10, $lte: 20 } }", "qty|19|10;20|2", nullptr},
    {"$match", "{ qty: { $not: { $gte: 10, $lte: 20 } } }", "qty|20|10;20|2", nullptr},
    {"$match", "{ tags: { $in: ['a', 'b c'] } }", "tags|24|a, b c|1", nullptr},
    {"$match", R"({ name: { $not: { $regex: 'x\\.y' } } })", "name|9|x.y|1", nullptr},
    {"$match", "{ code: { $regex: '^A.*B.$' } }", "code|13|A%B_|1", nullptr},
    {"$match", "{ n: null, m: { $ne: null } }", "n|15||0 AND m|16||0", nullptr},
    {"$match", "{ ok: true, gone: false }", "ok|26||0 AND gone|27||0", nullptr},
    {"$match", "{ d: ISODate('2024-01-02T03:04:05.000Z') }", "d|1|2024-01-02T03:04:05.000Z|3", nullptr},
    {"$match", "{ s: '5', n: NumberLong(5) }", "s|1|5|1 AND n|1|5|2", "{ s: '5', n: 5 }"},
    {"$match", "{ _id: ObjectId('0123456789abcdef01234567') }", "_id|1|0123456789abcdef01234567|4", nullptr},
    {"$match", "{ a: { $not: { $gt: 1 } } }", "not a|5|1|2", nullptr},
    {"$match", "{ $and: [{ a: 1 }, { a: { $lt: 9 } }] }", "a|1|1|2 AND a|3|9|2", nullptr},
    {"$match", "{ $and: [{ a: 1 }, { $nor: [{ b: 2 }] }] }", "a|1|1|2 AND NOT b|1|2|2", nullptr},
    {"$match", "{ t: { $type: 'string' } }", "t|28|string|0", nullptr},
    {"$match", "{}", "", nullptr},
    {"$project", "{ name: 1, qty: 1, _id: 0 }", "include name,qty without _id", nullptr},
    {"$project", "{ secret: 0 }", "exclude secret", nullptr},
    {"$sort", "{ qty: -1, name: 1 }", "qty desc, name asc", nullptr},
  };
  int index = 0;
  for (const TCase& each : cases) {
    const QString op = QString::fromLatin1(each.Op);
    // Fatal because the stages pile up in one form: a stage that was not added would leave index
    // pointing at the wrong one for every later case.
    ASSERT_TRUE(FForm.AddStage(op, QString::fromUtf8(each.Text), true)) << each.Text;
    // An empty message means the builder accepted the text.
    EXPECT_EQ(Text(index, PipelineStageProp::BuilderMessage), QString()) << each.Text;
    EXPECT_EQ(Rows(index), QString::fromUtf8(each.Rows)) << each.Text;
    ASSERT_TRUE(FForm.UpdateStageFromBuilder(index)) << each.Text;
    EXPECT_EQ(Canonical(op, Text(index, PipelineStageProp::MQL)),
              Canonical(op, QString::fromUtf8(each.WrittenBack ? each.WrittenBack : each.Text)))
      << each.Text << " wrote " << Text(index, PipelineStageProp::MQL).toStdString();
    ++index;
  }
}

TEST_F(EnginePipelineBuilders, ATextTheBuilderCannotShowKeepsTheStageAsTextAndItsStaleRowsNeverReplaceIt)
{
  struct TCase {
    const char* Op;
    const char* Text;
    const char* Named;
  };
  // Each text is paired with a piece of the message expected for it. In "{ a: 1, b: 0 }" the first
  // field sets the stage to including, so b, which excludes, is the one named; the unfinished "{
  // status: " is reported by its line.
  for (const TCase& each : {TCase{"$match", "{ $expr: { $gt: ['$a', '$b'] } }", "$expr"},
                            TCase{"$match", "{ a: { b: 1 } }", "\"a\""},
                            TCase{"$match", "{ a: { $elemMatch: { b: 1 } } }", "$elemMatch"},
                            TCase{"$match", "{ a: /x/ }", "\"a\""},
                            TCase{"$match", R"({ a: { $regex: '\\d+' } })", "regular expression"},
                            TCase{"$match", "{ status: ", "line 1"},
                            TCase{"$project", "{ total: { $sum: '$x' } }", "\"total\""},
                            TCase{"$project", "{ a: 1, b: 0 }", "\"b\""},
                            TCase{"$sort", "{ s: { $meta: 'textScore' } }", "\"s\""}}) {
    const QString op = QString::fromLatin1(each.Op);
    const QString text = QString::fromUtf8(each.Text);
    // Adding the stage succeeds even when the builder cannot show the text; the refusal is found
    // in BuilderMessage.
    ASSERT_TRUE(FForm.AddStage(op, text, true));
    const int index = FForm.StageCount() - 1;
    const QString message = Text(index, PipelineStageProp::BuilderMessage);
    EXPECT_TRUE(message.contains(QString::fromUtf8(each.Named))) << each.Text << ": " << message.toStdString();
    EXPECT_FALSE(FForm.UpdateStageFromBuilder(index)) << each.Text;
    // Compared character by character and not through Canonical, because one of the texts cannot
    // be parsed at all.
    EXPECT_EQ(Text(index, PipelineStageProp::MQL), text) << "the text is never lost";
  }
}

// First a row that has no query form is refused, then a writable row in the same builder goes
// through, which shows that a refusal does not block the stage.
TEST_F(EnginePipelineBuilders, ARowTheQueryCannotHoldLeavesTheTextAndSaysWhy)
{
  ASSERT_TRUE(FForm.AddStage(u"$match"_s, u"{ a: 1 }"_s, true));
  TFilterCondition custom;
  custom.Criteria = FilterCriteria::CustomExpression;
  custom.FieldName = u"a"_s;
  custom.Value1 = u"a > 1"_s;
  ASSERT_TRUE(WriteFilterConditions(Builder(0), {custom}));
  EXPECT_FALSE(FForm.UpdateStageFromBuilder(0));
  EXPECT_EQ(Text(0, PipelineStageProp::MQL), u"{ a: 1 }"_s);
  // BuilderWriteMessage reports on rows turned into text, while BuilderMessage reports on text
  // turned into rows.
  EXPECT_TRUE(Text(0, PipelineStageProp::BuilderWriteMessage).contains(u"\"a\""_s))
    << Text(0, PipelineStageProp::BuilderWriteMessage).toStdString();

  // Rows that can be written replace the text and clear the message.
  TFilterCondition between;
  // This criterion includes the lower bound and excludes the upper one, giving $gte 1 and $lt 9.5,
  // unlike 19 in the table above, which includes both. ValueType keeps its default and the values
  // are still written as numbers.
  between.Criteria = 22;
  between.FieldName = u"a"_s;
  between.Value1 = u"1"_s;
  between.Value2 = u"9.5"_s;
  ASSERT_TRUE(WriteFilterConditions(Builder(0), {between}));
  ASSERT_TRUE(FForm.UpdateStageFromBuilder(0));
  EXPECT_EQ(Canonical(u"$match"_s, Text(0, PipelineStageProp::MQL)), Canonical(u"$match"_s, u"{ a: { $gte: 1, $lt: 9.5 } }"_s));
  EXPECT_TRUE(Text(0, PipelineStageProp::BuilderWriteMessage).isEmpty());
  EXPECT_TRUE(FForm.Script().contains(u"$lt: 9.5"_s)) << FForm.Script().toStdString();
}

// A condition whose value is still empty says so; a value its type cannot read is named.
TEST_F(EnginePipelineBuilders, AnEmptyValueIsStillToComeAndAnUnreadableOneIsNamed)
{
  ASSERT_TRUE(FForm.AddStage(u"$match"_s, u"{ a: 1 }"_s, true));
  const std::pair<QString, QString> cases[] = {
    {u""_s, u"The condition has no value yet."_s},
    {u"  "_s, u"The condition has no value yet."_s},
    {u"yesterday"_s, u"The value \"yesterday\" is no value of its type."_s},
  };
  // Every round replaces the row of the same stage. This works because each refusal leaves the
  // text "{ a: 1 }" in place for the next.
  for (const auto& [value, said] : cases) {
    SCOPED_TRACE(value.toStdString());
    TFilterCondition condition;
    condition.FieldName = u"date"_s;
    condition.Value1 = value;
    condition.ValueType = GuessedDate;
    ASSERT_TRUE(WriteFilterConditions(Builder(0), {condition}));
    EXPECT_FALSE(FForm.UpdateStageFromBuilder(0));
    EXPECT_TRUE(Text(0, PipelineStageProp::BuilderWriteMessage).contains(said))
      << Text(0, PipelineStageProp::BuilderWriteMessage).toStdString();
    EXPECT_EQ(Text(0, PipelineStageProp::MQL), u"{ a: 1 }"_s);
  }
}

TEST_F(EnginePipelineBuilders, TheBuilderFollowsAnOperatorChangeAndATextEdit)
{
  // One text serves three operators: $limit has no builder for it, $sort reads -1 as descending,
  // and $match reads it as a equal to -1. The text has to survive each change of operator for the
  // next to read it.
  ASSERT_TRUE(FForm.AddStage(u"$limit"_s, u"{ a: -1 }"_s, true));
  EXPECT_EQ(Rows(0), u"no builder"_s);
  ASSERT_TRUE(FForm.UpdateStageOp(0, u"$sort"_s));
  EXPECT_EQ(Rows(0), u"a desc"_s);
  ASSERT_TRUE(FForm.UpdateStageOp(0, u"$match"_s));
  EXPECT_EQ(Rows(0), u"a|1|-1|2"_s);
  // The edit goes straight into the stage's text property, and UpdateStageFromText then brings the
  // rows into line with it.
  TObjectWriter(Stage(0)).Set(PipelineStageProp::MQL, u"{ b: { $lte: 'z' } }"_s);
  ASSERT_TRUE(FForm.UpdateStageFromText(0));
  EXPECT_EQ(Rows(0), u"b|4|z|1"_s);
}

TEST_F(EnginePipelineBuilders, TheFieldsOfferedAreTheCollectionsDottedPathsAndOnlyItsCollectionsAreRead)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkdir(u"data"_s));
  const QByteArray orders = R"([{"_id": 1, "customer": {"name": "x"}, "items": [{"sku": "a", "qty": 1}, 5]},
                                {"_id": 2, "status": "A", "items": [{"price": 2}]}])";
  // The same documents are also written outside the data folder, so "../secret" names a real file
  // with fields. An empty answer for it therefore means the name was refused, not that nothing was
  // there.
  for (const QString& path : {folder.filePath(u"data/orders.json"_s), folder.filePath(u"secret.json"_s)}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(orders);
  }
  FForm.SetFolder(folder.filePath(u"data"_s));
  // Paths come in the order they are first met, document by document. Array items add their fields
  // without an index, as in items.sku, and the bare 5 adds none; items.price is last because only
  // the second document has it.
  EXPECT_EQ(FForm.CollectionFields(u"orders"_s),
            (QStringList{u"_id"_s, u"customer"_s, u"customer.name"_s, u"items"_s, u"items.sku"_s, u"items.qty"_s,
                         u"status"_s, u"items.price"_s}));
  for (const QString& name : {u"../secret"_s, u"nothing"_s, QString()})
    EXPECT_TRUE(FForm.CollectionFields(name).isEmpty()) << name.toStdString();
}

// Each field offered comes with the type its documents' values share, which a condition's typed
// value takes: nulls and missing values say nothing, an array's items count one by one, and
// values of different types (or of a kind no typed value has) leave the type open.
TEST_F(EnginePipelineBuilders, EachFieldOfferedComesWithTheTypeItsValuesShare)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath(u"orders.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"([{"_id": {"$oid": "5f1d7a2b9c3e4f5a6b7c8d90"}, "date": {"$date": "2025-02-08T00:00:00Z"}, "qty": 1,
                  "status": "shipped", "mixed": 1, "tags": ["a", "b"], "flag": true, "customer": {"name": "x"}},
                 {"_id": {"$oid": "5f1d7a2b9c3e4f5a6b7c8d91"}, "date": null, "qty": {"$numberDecimal": "2.5"},
                  "mixed": "one", "tags": [], "flag": false, "customer": {"name": "y"}}])");
  // The file object is still in scope, so it must be closed to write out its buffer before the
  // form reads the collection.
  file.close();
  FForm.SetFolder(folder.path());
  QStringList typed;
  for (const TPipelineFormService::TCollectionField& field : FForm.CollectionFieldTypes(u"orders"_s))
    typed << field.Path + u' ' + QString::number(field.ValueType);
  // The integer 1 and the decimal 2.5 share type 2, so qty keeps it, while 1 and "one" leave mixed
  // at 0. The null date and the empty tags array do not disturb the type found in the first
  // document. The boolean flag and the customer object also give 0.
  EXPECT_EQ(typed, (QStringList{u"_id 4"_s, u"date 3"_s, u"qty 2"_s, u"status 1"_s, u"mixed 0"_s, u"tags 1"_s,
                                u"flag 0"_s, u"customer 0"_s, u"customer.name 1"_s}));
}

} // namespace
