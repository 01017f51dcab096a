/*
 * Reads list, time and remarks properties as text for the charts wrappers, and turns cached state
 * into lines and strings for the information pane. The time and remarks getters give empty text
 * unless a subclass overrides them. Status lines and formatted strings are built from the cache
 * fields, so they show what was last fetched or set, not the current property values.
 */
#include "model/CMChartsObject.h"

#include "model/CMTimeTexts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Each line break, whatever its form, as CR LF; a CR LF or LF CR pair is one break.
QString AdjustLineBreaks(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') {
      result += c;
      continue;
    }
    result += u"\r\n"_s;
    // Only the opposite character completes a pair. LF CR therefore gives one break, while LF LF
    // gives two, which keeps blank lines.
    const QChar pair = c == u'\r' ? u'\n' : u'\r';
    if (i + 1 < text.size() && text[i + 1] == pair)
      ++i;
  }
  return result;
}

} // namespace

QString TCMChartsObject::GetCreateTime() { return QString(); }

QString TCMChartsObject::GetModifyTime() { return QString(); }

QString TCMChartsObject::GetRemarks() { return QString(); }

QStringList TCMChartsObject::ReadStringList(int32_t listProperty)
{
  QStringList list;
  const uint32_t count = readListCount(listProperty);
  for (uint32_t i = 0; i < count; ++i)
    list.append(readString(listProperty, i));
  return list;
}

QString TCMChartsObject::ReadJoinedList(int32_t listProperty) { return ReadStringList(listProperty).join(u", "_s); }

QString TCMChartsObject::ReadTimeText(int32_t timeProperty) { return UnixTimeText(readInt64(timeProperty, -1)); }

QString TCMChartsObject::ReadRemarks(int32_t remarksProperty)
{
  return AdjustLineBreaks(readString(remarksProperty, -1));
}

void TCMChartsObject::getStatusInfo(TCMInfoLines& AInfo)
{
  if (!FPending_Cache.isEmpty())
    AddInfoLine(AInfo, QString::number(ChartsStatusPendingImageIndex), FPending_Cache, 0);
  if (!FError_Cache.isEmpty())
    AddInfoLine(AInfo, QString::number(ChartsStatusErrorImageIndex), FError_Cache, 0);
  // The two incompatible states exclude each other, but pending and error lines are added
  // independently, so an object can show up to three status lines.
  if (FCompatibleState_Cache == JsonForwardCompatibleStatePartiallyIncompatible)
    AddInfoLine(AInfo, QString::number(ChartsStatusPartlyIncompatibleImageIndex), FIncompatibleError_Cache, 0);
  else if (FCompatibleState_Cache == JsonForwardCompatibleStateFullyIncompatible)
    AddInfoLine(AInfo, QString::number(ChartsStatusFullyIncompatibleImageIndex), FIncompatibleError_Cache, 0);
}

bool TCMChartsObject::FormatCachedString(int32_t objectEnum, TCMFieldPointer objectPointer,
                                         std::initializer_list<int32_t> keys, QString& HandledString)
{
  // A key outside the list leaves HandledString untouched. A listed key counts as handled even
  // when the pointer yields no string; the text is then empty.
  if (std::find(keys.begin(), keys.end(), objectEnum) == keys.end())
    return false;
  const QString* cached = objectPointer.As<QString>();
  HandledString = cached != nullptr ? *cached : QString();
  return true;
}

void TCMChartsUnknownObject::fetchProperties()
{
  FName_Cache = ObjectName();
  FDisplayName_Cache = FName_Cache;
  FObjectTypeDisplayName_Cache = ObjectTypeDisplayName();
}

void TCMChartsUnknownObject::getObjectInfo(TCMInfoLines& AInfo)
{
  AddInfoLine(AInfo, QString::number(ChartsStatusFullyIncompatibleImageIndex), FIncompatibleError_Cache, 0);
}

QString TCMChartsUnknownObject::GetObjectTypeString() { return FObjectTypeDisplayName_Cache; }
