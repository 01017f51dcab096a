// The dialog that asks for an ODBC source of an import: a data source name unixODBC knows, or one
// of its drivers with server, port and database; then user and password. It answers the whole
// connection string, password included, which the import form service reads member by member and
// keeps only with the password masked. The password is typed into a masked field and never shown.
//
// Main thread only.
#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TImportOdbcSourceDialog : public QDialog {
  Q_OBJECT
public:
  explicit TImportOdbcSourceDialog(QWidget* parent = nullptr);

  // The connection string of what is filled in: each value that could end or change the string
  // braced, its closing braces doubled.
  QString ConnectionString() const;
  // Fills the fields from a source's connection string as the wizard keeps it (password masked):
  // the password field starts empty, and unless it is edited the string names no password, so
  // that the source keeps its own; edited to empty it names an empty one.
  void SetConnectionString(const QString& text);

  QRadioButton* rbDataSource;
  QComboBox* cbDataSource;
  QRadioButton* rbDriver;
  QComboBox* cbDriver;
  QLineEdit* edServer;
  QSpinBox* edPort;
  QLineEdit* edDatabase;
  QLineEdit* edUser;
  QLineEdit* edPassword;

private:
  void UpdateControls();

  bool FKeepsPassword = false;

  QDialogButtonBox* FButtons;
};
