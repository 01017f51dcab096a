// The wrapper of the core library's options object (TCCDeverir::getOptions): the folders, tool
// paths, record limit, proxy, auto-save and logging settings and the AI configurations that the
// program hands over. Made for one task (the options push at start-up and after the options
// dialog) and freed after it; never registered.
//
// Every getter, setter and list operation goes to the core library and is called only inside a
// bracket that the caller holds (read-write for the setters and the list changes).
#pragma once

#include "PropertyNumbers.h"
#include "model/CMObject.h"

#include "core/Localization.h"

#include <QString>

#include <cstdint>

class TCMOptions : public TCMObject {
public:
  // The options object's property numbers.
#define DEVERIR_PROPERTY_TABLE "properties/store/Options.tbl"
#include "model/PropertyMembers.inc"

  uint32_t GetAIAssistantConfigCount() { return GetListCountProperty(AIAssistantConfigCount); }

  // The list of AI configurations.
  TDeverirHandle GetAIAssistantConfig(int64_t Index);
  // The core library appends a new configuration; its handle (nil when it makes none).
  TDeverirHandle addAIAssistantConfig();
  // A handle that is not in the list changes nothing.
  void removeAIAssistantConfig(TDeverirHandle AObject);
  void removeAllAIAssistantConfigs();
  // The language in which AI answers are asked for.
  void SetAIAssistantAskAILanguage(TLanguageID value);
};
