// The wizard through which a charts workspace gains a data source, or a data source gains
// connections: a database connection (a new one made in the workspace in the embedded connection
// dialog, or saved ones linked), a file or ODBC source (not available until the import wizard
// exists), or connections that other data sources of the workspace already use.
//
// The workspace's form service does the work; the wizard gathers the choice and drives the
// calls on workers, its controls disabled while one runs. The connection dialog comes from the
// factory it is given (ConnectionEditorHost.h).
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"
#include "engine/CCConnType.h"
#include "engine/CCDeverirConventions.h"
#include "model/CMImport.h"
#include "model/NotificationHandlers.h"
#include "shell/ProjectBaseWarning.h"

#include <QPointer>

#include <set>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QStackedWidget;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TCheckableConnectionsModel;
class TConnectionEditor;
class TConnectionEditorFactory;
class TConnectionTreeModel;
class TImportWizardFrame;
class TNotificationBar;

class TChartsAddDataSourceConnectionForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsAddDataSourceConnectionForm)
public:
  enum TNodeType { ntServiceProvider = 0, ntServer = 1 };
  // The rows of the category list, in order.
  enum TCategory { ctDatabase = 0, ctImportFile = 1, ctUsedServers = 2 };

  TChartsAddDataSourceConnectionForm(TConnectionEditorFactory& editors, QWidget* owner = nullptr);
  ~TChartsAddDataSourceConnectionForm() override;

  // dataSource nil: a new data source; else connections are added to it, those in
  // checkedServers shown checked and disabled. linkProject: the project whose saved connections
  // may be linked (nil: none).
  void PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle workspace, TDeverirHandle dataSource,
                   TDeverirHandle server, const QList<TDeverirHandle>& checkedServers, TDeverirHandle linkProject);

  void ApplyTheme() override;

  // What tests and the window read.
  QLineEdit* edDataSourceName;
  QListWidget* vtType;
  QTreeWidget* vtServerTypes;
  QLineEdit* edServerTypesFilter;
  QListWidget* vtImportFile;
  QTreeWidget* vtUsedServers;
  QRadioButton* rbLinkServer;
  QRadioButton* rbNewServer;
  QTreeView* vtLinkServers;
  // The linking tree's right-click menu ("Refresh" synchronises the cloud of the row picked); the
  // tree of the local project has none.
  QMenu* PopupLinkServers;
  QAction* acLinkServersRefresh;
  bool HasLinkServersPopup() const { return FHasLinkServersPopup; }
  bool IsLinkServersAnimating() const;
  QPushButton* btBack;
  QPushButton* btNext;
  QPushButton* btOK;
  QPushButton* btCancel;
  QStackedWidget* plMain;
  QWidget* plClient;
  QWidget* plServers;
  QWidget* plImportServer;
  QWidget* plLinkServers;
  QWidget* plBottom;
  TNotificationBar* ProjectBaseBar() const { return FNotificationBar; }
  TCheckableConnectionsModel* LinkServersModel() const { return FLinkChecks; }
  TConnectionEditor* ConnectionForm() const { return FConnectionForm; }
  // The value shown beside an information caption (without ":"); empty when none is shown.
  QString InformationValue(const QString& caption) const;
  // The heading of the information panel shown (connection, project or cloud).
  QString VisibleInformationTitle() const;
  bool IsBusy() const { return FBusy > 0; }

  void SelectCategory(TCategory category);
  // Selects the connection-type row of the kind and provider; false when there is none.
  bool SelectServerType(TCCConnType type, int32_t provider);
  void Next();
  void OK();
  // Loads the settings of a saved connection into the connection the embedded dialog makes.
  void LoadSettingsFrom(TDeverirHandle reference);

  // The clouds' and projects' lists that arrive refresh the linking tree in place while it shows.
  void OnCloudObjectListFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                void* uiUserInfo);
  void OnProjectObjectListFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                  void* uiUserInfo);

signals:
  // A data source was made with the chosen connections, or they were added to it.
  void DataSourceAdded(TDeverirHandle dataSource);

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  struct TInfoPanel;

  void BuildLayout();
  void SetLocalization();
  void PrepareControls();
  void FillServerTypesTree();
  void FillUsedServersTree();
  void UpdateButtons();
  void UpdateTitle();
  void DisableControls();
  void EnableControls();
  void FocusDataSourceName();
  void ShowServersPage(bool show);
  void PrepareConnectionForm();
  // Editing a data source's own connection: the dialog edits it in place, and its OK makes the
  // data source read it on the saved settings. The connection is never dropped.
  // A database connection of the data source being edited; a file connection is imported again.
  bool IsEditingServer() const { return FServerHandle && FDataSourceHandle && !FEditingFileServer; }
  void ReadEditedFileServer();
  void ReadEditedServerKind();
  void ShowConnectionEditor(TDeverirHandle server, TCCConnType type, int32_t provider);
  void FillLinkServersTree(TCCConnType type, int32_t provider);
  // Reads the linkable connections of the kind and provider into the tree, keeping its rows.
  void ReadLinkServers(TCCConnType type, int32_t provider);
  bool IsLinkServersListShown() const;
  // The workspace belongs to a cloud project, whose cloud heads the linking tree.
  bool HasCloudBehindWorkspace() const;
  void RefreshLinkServersTree();
  // Synchronises the cloud of the row picked on a worker, its row turning meanwhile.
  void SyncCloudInLinkServersTree();
  void StartNodeLoadingAnimation(TDeverirHandle node);
  void StopNodeLoadingAnimation(TDeverirHandle node);
  void StopLinkServersAnimations();
  void LinkServersLoadingAnimationTick();
  void FillImportFileTree(const TStringItems& importTypes);
  void UpdateObjectInformation();
  void ClearObjectInformation();
  TInfoPanel& AddInfoPanel(const QString& title, const QStringList& captions);
  // Shows that panel alone with those values (the rest "--"), each row shown unless rowsShown
  // says otherwise.
  void ShowInfoPanel(TInfoPanel& panel, const QStringList& values, const QList<bool>& rowsShown = {});
  void CloseConnectionForm();
  void FinishImportServer();
  void AddImportedServer(TDeverirHandle server, std::function<void()> taken);
  void ConnectionFormCancelled();
  // Lets the user pick a saved connection of the kind whose settings the dialog then shows.
  void ImportFromDeverir();
  QList<TDeverirHandle> ObtainCheckedServers(bool leaveOutOld) const;
  void AddDataSourceWithLinkServer();
  void AddLinkServerToDataSource();
  // Runs work on a worker with the controls disabled; done runs on the main thread while the
  // wizard exists, with work's answer, orphaned (if any) once it is gone.
  void RunWorker(std::function<bool()> work, std::function<void(bool)> done,
                 std::function<void(bool)> orphaned = {});
  // On success the dialog closes with OK after telling which data source was made or extended.
  void FinishWithResult(bool succeeded, TDeverirHandle dataSource);
  QTreeWidgetItem* SelectedServerTypeItem() const;
  // A file imported through the import wizard in a session of the workspace, which then becomes
  // the new data source's connection, a further connection of the data source, or the new data
  // of the file connection imported again.
  TImportWizardFrame& ImportFrame();
  void StartFileImport();
  void PrepareForImportFile(TCMImportType type, const QString& path);
  void ShowImportFilePage(bool show);
  void FinishFileImport();
  void CloseFileImport();
  // Ends a session the workspace did not take, on a worker: a run it stops may take a moment.
  static void CancelImportSession(TDeverirHandle service, TDeverirHandle session);
  bool ImportHoldsClose();

  TConnectionEditorFactory& FEditors;
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FWorkspaceHandle = 0;
  TDeverirHandle FDataSourceHandle = 0;
  TDeverirHandle FServerHandle = 0; // the data source's connection being edited, if any
  TDeverirHandle FLinkProject = 0;
  // The prepared server the embedded dialog edits; dropped when the dialog closes unsaved.
  TDeverirHandle FImportServerHandle = 0;
  // The import wizard of a file source and the workspace's session it imports in (cancelled
  // unless the workspace took it).
  QPointer<TImportWizardFrame> FImportFrame;
  TDeverirHandle FImportFileSessionHandle = 0;
  bool FImportFileFinished = false;
  bool FImportFileRefused = false; // the workspace did not take the import last asked
  // The name of the data source's connection being edited; for a file connection imported again
  // its kind and its file too.
  QString FEditedServerName;
  bool FEditingFileServer = false;
  TCMImportType FEditedFileType = ImportTypeText;
  QString FEditedSourceFile;
  std::set<TDeverirHandle> FOldCheckedServersList;
  bool FIsLinkServerListEmpty = true;
  // The linkable tree shows every cloud (the workspace has no owner), not one project's list.
  bool FShowFullCloudConnectionsTree = false;
  bool FHasLinkServersPopup = false;
  QList<TDeverirHandle> FLinkServersLoadingAnimationNodes;
  QTimer* tiLinkServersLoadingAnimation;
  int FLinkServersLoadingTicks = 0;
  TProjectBaseWarning FProjectBaseWarning;
  TNotificationBar* FNotificationBar = nullptr;
  void ShowProjectBaseWarning();
  QPointer<TConnectionEditor> FConnectionForm;
  // The connection-type row (kind, provider) for which the dialog was made.
  TCCConnType FPreparedConnType = ccUnknown;
  int32_t FPreparedServiceProvider = -1;
  int FBusy = 0;

  QWidget* plTop;
  QLabel* laDataSourceName;
  QStackedWidget* plCategoryPages;
  QLabel* laSelectConnectionType;
  QLabel* laSelectFileFormat;
  QLabel* laSelectExistingConnections;
  QButtonGroup* FServerChoice;
  TConnectionTreeModel* FLinkTree;
  TCheckableConnectionsModel* FLinkChecks;
  QSortFilterProxyModel* FLinkFilter;
  QLineEdit* edLinkServersFilter;
  QWidget* plObjectInformation;
  std::vector<std::unique_ptr<TInfoPanel>> FInfoPanels;
  TInfoPanel* plConnectionInformation = nullptr;
  TInfoPanel* plProjectInformation = nullptr;
  TInfoPanel* plCloudInformation = nullptr;
};
