/*
 * Checks the text that names records and writes row numbers back in the same form.
 * ValidateRecordsText first matches the shape of the whole text, then converts each number and
 * holds it against the limits, which a pattern can't do. RowsToRangeText sorts its rows and breaks
 * them into runs of neighbours.
 */
#include "ai/AIAssistantQueryRecords.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A record number that converts to a 32-bit number from 1 and stays within maxRow (above 0).
bool IsRecordNumber(const QString& text, int32_t maxRow, int32_t* number = nullptr)
{
  bool converted = false;
  const int32_t value = text.toInt(&converted);
  if (number)
    *number = value;
  return converted && value >= 1 && (maxRow <= 0 || value <= maxRow);
}

bool IsRecordItem(const QString& item, int32_t maxRow)
{
  const qsizetype dash = item.indexOf(u'-');
  if (dash < 0)
    return IsRecordNumber(item, maxRow);
  int32_t first = 0;
  int32_t last = 0;
  // The start needs no maxRow check, because it has to be below an end that is within maxRow;
  // "5-5" and "8-3" fail here.
  return IsRecordNumber(item.left(dash), 0, &first) && IsRecordNumber(item.mid(dash + 1), maxRow, &last) &&
         first < last;
}

} // namespace

bool ValidateRecordsText(const QString& text, int32_t maxRow, bool isInsert)
{
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    return false;
  if (isInsert) {
    static const QRegularExpression count(u"^\\d+$"_s);
    // "99999999999" passes the pattern but fails in toInt, which reports the overflow.
    return count.match(trimmed).hasMatch() && IsRecordNumber(trimmed, maxRow);
  }
  static const QRegularExpression whole(u"^\\d+(-\\d+)?(\\s*,\\s*\\d+(-\\d+)?)*$"_s);
  if (!whole.match(trimmed).hasMatch())
    return false;
  static const QRegularExpression item(u"\\d+(-\\d+)?"_s);
  for (QRegularExpressionMatchIterator it = item.globalMatch(trimmed); it.hasNext();)
    if (!IsRecordItem(it.next().captured(0), maxRow))
      return false;
  return true;
}

QString RowsToRangeText(QList<int32_t> rows)
{
  std::sort(rows.begin(), rows.end());
  QStringList items;
  const auto close = [&items](int32_t start, int32_t end) {
    if (start == end)
      items.append(QString::number(start));
    else if (end == start + 1)
      items << QString::number(start) << QString::number(end);
    else
      items.append(u"%1-%2"_s.arg(start).arg(end));
  };
  for (qsizetype i = 0; i < rows.size();) {
    const int32_t start = rows[i];
    int32_t end = start;
    // A repeated number leaves end where it is, so 1, 2, 2, 3 is still one run and gives "1-3".
    for (++i; i < rows.size() && (rows[i] == end || rows[i] == end + 1); ++i)
      end = rows[i];
    close(start, end);
  }
  return items.join(u',');
}
