// Every script editor is set up alike from the user's editor options, whichever form hosts it.
#pragma once

#include "engine/CCConnType.h"

class TEEMemo;

// Font, colours of the current theme, margins, tabs and the language of the connection kind.
void ApplyEditorOptions(TEEMemo* editor, TCCConnType connType);
