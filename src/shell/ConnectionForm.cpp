/*
 * Runs the dialog that edits one connection through a form service of the core library. The
 * constructor builds every page once, and PrepareShowLibCC, called once per form, creates the
 * service, shows the rows of the connection's kind and lets a worker open it. PrepareCompleted
 * then binds the wrappers to the service's dirty copy and loads the controls from it. Saving,
 * testing and discovering first write the controls back to that copy and then run on a worker
 * while FBusy is set. Results return to the main thread, where the form's ID is checked before the
 * form is used.
 */
#include "shell/ConnectionForm.h"

#include "shell/ConnectionAddToBox.h"
#include "shell/ConnectionFormChecks.h"
#include "shell/ConnectionSentinelMastersForm.h"
#include "shell/ConnectionStatusStrip.h"
#include "shell/ConnectionURIPanel.h"
#include "shell/SqlServerHostPicker.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/DeverirAssert.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/CloudUpgradeOffer.h"
#include "forms/InputBox.h"
#include "forms/LibccBaseForm.h"
#include "forms/WDialogs.h"
#include "cloud/ResolveConflictDialogForm.h"
#include "model/CMServer.h"
#include "model/CMServerSettings.h"
#include "model/CMVirtualGroup.h"
#include "model/CONotificationCenter.h"
#include "theme/NotificationBar.h"

#include "ccrecords.h"
#include "forms/PasswordEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVariant>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

// The constructor registers each handler by the text "On" plus the notification's name. A new
// notification therefore needs a handler named that way, an entry here and its name in the
// constructor's list.
DEVERIR_NOTIFICATION_TABLE(TConnectionForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TConnectionForm, OnCCConnFormTestConnectionMessageChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TConnectionForm, OnCCConnFormTestConnectionFailed),
                           DEVERIR_NOTIFICATION_HANDLER(TConnectionForm, OnDeverirCloudSaveFileQuotaExceeded),
                           DEVERIR_NOTIFICATION_HANDLER(TConnectionForm, OnDeverirCloudSaveFileConflict))

namespace {

constexpr int ConnFormWidth = 900;
constexpr int ConnFormHeight = 700;
// In milliseconds, so the bar of a successful test goes after 10 seconds. Only that bar turns
// auto-hide on.
constexpr int TestSucceededHideMs = 10000;

// The connection and settings wrappers of a kind, made without a handle.
template <class TServer, class TSettings>
std::pair<std::unique_ptr<TCMServer>, std::unique_ptr<TCMServerSettings>> KindWrappers()
{
  return {std::make_unique<TServer>(), std::make_unique<TSettings>()};
}

// Pairs a connection kind with its own server and settings classes. An unlisted kind falls through
// to the DaMeng pair, so a kind added to the dialog needs its own case here.
std::pair<std::unique_ptr<TCMServer>, std::unique_ptr<TCMServerSettings>> NewKindWrappers(TCCConnType kind)
{
  switch (kind) {
  case ccMYSQL:
    return KindWrappers<TCMServer_MYSQL, TCMServerSettings_MYSQL>();
  case ccMARIADB:
    return KindWrappers<TCMServer_MARIADB, TCMServerSettings_MARIADB>();
  case ccPGSQL:
    return KindWrappers<TCMServer_PGSQL, TCMServerSettings_PGSQL>();
  case ccSQLITE:
    return KindWrappers<TCMServer_SQLITE, TCMServerSettings_SQLITE>();
  case ccORA:
    return KindWrappers<TCMServer_ORA, TCMServerSettings_ORA>();
  case ccMSSQL:
    return KindWrappers<TCMServer_MSSQL, TCMServerSettings_MSSQL>();
  case ccMONGODB:
    return KindWrappers<TCMServer_MONGODB, TCMServerSettings_MONGODB>();
  case ccREDIS:
    return KindWrappers<TCMServer_REDIS, TCMServerSettings_REDIS>();
  case ccODBC:
    return KindWrappers<TCMServer_ODBC, TCMServerSettings_ODBC>();
  case ccSNOWFLAKE:
    return KindWrappers<TCMServer_SNOWFLAKE, TCMServerSettings_ODBC_SNOWFLAKE>();
  case ccDAMENG:
  default:
    return KindWrappers<TCMServer_DAMENG, TCMServerSettings_ODBC_DAMENG>();
  }
}

// A new SSH host key is trusted only when the user says so, on the main thread while the testing
// worker waits; the engine remembers a trusted key and refuses one that changed.
uint8_t AskConnFormSshHostKey(const char* host, int32_t port, const char* fingerprint)
{
  const QString message =
    Translate(u"The SSH server %1:%2 presents a host key that is not known yet.\n\nFingerprint: %3\n\n"
              u"Trust this key and connect?"_s)
      .arg(QString::fromUtf8(host), QString::number(port), QString::fromUtf8(fingerprint));
  // Stays false for any answer but Trust, so closing the question refuses the key.
  bool trusted = false;
  // Synchronize returns only after the main thread has run the lambda, which is why it may use the
  // locals by reference and why the answer is there for the return below.
  DeverirThreadCenter->Synchronize([&] {
    trusted = WAskYesNo(Translate(u"SSH Host Key"_s), message, Translate(u"Trust"_s), Translate(u"Cancel"_s), false,
                        false, StockIconQuestion) == mrYes;
  });
  return trusted ? 1 : 0;
}

// Copies of a notification's C strings. The handlers take them before they queue their work, so
// the queued step does not reach back into the sender's record.
struct TTestMessageCopy {
  QString Message;
  QString Link;
};

TTestMessageCopy CopyTestMessage(void* ccUserInfo)
{
  const auto* record = static_cast<const STConnFormTestMessage*>(ccUserInfo);
  // A missing record gives two empty strings, and a null field inside a record gives an empty one.
  if (!record)
    return {};
  return {QString::fromUtf8(record->message ? record->message : ""),
          QString::fromUtf8(record->link ? record->link : "")};
}

} // namespace

// The layout is handed out through the reference. The page has no parent yet; the tab widget or
// scroll area that receives it takes it over.
QWidget* TConnectionForm::FormPage(QFormLayout*& form)
{
  auto* page = new QWidget;
  form = new QFormLayout(page);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return page;
}

// The helper objects are made in the order in which they are needed: the databases and sentinel
// objects before CreatePages, which asks them for their pages, and the profiles object before
// CreateBottomBar, which takes its pane button. No connection kind is known here, so the rows get
// their final visibility later in SetupControls.
TConnectionForm::TConnectionForm(QWidget* owner) : TWindowBaseForm(owner)
{
  setObjectName(u"ConnectionForm"_s);
  // A dialog of its own fits its screen; embedded in the wizard it takes the wizard's page.
  SetFitsScreenOnShow(true);
  setWindowTitle(Translate(u"Connection"_s));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // A host that embeds the form lifts this fixed size again after construction, as
  // CreateConnectionDialog does.
  setFixedSize(ConnFormWidth, ConnFormHeight);

  auto* layout = new QVBoxLayout(this);
  FStatusStrip = new TConnStatusStrip;
  // Dismissing the bar only hides it, so its text is still there to be shown again. The style
  // check keeps the arrow from bringing back a testing or success message.
  connect(FStatusStrip, &TConnStatusStrip::ErrorArrowClicked, this, [this] {
    if (FNotificationBar->Style() == nbsError)
      PlaceNotificationBar();
  });
  FPageControl = new QTabWidget;
  FPageControl->setObjectName(u"PageControl1"_s);
  // The port is passed as a function, not as a value or widget, because edPort is only made later
  // in CreatePages.
  FMembers = new TConnectionFormMembers([this] { return edPort->text(); }, this);
  connect(FMembers, &TConnectionFormMembers::Changed, this, &TConnectionForm::ResetConnStatus);
  connect(FMembers, &TConnectionFormMembers::DiscoverClicked, this, &TConnectionForm::btDiscoverClick);
  FDatabases = new TConnectionFormDatabases(*this, this);
  connect(FDatabases, &TConnectionFormDatabases::FetchRunning, this, [this](bool running) {
    btOK->setEnabled(!running);
    // The same rule as in LayoutSqliteFileMode. Without it the end of a fetch would turn the
    // button on for an SQLite file that is still to be created.
    btTestConnection->setEnabled(!running && (FConnType != ccSQLITE || rbExisting->isChecked()));
  });
  connect(FDatabases, &TConnectionFormDatabases::FetchFinished, this, &TConnectionForm::DatabaseListFetched);
  FSentinelList = new TConnectionFormSentinelList(*this, this);
  connect(FSentinelList, &TConnectionFormSentinelList::Changed, this, &TConnectionForm::ResetConnStatus);
  connect(FSentinelList, &TConnectionFormSentinelList::Refreshed, this, &TConnectionForm::SentinelsRefreshed);
  CreatePages();
  FProfiles = new TConnectionFormProfiles(*this, this);
  connect(FProfiles, &TConnectionFormProfiles::ShownProfileChanged, this, [this](bool mainShown) {
    // The connection's name and its settings location are the connection's, not a profile's.
    edConnectionName->setEnabled(mainShown);
    edSettingSavePath->setEnabled(mainShown);
    // The browse button is no member of the form; AddFolderEdit leaves it on the edit as this
    // property.
    if (auto* browse = qobject_cast<QWidget*>(edSettingSavePath->property("pickerButton").value<QObject*>()))
      browse->setEnabled(mainShown);
  });
  auto* client = new QVBoxLayout;
  client->addWidget(FProfiles->NameLabel());
  client->addWidget(FStatusStrip);
  client->addWidget(FPageControl, 1);
  auto* content = new QWidget;
  content->setObjectName(u"plContent"_s);
  auto* conn = new QHBoxLayout(content);
  conn->setContentsMargins(0, 0, 0, 0);
  conn->addWidget(FProfiles->Pane());
  conn->addLayout(client, 1);
  // On a screen too small for the pages (and in the wizard's page) they scroll, while the buttons
  // below them stay in view.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"sbContent"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);
  layout->addWidget(CreateBottomBar());

  FNotificationBar = new TNotificationBar(this);
  FNotificationBar->setObjectName(u"NotificationBar"_s);
  FNotificationBar->SetWordWrap(true);
  // This becomes button 0, the index by which the testing, success and failure bars show or hide
  // it.
  FNotificationBar->AddButton(Translate(u"Cancel"_s), [this] { CancelTestConnection(); });
  FNotificationBar->OnDismiss = [this] { FNotificationBar->hide(); };
  FNotificationBar->hide();
  FURIPanel = new TConnectionURIPanel(this);
  connect(FURIPanel, &TConnectionURIPanel::ApplyClicked, this, &TConnectionForm::URIApplyClick);
  connect(FURIPanel, &TConnectionURIPanel::CancelClicked, this, &TConnectionForm::CloseURIPanel);
  FConnectionParametersMemoPanel =
    new TConnectionMemoPanel(this, u"ConnectionParametersMemoPanel"_s, u"Connection Parameters"_s);
  FInitialQueriesMemoPanel = new TConnectionMemoPanel(this, u"InitialQueriesMemoPanel"_s, u"Initial Queries"_s);
  for (TConnectionMemoPanel* panel : {FConnectionParametersMemoPanel, FInitialQueriesMemoPanel}) {
    connect(panel, &TConnectionMemoPanel::OKClicked, this, [this, panel] { CloseMemoPanel(panel, true); });
    connect(panel, &TConnectionMemoPanel::CancelClicked, this, [this, panel] { CloseMemoPanel(panel, false); });
  }

  // Empty events hide the Back and import buttons until a host sets its own.
  SetBackEvent({});
  SetLoadSettingsEvent({});
  CCDeverir->connFormSetSshHostKeyQuestionCallback(AskConnFormSshHostKey);
  // Each handler compares the subject it receives with a handle this form is working on and drops
  // the notification when they differ.
  if (CONotificationCenter)
    for (const QString& name : {u"CCConnFormTestConnectionMessageChanged"_s, u"CCConnFormTestConnectionFailed"_s,
                                u"DeverirCloudSaveFileQuotaExceeded"_s, u"DeverirCloudSaveFileConflict"_s})
      CONotificationCenter->addObserver(this, this, u"On"_s + name, name, 0, nullptr);
  FStatusStrip->SetArrows(ConnStatusArrows(TestConnectionStatusUnknown, false, false, false));
}

TConnectionForm::~TConnectionForm()
{
  // No handler may run on a form that is half gone; the base form releases the form service.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

// Gives 0 before the wrappers exist and as long as no dirty copy is bound to them.
TDeverirHandle TConnectionForm::GetDirtyServerHandle() const { return FCMServer ? FCMServer->FCCHandle : 0; }

// The status part is a prefix such as "Testing - " and is empty when no work runs, so the window
// then shows the plain title.
QString TConnectionForm::Caption() const { return FStatusCap + FTitleCap; }

void TConnectionForm::RefreshCaption() { setWindowTitle(Caption()); }

void TConnectionForm::SetBackEvent(TFormEvent event)
{
  FBackEvent = std::move(event);
  btBack->setVisible(bool(FBackEvent));
}

void TConnectionForm::SetLoadSettingsEvent(TFormEvent event)
{
  FLoadSettingsEvent = std::move(event);
  UpdateLoadSettingsButton();
}

// With an import on offer the import button drops a menu down that holds the import and the URI
// panel, and the URI button makes way for it.
void TConnectionForm::UpdateLoadSettingsButton()
{
  const bool offered = bool(FLoadSettingsEvent);
  btLoadSettings->setVisible(offered);
  btLoadSettings->setMenu(offered ? PopupLoadSettings : nullptr);
  btURI->setVisible(!offered);
}

// ---- Pages ---------------------------------------------------------------------------------

namespace {

// A page of more rows than the others scrolls on its own, so that it does not make the pages as
// tall as itself (and every other page scroll) where the window has room for the others whole.
QWidget* OwnScrollingPage(QWidget* page)
{
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  // The Ignored vertical policy is what keeps the page's full height out of the tab widget's size
  // hint.
  scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  return scroll;
}

} // namespace

void TConnectionForm::CreatePages()
{
  // Entry i of this list is tab i of the page control. ShowPages, ShowPage and VisiblePages all
  // rely on that, so tabs are hidden and shown but not removed or moved; a page added here gets
  // its tab from the loop below.
  FPages = {
    {TConnFormPage::General, CreateGeneralPage()},
    {TConnFormPage::Sentinels, FSentinelList->CreatePage(GetScaledValue(300))},
    {TConnFormPage::Advanced, CreateAdvancedPage()},
    {TConnFormPage::Databases, FDatabases->Page()},
    {TConnFormPage::SentinelSSL, CreateSentinelSslPage()},
    {TConnFormPage::SSL, CreateSslPage()},
    {TConnFormPage::SSH, CreateSshPage()},
    {TConnFormPage::HTTP, OwnScrollingPage(CreateHttpPage())},
    {TConnFormPage::Compatibility, CreateCompatibilityPage()},
    {TConnFormPage::Remarks, CreateRemarksPage()},
  };
  // These captions are provisional; ShowPages sets them again for the connection's kind.
  for (const TPage& page : FPages)
    FPageControl->addTab(page.Widget, ConnFormPageCaption(page.Kind, ccUnknown));
}

// Adds a labelled edit and records its layout in FRowLayouts, through which SetRowShown and
// SetRowEnabled find the row and its label. The textEdited signal comes from the user's input
// only, so filling the edit with setText while settings are loaded does not reset the test status.
QLineEdit* TConnectionForm::AddEdit(QFormLayout* form, const QString& name, const QString& caption)
{
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  form->addRow(caption, edit);
  FRowLayouts.insert(edit, form);
  connect(edit, &QLineEdit::textEdited, this, &TConnectionForm::ResetConnStatus);
  return edit;
}

QLineEdit* TConnectionForm::AddPasswordEdit(QFormLayout* form, const QString& name, const QString& caption)
{
  QLineEdit* edit = AddEdit(form, name, caption);
  SetupPasswordEdit(edit);
  // The filter sees a key before the edit does, which lets eventFilter remove the mask in time for
  // the typed character to land in an empty edit.
  edit->installEventFilter(this);
  // A paste or a drop from the context menu or the mouse reaches no key filter: what it brought
  // replaces the mask as typing would.
  connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
    // For ordinary typing the mask is already gone here, because eventFilter cleared it on the key
    // press. Only text that came without such a key gets past this test.
    if (!IsMasked(edit))
      return;
    // The mark is removed first, so the new text counts as the user's password. setText does not
    // emit textEdited, so this handler does not start itself again.
    FMaskedEdits.remove(edit);
    edit->setText(TextTypedOverMask(text));
  });
  return edit;
}

// An edit with a "..." button beside it, the two as one row.
std::pair<QLineEdit*, QToolButton*> TConnectionForm::AddBrowseEdit(QFormLayout* form, const QString& name,
                                                                   const QString& caption)
{
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  auto* browse = new QToolButton;
  browse->setText(u"..."_s);
  rowLayout->addWidget(edit, 1);
  rowLayout->addWidget(browse);
  form->addRow(caption, row);
  // The key is the widget that holds both controls, not the edit, so showing or hiding the row
  // takes the button with it. SetRowShown and SetRowEnabled get from the edit to this widget
  // through its parent.
  FRowLayouts.insert(row, form);
  return {edit, browse};
}

QLineEdit* TConnectionForm::AddFileEdit(QFormLayout* form, const QString& name, const QString& caption)
{
  const std::pair<QLineEdit*, QToolButton*> row = AddBrowseEdit(form, name, caption);
  QLineEdit* edit = row.first;
  QToolButton* browse = row.second;
  // Drops the "ed" prefix, so edClientKey gets a button named btClientKey.
  browse->setObjectName(u"bt"_s + name.mid(2));
  connect(edit, &QLineEdit::textEdited, this, &TConnectionForm::ResetConnStatus);
  // A cancelled picker leaves the edit as it was; a chosen file resets the status as typing does.
  connect(browse, &QToolButton::clicked, this, [this, edit] {
    const QString chosen = QFileDialog::getOpenFileName(this, {}, edit->text());
    // Choosing the file that is already entered changes nothing and keeps the last test result.
    if (!chosen.isEmpty() && chosen != edit->text()) {
      edit->setText(chosen);
      ResetConnStatus();
    }
  });
  // A double click on the edit opens the same picker.
  edit->setProperty("pickerButton", QVariant::fromValue<QObject*>(browse));
  // Needed for the double click: eventFilter reads the property set above and clicks the button it
  // finds there.
  edit->installEventFilter(this);
  return edit;
}

// A folder is only chosen, never typed: the edit is read-only and its "..." button asks.
QLineEdit* TConnectionForm::AddFolderEdit(QFormLayout* form, const QString& name, const QString& caption)
{
  const std::pair<QLineEdit*, QToolButton*> row = AddBrowseEdit(form, name, caption);
  QLineEdit* edit = row.first;
  QToolButton* browse = row.second;
  edit->setReadOnly(true);
  browse->setObjectName(u"btSettingSavePath"_s);
  // Enabled and disabled with its edit.
  edit->setProperty("pickerButton", QVariant::fromValue<QObject*>(browse));
  connect(browse, &QToolButton::clicked, this, [this, edit] {
    // An empty or relative text is no folder to start from, so the picker then opens on the
    // desktop.
    const QString start = QDir::isAbsolutePath(edit->text())
                            ? edit->text()
                            : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString chosen = QFileDialog::getExistingDirectory(this, Translate(u"Settings Location"_s), start);
    if (!chosen.isEmpty())
      edit->setText(QDir::toNativeSeparators(chosen));
  });
  return edit;
}

// A text of several lines with a "..." button that opens it in the memo panel over the dialog.
QPlainTextEdit* TConnectionForm::AddMemoRow(QFormLayout* form, const QString& name, const QString& caption, int height)
{
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  auto* memo = new QPlainTextEdit;
  // The name comes without a prefix here, unlike in AddFileEdit: InitialQueries makes
  // edInitialQueries and btInitialQueries.
  memo->setObjectName(u"ed"_s + name);
  memo->setMaximumHeight(height);
  // Mouse events of a plain text edit arrive at its viewport, so the filter is installed there and
  // eventFilter compares with viewport() rather than with the memo.
  memo->viewport()->installEventFilter(this);
  auto* button = new QToolButton;
  button->setObjectName(u"bt"_s + name);
  button->setText(u"..."_s);
  rowLayout->addWidget(memo, 1);
  rowLayout->addWidget(button, 0, Qt::AlignTop);
  form->addRow(caption, row);
  FRowLayouts.insert(row, form);
  connect(button, &QToolButton::clicked, this, [this, memo] { OpenMemoPanel(memo); });
  return memo;
}

// The memo's text in the panel of its own; the rest of the dialog waits for OK or Cancel.
void TConnectionForm::OpenMemoPanel(QPlainTextEdit* memo)
{
  // Every memo other than the connection parameters is taken for the initial queries. A third memo
  // row would need its own panel and its own case here and in CloseMemoPanel.
  const bool parameters = memo == edConnectionParameters;
  TConnectionMemoPanel* panel = parameters ? FConnectionParametersMemoPanel : FInitialQueriesMemoPanel;
  // CloseMemoPanel undoes this, for OK and Cancel alike.
  SetConnPanelEnabled(false);
  panel->ShowText(memo->toPlainText(), FConnType,
                  parameters ? ConnFormParametersHint(FConnType) : ConnFormInitialQueriesHint(FConnType));
}

void TConnectionForm::CloseMemoPanel(TConnectionMemoPanel* panel, bool keep)
{
  // Without keep, the panel's text is dropped and the memo still holds what it had before the
  // panel opened.
  if (keep)
    (panel == FConnectionParametersMemoPanel ? edConnectionParameters : edInitialQueries)->setPlainText(panel->Text());
  panel->hide();
  SetConnPanelEnabled(true);
}

TConnectionMemoPanel* TConnectionForm::MemoPanel(bool parameters) const
{
  return parameters ? FConnectionParametersMemoPanel : FInitialQueriesMemoPanel;
}

QCheckBox* TConnectionForm::AddCheck(QFormLayout* form, const QString& name, const QString& caption)
{
  auto* check = new QCheckBox(caption);
  check->setObjectName(name);
  form->addRow(check);
  FRowLayouts.insert(check, form);
  return check;
}

// A row is its field with the label in front; a file edit's row is its parent.
void TConnectionForm::SetRowEnabled(QWidget* field, bool enabled)
{
  QWidget* row = FRowLayouts.contains(field) ? field : field->parentWidget();
  row->setEnabled(enabled);
  // A widget that was never registered gives a null layout; it is still enabled or disabled
  // itself, only the label step is skipped.
  if (QFormLayout* form = FRowLayouts.value(row))
    if (QWidget* label = form->labelForField(row))
      label->setEnabled(enabled);
}

// Shows or hides a whole row with its label, and also enables or disables the field. Since showing
// a row enables its field, any rule that keeps a visible field disabled has to be applied after
// this call; SetupControls and LayoutGeneralRows are ordered that way.
void TConnectionForm::SetRowShown(QWidget* field, bool shown)
{
  QWidget* row = FRowLayouts.contains(field) ? field : field->parentWidget();
  if (QFormLayout* form = FRowLayouts.value(row))
    form->setRowVisible(row, shown);
  field->setEnabled(shown);
}

QWidget* TConnectionForm::CreateGeneralPage()
{
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(form);
  page->setObjectName(u"plGeneral"_s);
  edConnectionName = AddEdit(form, u"edConnectionName"_s, ConnFormColon(u"Connection Name"_s));
  CreateAddToRows(form);

  PanelSQLite = new QWidget;
  PanelSQLite->setObjectName(u"PanelSQLite"_s);
  auto* sqliteModes = new QVBoxLayout(PanelSQLite);
  sqliteModes->setContentsMargins(0, 0, 0, 0);
  rbExisting = new QRadioButton(Translate(u"Existing Database File"_s));
  rbExisting->setObjectName(u"rbExisting"_s);
  rbSQLite3 = new QRadioButton(Translate(u"New SQLite 3"_s));
  rbSQLite3->setObjectName(u"rbSQLite3"_s);
  rbSQLite2 = new QRadioButton(Translate(u"New SQLite 2"_s));
  rbSQLite2->setObjectName(u"rbSQLite2"_s);
  for (QRadioButton* mode : {rbExisting, rbSQLite3, rbSQLite2}) {
    sqliteModes->addWidget(mode);
    // A change of mode toggles two buttons, the one going off and the one going on. The test lets
    // the layout run once, for the new mode.
    connect(mode, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        LayoutSqliteFileMode();
    });
  }
  // This fires toggled while most of the controls are still to be made. It relies on the kind
  // check at the top of LayoutSqliteFileMode to go no further.
  rbExisting->setChecked(true);
  form->addRow(ConnFormColon(u"Type"_s), PanelSQLite);
  FRowLayouts.insert(PanelSQLite, form);
  edDatabaseFileName = AddFileEdit(form, u"edDatabaseFileName"_s, ConnFormColon(u"Database File"_s));

  CreateConfigMethodRow(form);
  cbODBCDataSources = new QComboBox;
  cbODBCDataSources->setObjectName(u"cbODBCDataSources"_s);
  cbODBCDataSources->setEditable(true);
  form->addRow(ConnFormColon(u"Data Source"_s), cbODBCDataSources);
  FRowLayouts.insert(cbODBCDataSources, form);
  CreateKindChoiceRows(form);

  const std::pair<QLineEdit*, QToolButton*> hostRow = AddBrowseEdit(form, u"edHost"_s, ConnFormColon(u"Host"_s));
  edHost = hostRow.first;
  connect(edHost, &QLineEdit::textEdited, this, &TConnectionForm::ResetConnStatus);
  btListMSSQLServer = hostRow.second;
  btListMSSQLServer->setObjectName(u"btListMSSQLServer"_s);
  connect(btListMSSQLServer, &QToolButton::clicked, this, [this] {
    // A cancelled picker returns no value, and the host that was typed stays.
    if (const std::optional<QString> host = PickSqlServerHost(this))
      edHost->setText(*host);
  });
  // The layout knows the row by the widget around the edit, so the label is asked for by the
  // edit's parent. It is kept because LayoutGeneralRows changes its text by kind and provider.
  laHost = qobject_cast<QLabel*>(form->labelForField(edHost->parentWidget()));
  laHost->setObjectName(u"laHost"_s);
  edPort = AddEdit(form, u"edPort"_s, ConnFormColon(u"Port"_s));
  CreateMemberListRows(form);
  CreateKindLogInRows(form);

  PanelServiceName = new QWidget;
  auto* serviceRow = new QHBoxLayout(PanelServiceName);
  serviceRow->setContentsMargins(0, 0, 0, 0);
  edServiceName = new QLineEdit;
  edServiceName->setObjectName(u"edServiceName"_s);
  rbServiceName = new QRadioButton(Translate(u"Service Name"_s));
  rbServiceName->setObjectName(u"rbServiceName"_s);
  rbSID = new QRadioButton(Translate(u"SID"_s));
  rbSID->setObjectName(u"rbSID"_s);
  rbServiceName->setChecked(true);
  serviceRow->addWidget(edServiceName, 1);
  serviceRow->addWidget(rbServiceName);
  serviceRow->addWidget(rbSID);
  form->addRow(ConnFormColon(u"Service Name"_s), PanelServiceName);
  FRowLayouts.insert(PanelServiceName, form);

  edInitialDatabase = AddEdit(form, u"edInitialDatabase"_s, ConnFormColon(u"Initial Database"_s));
  cbAuthentication = AddChoice(form, u"cbAuthentication"_s, ConnFormColon(u"Authentication"_s));
  edUserName = AddEdit(form, u"edUserName"_s, ConnFormColon(u"User Name"_s));
  edPassword = AddPasswordEdit(form, u"edPassword"_s, ConnFormColon(u"Password"_s));
  ckSavePassword = AddCheck(form, u"ckSavePassword"_s, Translate(u"Save password"_s));
  ckSavePassword->setChecked(true);
  ConnectSaveBox(ckSavePassword, edPassword, &TConnectionForm::UpdateLogInRows);
  ckUseMFAPasscode = AddCheck(form, u"ckUseMFAPasscode"_s, Translate(u"Use MFA passcode"_s));
  return page;
}

QWidget* TConnectionForm::CreateAdvancedPage()
{
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(form);
  page->setObjectName(u"plAdvanced"_s);
  edSettingSavePath = AddFolderEdit(form, u"edSettingSavePath"_s, ConnFormColon(u"Settings Location"_s));
  CreateClientDriverRows(form);
  CreateEncodingRows(form);
  cbRole = AddChoice(form, u"cbRole"_s, ConnFormColon(u"Role"_s));
  cbRole->addItems({u"Default"_s, u"SYSDBA"_s, u"SYSOPER"_s});
  ckOSAuthentication = AddCheck(form, u"ckOSAuthentication"_s, Translate(u"OS authentication"_s));
  // The clicked signal comes from the user alone and so resets the test status. The toggled signal
  // below also fires when settings are loaded, so the log-in rows follow the box in both cases.
  connect(ckOSAuthentication, &QCheckBox::clicked, this, &TConnectionForm::ResetConnStatus);
  connect(ckOSAuthentication, &QCheckBox::toggled, this, &TConnectionForm::UpdateLogInRows);
  ckAutoConnect = AddCheck(form, u"ckAutoConnect"_s, Translate(u"Auto connect"_s));
  // Makes an optional value: the check box stands in the label's place, with the edit beside it.
  // Because the box is the row's label, SetRowShown on the edit shows and hides both. The edit
  // starts disabled and follows the box, so the box and not an empty text says whether the value
  // is used.
  const auto optionRow = [&](QCheckBox*& check, QLineEdit*& edit, const QString& name, const QString& caption) {
    check = new QCheckBox(ConnFormColon(caption));
    check->setObjectName(u"ckUse"_s + name);
    edit = new QLineEdit;
    edit->setObjectName(u"ed"_s + name);
    edit->setEnabled(false);
    form->addRow(check, edit);
    FRowLayouts.insert(edit, form);
    connect(check, &QCheckBox::toggled, edit, &QLineEdit::setEnabled);
  };
  optionRow(ckUsePingInterval, edPingInterval, u"PingInterval"_s, u"Keepalive interval (sec)"_s);
  optionRow(ckUseConnectionTimeout, edConnectionTimeout, u"ConnectionTimeout"_s, u"Connection Timeout (sec)"_s);
  optionRow(ckUseReadTimeout, edReadTimeout, u"ReadTimeout"_s, u"Read Timeout (sec)"_s);
  optionRow(ckUseWriteTimeout, edWriteTimeout, u"WriteTimeout"_s, u"Write Timeout (sec)"_s);
  optionRow(ckUseExecutionTimeout, edExecutionTimeout, u"ExecutionTimeout"_s, u"Execution Timeout (sec)"_s);
  optionRow(ckUseServerSelectionTimeout, edServerSelectionTimeout, u"ServerSelectionTimeout"_s,
            u"Server Selection Timeout (ms)"_s);
  optionRow(ckUseSocketTimeout, edSocketTimeout, u"SocketTimeout"_s, u"Socket Timeout (ms)"_s);
  ckTrustServerCertificate = AddCheck(form, u"ckTrustServerCertificate"_s, Translate(u"Trust Server Certificate"_s));
  ckUseEncryption = AddCheck(form, u"ckUseEncryption"_s, Translate(u"Use encryption"_s));
  ckCompression = AddCheck(form, u"ckCompression"_s, Translate(u"Use compression"_s));
  optionRow(ckSocket, edSocket, u"Socket"_s, u"Use named pipe, socket"_s);
  // optionRow named the box ckUseSocket; its name goes without "Use".
  ckSocket->setObjectName(u"ckSocket"_s);
  // A socket file stands for host and port.
  connect(ckSocket, &QCheckBox::clicked, this, [this] {
    // ApplySocketChoice is connected to the user's click only. When the rows are laid out for a
    // kind, LayoutGeneralRows calls it instead.
    ApplySocketChoice();
    ResetConnStatus();
  });
  ckRetryReads = AddCheck(form, u"ckRetryReads"_s, Translate(u"Retryable Reads"_s));
  ckRetryWrites = AddCheck(form, u"ckRetryWrites"_s, Translate(u"Retryable Writes"_s));
  optionRow(ckSessionLimit, edSessionLimit, u"SessionLimit"_s, u"Limit connection sessions"_s);
  ckSessionLimit->setObjectName(u"ckSessionLimit"_s);
  edSessionLimit->setObjectName(u"edSessionLimit"_s);
  ckSQLiteEncrypted = AddCheck(form, u"ckSQLiteEncrypted"_s, ConnFormColon(u"Encrypted"_s));
  edEncryptedPassword = AddPasswordEdit(form, u"edEncryptedPassword"_s, ConnFormColon(u"Password"_s));
  edEncryptedPasswordConfirm =
    AddPasswordEdit(form, u"edEncryptedPasswordConfirm"_s, ConnFormColon(u"Confirm Password"_s));
  ckEncryptedSavePassword = AddCheck(form, u"ckEncryptedSavePassword"_s, Translate(u"Save password"_s));
  CreateCipherRows(form);
  edConnectionParameters = AddMemoRow(form, u"ConnectionParameters"_s, ConnFormColon(u"Connection Parameters"_s), 60);
  edInitialQueries = AddMemoRow(form, u"InitialQueries"_s, ConnFormColon(u"Initial Queries"_s), 80);
  btCompatibility = new QPushButton(Translate(u"Compatibility"_s));
  btCompatibility->setObjectName(u"btCompatibility"_s);
  form->addRow(btCompatibility);
  FRowLayouts.insert(btCompatibility, form);
  connect(btCompatibility, &QPushButton::clicked, this, &TConnectionForm::ShowCompatibilityPage);
  return page;
}

QWidget* TConnectionForm::CreateSslPage()
{
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(form);
  page->setObjectName(u"plSSL"_s);
  ckSSL = AddCheck(form, u"ckSSL"_s, Translate(u"Use SSL"_s));
  cbPGSSLMode = new QComboBox;
  cbPGSSLMode->setObjectName(u"cbPGSSLMode"_s);
  cbPGSSLMode->addItems({u"require"_s, u"verify-ca"_s, u"verify-full"_s});
  // Index 2 is verify-full, the strictest of the three modes: it checks both the certificate chain
  // and the host name.
  cbPGSSLMode->setCurrentIndex(2);
  form->addRow(ConnFormColon(u"SSL Mode"_s), cbPGSSLMode);
  FRowLayouts.insert(cbPGSSLMode, form);
  ckSSLAuthen = AddCheck(form, u"ckSSLAuthen"_s, Translate(u"Use authentication"_s));
  edClientKey = AddFileEdit(form, u"edClientKey"_s, ConnFormColon(u"Client Key"_s));
  edClientKeyPassword = AddPasswordEdit(form, u"edClientKeyPassword"_s, ConnFormColon(u"Client Key Password"_s));
  ckSaveClientKeyPassword = AddCheck(form, u"ckSaveClientKeyPassword"_s, Translate(u"Save password"_s));
  ckWeakCertValidation = AddCheck(form, u"ckWeakCertValidation"_s, Translate(u"Allow any server SSL certificates"_s));
  edClientCert = AddFileEdit(form, u"edClientCert"_s, ConnFormColon(u"Client Certificate"_s));
  edCACert = AddFileEdit(form, u"edCACert"_s, ConnFormColon(u"CA Certificate"_s));
  edRootCertificate = AddFileEdit(form, u"edRootCertificate"_s, ConnFormColon(u"Root Certificate"_s));
  edPGSSLCRL = AddFileEdit(form, u"edPGSSLCRL"_s, ConnFormColon(u"Certificate Revocation List"_s));
  ckAllowInvalidHostNames = AddCheck(form, u"ckAllowInvalidHostNames"_s, Translate(u"Allow invalid host names"_s));
  ckVerifyCACert = AddCheck(form, u"ckVerifyCACert"_s, Translate(u"Verify server certificate against CA"_s));
  edServerNameIndication = AddEdit(form, u"edServerNameIndication"_s, ConnFormColon(u"Server Name Indication"_s));
  edCipher = AddEdit(form, u"edCipher"_s, ConnFormColon(u"Specified Cipher"_s));
  connect(ckSSL, &QCheckBox::toggled, this, &TConnectionForm::UpdateTunnelControls);
  connect(ckSSLAuthen, &QCheckBox::toggled, this, &TConnectionForm::UpdateTunnelControls);
  // These boxes change how the server's certificate is checked, so a test result from before the
  // click no longer holds.
  for (QCheckBox* check : {ckWeakCertValidation, ckVerifyCACert, ckAllowInvalidHostNames})
    connect(check, &QCheckBox::clicked, this, &TConnectionForm::ResetConnStatus);
  connect(ckWeakCertValidation, &QCheckBox::toggled, this, &TConnectionForm::UpdateSslRows);
  ConnectSaveBox(ckSaveClientKeyPassword, edClientKeyPassword, &TConnectionForm::UpdateSslRows);
  return page;
}

QWidget* TConnectionForm::CreateRemarksPage()
{
  auto* page = new QWidget;
  page->setObjectName(u"plRemarks"_s);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(ConnFormColon(u"Remarks"_s)));
  FRemarksMemo = new QPlainTextEdit;
  FRemarksMemo->setObjectName(u"FRemarksMemo"_s);
  layout->addWidget(FRemarksMemo, 1);
  layout->addWidget(new QLabel(u"* "_s + Translate(u"Changes will be applied to all connection profiles."_s)));
  return page;
}

QWidget* TConnectionForm::CreateBottomBar()
{
  auto* bar = new QWidget;
  bar->setObjectName(u"plBottom"_s);
  auto* layout = new QHBoxLayout(bar);
  const auto button = [&](QPushButton*& target, const QString& name, const QString& caption) {
    target = new QPushButton(Translate(caption));
    target->setObjectName(name);
    // In a dialog a push button is auto-default and would become the default button when it gets
    // the focus. Turned off, Enter in an edit goes to OK, which is made the default below.
    target->setAutoDefault(false);
  };
  button(btTestConnection, u"btTestConnection"_s, u"Test Connection"_s);
  button(btURI, u"btURI"_s, u"URI..."_s);
  button(btLoadSettings, u"btLoadSettings"_s, u"Import Settings"_s);
  button(btBack, u"btBack"_s, u"Back"_s);
  button(btOK, u"btOK"_s, u"OK"_s);
  button(btCancel, u"btCancel"_s, u"Cancel"_s);
  btOK->setDefault(true);
  layout->addWidget(FProfiles->PaneButton());
  layout->addWidget(btTestConnection);
  layout->addWidget(btURI);
  layout->addWidget(btLoadSettings);
  layout->addStretch();
  layout->addWidget(btBack);
  layout->addWidget(btOK);
  layout->addWidget(btCancel);
  connect(btTestConnection, &QPushButton::clicked, this, &TConnectionForm::btTestConnectionClick);
  connect(btOK, &QPushButton::clicked, this, &TConnectionForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &TConnectionForm::reject);
  connect(btBack, &QPushButton::clicked, this, [this] {
    // The button is hidden while there is no event; the test covers a click that comes without one
    // all the same.
    if (FBackEvent)
      FBackEvent(*this);
  });
  PopupLoadSettings = new QMenu(btLoadSettings);
  PopupLoadSettings->setObjectName(u"PopupLoadSettings"_s);
  QAction* loadSettings =
    PopupLoadSettings->addAction(Translate(u"Import Connection Settings from Project"_s) + u"..."_s, this, [this] {
      if (FLoadSettingsEvent)
        FLoadSettingsEvent(*this);
    });
  loadSettings->setObjectName(u"acLoadSettings"_s);
  PopupLoadSettings->addAction(btURI->text(), this, &TConnectionForm::btURIClick)->setObjectName(u"acLoadURI"_s);
  connect(btURI, &QPushButton::clicked, this, &TConnectionForm::btURIClick);
  return bar;
}

// ---- Layout per kind ----------------------------------------------------------------------

QList<TConnFormPage> TConnectionForm::VisiblePages() const
{
  // The pages in tab order that the current kind and choices leave visible, read from the tab
  // widget itself rather than worked out again.
  QList<TConnFormPage> shown;
  for (qsizetype i = 0; i < FPages.size(); ++i)
    if (FPageControl->isTabVisible(int(i)))
      shown.append(FPages[i].Kind);
  return shown;
}

void TConnectionForm::ShowPage(TConnFormPage page)
{
  for (qsizetype i = 0; i < FPages.size(); ++i)
    if (FPages[i].Kind == page)
      FPageControl->setCurrentIndex(int(i));
}

// The page shown stays shown while its tab does.
void TConnectionForm::ShowPages()
{
  QList<TConnFormPage> pages = ConnFormPages(FConnType, FServiceProvider, GeneralChoices());
  // The compatibility page is not among the pages ConnFormPages returns here; it is added while
  // FCompatibilityShown is set and the provider offers it. PrepareShowLibCC clears the flag.
  if (FCompatibilityShown && ConnFormOffersCompatibility(FConnType, FServiceProvider))
    pages.append(TConnFormPage::Compatibility);
  // Remembered before tabs are hidden, because the tab widget moves to another tab by itself when
  // the current one disappears. The step after the loop goes back to this page if it is still
  // visible.
  QWidget* const current = FPageControl->currentWidget();
  for (qsizetype i = 0; i < FPages.size(); ++i) {
    FPageControl->setTabVisible(int(i), pages.contains(FPages[i].Kind));
    FPageControl->setTabText(int(i), ConnFormPageCaption(FPages[i].Kind, FConnType));
  }
  if (const int index = FPageControl->indexOf(current); index >= 0 && FPageControl->isTabVisible(index))
    FPageControl->setCurrentIndex(index);
}

// Host and port give way to a socket file, only where the socket row shows.
void TConnectionForm::ApplySocketChoice()
{
  if (!ConnFormAdvancedRows(FConnType, FServiceProvider).Socket)
    return;
  // For kinds without a socket row the function has returned by now, so a leftover tick in the
  // hidden box cannot lock host and port.
  edHost->setEnabled(!ckSocket->isChecked());
  edPort->setEnabled(!ckSocket->isChecked());
}

// Lays out all pages for the current kind and provider. It runs at preparation and again when the
// provider changes, so each row is set both ways, shown or hidden. Visibility comes first and the
// enabled states last, because SetRowShown enables every field it shows.
void TConnectionForm::SetupControls()
{
  ShowPages();
  LayoutGeneralRows();
  if (ConnFormGeneralRows(FConnType, FServiceProvider, GeneralChoices()).DataSource)
    FillODBCDataSources();
  // Whatever floats over the pages belongs to the earlier layout and is put away: the notice, the
  // URI panel and both memo panels.
  FNotificationBar->hide();
  CloseURIPanel();
  FConnectionParametersMemoPanel->hide();
  FInitialQueriesMemoPanel->hide();
  btBack->setVisible(bool(FBackEvent));
  UpdateLoadSettingsButton();

  // Advanced rows by kind.
  const bool hosted = FConnType != ccSQLITE && FConnType != ccODBC;
  // Snowflake and DaMeng count as hosted, which gives them the session limit further down, but
  // they have no keepalive row.
  SetRowShown(edPingInterval, hosted && FConnType != ccSNOWFLAKE && FConnType != ccDAMENG);
  SetRowShown(edConnectionTimeout, FConnType == ccMYSQL || FConnType == ccMSSQL || FConnType == ccMARIADB ||
                                     FConnType == ccMONGODB || FConnType == ccREDIS);
  SetRowShown(ckCompression, FConnType == ccMYSQL || FConnType == ccMARIADB);
  const TConnFormAdvancedRows advanced = ConnFormAdvancedRows(FConnType, FServiceProvider);
  SetRowShown(cbRole, advanced.OracleRole);
  SetRowShown(ckOSAuthentication, advanced.OracleRole);
  SetRowShown(edReadTimeout, advanced.ReadWriteTimeouts);
  SetRowShown(edWriteTimeout, advanced.ReadWriteTimeouts);
  SetRowShown(edExecutionTimeout, advanced.ExecutionTimeout);
  for (QWidget* mongo :
       std::initializer_list<QWidget*>{edServerSelectionTimeout, edSocketTimeout, ckRetryReads, ckRetryWrites})
    SetRowShown(mongo, advanced.MongoTimeouts);
  SetRowShown(ckTrustServerCertificate, advanced.SqlServerOptions);
  SetRowShown(ckUseEncryption, advanced.SqlServerOptions);
  SetRowShown(edSocket, advanced.Socket);
  // The unit depends on kind and provider. Only the caption changes here; the number in the edit
  // is not converted.
  ckUseConnectionTimeout->setText(
    ConnFormColon(advanced.TimeoutInMs ? u"Connection Timeout (ms)"_s : u"Connection Timeout (sec)"_s));
  SetRowShown(edSessionLimit, hosted);
  for (QWidget* sqlite :
       {static_cast<QWidget*>(ckSQLiteEncrypted), static_cast<QWidget*>(edEncryptedPassword),
        static_cast<QWidget*>(edEncryptedPasswordConfirm), static_cast<QWidget*>(ckEncryptedSavePassword)})
    SetRowShown(sqlite, FConnType == ccSQLITE);
  LayoutEncodingRows();
  LayoutEncryptionRows();
  SetRowShown(cbClientDriverVersion, FConnType == ccMYSQL || FConnType == ccMARIADB || FConnType == ccMONGODB);
  SetRowShown(cbNativeClientDriver, FConnType == ccMSSQL);
  SetRowShown(btCompatibility, ConnFormOffersCompatibility(FConnType, FServiceProvider));
  LayoutCompatibilityRows();
  SetRowShown(edConnectionParameters, FConnType == ccPGSQL || FConnType == ccMSSQL || FConnType == ccMONGODB ||
                                        FConnType == ccSNOWFLAKE || FConnType == ccDAMENG);
  SetRowShown(edInitialQueries, FConnType != ccODBC && FConnType != ccREDIS);
  // Edited through the session-limit box.
  edSessionLimit->setEnabled(ckSessionLimit->isChecked());
  // SetRowShown has enabled these edits together with their rows. Here each one goes back to
  // following its own check box, as does the list below; an edit left out would accept text while
  // its option is off.
  edPingInterval->setEnabled(ckUsePingInterval->isChecked());
  edConnectionTimeout->setEnabled(ckUseConnectionTimeout->isChecked());
  for (const auto& [check, edit] :
       std::initializer_list<std::pair<QCheckBox*, QLineEdit*>>{{ckUseReadTimeout, edReadTimeout},
                                                                {ckUseWriteTimeout, edWriteTimeout},
                                                                {ckUseExecutionTimeout, edExecutionTimeout},
                                                                {ckUseServerSelectionTimeout, edServerSelectionTimeout},
                                                                {ckUseSocketTimeout, edSocketTimeout},
                                                                {ckSocket, edSocket}})
    edit->setEnabled(check->isChecked());

  // Databases: a custom list of database names, or SQLite's attached files.
  FDatabases->ShowKind(FConnType == ccSQLITE);

  // SSL rows by kind.
  const bool pg = FConnType == ccPGSQL, mysqlLike = FConnType == ccMYSQL || FConnType == ccMARIADB;
  // The rows differ by what a kind's settings can hold: PostgreSQL has a root certificate where
  // the MySQL kinds, MongoDB and Redis have a CA certificate, and MongoDB alone has a password for
  // the client key.
  SetRowShown(cbPGSSLMode, pg);
  SetRowShown(ckSSLAuthen, mysqlLike || pg || FConnType == ccMONGODB);
  SetRowShown(edClientKeyPassword, FConnType == ccMONGODB);
  SetRowShown(ckSaveClientKeyPassword, FConnType == ccMONGODB);
  SetRowShown(edServerNameIndication, FConnType == ccREDIS);
  SetRowShown(edClientCert, mysqlLike || pg || FConnType == ccREDIS);
  SetRowShown(edCACert, mysqlLike || FConnType == ccMONGODB || FConnType == ccREDIS);
  SetRowShown(edRootCertificate, pg);
  SetRowShown(edPGSSLCRL, pg || FConnType == ccMONGODB);
  SetRowShown(ckVerifyCACert, mysqlLike || FConnType == ccMSSQL || FConnType == ccREDIS);
  SetRowShown(ckWeakCertValidation, FConnType == ccMONGODB);
  SetRowShown(ckAllowInvalidHostNames, FConnType == ccMONGODB);
  SetRowShown(edCipher, mysqlLike);
  // These two come last, as the calls above enabled each field they showed, whatever its
  // controlling box says.
  UpdateSshAuthRows();
  UpdateTunnelControls();
}

void TConnectionForm::CreateAddToRows(QFormLayout* form)
{
  cbAddTo = new TConnectionAddToBox;
  form->addRow(ConnFormColon(u"Add To"_s), cbAddTo);
  FRowLayouts.insert(cbAddTo, form);
  laSavePasswordRemark = new QLabel;
  laSavePasswordRemark->setObjectName(u"laSavePasswordRemark"_s);
  // One line, not word-wrapped: the form's layout writes past its row data when a spanning row
  // whose height follows its width is hidden and shown again, and the dialog then crashes.
  form->addRow(laSavePasswordRemark);
  FRowLayouts.insert(laSavePasswordRemark, form);
  connect(cbAddTo, &QComboBox::currentIndexChanged, this, &TConnectionForm::UpdateSavePasswordRemark);
  // Both rows stay hidden until PrepareAddTo knows the mode of the form and whether a cloud
  // account is signed in.
  SetRowShown(cbAddTo, false);
  SetRowShown(laSavePasswordRemark, false);
}

void TConnectionForm::PrepareAddTo()
{
  // The choice is for a connection that is still to be saved somewhere: a new one or a copy, and
  // not of the ODBC kind. Without a signed-in account the saved connections would be the only
  // entry, so the row stays hidden.
  const bool shown = FMode != cfEditConnection && FConnType != ccODBC && TConnectionAddToBox::AnyCloudSignedIn();
  SetRowShown(cbAddTo, shown);
  if (shown)
    cbAddTo->Fill();
  // Called for a hidden box too, so that the remark is emptied and its row hidden with it.
  UpdateSavePasswordRemark();
}

void TConnectionForm::UpdateSavePasswordRemark()
{
  // A hidden box counts as no choice. Asking the box alone is not enough, since hiding its row
  // does not clear what is selected in it.
  const QString remark =
    FRowLayouts.value(cbAddTo)->isRowVisible(cbAddTo) ? cbAddTo->SavePasswordRemark() : QString();
  laSavePasswordRemark->setText(remark);
  SetRowShown(laSavePasswordRemark, !remark.isEmpty());
}

// Shows the rows of the general page that the kind, the provider and the choices made on the page
// call for. The three calls at the end correct what the SetRowShown calls enabled or showed, so
// they have to stay behind them.
void TConnectionForm::LayoutGeneralRows()
{
  const TConnFormGeneralRows rows = ConnFormGeneralRows(FConnType, FServiceProvider, GeneralChoices());
  SetRowShown(PanelSQLite, rows.SqliteFileMode);
  SetRowShown(edDatabaseFileName, rows.DatabaseFile);
  SetRowShown(cbODBCDataSources, rows.DataSource);
  SetRowShown(cbConnTypeOra, rows.OracleConnType);
  SetRowShown(cbTNS, rows.Tns);
  SetRowShown(cbConnType_PGSQL, rows.PgConnType);
  SetRowShown(edHost, rows.Host);
  // The button shares the host's row, which other kinds show too, so it is hidden on its own;
  // PickSqlServerHost serves SQL Server only.
  btListMSSQLServer->setVisible(FConnType == ccMSSQL);
  SetRowShown(edPort, rows.Port);
  SetRowShown(FMembers->Panel(), rows.MemberList);
  SetRowShown(cbHostTypePreference_PGSQL, rows.HostTypePreference);
  SetRowShown(cbAuthentication, rows.Authentication);
  SetRowShown(PanelServiceName, rows.ServiceName);
  SetRowShown(edInitialDatabase, rows.InitialDatabase);
  SetRowShown(edUserName, rows.UserName);
  SetRowShown(edPassword, rows.Password);
  SetRowShown(ckSavePassword, rows.SavePassword);
  LayoutKindLogInRows(rows);
  laHost->setText(ConnFormHostCaption(FConnType, FServiceProvider));
  if (auto* label = qobject_cast<QLabel*>(FRowLayouts.value(FMembers->Panel())->labelForField(FMembers->Panel())))
    label->setText(ConnFormMemberListCaption(FConnType, FServiceProvider));
  // Has to follow the rows above: for a new file it hides the user name and password rows that the
  // general layout has just shown.
  if (rows.SqliteFileMode)
    LayoutSqliteFileMode();
  // The host and port rows were enabled when they were shown, so a ticked socket box has to
  // disable them again here.
  ApplySocketChoice();
  UpdateLogInRows();
}

// An existing SQLite file may need a user and password; a new one is made unencrypted or with
// the typed key, and cannot be tested before it exists.
void TConnectionForm::LayoutSqliteFileMode()
{
  if (FConnType != ccSQLITE)
    return;
  ResetConnStatus();
  const bool existing = rbExisting->isChecked(), sqlite2 = rbSQLite2->isChecked();
  SetRowShown(edUserName, existing);
  SetRowShown(edPassword, existing);
  SetRowShown(ckSavePassword, existing);
  // FBusy is part of the test because the layout also runs during preparation, when the button
  // must stay off.
  btTestConnection->setEnabled(existing && !FBusy);
  // A new SQLite 2 file is made without a key, so the tick is removed as well as locked. A tick
  // left in the disabled box would still be read as a wish for encryption.
  if (sqlite2)
    ckSQLiteEncrypted->setChecked(false);
  ckSQLiteEncrypted->setEnabled(!sqlite2);
  // Only a new SQLite 3 file asks for the key twice. ValidateInputs looks at the same case, there
  // together with the encryption tick.
  SetRowShown(edEncryptedPasswordConfirm, rbSQLite3->isChecked());
  LayoutEncryptionRows();
  UpdateLogInRows();
}

// The client key rows follow "Use authentication" (Redis, which has none, "Use SSL"); the
// certificate rows follow the key, except for MongoDB, where they follow "Use SSL" and a CA
// certificate is of no use once any server certificate is allowed. A box's own state counts, not
// whether the dialog is disabled while it works.
void TConnectionForm::UpdateSslRows()
{
  // isEnabledTo with the parent asks for the box's own flag, whereas isEnabled would also be false
  // when a widget further up is disabled.
  const auto on = [](QCheckBox* check) { return check->isChecked() && check->isEnabledTo(check->parentWidget()); };
  const bool ssl = ckSSL->isChecked();
  SetRowEnabled(cbPGSSLMode, ssl);
  // Has to come before the key is worked out, because on() reads the state set here. When "Use
  // SSL" is unticked, "Use authentication" keeps its tick but is disabled, so on(ckSSLAuthen) is
  // false and the client key rows go off as well.
  SetRowEnabled(ckSSLAuthen, ssl);
  const bool key = FConnType == ccREDIS ? on(ckSSL) : on(ckSSLAuthen);
  // With MongoDB, SSL ticked and authentication unticked, key is false and certificates is true:
  // the CA certificate can be entered while the client key cannot. With MySQL the same ticks turn
  // both off.
  const bool certificates = FConnType == ccMONGODB ? ssl : key;
  SetRowEnabled(edClientKey, key);
  SetRowEnabled(ckSaveClientKeyPassword, key);
  // Without saving there is no password to type here, so the edit needs the save box as well as
  // the key.
  SetRowEnabled(edClientKeyPassword, key && ckSaveClientKeyPassword->isChecked());
  SetRowEnabled(edCACert, certificates && !(FConnType == ccMONGODB && ckWeakCertValidation->isChecked()));
  for (QWidget* field : {static_cast<QWidget*>(edClientCert), static_cast<QWidget*>(edCipher),
                         static_cast<QWidget*>(edRootCertificate), static_cast<QWidget*>(edPGSSLCRL),
                         static_cast<QWidget*>(edServerNameIndication), static_cast<QWidget*>(ckVerifyCACert),
                         static_cast<QWidget*>(ckWeakCertValidation), static_cast<QWidget*>(ckAllowInvalidHostNames)})
    SetRowEnabled(field, certificates);
}

// ---- Preparation ---------------------------------------------------------------------------

void TConnectionForm::CreateWrappers()
{
  std::tie(FCMServer, FCMServerSettings) = NewKindWrappers(FConnType);
  FCMSSL = std::make_unique<TCMSSL>();
  FCMSentinelSSL = std::make_unique<TCMSSL>();
  FCMSSHTunnel = std::make_unique<TCMSSHTunnel>();
  FCMHTTPTunnel = std::make_unique<TCMHTTPTunnel>();
}

// The wrappers follow the dirty copy: the connection, its active settings and their sub-objects.
TDeverirHandle TConnectionForm::ShownSettings() const { return FCMServerSettings ? FCMServerSettings->FCCHandle : 0; }

// An edited connection answers for itself, while a new one or a copy goes by the "Add To" choice
// and so can change its answer while the form is open.
bool TConnectionForm::ProfilesBelongToCloud() const
{
  if (FMode == cfEditConnection) {
    if (!FCMServer || !FCMServer->FCCHandle)
      return false;
    const TCMReadAccess access(*FCMServer);
    return FCMServer->GetIsCloudObject();
  }
  return cbAddTo->CloudTarget().has_value();
}

// Points the settings wrapper and its four sub-objects at one set of settings. With 0 all of them
// are unbound, so none keeps a handle that belongs to the settings shown before.
void TConnectionForm::BindSettings(TDeverirHandle settings)
{
  FCMServerSettings->setCCHandle(settings);
  TDeverirHandle ssl = 0, ssh = 0, http = 0, sentinelSsl = 0;
  // The four handles are collected under one read access, and the wrappers are switched after that
  // block has ended.
  if (settings) {
    const TCMReadAccess access(*FCMServerSettings);
    ssl = FCMServerSettings->GetSSL();
    sentinelSsl = FCMServerSettings->GetSentinelSSL();
    ssh = FCMServerSettings->GetSSHTunnel();
    http = FCMServerSettings->GetHTTPTunnel();
  }
  FCMSSL->setCCHandle(ssl);
  FCMSentinelSSL->setCCHandle(sentinelSsl);
  FCMSSHTunnel->setCCHandle(ssh);
  FCMHTTPTunnel->setCCHandle(http);
}

// Binds the connection's wrapper to the dirty copy and everything below it to the copy's active
// settings. A handle of 0 unbinds the whole set; before CreateWrappers has run the call does
// nothing.
void TConnectionForm::BindDirtyObjects(TDeverirHandle dirtyServer)
{
  if (!FCMServer)
    return;
  FCMServer->setCCHandle(dirtyServer);
  TDeverirHandle settings = 0;
  if (dirtyServer) {
    const TCMReadAccess access(*FCMServer);
    settings = FCMServer->getServerSettings();
  }
  BindSettings(settings);
}

// The core library passes only the service handle, so the form is looked up by it, and the
// wrappers are switched in a step queued to the main thread. The form may be destroyed before that
// step runs, which is why its ID is checked before the stored pointer is used.
void TConnectionForm::ConnFormDirtyObjectChange(TDeverirHandle service, TDeverirHandle newHandle)
{
  const std::optional<TWindowFormRef> found = FindWindowFormOfService(service);
  if (!found)
    return;
  DeverirThreadCenter->Queue([found = *found, newHandle] {
    if (!IsFormIDAlive(found.FormID))
      return;
    // A busy form is left alone. During preparation nothing is lost by that, because
    // PrepareCompleted asks for the dirty copy itself.
    if (auto* form = qobject_cast<TConnectionForm*>(found.Form); form && !form->FBusy)
      form->BindDirtyObjects(newHandle);
  });
}

// Does the main thread's half of the preparation: it sets mode, title and layout and leaves the
// form disabled and busy. Opening the service, fetching an existing connection and asking for the
// choice lists happen on a worker, and PrepareCompleted does the rest. An objectHandle of 0 means
// a new connection; isDuplicate counts only when there is an object.
void TConnectionForm::PrepareShowLibCC(TCCConnType connType, int32_t serviceProvider, TDeverirHandle objectHandle,
                                       TDeverirHandle parentHandle, bool isDuplicate)
{
  // One form serves one preparation, because the service handle stays set. A host that needs the
  // settings read afresh makes a new form, as the embedded editor does in Reprepare.
  DEVERIR_ASSERT(IsConnFormKind(connType) && FCSFormHandle == 0, return );
  FConnType = connType;
  FServiceProvider = serviceProvider;
  FServerHandle = objectHandle;
  FCompatibilityShown = false;
  // For editing and copying, the caller may leave the parent out; the connection's own holder is
  // then used.
  if (!parentHandle && objectHandle)
    parentHandle = TCCDeverir::getHolder(objectHandle);
  SetFormType(ConnFormServiceType(connType));
  SetCCConnType(connType);
  CreateWrappers();

  FCSFormHandle = CCDeverir->createFormService(FFormType);
  CCDeverir->setFormServiceUsingHolder(FCSFormHandle, parentHandle);
  CCDeverir->designFormSetDirtyObjectUpdatedCallback(FCSFormHandle, ConnFormDirtyObjectChange);
  if (objectHandle) {
    if (isDuplicate) {
      CCDeverir->designFormPrepareDuplicateObject(FCSFormHandle, objectHandle);
      FMode = cfDuplicateConnection;
    } else {
      CCDeverir->designFormPrepareExistingObject(FCSFormHandle, objectHandle);
      FMode = cfEditConnection;
      TCMServer* server = FCMServer.get();
      // The wrapper is lent the saved connection only to read its name for the title. It goes back
      // to 0 before anything else uses it, so the controls are never bound to the saved connection
      // itself.
      server->setCCHandle(objectHandle);
      {
        const TCMReadAccess access(*server);
        FServerName = server->GetName();
      }
      server->setCCHandle(0);
    }
  } else {
    CCDeverir->designFormPrepareNewObject(FCSFormHandle, parentHandle, ConnFormServerObjectType(connType));
    FMode = cfNewConnection;
    // The provider goes into the first copy's settings; a second prepare keeps that copy.
    BindDirtyObjects(CCDeverir->designFormGetDirtyObjectRef(FCSFormHandle));
    // The wrapper has a handle only if the prepared service already gave a dirty copy with
    // settings; otherwise there is nothing yet to write the provider into.
    if (FCMServerSettings->FCCHandle) {
      const TCMReadWriteAccess access(*FCMServerSettings);
      FCMServerSettings->SetInt(skServiceProvider, serviceProvider);
    }
    CCDeverir->designFormPrepareNewObject(FCSFormHandle, parentHandle, ConnFormServerObjectType(connType));
  }
  // Needs the mode and the connection's name, both settled in the branches above.
  FTitleCap = ConnFormTitle(FMode, FServerName, connType, serviceProvider);
  PrepareAddTo();

  FPageControl->setEnabled(false);
  btTestConnection->setEnabled(false);
  btOK->setEnabled(false);
  // The form counts as busy until PrepareCompleted. The preparing caption set next is how
  // closeEvent and reject tell this state from a save or a test and still let the user leave.
  FBusy = true;
  FStatusCap = PreparingStatusCap();
  RefreshCaption();
  // Runs with FBusy already set, so that LayoutSqliteFileMode does not turn the test button on
  // again.
  SetupControls();

  // The worker gets its own copies and the guarded pointer, since the user may close the form
  // while it still runs.
  const uint32_t formID = FormID();
  const QPointer<TConnectionForm> form(this);
  const TDeverirHandle service = FCSFormHandle;
  const bool existing = objectHandle != 0;
  DeverirThreadCenter->StartThread([form, formID, service, existing, connType] {
    CCDeverir->openFormService(service);
    // True for editing and for copying, as both start from a saved connection. The service has to
    // be opened before the fetch.
    if (existing)
      CCDeverir->designFormFetch(service);
    // The kind's choice lists, asked in the copy's context, are in place before the controls
    // select their values.
    const TDeverirHandle dirty = CCDeverir->designFormGetDirtyObjectRef(service);
    QList<std::pair<int32_t, TStringItems>> lists;
    for (const int32_t key : ConnFormChoiceListKeys(connType)) {
      TStringItems items;
      CCDeverir->obtainMiscList(dirty, key, nullptr, false, false, &items);
      lists.append({key, items});
    }
    // The lists travel by value into the queued step, so the controls are filled on the main
    // thread only.
    DeverirThreadCenter->Queue([form, formID, lists] {
      if (IsFormIDAlive(formID) && form)
        form->PrepareCompleted(formID, lists);
    });
  });
}

void TConnectionForm::PrepareCompleted(uint32_t formID, const QList<std::pair<int32_t, TStringItems>>& lists)
{
  // The copy is asked for again now that the service is open, because the loading below reads
  // through these wrappers.
  BindDirtyObjects(CCDeverir->designFormGetDirtyObjectRef(FCSFormHandle));
  FillChoiceLists(lists);
  FBusy = false;
  FPageControl->setEnabled(true);
  btTestConnection->setEnabled(true);
  btOK->setEnabled(true);
  // Comes after the binding and the choice lists, since it reads from the first and selects in the
  // second.
  LoadControlsFromSettings();
  FProfiles->Fill(SupportProfile, FMode == cfNewConnection);
  FStatusCap.clear();
  RefreshCaption();
  edConnectionName->setFocus();
  if (AfterPrepareEvent)
    AfterPrepareEvent(*this);
  // The event may have closed and destroyed the form. The ID came in as an argument, so it can be
  // tested without touching a member.
  if (!IsFormIDAlive(formID))
    return;
  // Imported after the settings were loaded, so that the URI's values replace them and not the
  // other way round.
  if (!URI.isEmpty())
    ImportURI(URI, URIIsDeverir);
  emit Prepared();
}

void TConnectionForm::UpdateServiceProvider(int32_t serviceProvider)
{
  if (serviceProvider == FServiceProvider)
    return;
  FServiceProvider = serviceProvider;
  // With a bound copy the provider is also written into its settings, so that the copy agrees with
  // what the form shows. Without one only the form's own value changes.
  if (FCMServer && FCMServer->FCCHandle) {
    FCMServer->FServiceProvider_Cache = serviceProvider;
    for (const TDeverirHandle settings : {FCMServerSettings->FCCHandle}) {
      const TCMReadWriteAccess access(*FCMServerSettings);
      if (settings)
        FCMServerSettings->SetInt(skServiceProvider, serviceProvider);
    }
  }
  FTitleCap = ConnFormTitle(FMode, FServerName, FConnType, serviceProvider);
  RefreshCaption();
  SetupControls();
  // The new provider may have other pages, so the view returns to the general one, whose rows are
  // the first to differ.
  ShowPage(TConnFormPage::General);
}

// ---- OK and Test Connection ---------------------------------------------------------------

QString TConnectionForm::ValidateInputs() const
{
  TConnectionFormInputs inputs;
  inputs.NewEncryptedSqlite = FConnType == ccSQLITE && ckSQLiteEncrypted->isChecked() && rbSQLite3->isChecked();
  inputs.EncryptedPassword = edEncryptedPassword->text();
  inputs.EncryptedPasswordConfirm = edEncryptedPasswordConfirm->text();
  inputs.UseSsl = ckSSL->isChecked();
  inputs.UseSsh = ckSSH->isChecked();
  inputs.SshHost = edSshHost->text();
  inputs.SshPort = edSshPort->text();
  inputs.SshUsername = edSshUsername->text();
  inputs.UseHttp = ckHTTP->isChecked();
  inputs.HttpUrl = edHttpURL->text();
  inputs.UseHttpProxy = ckHTTPProxy->isChecked();
  inputs.ProxyHost = edProxyHost->text();
  inputs.ProxyPort = edProxyPort->text();
  inputs.UseHttpCertificate = ckCertAuth->isChecked();
  inputs.HttpClientKey = edHTTPClientKey->text();
  inputs.HttpClientCert = edHTTPClientCert->text();
  if (const QString problem = ConnectionFormInputProblem(inputs); !problem.isEmpty())
    return problem;
  return {};
}

// Opens a stretch of background work. EndWork has to follow on the main thread on each path that
// finds the form alive, or the form would stay disabled and refuse to close.
void TConnectionForm::BeginWork(const QString& statusCap)
{
  FBusy = true;
  DisableUIOwn();
  FStatusCap = statusCap;
  RefreshCaption();
}

void TConnectionForm::EndWork()
{
  FBusy = false;
  FStatusCap.clear();
  RefreshCaption();
  EnableUIOwn();
}

// Saves in three stages: checks and questions on the main thread, then the save on a worker, then
// the outcome back on the main thread. The stages share nothing but the captured values and the
// few members that the notification handlers use.
void TConnectionForm::btOKClick()
{
  if (FBusy || !FCMServer || !FCMServer->FCCHandle)
    return;
  if (const QString problem = ValidateInputs(); !problem.isEmpty()) {
    WShowMessage(problem, StockIconWarning);
    return;
  }
  // Saving from another profile than the active one may make it the active one.
  if (const TDeverirHandle shown = ShownSettings(); shown && shown != ActiveSettings()) {
    const QString question = Translate(u"Do you want to switch the active profile to \"%s\"?"_s);
    if (WAskYesNo({}, QString(question).replace(u"%s"_s, FProfiles->ProfileName(shown)), Translate(u"Switch"_s),
                  Translate(u"Don't Switch"_s), false, true, StockIconQuestion) == mrYes)
      SetActiveProfile(shown);
  }
  // The worker saves the dirty copy and never looks at the controls, so they have to be written to
  // it before the worker starts.
  SaveControlsToSettings();
  BeginWork(SavingStatusCap());
  if (FMode != cfEditConnection && cbAddTo->CloudTarget())
    return SaveToCloudProject();

  const uint32_t formID = FormID();
  const TDeverirHandle service = FCSFormHandle, dirty = FCMServer->FCCHandle;
  const bool asNew = FMode != cfEditConnection;
  const TDeverirHandle group = FVirtualGroup ? FVirtualGroup->FCCHandle : 0;
  const TCanSaveEvent canSaveEvent = CanSaveEvent;
  DeverirThreadCenter->StartThread([this, formID, service, dirty, asNew, group, canSaveEvent] {
    // The host's veto runs here, on the saving worker; the form is alive while it is busy.
    const bool canSave = !canSaveEvent || canSaveEvent(*this, dirty);
    // A result of 0 means saved. The -1 stands for a save that was not tried because the host
    // refused it, which then takes the same path as a failed one.
    int32_t result = -1;
    TDeverirHandle saved = 0;
    if (canSave) {
      FSaveConflict = 0;
      // OnDeverirCloudSaveFileConflict compares its subject with this while the save runs and
      // notes a match in FSaveConflict. A new connection has no saved object to conflict with, and
      // 0 matches no subject. It is cleared right after the save, so later notifications are
      // ignored.
      FSavingObject = asNew ? 0 : CCDeverir->designFormGetContextObjectRef(service);
      result = CCDeverir->designFormSave(service, asNew);
      FSavingObject = 0;
      // Asked after the save, because a new connection has its saved object only from then on.
      saved = CCDeverir->designFormGetContextObjectRef(service);
      // Joins the group only when the connection is new, was saved and has a handle; an edited
      // connection keeps the groups it is in.
      if (asNew && result == 0 && group && saved)
        CCDeverir->addObjectToVirtualGroup(saved, group);
    }
    DeverirThreadCenter->Queue([this, formID, canSave, result, saved] {
      if (!IsFormIDAlive(formID))
        return;
      EndWork();
      const bool ok = canSave && result == 0;
      if (!ok) {
        const TCMReadAccess access(*FCMServer);
        // Only the name is read back from the copy. All other controls keep what the user entered,
        // so the save can be tried again.
        edConnectionName->setText(FCMServer->GetName());
        emit SaveFinished(false);
        return;
      }
      // Set before the events below, since a host asks for SavedServerHandle when it hears of the
      // save.
      FSavedServerHandle = saved;
      // The exchange takes the noted conflict and clears it in one step. It is settled before the
      // host is told, so the host acts only after the user has answered.
      if (const TDeverirHandle conflict = FSaveConflict.exchange(0))
        ResolveSaveConflict(conflict);
      if (AfterOKEvent)
        AfterOKEvent(*this);
      emit SaveFinished(true);
      // An embedded form has a parent and is no window; it stays open and its host reacts to
      // SaveFinished. A window of its own closes with OK.
      if (!parentWidget() || isWindow())
        accept();
    });
  });
}

// The counterpart of the local save for a project chosen in "Add To": the dirty copy is uploaded
// and the form service saves nothing. It expects BeginWork to have run and the controls to be
// written to the copy.
void TConnectionForm::SaveToCloudProject()
{
  // Read without a test, because btOKClick comes here only when a target is chosen.
  const TConnectionAddToBox::TCloudTarget target = *cbAddTo->CloudTarget();
  const uint32_t formID = FormID();
  const TDeverirHandle dirty = FCMServer->FCCHandle;
  const TCanSaveEvent canSaveEvent = CanSaveEvent;
  // Set before the worker starts, as the quota handler accepts a notice only for this account. The
  // old quota mark is cleared at the same point, so it cannot silence a warning about this upload.
  FSavingToCloud = target.Cloud;
  FQuotaNoticed = false;
  DeverirThreadCenter->StartThread([this, formID, dirty, target, canSaveEvent] {
    const bool canSave = !canSaveEvent || canSaveEvent(*this, dirty);
    QString objectUUID;
    const bool sent = canSave && CCDeverir->deverirSyncUploadConnectionToProject(target.Cloud, target.ProjectUUID,
                                                                                 dirty, objectUUID);
    // Fetched on the same worker, straight after the upload that failed. When the host refused the
    // save the message stays empty, and the user sees no warning.
    const QString message =
      canSave && !sent ? CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()) : QString();
    DeverirThreadCenter->Queue([this, formID, sent, message] {
      if (!IsFormIDAlive(formID))
        return;
      EndWork();
      FSavingToCloud = 0;
      if (!sent) {
        // When a quota notice came in, its handler already offers an upgrade, so the general
        // warning is left out. The exchange also clears the mark.
        if (!message.isEmpty() && !FQuotaNoticed.exchange(false))
          WShowWarning(message);
        emit SaveFinished(false);
        return;
      }
      // The copy lives in the cloud project: nothing was saved here.
      FSavedServerHandle = 0;
      if (AfterOKEvent)
        AfterOKEvent(*this);
      emit SaveFinished(true);
      if (!parentWidget() || isWindow())
        accept();
    });
  });
}

// Tests the dirty copy, not the saved connection, so unsaved input is tested too. The outcome
// arrives in two ways: the status when the worker returns, and the failure text through the
// notification handler.
void TConnectionForm::btTestConnectionClick()
{
  if (FBusy || !FCMServer || !FCMServer->FCCHandle)
    return;
  // The bar is no child of the form while the form is disabled, so that its Cancel stays usable.
  FNotificationBar->hide();
  FNotificationBar->setParent(nullptr);
  SaveControlsToSettings();
  BeginWork(Translate(u"Testing"_s) + u" - "_s);
  // Changing the parent hides a widget, so the bar is invisible after this line until
  // ShowTestingBar puts it in place and shows it.
  FNotificationBar->setParent(this);
  // UpdateConnStatus ignores calls once the strip has been reset, so the flag has to be cleared
  // first. The Unknown status on the next line sets it again, which is why the end of the test
  // clears it a second time before it shows the result.
  FIsReseted = false;
  UpdateConnStatus(TestConnectionStatusUnknown);
  ShowTestingBar({}, {});

  const uint32_t formID = FormID();
  const QPointer<TConnectionForm> target(this);
  const TDeverirHandle service = FCSFormHandle;
  // The profile selected in the profiles' tree is tested; without one, the active settings.
  const TDeverirHandle profile = FProfiles->SelectedSettings();
  DeverirThreadCenter->StartThread([target, formID, service, profile] {
    const TCMTestConnectionStatus status = CCDeverir->connFormTestConnnection(service, AskPasswordFromWorker, profile);
    DeverirThreadCenter->Queue([target, formID, status] {
      TConnectionForm* form = IsFormIDAlive(formID) ? target.data() : nullptr;
      if (!form)
        return;
      form->FIsReseted = false;
      form->EndWork();
      form->UpdateConnStatus(status);
      // Success and Unknown are the only statuses handled here. For the others the bar is left
      // alone, because the failure notification fills it with the message.
      if (status == TestConnectionStatusDatabaseSuccess)
        form->ShowTestSucceededBar();
      else if (status == TestConnectionStatusUnknown)
        form->FNotificationBar->hide();
      emit form->TestFinished(status);
    });
  });
}

void TConnectionForm::btDiscoverClick()
{
  if (FBusy || FConnType != ccMONGODB || !FCMServerSettings || !FCMServerSettings->FCCHandle)
    return;
  // Discovery works on the service's copy, so the hosts and credentials just typed have to be
  // written there first.
  SaveControlsToSettings();
  BeginWork(Translate(u"Discovering"_s) + u" - "_s);
  const uint32_t formID = FormID();
  const QPointer<TConnectionForm> target(this);
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([target, formID, service] {
    CCDeverir->connFormDiscoverMembers(service);
    // The worker waits here until the main thread has read the members found.
    DeverirThreadCenter->Synchronize([target, formID] {
      TConnectionForm* form = IsFormIDAlive(formID) ? target.data() : nullptr;
      if (!form)
        return;
      {
        const TCMReadAccess access(*form->FCMServerSettings);
        form->FMembers->LoadDiscovered(*form->FCMServerSettings);
      }
      form->EndWork();
      emit form->MembersDiscovered();
    });
  });
}

// Only asks the core library to stop, on a thread of its own, since the test's worker is still
// inside its call. The form stays busy until that worker returns with a status and EndWork runs.
void TConnectionForm::CancelTestConnection()
{
  if (!FBusy)
    return;
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([service] { CCDeverir->connFormCancelTestConnection(service); });
}

// ---- Status strip and notices --------------------------------------------------------------

void TConnectionForm::ResetConnStatus()
{
  FMembers->ClearMemberStates();
  UpdateConnStatus(TestConnectionStatusUnknown);
  // During work the bar belongs to the running test and carries its Cancel button.
  if (!FBusy)
    FNotificationBar->hide();
}

// Works as a latch: the first Unknown draws the cleared strip and sets the flag, and all later
// calls return at once until a test clears it. Typing therefore redraws the strip for the first
// character only.
void TConnectionForm::UpdateConnStatus(int status)
{
  if (FIsReseted)
    return;
  if (status == TestConnectionStatusUnknown)
    FIsReseted = true;
  FStatusStrip->SetArrows(
    ConnStatusArrows(TCMTestConnectionStatus(status), ckSSL->isChecked(), ckSSH->isChecked(), ckHTTP->isChecked()));
}

// The bar is in no layout; it floats over the pages just above the button row. With the button
// row's top at 650 and a bar 60 high, it is moved to y = 590.
void TConnectionForm::PlaceNotificationBar()
{
  // The width is fixed before the layout is updated, because the wrapped text's height depends on
  // it and the position below is worked out from that height.
  FNotificationBar->setFixedWidth(width());
  FNotificationBar->UpdateLayout();
  const QWidget* bottom = btOK->parentWidget();
  FNotificationBar->move(0, bottom->geometry().top() - FNotificationBar->height());
  FNotificationBar->show();
  FNotificationBar->raise();
}

// The pages were filled while the form was hidden, where a change of their height reaches no
// scroll area: the content is measured again now that it shows, so it scrolls over what its page
// holds and no more.
void TConnectionForm::showEvent(QShowEvent* event)
{
  TWindowBaseForm::showEvent(event);
  if (auto* scroll = findChild<QScrollArea*>(u"sbContent"_s, Qt::FindDirectChildrenOnly))
    scroll->widget()->updateGeometry();
}

void TConnectionForm::resizeEvent(QResizeEvent* event)
{
  TWindowBaseForm::resizeEvent(event);
  // Placing the bar also shows it, so a hidden one has to be left out here or each resize would
  // bring it back.
  if (FNotificationBar && FNotificationBar->isVisible())
    PlaceNotificationBar();
}

// Only an https address that the core library gives becomes a link; any other is left out.
void TConnectionForm::SetNoticeLink(const QString& link)
{
  // An empty link is no valid URL, so passing one also removes the link of an earlier message.
  const QUrl url(link, QUrl::StrictMode);
  const bool secure = url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty();
  FNotificationBar->SetURL(secure ? url.toString() : QString());
  FNotificationBar->SetURLCaption(secure ? Translate(u"Learn More"_s) : QString());
}

// Called once when a test starts, with empty texts, and again for each progress message. One bar
// serves testing, success and failure, so the settings the others change are set again here.
void TConnectionForm::ShowTestingBar(const QString& message, const QString& link)
{
  FNotificationBar->SetStyle(nbsLoading);
  FNotificationBar->SetTitle(Translate(u"Testing connection"_s) + u"..."_s);
  FNotificationBar->SetMessage(message);
  SetNoticeLink(link);
  FNotificationBar->SetButtonVisible(0, true);
  FNotificationBar->SetShowCopyButton(false);
  FNotificationBar->SetShowDismissButton(false);
  // A success bar shown before has turned auto-hide on, and the bar could otherwise vanish in the
  // middle of a test.
  FNotificationBar->SetAutoHideEnabled(false);
  PlaceNotificationBar();
}

void TConnectionForm::ShowTestSucceededBar()
{
  QString version;
  if (FCMServer && FCMServer->FCCHandle) {
    const TCMReadAccess access(*FCMServer);
    // Read from the dirty copy's wrapper under a read access. Without a bound copy the bar still
    // reports success, with an empty version.
    version = FCMServer->readString(FCMServer->GetPropertyIndex(svkServerVersionStr), -1);
  }
  FNotificationBar->SetStyle(nbsReady);
  FNotificationBar->SetTitle(Translate(u"Connection Successful"_s));
  FNotificationBar->SetMessage(Translate(u"Server Version"_s) + u": "_s + version);
  // A progress message may have left a link in the bar.
  FNotificationBar->SetURL({});
  FNotificationBar->SetButtonVisible(0, false);
  FNotificationBar->SetShowCopyButton(false);
  FNotificationBar->SetShowDismissButton(false);
  FNotificationBar->SetAutoHideInterval(TestSucceededHideMs);
  FNotificationBar->SetAutoHideEnabled(true);
  PlaceNotificationBar();
}

// Leaves auto-hide as it is: ShowTestingBar turned it off when the test began, so the error stays
// until it is dismissed or a setting is edited. Its text can be copied, and the strip's error
// arrow brings it back.
void TConnectionForm::ShowTestFailedBar(const QString& message, const QString& link)
{
  FNotificationBar->SetStyle(nbsError);
  FNotificationBar->SetTitle(Translate(u"Test Failed"_s));
  FNotificationBar->SetMessage(message);
  SetNoticeLink(link);
  FNotificationBar->SetButtonVisible(0, false);
  FNotificationBar->SetShowCopyButton(true);
  FNotificationBar->SetShowDismissButton(true);
  PlaceNotificationBar();
}

void TConnectionForm::OnCCConnFormTestConnectionMessageChanged(void*, const QString&, TDeverirHandle subject,
                                                               void* ccUserInfo, void*)
{
  const TTestMessageCopy copy = CopyTestMessage(ccUserInfo);
  const uint32_t formID = FormID();
  const QPointer<TConnectionForm> target(this);
  DeverirThreadCenter->Queue([target, formID, subject, copy] {
    TConnectionForm* form = IsFormIDAlive(formID) ? target.data() : nullptr;
    // A progress message may be handled after the test has ended. The FBusy test keeps it from
    // covering the result.
    if (form && form->FCSFormHandle == subject && form->FBusy)
      form->ShowTestingBar(copy.Message, copy.Link);
  });
}

void TConnectionForm::OnCCConnFormTestConnectionFailed(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                       void*)
{
  const TTestMessageCopy copy = CopyTestMessage(ccUserInfo);
  const uint32_t formID = FormID();
  const QPointer<TConnectionForm> target(this);
  DeverirThreadCenter->Queue([target, formID, subject, copy] {
    TConnectionForm* form = IsFormIDAlive(formID) ? target.data() : nullptr;
    // Unlike a progress message, a failure is shown whether or not the form is still busy, because
    // its queued step may run after the test's end was handled.
    if (form && form->FCSFormHandle == subject)
      form->ShowTestFailedBar(copy.Message, copy.Link);
  });
}

void TConnectionForm::OnDeverirCloudSaveFileQuotaExceeded(void*, const QString&, TDeverirHandle subject,
                                                          void* ccUserInfo, void*)
{
  // FSavingToCloud is 0 when no upload of this form runs, and a notice that comes then is dropped.
  if (!subject || subject != FSavingToCloud)
    return;
  // Set at once rather than in the queued step, so that the end of SaveToCloudProject finds it and
  // leaves its own warning out.
  FQuotaNoticed = true;
  const QString message = ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString();
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([formID, subject, message] {
    if (IsFormIDAlive(formID))
      OfferCloudUpgrade(formID, subject, message);
  });
}

void TConnectionForm::OnDeverirCloudSaveFileConflict(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  // Only notes the object. The box opens from btOKClick's last step, when the save has returned
  // and the form is enabled again.
  if (subject && subject == FSavingObject)
    FSaveConflict = subject;
}

// The box reads the connection as saved, the service's version beside it; whatever the user
// chooses there (or later), the local save stands.
void TConnectionForm::ResolveSaveConflict(TDeverirHandle object)
{
  // A connection without a wrapper skips only the refresh; the box opens all the same.
  if (TCMBase* wrapper = ObtainCMBase(object, true)) {
    const TCMReadAccess access(*wrapper);
    wrapper->fetchProperties();
  }
  TResolveConflictDialogForm box(this);
  box.PrepareShow(QList<TDeverirHandle>{object});
  box.exec();
}

// ---- Closing -------------------------------------------------------------------------------

// While a worker saves or tests, the dialog stays: the worker's result belongs to it.
void TConnectionForm::closeEvent(QCloseEvent* event)
{
  // Preparation is the exception, because its worker reports back only after checking the form's
  // ID and pointer and so copes with a form that is gone.
  if (FBusy && FStatusCap != PreparingStatusCap()) {
    event->ignore();
    return;
  }
  TWindowBaseForm::closeEvent(event);
}

void TConnectionForm::reject()
{
  // The check from closeEvent is needed here as well, since Cancel and Escape come without a close
  // event.
  if (FBusy && FStatusCap != PreparingStatusCap())
    return;
  // Runs while the form is still open, so the host can read from it before it goes.
  if (AfterCancelEvent)
    AfterCancelEvent(*this);
  TWindowBaseForm::reject();
}

// A key in a masked password edit replaces the stored password: the mask goes first.
bool TConnectionForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (QPlainTextEdit* memo : {edConnectionParameters, edInitialQueries})
      if (memo && watched == memo->viewport()) {
        OpenMemoPanel(memo);
        // The double click ends here and does not also select a word in the memo.
        return true;
      }
    // Only edits made with a picker carry this property; for any other widget the cast gives null
    // and the event goes on.
    if (auto* picker = qobject_cast<QToolButton*>(watched->property("pickerButton").value<QObject*>())) {
      picker->click();
      return true;
    }
  }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyPress && IsMasked(edit)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys have no text and leave the mask alone; Backspace and Delete are named so that
    // they clear it whatever text they bring. The event is still passed on below, so a typed
    // character lands in the emptied edit.
    if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
      ClearMask(edit);
  }
  return TWindowBaseForm::eventFilter(watched, event);
}

void TConnectionForm::ShowMask(QLineEdit* edit, bool mask)
{
  if (!mask)
    return;
  edit->setText(QString::fromUtf16(PasswordMask));
  edit->setEchoMode(QLineEdit::Password);
  FMaskedEdits.insert(edit);
}

// Removes the mark along with the text, so an edit left empty afterwards counts as emptied by the
// user and not as masked.
void TConnectionForm::ClearMask(QLineEdit* edit)
{
  FMaskedEdits.remove(edit);
  edit->clear();
}
