#include "datasource/ChartsJoinDialog.h"

#include "core/Localization.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QStringList JoinComparisons{u"="_s, u"<>"_s, u"<"_s, u"<="_s, u">"_s, u">="_s};

// A field cell is edited in a combo box that lists the node's fields and takes a typed name.
class TFieldDelegate final : public QStyledItemDelegate {
public:
  TFieldDelegate(std::function<QStringList()> fields, QObject* parent)
      : QStyledItemDelegate(parent), FFields(std::move(fields))
  {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(FFields());
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed(), Qt::EditRole);
  }

private:
  std::function<QStringList()> FFields;
};

} // namespace

TChartsJoinDialog::TChartsJoinDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName(u"ChartsJoinDialog"_s);
  setWindowTitle(Translate(u"Configure Join"_s));
  setMinimumSize(500, 320);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  FLeftTable = new QLabel(this);
  FLeftTable->setObjectName(u"laLeftTable"_s);
  FLeftTable->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FRightTable = new QLabel(this);
  FRightTable->setObjectName(u"laRightTable"_s);
  for (QLabel* label : {FLeftTable, FRightTable}) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
  }
  FJoinType = new QComboBox(this);
  FJoinType->setObjectName(u"cbJoinType"_s);
  top->addWidget(FLeftTable, 1);
  top->addWidget(FJoinType);
  top->addWidget(FRightTable, 1);
  const std::pair<const char16_t*, const char16_t*> kinds[] = {
    {u"INNER JOIN", u"Select all matched records from both tables."},
    {u"LEFT JOIN", u"Select all records from left table and any matching records from right table."},
    {u"RIGHT JOIN", u"Select all records from right table and any matching records from left table."},
    {u"FULL OUTER JOIN", u"Select all records from both tables whether the other table matches or not."}};
  for (int code = 1; const auto& [caption, description] : kinds) {
    FJoinType->addItem(Translate(QString::fromUtf16(caption)), code++);
    FJoinType->setItemData(FJoinType->count() - 1, Translate(QString::fromUtf16(description)), Qt::ToolTipRole);
  }
  layout->addLayout(top);
  FConditions = new QTableWidget(0, 3, this);
  FConditions->setObjectName(u"vtConditions"_s);
  FConditions->setHorizontalHeaderLabels({Translate(u"Field"_s), Translate(u"Operator"_s), Translate(u"Field"_s)});
  FConditions->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  FConditions->verticalHeader()->hide();
  FConditions->setItemDelegateForColumn(0, new TFieldDelegate([this] { return FLeftFields; }, FConditions));
  FConditions->setItemDelegateForColumn(2, new TFieldDelegate([this] { return FRightFields; }, FConditions));
  layout->addWidget(FConditions, 1);
  FError = new QLabel(this);
  FError->setObjectName(u"laError"_s);
  FError->setWordWrap(true);
  FError->hide();
  layout->addWidget(FError);
  auto* bottom = new QHBoxLayout;
  auto* add = new QToolButton(this);
  add->setObjectName(u"btAdd"_s);
  add->setText(u"+"_s);
  connect(add, &QToolButton::clicked, this, [this] { AddCondition(); });
  auto* remove = new QToolButton(this);
  remove->setObjectName(u"btDelete"_s);
  remove->setText(u"−"_s);
  connect(remove, &QToolButton::clicked, this, &TChartsJoinDialog::DeleteCondition);
  bottom->addWidget(add);
  bottom->addWidget(remove);
  for (const auto& [name, caption, by] : {std::tuple{u"btUp"_s, u"↑"_s, -1}, std::tuple{u"btDown"_s, u"↓"_s, 1}}) {
    auto* move = new QToolButton(this);
    move->setObjectName(name);
    move->setText(caption);
    connect(move, &QToolButton::clicked, this, [this, by] { MoveCondition(by); });
    bottom->addWidget(move);
  }
  bottom->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Translate(u"OK"_s));
  buttons->button(QDialogButtonBox::Cancel)->setText(Translate(u"Cancel"_s));
  FOk = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &TChartsJoinDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);
}

void TChartsJoinDialog::SetJoin(int joinType, const QList<TJoinConditionRow>& conditions)
{
  const int index = FJoinType->findData(joinType);
  FJoinType->setCurrentIndex(index < 0 ? 0 : index);
  FConditions->setRowCount(0);
  for (const TJoinConditionRow& row : conditions)
    AddCondition(row);
}

void TChartsJoinDialog::SetTables(const QString& left, const QString& right)
{
  FLeftTable->setText(left);
  FLeftTable->setToolTip(left);
  FRightTable->setText(right);
  FRightTable->setToolTip(right);
}

void TChartsJoinDialog::SetFieldChoices(const QStringList& left, const QStringList& right)
{
  FLeftFields = left;
  FRightFields = right;
}

void TChartsJoinDialog::accept()
{
  if (!FApply || FTaken) {
    QDialog::accept();
    return;
  }
  if (!FOk->isEnabled())
    return;
  // One hand-over at a time; the answer comes back on the main thread.
  FOk->setEnabled(false);
  FError->hide();
  FApply(JoinType(), Conditions(), [dialog = QPointer<TChartsJoinDialog>(this)](const QString& error) {
    if (!dialog)
      return;
    dialog->FOk->setEnabled(true);
    if (error.isEmpty()) {
      dialog->FTaken = true;
      dialog->QDialog::accept();
      return;
    }
    dialog->FError->setText(error);
    dialog->FError->show();
  });
}

int TChartsJoinDialog::JoinType() const { return FJoinType->currentData().toInt(); }

void TChartsJoinDialog::AddCondition(const TJoinConditionRow& row)
{
  const int at = FConditions->rowCount();
  FConditions->insertRow(at);
  FConditions->setItem(at, 0, new QTableWidgetItem);
  auto* comparison = new QComboBox(FConditions);
  comparison->addItems(JoinComparisons);
  FConditions->setCellWidget(at, 1, comparison);
  FConditions->setItem(at, 2, new QTableWidgetItem);
  SetRow(at, row);
}

TJoinConditionRow TChartsJoinDialog::Row(int row) const
{
  const auto text = [&](int column) {
    const QTableWidgetItem* item = FConditions->item(row, column);
    return item ? item->text().trimmed() : QString();
  };
  const auto* comparison = qobject_cast<QComboBox*>(FConditions->cellWidget(row, 1));
  return {text(0), comparison ? comparison->currentText() : u"="_s, text(2)};
}

void TChartsJoinDialog::SetRow(int row, const TJoinConditionRow& values)
{
  FConditions->item(row, 0)->setText(values.LeftField);
  if (auto* comparison = qobject_cast<QComboBox*>(FConditions->cellWidget(row, 1)))
    comparison->setCurrentIndex(std::max(0, int(JoinComparisons.indexOf(values.Operator))));
  FConditions->item(row, 2)->setText(values.RightField);
}

void TChartsJoinDialog::MoveCondition(int by)
{
  const int row = FConditions->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= FConditions->rowCount())
    return;
  // Leaving the row first takes an edit under way into it.
  FConditions->setCurrentCell(to, FConditions->currentColumn());
  const TJoinConditionRow moved = Row(row);
  SetRow(row, Row(to));
  SetRow(to, moved);
}

void TChartsJoinDialog::DeleteCondition()
{
  if (const int row = FConditions->currentRow(); row >= 0)
    FConditions->removeRow(row);
}

QList<TJoinConditionRow> TChartsJoinDialog::Conditions() const
{
  QList<TJoinConditionRow> rows;
  for (int row = 0; row < FConditions->rowCount(); ++row)
    if (const TJoinConditionRow values = Row(row); !values.LeftField.isEmpty() && !values.RightField.isEmpty())
      rows.append(values);
  return rows;
}
