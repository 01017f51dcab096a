/*
 * Edits AI assistant configurations through a list whose rows own working copies and one shared
 * set of fields. Load copies the configurations in and Read copies them out, so edits stay on the
 * page until Read. FShownItem is the row whose values the fields hold; a selection change stores
 * the fields into that row before it shows the next one, and commands that need current values
 * call StoreEdits first. The enable box governs the list, the selection and the chat controls. The
 * connection test runs on a worker and reports through a queued callback and the notification bar.
 */
#include "shell/OptionAIAssistantPage.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "core/UtilityRoutines.h"
#include "engine/AIAssistantServices.h"
#include "forms/AgreementForm.h"
#include "forms/BaseForm.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/WDialogs.h"
#include "engine/CCDeverir.h"
#include "model/CMAIAssistantChat.h"
#include "model/AIAssistantProviders.h"
#include "shell/OptionAIAssistantModelForm.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// A row of the configuration list: owns its copy of a configuration; rows sort by name in
// natural order, equal names by their exact text.
class TAIAssistantConfigItem : public QListWidgetItem {
public:
  explicit TAIAssistantConfigItem(std::unique_ptr<TCMAIAssistantConfig> config) : Config(std::move(config))
  {
    // The text is set at construction because operator< sorts by text(), not by the configuration.
    Repaint();
  }

  bool operator<(const QListWidgetItem& other) const override
  {
    // In natural order "Bot 2" comes before "Bot 10". When that comparison finds two names equal,
    // the plain string comparison decides, so names that differ at all have a fixed order.
    const int order = CompareTextNatural(text(), other.text());
    return order != 0 ? order < 0 : text() < other.text();
  }

  // A hidden configuration is drawn in grey.
  void Repaint()
  {
    // The row text is what sorting and ConfigNames read, so a change of FName_Cache has to be
    // followed by a call of this method.
    setText(Config->FName_Cache);
    setForeground(Config->FIsHidden_Cache ? QBrush(QColor(172, 172, 172)) : QBrush());
  }

  // Freed together with the row, so a pointer taken from it must not outlive the row.
  std::unique_ptr<TCMAIAssistantConfig> Config;
};

namespace {

constexpr TLanguageID AskAIEnglishLanguageId = 1;

QString AIText(const char* text) { return Translate(QString::fromUtf8(text)); }
// The colon is added after translation, so the translation key is the caption without it.
QString AILabel(const char* text) { return AIText(text) + u":"_s; }

// Whether a chat of the core library works with the configuration of the UUID.
bool ChatsUseConfig(const QString& uuid)
{
  // A configuration made on the page has no UUID until Read gives it one, so no chat can refer to
  // it yet.
  if (uuid.isEmpty() || !CCDeverir)
    return false;
  QList<TDeverirHandle> sessions;
  CCDeverir->aiAssistantObtainSessions(sessions);
  // Stops at the first session that matches. Each session handle is read through its own wrapper,
  // which lives only for that one comparison.
  return std::any_of(sessions.cbegin(), sessions.cend(), [&](TDeverirHandle session) {
    TCMReading<TCMAIAssistantChatSession> wrapper(session);
    return wrapper.GetConfigUUID() == uuid;
  });
}

QLabel* AIBoldLabel(const QString& caption)
{
  auto* label = new QLabel(caption);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

bool ShowAIAssistantTerms(QWidget* parent)
{
  TAgreementForm terms(parent);
  terms.AgreementType = atAIAssistant;
  terms.PrepareShow();
  return terms.exec() == QDialog::Accepted;
}

// A value the box does not offer gives index -1, which leaves the box without a selection. Read
// recognises that and keeps the option it was given.
void SelectComboValue(QComboBox* combo, int value) { combo->setCurrentIndex(combo->findData(value)); }

} // namespace

TOptionAIAssistantPage::TOptionAIAssistantPage(QVBoxLayout* rows, TBaseForm* dialog, QWidget* aboveBar,
                                               std::function<void()> showPage)
    : QObject(dialog), FDialog(dialog), FAboveBar(aboveBar), FShowPage(std::move(showPage)),
      FNotificationBar(new TNotificationBar(dialog))
{
  // EnableClicked asks through this function object instead of calling the terms dialog directly.
  AskForTerms = [this] { return ShowAIAssistantTerms(FDialog); };
  ckAIAssistantShow = new QCheckBox(AIText("Show AI features"));
  ckAIAssistantShow->setObjectName(u"ckAIAssistantShow"_s);
  ckAIAssistantEnable = new QCheckBox(AIText("Enable AI Assistant"));
  ckAIAssistantEnable->setObjectName(u"ckAIAssistantEnable"_s);
  laAIAssistant = AIBoldLabel(AIText("AI Assistant"));
  laAIAssistant->setObjectName(u"laAIAssistant"_s);
  // Both boxes listen to clicked, which setChecked does not emit. Load can therefore tick the
  // enable box from stored options without bringing up the terms, and code that changes a box has
  // to call the handler itself.
  connect(ckAIAssistantShow, &QCheckBox::clicked, this, [this] { ShowClicked(); });
  connect(ckAIAssistantEnable, &QCheckBox::clicked, this, [this] { EnableClicked(true); });

  vtAIAssistantConfig = new QListWidget;
  vtAIAssistantConfig->setObjectName(u"vtAIAssistantConfig"_s);
  vtAIAssistantConfig->setFixedWidth(FDialog->GetScaledValue(180));
  vtAIAssistantConfig->setContextMenuPolicy(Qt::CustomContextMenu);
  // This signal is the usual way into SelectionChanged, so code that calls setCurrentItem also
  // stores the old row's fields and fills in the new row's.
  connect(vtAIAssistantConfig, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* current) { SelectionChanged(current); });
  btAIAssistantConfigAdd = new QToolButton;
  btAIAssistantConfigAdd->setObjectName(u"btAIAssistantConfigAdd"_s);
  btAIAssistantConfigAdd->setAutoRaise(true);
  btAIAssistantConfigAdd->setPopupMode(QToolButton::InstantPopup);
  btAIAssistantConfigDelete = new QToolButton;
  btAIAssistantConfigDelete->setObjectName(u"btAIAssistantConfigDelete"_s);
  btAIAssistantConfigDelete->setAutoRaise(true);
  connect(btAIAssistantConfigDelete, &QToolButton::clicked, this, [this] { DeleteConfig(); });
  const bool dark = IsDarkTheme();
  LoadImageFromResourceName(FDialog, btAIAssistantConfigAdd, DarkResourceName(u"BB2_ADD"_s, dark), false, true);
  LoadImageFromResourceName(FDialog, btAIAssistantConfigDelete, DarkResourceName(u"BB2_DELETE"_s, dark), false, true);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(btAIAssistantConfigAdd);
  listButtons->addWidget(btAIAssistantConfigDelete);
  listButtons->addStretch();
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(vtAIAssistantConfig, 1);
  listColumn->addLayout(listButtons);

  plAIAssistantConfigClient = new QStackedWidget;
  plAIAssistantConfigClient->setObjectName(u"plAIAssistantConfigClient"_s);
  plAIAssistantConfigClientEmpty = new QLabel(AIText("Click left side \"+\" button to add an assistant."));
  plAIAssistantConfigClientEmpty->setObjectName(u"plAIAssistantConfigClientEmpty"_s);
  plAIAssistantConfigClientEmpty->setAlignment(Qt::AlignCenter);
  plAIAssistantConfigClientEmpty->setWordWrap(true);
  // The order of these two pages matters: ShowClientPanel picks index 0 for the fields and index 1
  // for the hint.
  plAIAssistantConfigClient->addWidget(BuildFields());
  plAIAssistantConfigClient->addWidget(plAIAssistantConfigClientEmpty);
  auto* config = new QHBoxLayout;
  config->addLayout(listColumn);
  config->addWidget(plAIAssistantConfigClient, 1);

  auto* chatTitle = AIBoldLabel(AIText("AI Chat UI"));
  auto* enterKeyLabel = new QLabel(AILabel("Action for Enter key"));
  cbAIAssistantEnterKeyAction = new QComboBox;
  cbAIAssistantEnterKeyAction->setObjectName(u"cbAIAssistantEnterKeyAction"_s);
  cbAIAssistantEnterKeyAction->addItem(AIText("Send Message"), 0);
  cbAIAssistantEnterKeyAction->addItem(AIText("Start a New Line"), 1);
  ckAIAssistantEnableCompareAI = new QCheckBox(AIText("Enable Compare with Other Assistants"));
  ckAIAssistantEnableCompareAI->setObjectName(u"ckAIAssistantEnableCompareAI"_s);
  auto* enterKey = new QHBoxLayout;
  enterKey->addWidget(enterKeyLabel);
  enterKey->addWidget(cbAIAssistantEnterKeyAction);
  enterKey->addStretch();
  // The Ask-AI group is built but hidden in every product.
  auto* askTitle = AIBoldLabel(AIText("Ask AI"));
  auto* askLanguageLabel = new QLabel(AILabel("Language"));
  cbAIAssistantAskAILanguage = new QComboBox;
  cbAIAssistantAskAILanguage->setObjectName(u"cbAIAssistantAskAILanguage"_s);
  cbAIAssistantAskAILanguage->addItem(AIText("Auto"), 0);
  cbAIAssistantAskAILanguage->addItem(LanguageIdToNativeName(BuildLanguageId()), 1);
  cbAIAssistantAskAILanguage->addItem(LanguageIdToNativeName(AskAIEnglishLanguageId), 2);
  for (QWidget* widget : std::initializer_list<QWidget*>{askTitle, askLanguageLabel, cbAIAssistantAskAILanguage})
    widget->setVisible(false);
  // These follow the enable box in EnableClicked. The hidden group can be in the list as well,
  // since enabling a widget does not make it visible.
  FChatControls = {chatTitle, enterKeyLabel,    cbAIAssistantEnterKeyAction, ckAIAssistantEnableCompareAI,
                   askTitle,  askLanguageLabel, cbAIAssistantAskAILanguage};

  // The rows go in at the top of the given layout, and the running index keeps them in this order,
  // with whatever the layout already held below them. The list and fields row has the stretch, so
  // it takes the spare height.
  int at = 0;
  for (QWidget* widget : std::initializer_list<QWidget*>{ckAIAssistantShow, ckAIAssistantEnable, laAIAssistant})
    rows->insertWidget(at++, widget);
  rows->insertLayout(at++, config, 1);
  rows->insertWidget(at++, chatTitle);
  rows->insertLayout(at++, enterKey);
  rows->insertWidget(at++, ckAIAssistantEnableCompareAI);
  rows->insertWidget(at++, askTitle);
  rows->insertWidget(at++, askLanguageLabel);
  rows->insertWidget(at++, cbAIAssistantAskAILanguage);

  // The bar is a child of the dialog but in no layout. It floats over the other widgets, and
  // PlaceBar works out its position each time it is shown.
  FNotificationBar->setObjectName(u"AIAssistantNotificationBar"_s);
  FNotificationBar->SetWordWrap(true);
  FNotificationBar->OnDismiss = [this] { FNotificationBar->hide(); };
  FNotificationBar->hide();
  // The menus are children of the configuration list and one is attached to the add button, so
  // both widgets have to exist by now.
  BuildMenus();
}

TOptionAIAssistantPage::~TOptionAIAssistantPage() = default;

// Builds the right-hand side and wires its signals. The grid has seven table rows, 0 to 6, then
// temperature in row 7, instructions in row 8 and the test button in row 9. Other code places
// widgets by these numbers.
QWidget* TOptionAIAssistantPage::BuildFields()
{
  auto* fields = new QWidget;
  FFieldGrid = new QGridLayout(fields);
  FFieldGrid->setContentsMargins(0, 0, 0, 0);
  edAIAssistantName = new QLineEdit;
  edAIAssistantName->setObjectName(u"edAIAssistantName"_s);
  laAIAssistantProviderValue = new QLabel;
  laAIAssistantProviderValue->setObjectName(u"laAIAssistantProviderValue"_s);
  edAIAssistantAPIHost = new QLineEdit;
  edAIAssistantAPIHost->setObjectName(u"edAIAssistantAPIHost"_s);
  edAIAssistantAPIHost->setPlaceholderText(AIText("Specify http:// or https:// to override"));
  edAIAssistantAPIEndpoint = new QLineEdit;
  edAIAssistantAPIEndpoint->setObjectName(u"edAIAssistantAPIEndpoint"_s);
  // The endpoint is worked out from the provider and the host, and is never stored, so it can be
  // read but neither edited nor focused.
  edAIAssistantAPIEndpoint->setReadOnly(true);
  edAIAssistantAPIEndpoint->setFrame(false);
  edAIAssistantAPIEndpoint->setFocusPolicy(Qt::NoFocus);
  laAIAssistantAPIKey = new QLabel(AILabel("API Key"));
  edAIAssistantAPIKey = new QLineEdit;
  edAIAssistantAPIKey->setObjectName(u"edAIAssistantAPIKey"_s);
  edAIAssistantAPIKey->setEchoMode(QLineEdit::Password);
  imgAIAssistantHelp = new QToolButton;
  imgAIAssistantHelp->setObjectName(u"imgAIAssistantHelp"_s);
  imgAIAssistantHelp->setAutoRaise(true);
  imgAIAssistantHelp->setText(u"?"_s);
  imgAIAssistantHelp->setCursor(Qt::PointingHandCursor);
  laAIAssistantModel = new QLabel;
  edAIAssistantModel = new QLineEdit;
  edAIAssistantModel->setObjectName(u"edAIAssistantModel"_s);
  btAIAssistantModel = new QToolButton;
  btAIAssistantModel->setObjectName(u"btAIAssistantModel"_s);
  btAIAssistantModel->setText(u"..."_s);
  laAIAssistantMaxTokens = new QLabel(AILabel("Max Tokens"));
  edAIAssistantMaxTokens = new QLineEdit;
  edAIAssistantMaxTokens->setObjectName(u"edAIAssistantMaxTokens"_s);
  ckAIAssistantTemperature = new QCheckBox;
  ckAIAssistantTemperature->setObjectName(u"ckAIAssistantTemperature"_s);
  tbAIAssistantTemperature = new QSlider(Qt::Horizontal);
  tbAIAssistantTemperature->setObjectName(u"tbAIAssistantTemperature"_s);
  tbAIAssistantTemperature->setRange(0, AIAssistantTemperatureSteps);
  laAIAssistantTemperatureDesc = new QLabel;
  laAIAssistantTemperatureDesc->setObjectName(u"laAIAssistantTemperatureDesc"_s);
  meAIAssistantInstructions = new QPlainTextEdit;
  meAIAssistantInstructions->setObjectName(u"meAIAssistantInstructions"_s);
  btAIAssistantTestConnection = new QPushButton(AIText("Test Connection"));
  btAIAssistantTestConnection->setObjectName(u"btAIAssistantTestConnection"_s);

  auto* temperature = new QHBoxLayout;
  temperature->addWidget(ckAIAssistantTemperature);
  temperature->addWidget(tbAIAssistantTemperature, 1);
  temperature->addWidget(laAIAssistantTemperatureDesc);
  auto* temperatureLabel = new QLabel(AILabel("Temperature"));
  // The position in this table is the grid row: host is row 2, key row 4 and model row 5. A row
  // inserted here shifts the fixed numbers used below and in LayoutFields.
  const std::vector<std::pair<QWidget*, QWidget*>> rows{
    {new QLabel(AILabel("AI Assistant Name")), edAIAssistantName},
    {new QLabel(AILabel("AI Provider")), laAIAssistantProviderValue},
    {new QLabel(AILabel("API Host")), edAIAssistantAPIHost},
    {new QLabel(AILabel("API Endpoint")), edAIAssistantAPIEndpoint},
    {laAIAssistantAPIKey, edAIAssistantAPIKey},
    {laAIAssistantModel, edAIAssistantModel},
    {laAIAssistantMaxTokens, edAIAssistantMaxTokens},
  };
  for (int row = 0; row < int(rows.size()); ++row) {
    FFieldGrid->addWidget(rows[size_t(row)].first, row, 0);
    FFieldGrid->addWidget(rows[size_t(row)].second, row, 1);
    FFieldControls << rows[size_t(row)].first << rows[size_t(row)].second;
  }
  // Column 2 of row 5, to the right of the model field.
  FFieldGrid->addWidget(btAIAssistantModel, 5, 2);
  FFieldGrid->addWidget(temperatureLabel, 7, 0);
  FFieldGrid->addLayout(temperature, 7, 1, 1, 2);
  auto* instructionsLabel = new QLabel(AILabel("Instructions"));
  FFieldGrid->addWidget(instructionsLabel, 8, 0, Qt::AlignTop);
  FFieldGrid->addWidget(meAIAssistantInstructions, 8, 1, 1, 2);
  FFieldGrid->addWidget(btAIAssistantTestConnection, 9, 1, Qt::AlignLeft);
  FFieldGrid->setRowStretch(8, 1);
  // ShowConfig enables and disables what is in this list, so a new field has to be added to it.
  // The help button is listed here but gets its grid cell only in LayoutFields.
  FFieldControls << imgAIAssistantHelp << btAIAssistantModel << temperatureLabel << ckAIAssistantTemperature
                 << tbAIAssistantTemperature << laAIAssistantTemperatureDesc << instructionsLabel
                 << meAIAssistantInstructions << btAIAssistantTestConnection;

  // textEdited fires only for the user's typing, so filling the field in ShowConfig does not write
  // back. The row's caption follows each keystroke.
  connect(edAIAssistantName, &QLineEdit::textEdited, this, [this](const QString& name) {
    if (TAIAssistantConfigItem* item = CurrentItem()) {
      item->Config->FName_Cache = name;
      item->Repaint();
    }
  });
  // Sorting waits for the end of the edit; otherwise the row would jump about in the list while
  // its name is being typed.
  connect(edAIAssistantName, &QLineEdit::editingFinished, this, [this] { vtAIAssistantConfig->sortItems(); });
  // Unlike textEdited, textChanged also fires when code sets a different text, so the endpoint
  // follows a host filled in by ShowConfig too.
  connect(edAIAssistantAPIHost, &QLineEdit::textChanged, this, [this] { UpdateEndpoint(); });
  connect(imgAIAssistantHelp, &QToolButton::clicked, this, [this] { OpenHelp(); });
  connect(btAIAssistantModel, &QToolButton::clicked, this, [this] { ChooseModel(); });
  connect(ckAIAssistantTemperature, &QCheckBox::toggled, this, [this] { TemperatureChanged(); });
  connect(tbAIAssistantTemperature, &QSlider::valueChanged, this, [this] { TemperatureChanged(); });
  connect(btAIAssistantTestConnection, &QPushButton::clicked, this, [this] { TestConnection(); });
  return fields;
}

void TOptionAIAssistantPage::BuildMenus()
{
  PopupAIAssistantConfigAdd = new QMenu(vtAIAssistantConfig);
  FillProviderMenu(PopupAIAssistantConfigAdd);
  btAIAssistantConfigAdd->setMenu(PopupAIAssistantConfigAdd);

  // The context menu has its own copy of the provider entries under New. Its other commands act on
  // the current row.
  PopupAIAssistantConfig = new QMenu(vtAIAssistantConfig);
  FillProviderMenu(PopupAIAssistantConfig->addMenu(AIText("New")));
  QAction* remove = PopupAIAssistantConfig->addAction(AIText("Delete"), this, [this] { DeleteConfig(); });
  QAction* duplicate = PopupAIAssistantConfig->addAction(AIText("Duplicate"), this, [this] { DuplicateConfig(); });
  QAction* separator = PopupAIAssistantConfig->addSeparator();
  QAction* hide = PopupAIAssistantConfig->addAction(AIText("Hide"), this, [this] { SetConfigHidden(true); });
  QAction* unhide = PopupAIAssistantConfig->addAction(AIText("Unhide"), this, [this] { SetConfigHidden(false); });
  connect(vtAIAssistantConfig, &QListWidget::customContextMenuRequested, this,
          [this, remove, duplicate, separator, hide, unhide](const QPoint& at) {
            auto* item = static_cast<TAIAssistantConfigItem*>(vtAIAssistantConfig->itemAt(at));
            // The click position may be on a row that is not current. Selecting it first makes
            // Delete, Duplicate, Hide and Unhide work on the row under the pointer.
            if (item)
              vtAIAssistantConfig->setCurrentItem(item);
            remove->setEnabled(item);
            duplicate->setEnabled(item);
            // A row offers either Hide or Unhide, depending on its state. A click on the empty
            // area offers neither, greys out Delete and Duplicate, and leaves New usable.
            hide->setVisible(item && !item->Config->FIsHidden_Cache);
            unhide->setVisible(item && item->Config->FIsHidden_Cache);
            separator->setVisible(item);
            PopupAIAssistantConfig->popup(vtAIAssistantConfig->viewport()->mapToGlobal(at));
          });
}

void TOptionAIAssistantPage::FillProviderMenu(QMenu* menu)
{
  for (const TCMAIAssistantProvider provider : AIAssistantProviderMenuOrder()) {
    // In the menu order the unknown provider is no entry of its own but marks the place of a
    // separator.
    if (provider == AIAssistantProviderUnknown) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(AIAssistantProviderDisplayName(provider, DeverirOptions.UILanguage), this,
                                      [this, provider] { AddConfig(provider); });
    action->setData(int(provider));
  }
}

// Replaces everything on the page with the given edits. The boxes are set first because the later
// steps read them: ShowConfig and EnableClicked both depend on whether the assistant is enabled.
void TOptionAIAssistantPage::Load(const TAIAssistantEdits& edits)
{
  const TAIAssistantOptions& options = edits.Options;
  ckAIAssistantShow->setChecked(options.AIAssistantShow);
  ckAIAssistantEnable->setChecked(options.AIAssistantEnable);
  SelectComboValue(cbAIAssistantEnterKeyAction, options.AIAssistantEnterKeyAction);
  SelectComboValue(cbAIAssistantAskAILanguage, options.AIAssistantAskAILanguage);
  ckAIAssistantEnableCompareAI->setChecked(options.AIAssistantEnableCompareAI);
  {
    // With signals blocked, clearing and filling the list does not run SelectionChanged for rows
    // that come and go. FShownItem is reset before the clear because the row it points to is
    // deleted there.
    const QSignalBlocker blocker(vtAIAssistantConfig);
    FShownItem = nullptr;
    vtAIAssistantConfig->clear();
    for (const std::shared_ptr<const TCMAIAssistantConfig>& config : edits.Configs)
      vtAIAssistantConfig->addItem(new TAIAssistantConfigItem(CopyAIAssistantConfig(*config)));
    vtAIAssistantConfig->sortItems();
  }
  // Selecting the first row fills the fields through the signal. An empty list has no selection
  // change to report, so the fields are reset by a direct call.
  if (vtAIAssistantConfig->count() > 0)
    vtAIAssistantConfig->setCurrentRow(0);
  else
    SelectionChanged(nullptr);
  ShowClientPanel();
  // Comes last to bring the enabled states in line with the boxes. If the assistant is off, this
  // also drops the selection made just above.
  ShowClicked();
}

// Hiding the features switches the assistant off as well.
void TOptionAIAssistantPage::ShowClicked()
{
  const bool show = ckAIAssistantShow->isChecked();
  if (!show && ckAIAssistantEnable->isChecked()) {
    // setChecked emits no clicked signal, so the handler is called by hand, with false because
    // this is no request by the user to enable anything.
    ckAIAssistantEnable->setChecked(false);
    EnableClicked(false);
  }
  ckAIAssistantEnable->setEnabled(show);
  EnableClicked(false);
}

// Applies the state of the enable box to the page. byUser is true only for a real click, the one
// case in which the terms are asked for.
void TOptionAIAssistantPage::EnableClicked(bool byUser)
{
  // If the terms are refused, the box goes back to unticked and the method returns early. The box
  // was off before the click, so the other controls still have their disabled state.
  if (byUser && ckAIAssistantEnable->isChecked() && !AskForTerms()) {
    ckAIAssistantEnable->setChecked(false);
    return;
  }
  const bool enabled = ckAIAssistantEnable->isChecked();
  // Dropping the selection runs SelectionChanged, which stores the shown fields into their row
  // before blanking them, so switching the assistant off loses no edits.
  if (!enabled)
    vtAIAssistantConfig->setCurrentItem(nullptr);
  laAIAssistant->setEnabled(enabled);
  vtAIAssistantConfig->setEnabled(enabled);
  btAIAssistantConfigAdd->setEnabled(enabled);
  btAIAssistantConfigDelete->setEnabled(enabled);
  // Switching off removed the selection, so switching on picks the first row again. A selection
  // that is still there is left alone.
  if (enabled && vtAIAssistantConfig->count() > 0 && !vtAIAssistantConfig->currentItem())
    vtAIAssistantConfig->setCurrentRow(0);
  for (QWidget* widget : FChatControls)
    widget->setEnabled(enabled);
}

TAIAssistantConfigItem* TOptionAIAssistantPage::CurrentItem() const
{
  // The cast holds because the page puts only TAIAssistantConfigItem rows into this list. Without
  // a current row the result is null.
  return static_cast<TAIAssistantConfigItem*>(vtAIAssistantConfig->currentItem());
}

TAIAssistantConfigItem* TOptionAIAssistantPage::ItemAt(int row) const
{
  // A row number outside the list gives null.
  return static_cast<TAIAssistantConfigItem*>(vtAIAssistantConfig->item(row));
}

// The item that leaves the selection keeps what its fields show.
void TOptionAIAssistantPage::SelectionChanged(QListWidgetItem* current)
{
  // This must come before FShownItem changes: the fields still hold the old row's values, and
  // storing them after the switch would overwrite the new row with them.
  StoreEdits(FShownItem);
  FShownItem = static_cast<TAIAssistantConfigItem*>(current);
  ShowConfig(FShownItem ? FShownItem->Config.get() : nullptr);
  FNotificationBar->hide();
}

// Copies the fields into the row's configuration. A null row is allowed and does nothing, which
// callers use when no row is shown. The fields must belong to the given row, so pass only the row
// they currently show.
void TOptionAIAssistantPage::StoreEdits(TAIAssistantConfigItem* item) const
{
  if (!item)
    return;
  TCMAIAssistantConfig& config = *item->Config;
  config.FName_Cache = edAIAssistantName->text();
  config.FAPIHost_Cache = edAIAssistantAPIHost->text();
  config.FAPIKey_Cache = edAIAssistantAPIKey->text();
  config.FModel_Cache = edAIAssistantModel->text();
  // A Max Tokens text that is no whole number keeps the configuration's value.
  bool ok = false;
  // " 4096 " is stored as 4096, while "4k", an empty field or a number too large for an int leaves
  // the stored value as it was.
  const int32_t maxTokens = edAIAssistantMaxTokens->text().trimmed().toInt(&ok);
  if (ok)
    config.FMaxTokens_Cache = maxTokens;
  config.FUseTemperature_Cache = ckAIAssistantTemperature->isChecked();
  // The bar's steps are coarser than a stored temperature: an unmoved bar keeps the value.
  const int position = tbAIAssistantTemperature->value();
  // Without this check, merely selecting a row and leaving it again would round its temperature to
  // the nearest step of the bar.
  if (position != AIAssistantTemperaturePosition(config.FTemperature_Cache))
    config.FTemperature_Cache = AIAssistantTemperatureOfPosition(position);
  config.FUserInstructions_Cache = meAIAssistantInstructions->toPlainText();
  item->Repaint();
}

// Fills the fields from a configuration, or disables them for null. With null and the assistant
// off they are also blanked; with the assistant on, only the key is cleared, and the hint page
// covers the fields once the list is empty.
void TOptionAIAssistantPage::ShowConfig(const TCMAIAssistantConfig* config)
{
  for (QWidget* widget : FFieldControls)
    widget->setEnabled(config);
  // Cleared on every path, so the key of the previous row never stays in the field when no
  // configuration is shown.
  edAIAssistantAPIKey->clear();
  if (config) {
    LayoutFields(config->FProvider_Cache);
    edAIAssistantName->setText(config->FName_Cache);
    laAIAssistantProviderValue->setText(
      AIAssistantProviderDisplayName(config->FProvider_Cache, DeverirOptions.UILanguage));
    // Set before the host text, because a change of that text runs UpdateEndpoint, which reads
    // this provider.
    FShownProvider = config->FProvider_Cache;
    edAIAssistantAPIHost->setText(config->FAPIHost_Cache);
    edAIAssistantAPIKey->setText(config->FAPIKey_Cache);
    edAIAssistantModel->setText(config->FModel_Cache);
    edAIAssistantMaxTokens->setText(QString::number(config->FMaxTokens_Cache));
    ckAIAssistantTemperature->setChecked(config->FUseTemperature_Cache);
    tbAIAssistantTemperature->setValue(AIAssistantTemperaturePosition(config->FTemperature_Cache));
    meAIAssistantInstructions->setPlainText(config->FUserInstructions_Cache);
  } else if (!ckAIAssistantEnable->isChecked()) {
    LayoutFields(AIAssistantProviderOpenAI);
    for (QLineEdit* edit : {edAIAssistantName, edAIAssistantAPIHost, edAIAssistantModel, edAIAssistantMaxTokens})
      edit->clear();
    meAIAssistantInstructions->clear();
    laAIAssistantProviderValue->clear();
    FShownProvider = AIAssistantProviderOpenAI;
    ckAIAssistantTemperature->setChecked(true);
    tbAIAssistantTemperature->setValue(0);
  }
  // Called directly because the signals of the box and the bar fire only when their values change,
  // while the enabled state also depends on whether a row is shown.
  TemperatureChanged();
}

// The key row is only for providers that take a key, Max Tokens only for Anthropic; the help
// button sits on the key row, or on the host row of a local server.
void TOptionAIAssistantPage::LayoutFields(TCMAIAssistantProvider provider)
{
  laAIAssistantModel->setText(AIAssistantProviderModelCaption(provider) + u":"_s);
  const bool keyed = AIAssistantProviderTakesKey(provider);
  laAIAssistantAPIKey->setVisible(keyed);
  edAIAssistantAPIKey->setVisible(keyed);
  const bool maxTokens = provider == AIAssistantProviderAnthropic;
  laAIAssistantMaxTokens->setVisible(maxTokens);
  edAIAssistantMaxTokens->setVisible(maxTokens);
  // The button is taken out of its old cell before it gets the new one. Rows 4 and 2 are the key
  // and host rows of the table in BuildFields.
  FFieldGrid->removeWidget(imgAIAssistantHelp);
  FFieldGrid->addWidget(imgAIAssistantHelp, keyed ? 4 : 2, 2);
}

void TOptionAIAssistantPage::UpdateEndpoint()
{
  // Uses the host as typed, not the stored one, so the preview is current before the edits are
  // stored. The tooltip repeats it for addresses longer than the field.
  const QString endpoint = AIAssistantGetChatAPIEndpoint(FShownProvider, edAIAssistantAPIHost->text());
  edAIAssistantAPIEndpoint->setText(endpoint);
  edAIAssistantAPIEndpoint->setToolTip(endpoint);
}

void TOptionAIAssistantPage::TemperatureChanged()
{
  // The bar is usable only when the assistant is on, the temperature box is ticked and a row is
  // shown. SelectionChanged sets FShownItem before it calls ShowConfig, so this already sees the
  // new row.
  const bool on = ckAIAssistantEnable->isChecked() && ckAIAssistantTemperature->isChecked() && FShownItem;
  tbAIAssistantTemperature->setEnabled(on);
  laAIAssistantTemperatureDesc->setEnabled(on);
  laAIAssistantTemperatureDesc->setText(AIAssistantTemperatureDescription(tbAIAssistantTemperature->value()));
}

void TOptionAIAssistantPage::OpenHelp()
{
  const QString url = AIAssistantProviderHelpURL(FShownProvider);
  // A provider without a help page makes the button do nothing.
  if (url.isEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ShellOpen(url, QString(), QString());
  QApplication::restoreOverrideCursor();
}

// Reads the row captions, hidden configurations included. The result goes to the functions that
// name new and duplicated configurations.
QStringList TOptionAIAssistantPage::ConfigNames() const
{
  QStringList names;
  for (int row = 0; row < vtAIAssistantConfig->count(); ++row)
    names.append(ItemAt(row)->text());
  return names;
}

// Takes ownership of the configuration through a new row. The row is selected by pointer after
// sorting, so it does not matter where sorting put it; the selection also stores the previous row
// and fills the fields. For the first row, ShowClientPanel then replaces the hint with the fields.
void TOptionAIAssistantPage::AddItem(std::unique_ptr<TCMAIAssistantConfig> config)
{
  auto* item = new TAIAssistantConfigItem(std::move(config));
  vtAIAssistantConfig->addItem(item);
  vtAIAssistantConfig->sortItems();
  vtAIAssistantConfig->setCurrentItem(item);
  ShowClientPanel();
}

void TOptionAIAssistantPage::AddConfig(TCMAIAssistantProvider provider)
{
  // The edits are stored before the names are collected, so the list of names includes the shown
  // row's current one.
  StoreEdits(FShownItem);
  AddItem(
    NewAIAssistantConfig(provider, AIAssistantProviderShortName(provider, DeverirOptions.UILanguage), ConfigNames()));
  edAIAssistantName->setFocus();
}

// A duplicate takes what the fields show, edits not yet stored included.
void TOptionAIAssistantPage::DuplicateConfig()
{
  TAIAssistantConfigItem* item = CurrentItem();
  if (!item)
    return;
  StoreEdits(item);
  std::unique_ptr<TCMAIAssistantConfig> copy = CopyAIAssistantConfig(*item->Config);
  // Without handle and UUID the copy counts as new: Read gives it a UUID of its own, and deleting
  // it does not ask about chats. The copy is visible even when its source is hidden.
  copy->FCCHandle = 0;
  copy->FUUID_Cache.clear();
  copy->FIsHidden_Cache = false;
  copy->FName_Cache = DuplicateAIAssistantConfigName(edAIAssistantName->text(), ConfigNames());
  AddItem(std::move(copy));
  vtAIAssistantConfig->setFocus();
}

// A configuration that chats work with is deleted only once the user agreed: those chats
// cannot be given another one. One made on the page, or one no chat uses, goes without a question.
void TOptionAIAssistantPage::DeleteConfig()
{
  TAIAssistantConfigItem* item = CurrentItem();
  if (!item)
    return;
  // The tests run in this order, so a configuration without a handle does not cause the sessions
  // to be read, and the question appears only when a chat matches. Only the answer 1 goes on to
  // delete.
  if (item->Config->FCCHandle && ChatsUseConfig(item->Config->FUUID_Cache) &&
      WConfirmDelete(u"\""_s + item->Config->FName_Cache +
                     AIText("\" is currently associated with existing chats. Once deleted, those chats will be "
                            "disabled and cannot be re-associated.") +
                     u"\r\n"_s + AIText("Are you sure you want to delete it?")) != 1)
    return;
  const int row = vtAIAssistantConfig->row(item);
  // The neighbour above is selected, or the one below for the first row. With three rows, deleting
  // row 2 selects row 1, and deleting row 0 selects row 1, which then moves up to 0. For a single
  // row, next is 1, which is not below the count of 1, so nothing is selected.
  const int next = row > 0 ? row - 1 : row + 1;
  // Cleared so that the selection change on the next line does not store the fields into the row
  // that is about to be deleted.
  FShownItem = nullptr;
  vtAIAssistantConfig->setCurrentItem(next < vtAIAssistantConfig->count() ? ItemAt(next) : nullptr);
  // Deleting the item also takes it out of the list and frees its configuration. By now neither
  // the selection nor FShownItem refers to it.
  delete item;
  ShowClientPanel();
}

void TOptionAIAssistantPage::SetConfigHidden(bool hidden)
{
  if (TAIAssistantConfigItem* item = CurrentItem()) {
    // Only the flag and the colour change; the row stays in the list and can still be edited.
    item->Config->FIsHidden_Cache = hidden;
    item->Repaint();
  }
}

void TOptionAIAssistantPage::ShowClientPanel()
{
  // Called after the number of rows may have changed, to switch between the fields and the hint.
  plAIAssistantConfigClient->setCurrentIndex(vtAIAssistantConfig->count() > 0 ? 0 : 1);
}

// Returns whether the page may be accepted. With the assistant off, incomplete configurations are
// let through. Otherwise the rows are checked in list order up to the first problem, which
// ValidateItem has then already shown to the user.
bool TOptionAIAssistantPage::Validate()
{
  if (!ckAIAssistantEnable->isChecked())
    return true;
  for (int row = 0; row < vtAIAssistantConfig->count(); ++row)
    if (!ValidateItem(ItemAt(row)))
      return false;
  return true;
}

bool TOptionAIAssistantPage::ValidateItem(TAIAssistantConfigItem* item)
{
  // Only the shown row can have edits that are still in the fields; the others were stored when
  // they lost the selection.
  if (item == FShownItem)
    StoreEdits(item);
  const TCMAIAssistantConfig& config = *item->Config;
  const TAIAssistantConfigProblem problem =
    AIAssistantConfigProblem(config.FProvider_Cache, config.FAPIHost_Cache, config.FAPIKey_Cache, config.FModel_Cache);
  if (problem == TAIAssistantConfigProblem::None)
    return true;
  // The row is selected before the bar is shown, because a selection change hides the bar. It also
  // fills the fields, so the one focused below belongs to the faulty configuration.
  vtAIAssistantConfig->setCurrentItem(item);
  if (FShowPage)
    FShowPage();
  ShowErrorBar(AIText("Error"), AIAssistantConfigProblemText(problem, config.FProvider_Cache, config.FName_Cache));
  // An empty host leads to the host field and both key problems to the key field; whatever else is
  // reported leads to the model field.
  QLineEdit* field = problem == TAIAssistantConfigProblem::EmptyHost ? edAIAssistantAPIHost
                     : problem == TAIAssistantConfigProblem::EmptyKey ||
                         problem == TAIAssistantConfigProblem::KeyControlCharacter
                       ? edAIAssistantAPIKey
                       : edAIAssistantModel;
  // A disabled field cannot take the focus.
  if (field->isEnabled())
    field->setFocus();
  return false;
}

// Returns the page's state as new edits. It starts from the previous ones, so whatever this page
// does not set passes through unchanged, while the configurations are replaced entirely, in list
// order.
TAIAssistantEdits TOptionAIAssistantPage::Read(const TAIAssistantEdits& previous)
{
  StoreEdits(FShownItem);
  TAIAssistantEdits edits = previous;
  TAIAssistantOptions& options = edits.Options;
  options.AIAssistantShow = ckAIAssistantShow->isChecked();
  options.AIAssistantEnable = ckAIAssistantEnable->isChecked();
  // Index -1 means that the stored value is not among the entries; the previous value is then kept
  // rather than replaced by the 0 an empty selection would give.
  if (cbAIAssistantEnterKeyAction->currentIndex() >= 0)
    options.AIAssistantEnterKeyAction = cbAIAssistantEnterKeyAction->currentData().toInt();
  options.AIAssistantEnableCompareAI = ckAIAssistantEnableCompareAI->isChecked();
  if (cbAIAssistantAskAILanguage->currentIndex() >= 0)
    options.AIAssistantAskAILanguage = cbAIAssistantAskAILanguage->currentData().toInt();
  edits.Configs.clear();
  for (int row = 0; row < vtAIAssistantConfig->count(); ++row) {
    // Each result is a separate copy, so further edits on the page do not reach edits already
    // handed out.
    std::unique_ptr<TCMAIAssistantConfig> config = CopyAIAssistantConfig(*ItemAt(row)->Config);
    if (config->FUUID_Cache.isEmpty())
      config->FUUID_Cache = NewGuidString();
    // The UUID is written back to the row, so a second Read returns the same one instead of making
    // the configuration look like another new one.
    ItemAt(row)->Config->FUUID_Cache = config->FUUID_Cache;
    edits.Configs.push_back(std::move(config));
  }
  return edits;
}

void TOptionAIAssistantPage::ChooseModel()
{
  // For this provider a web page is opened instead of the picker, and the model field stays as it
  // is.
  if (FShownProvider == AIAssistantProviderByteDance) {
    ShellOpen(u"https://www.volcengine.com/docs/82379/1330310"_s, QString(), QString());
    return;
  }
  TOptionAIAssistantModelForm picker(FDialog);
  // The picker gets the texts from the fields, so a host or key just typed is used without being
  // stored first.
  picker.FAPIHost = edAIAssistantAPIHost->text();
  picker.FAPIKey = edAIAssistantAPIKey->text();
  picker.FModel = edAIAssistantModel->text();
  picker.FProvider = FShownProvider;
  picker.PrepareShow();
  // Only the field changes here; the configuration gets the name when the fields are next stored.
  // A cancelled picker or an empty choice keeps the typed model.
  if (picker.exec() == QDialog::Accepted && !picker.Model().isEmpty())
    edAIAssistantModel->setText(picker.Model());
}

// The test runs on a worker with the dialog disabled, all but the bar, whose Cancel stays usable.
void TOptionAIAssistantPage::TestConnection()
{
  TAIAssistantConfigItem* item = CurrentItem();
  // One test runs at a time. ValidateItem also stores the fields and shows the error bar itself,
  // so a failed check needs no message here.
  if (FTesting || !item || !ValidateItem(item))
    return;
  // The values are read from the widgets now, because the worker must not touch widgets.
  const int32_t provider = FShownProvider;
  const QString host = edAIAssistantAPIHost->text();
  const QString key = edAIAssistantAPIKey->text();
  const QString model = edAIAssistantModel->text();
  const uint32_t formID = FDialog->FormID();
  FNotificationBar->hide();
  // Without a parent the bar is no part of the dialog while that is disabled, so its Cancel button
  // is left out. setParent also hides a widget, which is why the bar shows up again only when
  // PlaceBar calls show.
  FNotificationBar->setParent(nullptr);
  FDialog->DisableUIOwn();
  FNotificationBar->setParent(FDialog);
  FTesting = true;
  ShowTestingBar(AIText("Testing connection") + u"..."_s);
  const QPointer<TOptionAIAssistantPage> page(this);
  DeverirThreadCenter->StartThread([page, formID, provider, host, key, model] {
    QString error;
    const TCMAIAssistantTestModelConnectionResult result =
      AIAssistantTestModelConnection(provider, host, key, model, error);
    DeverirThreadCenter->Queue([page, formID, result, error] {
      // The dialog or the page may be gone by the time the test ends; the result is then dropped.
      if (!IsFormIDAlive(formID) || !page)
        return;
      // The flag, the bar and the dialog are all back in order before TestFinished goes out, so a
      // listener may start the next test at once.
      page->FTesting = false;
      page->ShowTestResult(result, error);
      page->FDialog->EnableUIOwn();
      emit page->TestFinished(result);
    });
  });
}

void TOptionAIAssistantPage::PlaceBar()
{
  // The width is fixed before the layout is updated, since wrapped text needs it to give the
  // height used below.
  FNotificationBar->setFixedWidth(FDialog->width());
  FNotificationBar->UpdateLayout();
  const QPoint anchor = FAboveBar->mapTo(FDialog, QPoint(0, 0));
  // Puts the bar's lower edge on the upper edge of FAboveBar: with that widget at y 400 and a bar
  // 60 high, the bar goes to y 340.
  FNotificationBar->move(0, anchor.y() - FNotificationBar->height());
  FNotificationBar->show();
  // The bar overlaps its siblings and has to lie on top of them.
  FNotificationBar->raise();
}

void TOptionAIAssistantPage::ShowErrorBar(const QString& title, const QString& message)
{
  // The bar is one shared widget, so a Cancel button left by a test is removed first. Each way of
  // showing it sets the copy, dismiss and auto-hide options anew for the same reason.
  FNotificationBar->ClearAllButtons();
  FNotificationBar->SetStyle(nbsError);
  FNotificationBar->SetTitle(title);
  FNotificationBar->SetMessage(message);
  FNotificationBar->SetShowCopyButton(true);
  FNotificationBar->SetShowDismissButton(true);
  FNotificationBar->SetAutoHideEnabled(false);
  PlaceBar();
}

void TOptionAIAssistantPage::ShowTestingBar(const QString& title)
{
  FNotificationBar->ClearAllButtons();
  FNotificationBar->SetStyle(nbsLoading);
  FNotificationBar->SetTitle(title);
  FNotificationBar->SetMessage(QString());
  // Cancel only requests the end. The bar is built again with the canceling title and stays until
  // the running test delivers its result through the usual callback. The request itself goes to a
  // worker so that the main thread does not wait for it.
  FNotificationBar->AddButton(AIText("Cancel"), [this] {
    ShowTestingBar(AIText("Canceling") + u"..."_s);
    DeverirThreadCenter->StartThread([] { AIAssistantCancelTestModelConnection(); });
  });
  FNotificationBar->SetShowCopyButton(false);
  // There is no dismiss button while a test runs, as the bar is the only part of the dialog still
  // usable then.
  FNotificationBar->SetShowDismissButton(false);
  FNotificationBar->SetAutoHideEnabled(false);
  PlaceBar();
}

// Turns the outcome into the bar's final state. Success hides by itself after the interval, an
// error stays until it is dismissed and can be copied, and a cancelled test leaves no message
// because the user asked for it.
void TOptionAIAssistantPage::ShowTestResult(TCMAIAssistantTestModelConnectionResult result, const QString& message)
{
  switch (result) {
  case AIAssistantTestModelConnectionSuccess:
    FNotificationBar->ClearAllButtons();
    FNotificationBar->SetStyle(nbsReady);
    FNotificationBar->SetTitle(AIText("Connection Successful"));
    FNotificationBar->SetMessage(QString());
    FNotificationBar->SetShowCopyButton(false);
    FNotificationBar->SetShowDismissButton(false);
    FNotificationBar->SetAutoHideInterval(10000);
    FNotificationBar->SetAutoHideEnabled(true);
    PlaceBar();
    break;
  case AIAssistantTestModelConnectionCancelled:
    FNotificationBar->hide();
    break;
  case AIAssistantTestModelConnectionError:
    ShowErrorBar(AIText("Test Failed"), message);
    break;
  }
}
