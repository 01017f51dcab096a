// The facade's members that name the core library's values (database kinds and brands, server
// versions, jump actions), give the default colour series, handle dynamic date expressions and
// tell whether an object type has a property.
#include "engine/CCDeverirNaming.h"

#include "engine/CCDeverirChartsLists.h"
#include "engine/LibCC.h"

QString TCCDeverirNamingFamily::dbTypeNameFromCMConnType(TCCConnType ConnType)
{
  TCCTextResult text;
  LibCC::dbTypeNameFromCMConnType(FCCHandle, ConnType, text.Out());
  return text.Text();
}

QString TCCDeverirNamingFamily::databaseBrandNameFromEnum(TCCConnType ConnType, int32_t ServiceProvider)
{
  TCCTextResult text;
  LibCC::databaseBrandNameFromEnum(FCCHandle, ConnType, ServiceProvider, text.Out());
  return text.Text();
}

QString TCCDeverirNamingFamily::versionNumToProductVersionStr(TCCConnType ConnType, int32_t VersionNum)
{
  TCCTextResult text;
  LibCC::versionNumToProductVersionStr(FCCHandle, ConnType, VersionNum, text.Out());
  return text.Text();
}

QString TCCDeverirNamingFamily::versionNumToProductVersionStr_Edition(TCCConnType ConnType, int32_t VersionNum)
{
  TCCTextResult text;
  LibCC::versionNumToProductVersionStr_Edition(FCCHandle, ConnType, VersionNum, text.Out());
  return text.Text();
}

QString TCCDeverirNamingFamily::serviceProviderVersionNumToProductVersionStr(TCCConnType ConnType,
                                                                             int32_t ServiceProvider,
                                                                             int32_t VersionNum)
{
  TCCTextResult text;
  LibCC::serviceProviderVersionNumToProductVersionStr(FCCHandle, ConnType, ServiceProvider, VersionNum, text.Out());
  return text.Text();
}

QString TCCDeverirNamingFamily::serviceProviderVersionNumToProductStr(TCCConnType ConnType, int32_t ServiceProvider,
                                                                      int32_t VersionNum)
{
  TCCTextResult text;
  LibCC::serviceProviderVersionNumToProductStr(FCCHandle, ConnType, ServiceProvider, VersionNum, text.Out());
  return text.Text();
}

QString TCCDeverirNamingFamily::serviceProviderVersionNumToVersionStr(TCCConnType ConnType, int32_t ServiceProvider,
                                                                      int32_t VersionNum)
{
  TCCTextResult text;
  LibCC::serviceProviderVersionNumToVersionStr(FCCHandle, ConnType, ServiceProvider, VersionNum, text.Out());
  return text.Text();
}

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

void TCCDeverirNamingFamily::useCountWaiterBeginUse(void* waiter) { LibCC::useCountWaiterBeginUse(FCCHandle, waiter); }

void TCCDeverirNamingFamily::useCountWaiterEndUse(void* waiter) { LibCC::useCountWaiterEndUse(FCCHandle, waiter); }
