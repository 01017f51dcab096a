// The program's modules that must start in a fixed order, in one list: main() initializes them
// in order before the main block and finalizes them in reverse after it, early end or not.
#pragma once

void InitializeModules();
// Finalizes, in reverse order, every module that InitializeModules initialized.
void FinalizeModules();
