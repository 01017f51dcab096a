// Every script editor is set up alike from the user's editor options, whichever form hosts it.
#pragma once

#include "engine/CCConnType.h"

#include "DeverirAbi.h"

class TEEAutoCompleteMemo;
class TEEMemo;

// Font, colours of the current theme, margins, tabs and the language of the connection kind.
void ApplyEditorOptions(TEEMemo* editor, TCCConnType connType);

// The statement of the editor's text that holds position, its leading blanks skipped; start
// and length stay as they were when no statement is there.
void ObtainSQLRangeAtPosition(TEEMemo* editor, TCCConnType connType, int64_t position, int64_t& start, int64_t& length);

// The editor options, then completion as the options ask: the parser set to the connection kind
// and to the scope (a connection, database or schema; nil for none), whose identifiers are
// fetched in the background; the identifier at the caret and a selected one are tinted where
// else they occur.
void SetupAutoCompleteMemo(TEEAutoCompleteMemo* editor, TCCConnType connType, TDeverirHandle scope);
