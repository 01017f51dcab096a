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

class QCompleter;
class QModelIndex;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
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
// The editor's dynamic keyword list that carries the parameters (and chart fields).
inline constexpr int32_t ParameterCompletionListID = 100004;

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

// The parameters' identifiers sorted ignoring case, appended to target; unchanged with no list.
void ObtainParameterIdentifierList(TDeverirHandle hCMFormService, QStringList& target,
                                   bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter);
bool HasChartsParameters(TDeverirHandle hCMFormService, bool includeDataSourceRetrievalParameter,
                         bool includeClientAttributeParameter);

// The completion lists of a plain-text script editor (the editor library's memo is not part of
// this build): keyword lists by id, the names offered for the typed word (any keyword whose name
// contains the word, ignoring case, those that start with it first), and the insertion of a
// chosen keyword's insert string in place of the word.
class TParameterCompletionMemo : public QObject {
  Q_OBJECT
public:
  explicit TParameterCompletionMemo(QPlainTextEdit* editor);

  // Replaces the list of that id.
  void AddAutoCompleteKeywords(int32_t listID, const QList<TEEAutoCompleteKeyword>& keywords);
  // The names of the list become keywords of the lexer's keyword set.
  void SetAutoCompleteKeywordsBecomeLexerKeyword(int32_t listID, int32_t keywordSet);
  QList<TEEAutoCompleteKeyword> AutoCompleteKeywords(int32_t listID) const { return FLists.value(listID); }
  QStringList LexerKeywords(int32_t keywordSet) const { return FLexerKeywords.value(keywordSet); }

  QStringList Matches(const QString& word) const;
  // The word before the caret, and the completion pop-up for it (Ctrl+Space, or typing).
  QString WordAtCaret() const;
  void ShowCompletion();
  void InsertCompletion(const QString& name);
  void InsertText(const QString& text);
  QPlainTextEdit* Editor() const { return FEditor; }
  QCompleter* Completer() const { return FCompleter; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPlainTextEdit* FEditor;
  QCompleter* FCompleter;
  QStringListModel* FModel;
  QHash<int32_t, QList<TEEAutoCompleteKeyword>> FLists;
  QHash<int32_t, QStringList> FLexerKeywords;
};

// Worker threads. The tree is filled (and emptiedOut told whether it ended up empty) only when the
// core library gives a list; the editor's list 100004 is replaced likewise.
void SetupTreeForParameterInThread(TDeverirHandle hCMFormService, QTreeView* vtree, uint32_t FormID,
                                   bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter,
                                   std::function<void(bool empty)> emptiedOut);
void SetupAutoCompleteForParameterInThread(TDeverirHandle hCMFormService, TParameterCompletionMemo* eeMemo,
                                           uint32_t FormID, bool includeDataSourceRetrievalParameter,
                                           bool includeClientAttributeParameter, bool becomeLexer);

// The parameter row of a tree index; nothing for other rows.
std::optional<TChartsParameterVTItemNodeObject> ParameterNodeOf(const QModelIndex& index);
// The tree's message while it has no rows.
QString ParameterTreeEmptyText(const QTreeView* vtree);

// The tree of a filter frame: two-line rows, 60 pixels high, the parameter text filter.
void SetupParameterTreeFilterFrame(TVTFilterFrame* filterFrame);
// Double-click and drag of the frame's rows insert the parameter's identifier into the editor.
// Attaching a frame twice fails (false); detaching an unknown frame does nothing.
bool AttachParameterTreeEvents(TVTFilterFrame* VTFilter, TParameterCompletionMemo* EEMemo);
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
