#include "import/ImportOdbcSourceDialog.h"

#include "core/Localization.h"
#include "engine/LibODBC.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// "KEY=value", the value braced when it holds a separator, a brace or space at either end.
QString OdbcMember(const QString& key, const QString& value)
{
  static const QRegularExpression special(u"[;{}=]|^\\s|\\s$"_s);
  if (!value.contains(special))
    return key + u'=' + value;
  return key + u"={"_s + QString(value).replace(u"}"_s, u"}}"_s) + u'}';
}

QComboBox* NameChoice(const QStringList& names, QWidget* parent)
{
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  QStringList sorted = names;
  sorted.sort(Qt::CaseInsensitive);
  combo->addItems(sorted);
  return combo;
}

} // namespace

TImportOdbcSourceDialog::TImportOdbcSourceDialog(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(Translate(u"ODBC Data Source"_s));
  rbDataSource = new QRadioButton(Translate(u"Data source name"_s), this);
  cbDataSource = NameChoice(ODBCDataSourceNames(), this);
  rbDriver = new QRadioButton(Translate(u"Driver"_s), this);
  cbDriver = NameChoice(ODBCDriverDescriptions(), this);
  edServer = new QLineEdit(this);
  edPort = new QSpinBox(this);
  edPort->setRange(0, 65535);
  edPort->setSpecialValueText(Translate(u"Default"_s));
  edDatabase = new QLineEdit(this);
  edUser = new QLineEdit(this);
  edPassword = new QLineEdit(this);
  edPassword->setEchoMode(QLineEdit::Password);
  rbDataSource->setChecked(cbDataSource->count() > 0 || cbDriver->count() == 0);
  rbDriver->setChecked(!rbDataSource->isChecked());

  auto* form = new QFormLayout;
  form->addRow(rbDataSource, cbDataSource);
  form->addRow(rbDriver, cbDriver);
  form->addRow(Translate(u"Server:"_s), edServer);
  form->addRow(Translate(u"Port:"_s), edPort);
  form->addRow(Translate(u"Database:"_s), edDatabase);
  form->addRow(Translate(u"User Name:"_s), edUser);
  form->addRow(Translate(u"Password:"_s), edPassword);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(FButtons);

  for (QRadioButton* choice : {rbDataSource, rbDriver})
    connect(choice, &QRadioButton::toggled, this, &TImportOdbcSourceDialog::UpdateControls);
  for (QComboBox* combo : {cbDataSource, cbDriver})
    connect(combo, &QComboBox::editTextChanged, this, &TImportOdbcSourceDialog::UpdateControls);
  UpdateControls();
}

void TImportOdbcSourceDialog::UpdateControls()
{
  const bool byDriver = rbDriver->isChecked();
  cbDataSource->setEnabled(!byDriver);
  cbDriver->setEnabled(byDriver);
  edServer->setEnabled(byDriver);
  edPort->setEnabled(byDriver);
  const QString name = (byDriver ? cbDriver : cbDataSource)->currentText().trimmed();
  FButtons->button(QDialogButtonBox::Ok)->setEnabled(!name.isEmpty());
}

QString TImportOdbcSourceDialog::ConnectionString() const
{
  QStringList members;
  const auto add = [&members](const QString& key, const QString& value) {
    if (!value.isEmpty())
      members.append(OdbcMember(key, value));
  };
  if (rbDriver->isChecked()) {
    add(u"DRIVER"_s, cbDriver->currentText().trimmed());
    add(u"SERVER"_s, edServer->text().trimmed());
    add(u"PORT"_s, edPort->value() > 0 ? QString::number(edPort->value()) : QString());
  } else {
    add(u"DSN"_s, cbDataSource->currentText().trimmed());
  }
  add(u"DATABASE"_s, edDatabase->text().trimmed());
  add(u"UID"_s, edUser->text().trimmed());
  add(u"PWD"_s, edPassword->text());
  return members.join(u';');
}
