// The read-only text window of a cloud account: the objects its uploads left in conflict, fetched
// from the service on a worker while the window shows (it refuses to close meanwhile), or what
// its last upload did. Each kind keeps its own place and size.
#pragma once

#include "DeverirAbi.h"
#include "forms/BaseForm.h"

class QPlainTextEdit;

class TCloudMessageForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TCloudMessageForm(QWidget* owner = nullptr);

  void PrepareShowConflictDetails(TDeverirHandle hCloud, const QString& displayName);
  void PrepareShowPendingResult(TDeverirHandle hCloud, const QString& displayName);
  bool ThreadActive() const { return FThreadActive; }

  QPlainTextEdit* meGeneral = nullptr;

  // Escape closes like the close box, not while the details are fetched.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QString PositionKey() const;
  void Place();
  void UseIconOf(TDeverirHandle hCloud);

  bool FThreadActive = false;
  QString FCaptionStr;
  bool FForPendingResult = false;
};
