// The General page's rows that follow a choice of their own: Oracle's connection type and net
// service name, PostgreSQL's one host or several with the editable host list and the host type
// preference, SQL Server's authentication, and the ODBC data sources of this machine. Their
// choice lists come from the core library while the dialog is prepared.
#include "shell/ConnectionForm.h"

#include "shell/ConnectionClientLookups.h"

#include "core/CodePageComboBox.h"
#include "core/Localization.h"
#include "core/OracleClientLocator.h"
#include "engine/LibODBC.h"
#include "model/CMServerSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int MemberHostColumn = 0;
constexpr int MemberPortColumn = 1;
constexpr int MemberListRows = 4;
constexpr int PgMultipleHostsIndex = 1;
constexpr int OracleTnsIndex = 1;
constexpr int UnicodeCodePage = 65001;

// The port cell takes digits only.
class TMemberPortDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,5}"_s), edit));
    return editor;
  }
};

// Selects the item holding the value; the first item when none does (an empty list keeps none).
void SelectChoiceValue(QComboBox* combo, int64_t value)
{
  const int index = combo->findData(QVariant::fromValue<qlonglong>(value));
  combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}

// The selected item's value; the list's default, 0, without a selection.
int32_t ChoiceValue(const QComboBox* combo)
{
  return combo->currentIndex() >= 0 ? int32_t(combo->currentData().toLongLong()) : 0;
}

} // namespace

QComboBox* TConnectionForm::AddChoice(QFormLayout* form, const QString& name, const QString& caption)
{
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  form->addRow(caption, combo);
  FRowLayouts.insert(combo, form);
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
  cbConnTypeOra->addItems({Translate(u"Basic"_s), Translate(u"TNS"_s)});
  cbTNS = AddChoice(form, u"cbTNS"_s, ConnFormColon(u"Net Service Name"_s));
  cbTNS->setEditable(true);
  connect(cbTNS->lineEdit(), &QLineEdit::textEdited, this, &TConnectionForm::ResetConnStatus);
  cbConnType_PGSQL = AddChoice(form, u"cbConnType_PGSQL"_s, ConnFormColon(u"Type"_s));
  cbConnType_PGSQL->addItems({Translate(u"Single Host"_s), Translate(u"Multiple Hosts"_s)});
}

void TConnectionForm::CreateMemberListRows(QFormLayout* form)
{
  PanelMemberList = new QWidget;
  PanelMemberList->setObjectName(u"PanelMemberList"_s);
  auto* layout = new QVBoxLayout(PanelMemberList);
  layout->setContentsMargins(0, 0, 0, 0);
  lvMemberList = new QTableWidget(0, 2);
  lvMemberList->setObjectName(u"lvMemberList"_s);
  lvMemberList->setHorizontalHeaderLabels({Translate(u"Host"_s), Translate(u"Port"_s)});
  lvMemberList->horizontalHeader()->setSectionResizeMode(MemberHostColumn, QHeaderView::Stretch);
  lvMemberList->verticalHeader()->hide();
  lvMemberList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvMemberList->setSelectionMode(QAbstractItemView::SingleSelection);
  lvMemberList->setItemDelegateForColumn(MemberPortColumn, new TMemberPortDelegate(lvMemberList));
  lvMemberList->setFixedHeight(lvMemberList->horizontalHeader()->sizeHint().height() +
                               MemberListRows * lvMemberList->verticalHeader()->defaultSectionSize() + 4);
  auto* buttons = new QHBoxLayout;
  btInsertServer = new QPushButton(Translate(u"Add"_s));
  btInsertServer->setObjectName(u"btInsertServer"_s);
  btRemoveServer = new QPushButton(Translate(u"Remove"_s));
  btRemoveServer->setObjectName(u"btRemoveServer"_s);
  buttons->addWidget(btInsertServer);
  buttons->addWidget(btRemoveServer);
  buttons->addStretch();
  layout->addWidget(lvMemberList);
  layout->addLayout(buttons);
  form->addRow(ConnFormColon(u"Hosts"_s), PanelMemberList);
  FRowLayouts.insert(PanelMemberList, form);
  connect(btInsertServer, &QPushButton::clicked, this, &TConnectionForm::AddMemberRow);
  connect(btRemoveServer, &QPushButton::clicked, this, &TConnectionForm::RemoveMemberRow);
  // An edited cell is a changed connection; a cell edited to the same text is not.
  connect(lvMemberList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    const QString trimmed = item->text().trimmed();
    if (trimmed != item->text())
      item->setText(trimmed);
    else
      ResetConnStatus();
  });

  // Which host to prefer changes neither the rows nor how the connection is reached.
  cbHostTypePreference_PGSQL =
    AddChoice(form, u"cbHostTypePreference_PGSQL"_s, ConnFormColon(u"Host Type Preference"_s));
  disconnect(cbHostTypePreference_PGSQL, &QComboBox::activated, this, nullptr);
}

void TConnectionForm::AddMemberRow()
{
  const int row = lvMemberList->rowCount();
  {
    const QSignalBlocker blocker(lvMemberList);
    lvMemberList->insertRow(row);
    lvMemberList->setItem(row, MemberHostColumn, new QTableWidgetItem(u"localhost"_s));
    lvMemberList->setItem(row, MemberPortColumn, new QTableWidgetItem(edPort->text().trimmed()));
  }
  lvMemberList->setCurrentCell(row, MemberHostColumn);
  lvMemberList->editItem(lvMemberList->item(row, MemberHostColumn));
  ResetConnStatus();
}

// The selected row goes; the row before it (the first, when the first went) is selected next.
void TConnectionForm::RemoveMemberRow()
{
  const int row = lvMemberList->currentRow();
  if (row < 0)
    return;
  const int column = qMax(lvMemberList->currentColumn(), 0);
  lvMemberList->removeRow(row);
  if (lvMemberList->rowCount() > 0)
    lvMemberList->setCurrentCell(qMax(row - 1, 0), column);
  ResetConnStatus();
}

TConnFormChoices TConnectionForm::GeneralChoices() const
{
  TConnFormChoices choices;
  choices.OracleTns = cbConnTypeOra->currentIndex() == OracleTnsIndex;
  choices.PgMultipleHosts = cbConnType_PGSQL->currentIndex() == PgMultipleHostsIndex;
  choices.MssqlAuthentication = ChoiceValue(cbAuthentication);
  return choices;
}

// The lists of the kind's choice combos, read on the preparing worker; an empty answer empties
// its combo all the same.
void TConnectionForm::FillChoiceLists(const QList<std::pair<int32_t, TStringItems>>& lists)
{
  for (const auto& [key, items] : lists) {
    QComboBox* combo = key == MiscHostTypePreference_PGSQL   ? cbHostTypePreference_PGSQL
                       : key == MiscAuthenticationType_MSSQL ? cbAuthentication
                                                             : nullptr;
    if (!combo)
      continue;
    combo->clear();
    for (const TStringItem& item : items)
      combo->addItem(item.Text, QVariant::fromValue<qlonglong>(item.Object));
  }
  // The lists of this machine, and "Auto" in front of the character sets.
  FillCodePageComboBox(*cbEncoding, false);
  if (cbEncoding->findData(UnicodeCodePage) < 0)
    cbEncoding->addItem(u"UTF-8"_s, UnicodeCodePage);
  cbTNS->clear();
  if (FConnType == ccORA)
    cbTNS->addItems(ObtainTNSNames(OracleClientPath()));
  for (QComboBox* combo : {cbClientCharacterSet, cbClientDriverEncoding, cbOracleCharsetID})
    combo->insertItem(0, Translate(u"Auto"_s), QVariant::fromValue<qlonglong>(0));
}

// The data sources of unixODBC's odbc.ini files, user and system alike, sorted by name.
void TConnectionForm::FillODBCDataSources()
{
  const QString typed = cbODBCDataSources->currentText();
  QStringList names = LibODBCLoadState() == lsLoaded ? ODBCDataSourceNames() : QStringList();
  names.sort(Qt::CaseInsensitive);
  cbODBCDataSources->clear();
  cbODBCDataSources->addItems(names);
  cbODBCDataSources->setEditText(typed);
}

void TConnectionForm::LoadKindChoices()
{
  TCMServerSettings& settings = *FCMServerSettings;
  const TCMReadAccess access(settings);
  cbConnTypeOra->setCurrentIndex(settings.GetInt(skConnectionMode) == OracleTnsIndex ? OracleTnsIndex : 0);
  cbTNS->setEditText(settings.GetString(skTNS));
  // Windows authentication through Kerberos is shown as Windows authentication.
  const int32_t authentication = settings.GetInt(skAuthenticationType);
  SelectChoiceValue(cbAuthentication, authentication == MssqlAuthWindowsKerberos ? MssqlAuthWindows : authentication);
  SelectChoiceValue(cbHostTypePreference_PGSQL, settings.GetInt(skPGSQLHostTypePreference));
  LoadMembers();
  cbConnType_PGSQL->setCurrentIndex(lvMemberList->rowCount() > 0 ? PgMultipleHostsIndex : 0);
}

void TConnectionForm::SaveKindChoices()
{
  const TConnFormGeneralRows rows = ConnFormGeneralRows(FConnType, FServiceProvider, GeneralChoices());
  {
    TCMServerSettings& settings = *FCMServerSettings;
    const TCMReadWriteAccess access(settings);
    if (rows.OracleConnType) {
      settings.SetInt(skConnectionMode, rows.Tns ? OracleTnsIndex : 0);
      settings.SetString(skTNS, cbTNS->currentText().trimmed());
    }
    if (rows.Authentication)
      settings.SetInt(skAuthenticationType, ChoiceValue(cbAuthentication));
    if (FConnType == ccPGSQL)
      settings.SetInt(skPGSQLHostTypePreference, rows.HostTypePreference ? ChoiceValue(cbHostTypePreference_PGSQL) : 0);
  }
  SaveMembers();
}

void TConnectionForm::LoadMembers()
{
  const QSignalBlocker blocker(lvMemberList);
  lvMemberList->setRowCount(0);
  TCMServerSettings& settings = *FCMServerSettings;
  for (uint32_t i = 0; i < settings.GetMemberListCount(); ++i) {
    TCMServerSettingsMemberEntry entry;
    entry.setCCHandle(settings.GetMemberEntry(i));
    const TCMReadAccess entryAccess(entry);
    const uint32_t port = entry.readUInt(TCMServerSettingsMemberEntry::pnPort, -1);
    lvMemberList->insertRow(int(i));
    lvMemberList->setItem(int(i), MemberHostColumn,
                          new QTableWidgetItem(entry.readString(TCMServerSettingsMemberEntry::pnHostname, -1)));
    lvMemberList->setItem(int(i), MemberPortColumn, new QTableWidgetItem(port ? QString::number(port) : QString()));
  }
}

// The list is written anew, a row without a host left out; one host alone keeps no list.
void TConnectionForm::SaveMembers()
{
  if (!ConnFormUsesMemberList(FConnType, FServiceProvider))
    return;
  const bool several = ConnFormGeneralRows(FConnType, FServiceProvider, GeneralChoices()).MemberList;
  TCMServerSettings& settings = *FCMServerSettings;
  const TCMReadWriteAccess access(settings);
  for (uint32_t count = settings.GetMemberListCount(); count > 0; --count)
    settings.RemoveMemberEntry(settings.GetMemberEntry(count - 1));
  for (int row = 0; several && row < lvMemberList->rowCount(); ++row) {
    const QTableWidgetItem* host = lvMemberList->item(row, MemberHostColumn);
    const QTableWidgetItem* port = lvMemberList->item(row, MemberPortColumn);
    if (!host || host->text().trimmed().isEmpty())
      continue;
    TCMServerSettingsMemberEntry entry;
    entry.setCCHandle(settings.AddMemberEntry());
    const TCMReadWriteAccess entryAccess(entry);
    entry.writeString(TCMServerSettingsMemberEntry::pnHostname, host->text().trimmed(), -1);
    entry.writeUInt(TCMServerSettingsMemberEntry::pnPort, port ? port->text().toUInt() : 0, -1);
  }
}
