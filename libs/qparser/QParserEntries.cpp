// The parser library. The program binds it to know it is complete but calls none of it; the
// entries answer nil and 0.
#include "qparser_exports.h"

QPARSER_EXPORT_NewParser { return 0; }
QPARSER_EXPORT_NewSplitter { return 0; }
QPARSER_EXPORT_iDequote { return nullptr; }
QPARSER_EXPORT_getVectorSize { return 0; }
QPARSER_EXPORT_getVectorItem { return nullptr; }
