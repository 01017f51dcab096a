// A chart on a collection file reads its values as the previews of the same documents show them:
// object ids as their hex digits (and a filter given those digits finds the document), decimals
// as numbers, dates as dates, a missing value as null.
#include "query/EnginePipelineCharts.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// The second document has no "sold", which supplies the missing value for the date case.
constexpr const char* Lines = R"([
  {"_id": {"$oid": "0123456789abcdef01234567"}, "price": {"$numberDecimal": "2.50"},
   "sold": {"$date": "2008-01-01T10:00:00Z"}},
  {"_id": {"$oid": "89abcdef0123456789abcdef"}, "price": {"$numberDecimal": "4.25"}}
])";

class EnginePipelineChartCells : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    QFile file(FFolder.filePath(u"lines.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed when SetUp returns, so the complete text is on disk before a test
    // computes a chart.
    file.write(Lines);
  }

  // Sums one measure over one dimension. The table name "lines" leads to lines.json in the
  // temporary folder.
  TChartData Chart(const QString& dimension, const QString& measure, QList<TChartFilter> filters = {}) const
  {
    TChartQuery query;
    query.Source.Kind = TChartNodeKind::Pipeline;
    query.Source.Name = query.Source.Table = u"lines"_s;
    query.Source.DataSource = u"Lines"_s;
    query.Dimensions = {{dimension}};
    query.Measures = {{measure, ChartsAggregateTypeSum}};
    query.Filters = std::move(filters);
    return ComputePipelineChartData(query, FFolder.path());
  }

  QTemporaryDir FFolder;
};

TEST_F(EnginePipelineChartCells, ValuesReadAsThePreviewShowsThemAndAnIdsDigitsFilterByIt)
{
  const QString first = u"0123456789abcdef01234567"_s, second = u"89abcdef0123456789abcdef"_s;
  struct TCase {
    const char* What;
    QString Dimension;
    QList<TChartFilter> Filters;
    // Rows are compared in order, so the missing date is expected ahead of the real one although
    // its document comes second.
    QList<QVariantList> Rows;
  };
  // Built in UTC to match the Z of the stored date, whatever the time zone of the machine.
  const QDateTime sold(QDate(2008, 1, 1), QTime(10, 0), QTimeZone::utc());
  const TCase cases[] = {
    {"by id", u"_id"_s, {}, {{first, 2.5}, {second, 4.25}}},
    {"one id by its digits", u"_id"_s, {{u"_id"_s, TChartFilterOperator::Equal, {second}}}, {{second, 4.25}}},
    {"other ids by their digits", u"_id"_s, {{u"_id"_s, TChartFilterOperator::NotEqual, {second}}}, {{first, 2.5}}},
    {"by date, one missing", u"sold"_s, {}, {{QVariant(), 4.25}, {sold, 2.5}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TChartData data = Chart(c.Dimension, u"price"_s, c.Filters);
    ASSERT_EQ(data.Error, QString());
    // Fatal, because the loops below index the received rows by the expected ones.
    ASSERT_EQ(data.Rows.size(), c.Rows.size());
    for (qsizetype row = 0; row < c.Rows.size(); ++row)
      for (qsizetype column = 0; column < c.Rows[row].size(); ++column) {
        const QVariant& got = data.Rows[row][column];
        const QVariant& expected = c.Rows[row][column];
        // The type is checked separately since QVariant can treat numbers of different types as
        // equal; an integer 2 equals a double 2.0. For the missing date both sides must be without
        // a type.
        EXPECT_EQ(got.metaType(), expected.metaType()) << row << "/" << column;
        EXPECT_EQ(got, expected) << row << "/" << column;
      }
  }
}

} // namespace
} // namespace Engine
