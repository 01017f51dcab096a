// Released texts and the three vector kinds.
#include "cc_exports.h"

#include "engine/EngineTexts.h"
#include "engine/EngineVectors.h"

// Passes text release and the pointer, string and integer vectors straight to the engine, adding
// no checks. The caller carries a vector's handle from create through append, count and item to
// free, and must use the functions of the kind that created it.
CC_EXPORT_freeString { Engine::FreeText(text); }

CC_EXPORT_ptrVectorCreate { return Engine::PtrVectorCreate(); }
CC_EXPORT_ptrVectorAppend { Engine::PtrVectorAppend(vector, item); }
CC_EXPORT_ptrVectorCount { return Engine::PtrVectorCount(vector); }
CC_EXPORT_ptrVectorItem { return Engine::PtrVectorItem(vector, index); }
CC_EXPORT_ptrVectorFree { Engine::PtrVectorFree(vector); }

CC_EXPORT_strVectorCreate { return Engine::StrVectorCreate(); }
CC_EXPORT_strVectorAppend { Engine::StrVectorAppend(vector, text); }
CC_EXPORT_strVectorCount { return Engine::StrVectorCount(vector); }
// Readers should allow for a null item, as StrSet does for the hidden columns of a search.
CC_EXPORT_strVectorItem { return Engine::StrVectorItem(vector, index); }
CC_EXPORT_strVectorFree { Engine::StrVectorFree(vector); }

CC_EXPORT_intVectorCreate { return Engine::IntVectorCreate(); }
CC_EXPORT_intVectorAppend { Engine::IntVectorAppend(vector, value); }
CC_EXPORT_intVectorCount { return Engine::IntVectorCount(vector); }
CC_EXPORT_intVectorItem { return Engine::IntVectorItem(vector, index); }
CC_EXPORT_intVectorFree { Engine::IntVectorFree(vector); }
