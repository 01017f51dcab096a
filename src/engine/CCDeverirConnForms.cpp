// The facade's members for the connection dialog's form services: testing, URIs, the parent of a
// new connection and the settings profiles.
#include "engine/CCDeverirConnForms.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

namespace {

// A text the library hands out as its result, released once read.
QString TakeConnFormText(char* text)
{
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
  return status >= TestConnectionStatusUnknown && status <= TestConnectionStatusHTTPError
           ? TCMTestConnectionStatus(status)
           : TestConnectionStatusUnknown;
}

void TCCDeverirConnFormsFamily::connFormSetSshHostKeyQuestionCallback(TCCSshHostKeyQuestionCallback callback)
{
  LibCC::connFormSetSshHostKeyQuestionCallback(FCCHandle, callback);
}

void TCCDeverirConnFormsFamily::connFormCancelTestConnection(TDeverirHandle hCMFormService)
{
  LibCC::connFormCancelTestConnection(FCCHandle, hCMFormService);
}

bool TCCDeverirConnFormsFamily::connFormObtainDatabaseList(TDeverirHandle hCMFormService,
                                                           TCCChartsAskPasswordCallback callback,
                                                           TDeverirHandle hProfile, QStringList& names, QString& error)
{
  names.clear();
  TCCTextResult failure;
  const auto addName = [](void* list, const char* text, int64_t) {
    static_cast<QStringList*>(list)->append(QString::fromUtf8(text ? text : ""));
  };
  const bool read = LibCC::connFormObtainDatabaseList(FCCHandle, hCMFormService, hProfile, callback, &names, addName,
                                                      failure.Out()) != 0;
  error = read ? QString() : failure.Text();
  return read;
}

bool TCCDeverirConnFormsFamily::connFormDiscoverMembers(TDeverirHandle hCMFormService)
{
  return LibCC::connFormDiscoverMembers(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirConnFormsFamily::connFormImportFromURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                                                      const QString& uri)
{
  return LibCC::connFormImportFromURI(FCCHandle, hCMFormService, hProfile, TCCTextArg(uri)) != 0;
}

bool TCCDeverirConnFormsFamily::connFormImportFromDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                                                             const QString& uri)
{
  return LibCC::connFormImportFromDeverirURI(FCCHandle, hCMFormService, hProfile, TCCTextArg(uri)) != 0;
}

QString TCCDeverirConnFormsFamily::connFormExportToURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return TakeConnFormText(LibCC::connFormExportToURI(FCCHandle, hCMFormService, hProfile));
}

QString TCCDeverirConnFormsFamily::connFormExportToDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return TakeConnFormText(LibCC::connFormExportToDeverirURI(FCCHandle, hCMFormService, hProfile));
}

void TCCDeverirConnFormsFamily::connFormUpdateParent(TDeverirHandle hCMFormService, TDeverirHandle hCMBase)
{
  LibCC::connFormUpdateParent(FCCHandle, hCMFormService, hCMBase);
}

TDeverirHandle TCCDeverirConnFormsFamily::connFormAddProfile(TDeverirHandle hCMFormService)
{
  return LibCC::connFormAddProfile(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverirConnFormsFamily::connFormDuplicateProfile(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hProfile)
{
  return LibCC::connFormDuplicateProfile(FCCHandle, hCMFormService, hProfile);
}

bool TCCDeverirConnFormsFamily::connFormRenameProfile(TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                                                      const QString& newName)
{
  return LibCC::connFormRenameProfile(FCCHandle, hCMFormService, hProfile, TCCTextArg(newName)) != 0;
}

TDeverirHandle TCCDeverirConnFormsFamily::redisConnFormDiscoverSentinelMasters(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hProfile,
                                                                               TCCChartsAskPasswordCallback callback)
{
  return LibCC::redisConnFormDiscoverSentinelMasters(FCCHandle, hCMFormService, hProfile, callback);
}

TDeverirHandle TCCDeverirConnFormsFamily::redisConnFormDiscoverSentinelsInMaster(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hProfile,
                                                                                 const char* master,
                                                                                 TCCChartsAskPasswordCallback callback)
{
  return LibCC::redisConnFormDiscoverSentinelsInMaster(FCCHandle, hCMFormService, hProfile, master, callback);
}
