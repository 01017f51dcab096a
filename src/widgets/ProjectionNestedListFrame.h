// The projection builder as designers embed it: the include/exclude choice (with "Exclude _id"
// for MongoDB) on top, the projection list in the middle and a bottom bar with the move buttons
// and an optional Apply button.
//
// How a host uses it: make the frame, set ParentFormID, ProjectionMode (pmCharts for the data
// source designer), ConnType and AllowCustomFieldName; PrepareShow(projection list handle),
// SetFieldList; listen to ProjectionFrameChanged and call SaveProjections before it asks the core
// library to use the projection.
//
// Main thread only.
#pragma once

#include "widgets/BuilderFrame.h"
#include "widgets/ProjectionNestedList.h"

class QRadioButton;
class QCheckBox;

enum TProjectionMode : int { pmNormal = 0, pmCharts = 1 };

class TProjectionNestedListFrame : public TBuilderFrame {
  Q_OBJECT
public:
  explicit TProjectionNestedListFrame(QWidget* parent = nullptr);

  TProjectionNestedList* ProjectionList() const { return FProjectionNestedList; }
  TProjectionMode ProjectionMode() const { return FProjectionMode; }
  void SetProjectionMode(TProjectionMode mode);
  void SetParentFormID(uint32_t formID) { FProjectionNestedList->ParentFormID = formID; }
  TCCConnType ConnType() const { return FProjectionNestedList->ConnType; }
  // MongoDB shows "Exclude _id".
  void SetConnType(TCCConnType connType);
  void SetAllowCustomFieldName(bool allow) { FProjectionNestedList->AllowCustomFieldName = allow; }

  // Loads the items and the include/exclude choice; nil shows "Include" and no item.
  void PrepareShow(TDeverirHandle projectionHandle);
  void SetFieldList(const QStringList& fields, bool clearExisting)
  {
    FProjectionNestedList->SetFieldList(fields, clearExisting);
  }
  // Writes the choice and the "_id" switch at every save, the items only when they changed.
  void SaveProjections(bool markFieldsProjected);
  bool Projected();
  bool IsEmpty() const { return FProjectionNestedList->IsEmpty(); }
  bool ProjectionViewActive() const { return FProjectionNestedList->Active(); }
  void UpdateFieldNames(const QHash<QString, QString>& renames) { FProjectionNestedList->UpdateFieldNames(renames); }
  void UpdateFieldWarnings(const QStringList& fields, const QStringList& messages, const QList<bool>& warnings)
  {
    FProjectionNestedList->UpdateFieldWarnings(fields, messages, warnings);
  }
  void FocusProjectionFrame() { FProjectionNestedList->FocusNestedList(); }
  void ApplyTheme();

  QRadioButton* IncludeButton() const { return rbInclude; }
  QRadioButton* ExcludeButton() const { return rbExclude; }
  QCheckBox* ExcludeUnderScoreIDBox() const { return cbExcludeUnderScoreID; }

signals:
  void ProjectionFrameChanged();

protected:
  void SaveForApply() override { SaveProjections(true); }
  void MoveUp() override { FProjectionNestedList->MoveUpNodes(); }
  void MoveDown() override { FProjectionNestedList->MoveDownNodes(); }
  bool ColouredApply() const override { return FProjectionMode == pmCharts; }
  // One line of the list per wheel step.
  void wheelEvent(QWheelEvent* event) override;

private:
  void ProjectionNestedListChanged();

  QWidget* FPanelTop;
  QRadioButton* rbInclude;
  QRadioButton* rbExclude;
  QCheckBox* cbExcludeUnderScoreID;
  TProjectionNestedList* FProjectionNestedList;
  TProjectionMode FProjectionMode = pmNormal;
};
