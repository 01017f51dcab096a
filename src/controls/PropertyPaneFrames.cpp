/*
 * Puts a control frame into a panel's layout, sets its options and has it show a node tree; the
 * data source variant looks up its root first and then takes the same path.
 */
#include "controls/PropertyPaneFrames.h"

#include "controls/ControlFrame.h"
#include "core/FormRoutines.h"
#include "model/CMChartsDataSource.h"

#include <QVBoxLayout>

TControlFrame* CreatePropertyPaneFrame(QWidget* panel, TDeverirHandle root, uint32_t parentFormID,
                                       const TPaneTourHints& hints)
{
  auto* frame = new TControlFrame(panel);
  // A QWidget holds one layout at a time, so an existing one is reused.
  QLayout* layout = panel->layout() ? panel->layout() : NewColumnLayout(panel);
  layout->addWidget(frame);
  frame->ParentFormID = parentFormID;
  frame->ApplySectionWidth = false;
  frame->StackNarrowCaptions = true;
  frame->EnableTextUndo = false;
  frame->HintPopoverManager = hints.Manager;
  frame->OnTourHintObtainInfo = hints.ObtainInfo;
  frame->prepareShow(root);
  return frame;
}

TControlFrame* CreateDataSourcePropertiesFrame(QWidget* panel, TDeverirHandle dataSource, uint32_t parentFormID,
                                               const TPaneTourHints& hints)
{
  TDeverirHandle root = 0;
  {
    // The inner block ends the reading before any frame is built; just the root handle outlives
    // it.
    TCMReading<TCMChartsDataSource> source(dataSource);
    root = source.PropertiesScrollBox();
  }
  return root ? CreatePropertyPaneFrame(panel, root, parentFormID, hints) : nullptr;
}
