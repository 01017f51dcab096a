// The program's main thread, recorded first thing in main().
#pragma once

void RecordMainThread();
bool IsMainThread();
