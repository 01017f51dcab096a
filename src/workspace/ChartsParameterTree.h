// The workspace parameters beside the editors that refer to them (the query and pipeline
// editors, the custom field editors): a parameter list in a filter frame (two-line rows of name,
// current value and remarks; double-click or drag inserts the parameter's identifier), its empty
// state with a "New Parameter" button, and the editor's completion list that offers the
// parameters (and in the custom field editors the chart fields) by name.
//
// Threads: the Setup...InThread routines run on a worker: they ask the core library and build the
// rows or keywords there, then wait while the main thread installs them, which it does only when
// the form of the id still lives. Everything else runs on the main thread.
#pragma once

#include "editor/EEAutoCompleteMemo.h"
#include "editor/EEMemo.h"
#include "engine/CMChartsTypes.h"
#include "widgets/ChartsParameterRoutines.h"

#include "DeverirAbi.h"

#include <QByteArray>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QModelIndex;
class QLabel;
class QPushButton;
class QTreeView;
class TBaseForm;
class TVTFilterFrame;

// One parameter row.
struct TChartsParameterVTItemNodeObject {
  QString Name;
  int ImageIndex = 58; // "OV_32_Parameters"
  QString CurrentValue;
  QString Remarks;
  // The identifier an editor receives.
  QString DragValue;
};

inline constexpr int32_t EEWordTypeText = 21;
inline constexpr int32_t EEWordTypeNumber = 22;
inline constexpr int32_t EEWordTypeDateTime = 23;

// The word type of a field type: numbers (the numeric types, Bit and the interval types), dates
// and times, and text for everything else (also the default and Json types).
int32_t WordTypeOfFieldType(TCMChartsFieldType fieldType);

void FillParameterTreeNodeObjects(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& parameters,
                                  QList<TChartsParameterVTItemNodeObject>& nodes);
void BuildParameterAutoCompleteKeywords(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& parameters,
                                        QList<TEEAutoCompleteKeyword>& keywords);
void BuildChartFieldAutoCompleteKeywords(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                         const QList<TDeverirHandle>& fields, QList<TEEAutoCompleteKeyword>& keywords);
// Appends a copy of every source keyword, in order, to the target.
void MergeAutoCompleteKeywords(const QList<TEEAutoCompleteKeyword>& source, QList<TEEAutoCompleteKeyword>& target);


// Worker threads. The tree is filled (and emptiedOut told whether it ended up empty) only when the
// core library gives a list; the editor's parameter list (EEParameterList) is replaced likewise,
// its names highlighted as keywords when becomeLexer is set.
void SetupTreeForParameterInThread(TDeverirHandle hCMFormService, QTreeView* vtree, uint32_t FormID,
                                   bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter,
                                   std::function<void(bool empty)> emptiedOut);
void SetupAutoCompleteForParameterInThread(TDeverirHandle hCMFormService, TEEAutoCompleteMemo* eeMemo, uint32_t FormID,
                                           bool includeDataSourceRetrievalParameter,
                                           bool includeClientAttributeParameter, bool becomeLexer);

// The parameter row of a tree index; nothing for other rows.
std::optional<TChartsParameterVTItemNodeObject> ParameterNodeOf(const QModelIndex& index);
// The tree's message while it has no rows.
QString ParameterTreeEmptyText(const QTreeView* vtree);

// The tree of a filter frame: two-line rows, 60 pixels high, the parameter text filter.
void SetupParameterTreeFilterFrame(TVTFilterFrame* filterFrame);
// Double-click and drag of the frame's rows insert the parameter's identifier at the editor's caret.
// Attaching a frame twice fails (false); detaching an unknown frame does nothing.
bool AttachParameterTreeEvents(TVTFilterFrame* VTFilter, TEEAutoCompleteMemo* EEMemo);
void DetachParameterTreeEvents(TVTFilterFrame* VTFilter);

// The empty state of a parameter list.
class TChartsParameterEmptyPanel : public QFrame {
  Q_OBJECT
public:
  TChartsParameterEmptyPanel(QWidget* owner, TBaseForm* form, TDeverirHandle CSWorkspaceDesignFormHandle);

  QLabel* FParameterLabel;
  QLabel* FParameterMsgLabel;
  QPushButton* FNewParameterButton;

private:
  void NewParameterClick();

  TBaseForm* FParentForm;
  TDeverirHandle FCSWorkspaceDesignFormHandle;
};

TChartsParameterEmptyPanel* CreateParameterEmptyPanel(TBaseForm* form, QWidget* owner,
                                                      TDeverirHandle CSWorkspaceDesignFormHandle);
