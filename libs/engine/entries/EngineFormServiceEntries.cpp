// Form services over the engine's registry of kinds (EngineFormServices.h). An entry given a
// handle that is no live form service does nothing and answers nil, false or no text. What no
// kind of this engine does yet is not available: recovery files, statements parsed into objects,
// query scripts built from properties, profiles and form actions.
#include "services/EngineFormServices.h"
#include "store/EngineObjectStore.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QString>
#include <QStringList>

namespace Engine {

namespace {

// Bytes handed out through char** as they are: nil when there are none.
void HandOutBytesOrNil(char** out, const QByteArray& bytes)
{
  if (out)
    *out = bytes.isEmpty() ? nullptr : DuplicateText(bytes);
}

// A text handed out through char**: nil when there is none.
void HandOutTextOrNil(char** out, const QString& text)
{
  if (out)
    *out = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

// Calls the member on a live form service, or answers the fallback.
template <class TResult, class TCall>
TResult WithService(TDeverirHandle hFormService, TResult fallback, TCall call)
{
  // The local shared pointer keeps the service alive until the call returns, even if the call
  // itself leads to the handle being deleted. The result type is taken from the fallback, which is
  // why callers spell it out, as in uint8_t(0) or TDeverirHandle(0).
  const std::shared_ptr<TFormService> service = FindFormService(hFormService);
  return service ? call(*service) : fallback;
}

// The form for calls without a result. The number of arguments picks between the two templates:
// two here, three when there is a fallback.
template <class TCall>
void WithService(TDeverirHandle hFormService, TCall call)
{
  if (const std::shared_ptr<TFormService> service = FindFormService(hFormService))
    call(*service);
}

} // namespace

// The context is accepted but not looked at, here and in the entries below; the form service
// handle alone decides whether anything happens.
void OpenFormService(TDeverirHandle context, TDeverirHandle hFormService)
{
  WithService(hFormService, [](auto& s) { s.Open(); });
}
void CloseFormService(TDeverirHandle context, TDeverirHandle hFormService)
{
  WithService(hFormService, [](auto& s) { s.Close(); });
}
// The inner call has one argument, so it picks the overload that takes only the handle and does
// not call this entry again. It does not go through WithService, as it works on the handle and not
// on the service behind it.
void DeleteFormService(TDeverirHandle context, TDeverirHandle hFormService) { DeleteFormService(hFormService); }
TDeverirHandle GetFormServiceUsingHolder(TDeverirHandle context, TDeverirHandle hFormService)
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.UsingHolder(); });
}
// The lambda captures by reference, which is enough because WithService runs it before returning
// and does not keep it. The same holds for the other capturing lambdas below.
void SetFormServiceUsingHolder(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hUsingHolder)
{
  WithService(hFormService, [&](auto& s) { s.SetUsingHolder(hUsingHolder); });
}
TDeverirHandle ObtainFormServiceCMFormRef(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return WithService(hCMFormService, TDeverirHandle(0), [](auto& s) { return s.FormRef(); });
}
// A dead form service reads as not in use, the same answer as a live one that is not used under
// this holder.
uint8_t ObtainFormServiceIsUsingUnderHolder(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hHolder)
{
  return WithService(hFormService, uint8_t(0), [&](auto& s) { return uint8_t(s.IsUsingUnderHolder(hHolder)); });
}

void DesignFormSetDirtyObjectUpdatedCallback(TDeverirHandle context, TDeverirHandle hFormService,
                                             TCCDirtyObjectUpdatedCallback callback)
{
  // The service gets its own handle together with the callback. A lambda receives only the service
  // object, so the handle has to be captured from the entry's argument.
  WithService(hFormService, [&](auto& s) { s.SetDirtyObjectUpdatedCallback(hFormService, callback); });
}

void DesignFormPrepareNewObject(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hParentObject,
                                int32_t objectTypeIndex)
{
  WithService(hFormService, [&](auto& s) { s.PrepareNewObject(hParentObject, objectTypeIndex); });
}
void DesignFormPrepareExistingObject(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hObject)
{
  WithService(hFormService, [&](auto& s) { s.PrepareExistingObject(hObject); });
}
void DesignFormPrepareDuplicateObject(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hObject)
{
  WithService(hFormService, [&](auto& s) { s.PrepareDuplicateObject(hObject); });
}
void DesignFormPrepareExternalFileSource(TDeverirHandle context, TDeverirHandle hFormService, const char* filePath,
                                         TDeverirHandle hParent)
{
  // A null path is ignored altogether and the service is not called. This differs from the names
  // further down, where null is taken as an empty text.
  if (filePath)
    WithService(hFormService, [&](auto& s) { s.PrepareExternalFileSource(QString::fromUtf8(filePath), hParent); });
}
uint8_t DesignFormFetch(TDeverirHandle context, TDeverirHandle hFormService)
{
  return WithService(hFormService, uint8_t(0), [](auto& s) { return uint8_t(s.Fetch()); });
}
// 0 stands both for an existing object and for a dead handle, so a caller that must tell them
// apart has to know that the service is live.
uint8_t DesignFormIsNew(TDeverirHandle context, TDeverirHandle hFormService)
{
  return WithService(hFormService, uint8_t(0), [](auto& s) { return uint8_t(s.IsNew()); });
}
uint8_t DesignFormIsUsingExternalFileSource(TDeverirHandle context, TDeverirHandle hFormService)
{
  return WithService(hFormService, uint8_t(0), [](auto& s) { return uint8_t(s.IsUsingExternalFileSource()); });
}
int32_t DesignFormObtainDesignFormMode(TDeverirHandle context, TDeverirHandle hFormService)
{
  // The mode leaves as a plain number, and a dead handle answers 0.
  return WithService(hFormService, int32_t(0), [](auto& s) { return int32_t(s.Mode()); });
}
TDeverirHandle DesignFormGetContextObjectRef(TDeverirHandle context, TDeverirHandle hFormService)
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.ContextObject(); });
}
TDeverirHandle DesignFormGetDirtyObjectRef(TDeverirHandle context, TDeverirHandle hFormService)
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.DirtyObject(); });
}
TDeverirHandle DesignFormGetControlService(TDeverirHandle context, TDeverirHandle hFormService,
                                           int32_t controlServiceKey)
{
  return WithService(hFormService, TDeverirHandle(0), [&](auto& s) { return s.ControlService(controlServiceKey); });
}
TDeverirHandle DesignFormGetShortcutVariant(TDeverirHandle context, TDeverirHandle hFormService)
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.ShortcutVariant(); });
}

void DesignFormObtainPropertiesGeneral(TDeverirHandle context, TDeverirHandle hFormService, int32_t value, char** text)
{
  // The text is asked for before the slot is looked at, so the service does its work even when the
  // slot is null. An empty text and a dead service both come out as nil.
  HandOutTextOrNil(text, WithService(hFormService, QString(), [&](auto& s) { return s.PropertiesGeneral(value); }));
}
void DesignFormObtainPropertiesObjectRelated(TDeverirHandle context, TDeverirHandle hFormService,
                                             TDeverirHandle hDirtyObject, char** text)
{
  HandOutTextOrNil(text, WithService(hFormService, QString(), [&](auto& s) { return s.PropertiesObjectRelated(hDirtyObject); }));
}

int32_t DesignFormSave(TDeverirHandle context, TDeverirHandle hFormService, uint8_t saveAs)
{
  // A dead handle has its own code here instead of 0, so that the caller can tell a missing
  // service from the outcome of a save. Any nonzero saveAs counts as true.
  return WithService(hFormService, int32_t(CC_DESIGN_FORM_SAVE_UNKNOWN_SERVICE),
                     [&](auto& s) { return s.Save(saveAs != 0); });
}

void DesignFormObtainSQL(TDeverirHandle context, TDeverirHandle hFormService, uint8_t saveAs, const char* newName,
                         char** sql)
{
  // A null name becomes an empty one. It is passed on whether or not saveAs is set, so it is for
  // the service to decide when the name matters.
  const QString name = QString::fromUtf8(newName ? newName : "");
  // The statements stay bytes all the way out and are not turned into a QString and back, as the
  // property texts are.
  HandOutBytesOrNil(sql, WithService(hFormService, QByteArray(),
                                     [&](auto& s) { return s.SaveStatements(saveAs != 0, name); }));
}

void DesignFormObtainSQLForPreviewType(TDeverirHandle context, TDeverirHandle hFormService, int32_t previewTypeInt,
                                       char** sql)
{
  // The preview type goes to the service unchecked; a type that yields no bytes gives nil.
  HandOutBytesOrNil(sql, WithService(hFormService, QByteArray(),
                                     [&](auto& s) { return s.PreviewStatements(previewTypeInt); }));
}

uint8_t DesignFormIsNameAvailable(TDeverirHandle context, TDeverirHandle hFormService, const char* name)
{
  // A null name is asked about as an empty one. With a dead service the answer is 0, so no name
  // counts as available.
  return WithService(hFormService, uint8_t(0),
                     [&](auto& s) { return uint8_t(s.IsNameAvailable(QString::fromUtf8(name ? name : ""))); });
}

void DesignFormObtainMiscList(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t miscEnum, uint8_t refresh,
                              const void* miscParams, char** text)
{
  // miscParams is passed through untyped and unchecked. The caller must hand over what the service
  // expects for this miscEnum and keep it valid during the call.
  HandOutTextOrNil(text, WithService(hCMFormService, QString(),
                            [&](auto& s) { return s.MiscList(miscEnum, refresh != 0, miscParams); }));
}

// A list of names held as texts, shown and edited as one text with the names between commas.
void DesignFormObtainConcatedPropertiesString(TDeverirHandle hCMBase, int32_t prop, int32_t version, char** text)
{
  // A property that does not read as a list of texts gives nil, and so does an empty list. The
  // names id and name come out as "id, name".
  const std::optional<TTextList> names = ReadPlain<TTextList>(hCMBase, prop);
  HandOutTextOrNil(text, names ? QStringList(names->begin(), names->end()).join(u", ") : QString());
}

void DesignFormSetConcatedPropertiesString(TDeverirHandle hCMBase, const char* inputStr, int32_t prop,
                                           int32_t version)
{
  // Only a list of texts takes the names; any other property is left as it is.
  TTextList names;
  // Every comma separates, spaces around a name are dropped and empty pieces are skipped: " id,
  // ,name" gives id and name. Order and repeated names are kept. A name that holds a comma itself
  // comes back from the joined text as two names.
  for (const QString& name : QString::fromUtf8(inputStr ? inputStr : "").split(u','))
    if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
      names.push_back(trimmed);
  // The whole list is handed over, not a change to it, so a null or blank input passes an empty
  // list.
  ReplaceTexts(hCMBase, prop, names);
}

} // namespace Engine
