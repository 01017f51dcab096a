// The facade's members for the connection dialog's form services: testing, URIs, the parent of a
// new connection and the settings profiles.
#include "engine/CCDeverir.h"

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

TCMTestConnectionStatus TCCDeverir::connFormTestConnnection(TDeverirHandle hCMFormService,
                                                            TCCChartsAskPasswordCallback callback,
                                                            TDeverirHandle hProfile)
{
  const int32_t status = LibCC::connFormTestConnnection(FCCHandle, hCMFormService, callback, hProfile);
  return status >= TestConnectionStatusUnknown && status <= TestConnectionStatusHTTPError
           ? TCMTestConnectionStatus(status)
           : TestConnectionStatusUnknown;
}

void TCCDeverir::connFormSetSshHostKeyQuestionCallback(TCCSshHostKeyQuestionCallback callback)
{
  LibCC::connFormSetSshHostKeyQuestionCallback(FCCHandle, callback);
}

void TCCDeverir::connFormCancelTestConnection(TDeverirHandle hCMFormService)
{
  LibCC::connFormCancelTestConnection(FCCHandle, hCMFormService);
}

bool TCCDeverir::connFormObtainDatabaseList(TDeverirHandle hCMFormService, TCCChartsAskPasswordCallback callback,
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

bool TCCDeverir::connFormDiscoverMembers(TDeverirHandle hCMFormService)
{
  return LibCC::connFormDiscoverMembers(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverir::connFormImportFromURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile, const QString& uri)
{
  return LibCC::connFormImportFromURI(FCCHandle, hCMFormService, hProfile, TCCTextArg(uri)) != 0;
}

bool TCCDeverir::connFormImportFromDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                                              const QString& uri)
{
  return LibCC::connFormImportFromDeverirURI(FCCHandle, hCMFormService, hProfile, TCCTextArg(uri)) != 0;
}

QString TCCDeverir::connFormExportToURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return TakeConnFormText(LibCC::connFormExportToURI(FCCHandle, hCMFormService, hProfile));
}

QString TCCDeverir::connFormExportToDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return TakeConnFormText(LibCC::connFormExportToDeverirURI(FCCHandle, hCMFormService, hProfile));
}

void TCCDeverir::connFormUpdateParent(TDeverirHandle hCMFormService, TDeverirHandle hCMBase)
{
  LibCC::connFormUpdateParent(FCCHandle, hCMFormService, hCMBase);
}

TDeverirHandle TCCDeverir::connFormAddProfile(TDeverirHandle hCMFormService)
{
  return LibCC::connFormAddProfile(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverir::connFormDuplicateProfile(TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return LibCC::connFormDuplicateProfile(FCCHandle, hCMFormService, hProfile);
}

bool TCCDeverir::connFormRenameProfile(TDeverirHandle hCMFormService, TDeverirHandle hProfile, const QString& newName)
{
  return LibCC::connFormRenameProfile(FCCHandle, hCMFormService, hProfile, TCCTextArg(newName)) != 0;
}
