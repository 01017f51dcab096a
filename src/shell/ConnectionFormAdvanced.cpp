// The Advanced page's character set and encoding rows and SQLite's cipher rows. The character
// set of the kind ("Auto" first) decides whether an encoding is asked for; the cipher rows offer
// what the core library lists, which is nothing where no cipher library is part of the build.
#include "shell/ConnectionForm.h"

#include "core/Localization.h"
#include "model/CMServerSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>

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

} // namespace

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
  cbSQLiteCipherName->setPlaceholderText(Translate(u"Not available: no SQLite cipher library is part of this build"_s));
  edSQLiteCipherLegacyPageSize =
    AddEdit(form, u"edSQLiteCipherLegacyPageSize"_s, ConnFormColon(u"Cipher Legacy Page Size"_s));
  edSQLiteCipherLegacyPageSize->setValidator(new QIntValidator(0, 65536, edSQLiteCipherLegacyPageSize));
  connect(cbSQLiteCipherName, &QComboBox::currentIndexChanged, this, &TConnectionForm::LayoutCipherRows);
  connect(ckSQLiteEncrypted, &QCheckBox::toggled, this, &TConnectionForm::LayoutCipherRows);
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
  LayoutEncodingRows();
  LayoutCipherRows();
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
  if (FConnType == ccSQLITE) {
    // A cipher the list does not offer is kept as it was stored.
    if (cbSQLiteCipherName->currentIndex() >= 0)
      settings.SetString(skCipherName, cbSQLiteCipherName->currentText());
    settings.SetInt(skCipherLegacyPageSize, edSQLiteCipherLegacyPageSize->text().toInt());
  }
}
