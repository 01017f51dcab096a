// Setting the context up from the command line, and the questions about single objects. The
// engine keeps no holders, registry keys, snapshots or definitions yet: those entries hand out
// nothing, which their callers read as "not available".
#include "cc_exports.h"

#include "engine/EngineContext.h"

// The arguments matter only to commands that run inside the set-up, and the command language
// has none.
CC_EXPORT_setupContext { return Engine::ContextObject(context) != 0; }
// The context's contents come from workspaces and connections that nothing has opened yet.
CC_EXPORT_fetchContext {}
CC_EXPORT_openStartupForms {}
CC_EXPORT_openAutoConnections {}
CC_EXPORT_getDeverirContext { return 0; }

CC_EXPORT_obtainFilePath {}
CC_EXPORT_obtainRegKey {}
CC_EXPORT_obtainSnapshotPath {}
CC_EXPORT_obtainDDL {}
CC_EXPORT_obtainDDLWithErrorMessage {}
CC_EXPORT_obtainPrivileges {}
CC_EXPORT_obtainUsing { return 0; }
CC_EXPORT_obtainUsedBy { return 0; }
CC_EXPORT_obtainTablespaceObjects { return 0; }
CC_EXPORT_obtainInitialDatabase { return 0; }
CC_EXPORT_isStructureObjectInModel { return 0; }
CC_EXPORT_setFunctionBasicInfoWithFullDefinition { return 0; }
