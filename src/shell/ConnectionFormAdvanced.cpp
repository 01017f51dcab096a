// The Advanced page's client driver rows, character set and encoding rows and SQLite's cipher
// rows, and the Compatibility page its button opens. The character set of the kind ("Auto"
// first) decides whether an encoding is asked for; the cipher rows offer what the core library
// lists, which is nothing where the cipher library is not installed. The Compatibility page
// overrides what the program would otherwise ask a MySQL server, or the version a Redis server
// reports; each override is edited only while compatibility mode and its own box are on.
#include "shell/ConnectionForm.h"

#include "core/Localization.h"
#include "model/CMServerSettings.h"
#include "theme/ThemePalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int AutoCharacterSetIndex = 0;
constexpr uint32_t DefaultEncodingCodePage = 65001;

// A character set kept by its name: empty is "Auto"; a name the list lacks is added so that
// saving keeps it.
void SelectCharacterSetName(QComboBox* combo, const QString& name)
{
  if (name.isEmpty()) {
    combo->setCurrentIndex(combo->count() > 0 ? AutoCharacterSetIndex : -1);
    return;
  }
  int index = combo->findText(name);
  if (index < 0) {
    combo->addItem(name, QVariant::fromValue<qlonglong>(0));
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

QString CharacterSetName(const QComboBox* combo)
{
  return combo->currentIndex() > AutoCharacterSetIndex ? combo->currentText() : QString();
}

// Selects the item holding the value; the first item when none does.
void SelectCompatibilityChoice(QComboBox* combo, int64_t value)
{
  const int index = combo->findData(QVariant::fromValue<qlonglong>(value));
  combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}

// The selected item's value, or the first item's when none is selected.
int32_t CompatibilityChoice(const QComboBox* combo)
{
  const int index = combo->currentIndex() >= 0 ? combo->currentIndex() : 0;
  return index < combo->count() ? int32_t(combo->itemData(index).toLongLong()) : 0;
}

} // namespace

void TConnectionForm::CreateClientDriverRows(QFormLayout* form)
{
  cbClientDriverVersion = AddChoice(form, u"cbClientDriverVersion"_s, ConnFormColon(u"Client Driver Version"_s));
  cbNativeClientDriver = AddChoice(form, u"cbNativeClientDriver"_s, ConnFormColon(u"Native Client Driver"_s));
  cbNativeClientDriver->setEditable(true);
  for (QComboBox* combo : {cbClientDriverVersion, cbNativeClientDriver})
    disconnect(combo, &QComboBox::activated, this, nullptr);
}

QWidget* TConnectionForm::CreateCompatibilityPage()
{
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(form);
  page->setObjectName(u"tsCompatibility"_s);
  ckCompatibilityMode = AddCheck(form, u"ckCompatibilityMode"_s, Translate(u"Use Compatibility Mode"_s));
  const auto overrideRow = [&](QCheckBox*& check, QWidget* editor, const QString& name, const QString& caption) {
    check = new QCheckBox(ConnFormColon(caption));
    check->setObjectName(name);
    form->addRow(check, editor);
    FRowLayouts.insert(editor, form);
    connect(check, &QCheckBox::toggled, this, &TConnectionForm::LayoutCompatibilityRows);
  };
  const auto choice = [](const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    return combo;
  };
  const auto edit = [](const QString& name) {
    auto* line = new QLineEdit;
    line->setObjectName(name);
    return line;
  };
  cbLowerCaseTableNames = choice(u"cbLowerCaseTableNames"_s);
  overrideRow(ckOverrideLowerCaseTableNames, cbLowerCaseTableNames, u"ckOverrideLowerCaseTableNames"_s,
              u"Force lower_case_table_names as"_s);
  laOverrideLowerCaseTableNamesDesc = new QLabel(Translate(u"Skip \"show variables like 'lower_case_%'\""_s));
  laOverrideLowerCaseTableNamesDesc->setObjectName(u"laOverrideLowerCaseTableNamesDesc"_s);
  QFont small = laOverrideLowerCaseTableNamesDesc->font();
  small.setPointSizeF(small.pointSizeF() - 1);
  laOverrideLowerCaseTableNamesDesc->setFont(small);
  form->addRow(laOverrideLowerCaseTableNamesDesc);
  FRowLayouts.insert(laOverrideLowerCaseTableNamesDesc, form);
  edSQLMode = edit(u"edSQLMode"_s);
  overrideRow(ckOverrideSQLMode, edSQLMode, u"ckOverrideSQLMode"_s, u"Force sql_mode as"_s);
  cbIsSupportNDB = choice(u"cbIsSupportNDB"_s);
  overrideRow(ckOverrideIsSupportNDB, cbIsSupportNDB, u"ckOverrideIsSupportNDB"_s, u"Force NDB cluster support as"_s);
  cbDatabaseListingMethod = choice(u"cbDatabaseListingMethod"_s);
  overrideRow(ckOverrideDatabaseListingMethod, cbDatabaseListingMethod, u"ckOverrideDatabaseListingMethod"_s,
              u"Force database listing method as"_s);
  cbViewListingMethod = choice(u"cbViewListingMethod"_s);
  overrideRow(ckOverrideViewListingMethod, cbViewListingMethod, u"ckOverrideViewListingMethod"_s,
              u"Force view listing method as"_s);
  edServerVersion = edit(u"edServerVersion"_s);
  edServerVersion->setValidator(new QIntValidator(edServerVersion));
  overrideRow(ckOverrideServerVersion, edServerVersion, u"ckOverrideServerVersion"_s, u"Force server version as"_s);
  connect(ckCompatibilityMode, &QCheckBox::toggled, this, &TConnectionForm::LayoutCompatibilityRows);
  return page;
}

// MySQL's overrides, or Redis's server version; each box is enabled in compatibility mode, each
// value while its box is on as well.
void TConnectionForm::LayoutCompatibilityRows()
{
  const bool mysql = FConnType == ccMYSQL, redis = FConnType == ccREDIS;
  const bool mode = ckCompatibilityMode->isChecked();
  const std::pair<QCheckBox*, QWidget*> overrides[] = {{ckOverrideLowerCaseTableNames, cbLowerCaseTableNames},
                                                       {ckOverrideSQLMode, edSQLMode},
                                                       {ckOverrideIsSupportNDB, cbIsSupportNDB},
                                                       {ckOverrideDatabaseListingMethod, cbDatabaseListingMethod},
                                                       {ckOverrideViewListingMethod, cbViewListingMethod},
                                                       {ckOverrideServerVersion, edServerVersion}};
  for (const auto& [check, editor] : overrides) {
    const bool shown = check == ckOverrideServerVersion ? redis : mysql;
    SetRowShown(editor, shown);
    check->setEnabled(shown && mode);
    editor->setEnabled(shown && mode && check->isChecked());
  }
  SetRowShown(laOverrideLowerCaseTableNamesDesc, mysql);
  laOverrideLowerCaseTableNamesDesc->setEnabled(mysql && mode);
  SetTextColor(laOverrideLowerCaseTableNamesDesc, ThemeColor(TThemeColor::ConnectionHintText));
}

// The Compatibility page joins the tabs once asked for, and stays while the dialog is open.
void TConnectionForm::ShowCompatibilityPage()
{
  FCompatibilityShown = true;
  ShowPages();
  ShowPage(TConnFormPage::Compatibility);
}

void TConnectionForm::LoadCompatibility()
{
  TCMServerSettings& settings = *FCMServerSettings;
  ckCompatibilityMode->setChecked(settings.GetBool(skUseCompatibilityMode));
  if (ckCompatibilityMode->isChecked() && ConnFormOffersCompatibility(FConnType, FServiceProvider) &&
      !FCompatibilityShown) {
    FCompatibilityShown = true;
    ShowPages();
  }
  const TDeverirHandle handle = settings.GetCompatibility();
  if (!handle)
    return;
  const std::unique_ptr<TCMServerCompatibility> compatibility = NewServerCompatibility(FConnType, handle);
  const TCMReadAccess access(*compatibility);
  ckOverrideLowerCaseTableNames->setChecked(compatibility->OverrideLowerCaseTableNames());
  SelectCompatibilityChoice(cbLowerCaseTableNames, compatibility->LowerCaseTableNames());
  ckOverrideSQLMode->setChecked(compatibility->OverrideSQLMode());
  edSQLMode->setText(compatibility->SQLMode());
  ckOverrideIsSupportNDB->setChecked(compatibility->OverrideIsSupportNDB());
  SelectCompatibilityChoice(cbIsSupportNDB, compatibility->IsSupportNDB() ? 1 : 0);
  ckOverrideDatabaseListingMethod->setChecked(compatibility->OverrideDatabaseListingMethod());
  SelectCompatibilityChoice(cbDatabaseListingMethod, compatibility->DatabaseListingMethod());
  ckOverrideViewListingMethod->setChecked(compatibility->OverrideViewListingMethod());
  SelectCompatibilityChoice(cbViewListingMethod, compatibility->ViewListingMethod());
  // The version box stays as it is for a kind that keeps no server version.
  if (FConnType == ccREDIS) {
    ckOverrideServerVersion->setChecked(compatibility->OverrideServerVersion());
    edServerVersion->setText(QString::number(compatibility->ServerVersion()));
  }
  LayoutCompatibilityRows();
}

void TConnectionForm::SaveCompatibility()
{
  TCMServerSettings& settings = *FCMServerSettings;
  settings.SetBool(skUseCompatibilityMode, ckCompatibilityMode->isChecked());
  const TDeverirHandle handle = settings.GetCompatibility();
  if (!handle)
    return;
  // Each kind's wrapper writes the options it keeps and ignores the others.
  const std::unique_ptr<TCMServerCompatibility> compatibility = NewServerCompatibility(FConnType, handle);
  const TCMReadWriteAccess access(*compatibility);
  compatibility->SetOverrideLowerCaseTableNames(ckOverrideLowerCaseTableNames->isChecked());
  compatibility->SetLowerCaseTableNames(CompatibilityChoice(cbLowerCaseTableNames));
  compatibility->SetOverrideSQLMode(ckOverrideSQLMode->isChecked());
  compatibility->SetSQLMode(edSQLMode->text().trimmed());
  compatibility->SetOverrideIsSupportNDB(ckOverrideIsSupportNDB->isChecked());
  compatibility->SetIsSupportNDB(CompatibilityChoice(cbIsSupportNDB) != 0);
  compatibility->SetOverrideDatabaseListingMethod(ckOverrideDatabaseListingMethod->isChecked());
  compatibility->SetDatabaseListingMethod(
    TCMServerDatabaseListingMethod_MYSQL(CompatibilityChoice(cbDatabaseListingMethod)));
  compatibility->SetOverrideViewListingMethod(ckOverrideViewListingMethod->isChecked());
  compatibility->SetViewListingMethod(TCMServerViewListingMethod_MYSQL(CompatibilityChoice(cbViewListingMethod)));
  compatibility->SetOverrideServerVersion(ckOverrideServerVersion->isChecked());
  compatibility->SetServerVersion(edServerVersion->text().toInt());
}

void TConnectionForm::CreateEncodingRows(QFormLayout* form)
{
  const QString caption = ConnFormColon(u"Client Character Set"_s);
  cbClientCharacterSet = AddChoice(form, u"cbClientCharacterSet"_s, caption);
  cbClientDriverEncoding = AddChoice(form, u"cbClientDriverEncoding"_s, caption);
  cbOracleCharsetID = AddChoice(form, u"cbOracleCharsetID"_s, caption);
  cbEncoding = AddChoice(form, u"cbEncoding"_s, ConnFormColon(u"Encoding"_s));
  for (QComboBox* combo : {cbClientCharacterSet, cbClientDriverEncoding, cbOracleCharsetID, cbEncoding}) {
    disconnect(combo, &QComboBox::activated, this, nullptr);
    connect(combo, &QComboBox::currentIndexChanged, this, &TConnectionForm::LayoutEncodingRows);
  }
}

void TConnectionForm::CreateCipherRows(QFormLayout* form)
{
  cbSQLiteCipherName = AddChoice(form, u"cbSQLiteCipherName"_s, ConnFormColon(u"Cipher Name"_s));
  disconnect(cbSQLiteCipherName, &QComboBox::activated, this, nullptr);
  cbSQLiteCipherName->setPlaceholderText(
    Translate(u"Not available: the SQLCipher library (libsqlcipher0) is not installed"_s));
  edSQLiteCipherLegacyPageSize =
    AddEdit(form, u"edSQLiteCipherLegacyPageSize"_s, ConnFormColon(u"Cipher Legacy Page Size"_s));
  edSQLiteCipherLegacyPageSize->setValidator(new QIntValidator(0, 65536, edSQLiteCipherLegacyPageSize));
  connect(cbSQLiteCipherName, &QComboBox::currentIndexChanged, this, &TConnectionForm::LayoutCipherRows);
  connect(ckSQLiteEncrypted, &QCheckBox::toggled, this, &TConnectionForm::LayoutEncryptionRows);
  // Unticking "Save password" empties the key: it is then asked when the connection opens. A new
  // file's key is typed to make the file, saved or not.
  connect(ckEncryptedSavePassword, &QCheckBox::clicked, this, [this](bool save) {
    if (FConnType != ccSQLITE || rbSQLite3->isChecked())
      return;
    if (!save)
      edEncryptedPassword->clear();
    LayoutEncryptionRows();
  });
}

// The key rows follow "Encrypted": an existing file's key is typed only to be saved, a new
// file's is typed twice; then the cipher rows.
void TConnectionForm::LayoutEncryptionRows()
{
  if (FConnType == ccSQLITE) {
    const bool encrypted = ckSQLiteEncrypted->isChecked();
    SetRowEnabled(edEncryptedPassword, encrypted);
    edEncryptedPassword->setEnabled(encrypted && (!rbExisting->isChecked() || ckEncryptedSavePassword->isChecked()));
    SetRowEnabled(edEncryptedPasswordConfirm, encrypted);
    ckEncryptedSavePassword->setEnabled(encrypted);
  }
  LayoutCipherRows();
}

// The character set row of the kind; nil for a kind without one.
QComboBox* TConnectionForm::CharacterSetChoice() const
{
  switch (FConnType) {
  case ccMYSQL:
  case ccMARIADB:
    return cbClientCharacterSet;
  case ccPGSQL:
    return cbClientDriverEncoding;
  case ccORA:
    return cbOracleCharsetID;
  default:
    return nullptr;
  }
}

// An encoding is asked for only once a character set other than "Auto" is chosen.
void TConnectionForm::LayoutEncodingRows()
{
  const QComboBox* shown = CharacterSetChoice();
  for (QComboBox* combo : {cbClientCharacterSet, cbClientDriverEncoding, cbOracleCharsetID})
    SetRowShown(combo, combo == shown);
  SetRowShown(cbEncoding, shown && shown->currentIndex() > AutoCharacterSetIndex);
}

// The cipher is chosen for an encrypted file that is not a new SQLite 2 one; the legacy page
// size only for a cipher of the legacy kind.
void TConnectionForm::LayoutCipherRows()
{
  const bool sqlite = FConnType == ccSQLITE;
  SetRowShown(cbSQLiteCipherName, sqlite);
  cbSQLiteCipherName->setEnabled(sqlite && ckSQLiteEncrypted->isChecked() && !rbSQLite2->isChecked() &&
                                 cbSQLiteCipherName->count() > 0);
  SetRowShown(edSQLiteCipherLegacyPageSize, sqlite && cbSQLiteCipherName->currentText().contains(u"legacy"_s));
}

void TConnectionForm::LoadAdvancedChoices()
{
  TCMServerSettings& settings = *FCMServerSettings;
  const TCMReadAccess access(settings);
  SelectCharacterSetName(cbClientCharacterSet, settings.GetString(skClientCharacterSet));
  SelectCharacterSetName(cbClientDriverEncoding, settings.GetString(skClientDriverEncoding));
  const int charsetIndex =
    cbOracleCharsetID->findData(QVariant::fromValue<qlonglong>(settings.GetUInt(skOracleCharsetID)));
  cbOracleCharsetID->setCurrentIndex(charsetIndex >= 0 ? charsetIndex : AutoCharacterSetIndex);
  cbEncoding->setCurrentIndex(cbEncoding->findData(int(settings.GetUInt(skEncoding))));
  const QString cipher = settings.GetString(skCipherName);
  cbSQLiteCipherName->setCurrentIndex(cbSQLiteCipherName->findText(cipher));
  const int32_t pageSize = settings.GetInt(skCipherLegacyPageSize);
  edSQLiteCipherLegacyPageSize->setText(pageSize ? QString::number(pageSize) : QString());
  const int driverVersion =
    cbClientDriverVersion->findData(QVariant::fromValue<qlonglong>(settings.GetInt(skClientDriverVersion)));
  if (driverVersion >= 0)
    cbClientDriverVersion->setCurrentIndex(driverVersion);
  cbNativeClientDriver->setEditText(settings.GetString(skNativeClientDriver));
  LoadCompatibility();
  LayoutEncodingRows();
  LayoutEncryptionRows();
}

// Without a chosen character set the connection talks UTF-8.
void TConnectionForm::SaveAdvancedChoices()
{
  TCMServerSettings& settings = *FCMServerSettings;
  const TCMReadWriteAccess access(settings);
  if (const QComboBox* charset = CharacterSetChoice()) {
    if (charset == cbOracleCharsetID)
      settings.SetUInt(skOracleCharsetID, charset->currentIndex() > AutoCharacterSetIndex
                                            ? uint32_t(charset->currentData().toLongLong())
                                            : 0);
    else
      settings.SetString(charset == cbClientCharacterSet ? skClientCharacterSet : skClientDriverEncoding,
                         CharacterSetName(charset));
    const bool chosen = charset->currentIndex() > AutoCharacterSetIndex && cbEncoding->currentIndex() >= 0;
    settings.SetUInt(skEncoding, chosen ? cbEncoding->currentData().toUInt() : DefaultEncodingCodePage);
  }
  settings.SetInt(skClientDriverVersion, cbClientDriverVersion->currentIndex() >= 0
                                           ? int32_t(cbClientDriverVersion->currentData().toLongLong())
                                           : 0);
  settings.SetString(skNativeClientDriver, cbNativeClientDriver->currentText().trimmed());
  SaveCompatibility();
  if (FConnType == ccSQLITE) {
    // A cipher the list does not offer is kept as it was stored.
    if (cbSQLiteCipherName->currentIndex() >= 0)
      settings.SetString(skCipherName, cbSQLiteCipherName->currentText());
    settings.SetInt(skCipherLegacyPageSize, edSQLiteCipherLegacyPageSize->text().toInt());
  }
}
