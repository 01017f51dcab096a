// The options load at start-up: the user's options (DeverirOptions.h), the folders
// (DeverirFolders.h) and the AI assistant's options (AIAssistantOptions.h).
#pragma once

// Gives every option its default and then the value stored for it, with the folders, the
// Oracle client path and the AI assistant's options. Reads the store only: creates and writes
// nothing. Runs once, on the main thread, before any sibling library is loaded.
void LoadOptions();
