// The object lists of drawn diagrams. No diagram of this port is drawn through this library (the
// data-profiling diagrams are not built), so no handle is known here: every query answers nil, 0
// or False and every change does nothing.
#include "qdrawing_exports.h"

QDRAWING_EXPORT_qdraw_obtainObjectListCount { return 0; }
QDRAWING_EXPORT_qdraw_obtainObjectListObject { return 0; }
QDRAWING_EXPORT_qdraw_objectObtainObjectType { return 0; }
QDRAWING_EXPORT_qdraw_objectObtainName { return nullptr; }
QDRAWING_EXPORT_qdraw_objectObtainDisplayName { return nullptr; }
QDRAWING_EXPORT_qdraw_objectObtainIsRenamable { return 0; }
QDRAWING_EXPORT_qdraw_objectObtainSelected { return 0; }
QDRAWING_EXPORT_qdraw_objectObtainSpotlighted { return 0; }
QDRAWING_EXPORT_qdraw_objectObtainIsLocked { return 0; }
QDRAWING_EXPORT_qdraw_objectObtainIsLockable { return 0; }
QDRAWING_EXPORT_qdraw_objectObtainIsVisible { return 0; }
QDRAWING_EXPORT_qdraw_objectSetName {}
QDRAWING_EXPORT_qdraw_objectSetDisplayName {}
QDRAWING_EXPORT_qdraw_objectSetSelected {}
QDRAWING_EXPORT_qdraw_objectSetIsLocked {}
QDRAWING_EXPORT_qdraw_selectedObjectsObtainIsReorderable { return 0; }
QDRAWING_EXPORT_qdraw_externalObjectsObtainIsReorderable { return 0; }
QDRAWING_EXPORT_qdraw_updateSelectedObjectsZOrder {}
QDRAWING_EXPORT_qdraw_focusOnObject {}
QDRAWING_EXPORT_qdraw_selectAllObjects {}
QDRAWING_EXPORT_qdraw_unselectAllObjects {}
QDRAWING_EXPORT_qdraw_deleteSelectedObjects {}
QDRAWING_EXPORT_qdraw_objectConnectorObtainConnectorType { return 0; }
QDRAWING_EXPORT_qdraw_obtainUserShapeStyle { return 0; }
QDRAWING_EXPORT_qdraw_obtainTriangleStyle { return 0; }
QDRAWING_EXPORT_qdraw_obtainTileLayerLayout { return 0; }
