/*
 * Profiles a column with two statements at most: one for the counts, extremes and mean, then one
 * for the distribution, which for numbers is cut from the extremes the first one found. The
 * column's kind picks equal-width bins, months or frequent texts, and a kind with no distribution
 * ends after the figures. The lookups at the middle map a single value or cell text back to its
 * bar, so their arithmetic and text forms must stay in step with the SQL. TDataProfiler posts one
 * job per column to the connection's executor and keeps states, results and job handles under one
 * lock, which is released before jobs are cancelled or waited for and before the callback runs.
 */
#include "query/EngineDataProfiling.h"

#include "query/EngineChartQuery.h"
#include "sql/EngineBoundStatements.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// A bound number that PostgreSQL does not take for the column's own type.
QString NumberMark(TConnectionKind kind)
{
  return kind == TConnectionKind::PostgreSql ? u"CAST(? AS DOUBLE PRECISION)"_s : u"?"_s;
}

// The whole part of a non-negative number: SQLite's cast truncates, the servers' casts round.
QString WholePart(const QString& expression, TConnectionKind kind)
{
  return kind == TConnectionKind::Sqlite ? u"CAST(%1 AS INTEGER)"_s.arg(expression) : u"FLOOR(%1)"_s.arg(expression);
}

// Each dialect must give the form "2026-03": YearMonthOf builds the same text for ProfileBinHolds
// to compare, and sorting it as text also sorts it by time.
QString YearMonth(const QString& column, TConnectionKind kind)
{
  switch (kind) {
  case TConnectionKind::PostgreSql:
    return u"to_char(%1, 'YYYY-MM')"_s.arg(column);
  case TConnectionKind::MySql:
    return u"DATE_FORMAT(%1, '%Y-%m')"_s.arg(column);
  default:
    return u"strftime('%Y-%m', %1)"_s.arg(column);
  }
}

// The place of each figure in the SELECT list is fixed: 0 to 2 are counts, 3 and 4 the extremes, 5
// the mean. A figure added in the middle would shift the indexes read below.
QString Figures(QSqlDatabase& database, const QString& column, const TProfileSource& from, TProfileKind kind,
                TColumnProfile& profile)
{
  QString select = u"SELECT COUNT(*), COUNT(%1), COUNT(DISTINCT %1)"_s.arg(column);
  if (kind != TProfileKind::Other)
    select += u", MIN(%1), MAX(%1)"_s.arg(column);
  if (kind == TProfileKind::Number)
    select += u", AVG(%1)"_s.arg(column);
  QSqlQuery query(database);
  // Set before the statement runs, since the policy has no effect on a result already fetched; it
  // keeps the digits of exact numerics that a double would round.
  query.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (QString error = RunBoundStatement(query, select + u" FROM "_s + from.From, from.Bindings); !error.isEmpty())
    return error;
  // An aggregate without GROUP BY returns one row even over an empty source, so having no row
  // means the fetch failed.
  if (!query.next())
    return DatabaseMessage(query.lastError());
  profile.Rows = query.value(0).toLongLong();
  // COUNT of a column skips NULLs: 10 rows with 7 counted values leave 3 nulls.
  profile.Nulls = profile.Rows - query.value(1).toLongLong();
  profile.Distinct = query.value(2).toLongLong();
  if (kind != TProfileKind::Other) {
    profile.Min = query.value(3);
    profile.Max = query.value(4);
  }
  // AVG is NULL when the column has no values; Mean then stays unset instead of reading as 0.
  if (kind == TProfileKind::Number && !query.isNull(5))
    profile.Mean = query.value(5).toDouble();
  return {};
}

// The width of each of count equal bins over [low, high]; 1 for a single value.
double BinWidth(double low, double high, int32_t count) { return high > low ? (high - low) / count : 1.0; }

// A date's or date-time's year and month as the profile's statement groups them ("2026-03"), read
// from its ISO text; empty for a text that is none.
QString YearMonthOf(const QString& text)
{
  static const QRegularExpression isoMonth(u"^(\\d{4})-(\\d{2})(?:$|[-T ])"_s);
  const QRegularExpressionMatch match = isoMonth.match(text.trimmed());
  return match.hasMatch() ? match.captured(1) + u'-' + match.captured(2) : QString();
}

// Needs Min and Max from Figures. With 0 to 50 in 5 bins the width is 10: 20 falls in bin 2, while
// 50, which would divide to 5, is put in bin 4 by the CASE.
QString NumberBins(QSqlDatabase& database, TConnectionKind kind, const QString& column, const TProfileSource& from,
                   int32_t bins, TColumnProfile& profile)
{
  // A null Min means there is no value to count, so the profile keeps an empty list of bins.
  if (profile.Min.isNull() || bins < 1)
    return {};
  const double low = profile.Min.toDouble();
  const double high = profile.Max.toDouble();
  // When the values are all equal the range has no width, so one bin holds them; BinWidth then
  // gives 1 and the division stays defined.
  const int32_t count = high > low ? bins : 1;
  const double width = BinWidth(low, high, count);
  for (int32_t i = 0; i < count; ++i)
    profile.Bins.append({QString(), low + i * width, i + 1 == count ? high : low + (i + 1) * width, 0});
  // The largest value belongs to the last bin, which is closed.
  const QString mark = NumberMark(kind);
  const QString bin = u"CASE WHEN %1 >= %2 THEN %3 ELSE %4 END"_s.arg(
    column, mark, mark, WholePart(u"(%1 - %2) / %3"_s.arg(column, mark, mark), kind));
  const QString sql =
    u"SELECT %1 AS profile_bin, COUNT(*) FROM %2 WHERE %3 IS NOT NULL GROUP BY profile_bin"_s.arg(bin, from.From, column);
  QSqlQuery query(database);
  // The bin's bounds stand before the source in the text.
  if (QString error = RunBoundStatement(query, sql, QVariantList{high, double(count - 1), low, width} + from.Bindings);
      !error.isEmpty())
    return error;
  while (query.next()) {
    // Rounding in the division can give a number just outside the bins. The clamp keeps the index
    // valid, and since two groups may then share a bin, the counts are added rather than assigned.
    const int64_t index = std::clamp<int64_t>(query.value(0).toLongLong(), 0, count - 1);
    profile.Bins[index].Count += query.value(1).toLongLong();
  }
  for (TProfileBin& entry : profile.Bins)
    entry.Label = u"%1 - %2"_s.arg(entry.Lower.toDouble()).arg(entry.Upper.toDouble());
  // The loop ends the same way after the last row and after a failed fetch; only the query's error
  // tells them apart.
  return query.lastError().isValid() ? DatabaseMessage(query.lastError()) : QString();
}

// One bar per distinct value of the group expression, with Lower and Upper both that value. The
// order text goes into the SQL as it stands, so it must come from literals, as both calls do; its
// values go through bindings.
QString GroupBins(QSqlDatabase& database, const QString& group, const QString& column, const TProfileSource& from,
                  const QString& order, const QVariantList& bindings, TColumnProfile& profile)
{
  const QString sql = u"SELECT %1 AS profile_value, COUNT(*) AS profile_count FROM %2 WHERE %3 IS NOT NULL "
                      "GROUP BY profile_value ORDER BY %4"_s.arg(group, from.From, column, order);
  QSqlQuery query(database);
  // The source stands before the order's own values in the text.
  if (QString error = RunBoundStatement(query, sql, from.Bindings + bindings); !error.isEmpty())
    return error;
  while (query.next())
    profile.Bins.append({query.value(0).toString(), query.value(0), query.value(0), query.value(1).toLongLong()});
  return query.lastError().isValid() ? DatabaseMessage(query.lastError()) : QString();
}

} // namespace

// The bin count is taken from the profile rather than the options, because a single-value column
// has one bin whatever was asked for.
int32_t NumberBinIndex(const TColumnProfile& profile, double value)
{
  const auto count = int32_t(profile.Bins.size());
  // NaN compares false with both bounds, so it would pass the range check below and reach the cast
  // to an integer.
  if (profile.Kind != TProfileKind::Number || count == 0 || profile.Min.isNull() || std::isnan(value))
    return -1;
  const double low = profile.Min.toDouble();
  const double high = profile.Max.toDouble();
  if (value < low || value > high)
    return -1;
  // The statement's own arithmetic: the largest value in the last bin, else the whole part of
  // the value's distance from the lowest in bin widths.
  if (value >= high)
    return count - 1;
  return std::clamp(int32_t(std::floor((value - low) / BinWidth(low, high, count))), 0, count - 1);
}

bool ProfileBinHolds(const TColumnProfile& profile, int32_t bin, const QString& text)
{
  if (bin < 0 || bin >= profile.Bins.size())
    return false;
  switch (profile.Kind) {
  case TProfileKind::Text:
    // The text is compared untrimmed and case-sensitively, unlike numbers and dates, which are
    // trimmed before they are read.
    return text == profile.Bins.at(bin).Label;
  case TProfileKind::Number: {
    bool isNumber = false;
    const double value = text.trimmed().toDouble(&isNumber);
    return isNumber && NumberBinIndex(profile, value) == bin;
  }
  case TProfileKind::Date: {
    const QString month = YearMonthOf(text);
    return !month.isEmpty() && month == profile.Bins.at(bin).Label;
  }
  default:
    return false;
  }
}

TProfileKind ProfileKindOf(TCMDatasetFieldType type)
{
  switch (FieldTypeCategory(type)) {
  case FieldTypeCategoryNumber:
    return TProfileKind::Number;
  case FieldTypeCategoryDateTime:
    return TProfileKind::Date;
  case FieldTypeCategoryString:
    return TProfileKind::Text;
  default:
    return TProfileKind::Other;
  }
}

QString ProfileSource(const TTableViewSource& source, TConnectionKind kind)
{
  // A query wins over a table name. The alias is there because a subquery in FROM needs a name on
  // some servers, MySQL among them.
  if (!source.Sql.isEmpty())
    return u"("_s + source.Sql + u") AS profiled"_s;
  const QString table = QuoteIdentifier(source.Table, kind);
  return source.Schema.isEmpty() ? table : QuoteIdentifier(source.Schema, kind) + u'.' + table;
}

QString ProfileColumn(QSqlDatabase& database, TConnectionKind kind, const TProfileSource& from,
                      const TDatasetColumn& column, const TProfileOptions& options, TColumnProfile& profile)
{
  if (!database.isOpen())
    return u"The connection is not open."_s;
  // Clears what a reused profile held. After a failure the caller may find it partly filled, so
  // the returned error has to be checked first.
  profile = {};
  profile.Column = column.Name;
  profile.Kind = ProfileKindOf(column.Type);
  const QString quoted = QuoteIdentifier(column.Name, kind);
  if (QString error = Figures(database, quoted, from, profile.Kind, profile); !error.isEmpty())
    return error;
  switch (profile.Kind) {
  case TProfileKind::Number:
    return NumberBins(database, kind, quoted, from, options.Bins, profile);
  case TProfileKind::Date:
    return GroupBins(database, YearMonth(quoted, kind), quoted, from, u"profile_value"_s, {}, profile);
  case TProfileKind::Text:
    // Equal counts are ordered by the text itself, which keeps the choice of the top values
    // stable. A negative limit becomes 0, as SQLite would read it as no limit and the servers
    // would refuse it.
    return GroupBins(database, quoted, quoted, from, u"profile_count DESC, profile_value LIMIT ?"_s,
                     {QVariant::fromValue<qlonglong>(std::max(0, options.TopValues))}, profile);
  default:
    return {};
  }
}

// FRuns is sized from FColumns, not from the moved-out parameter, which relies on FColumns being
// declared before it.
TDataProfiler::TDataProfiler(std::shared_ptr<TConnectionExecutor> executor, TProfileSource from,
                             QList<TDatasetColumn> columns, TProfileOptions options)
    : FExecutor(std::move(executor)), FFrom(std::move(from)), FColumns(std::move(columns)), FOptions(options),
      FRuns(FColumns.size())
{}

// The posted jobs hold a plain pointer to this object, so it must outlive them: the wait has no
// time limit.
TDataProfiler::~TDataProfiler()
{
  Stop();
  Wait(-1);
}

// The callback runs after the lock is released, so it may call State or Profile without a
// deadlock. Stop calls this too, so the callback can also come on the thread that called Stop.
void TDataProfiler::SetState(int32_t column, TProfileState state, const QString& error, TColumnProfile* profile)
{
  {
    const std::lock_guard lock(FLock);
    TColumnRun& run = FRuns.at(column);
    run.State = state;
    run.Error = error;
    if (profile)
      run.Profile = std::move(*profile);
  }
  if (OnColumnState)
    OnColumnState(column, state);
}

// The lock is held while posting, so a job that finishes early cannot set its state before the
// loop has stored the handles. Post must therefore not run the job inline. The change to Analyzing
// is not reported to OnColumnState.
void TDataProfiler::Start()
{
  const std::lock_guard lock(FLock);
  for (const TColumnRun& run : FRuns)
    if (run.State == TProfileState::Analyzing)
      return;
  FStopped = false;
  for (int32_t i = 0; i < int32_t(FRuns.size()); ++i) {
    FRuns[i].State = TProfileState::Analyzing;
    FRuns[i].Job = FExecutor->Post([this, i, kind = FExecutor->Kind()](QSqlDatabase& database) -> QString {
      TColumnProfile profile;
      const QString error = ProfileColumn(database, kind, FFrom, FColumns.at(i), FOptions, profile);
      // Read after the statements have ended, so a column interrupted by Stop ends as Stopped and
      // not with the database's message about the interruption.
      bool stopped = false;
      {
        const std::lock_guard lock(FLock);
        stopped = FStopped;
      }
      if (stopped)
        SetState(i, TProfileState::Stopped, {}, nullptr);
      else if (error.isEmpty())
        SetState(i, TProfileState::Completed, {}, &profile);
      else
        SetState(i, TProfileState::Error, error, nullptr);
      return error;
    });
  }
}

// The flag is set before any job is cancelled, so an interrupted job sees it. The handles are
// copied out because an ending job needs the lock to record its state.
void TDataProfiler::Stop()
{
  std::vector<std::pair<int32_t, TExecutorJob>> queued;
  {
    const std::lock_guard lock(FLock);
    FStopped = true;
    for (int32_t i = 0; i < int32_t(FRuns.size()); ++i)
      if (FRuns[i].State == TProfileState::Analyzing)
        queued.emplace_back(i, FRuns[i].Job);
  }
  for (auto& [column, job] : queued) {
    job.Cancel();
    // A job taken off the queue never ran its own ending.
    if (job.Wait(0) && State(column) == TProfileState::Analyzing)
      SetState(column, TProfileState::Stopped, {}, nullptr);
  }
}

bool TDataProfiler::Wait(int timeoutMs) const
{
  std::vector<TExecutorJob> jobs;
  {
    const std::lock_guard lock(FLock);
    for (const TColumnRun& run : FRuns)
      jobs.push_back(run.Job);
  }
  // One deadline covers the whole list: with 1000 ms, a first job that takes 700 leaves 300 for
  // the rest. Once it has passed, the remaining jobs are still checked with a zero wait.
  const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
  for (const TExecutorJob& job : jobs) {
    const qint64 left = deadline.isForever() ? -1 : std::max<qint64>(0, deadline.remainingTime());
    if (!job.Wait(int(left)))
      return false;
  }
  return true;
}

TProfileState TDataProfiler::State(int32_t column) const
{
  const std::lock_guard lock(FLock);
  return column >= 0 && column < int32_t(FRuns.size()) ? FRuns.at(column).State : TProfileState::Default;
}

std::optional<TColumnProfile> TDataProfiler::Profile(int32_t column) const
{
  const std::lock_guard lock(FLock);
  // Figures of an earlier run may still be stored while a new one is under way or has failed;
  // checking for Completed keeps them from being returned.
  if (column < 0 || column >= int32_t(FRuns.size()) || FRuns.at(column).State != TProfileState::Completed)
    return std::nullopt;
  return FRuns.at(column).Profile;
}

QString TDataProfiler::Error(int32_t column) const
{
  const std::lock_guard lock(FLock);
  return column >= 0 && column < int32_t(FRuns.size()) ? FRuns.at(column).Error : QString();
}

} // namespace Engine
