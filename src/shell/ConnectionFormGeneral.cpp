// The General page's rows that follow a choice of their own: Oracle's connection type and net
// service name, PostgreSQL's one host or several with the editable host list and the host type
// preference, SQL Server's authentication, and the ODBC data sources of this machine. Their
// choice lists come from the core library while the dialog is prepared.
#include "shell/ConnectionForm.h"

#include "shell/ConnectionClientLookups.h"

#include "core/CodePageComboBox.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "core/OracleClientLocator.h"
#include "engine/LibODBC.h"
#include "forms/WDialogs.h"
#include "model/CMServerSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// These indexes are positions in the two-item lists that CreateKindChoiceRows adds. Reordering
// those items there without changing the constants would make GeneralChoices and the load and save
// code read the wrong choice.
constexpr int PgMultipleHostsIndex = 1;
// Also the number kept in skConnectionMode: SaveKindChoices writes 1 for TNS and 0 for Basic, so
// it cannot change without misreading settings saved earlier.
constexpr int OracleTnsIndex = 1;
constexpr int UnicodeCodePage = 65001;

// Selects the item holding the value; the first item when none does (an empty list keeps none).
void SelectChoiceValue(QComboBox* combo, int64_t value)
{
  // findData gives -1 for a value the list lacks. With items 0, 1 and 2 and a stored 7, the first
  // item is selected, and a later save through ChoiceValue writes that item's value instead of 7.
  const int index = combo->findData(QVariant::fromValue<qlonglong>(value));
  combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}

// The selected item's value; the list's default, 0, without a selection.
int32_t ChoiceValue(const QComboBox* combo)
{
  // An item without data also gives 0, because an invalid QVariant converts to 0. That is why the
  // Oracle and PostgreSQL type combos, whose items carry no data, are read by index instead.
  return combo->currentIndex() >= 0 ? int32_t(combo->currentData().toLongLong()) : 0;
}

} // namespace

// Builds a combo row and enters it in FRowLayouts under the combo itself, the key by which
// SetRowCaption finds the form again. The combo has no parent until addRow hands it to the form. A
// caller that needs a different reaction to a choice disconnects the handler made here.
QComboBox* TConnectionForm::AddChoice(QFormLayout* form, const QString& name, const QString& caption)
{
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  form->addRow(caption, combo);
  FRowLayouts.insert(combo, form);
  // QComboBox emits activated for the user's choice and not for setCurrentIndex, so loading
  // settings neither resets the connection status nor lays out the rows. Code that sets the
  // choices itself has to lay out the rows afterwards. Naming this form as the context lets a
  // later disconnect find the lambda.
  connect(combo, &QComboBox::activated, this, [this] {
    ResetConnStatus();
    LayoutGeneralRows();
  });
  return combo;
}

// The choices that come before the host: Oracle's connection type and net service name and
// PostgreSQL's one host or several.
void TConnectionForm::CreateKindChoiceRows(QFormLayout* form)
{
  cbConnTypeOra = AddChoice(form, u"cbConnTypeOra"_s, ConnFormColon(u"Connection Type"_s));
  // The order is fixed by OracleTnsIndex: Basic at 0, TNS at 1. The items hold no data, so the
  // index is the value.
  cbConnTypeOra->addItems({Translate(u"Basic"_s), Translate(u"TNS"_s)});
  cbTNS = AddChoice(form, u"cbTNS"_s, ConnFormColon(u"Net Service Name"_s));
  cbTNS->setEditable(true);
  // The line edit exists only once the combo is editable, so this follows setEditable. textEdited
  // reports typing alone, so the setEditText of a load leaves the status as it is; picking a name
  // from the list is covered by AddChoice.
  connect(cbTNS->lineEdit(), &QLineEdit::textEdited, this, &TConnectionForm::ResetConnStatus);
  cbConnType_PGSQL = AddChoice(form, u"cbConnType_PGSQL"_s, ConnFormColon(u"Type"_s));
  cbConnType_PGSQL->addItems({Translate(u"Single Host"_s), Translate(u"Multiple Hosts"_s)});
  cbConnType_REDIS = AddChoice(form, u"cbConnType_REDIS"_s, ConnFormColon(u"Type"_s));
  // A second handler beside the one from AddChoice. Qt calls slots in the order they were
  // connected, so the rows are laid out first and the pages are shown after that.
  connect(cbConnType_REDIS, &QComboBox::activated, this, &TConnectionForm::ShowPages);
  cbConnRole_REDIS = AddChoice(form, u"cbConnRole_REDIS"_s, ConnFormColon(u"Role"_s));
  cbConnMethod_MONGODB = AddChoice(form, u"cbConnMethod_MONGODB"_s, ConnFormColon(u"Connection"_s));
  ckSRV_MONGODB = AddCheck(form, u"ckSRV_MONGODB"_s, Translate(u"SRV record"_s));
  // clicked, unlike toggled, is not emitted by setChecked, so LoadServiceChoices can set the box
  // without resetting the status.
  connect(ckSRV_MONGODB, &QCheckBox::clicked, this, [this] {
    ResetConnStatus();
    LayoutGeneralRows();
  });
}

// Snowflake and Dameng are configured by a data source name or by what the method asks.
void TConnectionForm::CreateConfigMethodRow(QFormLayout* form)
{
  cbConfigMethod = AddChoice(form, u"cbConfigMethod"_s, ConnFormColon(u"Configuration Method"_s));
}

// The rows between the address and the user name: MongoDB's replica set and its way to log in,
// a Redis sentinel with the group it watches and Redis's way to log in, and what Snowflake asks
// besides the host.
void TConnectionForm::CreateKindLogInRows(QFormLayout* form)
{
  cbReadPreference_MONGODB = AddChoice(form, u"cbReadPreference_MONGODB"_s, ConnFormColon(u"Read Preference"_s));
  edReplicaSet_MONGODB = AddEdit(form, u"edReplicaSet_MONGODB"_s, ConnFormColon(u"Replica Set"_s));
  edSentinelHost = AddEdit(form, u"edSentinelHost"_s, ConnFormColon(u"Sentinel Host"_s));
  edSentinelPort = AddEdit(form, u"edSentinelPort"_s, ConnFormColon(u"Sentinel Port"_s));
  // The validator limits typing to the range of a port number. An empty field can still occur and
  // stands for 0, both when loading and when saving.
  edSentinelPort->setValidator(new QIntValidator(0, 65535, edSentinelPort));
  cbSentinelAuthentication =
    AddChoice(form, u"cbSentinelAuthentication"_s, ConnFormColon(u"Sentinel Authentication"_s));
  edSentinelUserName = AddEdit(form, u"edSentinelUserName"_s, ConnFormColon(u"Sentinel User Name"_s));
  edSentinelPassword = AddPasswordEdit(form, u"edSentinelPassword"_s, ConnFormColon(u"Sentinel Password"_s));
  ckSentinelSavePassword = AddCheck(form, u"ckSentinelSavePassword"_s, Translate(u"Save password"_s));
  ckSentinelSavePassword->setChecked(true);
  // AddBrowseEdit returns the edit together with its button. The edit goes to the member for
  // loading and saving, while the button is needed only here, to be named and connected.
  const auto [masterName, masterPicker] =
    AddBrowseEdit(form, u"edSentinelMasterName"_s, ConnFormColon(u"Group Name"_s));
  edSentinelMasterName = masterName;
  masterPicker->setObjectName(u"btSentinelMasterName"_s);
  ConnectSentinelRows(masterPicker);
  edWarehouse_SNOWFLAKE = AddEdit(form, u"edWarehouse_SNOWFLAKE"_s, ConnFormColon(u"Warehouse"_s));
  cbRole_SNOWFLAKE = AddChoice(form, u"cbRole_SNOWFLAKE"_s, ConnFormColon(u"Role"_s));
  cbRole_SNOWFLAKE->setEditable(true);
  edNativeSSOUrl_SNOWFLAKE = AddEdit(form, u"edNativeSSOUrl_SNOWFLAKE"_s, ConnFormColon(u"Native SSO URL"_s));
  edNativeSSOUrl_SNOWFLAKE->setPlaceholderText(u"https://<account_name>.okta.com"_s);
  cbAuthentication_MONGODB = AddChoice(form, u"cbAuthentication_MONGODB"_s, ConnFormColon(u"Authentication"_s));
  cbAuthentication_REDIS = AddChoice(form, u"cbAuthentication_REDIS"_s, ConnFormColon(u"Authentication"_s));
  edAuthSource_MONGODB = AddEdit(form, u"edAuthSource_MONGODB"_s, ConnFormColon(u"Authentication Database"_s));
  edKerberosServiceName = AddEdit(form, u"edKerberosServiceName"_s, ConnFormColon(u"Service Name"_s));
  edKerberosPrincipal = AddEdit(form, u"edKerberosPrincipal"_s, ConnFormColon(u"Principal"_s));
  edX509SubjectName = AddEdit(form, u"edX509SubjectName"_s, ConnFormColon(u"Subject Name"_s));
  // The read preference changes no row.
  disconnect(cbReadPreference_MONGODB, &QComboBox::activated, this, nullptr);
  // Has to come after the disconnect: a null slot there removes every connection from this signal
  // to the form, so a connection made earlier would be lost as well.
  connect(cbReadPreference_MONGODB, &QComboBox::activated, this, &TConnectionForm::ResetConnStatus);
}

// Changes the label in front of a field's row. It does nothing when the row is not registered in
// FRowLayouts or its label is not a QLabel.
void TConnectionForm::SetRowCaption(QWidget* field, const QString& caption)
{
  // labelForField knows only the widget that was given to addRow. A field registered itself is
  // that widget; otherwise the field is taken to sit inside a container, and the parent is looked
  // up.
  QWidget* row = FRowLayouts.contains(field) ? field : field->parentWidget();
  if (QFormLayout* form = FRowLayouts.value(row))
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(row)))
      label->setText(caption);
}

// The kinds' own rows; a sentinel's user name and password rows hold the log-in of the group it
// watches.
void TConnectionForm::LayoutKindLogInRows(const TConnFormGeneralRows& rows)
{
  // Each flag comes from the computed rows, so this method decides nothing about kinds itself.
  // Some fields share a flag and appear together, such as the SRV box with the MongoDB connection
  // method.
  SetRowShown(cbConfigMethod, rows.ConfigMethod);
  SetRowShown(cbConnType_REDIS, rows.RedisConnType);
  SetRowShown(cbConnRole_REDIS, rows.RedisRole);
  SetRowShown(cbConnMethod_MONGODB, rows.MongoConnMethod);
  SetRowShown(ckSRV_MONGODB, rows.MongoConnMethod);
  SetRowShown(cbReadPreference_MONGODB, rows.ReadPreference);
  SetRowShown(edReplicaSet_MONGODB, rows.ReadPreference);
  for (QWidget* sentinel :
       std::initializer_list<QWidget*>{edSentinelHost, edSentinelPort, cbSentinelAuthentication, edSentinelMasterName})
    SetRowShown(sentinel, rows.Sentinel);
  SetRowShown(edSentinelUserName, rows.SentinelUserName);
  SetRowShown(edSentinelPassword, rows.SentinelPassword);
  SetRowShown(ckSentinelSavePassword, rows.SentinelPassword);
  // A sentinel password that is not saved is asked when needed, never typed here.
  edSentinelPassword->setEnabled(rows.SentinelPassword && ckSentinelSavePassword->isChecked());
  SetRowShown(edWarehouse_SNOWFLAKE, rows.Warehouse);
  SetRowShown(cbRole_SNOWFLAKE, rows.Warehouse);
  SetRowShown(edNativeSSOUrl_SNOWFLAKE, rows.NativeSsoUrl);
  SetRowShown(ckUseMFAPasscode, rows.MfaPasscode);
  SetRowShown(cbAuthentication_MONGODB, rows.MongoAuthentication);
  SetRowShown(cbAuthentication_REDIS, rows.RedisAuthentication);
  SetRowShown(edAuthSource_MONGODB, rows.AuthSource);
  SetRowShown(edKerberosServiceName, rows.KerberosService);
  SetRowShown(edKerberosPrincipal, rows.KerberosService);
  SetRowShown(edX509SubjectName, rows.X509SubjectName);
  FMembers->ShowDiscover(rows.Discover);
  // The same three widgets serve a plain Redis log-in and the group behind a sentinel, so the
  // captions are set on every layout, in both directions. Going from a sentinel back to another
  // type turns "Group Password" into "Password" again.
  const bool group = rows.Sentinel;
  SetRowCaption(cbAuthentication_REDIS, ConnFormColon(group ? u"Group Authentication"_s : u"Authentication"_s));
  SetRowCaption(edUserName, ConnFormColon(group ? u"Group User Name"_s : u"User Name"_s));
  SetRowCaption(edPassword, ConnFormColon(group ? u"Group Password"_s : u"Password"_s));
  // An X.509 certificate is presented over SSL.
  if (rows.X509SubjectName)
    ckSSL->setChecked(true);
  // The names are read anew on each layout that shows both rows. FillODBCDataSources puts the
  // typed name back, so repeating it costs the user nothing.
  if (rows.DataSource && rows.ConfigMethod)
    FillODBCDataSources();
}

void TConnectionForm::CreateMemberListRows(QFormLayout* form)
{
  // FMembers must exist before this runs. Its panel is registered under itself, like a combo from
  // AddChoice.
  form->addRow(ConnFormColon(u"Hosts"_s), FMembers->Panel());
  FRowLayouts.insert(FMembers->Panel(), form);

  // Which host to prefer changes neither the rows nor how the connection is reached.
  cbHostTypePreference_PGSQL =
    AddChoice(form, u"cbHostTypePreference_PGSQL"_s, ConnFormColon(u"Host Type Preference"_s));
  // Takes away both effects of AddChoice, the status reset and the layout. Unlike the read
  // preference, nothing is connected in their place, so a successful test result stays shown after
  // a change here.
  disconnect(cbHostTypePreference_PGSQL, &QComboBox::activated, this, nullptr);
}

// The combos that show the core library's choice list of the key; none for a list no row shows.
// Redis's ways to log in serve the sentinel's as well.
QList<QComboBox*> TConnectionForm::ChoiceListCombos(int32_t key) const
{
  // Keys of different kinds may lead to the same combo, as with the MySQL and MariaDB character
  // sets. FillChoiceLists appends what it gets, so the lists passed to it should belong to one
  // kind, or their items would be mixed. A key that reaches the default has its items dropped.
  switch (key) {
  case MiscHostTypePreference_PGSQL:
    return {cbHostTypePreference_PGSQL};
  case MiscAuthenticationType_MSSQL:
    return {cbAuthentication};
  case MiscConnectionCharacterSet_MYSQL:
  case MiscConnectionCharacterSet_MARIADB:
    return {cbClientCharacterSet};
  case MiscDriverEncoding_PGSQL:
    return {cbClientDriverEncoding};
  case MiscCharsetID_ORA:
    return {cbOracleCharsetID};
  case MiscCipherName_SQLITE:
    return {cbSQLiteCipherName};
  case MiscClientDriverVersion_MYSQL:
  case MiscClientDriverVersion_MARIADB:
  case MiscClientDriverVersion_MONGODB:
    return {cbClientDriverVersion};
  case MiscConnectionLowerCaseTableNames_MYSQL:
    return {cbLowerCaseTableNames};
  case MiscConnectionSupportNDB_MYSQL:
    return {cbIsSupportNDB};
  case MiscConnectionDatabaseListingMethod_MYSQL:
    return {cbDatabaseListingMethod};
  case MiscConnectionViewListingMethod_MYSQL:
    return {cbViewListingMethod};
  case MiscAuthMechanism_MONGODB:
    return {cbAuthentication_MONGODB};
  case MiscConnMethod_MONGODB:
    return {cbConnMethod_MONGODB};
  case MiscReadPreference_MONGODB:
    return {cbReadPreference_MONGODB};
  case MiscConnectionType_REDIS:
    return {cbConnType_REDIS};
  case MiscConnectionRole_REDIS:
    return {cbConnRole_REDIS};
  case MiscAuthenticationMode_REDIS:
    return {cbAuthentication_REDIS, cbSentinelAuthentication};
  case MiscConfigMethod_SNOWFLAKE:
  case MiscConfigMethod_DAMENG:
    return {cbConfigMethod};
  case MiscConnectionRole_SNOWFLAKE:
    return {cbRole_SNOWFLAKE};
  default:
    return {};
  }
}

// Takes a snapshot of the controls that decide which rows show, for ConnFormGeneralRows to work
// on. It reads the combos as they stand, so a list that is still empty counts as 0.
TConnFormChoices TConnectionForm::GeneralChoices() const
{
  TConnFormChoices choices;
  choices.OracleTns = cbConnTypeOra->currentIndex() == OracleTnsIndex;
  choices.PgMultipleHosts = cbConnType_PGSQL->currentIndex() == PgMultipleHostsIndex;
  choices.MssqlAuthentication = ChoiceValue(cbAuthentication);
  choices.MongoConnMethod = ChoiceValue(cbConnMethod_MONGODB);
  choices.MongoSrv = ckSRV_MONGODB->isChecked();
  choices.MongoAuthMechanism = ChoiceValue(cbAuthentication_MONGODB);
  choices.RedisConnType = ChoiceValue(cbConnType_REDIS);
  choices.RedisAuthentication = ChoiceValue(cbAuthentication_REDIS);
  choices.SentinelAuthentication = ChoiceValue(cbSentinelAuthentication);
  choices.ConfigMethod = ChoiceValue(cbConfigMethod);
  return choices;
}

// The lists of the kind's choice combos, read on the preparing worker; an empty answer empties
// its combo all the same.
void TConnectionForm::FillChoiceLists(const QList<std::pair<int32_t, TStringItems>>& lists)
{
  // Everything is emptied first because the loop below only appends; a second fill would otherwise
  // double the items. This also loses the selections, so LoadKindChoices has to run after the
  // fill: SelectChoiceValue can select only values that are already in a list.
  for (QComboBox* combo : {cbHostTypePreference_PGSQL,
                           cbAuthentication,
                           cbClientCharacterSet,
                           cbClientDriverEncoding,
                           cbOracleCharsetID,
                           cbSQLiteCipherName,
                           cbClientDriverVersion,
                           cbLowerCaseTableNames,
                           cbIsSupportNDB,
                           cbDatabaseListingMethod,
                           cbViewListingMethod,
                           cbAuthentication_MONGODB,
                           cbConnMethod_MONGODB,
                           cbReadPreference_MONGODB,
                           cbConnType_REDIS,
                           cbConnRole_REDIS,
                           cbAuthentication_REDIS,
                           cbSentinelAuthentication,
                           cbConfigMethod,
                           cbRole_SNOWFLAKE})
    combo->clear();
  // The text is what the user sees, and Object is the number the settings store. It is kept as
  // qlonglong, the type that SelectChoiceValue searches with.
  for (const auto& [key, items] : lists)
    for (QComboBox* combo : ChoiceListCombos(key))
      for (const TStringItem& item : items)
        combo->addItem(item.Text, QVariant::fromValue<qlonglong>(item.Object));
  // The lists of this machine, and "Auto" in front of the character sets.
  FillCodePageComboBox(*cbEncoding, false);
  // Added only if the code page list lacks it, so UTF-8 does not appear twice.
  if (cbEncoding->findData(UnicodeCodePage) < 0)
    cbEncoding->addItem(u"UTF-8"_s, UnicodeCodePage);
  // Emptied for every kind, so names from an Oracle connection do not remain for another one. The
  // text in the edit is not put back here; LoadKindChoices sets it from the settings.
  cbTNS->clear();
  if (FConnType == ccORA)
    cbTNS->addItems(ObtainTNSNames(OracleClientPath()));
  // Adding items to an empty combo selects the first one and replaces the edit's text. The text is
  // therefore kept aside and restored once the drivers are in, even if it names none of them.
  const QString nativeClient = cbNativeClientDriver->currentText();
  cbNativeClientDriver->clear();
  if (FConnType == ccMSSQL && LibODBCLoadState() == lsLoaded)
    cbNativeClientDriver->addItems(SqlServerNativeClientDrivers(ODBCDriverDescriptions()));
  cbNativeClientDriver->setEditText(nativeClient);
  // Comes after the core lists so that "Auto" stands at index 0 with the value 0, which makes it
  // the fallback for an unknown stored value in SelectChoiceValue. Inserting does not move an
  // existing selection: a first core item that was current stays current, now at index 1, until a
  // load selects the right one.
  for (QComboBox* combo : {cbClientCharacterSet, cbClientDriverEncoding, cbOracleCharsetID})
    combo->insertItem(0, Translate(u"Auto"_s), QVariant::fromValue<qlonglong>(0));
}

// The data sources of unixODBC's odbc.ini files, user and system alike, sorted by name.
void TConnectionForm::FillODBCDataSources()
{
  // Kept because clearing and refilling would put the first data source in place of what the user
  // typed.
  const QString typed = cbODBCDataSources->currentText();
  // Without a loaded ODBC library the list is simply empty, and a name can still be typed.
  QStringList names = LibODBCLoadState() == lsLoaded ? ODBCDataSourceNames() : QStringList();
  names.sort(Qt::CaseInsensitive);
  cbODBCDataSources->clear();
  cbODBCDataSources->addItems(names);
  cbODBCDataSources->setEditText(typed);
}

// Fills the controls of the kind choices from the settings under one read access, which also
// covers LoadServiceChoices and the member list. It sets values for all kinds, not just the
// current one, and lays out no rows.
void TConnectionForm::LoadKindChoices()
{
  TCMServerSettings& settings = *FCMServerSettings;
  const TCMReadAccess access(settings);
  // Any stored mode other than 1 is shown as Basic, so the index always stays within the two
  // items.
  cbConnTypeOra->setCurrentIndex(settings.GetInt(skConnectionMode) == OracleTnsIndex ? OracleTnsIndex : 0);
  cbTNS->setEditText(settings.GetString(skTNS));
  // Windows authentication through Kerberos is shown as Windows authentication.
  const int32_t authentication = settings.GetInt(skAuthenticationType);
  SelectChoiceValue(cbAuthentication, authentication == MssqlAuthWindowsKerberos ? MssqlAuthWindows : authentication);
  SelectChoiceValue(cbHostTypePreference_PGSQL, settings.GetInt(skPGSQLHostTypePreference));
  LoadServiceChoices();
  FMembers->Load(settings);
  // Whether there are several hosts is not stored as a setting of its own but follows from the
  // list: with three stored hosts the combo shows Multiple Hosts, with none Single Host. The list
  // must be loaded before its rows are counted.
  cbConnType_PGSQL->setCurrentIndex(FMembers->RowCount() > 0 ? PgMultipleHostsIndex : 0);
}

void TConnectionForm::SaveKindChoices()
{
  // The rows are worked out from the controls first, because they decide what is saved. The access
  // is then held in a block of its own that ends before SaveServiceChoices opens another and
  // before the member list is saved.
  const TConnFormGeneralRows rows = ConnFormGeneralRows(FConnType, FServiceProvider, GeneralChoices());
  {
    TCMServerSettings& settings = *FCMServerSettings;
    const TCMReadWriteAccess access(settings);
    // The net service name is saved in Basic mode too, so it is still there when the user goes
    // back to TNS.
    if (rows.OracleConnType) {
      settings.SetInt(skConnectionMode, rows.Tns ? OracleTnsIndex : 0);
      settings.SetString(skTNS, cbTNS->currentText().trimmed());
    }
    // If the row is hidden, the stored authentication stays untouched. The host type preference
    // below differs: for PostgreSQL a hidden row writes 0.
    if (rows.Authentication)
      settings.SetInt(skAuthenticationType, ChoiceValue(cbAuthentication));
    if (FConnType == ccPGSQL)
      settings.SetInt(skPGSQLHostTypePreference, rows.HostTypePreference ? ChoiceValue(cbHostTypePreference_PGSQL) : 0);
  }
  SaveServiceChoices();
  // One host alone keeps no list.
  if (ConnFormUsesMemberList(FConnType, FServiceProvider) || FConnType == ccMONGODB)
    FMembers->Save(*FCMServerSettings, ConnFormGeneralRows(FConnType, FServiceProvider, GeneralChoices()).MemberList);
}

// MongoDB's, Redis's, Snowflake's and Dameng's own settings. The settings read inside the
// caller's bracket.
void TConnectionForm::LoadServiceChoices()
{
  // Takes no access itself and relies on the one LoadKindChoices holds, so a new caller has to
  // open one first.
  TCMServerSettings& settings = *FCMServerSettings;
  SelectChoiceValue(cbConnMethod_MONGODB, settings.GetInt(skConnMethod));
  ckSRV_MONGODB->setChecked(settings.GetBool(skUseSRVRecord));
  SelectChoiceValue(cbReadPreference_MONGODB, settings.GetInt(skReadPreference));
  SelectChoiceValue(cbAuthentication_MONGODB, settings.GetInt(skAuthMechanism));
  edReplicaSet_MONGODB->setText(settings.GetString(skReplicaSetName));
  edAuthSource_MONGODB->setText(settings.GetString(skAuthSource));
  edKerberosServiceName->setText(settings.GetString(skKerberosServiceName));
  edKerberosPrincipal->setText(settings.GetString(skKerberosPrincipal));
  edX509SubjectName->setText(settings.GetString(skX509SubjectName));

  SelectChoiceValue(cbConnType_REDIS, settings.GetInt(skRedisConnectionType));
  SelectChoiceValue(cbConnRole_REDIS, settings.GetInt(skRedisConnectionRole));
  SelectChoiceValue(cbAuthentication_REDIS, settings.GetInt(skAuthenticationMode));
  edSentinelHost->setText(settings.GetString(skSentinelHostnameMain));
  // A port of 0 means none is set and is shown as an empty field, which SaveServiceChoices turns
  // back into 0. A stored 26379 appears as those digits.
  const uint32_t sentinelPort = settings.GetUInt(skSentinelPortMain);
  edSentinelPort->setText(sentinelPort ? QString::number(sentinelPort) : QString());
  SelectChoiceValue(cbSentinelAuthentication, settings.GetInt(skSentinelAuthenticationMode));
  edSentinelUserName->setText(settings.GetString(skSentinelUsername));
  const bool saveSentinel = settings.GetBool(skSentinelSavePassword);
  // The stored password is not placed in the edit. The mask only shows that there is one, and only
  // if saving is on and the password is not empty; SaveServiceChoices then recognizes the mask and
  // leaves the stored value alone.
  edSentinelPassword->clear();
  ShowMask(edSentinelPassword, saveSentinel && !settings.GetString(skSentinelPassword).isEmpty());
  ckSentinelSavePassword->setChecked(saveSentinel);
  edSentinelMasterName->setText(settings.GetString(skSentinelMasterName));

  SelectChoiceValue(cbConfigMethod, settings.GetInt(skConfigMethod));
  edWarehouse_SNOWFLAKE->setText(settings.GetString(skWarehouseName));
  // Set as text and not through SelectChoiceValue, so a role missing from the list is kept instead
  // of being replaced by the first item.
  cbRole_SNOWFLAKE->setEditText(settings.GetString(skConnectionRole_SNOWFLAKE));
  edNativeSSOUrl_SNOWFLAKE->setText(settings.GetString(skNativeSSOUrl));
  ckUseMFAPasscode->setChecked(settings.GetBool(skUseMFAPasscode));
}

// A MongoDB mechanism without a password keeps the password saved; a list the core library did
// not give saves its default.
void TConnectionForm::SaveServiceChoices()
{
  // Opens a write access of its own, unlike LoadServiceChoices, which works inside its caller's.
  TCMServerSettings& settings = *FCMServerSettings;
  const TCMReadWriteAccess access(settings);
  if (FConnType == ccMONGODB) {
    // Kept in a variable because it also decides, at the end of this block, whether the Save
    // password box counts. With a mechanism other than password or LDAP, true is saved even if the
    // box is not ticked.
    const int32_t mechanism = ChoiceValue(cbAuthentication_MONGODB);
    settings.SetInt(skAuthMechanism, mechanism);
    settings.SetInt(skConnMethod, ChoiceValue(cbConnMethod_MONGODB));
    settings.SetBool(skUseSRVRecord, ckSRV_MONGODB->isChecked());
    settings.SetInt(skReadPreference, ChoiceValue(cbReadPreference_MONGODB));
    settings.SetString(skReplicaSetName, edReplicaSet_MONGODB->text().trimmed());
    settings.SetString(skAuthSource, edAuthSource_MONGODB->text().trimmed());
    settings.SetString(skKerberosServiceName, edKerberosServiceName->text().trimmed());
    settings.SetString(skKerberosPrincipal, edKerberosPrincipal->text().trimmed());
    settings.SetString(skX509SubjectName, edX509SubjectName->text().trimmed());
    settings.SetBool(skSavePassword,
                     mechanism == MongoAuthPassword || mechanism == MongoAuthLdap ? ckSavePassword->isChecked() : true);
  }
  if (FConnType == ccREDIS) {
    settings.SetInt(skRedisConnectionType, ChoiceValue(cbConnType_REDIS));
    settings.SetInt(skRedisConnectionRole, ChoiceValue(cbConnRole_REDIS));
    settings.SetInt(skAuthenticationMode, ChoiceValue(cbAuthentication_REDIS));
    settings.SetString(skSentinelHostnameMain, edSentinelHost->text().trimmed());
    // toUInt gives 0 for empty text or anything that is not a number, which loads as an empty
    // field.
    settings.SetUInt(skSentinelPortMain, edSentinelPort->text().toUInt());
    settings.SetInt(skSentinelAuthenticationMode, ChoiceValue(cbSentinelAuthentication));
    // Saved exactly as typed, as is the password, while the host and the group name lose
    // surrounding spaces.
    settings.SetString(skSentinelUsername, edSentinelUserName->text());
    // Writing the text of a masked field would overwrite the real password with whatever the mask
    // shows. Once the mask is gone, even an empty text is written and so removes the stored
    // password.
    if (!IsMasked(edSentinelPassword))
      settings.SetString(skSentinelPassword, edSentinelPassword->text());
    settings.SetBool(skSentinelSavePassword, ckSentinelSavePassword->isChecked());
    settings.SetString(skSentinelMasterName, edSentinelMasterName->text().trimmed());
  }
  if (FConnType == ccSNOWFLAKE || FConnType == ccDAMENG)
    settings.SetInt(skConfigMethod, ChoiceValue(cbConfigMethod));
  // These last four settings are written for every kind. That works because LoadServiceChoices
  // fills their fields for every kind as well, so untouched fields write back what was loaded,
  // apart from trimmed spaces.
  settings.SetString(skWarehouseName, edWarehouse_SNOWFLAKE->text().trimmed());
  settings.SetString(skConnectionRole_SNOWFLAKE, cbRole_SNOWFLAKE->currentText().trimmed());
  settings.SetString(skNativeSSOUrl, edNativeSSOUrl_SNOWFLAKE->text().trimmed());
  settings.SetBool(skUseMFAPasscode, ckUseMFAPasscode->isChecked());
}
