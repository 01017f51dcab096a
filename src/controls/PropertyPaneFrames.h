// The control frame of a designer's property pane: made on the designer's panel, filling it, over
// the root of the pane the core library describes for an object.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TControlFrame;
class THintPopoverInfo;
class THintPopoverManager;

// The one-time tour hints of a pane: the host's manager and its hint for a node's tour-hint id.
struct TPaneTourHints {
  THintPopoverManager* Manager = nullptr;
  std::function<std::unique_ptr<THintPopoverInfo>(const QString& tourHintID)> ObtainInfo;
};

// A frame on panel (which gets a column layout when it has none) showing the tree below root,
// its late work tied to the form parentFormID. Pane frames keep no section width and leave
// undoing typed text to the designer's own history. The tour hints are set before the tree is
// built, so that its first widgets get theirs.
TControlFrame* CreatePropertyPaneFrame(QWidget* panel, TDeverirHandle root, uint32_t parentFormID,
                                       const TPaneTourHints& hints = {});

// The frame of a data source's property pane (its sampling and remarks) on panel. The core
// library makes the pane when the data source's design opens
// (chartsWorkspaceFormOpenDataSourceDesign); nil until then. Main thread.
TControlFrame* CreateDataSourcePropertiesFrame(QWidget* panel, TDeverirHandle dataSource, uint32_t parentFormID,
                                               const TPaneTourHints& hints = {});
