// The modal confirmation of a destructive operation on a list of database objects: deleting
// them or their body, emptying or truncating tables, purging a recycle bin. It names the
// object or counts them, offers CASCADE and foreign-key checks where the objects need them,
// and can demand the "I understand..." tick before OK.
//
// Main thread only; the worker that fetches the option lists hands its steps back under a
// form-id test, so a dialog closed meanwhile is never touched.
#pragma once

#include "forms/BaseForm.h"
#include "model/CMObjectType.h"

#include <QList>

class QLabel;
class TButton;
class TCheckBox;
class TCMBase;
class TComboBox;
class TLabel;

enum TAskDeleteType {
  adtDeleteObject, adtDeleteObjectBody, adtEmptyTable, adtPurgeDBARecycleBin, adtPurgeRecycleBin,
  adtPurgeRecycleBinObject, adtTruncateTable
};

enum TCMForeignKeyChecksType : int32_t {
  ForeignKeyChecksTypeDefault = 0,
  ForeignKeyChecksTypeDisable = 1,
  ForeignKeyChecksTypeEnable = 2,
};

class TAskDeleteDialogForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TAskDeleteDialogForm(QWidget* owner = nullptr);

  QLabel* imgIcon;
  TLabel* laMessage;
  TLabel* laDropCascade;
  TComboBox* cbDropCascade;
  TLabel* laFKeyChecks;
  TComboBox* cbFKeyChecks;
  TCheckBox* ckConfirm;
  TButton* btOK;
  TButton* btCancel;

  TAskDeleteType AskDeleteType() const { return FAskDeleteType; }
  void SetAskDeleteType(TAskDeleteType value) { FAskDeleteType = value; }
  const QList<TCMBase*>& CMBaseList() const { return FCMBaseList; }
  void SetCMBaseList(const QList<TCMBase*>& value) { FCMBaseList = value; }
  bool UseSafeConfirm() const { return FUseSafeConfirm; }
  void SetUseSafeConfirm(bool value) { FUseSafeConfirm = value; }
  bool IsDropCascade() const;
  TCMForeignKeyChecksType FKeyChecks() const;

  // Lays the dialog out and fetches the option lists; nothing for an empty list.
  void PrepareShow();

  // The texts of an operation: title, OK caption, and the message for count objects (name
  // for one).
  static QString TitleOf(TAskDeleteType type);
  static QString OKCaptionOf(TAskDeleteType type);
  static QString MessageOf(TAskDeleteType type, int count, const QString& name);

private:
  bool IsSystemSchemaObject() const;
  bool IsCascadeObject() const;
  bool IsRestrictObject() const;
  bool IsForeignKeyObject() const;
  void Layout();
  void UpdateOKButton();

  TAskDeleteType FAskDeleteType = adtDeleteObject;
  QList<TCMBase*> FCMBaseList;
  bool FUseSafeConfirm = true;
  QString FStatusCap;
  QWidget* FDefaultActiveControl = nullptr;
};
