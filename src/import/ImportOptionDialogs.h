// Small modal dialogs of the import wizard and its table picker: the query dialog that adds or
// changes a user query of a source, the security settings of an MS Access source, the condition
// of a table's rows, and the advanced options of the import. Each is made per use
// by its caller, filled, shown modally and read back; the callers run the core library's calls.
//
// Main thread only.
#pragma once

#include "engine/CCDeverirConventions.h"

#include <QDialog>
#include <QStringView>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TCMImport;
class TCMImportWizardForm;

// A user query: its source, its name (the source table name of its mapping) and its text. OK
// closes only when name and query are both given.
class TImportQryForm : public QDialog {
  Q_OBJECT
public:
  explicit TImportQryForm(QWidget* parent = nullptr);

  void accept() override;

  QComboBox* cbSourceFile;
  QLineEdit* edTableName;
  QPlainTextEdit* meQry;
  QPushButton* btOk;
  QPushButton* btCancel;

protected:
  void showEvent(QShowEvent* event) override;
};

// The security settings an MS Access source is opened with: the system database (workgroup)
// file, the database password and the logon. A stored password is never shown: its field holds
// a mask, and a field left at the mask keeps the stored password. A system database file that is
// named must exist.
class TImportAccessSecurityForm : public QDialog {
  Q_OBJECT
public:
  explicit TImportAccessSecurityForm(QWidget* parent = nullptr);

  // What a password field shows for a stored password.
  static constexpr QStringView PasswordMask = u"********";

  void Fill(TCMImport& import);
  // After OK: writes the file and the logon name, and each password whose field no longer holds
  // the mask (an emptied field clears it).
  void Save(TCMImport& import) const;

  void accept() override;

  QLabel* laSystemDBFile;
  QLineEdit* edSystemDBFile;
  QToolButton* btFileName;
  QLabel* laDBPassword;
  QLineEdit* edDBPassword;
  QLabel* laLogonName;
  QLineEdit* edLogonName;
  QLabel* laLogonPassword;
  QLineEdit* edLogonPassword;
  QPushButton* btOk;
  QPushButton* btCancel;

private:
  void ChooseSystemDBFile();
};

// The condition a table mapping's rows are read with: "WHERE " and the user's condition.
class TImportConditionQryForm : public QDialog {
  Q_OBJECT
public:
  explicit TImportConditionQryForm(QWidget* parent = nullptr);

  QLabel* laWhereCondition;
  QPlainTextEdit* meConditionQry;
  QPushButton* btOk;
  QPushButton* btCancel;

protected:
  void showEvent(QShowEvent* event) override;
};

// The import's advanced options: each row shown when the form supports it, filled from and
// written back to the import with each changed value announced to the form service.
class TImportModeAdvOptionForm : public QDialog {
  Q_OBJECT
public:
  explicit TImportModeAdvOptionForm(QWidget* parent = nullptr);

  // The largest statement size the size field takes, in kilobytes (1 GB, the largest packet a
  // MySQL server accepts).
  static constexpr uint64_t MaxStatementSizeKB = 1024 * 1024;

  void Fill(TCMImportWizardForm& form, TCMImport& import);
  // After OK: writes each row and announces those that changed.
  void Save(TDeverirHandle formService, TCMImport& import);

  QCheckBox* ckUseExtendedInsert;
  QCheckBox* ckUseExtendedInsertMaxStatementSize;
  QLineEdit* edMaxStatementSize;
  QLabel* laMaxStatementUnit;
  QCheckBox* ckUseEmptyStrAsNull;
  QCheckBox* ckIgnoreFKeyConstraint;
  QCheckBox* ckContinueOnErr;
  QCheckBox* ckIncludeUniqueIndexFKey;
  QCheckBox* ckCreateAutoInc;
  QCheckBox* ckImportDeletedRecord;
  QPushButton* btOk;
  QPushButton* btCancel;

private:
  void UpdateSizeControls();
  // The size field in bytes: an unsigned decimal or "$" and hexadecimal digits up to the
  // largest size; otherwise the remembered size, rounded down to whole kilobytes.
  uint64_t TypedStatementSize() const;
  // The check box of each Boolean import property, by its number.
  QList<std::pair<int32_t, QCheckBox*>> OptionBoxes() const;

  QList<std::pair<int32_t, bool>> FRemembered;
  uint64_t FRememberedSize = 0;
};
