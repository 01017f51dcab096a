/*
 * Holds the smaller dialogs of the import wizard: the ODBC connection, the query and WHERE
 * editors, the Access security settings, the advanced options, and the picker of sheets and
 * tables. The settings dialogs are loaded from a string or an import object and write back only
 * when asked, with stored passwords represented by a flag or a mask. The picker keeps its ticks in
 * the tree and writes them to the table mappings on OK. Its query changes run on a worker thread
 * while the window is disabled and cannot close, and the tree is then rebuilt from the mappings.
 */
#include "import/ImportOdbcSourceDialog.h"
#include "import/ImportOptionDialogs.h"
#include "import/ImportTablePicker.h"
#include "import/ImportWrappers.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormRoutines.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/NumberTexts.h"
#include "engine/CCDeverir.h"
#include "engine/LibODBC.h"
#include "forms/WDialogs.h"
#include "model/CMImport.h"
#include "forms/PasswordEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The dialog's fields over a row of its OK and Cancel buttons at the right.
void LayOutFieldsAboveButtons(QDialog* dialog, QFormLayout* form, QPushButton* ok, QPushButton* cancel)
{
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(dialog);
  // The fields take the spare height, so a multi-line edit grows with the dialog while the buttons
  // keep their size.
  layout->addLayout(form, 1);
  layout->addLayout(buttons);
}

// "KEY=value", the value braced when it holds a separator, a brace or space at either end.
QString OdbcMember(const QString& key, const QString& value)
{
  static const QRegularExpression special(u"[;{}=]|^\\s|\\s$"_s);
  // Most values go out as they are; bracing is kept for those that SetConnectionString would
  // otherwise cut at a separator or trim.
  if (!value.contains(special))
    return key + u'=' + value;
  // A closing brace inside the value is doubled so that it does not end the member: the value a;b}
  // under PWD becomes PWD={a;b}}}, which SetConnectionString reads back as a;b}.
  return key + u"={"_s + QString(value).replace(u"}"_s, u"}}"_s) + u'}';
}

QComboBox* NameChoice(const QStringList& names, QWidget* parent)
{
  auto* combo = new QComboBox(parent);
  // Editable, so that a name missing from the list can be typed or set from a stored connection
  // string.
  combo->setEditable(true);
  QStringList sorted = names;
  sorted.sort(Qt::CaseInsensitive);
  combo->addItems(sorted);
  return combo;
}

} // namespace

// Builds the fields first and connects them last, because UpdateControls reaches into the button
// box and both combo boxes. The two radio buttons share this dialog as parent, which makes them
// exclusive.
TImportOdbcSourceDialog::TImportOdbcSourceDialog(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(Translate(u"ODBC Data Source"_s));
  rbDataSource = new QRadioButton(Translate(u"Data source name"_s), this);
  cbDataSource = NameChoice(ODBCDataSourceNames(), this);
  rbDriver = new QRadioButton(Translate(u"Driver"_s), this);
  cbDriver = NameChoice(ODBCDriverDescriptions(), this);
  edServer = new QLineEdit(this);
  edPort = new QSpinBox(this);
  // Zero is the value for "no port given": the box shows it as Default and ConnectionString leaves
  // the member out.
  edPort->setRange(0, 65535);
  edPort->setSpecialValueText(Translate(u"Default"_s));
  edDatabase = new QLineEdit(this);
  edUser = new QLineEdit(this);
  edPassword = new QLineEdit(this);
  edPassword->setEchoMode(QLineEdit::Password);
  // Starts on the driver only when there are drivers and no data sources to choose from; with both
  // lists empty the data source name is the choice and can be typed.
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
  // editTextChanged also fires for typed text, so the OK button follows each keystroke and not
  // just picks from the list.
  for (QComboBox* combo : {cbDataSource, cbDriver})
    connect(combo, &QComboBox::editTextChanged, this, &TImportOdbcSourceDialog::UpdateControls);
  // The choices above were made before the signals were connected, so the first state is set by
  // hand.
  UpdateControls();
}

// Server and port belong to the driver choice only, as ConnectionString writes them only there.
// Database, user and password serve both choices and stay enabled.
void TImportOdbcSourceDialog::UpdateControls()
{
  const bool byDriver = rbDriver->isChecked();
  cbDataSource->setEnabled(!byDriver);
  cbDriver->setEnabled(byDriver);
  edServer->setEnabled(byDriver);
  edPort->setEnabled(byDriver);
  // Only the name of the active choice counts for OK; blanks alone do not make a name.
  const QString name = (byDriver ? cbDriver : cbDataSource)->currentText().trimmed();
  FButtons->button(QDialogButtonBox::Ok)->setEnabled(!name.isEmpty());
}

// Joins the members with semicolons in a fixed order. Driver D, server db1 and port 3306 with the
// rest empty give DRIVER=D;SERVER=db1;PORT=3306. The disabled fields of the other choice keep
// their text but are not written.
QString TImportOdbcSourceDialog::ConnectionString() const
{
  QStringList members;
  // Empty values are dropped here, so a field left blank adds no member at all.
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
  // The password has three cases. With none stored and no edit, the field's text is added if there
  // is any. An edited one is added even when it was emptied, which gives "PWD=". A stored one that
  // was not touched adds nothing, so the result then has no PWD member.
  if (!FKeepsPassword && !edPassword->isModified())
    add(u"PWD"_s, edPassword->text());
  else if (edPassword->isModified())
    members.append(OdbcMember(u"PWD"_s, edPassword->text()));
  return members.join(u';');
}

// Walks the text member by member and then fills the fields. In DSN=Sales;UID=x the first equals
// sign is at 3 and the semicolon at 9, so the value is the five characters from 4, and the next
// member starts at 10. Fields whose member is missing are emptied.
void TImportOdbcSourceDialog::SetConnectionString(const QString& text)
{
  QHash<QString, QString> members;
  for (qsizetype at = 0; at < text.size();) {
    const qsizetype equals = text.indexOf(u'=', at);
    // Text without a further equals sign holds no member, so a trailing semicolon or loose word
    // ends the walk.
    if (equals < 0)
      break;
    // Keys are stored in upper case, so the look-ups below find "Server" and "server" alike.
    const QString key = text.mid(at, equals - at).trimmed().toUpper();
    QString value;
    at = equals + 1;
    // A braced value is read character by character because it may hold semicolons, and its spaces
    // are kept, unlike those of a plain value.
    if (at < text.size() && text.at(at) == u'{') {
      // Braced: a doubled closing brace stands for one.
      for (++at; at < text.size(); ++at) {
        if (text.at(at) != u'}') {
          value += text.at(at);
        } else if (text.mid(at, 2) == u"}}"_s) {
          value += u'}';
          ++at;
        } else {
          break;
        }
      }
      // Skips from the closing brace to the separator. After the last member, or when the closing
      // brace is missing, this gives -1 and the walk ends below.
      at = text.indexOf(u';', at);
    } else {
      const qsizetype end = text.indexOf(u';', at);
      // The last member has no separator: a length of -1 takes the rest of the text, and the -1
      // passed on to the position ends the loop.
      value = text.mid(at, end < 0 ? -1 : end - at).trimmed();
      at = end;
    }
    members.insert(key, value);
    if (at < 0)
      break;
    ++at;
  }
  // The presence of DSN alone decides the choice, so an empty string selects the driver with an
  // empty name and OK stays disabled until one is entered.
  const bool byDriver = !members.contains(u"DSN"_s);
  rbDriver->setChecked(byDriver);
  rbDataSource->setChecked(!byDriver);
  (byDriver ? cbDriver : cbDataSource)->setEditText(members.value(byDriver ? u"DRIVER"_s : u"DSN"_s));
  edServer->setText(members.value(u"SERVER"_s));
  // A missing or non-numeric port converts to 0, which the box shows as Default.
  edPort->setValue(members.value(u"PORT"_s).toInt());
  edDatabase->setText(members.value(u"DATABASE"_s));
  edUser->setText(members.value(u"UID"_s));
  // The stored password is never shown: the field starts empty and a flag, not its text, says
  // whether it was changed.
  FKeepsPassword = members.contains(u"PWD"_s);
  edPassword->clear();
  // ConnectionString goes by this flag. If it stayed set after clearing, an untouched field would
  // be written as an empty password.
  edPassword->setModified(false);
  edPassword->setPlaceholderText(FKeepsPassword ? Translate(u"(unchanged)"_s) : QString());
  UpdateControls();
}

// The query dialog and the advanced options ---------------------------------------------------

TImportQryForm::TImportQryForm(QWidget* parent) : QDialog(parent)
{
  cbSourceFile = new QComboBox(this);
  edTableName = new QLineEdit(this);
  meQry = new QPlainTextEdit(this);
  btOk = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btOk->setDefault(true);
  // accept is virtual, so connecting the base class's slot still runs this dialog's own check
  // before it closes.
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(Translate(u"Import File"_s) + u':', cbSourceFile);
  form->addRow(Translate(u"Query Name"_s) + u':', edTableName);
  form->addRow(Translate(u"Query"_s) + u':', meQry);
  LayOutFieldsAboveButtons(this, form, btOk, btCancel);
  resize(440, 360);
}

// A caller may disable the name field; the cursor then goes to the query, as a disabled widget
// cannot take the focus.
void TImportQryForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  (edTableName->isEnabled() ? static_cast<QWidget*>(edTableName) : meQry)->setFocus();
}

// Blank text counts as empty in both fields. The dialog stays open after the warning, so callers
// that get Accepted may rely on a name and a query being there.
void TImportQryForm::accept()
{
  if (edTableName->text().trimmed().isEmpty() || meQry->toPlainText().trimmed().isEmpty()) {
    WShowWarning(Translate(u"Table Name and Query must not be empty"_s));
    return;
  }
  QDialog::accept();
}

namespace {

QString AccessCaption(const QString& text) { return Translate(text) + u':'; }

} // namespace

TImportAccessSecurityForm::TImportAccessSecurityForm(QWidget* parent) : QDialog(parent)
{
  laSystemDBFile = new QLabel(AccessCaption(u"System Database File"_s), this);
  edSystemDBFile = new QLineEdit(this);
  btFileName = new QToolButton(this);
  btFileName->setText(u"..."_s);
  laDBPassword = new QLabel(AccessCaption(u"Database Password"_s), this);
  edDBPassword = new QLineEdit(this);
  laLogonName = new QLabel(AccessCaption(u"Logon Name"_s), this);
  edLogonName = new QLineEdit(this);
  laLogonPassword = new QLabel(AccessCaption(u"Logon Password"_s), this);
  edLogonPassword = new QLineEdit(this);
  for (QLineEdit* password : {edDBPassword, edLogonPassword})
    SetupPasswordEdit(password);
  btOk = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btOk->setDefault(true);
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btFileName, &QToolButton::clicked, this, &TImportAccessSecurityForm::ChooseSystemDBFile);

  auto* file = new QHBoxLayout;
  file->setContentsMargins(0, 0, 0, 0);
  file->addWidget(edSystemDBFile, 1);
  file->addWidget(btFileName);
  auto* form = new QFormLayout;
  form->addRow(laSystemDBFile, file);
  form->addRow(laDBPassword, edDBPassword);
  form->addRow(laLogonName, edLogonName);
  form->addRow(laLogonPassword, edLogonPassword);
  LayOutFieldsAboveButtons(this, form, btOk, btCancel);
  // Fixed at the size the layout asks for, but never under 440 by 145. It has to follow the
  // layout, without which there is no size hint to go by.
  setFixedSize(sizeHint().expandedTo(QSize(440, 145)));
}

// Passwords are not put into the fields: a stored one is represented by the mask and an unset one
// by an empty field. Save relies on that to tell an untouched password from a changed one.
void TImportAccessSecurityForm::Fill(TCMImport& import)
{
  const auto masked = [&](int32_t property) {
    return import.readString(property, -1).isEmpty() ? QString() : PasswordMask.toString();
  };
  edSystemDBFile->setText(import.AccessSystemDBFile());
  edDBPassword->setText(masked(TCMImport::ImportAccessDBPassword));
  edLogonName->setText(import.AccessLogonName());
  edLogonPassword->setText(masked(TCMImport::ImportAccessLogonPassword));
}

void TImportAccessSecurityForm::Save(TCMImport& import) const
{
  import.SetAccessSystemDBFile(edSystemDBFile->text().trimmed());
  import.SetAccessLogonName(edLogonName->text());
  // The mask still standing means the password was not touched, and writing it would replace the
  // real one by the mask. An emptied field differs from the mask and therefore clears the
  // password.
  if (edDBPassword->text() != PasswordMask)
    import.SetAccessDBPassword(edDBPassword->text());
  if (edLogonPassword->text() != PasswordMask)
    import.SetAccessLogonPassword(edLogonPassword->text());
}

// The system database file is optional, so an empty path passes. A path that names no existing
// file, a folder included, keeps the dialog open with the cursor in that field.
void TImportAccessSecurityForm::accept()
{
  const QString file = edSystemDBFile->text().trimmed();
  if (!file.isEmpty() && !QFileInfo(file).isFile()) {
    WShowError(Translate(u"The system database file \"%1\" does not exist."_s).arg(file));
    edSystemDBFile->setFocus();
    return;
  }
  QDialog::accept();
}

void TImportAccessSecurityForm::ChooseSystemDBFile()
{
  const QString chosen = QFileDialog::getOpenFileName(this, {}, edSystemDBFile->text(),
                                                      Translate(u"Access System Database file"_s) + u" (*.mdw)"_s);
  // An empty result means the file dialog was cancelled, and the path already entered stays.
  if (!chosen.isEmpty())
    edSystemDBFile->setText(QDir::toNativeSeparators(chosen));
}

TImportConditionQryForm::TImportConditionQryForm(QWidget* parent) : QDialog(parent)
{
  laWhereCondition = new QLabel(Translate(u"WHERE condition"_s) + u':', this);
  meConditionQry = new QPlainTextEdit(u"WHERE "_s, this);
  laWhereCondition->setBuddy(meConditionQry);
  btOk = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOk);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(laWhereCondition);
  layout->addWidget(meConditionQry, 1);
  layout->addLayout(buttons);
  resize(440, 320);
}

// Puts the cursor behind the text, which starts as "WHERE ", so that typing continues the
// condition.
void TImportConditionQryForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  meConditionQry->setFocus();
  meConditionQry->moveCursor(QTextCursor::End);
}

TImportModeAdvOptionForm::TImportModeAdvOptionForm(QWidget* parent) : QDialog(parent)
{
  const auto box = [this](const QString& caption) { return new QCheckBox(Translate(caption), this); };
  ckUseExtendedInsert = box(u"Use extended insert statements"_s);
  ckUseExtendedInsertMaxStatementSize = new QCheckBox(Translate(u"Maximum statement size"_s) + u':', this);
  edMaxStatementSize = new QLineEdit(this);
  laMaxStatementUnit = new QLabel(Translate(u"KB"_s), this);
  ckUseEmptyStrAsNull = box(u"Use empty string as NULL"_s);
  ckIgnoreFKeyConstraint = box(u"Ignore foreign key constraint"_s);
  ckContinueOnErr = box(u"Continue on error"_s);
  ckIncludeUniqueIndexFKey = box(u"Include Unique, Index and Foreign Key"_s);
  ckCreateAutoInc = box(u"Create Auto Increment Fields"_s);
  ckImportDeletedRecord = box(u"Import Deleted Records"_s);
  btOk = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btOk->setDefault(true);
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Uses clicked, which setChecked does not emit. Unticking the size box here therefore does not
  // reach its own handler, and the size controls are updated by hand. A statement size limit needs
  // extended inserts, so it is cleared and disabled with them.
  connect(ckUseExtendedInsert, &QCheckBox::clicked, this, [this] {
    if (!ckUseExtendedInsert->isChecked())
      ckUseExtendedInsertMaxStatementSize->setChecked(false);
    ckUseExtendedInsertMaxStatementSize->setEnabled(ckUseExtendedInsert->isChecked());
    UpdateSizeControls();
  });
  connect(ckUseExtendedInsertMaxStatementSize, &QCheckBox::clicked, this,
          &TImportModeAdvOptionForm::UpdateSizeControls);

  // Rows hidden by their flag take no room: the layout closes up and the dialog shrinks.
  auto* size = new QHBoxLayout;
  size->addWidget(ckUseExtendedInsertMaxStatementSize);
  size->addWidget(edMaxStatementSize);
  size->addWidget(laMaxStatementUnit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ckUseExtendedInsert);
  layout->addLayout(size);
  for (QCheckBox* row : {ckUseEmptyStrAsNull, ckIgnoreFKeyConstraint, ckContinueOnErr, ckIncludeUniqueIndexFKey,
                         ckCreateAutoInc, ckImportDeletedRecord})
    layout->addWidget(row);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOk);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  // Keeps the dialog at its layout's size hint, so it follows as Fill shows or hides rows, and the
  // user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The one list of property and check box pairs. Fill remembers the values in this order and Save
// matches them by index; Save also relies on the properties after the statement size starting with
// ImportUseEmptyStringAsNull.
QList<std::pair<int32_t, QCheckBox*>> TImportModeAdvOptionForm::OptionBoxes() const
{
  return {{TCMImport::ImportRunMultipleQueriesInEachExecution, ckUseExtendedInsert},
          {TCMImport::ImportUseMultipleQueriesEachExecutionMaxStatementSize, ckUseExtendedInsertMaxStatementSize},
          {TCMImport::ImportUseEmptyStringAsNull, ckUseEmptyStrAsNull},
          {TCMImport::ImportIgnoreForeignKeyConstraint, ckIgnoreFKeyConstraint},
          {TCMImport::ImportContinueOnError, ckContinueOnErr},
          {TCMImport::ImportIncludeUniqueIndexAndForeignKey, ckIncludeUniqueIndexFKey},
          {TCMImport::ImportCreateAutoIncrementField, ckCreateAutoInc},
          {TCMImport::ImportImportDeletedRecords, ckImportDeletedRecord}};
}

void TImportModeAdvOptionForm::UpdateSizeControls()
{
  const bool enabled = ckUseExtendedInsertMaxStatementSize->isChecked();
  edMaxStatementSize->setEnabled(enabled);
  laMaxStatementUnit->setEnabled(enabled);
}

void TImportModeAdvOptionForm::Fill(TCMImportWizardForm& form, TCMImport& import)
{
  // Each row's support flag: the flags 38 to 44 stand beside the properties 46, 47 (with the size
  // row) and 49 to 54.
  constexpr int32_t extendedInsertFlag = 38;
  const bool extended = form.IsSupport(extendedInsertFlag);
  for (QWidget* row : std::initializer_list<QWidget*>{ckUseExtendedInsert, ckUseExtendedInsertMaxStatementSize,
                                                      edMaxStatementSize, laMaxStatementUnit})
    row->setVisible(extended);
  // Emptied first, so that a second Fill does not leave the old values in front and shift the
  // indexes Save uses.
  FRemembered.clear();
  for (const auto& [property, box] : OptionBoxes()) {
    // The first two boxes were shown or hidden above. For the others the flag is counted from 39:
    // property 49 asks for flag 39 and property 52 for flag 42.
    if (property >= TCMImport::ImportUseEmptyStringAsNull)
      box->setVisible(form.IsSupport(property - TCMImport::ImportUseEmptyStringAsNull + 39));
    // Hidden rows are filled too, so Save gives them back the value they came with.
    const bool value = import.Option(property);
    box->setChecked(value);
    FRemembered.append({property, value});
  }
  // Setting the boxes from code emits no clicked, so the states that depend on them are set here
  // and in the call below.
  ckUseExtendedInsertMaxStatementSize->setEnabled(ckUseExtendedInsert->isChecked());
  FRememberedSize = import.MultipleQueriesEachExecutionMaxStatementSize();
  // The size is stored in bytes and edited in kilobytes: 1048576 is shown as 1024.
  edMaxStatementSize->setText(QString::number(FRememberedSize / 1024));
  UpdateSizeControls();
}

// Gives the size in bytes, a whole number of kilobytes: "16" gives 16384. Text that is no number
// takes the default, one above the maximum, and so falls back to the remembered size just as a
// number that is too large does.
uint64_t TImportModeAdvOptionForm::TypedStatementSize() const
{
  const uint64_t kilobytes = StrToUInt64Def(edMaxStatementSize->text().trimmed(), MaxStatementSizeKB + 1);
  return (kilobytes <= MaxStatementSizeKB ? kilobytes : FRememberedSize / 1024) * 1024;
}

// Needs a Fill first, since the remembered values bound the loop: without them nothing is written.
void TImportModeAdvOptionForm::Save(TDeverirHandle formService, TCMImport& import)
{
  const auto write = [&](int32_t property, bool value, bool remembered) {
    import.SetOption(property, value);
    // Compares what the import holds after the write, not the box, with the value from Fill, so
    // the form service hears only of options that really changed.
    if (import.Option(property) != remembered)
      CCDeverir->importFormNotifyPropertyChanged(formService, property);
  };
  // Written in the order of their numbers, the size between 47 and 49.
  const QList<std::pair<int32_t, QCheckBox*>> boxes = OptionBoxes();
  for (qsizetype i = 0; i < boxes.size() && i < FRemembered.size(); ++i) {
    const auto& [property, box] = boxes.at(i);
    // The list has no box for the size, so it is written just before the first property that
    // follows it.
    if (property == TCMImport::ImportUseEmptyStringAsNull) {
      import.SetMultipleQueriesEachExecutionMaxStatementSize(TypedStatementSize());
      if (import.MultipleQueriesEachExecutionMaxStatementSize() != FRememberedSize)
        CCDeverir->importFormNotifyPropertyChanged(formService,
                                                   TCMImport::ImportMultipleQueriesEachExecutionMaxStatementSize);
    }
    write(property, box->isChecked(), FRemembered.at(i).second);
  }
}

// The sheet and table picker ------------------------------------------------------------------

namespace {

constexpr int PickerHandleRole = Qt::UserRole;
constexpr int PickerQueryRole = Qt::UserRole + 1;
constexpr int PickerPathRole = Qt::UserRole + 2;
// The form support flag of user queries, asked per source.
constexpr int32_t IsSupportTableQuery = 8;

// No item gives handle 0, so callers may pass a selection that is empty.
TDeverirHandle PickerHandle(const QTreeWidgetItem* item)
{
  return item ? item->data(0, PickerHandleRole).value<TDeverirHandle>() : 0;
}

int CheckedChildren(const QTreeWidgetItem* source)
{
  int checked = 0;
  for (int i = 0; i < source->childCount(); ++i)
    checked += source->child(i)->checkState(0) == Qt::Checked ? 1 : 0;
  return checked;
}

} // namespace

TImportExcel::TImportExcel(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(Translate(u"Import Sheets/Tables"_s));
  laTitle = new QLabel(Translate(u"Please select at least one for each file to import."_s), this);
  QFont titleFont = laTitle->font();
  titleFont.setPointSize(12);
  laTitle->setFont(titleFont);
  laTitle->setForegroundRole(QPalette::Link);
  ckShowPreview = new QCheckBox(Translate(u"Show Preview"_s), this);
  edFilter = new QLineEdit(this);
  edFilter->setPlaceholderText(Translate(u"Search"_s));
  edFilter->setClearButtonEnabled(true);
  vtSheets = new QTreeWidget(this);
  vtSheets->setHeaderHidden(true);
  // Without this policy the tree would not emit the request signal that opens the menu below.
  vtSheets->setContextMenuPolicy(Qt::CustomContextMenu);
  plQuery = new QWidget(this);
  plQuery->setFixedWidth(110);
  btAddQry = new QPushButton(Translate(u"Add Query"_s), plQuery);
  btDelQry = new QPushButton(Translate(u"Delete Query"_s), plQuery);
  btModQry = new QPushButton(Translate(u"Modify Query"_s), plQuery);
  auto* queries = new QVBoxLayout(plQuery);
  queries->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* button : {btAddQry, btDelQry, btModQry})
    queries->addWidget(button);
  queries->addStretch();
  plPreview = new QWidget(this);
  FFilePreviewMemo = new QPlainTextEdit(plPreview);
  FFilePreviewMemo->setReadOnly(true);
  FFilePreviewMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* previewLayout = new QVBoxLayout(plPreview);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  previewLayout->addWidget(FFilePreviewMemo);
  plPreview->setFixedHeight(240);
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btOK->setDefault(true);

  PopupImportExcel = new QMenu(this);
  QAction* miCheckAllThisFile = PopupImportExcel->addAction(Translate(u"Check All in This File"_s));
  QAction* miUncheckAllThisFile = PopupImportExcel->addAction(Translate(u"Uncheck All in This File"_s));
  PopupImportExcel->addSeparator();
  QAction* miCheckAll = PopupImportExcel->addAction(Translate(u"Check All"_s));
  QAction* miUncheckAll = PopupImportExcel->addAction(Translate(u"Uncheck All"_s));
  connect(miCheckAllThisFile, &QAction::triggered, this, [this] { CheckAll(true, true); });
  connect(miUncheckAllThisFile, &QAction::triggered, this, [this] { CheckAll(false, true); });
  connect(miCheckAll, &QAction::triggered, this, [this] { CheckAll(true, false); });
  connect(miUncheckAll, &QAction::triggered, this, [this] { CheckAll(false, false); });
  // The two entries for one file need a current row to tell which file is meant; they are set anew
  // each time the menu opens.
  connect(PopupImportExcel, &QMenu::aboutToShow, this, [this, miCheckAllThisFile, miUncheckAllThisFile] {
    const bool selected = vtSheets->currentItem() != nullptr;
    miCheckAllThisFile->setEnabled(selected);
    miUncheckAllThisFile->setEnabled(selected);
  });
  // The position comes in the viewport's coordinates, so it is mapped from the viewport and not
  // from the tree.
  connect(vtSheets, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupImportExcel->popup(vtSheets->viewport()->mapToGlobal(at)); });

  // Follows ticks made by the user. UpdateSourceTexts changes items itself and blocks the tree's
  // signals meanwhile, or this would call itself without end.
  connect(vtSheets, &QTreeWidget::itemChanged, this, [this] {
    UpdateSourceTexts();
    UpdateOKButton();
  });
  // A double click ticks a table and never unticks it; source rows have no parent and are passed
  // over.
  connect(vtSheets, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item->parent())
      item->setCheckState(0, Qt::Checked);
  });
  connect(vtSheets, &QTreeWidget::currentItemChanged, this, [this] {
    UpdateQueryPanel();
    UpdatePreview();
  });
  connect(edFilter, &QLineEdit::textChanged, this, &TImportExcel::FilterTables);
  connect(ckShowPreview, &QCheckBox::clicked, this, &TImportExcel::ckShowPreviewClick);
  connect(btAddQry, &QPushButton::clicked, this, &TImportExcel::btAddQryClick);
  connect(btModQry, &QPushButton::clicked, this, &TImportExcel::btModQryClick);
  connect(btDelQry, &QPushButton::clicked, this, &TImportExcel::btDelQryClick);
  connect(btOK, &QPushButton::clicked, this, &TImportExcel::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* title = new QHBoxLayout;
  title->addWidget(laTitle, 1);
  title->addWidget(ckShowPreview);
  auto* tree = new QVBoxLayout;
  tree->addWidget(edFilter);
  tree->addWidget(vtSheets, 1);
  auto* content = new QHBoxLayout;
  content->addLayout(tree, 1);
  content->addWidget(plQuery);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(title);
  layout->addLayout(content, 1);
  layout->addWidget(plPreview);
  layout->addWidget(line);
  layout->addLayout(buttons);
  resize(640, 480);
  setMinimumSize(480, 360);
}

// The form identity is removed first, as it is what a queued completion checks before it touches
// this window.
TImportExcel::~TImportExcel()
{
  RemoveFormID(FFormID);
  // A work that ends after the window has gone finds it dead and leaves its busy cursor to it.
  if (!FCanClose)
    QApplication::restoreOverrideCursor();
}

// OK, Cancel, Escape and the close button all end up here, so this one test holds the window open
// for them.
void TImportExcel::done(int result)
{
  // No close while a query call runs: its completion rebuilds this window's tree.
  if (FCanClose)
    QDialog::done(result);
}

// The import, the form service and the source handles must be set before this call, as the tree is
// built from them.
void TImportExcel::prepareShow()
{
  LoadSheets();
  UpdateQueryPanel();
  plPreview->hide();
  // Emits no clicked, so the preview handler does not run and the window keeps its size.
  ckShowPreview->setChecked(false);
  UpdateOKButton();
}

// Rebuilds the tree with one row per source and its table mappings beneath. The tree's signals are
// blocked throughout, so neither the half-built rows nor the new selection run the handlers, and
// the updates they would make are called at the end instead.
void TImportExcel::LoadSheets(const QString& selectName)
{
  // Ticks not yet written to the mappings survive a rebuild after a query change.
  QHash<TDeverirHandle, bool> ticked;
  for (QTreeWidgetItemIterator it(vtSheets); *it; ++it)
    if ((*it)->parent())
      ticked.insert(PickerHandle(*it), (*it)->checkState(0) == Qt::Checked);
  const QSignalBlocker blocker(vtSheets);
  vtSheets->clear();
  QTreeWidgetItem* select = nullptr;
  // Without an import the sources are still listed, but with no tables.
  const int32_t count = FCMImport ? int32_t(FCMImport->TableMappingsCount()) : 0;
  for (const TDeverirHandle sourceHandle : std::as_const(FExcelSourceHandles)) {
    TOpened<TCMImportSource> source(sourceHandle);
    auto* sourceItem = new QTreeWidgetItem(vtSheets);
    // The handle and path are kept as item data because the visible text also carries the counts
    // and cannot serve to look them up.
    sourceItem->setData(0, PickerHandleRole, QVariant::fromValue(sourceHandle));
    sourceItem->setData(0, PickerPathRole, source->GetSourceFileLocation());
    // A source is no choice of its own: only its tables are selected and ticked.
    sourceItem->setFlags(Qt::ItemIsEnabled);
    for (int32_t i = 0; i < count; ++i) {
      const TDeverirHandle mappingHandle = FCMImport->GetTableMapping(i);
      TOpened<TCMImportTableMapping> mapping(mappingHandle);
      if (mapping->ImportSource() != sourceHandle)
        continue;
      auto* item = new QTreeWidgetItem(sourceItem, {mapping->SourceTableName()});
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      // A tick collected above wins over the mapping's own state, which is asked only for mappings
      // the tree did not show before, such as a new query.
      item->setCheckState(0, ticked.value(mappingHandle, mapping->IsSelected()) ? Qt::Checked : Qt::Unchecked);
      item->setData(0, PickerHandleRole, QVariant::fromValue(mappingHandle));
      item->setData(0, PickerQueryRole, mapping->IsUserDefinedQuery());
      // The first table is the fallback, and a later one replaces it when it has the wanted name
      // or is the preset mapping. If several match, the last is selected.
      if (!select || item->text(0) == selectName || (FSelectTableMapping && mappingHandle == FSelectTableMapping))
        select = item;
    }
    sourceItem->setExpanded(true);
  }
  // With one source holding one table there is nothing to choose, so it is ticked at once.
  if (vtSheets->topLevelItemCount() == 1 && vtSheets->topLevelItem(0)->childCount() == 1)
    vtSheets->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
  UpdateSourceTexts();
  if (select)
    vtSheets->setCurrentItem(select);
  // New rows start visible, so the text still in the search field is applied again.
  FilterTables(edFilter->text());
  UpdateQueryPanel();
  UpdatePreview();
  UpdateOKButton();
}

// Writes each source as its path with ticked and total tables, so two ticked of three end in
// (2/3). Tables hidden by the filter are counted too.
void TImportExcel::UpdateSourceTexts()
{
  const QSignalBlocker blocker(vtSheets);
  for (int i = 0; i < vtSheets->topLevelItemCount(); ++i) {
    QTreeWidgetItem* source = vtSheets->topLevelItem(i);
    source->setText(0, u"%1 (%2/%3)"_s.arg(source->data(0, PickerPathRole).toString())
                         .arg(CheckedChildren(source))
                         .arg(source->childCount()));
  }
}

// Null when nothing or a source row is current, so callers get a table or nothing.
QTreeWidgetItem* TImportExcel::SelectedTable() const
{
  QTreeWidgetItem* item = vtSheets->currentItem();
  return item && item->parent() ? item : nullptr;
}

// The source a command applies to: the parent of a table, the row itself for a source, null
// without a current row.
QTreeWidgetItem* TImportExcel::SelectedSource() const
{
  QTreeWidgetItem* item = vtSheets->currentItem();
  return item && item->parent() ? item->parent() : item;
}

// Query buttons appear only for a source that supports queries, and changing or deleting is open
// only for a table that is itself a user query.
void TImportExcel::UpdateQueryPanel()
{
  const QTreeWidgetItem* source = SelectedSource();
  plQuery->setVisible(source && CCDeverir->importFormVerifyIsSupportProperty(FImportFormHandle, PickerHandle(source),
                                                                            IsSupportTableQuery));
  const QTreeWidgetItem* table = SelectedTable();
  const bool query = table && table->data(0, PickerQueryRole).toBool();
  btModQry->setEnabled(query);
  btDelQry->setEnabled(query);
}

void TImportExcel::UpdatePreview()
{
  // The preview text is not fetched while the panel is hidden; ckShowPreviewClick calls again once
  // it is shown.
  if (!plPreview->isVisible())
    return;
  const QTreeWidgetItem* table = SelectedTable();
  FFilePreviewMemo->setPlainText(table ? TOpened<TCMImportTableMapping>(PickerHandle(table))->FilePreview() : QString());
}

// OK needs a ticked table under every source, so 2 and 0 ticks for two files leave it disabled.
// The separate test for any tick covers the empty tree, where the other one holds without a single
// source.
void TImportExcel::UpdateOKButton()
{
  bool any = false;
  bool each = true;
  for (int i = 0; i < vtSheets->topLevelItemCount(); ++i) {
    const int checked = CheckedChildren(vtSheets->topLevelItem(i));
    any = any || checked > 0;
    each = each && checked > 0;
  }
  btOK->setEnabled(any && each);
}

// Matches any part of the table name regardless of case: "ord" keeps Orders. Empty text is
// contained in every name and shows them all again. Hidden tables keep their ticks, and OK still
// writes them.
void TImportExcel::FilterTables(const QString& text)
{
  const QString wanted = text.trimmed().toUpper();
  for (int i = 0; i < vtSheets->topLevelItemCount(); ++i) {
    QTreeWidgetItem* source = vtSheets->topLevelItem(i);
    for (int j = 0; j < source->childCount(); ++j)
      source->child(j)->setHidden(!source->child(j)->text(0).toUpper().contains(wanted));
  }
}

void TImportExcel::CheckAll(bool checked, bool thisFileOnly)
{
  const QTreeWidgetItem* only = thisFileOnly ? SelectedSource() : nullptr;
  if (thisFileOnly && !only)
    return;
  {
    // Blocked so that the counts and the OK button are worked out once after the loop instead of
    // once per changed row. The block ends before those updates.
    const QSignalBlocker blocker(vtSheets);
    for (int i = 0; i < vtSheets->topLevelItemCount(); ++i) {
      QTreeWidgetItem* source = vtSheets->topLevelItem(i);
      if (!only || source == only)
        for (int j = 0; j < source->childCount(); ++j)
          source->child(j)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
  }
  UpdateSourceTexts();
  UpdateOKButton();
}

void TImportExcel::ckShowPreviewClick()
{
  const bool show = ckShowPreview->isChecked();
  // The panel is shown before UpdatePreview is called, as that returns at once for a hidden one.
  plPreview->setVisible(show);
  // The window changes by half the panel's fixed height, 240 / 2 = 120 pixels either way; the rest
  // comes from the tree, hence the scroll that brings the current row back into view.
  resize(width(), height() + (show ? 1 : -1) * plPreview->height() / 2);
  UpdatePreview();
  if (QTreeWidgetItem* item = vtSheets->currentItem())
    vtSheets->scrollToItem(item);
}

// Compares exactly, case included, and only within one source, so two files may hold tables of the
// same name. The row being renamed is passed as the exception so that it does not clash with
// itself.
bool TImportExcel::NameTaken(const QTreeWidgetItem* source, const QString& name, const QTreeWidgetItem* except) const
{
  for (int i = 0; i < source->childCount(); ++i)
    if (source->child(i) != except && source->child(i)->text(0) == name)
      return true;
  return false;
}

void TImportExcel::btAddQryClick()
{
  const QTreeWidgetItem* source = SelectedSource();
  if (!source)
    return;
  const QString path = source->data(0, PickerPathRole).toString();
  TImportQryForm dialog(this);
  dialog.setWindowTitle(Translate(u"Add Query"_s));
  dialog.cbSourceFile->addItem(path);
  dialog.cbSourceFile->setEnabled(false);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString name = dialog.edTableName->text().trimmed();
  const QString query = dialog.meQry->toPlainText();
  if (NameTaken(source, name, nullptr)) {
    WShowError(Translate(u"Table name exists"_s));
    return;
  }
  const TDeverirHandle service = FImportFormHandle;
  // The work gets copies of the handle and texts and does not touch the window from its thread.
  // The rebuild afterwards selects the new query by its name.
  PerformActionAsync([service, path, name, query] { CCDeverir->importFormAddQuery(service, path, name, query); },
                     [this, name] { LoadSheets(name); });
}

void TImportExcel::btModQryClick()
{
  const QTreeWidgetItem* table = SelectedTable();
  if (!table) {
    WShowWarning(Translate(u"Please select the table containing query"_s));
    return;
  }
  const TDeverirHandle mapping = PickerHandle(table);
  QString oldName;
  QString oldQuery;
  {
    // The mapping is opened only while its texts are read and not for as long as the dialog below
    // stays open.
    TOpened<TCMImportTableMapping> opened(mapping);
    oldName = opened->SourceTableName();
    oldQuery = opened->UserDefinedQuery();
  }
  TImportQryForm dialog(this);
  dialog.setWindowTitle(Translate(u"Modify"_s) + u' ' + Translate(u"Query"_s));
  dialog.cbSourceFile->addItem(table->parent()->data(0, PickerPathRole).toString());
  dialog.cbSourceFile->setEnabled(false);
  dialog.edTableName->setText(oldName);
  dialog.meQry->setPlainText(oldQuery);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString name = dialog.edTableName->text().trimmed();
  const QString query = dialog.meQry->toPlainText();
  // The check is needed only for a new name; changing just the query text keeps the name it has.
  if (name != oldName && NameTaken(table->parent(), name, table)) {
    WShowError(Translate(u"Table name exists"_s));
    return;
  }
  // Nothing was changed, so the call and the rebuild are spared.
  if (name == oldName && query == oldQuery)
    return;
  const TDeverirHandle service = FImportFormHandle;
  PerformActionAsync([service, mapping, name, query] { CCDeverir->importFormModifyQuery(service, mapping, name, query); },
                     [this, name] { LoadSheets(name); });
}

void TImportExcel::btDelQryClick()
{
  const QTreeWidgetItem* table = SelectedTable();
  if (!table) {
    WShowWarning(Translate(u"Please select the table containing query"_s));
    return;
  }
  if (WConfirmDelete(Translate(u"Delete this query table?"_s)) != mrOk)
    return;
  const TDeverirHandle service = FImportFormHandle;
  // The handle is taken from the row before the work starts, since the rebuild deletes the row.
  const TDeverirHandle mapping = PickerHandle(table);
  PerformActionAsync([service, mapping] { CCDeverir->importFormDeleteQuery(service, mapping); },
                     [this] { LoadSheets(); });
}

// Writes both states, so a table unticked here is also deselected in its mapping. Until this point
// the ticks live only in the tree, and Cancel leaves the mappings as they were.
void TImportExcel::btOKClick()
{
  FSaved = true;
  for (int i = 0; i < vtSheets->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* source = vtSheets->topLevelItem(i);
    for (int j = 0; j < source->childCount(); ++j)
      TOpened<TCMImportTableMapping>(PickerHandle(source->child(j)))
        ->SetIsSelected(source->child(j)->checkState(0) == Qt::Checked);
  }
  accept();
}

// Runs the action on a worker thread and then queues the completion, which releases the window,
// runs finalize and shows an error if there is one. Until then the window is disabled and done
// refuses to close it.
void TImportExcel::PerformActionAsync(std::function<void()> action, std::function<void()> finalize)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FCanClose = false;
  // The window's own controls, not the dialogs it owns (a query dialog may still be going away).
  QList<QPointer<QWidget>> parts;
  for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!part->isWindow()) {
      // Only direct children are disabled, as that reaches the widgets inside them. QPointers are
      // kept because a part may be deleted before the work ends.
      parts.append(part);
      part->setEnabled(false);
    }
  // The identity is copied, since the completion cannot read it from a window that may be gone.
  const uint32_t alive = FFormID;
  DeverirThreadCenter->StartThread([this, alive, parts, action = std::move(action), finalize = std::move(finalize)] {
    action();
    DeverirThreadCenter->Queue([this, alive, parts, finalize] {
      // Nothing of this window may be used before this test; a window destroyed meanwhile has
      // already restored the cursor in its destructor.
      if (!IsFormIDAlive(alive))
        return;
      // The parts are enabled before finalize runs: LoadSheets then sets the OK button by the
      // ticks, which enabling everything afterwards would undo.
      for (const QPointer<QWidget>& part : parts)
        if (part)
          part->setEnabled(true);
      FCanClose = true;
      QApplication::restoreOverrideCursor();
      finalize();
      // The error is taken after the rebuild, so the tree shows the current mappings whether or
      // not the action failed. Without an FTakeError function no error is reported.
      if (const QString error = FTakeError ? FTakeError() : QString(); !error.isEmpty()) {
        Q_EMIT ErrorShown(error);
        WShowError(error);
      }
      Q_EMIT WorkFinished();
    });
  });
}
