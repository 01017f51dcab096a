/*
 * Turns what a host knows about its place into the variants a run sends, and reads the first code
 * block out of the run's answer. The two AIQueryInputsOf functions create variants for the
 * requested input types and store their handles in a map under the type's number. The handles then
 * belong to the caller, who passes the map to FreeAIQueryInputs when the run is over.
 * ObtainFirstCodeBlock works apart from them, from the session's handle alone.
 */
#include "ai/AIAssistantQueryUserInfo.h"

#include "engine/CCDeverir.h"
#include "model/CMAIAssistantChat.h"
#include "model/CMCatalogSchema.h"
#include "model/ConnectionKinds.h"

using namespace Qt::StringLiterals;

namespace {

using enum TCMAIAssistantQueryInputType;

// The schema as a list of one weak pointer; nothing without a schema.
void AddSchema(TAIQueryInputs& inputs, const TCMSchema* schema)
{
  // An absent schema leaves the input out of the map, whereas a requested text goes in even when
  // it is empty.
  if (!schema || !schema->CCHandle())
    return;
  const TDeverirHandle list = CCDeverir->variantListCreate();
  CCDeverir->variantListAdd(
    list, CCDeverir->variantCreateWeakPointer(reinterpret_cast<void*>(uintptr_t(schema->CCHandle()))), -1);
  inputs.insert(int32_t(AIAssistantQueryInputTypeAttachSchemas), CCDeverir->variantCreateList(list));
}

QString ServerText(TCCConnType type, int32_t provider, const QString& version)
{
  if (type == ccUnknown)
    return {};
  // trimmed drops the space left over when the version or the name is empty.
  return (GetServerTypeName(type, provider) + u' ' + version).trimmed();
}

void AddText(TAIQueryInputs& inputs, TCMAIAssistantQueryInputType kind, const QString& text)
{
  inputs.insert(int32_t(kind), CCDeverir->variantCreateString(text));
}

} // namespace

TAIQueryInputs AIQueryInputsOfSQLEditor(const TAIAssistantQueryUserInfo_SQLEditor& info,
                                        TCMAIAssistantQueryInputTypeSet inputTypes, bool isConvert,
                                        const QString& convertTarget)
{
  // A kind is inserted at most once below, so no insert replaces a handle that would then never be
  // deleted.
  TAIQueryInputs inputs;
  if (inputTypes.Contains(AIAssistantQueryInputTypeSelectedText))
    AddText(inputs, AIAssistantQueryInputTypeSelectedText, info.SelectedText);
  if (inputTypes.Contains(AIAssistantQueryInputTypeAllText))
    AddText(inputs, AIAssistantQueryInputTypeAllText, info.FullText);
  if (inputTypes.Contains(AIAssistantQueryInputTypeAttachSchemas))
    AddSchema(inputs, info.CMSchema);
  if (inputTypes.Contains(AIAssistantQueryInputTypeServerVersion))
    AddText(inputs, AIAssistantQueryInputTypeServerVersion,
            isConvert ? convertTarget.trimmed()
                      : ServerText(info.ServerConnType, info.ServerServiceProvider, info.ServerVersionStr));
  if (inputTypes.Contains(AIAssistantQueryInputTypeError))
    AddText(inputs, AIAssistantQueryInputTypeError, info.Error);
  return inputs;
}

TAIQueryInputs AIQueryInputsOfGeneralDesign(const TAIAssistantQueryUserInfo_GeneralDesign& info,
                                            TCMAIAssistantQueryInputTypeSet inputTypes)
{
  TAIQueryInputs inputs;
  if (inputTypes.Contains(AIAssistantQueryInputTypeAttachSchemas))
    AddSchema(inputs, info.CMSchema);
  if (inputTypes.Contains(AIAssistantQueryInputTypeServerVersion))
    AddText(inputs, AIAssistantQueryInputTypeServerVersion,
            ServerText(info.ServerConnType, info.ServerServiceProvider, info.ServerVersionStr));
  if (inputTypes.Contains(AIAssistantQueryInputTypeOriginalDDL))
    AddText(inputs, AIAssistantQueryInputTypeOriginalDDL, info.OriginalDDL);
  inputs.insert(int32_t(AIAssistantQueryInputTypeIsNewObject), CCDeverir->variantCreateBool(info.IsNewForm));
  return inputs;
}

void FreeAIQueryInputs(TAIQueryInputs& inputs)
{
  for (const TDeverirHandle value : std::as_const(inputs))
    CCDeverir->variantDelete(value);
  // Empties the map so that no deleted handle stays in it; a second call then finds nothing to
  // delete.
  inputs.clear();
}

// Reducing CR LF to LF first keeps existing pairs from becoming CR CR LF: "a\r\nb\nc" becomes
// "a\r\nb\r\nc". A CR without LF stays as it is.
QString CrLfLineBreaks(QString text) { return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s); }

QString ObtainFirstCodeBlock(TDeverirHandle session)
{
  if (!session)
    return {};
  TCMAIAssistantChatSession wrapper;
  wrapper.setCCHandle(session);
  QList<TDeverirHandle> messages;
  {
    // The handles are gathered in a list so that the session's read access ends before a message's
    // begins.
    const TCMReadAccess access(wrapper);
    for (uint32_t i = 0, count = wrapper.GetChatHistoryCount(); i < count; ++i)
      messages.append(wrapper.GetChatHistory(i));
  }
  for (const TDeverirHandle handle : messages) {
    TCMAIAssistantChatMessage message;
    message.setCCHandle(handle);
    QList<TDeverirHandle> values;
    {
      const TCMReadAccess access(message);
      // The continue also leaves the block, and so ends the read access to this message.
      if (message.GetMessageType() != AIAssistantChatMessageTypeResponse)
        continue;
      for (uint32_t i = 0, count = message.GetMessageValueCount(); i < count; ++i)
        values.append(message.GetMessageValue(i));
    }
    for (const TDeverirHandle valueHandle : values) {
      TCMReading<TCMAIAssistantChatMessageValue> value(valueHandle);
      if (value.GetValueType() == AIAssistantChatMessageValueTypeCodeBlock) {
        return CrLfLineBreaks(CCDeverir->variantAsString(value.GetValue()));
      }
    }
  }
  return {};
}
