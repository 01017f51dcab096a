// The options dialog's AI page: the switches that show and enable the AI assistant, the list of
// provider configurations with their fields and connection test, and the chat settings. The
// page works on copies: nothing it does reaches the running options before the dialog's OK
// reads it (Read), and Cancel drops the copies.
//
// API keys stay masked: the key field is a password field with no way to reveal its text, and a
// key leaves the page only for its configuration, which stores it protected.
#pragma once

#include "model/AIAssistantOptions.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TBaseForm;
class TNotificationBar;
class TAIAssistantConfigItem;
enum TCMAIAssistantTestModelConnectionResult : int32_t;

class TOptionAIAssistantPage : public QObject {
  Q_OBJECT
public:
  // Builds the page into rows; its messages show on a bar of dialog above the button aboveBar.
  // showPage brings the page into view when validation names one of its fields.
  TOptionAIAssistantPage(QVBoxLayout* rows, TBaseForm* dialog, QWidget* aboveBar, std::function<void()> showPage);
  ~TOptionAIAssistantPage() override;

  void Load(const TAIAssistantEdits& edits);
  // True while Enable is off; otherwise every configuration is checked in list order and the
  // first that fails is selected, its field focused and the problem shown on the bar.
  bool Validate();
  // The switches and the configurations in list order; a configuration made here gets a UUID.
  TAIAssistantEdits Read(const TAIAssistantEdits& previous);

  // Adds a configuration of the provider, as New and the add button's menu do.
  void AddConfig(TCMAIAssistantProvider provider);
  void DuplicateConfig();
  void DeleteConfig();
  void SetConfigHidden(bool hidden);
  // The model picker over the fields' host, key and model; the chosen model replaces the field's.
  void ChooseModel();
  void TestConnection();
  TNotificationBar* NotificationBar() const { return FNotificationBar; }

  QCheckBox* ckAIAssistantShow;
  QCheckBox* ckAIAssistantEnable;
  QLabel* laAIAssistant;
  QListWidget* vtAIAssistantConfig;
  QToolButton* btAIAssistantConfigAdd;
  QToolButton* btAIAssistantConfigDelete;
  QStackedWidget* plAIAssistantConfigClient;
  QLabel* plAIAssistantConfigClientEmpty;
  QLineEdit* edAIAssistantName;
  QLabel* laAIAssistantProviderValue;
  QLineEdit* edAIAssistantAPIHost;
  QLineEdit* edAIAssistantAPIEndpoint;
  QLabel* laAIAssistantAPIKey;
  QLineEdit* edAIAssistantAPIKey;
  QToolButton* imgAIAssistantHelp;
  QLabel* laAIAssistantModel;
  QLineEdit* edAIAssistantModel;
  QToolButton* btAIAssistantModel;
  QLabel* laAIAssistantMaxTokens;
  QLineEdit* edAIAssistantMaxTokens;
  QCheckBox* ckAIAssistantTemperature;
  QSlider* tbAIAssistantTemperature;
  QLabel* laAIAssistantTemperatureDesc;
  QPlainTextEdit* meAIAssistantInstructions;
  QPushButton* btAIAssistantTestConnection;
  QComboBox* cbAIAssistantEnterKeyAction;
  QCheckBox* ckAIAssistantEnableCompareAI;
  QComboBox* cbAIAssistantAskAILanguage;
  QMenu* PopupAIAssistantConfig;
  QMenu* PopupAIAssistantConfigAdd;

signals:
  // A connection test came back (and the dialog is usable again).
  void TestFinished(int result);

public:
  // Chooses how the page asks for the assistant's terms when the user turns it on; true when
  // they were accepted. The terms dialog by default.
  std::function<bool()> AskForTerms;

private:
  QWidget* BuildFields();
  void BuildMenus();
  void FillProviderMenu(QMenu* menu);
  void ShowClicked();
  void EnableClicked(bool byUser);
  void SelectionChanged(QListWidgetItem* current);
  void ShowConfig(const TCMAIAssistantConfig* config);
  void LayoutFields(TCMAIAssistantProvider provider);
  void StoreEdits(TAIAssistantConfigItem* item) const;
  TAIAssistantConfigItem* CurrentItem() const;
  TAIAssistantConfigItem* ItemAt(int row) const;
  QStringList ConfigNames() const;
  void AddItem(std::unique_ptr<TCMAIAssistantConfig> config);
  void ShowClientPanel();
  void UpdateEndpoint();
  void TemperatureChanged();
  bool ValidateItem(TAIAssistantConfigItem* item);
  void ShowErrorBar(const QString& title, const QString& message);
  void ShowTestingBar(const QString& title);
  void ShowTestResult(TCMAIAssistantTestModelConnectionResult result, const QString& message);
  void PlaceBar();
  void OpenHelp();

  TBaseForm* FDialog;
  QWidget* FAboveBar;
  std::function<void()> FShowPage;
  TNotificationBar* FNotificationBar;
  TAIAssistantConfigItem* FShownItem = nullptr;
  // The provider of the configuration the fields show.
  TCMAIAssistantProvider FShownProvider = AIAssistantProviderOpenAI;
  QList<QWidget*> FChatControls;
  QList<QWidget*> FFieldControls;
  QGridLayout* FFieldGrid;
  bool FTesting = false;
};
