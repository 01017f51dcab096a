/*
 * Prepares what is shown of a jump, so that its image, description and place can later be read
 * from caches without a core-library call.
 */
#include "model/CMJump.h"

#include "core/Localization.h"
#include "model/CMBaseCreation.h"

#include <memory>

using namespace Qt::StringLiterals;

void TCMHolderPath::fetchProperties()
{
  QString path = IsLocal() ? rsMyConnections + u'/' : u"Deverir Cloud/"_s + CloudProjectName() + u'/';
  // Empty parts are skipped: server Sales, no catalog and schema public add "Sales/public/",
  // without a doubled slash.
  for (const QString& part : {ServerName(), CatalogName(), SchemaName()})
    if (!part.isEmpty())
      path += part + u'/';
  FPath_Cache = path;
}

TCMJump::TCMJump() { FNamePropertyIndex = pnName; }

int32_t TCMJump::ImageIndexOfForm(TCMFormType formType, TCMObjectType serializedType)
{
  switch (formType) {
  case FormTypeTableView:
    return 455;
  case FormTypeReportView:
  case FormTypeReportDesign:
    return 415;
  case FormTypeQueryView:
    return 402;
  case FormTypeAggregationPipelineForm_MONGODB:
    return 1;
  case FormTypeDesignForm: {
    // The wrapper is made only to ask its class for an image and is freed on return; it is given
    // no handle.
    const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForObjectType(serializedType));
    return wrapper ? wrapper->GetImageIndex() : -1;
  }
  default:
    return -1;
  }
}

void TCMJump::fetchProperties()
{
  FName_Cache = Name();
  const TCMObjectType serializedType = SerializedObjectType();
  FImageIndex_Cache = ImageIndexOfForm(FormType(), serializedType);
  FLocalizedDescription_Cache = CCDeverir ? CCDeverir->jumpObtainFormLocalizedDescription(FCCHandle) : QString();
  FFormObjectType_Cache = serializedType;
  // A jump without a place has no path (rather than a cloud path without a project).
  TCMHolderPath holderPath;
  // The handle must be set before the bracket opens, because beginning access on a wrapper without
  // a handle opens no accessor.
  holderPath.setCCHandle(HolderPath());
  if (holderPath.CCHandle() != 0) {
    const TCMReadAccess access(holderPath);
    holderPath.fetchProperties();
  }
  FPath_Cache = holderPath.FPath_Cache;
}
