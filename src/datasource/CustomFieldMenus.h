// The custom-field items of the data source designer's menus (the preview grid's and the
// columns list's): per kind an edit and a remove item shown only while the field under the menu
// is a custom field of that kind, each pair followed by its separator, then the five "New" items
// (kept off while the data source takes no new field or the field under the menu is broken).
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"
#include "datasource/CustomFieldEditing.h"

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QObject;
class TDataEditFrame;

// A custom field of a data source as a menu finds it under its identifier.
struct TCustomFieldUnderMenu {
  TDeverirHandle Field = 0;
  TCustomFieldKind Kind = TCustomFieldKind::Calculated;
  QString Name;
  bool IsBroken = false;
  // Why a broken field cannot be computed.
  QString ErrorMsg{};
};

// The custom field of the data source with that identifier; nothing for a column or none.
std::optional<TCustomFieldUnderMenu> FindCustomFieldUnderMenu(TDeverirHandle ws, TDeverirHandle ds,
                                                             const QString& uuid);

// The hint of a preview cell whose custom field cannot be computed in that row: the core
// library's error of the field at the row, asked when the hint is due.
void ShowCustomFieldCellErrors(TDataEditFrame* frame);

class TCustomFieldMenuItems {
public:
  struct THandlers {
    std::function<void(TCustomFieldKind)> New;
    std::function<void(const TCustomFieldUnderMenu&)> Edit;
    std::function<void(const TCustomFieldUnderMenu&)> Remove;
  };
  // Appends the items to menu; suffix ends the actions' names ("" or "2").
  TCustomFieldMenuItems(QMenu* menu, const QString& suffix, THandlers handlers);

  // Shows the items for the field under the menu (nothing: a column, a group or no field).
  void Update(const std::optional<TCustomFieldUnderMenu>& field, bool allowedToAdd);
  const std::optional<TCustomFieldUnderMenu>& Selecting() const { return FSelecting; }

  QAction* EditAction(TCustomFieldKind kind) const { return FEdit[int(kind)]; }
  QAction* RemoveAction(TCustomFieldKind kind) const { return FRemove[int(kind)]; }
  QAction* NewAction(TCustomFieldKind kind) const { return FNew[int(kind)]; }

private:
  THandlers FHandlers;
  std::optional<TCustomFieldUnderMenu> FSelecting;
  QAction* FEdit[5] = {};
  QAction* FRemove[5] = {};
  QAction* FSeparator[5] = {};
  QAction* FNew[5] = {};
};
