// The Options dialog: a category tree on the left (General, File Locations, Connectivity,
// Environment, Logging, Advanced), the page of the selected category on the right, OK and Cancel
// below and Restore Defaults on most pages.
//
// The dialog edits a copy of the running options (TOptionEdits). OK reads every page into a new
// copy and checks it before anything changes; then it stores the copy in the settings, all or
// nothing, and only once that succeeded makes it the running options and pushes them into the
// core library. A failed store shows an error and keeps the dialog open. Options that no page of
// this program shows (the editor, records, format and AI pages) are built all the same and
// read back as they were loaded. The AI page's checks of its configurations stop OK only where
// the page is in the tree: a user could not correct what a page out of sight names. A new theme
// takes effect at the next start.
#pragma once

#include "forms/BaseForm.h"
#include "shell/OptionPage.h"
#include "shell/OptionsStore.h"

#include <map>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TConnectivityDiagnosis;
class TImage;
class TOptionAIAssistantPage;
class TOptionHiddenPages;
struct TConnectivityTestSettings;

class TOptionForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TOptionForm(QWidget* owner = nullptr);

  // Shows the page when the tree holds it; otherwise the page shown so far stays.
  void SetNode(TOptionPage page);
  // Shows any page, one kept out of the tree too, without touching the tree.
  void ShowPage(TOptionPage page);
  TOptionPage CurrentPage() const { return FCurrentPage; }
  TConnectivityDiagnosis* ConnectivityDiagnosis() const { return FDiagnosis; }
  TOptionAIAssistantPage* AIAssistantPage() const { return FAIPage; }
  // The page of that code, shown in the tree or not.
  QWidget* PageWidget(TOptionPage page) const { return FPageWidgets.at(page); }

  // The placeholder the password field shows for the stored password; with none stored the
  // field is empty.
  static inline const QString PasswordPlaceholder = QStringLiteral("********");

  QTreeWidget* vtCategory;
  QPushButton* btOK;
  QPushButton* btCancel;
  QPushButton* btDefault;
  QLabel* laChangesAfterRestart;

public slots:
  // Refused while a connectivity test runs.
  void reject() override;

protected:
  // Typing into the password field while it shows the placeholder replaces the placeholder; a
  // double click on a path field opens its picker.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TLogControls {
    QCheckBox* Enabled;
    QCheckBox* CountEnabled;
    QLineEdit* Count;
    QCheckBox* SizeEnabled;
    QLineEdit* Size;
  };

  QWidget* AddPage(TOptionPage page, const QString& title, bool inTree);
  QVBoxLayout* PageLayout(TOptionPage page) const;
  QCheckBox* AddCheck(TOptionPage page, const QString& name, const QString& caption, bool visible = true);
  QLineEdit* AddPathRow(TOptionPage page, const QString& name, const QString& caption, bool folder,
                        const QString& filter = QString());
  QLineEdit* AddEditRow(TOptionPage page, const QString& name, const QString& caption, QWidget* after = nullptr);
  QLabel* AddTitle(TOptionPage page, const QString& caption);

  void SetupGeneralPage();
  QWidget* ThemeRow();
  void SetupFileLocationsPage();
  void SetupEnvironmentPage();
  void SetupConnectivityPage();
  void SetupLoggingPage();
  TLogControls SetupLogControls(const QString& prefix, const QString& caption);
  void SetupAdvancedPage();
  void SetupFrame();

  void LoadGeneralPage(const TDeverirOptions& options, TDeverirTheme theme);
  void LoadFileLocations(const TFolderOptions& folders, const QString& exportWizardPath);
  // The proxy's settings of the options, the password field showing whether one is stored.
  void LoadConnectivity(const TDeverirOptions& options);
  void LoadLogging(const TDeverirOptions& options);
  void LoadLogControls(const TLogControls& controls, bool enabled, bool countEnabled, int32_t count, bool sizeEnabled,
                       int32_t size);

  void CategoryChanged(QTreeWidgetItem* item);
  void ManualPathsClicked();
  void ProxyClicked();
  // The Connectivity page's settings as they stand, for its test.
  TConnectivityTestSettings ConnectivityTestSettings() const;
  // Freezes, while a test runs, what the test reads and every way out of the dialog.
  void EnableConnectivityControls(bool enabled);
  void LogSwitchesChanged(const TLogControls& controls);
  void RestorePageDefaults(TOptionPage page);
  void OpenLogFolder();
  void ExportLogs();
  void RegisterOpenWith();
  void RegisterURLProtocol();

  // The edits as the pages hold them, or an error naming the first value that is wrong.
  bool ReadPages(TOptionEdits& edits, QString& error) const;
  void btOKClick();

  TOptionEdits FEdits;
  TOptionPage FCurrentPage = TOptionPage::General;
  QStackedWidget* FPages;
  std::map<TOptionPage, QWidget*> FPageWidgets;
  std::map<TOptionPage, QTreeWidgetItem*> FPageNodes;
  TOptionHiddenPages* FHiddenPages;
  TOptionAIAssistantPage* FAIPage;

  // General
  TImage* imgWindowsTheme;
  TImage* imgDarkTheme;
  QRadioButton* rbWindowsTheme;
  QRadioButton* rbDarkTheme;
  QComboBox* cbLanguage;
  QCheckBox* ckAutoCheckUpdate;
  QCheckBox* ckShareUsageData;
  std::vector<std::pair<bool TDeverirOptions::*, QCheckBox*>> FGeneralChecks; // the hidden checks
  QCheckBox* ckUseMultipleFormInstances;
  QCheckBox* ckUseMultipleDeverirInstances;
  // File Locations and Environment
  QLineEdit* edRootSavePath;
  QLineEdit* edExportWizardPath; // hidden row
  QCheckBox* ckManualPaths;
  QLineEdit* edLogSavePath;
  QLineEdit* edProfileSavePath;
  std::vector<std::pair<TDatabaseKind, QLineEdit*>> FKindProfileEdits; // hidden rows, per database kind
  std::vector<std::pair<QString TToolPaths::*, QLineEdit*>> FToolEdits; // hidden rows, the database tools
  QLineEdit* edExternalEditor;                                        // hidden row
  QComboBox* cbOCIDLL;
  // Connectivity
  QCheckBox* ckVerifyCA;
  QCheckBox* ckDeverirProxy;
  QComboBox* cbProxyType;
  QLineEdit* edProxyHost;
  QLineEdit* edProxyPort;
  QLineEdit* edProxyUsername;
  QLineEdit* edProxyPassword;
  QList<QWidget*> FProxyFields;
  TConnectivityDiagnosis* FDiagnosis;
  // Logging
  TLogControls FHistoryLog;
  TLogControls FDiagnosticLog;
  QToolButton* btOpenLogFolder;
};

// The workspace window's Options...: the dialog over owner, modal, freed afterwards.
void ShowOptionForm(QWidget* owner);
