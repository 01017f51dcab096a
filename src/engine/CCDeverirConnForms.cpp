// The facade's members for the connection dialog's form services: testing, URIs, the parent of a
// new connection and the settings profiles.
#include "engine/CCDeverirConnForms.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

namespace {
// A text the library hands out as its result, released once read.
QString TakeConnFormText(char* text)
{
  // Storing the pointer through Out() makes this object its owner. The return value is built
  // before the destructor runs, so the buffer is released only after its text has been copied, and
  // a nil text gives an empty one.
  TCCTextResult result;
  *result.Out() = text;
  return result.Text();
}

} // namespace

TCMTestConnectionStatus TCCDeverirConnFormsFamily::connFormTestConnnection(TDeverirHandle hCMFormService,
                                                                           TCCChartsAskPasswordCallback callback,
                                                                           TDeverirHandle hProfile)
{
  const int32_t status = LibCC::connFormTestConnnection(FCCHandle, hCMFormService, callback, hProfile);
  // The cast is made only for a status within the enumeration's range, so callers never receive a
  // value outside it; anything else counts as unknown.
  return status >= TestConnectionStatusUnknown && status <= TestConnectionStatusHTTPError
           ? TCMTestConnectionStatus(status)
           : TestConnectionStatusUnknown;
}

bool TCCDeverirConnFormsFamily::connFormObtainDatabaseList(TDeverirHandle hCMFormService,
                                                           TCCChartsAskPasswordCallback callback,
                                                           TDeverirHandle hProfile, QStringList& names, QString& error)
{
  // The callback only appends, so old names must go first. When the read fails, names delivered
  // before the failure stay in the list.
  names.clear();
  TCCTextResult failure;
  // Without a capture this lambda can serve as a C function pointer, so the list has to arrive
  // through the context argument. A nil text becomes an empty name instead of being dropped.
  const auto addName = [](void* list, const char* text, int64_t) {
    static_cast<QStringList*>(list)->append(QString::fromUtf8(text ? text : ""));
  };
  // This entry takes the profile before the callback, the reverse of this method's own parameters
  // and of the test's entry.
  const bool read = LibCC::connFormObtainDatabaseList(FCCHandle, hCMFormService, hProfile, callback, &names, addName,
                                                      failure.Out()) != 0;
  // Success empties error, whatever the entry may have left in failure.
  error = read ? QString() : failure.Text();
  return read;
}

QString TCCDeverirConnFormsFamily::connFormExportToURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return TakeConnFormText(LibCC::connFormExportToURI(FCCHandle, hCMFormService, hProfile));
}

QString TCCDeverirConnFormsFamily::connFormExportToDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return TakeConnFormText(LibCC::connFormExportToDeverirURI(FCCHandle, hCMFormService, hProfile));
}

TDeverirHandle TCCDeverirConnFormsFamily::redisConnFormDiscoverSentinelsInMaster(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hProfile,
                                                                                 const char* master,
                                                                                 TCCChartsAskPasswordCallback callback)
{
  // The vector's handle goes to the caller as it is. Wrapping it in a TCCPtrVector here would free
  // it on return.
  return LibCC::redisConnFormDiscoverSentinelsInMaster(FCCHandle, hCMFormService, hProfile, master, callback);
}
