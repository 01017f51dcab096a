/*
 * Takes a chat session's snapshot, replacing four cached values under the caller's bracket.
 */
#include "model/CMAIAssistantChat.h"

void TCMAIAssistantChatSession::fetchProperties()
{
  FUUID_Cache = GetUUID();
  FName_Cache = GetName();
  FConfig_Cache = GetConfig();
  FModifiedUnixTimestamp_Cache = GetModifiedUnixTimestamp();
}
