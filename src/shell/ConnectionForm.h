// The connection settings dialog of every database kind. It edits the dirty copy that the kind's
// form service keeps of a connection: the controls show the copy, are written back into it
// before OK, Test Connection and URI export, and OK saves it through the form service (a new
// or duplicated connection is added to its project, an edited one replaced). Test Connection
// connects for real with what is typed and shows the way the connection took in the status
// strip and the notification bar.
//
// The pages and rows follow the kind and its service provider (ConnectionFormRules.h). Passwords
// are never read back into an edit: a stored one shows as a mask, and a masked edit that the
// user did not touch keeps the stored password at OK.
//
// Preparation, saving and testing run on workers; while one runs the dialog's controls are
// disabled and the dialog cannot be closed. Every step that comes back checks the form's id.
// Main thread only.
#pragma once

#include "forms/WindowBaseForm.h"
#include "model/NotificationHandlers.h"
#include "engine/CCDeverirConventions.h"
#include "shell/ConnectionFormDatabases.h"
#include "shell/ConnectionFormMembers.h"
#include "shell/ConnectionFormProfiles.h"
#include "shell/ConnectionFormRules.h"
#include "shell/ConnectionFormSentinelList.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class TVTFilterFrame;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCMHTTPTunnel;
class TCMSSHTunnel;
class TCMSSL;
class TCMServer;
class TCMServerSettings;
class TConnStatusStrip;
class TConnectionAddToBox;
class TConnectionMemoPanel;
class TConnectionURIPanel;
class TNotificationBar;

class TConnectionForm : public TWindowBaseForm,
                        public TNotificationTarget,
                        private TConnectionFormProfilesHost,
                        private TConnectionFormDatabasesHost,
                        private TConnectionFormSentinelListHost {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TConnectionForm)
public:
  using TFormEvent = std::function<void(TConnectionForm&)>;
  // Asked on the saving worker before the save; false keeps the dialog open unsaved.
  using TCanSaveEvent = std::function<bool(TConnectionForm&, TDeverirHandle dirtyServer)>;

  explicit TConnectionForm(QWidget* owner = nullptr);
  ~TConnectionForm() override;

  // Prepares the dialog for the kind and provider: a new connection under parentHandle when
  // objectHandle is nil, else the connection objectHandle edited or, with isDuplicate, copied.
  // Returns at once; Prepared() is emitted when the controls show the copy.
  void PrepareShowLibCC(TCCConnType connType, int32_t serviceProvider, TDeverirHandle objectHandle,
                        TDeverirHandle parentHandle, bool isDuplicate);
  // Another provider of the same kind: the pages are laid out again and the General page shown.
  void UpdateServiceProvider(int32_t serviceProvider);

  TConnectionFormMode Mode() const { return FMode; }
  TCCConnType ConnType() const { return FConnType; }
  int32_t ServiceProvider() const { return FServiceProvider; }
  QString ServerName() const { return FServerName; }
  TDeverirHandle ServerHandle() const { return FServerHandle; }
  TDeverirHandle GetDirtyServerHandle() const;
  // The connection the last successful OK saved; nil before.
  TDeverirHandle SavedServerHandle() const { return FSavedServerHandle; }
  // Preparing, saving or testing.
  bool IsBusy() const { return FBusy; }
  QString Caption() const;

  // A URI imported into the settings when the preparation ends: one of the program's own
  // ("deverir://") when URIIsDeverir, else one of the database's own form.
  QString URI;
  bool URIIsDeverir = true;
  // The profile pane may be shown (for an edited or copied connection); set before preparing.
  bool SupportProfile = false;
  TFormEvent AfterOKEvent, AfterCancelEvent, AfterPrepareEvent;
  TCanSaveEvent CanSaveEvent;
  // The host's Back and Import Settings buttons, shown exactly while an event is set.
  void SetBackEvent(TFormEvent event);
  void SetLoadSettingsEvent(TFormEvent event);

  // The pages shown now, in order.
  QList<TConnFormPage> VisiblePages() const;
  void ShowPage(TConnFormPage page);
  QTabWidget* PageControl() const { return FPageControl; }
  TConnStatusStrip* StatusStrip() const { return FStatusStrip; }
  TNotificationBar* NotificationBar() const { return FNotificationBar; }

  void btOKClick();
  void btTestConnectionClick();
  // MongoDB's Discover: the members the listed hosts lead to, asked on a worker with the settings
  // as typed, listed with their states; MembersDiscovered reports the end.
  void btDiscoverClick();
  // Cancel: refused while a save or a test runs; the host's cancel event runs first.
  void reject() override;
  // The settings as the program's URI and as the database's own, after the controls were
  // written into them; never with a password.
  QString ExportDeverirURI();
  QString ExportDatabaseURI();
  // Reads a URI into the settings and the controls; false, changing nothing, when it is not one
  // of the kind.
  bool ImportURI(const QString& uri, bool isDeverir);
  // "URI...": the shown settings as URIs in the panel over the dialog; the rest of the dialog
  // waits until the panel applies an edited URI or is cancelled.
  void btURIClick();
  TConnectionURIPanel* URIPanel() const { return FURIPanel; }
  // The panel that edits the connection parameters (or else the initial queries) in full.
  TConnectionMemoPanel* MemoPanel(bool parameters) const;
  void OpenMemoPanel(QPlainTextEdit* memo);
  // Adds a database to the custom list at its sorted place, in the given state; false for an
  // empty name or one the list holds already in any case.
  bool AddCustomDatabase(const QString& name, TCustomDbState state = TCustomDbState::Listed)
  {
    return FDatabases->AddCustomDatabase(name, state);
  }
  // The custom database list: a row per name with the boxes "in the list" and "Auto Open".
  QTreeWidget* CustomDatabaseList() const { return FDatabases->CustomList(); }
  static TCustomDbState CustomDatabaseState(const QTreeWidgetItem* item)
  {
    return TConnectionFormDatabases::CustomDatabaseState(item);
  }
  // "Select All" puts every known name in the list (auto-open kept), "Unselect All" takes all out.
  void SelectAllCustomDatabases(bool select) { FDatabases->SelectAll(select); }
  // The member list: a new row "localhost" with the port edit's port, its host cell in edit.
  void AddMemberRow() { FMembers->AddRow(); }
  QTableWidget* MemberList() const { return FMembers->List(); }
  // Opens the member list's editor where a key typed into it led: a cell, or a new member row.
  void OpenMemberEditor(const TMemberEditorMove& move) { FMembers->OpenEditor(move); }
  // "Use custom database list" turned on: the server's databases are read on a worker with what
  // is typed and join the list; DatabaseListFetched reports the end. A failed read adds nothing,
  // leaves the custom list off and shows the reason (TConnectionFormDatabases).
  void UpdateCustomDatabase() { FDatabases->FetchServerDatabases(); }

  // Profiles (TConnectionFormProfiles): the settings shown now, the active ones, a new profile
  // copied from the main settings or from the one shown, rename, delete and make active.
  TDeverirHandle ShownSettings() const override;
  TDeverirHandle ActiveSettings() const { return FProfiles->ActiveSettings(); }
  void ShowProfile(TDeverirHandle settings) { FProfiles->ShowProfile(settings); }
  TDeverirHandle NewProfile(bool duplicateShown) { return FProfiles->NewProfile(duplicateShown); }
  bool RenameProfile(TDeverirHandle settings, const QString& name) { return FProfiles->RenameProfile(settings, name); }
  void DeleteProfile(TDeverirHandle settings) { FProfiles->DeleteProfile(settings); }
  void SetActiveProfile(TDeverirHandle settings) { FProfiles->SetActiveProfile(settings); }
  // The profiles' rows, and the filterable tree that shows them.
  QStandardItemModel* ProfileRows() const { return FProfiles->Rows(); }
  TVTFilterFrame* ProfileTree() const { return FProfiles->Tree(); }
  QString ProfileNameLabel() const { return FProfiles->NameLabelText(); }

  // Redis sentinels: the further sentinels of the group read from the main sentinel on a worker
  // (SentinelsRefreshed reports the end), and the group picker, whose choice becomes the group
  // name.
  void btRefreshSentinelsClick();
  void btSentinelMasterNameClick();

  void OnCCConnFormTestConnectionMessageChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnCCConnFormTestConnectionFailed(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  // The plan of the cloud a copy is being sent to had no room for it: the box offers its upgrade
  // page, and the save's own failure is not told a second time.
  void OnDeverirCloudSaveFileQuotaExceeded(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*);
  // The save of this dialog's cloud connection met a newer version on the service: when the save
  // ends, the conflict box asks which to keep, and the dialog then closes as saved.
  void OnDeverirCloudSaveFileConflict(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*);

signals:
  void Prepared();
  void SaveFinished(bool saved);
  void TestFinished(int status);
  void MembersDiscovered();
  void DatabaseListFetched(bool read);
  void SentinelsRefreshed(int count);

protected:
  void RefreshCaption() override;
  void SetupControls() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  struct TPage {
    TConnFormPage Kind;
    QWidget* Widget = nullptr;
  };

  static QWidget* FormPage(QFormLayout*& form);
  QPlainTextEdit* AddMemoRow(QFormLayout* form, const QString& name, const QString& caption, int height);
  void CloseMemoPanel(TConnectionMemoPanel* panel, bool keep);
  void CreatePages();
  QWidget* CreateGeneralPage();
  QWidget* CreateAdvancedPage();
  QWidget* CreateSslPage();
  QWidget* CreateSshPage();
  QWidget* CreateHttpPage();
  QWidget* CreateSentinelSslPage();
  void ConnectSentinelRows(QToolButton* masterPicker);
  void ckSentinelSSLClick();
  void UpdateSentinelSslRows();
  void LoadSentinelSsl();
  void SaveSentinelSsl();
  void SentinelAddressChanged();
  bool SentinelsCanBeAsked() const override;
  QString SentinelsGroupName() const override;
  TDeverirHandle SaveSentinelsSettings() override;
  TDeverirHandle SentinelsShownSettings() const override { return ShownSettings(); }
  TDeverirHandle SentinelsFormService() const override { return FCSFormHandle; }
  uint32_t SentinelsFormID() const override { return FormID(); }
  void SentinelsReadStarted() override;
  void SentinelsReadEnded() override { EndWork(); }
  void ClearSettingsSentinels() override;
  QWidget* CreateRemarksPage();
  QWidget* CreateCompatibilityPage();
  void CreateClientDriverRows(QFormLayout* form);
  void LayoutCompatibilityRows();
  void ShowCompatibilityPage();
  void LoadCompatibility();
  void SaveCompatibility();
  QWidget* CreateBottomBar();
  QLineEdit* AddEdit(QFormLayout* form, const QString& name, const QString& caption);
  QLineEdit* AddPasswordEdit(QFormLayout* form, const QString& name, const QString& caption);
  QCheckBox* AddCheck(QFormLayout* form, const QString& name, const QString& caption);
  std::pair<QLineEdit*, QToolButton*> AddBrowseEdit(QFormLayout* form, const QString& name, const QString& caption);
  QLineEdit* AddFileEdit(QFormLayout* form, const QString& name, const QString& caption);
  QLineEdit* AddFolderEdit(QFormLayout* form, const QString& name, const QString& caption);
  void SetRowShown(QWidget* field, bool shown);
  // Enables a row's field (with its buttons) and its label.
  void SetRowEnabled(QWidget* field, bool enabled);
  void ShowPages();
  void LayoutGeneralRows();
  // The "Add To" row: shown for a new or duplicated connection while a cloud account is signed in.
  void CreateAddToRows(QFormLayout* form);
  void PrepareAddTo();
  void UpdateSavePasswordRemark();
  // Sends the settings to the chosen cloud project instead of saving them here.
  void SaveToCloudProject();
  void ResolveSaveConflict(TDeverirHandle object);
  void CreateKindChoiceRows(QFormLayout* form);
  void CreateConfigMethodRow(QFormLayout* form);
  void CreateMemberListRows(QFormLayout* form);
  void CreateKindLogInRows(QFormLayout* form);
  void SetRowCaption(QWidget* field, const QString& caption);
  void LayoutKindLogInRows(const TConnFormGeneralRows& rows);
  void LoadServiceChoices();
  void SaveServiceChoices();
  QComboBox* AddChoice(QFormLayout* form, const QString& name, const QString& caption);
  TConnFormChoices GeneralChoices() const;
  QList<QComboBox*> ChoiceListCombos(int32_t key) const;
  void FillChoiceLists(const QList<std::pair<int32_t, TStringItems>>& lists);
  void FillODBCDataSources();
  // The Advanced page's timeout rows beyond ping and connection: box, edit and their settings.
  void ApplySocketChoice();
  struct TTimeoutBinding;
  std::vector<TTimeoutBinding> TimeoutBindings() const;
  void CreateEncodingRows(QFormLayout* form);
  void CreateCipherRows(QFormLayout* form);
  QComboBox* CharacterSetChoice() const;
  void LayoutEncodingRows();
  void LayoutCipherRows();
  void LayoutEncryptionRows();
  void LoadAdvancedChoices();
  void SaveAdvancedChoices();
  void LoadKindChoices();
  void SaveKindChoices();
  void LayoutSqliteFileMode();
  void UpdateSshAuthRows();
  void cbSshAuthenMethodChange();
  void UpdateTunnelControls();
  // The HTTP tunnel carries the connection alone: on, it turns SSL and SSH off.
  void HttpTunnelTurnedOn();
  void UpdateSshRows();
  void UpdateHttpRows();
  // The user name and password rows: off under the system's own log-in, the password typed only
  // while it is to be saved.
  void UpdateLogInRows();
  // A password row's "Save password" box: unticking it empties the password, which is then asked
  // for when it is needed; layout enables the row again.
  void ConnectSaveBox(QCheckBox* box, QLineEdit* password, void (TConnectionForm::*layout)());
  bool IsRowShown(QWidget* field) const;
  void UpdateSslRows();

  TCMServer* ProfilesServer() const override { return FCMServer.get(); }
  TDeverirHandle ProfilesFormService() const override { return FCSFormHandle; }
  bool ProfilesBelongToCloud() const override;
  void UpdateLoadSettingsButton();
  void BindSettings(TDeverirHandle settings) override;
  void CreateWrappers();
  void BindDirtyObjects(TDeverirHandle dirtyServer);
  void PrepareCompleted(uint32_t formID, const QList<std::pair<int32_t, TStringItems>>& lists);
  void LoadControlsFromSettings() override;
  void SaveControlsToSettings() override;
  void LoadSubObjects();
  void SaveSubObjects();
  TCMServerSettings* DatabasesSettings() const override { return FCMServerSettings.get(); }
  TCMServer* DatabasesServer() const override { return FCMServer.get(); }
  TDeverirHandle DatabasesFormService() const override { return FCSFormHandle; }
  uint32_t DatabasesFormID() const override { return FormID(); }
  bool DatabasesBusy() const override { return FBusy; }
  void URIApplyClick();
  void CloseURIPanel();
  void SetConnPanelEnabled(bool enabled);
  bool ImportURIInto(TDeverirHandle settings, const QString& uri, bool isDeverir);
  void ShowMask(QLineEdit* edit, bool mask);
  bool IsMasked(QLineEdit* edit) const { return FMaskedEdits.contains(edit); }
  void ClearMask(QLineEdit* edit);
  QString ValidateInputs() const;

  void BeginWork(const QString& statusCap);
  void EndWork();
  void ResetConnStatus();
  void UpdateConnStatus(int status);
  void ShowTestingBar(const QString& message, const QString& link);
  void ShowTestSucceededBar();
  void SetNoticeLink(const QString& link);
  void ShowTestFailedBar(const QString& message, const QString& link);
  void PlaceNotificationBar();
  void CancelTestConnection();
  static void ConnFormDirtyObjectChange(TDeverirHandle service, TDeverirHandle newHandle);

  TConnectionFormMode FMode = cfNewConnection;
  TCCConnType FConnType = ccUnknown;
  int32_t FServiceProvider = 0;
  QString FServerName;
  TDeverirHandle FServerHandle = 0;
  TDeverirHandle FSavedServerHandle = 0;
  bool FBusy = false;
  bool FIsReseted = false;
  // The cloud a copy is being sent to, and whether its quota notice came for that save (set on the
  // notice's thread).
  std::atomic<TDeverirHandle> FSavingToCloud = 0;
  std::atomic<bool> FQuotaNoticed = false;
  // The connection this dialog is saving, and the one whose save met a conflict (set on the
  // notice's thread, taken when the save ends).
  std::atomic<TDeverirHandle> FSavingObject = 0;
  std::atomic<TDeverirHandle> FSaveConflict = 0;
  std::unique_ptr<TCMServer> FCMServer;
  std::unique_ptr<TCMServerSettings> FCMServerSettings;
  std::unique_ptr<TCMSSL> FCMSSL, FCMSentinelSSL;
  std::unique_ptr<TCMSSHTunnel> FCMSSHTunnel;
  std::unique_ptr<TCMHTTPTunnel> FCMHTTPTunnel;
  QSet<QLineEdit*> FMaskedEdits;
  TFormEvent FBackEvent, FLoadSettingsEvent;

  QTabWidget* FPageControl = nullptr;
  QList<TPage> FPages;
  TConnStatusStrip* FStatusStrip = nullptr;
  TConnectionURIPanel* FURIPanel = nullptr;
  TConnectionMemoPanel *FConnectionParametersMemoPanel = nullptr, *FInitialQueriesMemoPanel = nullptr;
  TNotificationBar* FNotificationBar = nullptr;
  QHash<QWidget*, QFormLayout*> FRowLayouts;
  QPushButton *btTestConnection = nullptr, *btURI = nullptr, *btOK = nullptr, *btCancel = nullptr, *btBack = nullptr,
              *btLoadSettings = nullptr;
  QMenu* PopupLoadSettings = nullptr; // the import button's drop-down menu
  QLineEdit *edConnectionName = nullptr, *edHost = nullptr, *edPort = nullptr, *edInitialDatabase = nullptr,
            *edServiceName = nullptr, *edDatabaseFileName = nullptr, *edUserName = nullptr, *edPassword = nullptr;
  QLabel* laHost = nullptr;
  TConnectionAddToBox* cbAddTo = nullptr;
  QLabel* laSavePasswordRemark = nullptr;
  QToolButton* btListMSSQLServer = nullptr;
  QRadioButton *rbServiceName = nullptr, *rbSID = nullptr, *rbExisting = nullptr, *rbSQLite3 = nullptr,
               *rbSQLite2 = nullptr;
  QWidget* PanelSQLite = nullptr;
  QWidget* PanelServiceName = nullptr;
  QComboBox* cbODBCDataSources = nullptr;
  QComboBox *cbConnTypeOra = nullptr, *cbTNS = nullptr, *cbConnType_PGSQL = nullptr,
            *cbHostTypePreference_PGSQL = nullptr, *cbAuthentication = nullptr;
  QCheckBox* ckSavePassword = nullptr;
  // MongoDB.
  QComboBox *cbConnMethod_MONGODB = nullptr, *cbReadPreference_MONGODB = nullptr, *cbAuthentication_MONGODB = nullptr;
  QCheckBox* ckSRV_MONGODB = nullptr;
  QLineEdit *edReplicaSet_MONGODB = nullptr, *edAuthSource_MONGODB = nullptr, *edKerberosServiceName = nullptr,
            *edKerberosPrincipal = nullptr, *edX509SubjectName = nullptr;
  // Redis.
  QComboBox *cbConnType_REDIS = nullptr, *cbConnRole_REDIS = nullptr, *cbAuthentication_REDIS = nullptr,
            *cbSentinelAuthentication = nullptr;
  QLineEdit *edSentinelHost = nullptr, *edSentinelPort = nullptr, *edSentinelUserName = nullptr,
            *edSentinelPassword = nullptr, *edSentinelMasterName = nullptr;
  QCheckBox* ckSentinelSavePassword = nullptr;
  // Snowflake and Dameng.
  QComboBox *cbConfigMethod = nullptr, *cbRole_SNOWFLAKE = nullptr;
  QLineEdit *edWarehouse_SNOWFLAKE = nullptr, *edNativeSSOUrl_SNOWFLAKE = nullptr;
  QCheckBox* ckUseMFAPasscode = nullptr;
  // Advanced.
  QCheckBox *ckAutoConnect = nullptr, *ckUsePingInterval = nullptr, *ckUseConnectionTimeout = nullptr,
            *ckCompression = nullptr, *ckSessionLimit = nullptr, *ckSQLiteEncrypted = nullptr,
            *ckEncryptedSavePassword = nullptr, *ckUseReadTimeout = nullptr, *ckUseWriteTimeout = nullptr,
            *ckUseExecutionTimeout = nullptr, *ckUseServerSelectionTimeout = nullptr, *ckUseSocketTimeout = nullptr,
            *ckTrustServerCertificate = nullptr, *ckUseEncryption = nullptr, *ckOSAuthentication = nullptr,
            *ckSocket = nullptr, *ckRetryReads = nullptr, *ckRetryWrites = nullptr;
  QComboBox* cbRole = nullptr;
  QLineEdit *edReadTimeout = nullptr, *edWriteTimeout = nullptr, *edExecutionTimeout = nullptr,
            *edServerSelectionTimeout = nullptr, *edSocketTimeout = nullptr, *edSocket = nullptr;
  QLineEdit *edPingInterval = nullptr, *edConnectionTimeout = nullptr, *edSessionLimit = nullptr,
            *edEncryptedPassword = nullptr, *edEncryptedPasswordConfirm = nullptr, *edSettingSavePath = nullptr;
  QPlainTextEdit *edInitialQueries = nullptr, *edConnectionParameters = nullptr;
  QComboBox *cbClientCharacterSet = nullptr, *cbClientDriverEncoding = nullptr, *cbOracleCharsetID = nullptr,
            *cbEncoding = nullptr, *cbSQLiteCipherName = nullptr;
  QLineEdit* edSQLiteCipherLegacyPageSize = nullptr;
  QComboBox *cbClientDriverVersion = nullptr, *cbNativeClientDriver = nullptr;
  QPushButton* btCompatibility = nullptr;
  // Compatibility.
  bool FCompatibilityShown = false;
  QCheckBox *ckCompatibilityMode = nullptr, *ckOverrideLowerCaseTableNames = nullptr, *ckOverrideSQLMode = nullptr,
            *ckOverrideIsSupportNDB = nullptr, *ckOverrideDatabaseListingMethod = nullptr,
            *ckOverrideViewListingMethod = nullptr, *ckOverrideServerVersion = nullptr;
  QComboBox *cbLowerCaseTableNames = nullptr, *cbIsSupportNDB = nullptr, *cbDatabaseListingMethod = nullptr,
            *cbViewListingMethod = nullptr;
  QLineEdit *edSQLMode = nullptr, *edServerVersion = nullptr;
  QLabel* laOverrideLowerCaseTableNamesDesc = nullptr;
  // SSL.
  QCheckBox *ckSSL = nullptr, *ckSSLAuthen = nullptr, *ckVerifyCACert = nullptr;
  QCheckBox *ckWeakCertValidation = nullptr, *ckAllowInvalidHostNames = nullptr, *ckSaveClientKeyPassword = nullptr;
  QComboBox* cbPGSSLMode = nullptr;
  QLineEdit *edClientKey = nullptr, *edClientCert = nullptr, *edCACert = nullptr, *edRootCertificate = nullptr,
            *edPGSSLCRL = nullptr, *edCipher = nullptr, *edClientKeyPassword = nullptr,
            *edServerNameIndication = nullptr;
  // SSH.
  QCheckBox *ckSSH = nullptr, *ckSshSavePassword = nullptr, *ckSshSavePassphrase = nullptr;
  QLineEdit *edSshHost = nullptr, *edSshPort = nullptr, *edSshUsername = nullptr, *edSshPassword = nullptr,
            *edSshPrivateKey = nullptr, *edSshPassphrase = nullptr;
  QComboBox* cbSshAuthenMethod = nullptr;
  // HTTP.
  QCheckBox *ckHTTP = nullptr, *ckEncodeBase64 = nullptr, *ckPasswordAuth = nullptr, *ckSaveAuthenPass = nullptr,
            *ckCertAuth = nullptr, *ckHTTPProxy = nullptr;
  QCheckBox* ckSaveProxyPass = nullptr;
  QLineEdit *edHttpURL = nullptr, *edAuthenUsername = nullptr, *edAuthenPassword = nullptr, *edHTTPClientKey = nullptr,
            *edHTTPClientCert = nullptr, *edHTTPCACert = nullptr, *edHTTPPassphrase = nullptr, *edProxyHost = nullptr,
            *edProxyPort = nullptr, *edProxyUsername = nullptr, *edProxyPassword = nullptr;
  // Redis sentinels.
  QCheckBox* ckSentinelSSL = nullptr;
  QLineEdit *edSentinelClientKey = nullptr, *edSentinelClientCert = nullptr, *edSentinelCACert = nullptr,
            *edSentinelServerNameIndication = nullptr;
  QCheckBox* ckSentinelVerifyCACert = nullptr;
  // Remarks.
  QPlainTextEdit* FRemarksMemo = nullptr;
  TConnectionFormProfiles* FProfiles = nullptr;
  TConnectionFormDatabases* FDatabases = nullptr;
  TConnectionFormSentinelList* FSentinelList = nullptr;
  TConnectionFormMembers* FMembers = nullptr;
};
