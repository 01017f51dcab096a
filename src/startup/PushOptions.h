// Hands the loaded options to the core library's options object: the folders, the record
// limit, the proxy, auto-save, history and diagnostic logging, and the AI configurations,
// which replace those the core library held. Later changes reach it through the options
// dialog's own push.
#pragma once

// Once, on the main thread during start-up, after LoadOptions and once TCCDeverir exists.
// The loaded AI configurations then wrap the core library's copies of them.
void PushOptionsToLibcc();
