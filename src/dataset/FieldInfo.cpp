/*
 * Decides which field kind and text width a column gets, and gives columns distinct names.
 * FieldKindOf narrows step by step: SQLite has its own rule, some connection kinds ignore the
 * column type, a switch settles the types the others share, and what it leaves falls to the SQL
 * Server and MySQL rules. The order matters, since each step relies on the earlier ones having
 * returned.
 */
#include "dataset/FieldInfo.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t ShortTextSize = 100;
constexpr int32_t LongTextSize = 65536;

// SQL Server's rule for the types it has no row of its own for: the column's length, or a memo.
TFieldKind SqlServerKind(int32_t length, int32_t& size)
{
  if (length > LongTextSize)
    return TFieldKind::Memo;
  // A length of 65536 is still text, 65537 is a memo; a negative length gives width 0.
  size = std::max(0, length);
  return TFieldKind::WideString;
}

TFieldKind SqliteKind(TCMDatasetFieldType type, int32_t length, bool quickMode, bool forReport, int32_t& size)
{
  if (forReport) {
    if (type == DatasetFieldTypeInt)
      return TFieldKind::Integer;
    if (type == DatasetFieldTypeFloat)
      return TFieldKind::Float;
    if (type == DatasetFieldTypeBlob)
      return TFieldKind::Blob;
    if (length >= LongTextSize)
      return TFieldKind::Memo;
    size = LongTextSize;
    return TFieldKind::WideString;
  }
  // Outside reports a number is edited as text 100 characters wide; every other type, short
  // strings included, becomes a memo, or a blob in quick mode.
  if (type == DatasetFieldTypeInt || type == DatasetFieldTypeFloat) {
    size = ShortTextSize;
    return TFieldKind::WideString;
  }
  return quickMode ? TFieldKind::Blob : TFieldKind::Memo;
}

} // namespace

TFieldKind FieldKindOf(TCCConnType connType, TCMDatasetFieldType type, int32_t length, bool quickMode, bool forReport,
                       int32_t& size)
{
  size = 0;
  if (connType == ccSQLITE)
    return SqliteKind(type, length, quickMode, forReport, size);
  const auto text = [&](int32_t width) {
    size = width;
    return TFieldKind::WideString;
  };
  if (connType == ccMONGODB || connType == ccREDIS)
    return text(LongTextSize);
  if (connType == ccODBC || connType == ccConceptual || connType == ccLogical)
    return TFieldKind::None;
  // An unknown connection follows the MySQL rules, except that its Boolean columns are kept while
  // MySQL and MariaDB answer None.
  const bool mySqlLike = connType == ccMYSQL || connType == ccMARIADB || connType == ccUnknown;
  switch (type) {
  case DatasetFieldTypeInt:
  case DatasetFieldTypeUInt:
  case DatasetFieldTypeInt64:
  case DatasetFieldTypeUInt64:
    return forReport ? TFieldKind::Integer : text(ShortTextSize);
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat:
    return forReport ? TFieldKind::Float : text(ShortTextSize);
  case DatasetFieldTypeString:
    // SQL Server lengths of 0, -1 or above 65536 make a memo; 1 to 65536 stay text, with the full
    // width whatever the length.
    if (connType == ccMSSQL && (length < 1 || length > LongTextSize))
      return TFieldKind::Memo;
    return text(LongTextSize);
  case DatasetFieldTypeStringBlob:
    return connType == ccORA && quickMode ? TFieldKind::Blob : TFieldKind::Memo;
  case DatasetFieldTypeDate:
    return TFieldKind::Date;
  case DatasetFieldTypeTime:
    return TFieldKind::Time;
  case DatasetFieldTypeTimeWithTimeZone:
    return mySqlLike ? TFieldKind::DateTime : TFieldKind::Time;
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
    return TFieldKind::DateTime;
  case DatasetFieldTypeBlob:
    return TFieldKind::Blob;
  default:
    break;
  }
  if (connType == ccMSSQL)
    return type == DatasetFieldTypeGUID ? text(LongTextSize) : SqlServerKind(length, size);
  if (!mySqlLike)
    return text(LongTextSize);
  switch (type) {
  case DatasetFieldTypeBool:
    return connType == ccUnknown ? TFieldKind::Boolean : TFieldKind::None;
  case DatasetFieldTypeEnum:
  case DatasetFieldTypeSet:
    return text(LongTextSize);
  case DatasetFieldTypeBit:
    return text(std::max(0, length));
  case DatasetFieldTypeBinary:
    return TFieldKind::Blob;
  default:
    return TFieldKind::None;
  }
}

QList<QString> UniqueFieldNames(const QList<QString>& names)
{
  QList<QString> unique;
  QSet<QString> taken;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString base = names.at(i).isEmpty() ? u"field"_s + QString::number(i + 1) : names.at(i);
    QString name = base;
    // The counter starts at 1 for each column and is added to the base name: "id", "id", "id1"
    // become "id", "id1", "id11", because "id1" is taken when the third comes. The comparison is
    // case-sensitive.
    for (int counter = 1; taken.contains(name); ++counter)
      name = base + QString::number(counter);
    taken.insert(name);
    unique.append(name);
  }
  return unique;
}
