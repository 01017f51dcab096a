// The AI assistant's chat objects in the core library: a session, its messages and the values
// of a message. The chat components make these wrappers for one task, point them at a handle
// and free them; none is registered. Getters, setters and fetchProperties are called inside a
// bracket that the caller holds.
#pragma once

#include "model/CMAIAssistantConfig.h"
#include "model/CMObject.h"

#include <QString>

#include <cstdint>

enum TCMAIAssistantChatMessageType : int32_t {
  AIAssistantChatMessageTypeUnknown = 0,
  AIAssistantChatMessageTypeError = 1,
  AIAssistantChatMessageTypeRequest = 2,
  AIAssistantChatMessageTypeResponse = 3,
  AIAssistantChatMessageTypeSystemMessage = 4,
};

enum TCMAIAssistantChatMessageValueType : int32_t {
  AIAssistantChatMessageValueTypeUnknown = 0,
  AIAssistantChatMessageValueTypeCodeBlock = 1,
  AIAssistantChatMessageValueTypePlainText = 2,
  AIAssistantChatMessageValueTypeAttachments = 3,
};

// How an answer ended: complete, stopped by the user with what had arrived, or cut by a failure
// (an Error message, whose PartialAnswer holds what had arrived).
enum TCMAIAssistantChatAnswerState : int32_t {
  AIAssistantChatAnswerComplete = 0,
  AIAssistantChatAnswerStopped = 1,
  AIAssistantChatAnswerCut = 2,
};

class TCMAIAssistantChatSession : public TCMObject {
public:
  // A session's property numbers.
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantChatSession.tbl"
#include "model/PropertyMembers.inc"

  // Reads UUID, Name, Config and ModifiedUnixTimestamp into the caches.
  void fetchProperties() override;

  // What the last fetchProperties read; cleared at creation.
  const QString& UUID_Cache() const { return FUUID_Cache; }
  const QString& Name_Cache() const { return FName_Cache; }
  TDeverirHandle Config_Cache() const { return FConfig_Cache; }
  int64_t ModifiedUnixTimestamp_Cache() const { return FModifiedUnixTimestamp_Cache; }

private:
  QString FUUID_Cache;
  QString FName_Cache;
  TDeverirHandle FConfig_Cache = 0;
  int64_t FModifiedUnixTimestamp_Cache = 0;
};

class TCMAIAssistantChatMessage : public TCMObject {
public:
  // A message's property numbers.
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantChatMessage.tbl"
#include "model/PropertyMembers.inc"
};

class TCMAIAssistantChatMessageValue : public TCMObject {
public:
  // A value's property numbers.
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantChatMessageValue.tbl"
#include "model/PropertyMembers.inc"

  // Variant references, read with the facade's variant readers (a text for the value; a text
  // or a map for its meta data).
  TDeverirHandle GetValue() { return readVariantRef(Value); }
  TDeverirHandle GetValueMeta() { return readVariantRef(ValueMeta); }
};
