// Form services over the engine's registry of kinds (EngineFormServices.h). An entry given a
// handle that is no live form service does nothing and answers nil, false or no text. What no
// kind of this engine does yet is not available: recovery files, SQL of a save, statements
// parsed into objects, texts built from properties, profiles and form actions.
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineFormServices.h"
#include "engine/EngineTexts.h"

#include <QString>

using Engine::FindFormService;

namespace {

// A text handed out through char**: nil when there is none.
void HandOutTextOrNil(char** out, const QString& text)
{
  // An empty text and no text both become nil, so the caller cannot tell them apart. The output is
  // always written when it is given, which keeps an old pointer from being taken for a new text.
  if (out)
    *out = text.isEmpty() ? nullptr : Engine::DuplicateText(text.toUtf8());
}

// Calls the member on a live form service, or answers the fallback.
template <class TResult, class TCall>
TResult WithService(TDeverirHandle hFormService, TResult fallback, TCall call)
{
  // The shared pointer is held until the call returns, so the service outlives a deletion that
  // happens while it is still working.
  const std::shared_ptr<Engine::TFormService> service = FindFormService(hFormService);
  return service ? call(*service) : fallback;
}

// The form for calls without a result, picked by its two arguments instead of three. A handle that
// is not live is passed over silently.
template <class TCall>
void WithService(TDeverirHandle hFormService, TCall call)
{
  if (const std::shared_ptr<Engine::TFormService> service = FindFormService(hFormService))
    call(*service);
}

} // namespace

// The returned handle is what all the other entries look the service up by, and it stays in use
// until deleteFormService.
CC_EXPORT_createFormService { return Engine::CreateFormService(context, formTypeIndex); }
CC_EXPORT_openFormService
{
  WithService(hFormService, [](auto& s) { s.Open(); });
}
CC_EXPORT_closeFormService
{
  WithService(hFormService, [](auto& s) { s.Close(); });
}
// The handle goes straight to the engine's registry and not through WithService, since this ends
// the registration and does not call a member.
CC_EXPORT_deleteFormService { Engine::DeleteFormService(hFormService); }
CC_EXPORT_getFormServiceUsingHolder
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.UsingHolder(); });
}
CC_EXPORT_setFormServiceUsingHolder
{
  WithService(hFormService, [&](auto& s) { s.SetUsingHolder(hUsingHolder); });
}
CC_EXPORT_obtainFormServiceCMFormRef
{
  return WithService(hCMFormService, TDeverirHandle(0), [](auto& s) { return s.FormRef(); });
}
// The fallback fixes the result type of WithService, so the bool is cast to match uint8_t(0). The
// same pairing of casts recurs in the entries below.
CC_EXPORT_obtainFormServiceIsUsingUnderHolder
{
  return WithService(hFormService, uint8_t(0), [&](auto& s) { return uint8_t(s.IsUsingUnderHolder(hHolder)); });
}

CC_EXPORT_designFormSetDirtyObjectUpdatedCallback
{
  WithService(hFormService, [&](auto& s) { s.SetDirtyObjectUpdatedCallback(hFormService, callback); });
}
// The engine writes no recovery files, so it keeps no recovery registrations either.
CC_EXPORT_designFormRecoverableSetRecoveryInfo {}
CC_EXPORT_designFormRecoverableSetRecoveryInfoWithKey {}
CC_EXPORT_designFormRecoverableSetIsFormModifiedCallback {}

CC_EXPORT_designFormPrepareNewObject
{
  WithService(hFormService, [&](auto& s) { s.PrepareNewObject(hParentObject, objectTypeIndex); });
}
CC_EXPORT_designFormPrepareExistingObject
{
  WithService(hFormService, [&](auto& s) { s.PrepareExistingObject(hObject); });
}
CC_EXPORT_designFormPrepareDuplicateObject
{
  WithService(hFormService, [&](auto& s) { s.PrepareDuplicateObject(hObject); });
}
// The path is tested here because fromUtf8 turns null into an empty string, and the service would
// then be prepared with an empty file name.
CC_EXPORT_designFormPrepareExternalFileSource
{
  if (filePath)
    WithService(hFormService, [&](auto& s) { s.PrepareExternalFileSource(QString::fromUtf8(filePath), hParent); });
}
// 0 stands for a failed fetch and for a handle that is not live.
CC_EXPORT_designFormFetch
{
  return WithService(hFormService, uint8_t(0), [](auto& s) { return uint8_t(s.Fetch()); });
}
// 0 is also the answer for a dead handle, so it does not prove that the form edits an existing
// object.
CC_EXPORT_designFormIsNew
{
  return WithService(hFormService, uint8_t(0), [](auto& s) { return uint8_t(s.IsNew()); });
}
CC_EXPORT_designFormIsUsingExternalFileSource
{
  return WithService(hFormService, uint8_t(0), [](auto& s) { return uint8_t(s.IsUsingExternalFileSource()); });
}
CC_EXPORT_designFormObtainDesignFormMode
{
  return WithService(hFormService, int32_t(0), [](auto& s) { return int32_t(s.Mode()); });
}
CC_EXPORT_designFormGetContextObjectRef
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.ContextObject(); });
}
CC_EXPORT_designFormGetDirtyObjectRef
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.DirtyObject(); });
}
// Capturing the key by reference is sound because WithService runs the lambda before it returns.
CC_EXPORT_designFormGetControlService
{
  return WithService(hFormService, TDeverirHandle(0), [&](auto& s) { return s.ControlService(controlServiceKey); });
}
CC_EXPORT_designFormGetShortcutVariant
{
  return WithService(hFormService, TDeverirHandle(0), [](auto& s) { return s.ShortcutVariant(); });
}
// A dirty object stays below the parent it was made under.
CC_EXPORT_designFormChangeDirtyObjectParentHolder {}

// The fallback is an empty QString, which HandOutTextOrNil turns into nil, so a dead handle and a
// form without properties look the same to the caller.
CC_EXPORT_designFormObtainProperties_General
{
  HandOutTextOrNil(text, WithService(hFormService, QString(), [&](auto& s) { return s.PropertiesGeneral(value); }));
}
CC_EXPORT_designFormObtainProperties_ObjectRelated
{
  HandOutTextOrNil(text, WithService(hFormService, QString(), [&](auto& s) { return s.PropertiesObjectRelated(hDirtyObject); }));
}
CC_EXPORT_designFormObtainJSONSchemaPropertySupport { HandOutTextOrNil(text, {}); }

// The fallback is a code of its own and not 0, so the caller can tell a service that is gone from
// the result of a save that was tried.
CC_EXPORT_designFormSave
{
  return WithService(hFormService, int32_t(CC_DESIGN_FORM_SAVE_UNKNOWN_SERVICE),
                     [&](auto& s) { return s.Save(saveAs != 0); });
}
// Passing an empty text is what sets the caller's pointer to nil; an empty body would leave it as
// it was.
CC_EXPORT_designFormObtainSQL { HandOutTextOrNil(sql, {}); }
CC_EXPORT_designFormObtainSQLForPreviewType { HandOutTextOrNil(sql, {}); }
CC_EXPORT_designFormSQLtoDirtyObject { return 0; }
CC_EXPORT_designFormValidateJSON { return 0; }
CC_EXPORT_designFormIsNameAvailable { return 0; }
CC_EXPORT_designFormSchemaCreate { return 0; }

CC_EXPORT_designFormSetConcatedPropertiesString {}
CC_EXPORT_designFormObtainConcatedPropertiesString { HandOutTextOrNil(text, {}); }
CC_EXPORT_designFormObtainQueryScript { HandOutTextOrNil(script, {}); }
CC_EXPORT_designFormGuessStageExpression { HandOutTextOrNil(expression, {}); }
CC_EXPORT_designFormObtainExecFunctionScript { HandOutTextOrNil(result, {}); }
CC_EXPORT_designFormObtainClipboardText { HandOutTextOrNil(text, {}); }

// The service builds the list as one text for its own form. The miscParams pointer is passed
// through untouched, so what it must point to depends on miscEnum and the service.
CC_EXPORT_designFormObtainMiscList
{
  HandOutTextOrNil(text, WithService(hCMFormService, QString(),
                            [&](auto& s) { return s.MiscList(miscEnum, refresh != 0, miscParams); }));
}

// 0 tells the caller that no profile was loaded or saved, so it must not treat its settings as
// stored.
CC_EXPORT_formLoadProfile { return 0; }
CC_EXPORT_formSaveProfile { return 0; }
CC_EXPORT_formSaveAsNewProfile { return 0; }
CC_EXPORT_formPerformActionWithMap {}
