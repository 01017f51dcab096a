// The URI panel of the connection dialog: it lies over the whole dialog and shows the edited
// settings as the program's own URI ("deverir://") and, for MongoDB, as the database's own URI
// too. The user copies either, or edits one and applies it to the settings; the dialog does the
// export and the import and tells the panel when a text was refused.
//
// Main thread only.
#pragma once

#include "theme/OverlayPanel.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TConnectionURIPanel : public TOverlayPanel {
  Q_OBJECT
public:
  explicit TConnectionURIPanel(QWidget* owner);

  // Shows the panel over its parent with the two texts; both forms are offered when
  // withDatabaseUri (the database's form titled databaseCaption, "MongoDB URI").
  void ShowURIs(const QString& deverirUri, const QString& databaseUri, bool withDatabaseUri,
                const QString& databaseCaption);
  // Whether the text shown now is the program's own form.
  bool ShowsDeverirURI() const;
  QString ShownText() const;
  // Keeps the panel open with the reason the text was not taken.
  void ShowRefusal(const QString& reason);

  QPushButton* ApplyButton() const { return btApply; }
  QPushButton* CopyButton() const { return btCopyToClipboard; }
  QPlainTextEdit* DeverirMemo() const { return meDeverirURI; }
  QPlainTextEdit* DatabaseMemo() const { return meDatabaseURI; }
  QRadioButton* DatabaseChoice() const { return rbDatabaseURI; }

  // Shown after a copy until the timer ends it.
  static constexpr int CopiedCaptionMs = 5000;

signals:
  void ApplyClicked();
  void CancelClicked();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowForm(bool deverir);
  void CopyShownText();
  void RestoreCopyCaption();
  void UpdateApply();
  void LayoutCard();

  QWidget* plMain;
  QLabel *laTitle, *laURITitle, *laRefusal;
  QRadioButton *rbDeverirURI, *rbDatabaseURI;
  QPlainTextEdit *meDeverirURI, *meDatabaseURI;
  QPushButton *btCopyToClipboard, *btApply, *btCancel;
  QTimer* tiCopy;
};
