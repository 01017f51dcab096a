// Hands the loaded options to the core library's options object: the folders, the record
// limit, the proxy, auto-save, history and diagnostic logging, and the AI configurations,
// which replace those the core library held. Later changes reach it through the options
// dialog's own push (UpdateOptionsToLibCC).
#pragma once

// Once, on the main thread during start-up, after LoadOptions and once TCCDeverir exists.
// The loaded AI configurations then wrap the core library's copies of them.
void PushOptionsToLibcc();

// The options dialog's push after OK has stored the options: what the dialog can change, the AI
// configurations; then it posts "CMOptionsChanged", "CMOptionsDeverirWebConnectionChanged"
// and, when the history-logging switch differs from the core library's,
// "CMOptionsEnableHistoryLoggingChanged", in that order from a worker. Main thread.
void UpdateOptionsToLibCC();
