// A two-column key/value grid that works as an attribute inspector: a host hands it objects, the
// grid lists the attributes they share and writes every edit into all of them. Values are edited
// in place with a text box, a drop-down list (enumerations and rows with a pick list) or, for
// colour rows, the colour drop-down; Boolean rows toggle their check box.
//
// Main thread only.
#pragma once

#include "widgets/ValueListModel.h"

#include <QTableView>

class TDeverirColorPicker;

class TDeverirValueListEditor : public QTableView {
  Q_OBJECT
public:
  explicit TDeverirValueListEditor(QWidget* parent = nullptr);

  TValueListModel* Model() const { return FModel; }
  TValueListAttributes& Attributes() { return FModel->Attributes(); }
  const QList<IAttributeObject*>& EditingObjects() { return Attributes().EditingObjects(); }

  void AddObject(IAttributeObject* object, bool sorted = true);
  void RemoveObject(IAttributeObject* object);
  void BeginUpdate();
  void EndUpdate();

  // The entries of a row's drop-down: its own pick list, what OnGetPickList adds, and for an
  // enumeration without any its value names as shown.
  QStringList PickList(int row) const;
  std::function<void(const QString& key, const QString& typeName, QStringList& values)> OnGetPickList;
  std::function<bool(const QString& entry)> OnAllowShowPickList;

  // Drops the colour palette under the row's value cell; a pick or a reset is written at once.
  TDeverirColorPicker* ShowColorPicker(int row);

private:
  void WriteColor(int row, TColor color);

  TValueListModel* FModel;
};
