/*
 * Runs the start-up loaders in a fixed order, with the folders derived last.
 */
#include "startup/OptionsLoading.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "model/AIAssistantOptions.h"

void LoadOptions()
{
  ReadStoredOptions();
  LoadAIAssistantOptions();
  ReadToolPaths();
  ReadAIAssistantAllowed();
  DeriveFolders();
}
