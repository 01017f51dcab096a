#include "widgets/DeverirValueListEditor.h"

#include "widgets/DeverirColorPicker.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

// Drop-downs for rows with a pick list, a text box with a "..." button for colour rows.
class TValueListDelegate : public QStyledItemDelegate {
public:
  explicit TValueListDelegate(TDeverirValueListEditor* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TItemProp* prop = FGrid->Attributes().Strings().FindItemProp(index.row());
    const TEditStyle style = prop ? prop->EditStyle : TEditStyle::esSimple;
    const QStringList entries = FGrid->PickList(index.row());
    if (style != TEditStyle::esEllipsis && !entries.isEmpty()) {
      auto* combo = new QComboBox(parent);
      combo->addItems(entries);
      combo->setMaxVisibleItems(8);
      return combo;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (prop && prop->MaxLength > 0)
        edit->setMaxLength(prop->MaxLength);
      if (prop && !prop->EditMask.isEmpty())
        edit->setInputMask(prop->EditMask);
      if (style == TEditStyle::esEllipsis) {
        QAction* more = edit->addAction(QStringLiteral("..."), QLineEdit::TrailingPosition);
        more->setToolTip(tr("Pick a colour"));
        const int row = index.row();
        QObject::connect(more, &QAction::triggered, FGrid, [grid = FGrid, row] { grid->ShowColorPicker(row); });
      }
    }
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      model->setData(index, combo->currentText());
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }

private:
  TDeverirValueListEditor* FGrid;
};

} // namespace

TDeverirValueListEditor::TDeverirValueListEditor(QWidget* parent)
    : QTableView(parent), FModel(new TValueListModel(this))
{
  setModel(FModel);
  setItemDelegate(new TValueListDelegate(this));
  resize(306, 300);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->resizeSection(0, 150);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(18);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void TDeverirValueListEditor::AddObject(IAttributeObject* object, bool sorted)
{
  FModel->Reload([&](TValueListAttributes& attributes) { attributes.AddObject(object, sorted); });
}

void TDeverirValueListEditor::RemoveObject(IAttributeObject* object)
{
  FModel->Reload([&](TValueListAttributes& attributes) { attributes.RemoveObject(object); });
}

void TDeverirValueListEditor::BeginUpdate() { Attributes().BeginUpdate(); }

void TDeverirValueListEditor::EndUpdate()
{
  FModel->Reload([](TValueListAttributes& attributes) { attributes.EndUpdate(); });
}

QStringList TDeverirValueListEditor::PickList(int row) const
{
  TValueListAttributes& attributes = FModel->Attributes();
  const TValueListStrings& strings = attributes.Strings();
  if (row < 0 || row >= strings.Count() || strings.Key(row).isEmpty())
    return {};
  const TItemProp* prop = strings.FindItemProp(row);
  QStringList values = prop ? prop->PickList : QStringList();
  const TAttributeInfo type = FModel->RowType(row);
  if (OnGetPickList)
    OnGetPickList(strings.Key(row), type.TypeName, values);
  if (values.isEmpty() && type.Kind == TAttributeKind::Enumeration)
    for (const QString& name : type.EnumNames) {
      const QString shown = attributes.OnEnumToDisplay ? attributes.OnEnumToDisplay(type.TypeName, name) : name;
      if (!OnAllowShowPickList || OnAllowShowPickList(shown))
        values << shown;
    }
  return values;
}

void TDeverirValueListEditor::WriteColor(int row, TColor color)
{
  const bool withAlpha = FModel->RowType(row).TypeName == u"TColorAlpha";
  FModel->setData(FModel->index(row, 1), ColorAttributeText(withAlpha ? color : color & 0xFFFFFF, withAlpha));
}

TDeverirColorPicker* TDeverirValueListEditor::ShowColorPicker(int row)
{
  if (row < 0 || row >= FModel->rowCount())
    return nullptr;
  const TValueListStrings& strings = Attributes().Strings();
  auto* picker = new TDeverirColorPicker(this);
  const QPointer<TDeverirValueListEditor> grid(this);
  picker->SetColorPickerCallback([grid, row](TColor color) {
    if (grid)
      grid->WriteColor(row, color);
  });
  const TItemProp* prop = strings.FindItemProp(row);
  const int defaultValue = prop ? prop->DefaultValue : 0;
  picker->SetColorPickerResetColor([grid, row, defaultValue] {
    if (grid)
      grid->WriteColor(row, static_cast<TColor>(defaultValue));
  });
  picker->SetDefaultColor(ParseColorAttribute(strings.Value(row), false));
  picker->PrepareShow();
  const QRect cell = visualRect(FModel->index(row, 1));
  const QPoint below = viewport()->mapToGlobal(QPoint(cell.right() + 1, cell.bottom() + 1));
  picker->Popup(below.x() - picker->width(), below.y());
  return picker;
}
