// The facade's members that name the core library's values (database kinds and brands, server
// versions, jump actions), give the default colour series, handle dynamic date expressions and
// tell whether an object type has a property.
#include "engine/CCDeverirNaming.h"

#include "engine/CCDeverirChartsLists.h"
#include "engine/LibCC.h"

QByteArray TCCDeverirNamingFamily::translateCCJumpActionName(TCMObjectTypeValue ObjectType, TCMFormType FormType,
                                                             TCMJumpType JumpType)
{
  char* text = nullptr;
  LibCC::translateCCJumpActionName(FCCHandle, ObjectType, FormType, JumpType, &text);
  const QByteArray bytes(text);
  LibCC::freeString(text);
  return bytes;
}

QList<TColor> TCCDeverirNamingFamily::obtainColorSeriesValues(uint32_t index, bool haveTransparent)
{
  TCCIntVector values;
  LibCC::obtainColorSeriesValues(FCCHandle, index, haveTransparent, values.Out());
  QList<TColor> colours;
  for (const int32_t rgb : IntVectorItemsAs<int32_t>(values.Handle()))
    colours.append(CCColorToColor(rgb));
  return colours;
}

void TCCDeverirNamingFamily::convertFeaturedDynamicDateTime(TCMFilterFeaturedDynamicDateTime featuredDynamicDateTime,
                                                            TCMFilterDynamicDateTime& dynamicDateTime,
                                                            QString& dynamicDateTimeValue,
                                                            TCMFilterDynamicDateTimeUnit& dynamicDateTimeUnit)
{
  int32_t kind = dynamicDateTime;
  int32_t unit = dynamicDateTimeUnit;
  TCCTextResult value;
  LibCC::convertFeaturedDynamicDateTime(FCCHandle, featuredDynamicDateTime, &kind, value.Out(), &unit);
  dynamicDateTime = TCMFilterDynamicDateTime(kind);
  dynamicDateTimeUnit = TCMFilterDynamicDateTimeUnit(unit);
  dynamicDateTimeValue = value.Text();
}
