// The control frame of a designer's property pane: made on the designer's panel, filling it, over
// the root of the pane the core library describes for an object.
#pragma once

#include "DeverirAbi.h"

#include <cstdint>

class QWidget;
class TControlFrame;

// A frame on panel (which gets a column layout when it has none) showing the tree below root,
// its late work tied to the form parentFormID. Pane frames keep no section width and leave
// undoing typed text to the designer's own history.
TControlFrame* CreatePropertyPaneFrame(QWidget* panel, TDeverirHandle root, uint32_t parentFormID);

// The frame of a data source's property pane (its sampling and remarks) on panel. The core
// library makes the pane when the data source's design opens
// (chartsWorkspaceFormOpenDataSourceDesign); nil until then. Main thread.
TControlFrame* CreateDataSourcePropertiesFrame(QWidget* panel, TDeverirHandle dataSource, uint32_t parentFormID);
