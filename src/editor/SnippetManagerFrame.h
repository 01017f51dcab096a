// The snippet panel beside a script editor: the snippets of one project for the editor's
// database type, narrowed by label and by a search text over names and remarks. A double click
// inserts a snippet into the host editor, a drag carries it into any editor, and the listed
// snippets are the host editor's completion keywords (list 100003). Its context menu creates,
// edits, duplicates and deletes snippets, refreshes the list and switches the two display
// options, and copies or moves a snippet into a project of a signed-in cloud account.
//
// The frame reaches its host only through the host editor it is given. The host calls
// ReloadSnippets whenever the project's snippet list has changed ("ProjectObjectListCached" for
// snippets); the frame never reloads by itself after a command.
//
// Threads: main thread; fetching and deleting run on workers that only call the core library.
#pragma once

#include "engine/CCConnType.h"

#include "DeverirAbi.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QSortFilterProxyModel;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class TCMContext;
class TCMProject;
class TCMSnippet;
class TCustomDropSource;
class TEEAutoCompleteMemo;
class TSnippetCloudCopies;

class TSnippetManagerFrame : public QWidget {
  Q_OBJECT
public:
  // The project box's item data: the project's handle (0 on a cloud's header), its nesting level.
  static constexpr int ProjectHandleRole = Qt::UserRole + 1;
  static constexpr int ProjectIndentRole = Qt::UserRole + 2;

  explicit TSnippetManagerFrame(QWidget* owner);
  ~TSnippetManagerFrame() override;

  uint32_t OwnerFormID() const { return FOwnerFormID; }
  void SetOwnerFormID(uint32_t value) { FOwnerFormID = value; }
  TEEAutoCompleteMemo* SnippetMemo() const { return FSnippetMemo; }
  void SetSnippetMemo(TEEAutoCompleteMemo* value) { FSnippetMemo = value; }
  TCCConnType ConnType() const { return FConnType; }
  // Stores the type and reloads.
  void SetConnType(TCCConnType value);
  TCMProject* GetProject() const { return FCMProject; }
  // A new project is fetched on a worker; the list follows at the next ReloadSnippets.
  void SetProject(TCMProject* project);
  bool ShowDiffConnTypeSnippets() const { return FShowDiffConnTypeSnippets; }
  bool ShowPresetSnippets() const { return FShowPresetSnippets; }
  TCMSnippet* SelectedSnippet() const { return FSelectedSnippet; }

  void PrepareShow();
  // Brings the rows in step with the project's snippet list; without a project nothing changes.
  void ReloadSnippets();
  void NewSnippetFromString(const QString& text);
  // A MongoDB or Redis frame takes only its own type; any other frame takes "General" snippets
  // and its own type.
  bool MatchesConnType(TCCConnType snippetConnType) const;
  void ApplySnippetFilter();
  void UpdateSnippetKeywords();
  // The labels the designer offers: every label of the project's snippets, once, sorted
  // ignoring case.
  QStringList ObtainSnippetLabels();
  // Opens the designer for a new (nil), existing or duplicated snippet, modally.
  void DesignSnippet(TDeverirHandle objectHandle, bool isDuplicate);
  // The snippets of the visible rows, in their order.
  QList<TCMSnippet*> VisibleSnippets() const;
  // The snippet of a row of the view; nil for none.
  TCMSnippet* SnippetAt(const QModelIndex& index) const;
  // Shows exactly the menu entries that fit the row under the mouse (nil: empty space).
  void PreparePopup(TCMSnippet* popupSnippet);
  // The drag a row starts: nil with the host editor disabled or no row selected.
  TCustomDropSource* PrepareDrag();
  // Inserts the snippet at the host editor's caret (a double click); nothing while the host
  // editor is disabled.
  void InsertIntoHost(TCMSnippet* snippet);

  // The project chosen in the project box is listed from its next reload.
  void cbProjectsChange(int index);
  void miResolveConflictClick();
  void miDeleteSnippetClick();
  void miRefreshClick();
  void miShowPresetSnippetClick();
  void miShowDiffConnTypeSnippetClick();

  QComboBox* cbProjects = nullptr;
  QComboBox* cbLabels = nullptr;
  QToolButton* btNewSnippet = nullptr;
  QTreeView* vtSnippets = nullptr;
  QLineEdit* beTextFilter = nullptr;
  QMenu* PopupSnippet = nullptr;
  QAction* miResolveConflict = nullptr;
  QAction* miResolveConflictSeparator = nullptr;
  QAction* miDesignSnippet = nullptr;
  QAction* miNewSnippet = nullptr;
  QAction* miDeleteSnippet = nullptr;
  QAction* miDuplicateSnippet = nullptr;
  QAction* miCopySnippetTo = nullptr;
  QAction* miMoveSnippetTo = nullptr;
  QMenu* FCopyToMenu = nullptr;
  QMenu* FMoveToMenu = nullptr;
  TSnippetCloudCopies* CloudCopies() const { return FCloudCopies; }
  QAction* N1 = nullptr;
  QAction* miShowDiffConnTypeSnippet = nullptr;
  QAction* miShowPresetSnippet = nullptr;
  QAction* N2 = nullptr;
  QAction* miRefresh = nullptr;

protected:
  // Escape in the search box empties it.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class TRowFilter;
  class TRowDelegate;
  friend class TRowFilter;

  void BuildControls();
  void BuildPopupMenu();
  // The local project under "Workspace Connections", then each signed-in cloud's header with its
  // projects one level in; the listed project chosen.
  void FillProjects();
  bool RowVisible(TDeverirHandle handle) const;
  bool RowLessThan(TDeverirHandle left, TDeverirHandle right) const;
  void WriteHiddenOption(const QString& name, bool hidden);
  // The designer, shown modally; a new snippet's code is preset from code when given.
  void OpenDesigner(TDeverirHandle objectHandle, bool isDuplicate, const QString* code);

  // The program's context, whose cloud accounts the copies go to.
  TCMContext* Context() const;

  uint32_t FOwnerFormID = 0;
  TCMProject* FCMProject = nullptr;
  TSnippetCloudCopies* FCloudCopies = nullptr;
  TEEAutoCompleteMemo* FSnippetMemo = nullptr;
  TCMSnippet* FSelectedSnippet = nullptr;
  TCMSnippet* FPopupSnippet = nullptr;
  TCCConnType FConnType = ccUnknown;
  bool FShowDiffConnTypeSnippets = false;
  bool FShowPresetSnippets = true;
  std::unique_ptr<TCustomDropSource> FDropSource;
  QStandardItemModel* FRows = nullptr;
  TRowFilter* FFilter = nullptr;
};
