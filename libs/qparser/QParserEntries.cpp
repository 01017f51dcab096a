// The parser library: splitting and dequoting scripts for the sibling libraries.
#include "qparser_exports.h"

#include "engine/EngineParsers.h"
#include "engine/EngineVectors.h"

QPARSER_EXPORT_NewParser { return Engine::ParserCreate(); }
QPARSER_EXPORT_NewSplitter { return Engine::ParserSplit(parser, script); }
QPARSER_EXPORT_iDequote { return Engine::ParserDequote(text); }
QPARSER_EXPORT_getVectorSize { return Engine::StrVectorCount(vector); }
QPARSER_EXPORT_getVectorItem { return Engine::StrVectorItem(vector, index); }
