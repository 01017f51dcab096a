#include "cloud/EngineCloudObjects.h"

#include "cloud/EngineCloudAccounts.h"
#include "store/EngineObjectStore.h"


#include <QUrl>

#include <algorithm>
#include <map>
#include <mutex>

namespace Engine {

namespace {

// The core library's number of the type is not known to the program; this one lies in a gap.
constexpr auto CloudType = TObjectType(226);

void RegisterCloudType()
{
  static const bool registered = [] {
    using enum TPropertyKind;
    namespace P = CloudProp;
    return RegisterObjectType(int32_t(CloudType), {{P::CloudInstanceUUID, {Text}},
                                                   {P::Host, {Text}},
                                                   {P::Port, {UInt32}},
                                                   {P::VerifyServerCertificate, {Bool}}});
  }();
  (void)registered;
}

struct TCloudObjects {
  std::mutex Lock;
  std::map<QString, TDeverirHandle> ByUuid;
};

TCloudObjects& CloudObjects()
{
  static TCloudObjects objects;
  return objects;
}

} // namespace

TDeverirHandle DefineCloudObject(const QString& cloudInstanceUuid, const QString& address, bool verifyCertificate)
{
  if (cloudInstanceUuid.isEmpty())
    return 0;
  RegisterCloudType();
  DefineCloudInstance({cloudInstanceUuid, address, verifyCertificate, QString()});
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  TDeverirHandle& object = objects.ByUuid[cloudInstanceUuid];
  if (!object)
    object = CreateObject(CloudType, 0);
  const QUrl url(address);
  TObjectWriter writer(object);
  writer.Set(CloudProp::CloudInstanceUUID, cloudInstanceUuid);
  writer.Set(CloudProp::Host, url.host());
  writer.Set(CloudProp::Port, uint32_t(std::max(url.port(), 0)));
  writer.Set(CloudProp::VerifyServerCertificate, verifyCertificate);
  return object;
}

TDeverirHandle CloudObjectOf(const QString& cloudInstanceUuid)
{
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  const auto found = objects.ByUuid.find(cloudInstanceUuid);
  return found == objects.ByUuid.end() ? 0 : found->second;
}

QString CloudInstanceUuidOf(TDeverirHandle hCloud)
{
  if (!hCloud || ObjectTypeOf(hCloud) != int32_t(CloudType))
    return QString();
  const std::optional<TPropertyValue> value = ReadObjectProperty(hCloud, CloudProp::CloudInstanceUUID);
  const QString* uuid = value ? std::get_if<QString>(&*value) : nullptr;
  return uuid ? *uuid : QString();
}

} // namespace Engine
