// The modal confirmation of a destructive operation on a list of database objects: deleting
// them or their body, emptying or truncating tables, purging a recycle bin. It names the
// object or counts them, offers CASCADE and foreign-key checks where the objects need them,
// and can demand the "I understand..." tick before OK.
//
// Main thread only; the worker that fetches the option lists hands its steps back under a
// form-id test, so a dialog closed meanwhile is never touched.
#pragma once

#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "model/CMObjectType.h"

#include <QList>

class TButton;
class TCheckBox;
class TCMBase;
class TComboBox;
class TImage;
class TLabel;

enum TAskDeleteType {
  adtDeleteObject,
  adtDeleteObjectBody,
  adtEmptyTable,
  adtPurgeDBARecycleBin,
  adtPurgeRecycleBin,
  adtPurgeRecycleBinObject,
  adtTruncateTable
};

enum TCMForeignKeyChecksType : int32_t {
  ForeignKeyChecksTypeDefault = 0,
  ForeignKeyChecksTypeDisable = 1,
  ForeignKeyChecksTypeEnable = 2,
};

// The core library's lists of choices for the two options. Their numbers are not known to the
// program; each lies in the stretch of the lists that its name sorts into.
inline constexpr TCMMiscInfo MiscRedshiftRoleDropType_PGSQL = 260;
inline constexpr TCMMiscInfo MiscForeignKeyChecksType = 620;

// Service providers of PostgreSQL connections that change what a drop may cascade from.
inline constexpr int32_t ServiceProviderRedshift = 2;
inline constexpr int32_t ServiceProviderKingbaseES = 14;
inline constexpr int32_t ServiceProviderIvorySQL = 16;
inline constexpr int32_t ServiceProviderHighGo = 17;

class TAskDeleteDialogForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TAskDeleteDialogForm(QWidget* owner = nullptr);

  TImage* imgIcon;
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

  // The tests over the objects that decide which options show (each for its operations only):
  // an object in a database's system schema, one whose drop may cascade, a Redshift role (the
  // core library's drop choices, 0 meaning cascade), a MySQL or MariaDB table.
  bool IsSystemSchemaObject() const;
  bool IsCascadeObject() const;
  bool IsRestrictObject() const;
  bool IsForeignKeyObject() const;
  // Whether one object of this kind and service provider may drop with CASCADE.
  static bool IsCascadeKind(TCMObjectType type, int32_t serviceProvider);

private:
  void Layout();
  void UpdateOKButton();

  TAskDeleteType FAskDeleteType = adtDeleteObject;
  QList<TCMBase*> FCMBaseList;
  bool FUseSafeConfirm = true;
  QString FStatusCap;
  QWidget* FDefaultActiveControl = nullptr;
};
