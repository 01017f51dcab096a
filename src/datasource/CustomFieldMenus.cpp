/*
 * Ties the custom fields of a data source to the designer's menus and to the preview grid's hints.
 * A lookup turns an identifier into a small record of handle, kind, name and broken state. A
 * menu's owner passes that record to Update, which keeps it and shows the matching items, and a
 * triggered Edit or Remove hands the same record to the owner's handler. The action arrays are
 * indexed by the kind's enum value, while one table sets the order in the menu. Apart from the
 * menus, an event filter on the grid's viewport answers tooltip requests with the core library's
 * error for the cell.
 */
#include "datasource/CustomFieldMenus.h"

#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"

#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct TKindNames {
  TCustomFieldKind Kind;
  const char16_t* Word;    // in the actions' names
  const char16_t* Caption; // "Type-Changed Field"
};

// The menus' order of the kinds.
const TKindNames MenuKinds[] = {{TCustomFieldKind::ChangeType, u"ChangeTypeField", u"Type-Changed Field"},
                                {TCustomFieldKind::Concat, u"ConcatField", u"Concatenated Field"},
                                {TCustomFieldKind::Mapped, u"MappedField", u"Mapped Field"},
                                {TCustomFieldKind::Sorted, u"SortedField", u"Custom-Sorted Field"},
                                {TCustomFieldKind::Calculated, u"CalculatedField", u"Calculated Field"}};

// Gives nothing for every other object type, which is how the lookup tells a custom field from any
// other object.
std::optional<TCustomFieldKind> KindOfType(TCMObjectType type)
{
  switch (type) {
  case TCMObjectType::ChartsDataSourceCustomCalculatedField:
    return TCustomFieldKind::Calculated;
  case TCMObjectType::ChartsDataSourceCustomChangeTypeField:
    return TCustomFieldKind::ChangeType;
  case TCMObjectType::ChartsDataSourceCustomConcatField:
    return TCustomFieldKind::Concat;
  case TCMObjectType::ChartsDataSourceCustomMappedField:
    return TCustomFieldKind::Mapped;
  case TCMObjectType::ChartsDataSourceCustomSortedField:
    return TCustomFieldKind::Sorted;
  default:
    return std::nullopt;
  }
}

// The wrapper of a field of the kind, which knows where the kind keeps the shared properties.
std::unique_ptr<TCMChartsDataSourceCustomBaseField> KindWrapper(TCustomFieldKind kind)
{
  switch (kind) {
  case TCustomFieldKind::Concat:
    return std::make_unique<TCMChartsDataSourceCustomConcatField>();
  case TCustomFieldKind::ChangeType:
    return std::make_unique<TCMChartsDataSourceCustomChangeTypeField>();
  case TCustomFieldKind::Mapped:
    return std::make_unique<TCMChartsDataSourceCustomMappedField>();
  case TCustomFieldKind::Sorted:
    return std::make_unique<TCMChartsDataSourceCustomSortedField>();
  case TCustomFieldKind::Calculated:
    break;
  }
  // Calculated leaves the switch to arrive here, so every path returns a wrapper and callers need
  // no null check.
  return std::make_unique<TCMChartsDataSourceCustomCalculatedField>();
}

} // namespace

std::optional<TCustomFieldUnderMenu> FindCustomFieldUnderMenu(TDeverirHandle ws, TDeverirHandle ds,
                                                             const QString& uuid)
{
  if (uuid.isEmpty())
    return std::nullopt;
  const TDeverirHandle handle = CCDeverir->chartsWorkspaceFormObtainCustomField(ws, ds, uuid);
  if (!handle)
    return std::nullopt;
  // A plain object is enough to read the type, and the type has to be known before the wrapper
  // class can be chosen.
  TCMObject probe;
  probe.setCCHandle(handle);
  const std::optional<TCustomFieldKind> kind = KindOfType(probe.ObjectType());
  if (!kind)
    return std::nullopt;
  const std::unique_ptr<TCMChartsDataSourceCustomBaseField> field = KindWrapper(*kind);
  field->setCCHandle(handle);
  // Stays alive until the returned record is built, so the name, the broken flag and the message
  // are all read under this one access.
  const TCMReadAccess access(*field);
  return TCustomFieldUnderMenu{handle, *kind, field->FieldDisplayName(), field->IsBroken(), field->ErrorMsg()};
}

namespace {

// Parented to the viewport it filters, so it goes away with the viewport and needs no removal.
class TCustomFieldCellHints final : public QObject {
public:
  explicit TCustomFieldCellHints(TDataEditFrame* frame) : QObject(frame->NGrid()->viewport()), FFrame(frame) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::ToolTip)
      return QObject::eventFilter(watched, event);
    TDeverirGrid* grid = FFrame->NGrid();
    const auto* help = static_cast<QHelpEvent*>(event);
    // The filter sits on the viewport, so the event's position is already in the coordinates
    // indexAt expects.
    const QModelIndex cell = grid->indexAt(help->pos());
    const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
    QString error;
    // The order matters: the cell and the dataset are checked before the column indexes the field
    // infos, and the core library is asked last. When it reports no error, the event goes on to
    // its usual handling.
    if (!cell.isValid() || !dataset || cell.column() >= dataset->FieldCount() ||
        !CCDeverir->chartsWorkspaceFormObtainCustomFieldErrorAtRow(
          dataset->CCHandle(), dataset->FieldInfos().at(cell.column()).FieldName, cell.row(), error))
      return QObject::eventFilter(watched, event);
    // With the cell's rectangle given, Qt hides the hint once the mouse leaves that cell, so an
    // error never lingers over a neighbour.
    QToolTip::showText(help->globalPos(), error, grid->viewport(), grid->visualRect(cell));
    return true;
  }

private:
  TDataEditFrame* FFrame;
};

} // namespace

void ShowCustomFieldCellErrors(TDataEditFrame* frame)
{
  frame->NGrid()->viewport()->installEventFilter(new TCustomFieldCellHints(frame));
}

// The connected lambdas hold this object's address and the menu is their context, so the object
// must stay in place for as long as the menu can trigger its actions.
TCustomFieldMenuItems::TCustomFieldMenuItems(QMenu* menu, const QString& suffix, THandlers handlers)
    : FHandlers(std::move(handlers))
{
  for (const TKindNames& names : MenuKinds) {
    // The slot is the enum value, not the place in the table: ChangeType comes first in the menu
    // but is kept in slot 1, because Concat is 0.
    const int kind = int(names.Kind);
    const QString word = QString::fromUtf16(names.Word);
    const QString caption = Translate(QString::fromUtf16(names.Caption));
    FEdit[kind] = menu->addAction(Translate(u"Edit "_s + QString::fromUtf16(names.Caption)) + u"..."_s);
    // With the suffix "2", the mapped field's action is named acEditCustomMappedField2; the suffix
    // keeps names apart when two menus carry these items.
    FEdit[kind]->setObjectName(u"acEditCustom"_s + word + suffix);
    FRemove[kind] = menu->addAction(Translate(u"Remove "_s + QString::fromUtf16(names.Caption)));
    FRemove[kind]->setObjectName(u"acRemoveCustom"_s + word + suffix);
    FSeparator[kind] = menu->addSeparator();
    // The field is looked up when the action fires, not when it is connected, so the handler gets
    // the one from the latest Update.
    QObject::connect(FEdit[kind], &QAction::triggered, menu, [this] {
      if (FSelecting && FHandlers.Edit)
        FHandlers.Edit(*FSelecting);
    });
    QObject::connect(FRemove[kind], &QAction::triggered, menu, [this] {
      if (FSelecting && FHandlers.Remove)
        FHandlers.Remove(*FSelecting);
    });
  }
  for (const TKindNames& names : MenuKinds) {
    const int kind = int(names.Kind);
    FNew[kind] = menu->addAction(Translate(u"New "_s + QString::fromUtf16(names.Caption)) + u"..."_s);
    FNew[kind]->setObjectName(u"acAddCustom"_s + QString::fromUtf16(names.Word) + suffix);
    // The kind is captured by value, since the loop's variable is gone by the time the action
    // fires.
    QObject::connect(FNew[kind], &QAction::triggered, menu, [this, kind = names.Kind] {
      if (FHandlers.New)
        FHandlers.New(kind);
    });
  }
  // No field is known yet, so the edit and remove items start hidden and the "New" items enabled.
  Update(std::nullopt, true);
}

void TCustomFieldMenuItems::Update(const std::optional<TCustomFieldUnderMenu>& field, bool allowedToAdd)
{
  FSelecting = field;
  // The bound is the number of kinds and the size of the four arrays; a new kind needs all of them
  // and the table extended together.
  for (int kind = 0; kind < 5; ++kind) {
    // For a sorted field only slot 3 passes, so one edit item, one remove item and their separator
    // show; without a field none do.
    const bool shown = field && int(field->Kind) == kind;
    for (QAction* action : {FEdit[kind], FRemove[kind], FSeparator[kind]})
      action->setVisible(shown);
    // A broken field is no base for a new one.
    FNew[kind]->setEnabled(allowedToAdd && !(field && field->IsBroken));
  }
}
