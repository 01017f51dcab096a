// The member list of the connection dialog (ConnectionFormMembers.h).
#include "shell/ConnectionFormMembers.h"

#include "core/Localization.h"
#include "core/DeverirTheme.h"
#include "icons/ImageCollections.h"
#include "model/CMServerSettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Shows a cluster's member hosts and ports in an editable table, and carries them between that
// table and the settings' member entries. Load makes one row per entry and keeps the entry's
// handle on the host cell; Save matches rows to entries by that handle, so a row without one
// counts as added. The cell delegate turns keys typed into an editor into moves, and hands them
// back through a queued call to OpenEditor. FIsDiscover decides whether Load fills the state
// column, and stays set until ClearMemberStates. Code that fills cells blocks the table's signals,
// because an unblocked cell change is reported as Changed.
constexpr int MemberHostColumn = 0;
constexpr int MemberPortColumn = 1;
constexpr int MemberStateColumn = 2;
constexpr int MemberListRows = 4;
// The handle of the entry a row was loaded from, on its host cell; none on an added row.
constexpr int MemberEntryRole = Qt::UserRole + 1;

// The member list's cell editor: digits only in the port column; Tab, Enter and (with the whole
// text selected) the arrow keys are the editor's own: where the key leads somewhere, the cell is
// committed and the form opens the editor there. Enter with the whole text selected closes the
// editor as usual.
class TMemberCellDelegate : public QStyledItemDelegate {
public:
  using TMove = std::function<void(const TMemberEditorMove& move)>;
  TMemberCellDelegate(QObject* parent, TMove move) : QStyledItemDelegate(parent), FMove(std::move(move)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The base class picks the editor from the cell's data; the cast below leaves an editor that
    // is not a line edit without a validator.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // The pattern also accepts an empty cell, which Save reads as port 0. The validator is a child
    // of the editor and is deleted with it.
    if (edit && index.column() == MemberPortColumn)
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,5}"_s), edit));
    // The event filter is given only the editor widget, not its index, so the cell travels on the
    // widget: x is the column and y the row.
    if (editor)
      editor->setProperty(CellProperty, QPoint(index.column(), index.row()));
    return editor;
  }

protected:
  // The view installs its delegate as an event filter on each editor, so keys arrive here before
  // the line edit sees them. Whatever MoveKey does not claim goes to the base class, which keeps
  // its usual handling, such as Escape closing the editor.
  bool eventFilter(QObject* object, QEvent* event) override
  {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (!edit || event->type() != QEvent::KeyPress)
      return QStyledItemDelegate::eventFilter(object, event);
    const std::optional<TMemberEditorKey> key = MoveKey(*edit, static_cast<QKeyEvent&>(*event));
    if (!key)
      return QStyledItemDelegate::eventFilter(object, event);
    const QPoint cell = edit->property(CellProperty).toPoint();
    const auto* view = qobject_cast<QAbstractItemView*>(parent());
    // The row count tells the rules where the list ends. Without a view as parent it is 0.
    const std::optional<TMemberEditorMove> move =
      MemberEditorMove(cell.y(), cell.x(), view ? view->model()->rowCount() : 0, *key);
    // A key that leads nowhere is swallowed: the editor stays open and the base class cannot apply
    // its own Tab or Enter handling.
    if (!move)
      return true;
    // The text must be committed before the editor closes, or the edit would be lost. NoHint keeps
    // the view from opening a neighbouring editor itself, since the queued call below chooses the
    // next cell.
    emit commitData(edit);
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
    // After the view has closed this editor.
    QMetaObject::invokeMethod(
      parent(), [open = FMove, to = *move] { open(to); }, Qt::QueuedConnection);
    return true;
  }

private:
  static constexpr char CellProperty[] = "deverirMemberCell";

  static std::optional<TMemberEditorKey> MoveKey(const QLineEdit& edit, const QKeyEvent& event)
  {
    // An empty cell counts as wholly selected, since both texts are empty, so arrow keys leave it
    // at once. Once a character is typed the selection is gone: the arrows then move the cursor,
    // and Enter becomes a move.
    const bool wholeText = edit.selectedText() == edit.text();
    switch (event.key()) {
    case Qt::Key_Tab:
      return TMemberEditorKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter works the opposite way to the arrows: it is a move only while the text is not wholly
      // selected; otherwise the base class gets it.
      return wholeText ? std::nullopt : std::optional(TMemberEditorKey::Enter);
    case Qt::Key_Left:
      return wholeText ? std::optional(TMemberEditorKey::Left) : std::nullopt;
    case Qt::Key_Right:
      return wholeText ? std::optional(TMemberEditorKey::Right) : std::nullopt;
    case Qt::Key_Up:
      return wholeText ? std::optional(TMemberEditorKey::Up) : std::nullopt;
    case Qt::Key_Down:
      return wholeText ? std::optional(TMemberEditorKey::Down) : std::nullopt;
    default:
      return std::nullopt;
    }
  }

  TMove FMove;
};

} // namespace

TConnectionFormMembers::TConnectionFormMembers(std::function<QString()> defaultPort, QObject* parent)
    : QObject(parent), FDefaultPort(std::move(defaultPort))
{
  FPanel = new QWidget;
  FPanel->setObjectName(u"PanelMemberList"_s);
  auto* layout = new QVBoxLayout(FPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  FList = new QTableWidget(0, 3);
  FList->setObjectName(u"lvMemberList"_s);
  FList->setHorizontalHeaderLabels({Translate(u"Host"_s), Translate(u"Port"_s), Translate(u"Status"_s)});
  FList->horizontalHeader()->setSectionResizeMode(MemberHostColumn, QHeaderView::Stretch);
  // A state shows whole ("SECONDARY", "(not reachable/healthy)").
  FList->horizontalHeader()->setSectionResizeMode(MemberStateColumn, QHeaderView::ResizeToContents);
  FList->verticalHeader()->hide();
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  // The table has to be the delegate's parent: the delegate reads the row count from it and uses
  // it as the context of its queued call, which is dropped if the table is destroyed first.
  FList->setItemDelegate(new TMemberCellDelegate(FList, [this](const TMemberEditorMove& move) { OpenEditor(move); }));
  // A click on a cell edits it.
  FList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // The edit triggers leave out a single click, so it is handled here. State cells made by Load
  // lack the editable flag and open no editor.
  connect(FList, &QTableWidget::cellClicked, this,
          [this](int row, int column) { FList->editItem(FList->item(row, column)); });
  // The height is fixed at the header plus MemberListRows rows, so a longer list scrolls instead
  // of growing the dialog.
  FList->setFixedHeight(FList->horizontalHeader()->sizeHint().height() +
                        MemberListRows * FList->verticalHeader()->defaultSectionSize() + 4);
  auto* buttons = new QHBoxLayout;
  btInsertServer = new QPushButton(Translate(u"Add"_s));
  btInsertServer->setObjectName(u"btInsertServer"_s);
  btRemoveServer = new QPushButton(Translate(u"Remove"_s));
  btRemoveServer->setObjectName(u"btRemoveServer"_s);
  btDiscoverServer_MONGODB = new QPushButton(Translate(u"Discover"_s));
  btDiscoverServer_MONGODB->setObjectName(u"btDiscoverServer_MONGODB"_s);
  connect(btDiscoverServer_MONGODB, &QPushButton::clicked, this, &TConnectionFormMembers::DiscoverClicked);
  buttons->addWidget(btInsertServer);
  buttons->addWidget(btRemoveServer);
  buttons->addWidget(btDiscoverServer_MONGODB);
  buttons->addStretch();
  layout->addWidget(FList);
  layout->addLayout(buttons);
  connect(btInsertServer, &QPushButton::clicked, this, &TConnectionFormMembers::AddRow);
  connect(btRemoveServer, &QPushButton::clicked, this, &TConnectionFormMembers::RemoveRow);
  // An edited cell is a changed connection; a cell edited to the same text is not.
  connect(FList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Setting the trimmed text raises itemChanged again, and that nested call emits Changed.
    // Typing " db1 " therefore stores "db1" and reports one change, not two.
    const QString trimmed = item->text().trimmed();
    if (trimmed != item->text())
      item->setText(trimmed);
    else
      emit Changed();
  });
}

int TConnectionFormMembers::RowCount() const { return FList->rowCount(); }

void TConnectionFormMembers::AddRow()
{
  // No row lacks a state while states are shown.
  ClearMemberStates();
  const int row = FList->rowCount();
  {
    // Filling the cells of the new row is not an edit; the blocker ends with this scope and the
    // row is reported once, at the end. No state cell is created, so code reading that column must
    // expect null.
    const QSignalBlocker blocker(FList);
    FList->insertRow(row);
    FList->setItem(row, MemberHostColumn, new QTableWidgetItem(u"localhost"_s));
    FList->setItem(row, MemberPortColumn, new QTableWidgetItem(FDefaultPort().trimmed()));
  }
  // The row has to exist and be current before its editor opens, so this follows the blocked
  // scope.
  FList->setCurrentCell(row, MemberHostColumn);
  FList->editItem(FList->item(row, MemberHostColumn));
  btDiscoverServer_MONGODB->setEnabled(true);
  emit Changed();
}

void TConnectionFormMembers::OpenEditor(const TMemberEditorMove& move)
{
  if (move.AddRow) {
    AddRow();
    return;
  }
  // The call arrives through the event loop, so the row may have gone since the key was typed; a
  // missing cell is ignored.
  if (QTableWidgetItem* item = FList->item(move.Row, move.Column)) {
    FList->setCurrentItem(item);
    FList->editItem(item);
  }
}

void TConnectionFormMembers::RemoveRow()
{
  const int row = FList->currentRow();
  // The current row is -1 when no cell is current, as in an empty list.
  if (row < 0)
    return;
  // The column is read before the removal, which can move the current cell. Removing row 2 from
  // the port column thus leaves the port cell of row 1 current; removing row 0 selects the new row
  // 0.
  const int column = qMax(FList->currentColumn(), 0);
  FList->removeRow(row);
  btDiscoverServer_MONGODB->setEnabled(FList->rowCount() > 0);
  if (FList->rowCount() > 0)
    FList->setCurrentCell(qMax(row - 1, 0), column);
  emit Changed();
}

void TConnectionFormMembers::ShowDiscover(bool shown)
{
  btDiscoverServer_MONGODB->setVisible(shown);
  // An empty list has nothing to discover from. AddRow, RemoveRow and Load later update the
  // enabled state from the row count alone.
  btDiscoverServer_MONGODB->setEnabled(shown && FList->rowCount() > 0);
}

void TConnectionFormMembers::Load(TCMServerSettings& settings)
{
  // Without the blocker each cell set below would emit Changed, and merely opening a connection
  // would mark it as edited.
  const QSignalBlocker blocker(FList);
  FList->setRowCount(0);
  FStatusList.clear();
  for (uint32_t i = 0; i < settings.GetMemberListCount(); ++i) {
    const TDeverirHandle handle = settings.GetMemberEntry(i);
    TCMReading<TCMServerSettingsMemberEntry> entry(handle);
    const uint32_t port = entry.readUInt(TCMServerSettingsMemberEntry::pnPort, -1);
    const int row = int(i);
    FList->insertRow(row);
    auto* host = new QTableWidgetItem(entry.readString(TCMServerSettingsMemberEntry::pnHostname, -1));
    // This handle is the only link between the row and its entry. It survives edits of the cell's
    // text, so a renamed host still updates the same entry in Save.
    host->setData(MemberEntryRole, QVariant::fromValue<qulonglong>(handle));
    FList->setItem(row, MemberHostColumn, host);
    // Port 0 is shown as an empty cell, and Save turns an empty cell back into 0, so an unset port
    // survives the round trip.
    FList->setItem(row, MemberPortColumn, new QTableWidgetItem(port ? QString::number(port) : QString()));
    auto* state = new QTableWidgetItem;
    state->setFlags(state->flags() & ~Qt::ItemIsEditable);
    FList->setItem(row, MemberStateColumn, state);
    FStatusList.append(entry.readInt(TCMServerSettingsMemberEntry::pnStatus, -1));
    // ShowState writes into the state cell without checking it, so that cell must already be in
    // place.
    if (FIsDiscover)
      ShowState(row, FStatusList.last(), entry.readString(TCMServerSettingsMemberEntry::pnState, -1));
  }
  btDiscoverServer_MONGODB->setEnabled(FList->rowCount() > 0);
}

void TConnectionFormMembers::LoadDiscovered(TCMServerSettings& settings)
{
  // The flag is set first because Load reads it for each row. It stays set, so a later plain Load
  // shows states too until ClearMemberStates resets it.
  FIsDiscover = true;
  Load(settings);
}

// The member's state text, after the image of a member that answered or did not.
void TConnectionFormMembers::ShowState(int row, int32_t status, const QString& state)
{
  QTableWidgetItem* item = FList->item(row, MemberStateColumn);
  item->setText(state);
  // Any other status gives -1: the text is shown alone, and the else branch below removes an icon
  // left from before.
  const int image = status == ServerSettingsMemberStatusOnline    ? ImageIndex16x16::OV_Ready
                    : status == ServerSettingsMemberStatusOffline ? ImageIndex16x16::OV_Error
                                                                  : -1;
  if (image >= 0 && ImageCollection16x16Module)
    item->setIcon(QIcon(QPixmap::fromImage(ImageCollection16x16Module->ImageCollection16x16.DrawForScreen(
      image, 16, FList->devicePixelRatioF(), IsDarkTheme()))));
  else
    item->setIcon(QIcon());
}

void TConnectionFormMembers::ClearMemberStates()
{
  // Tests and resets the flag in one step, so a second call returns at once and the next Load
  // lists its rows without states.
  if (!std::exchange(FIsDiscover, false))
    return;
  // Clearing the text and icon would otherwise raise itemChanged and be reported as an edit of the
  // connection.
  const QSignalBlocker blocker(FList);
  for (int row = 0; row < FList->rowCount(); ++row)
    if (QTableWidgetItem* state = FList->item(row, MemberStateColumn)) {
      state->setText(QString());
      state->setIcon(QIcon());
    }
}

void TConnectionFormMembers::Save(TCMServerSettings& settings, bool several)
{
  // Held until the method returns, so the removals, updates and additions happen under one write
  // access.
  const TCMReadWriteAccess access(settings);
  if (!several) {
    // Counting down from the end means a removal does not shift the entries still to be visited.
    for (uint32_t count = settings.GetMemberListCount(); count > 0; --count)
      settings.RemoveMemberEntry(settings.GetMemberEntry(count - 1));
    // The entries behind these handles are gone. Without them the rows count as added, so a later
    // save with several creates fresh entries for them.
    for (int row = 0; row < FList->rowCount(); ++row)
      if (QTableWidgetItem* host = FList->item(row, MemberHostColumn))
        host->setData(MemberEntryRole, QVariant());
    return;
  }
  const auto portOf = [this](int row) {
    const QTableWidgetItem* port = FList->item(row, MemberPortColumn);
    // Text that is not a number, including an empty cell, converts to 0.
    return port ? port->text().toUInt() : 0u;
  };
  // Returns -1 when no row carries the handle, which means that the row was removed from the list.
  const auto rowOf = [this](TDeverirHandle handle) {
    for (int row = 0; row < FList->rowCount(); ++row)
      if (const QTableWidgetItem* host = FList->item(row, MemberHostColumn);
          host && host->data(MemberEntryRole).toULongLong() == handle)
        return row;
    return -1;
  };
  // Runs over the entries, not the rows, so entries whose row went are found. With three entries
  // and the middle row removed, it updates index 2, removes index 1 and then updates index 0.
  for (uint32_t count = settings.GetMemberListCount(); count > 0; --count) {
    const TDeverirHandle handle = settings.GetMemberEntry(count - 1);
    const int row = rowOf(handle);
    if (row < 0) {
      settings.RemoveMemberEntry(handle);
      continue;
    }
    TCMWriting<TCMServerSettingsMemberEntry> entry(handle);
    entry.writeString(TCMServerSettingsMemberEntry::pnHostname, FList->item(row, MemberHostColumn)->text().trimmed(), -1);
    entry.writeUInt(TCMServerSettingsMemberEntry::pnPort, portOf(row), -1);
  }
  // Runs after the loop above, which would otherwise remove the new entries again, as no row
  // carries their handles.
  for (int row = 0; row < FList->rowCount(); ++row) {
    const QTableWidgetItem* host = FList->item(row, MemberHostColumn);
    // A valid handle means the loop above has already written the row. Added rows get no handle
    // here, so another save without a Load in between removes their entries and adds them anew.
    if (!host || host->data(MemberEntryRole).isValid() || host->text().trimmed().isEmpty())
      continue;
    TCMWriting<TCMServerSettingsMemberEntry> entry(settings.AddMemberEntry());
    entry.writeString(TCMServerSettingsMemberEntry::pnHostname, host->text().trimmed(), -1);
    entry.writeUInt(TCMServerSettingsMemberEntry::pnPort, portOf(row), -1);
  }
}
