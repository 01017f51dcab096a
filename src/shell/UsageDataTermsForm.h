// The document that explains what sharing usage data collects. Each showing fetches it on a
// worker from the address the settings name ("UsageDataTermsURL" under the product key), with
// "Loading" and running dots meanwhile; without an address it shows the program's own copy
// beside the executable. A failed fetch shows a failure text: the window never stays on
// "Loading".
#pragma once

#include "forms/BaseForm.h"

#include <QByteArray>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;

class TUsageDataTermsForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TUsageDataTermsForm(QWidget* owner = nullptr);

  // The configured address, empty for the program's own copy.
  static QString TermsURL();
  // The program's own copy of the document.
  static QString LocalTermsFile();

  QLabel* laGetting;
  // The frame round the document: shown with it.
  QFrame* plTerms;
  QTextBrowser* reTerms;
  QPushButton* btClose;
  QTimer* tiGetTerms;

  // The frame's colour, and in the dark theme the document's text made light on the dark page.
  void ApplyTheme() override;

signals:
  // The document or the failure text is shown.
  void TermsShown();

protected:
  void showEvent(QShowEvent* event) override;
  // Escape closes the window whatever modifiers are held.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void StartDownloadTerms();
  void ShowTerms(const std::optional<QByteArray>& document);
  // The document as it came, then coloured for the theme on.
  void FillTerms();
  void tiGetTermsTimer();

  // What reTerms shows: the document, or the failure text when there is none.
  std::optional<QString> FTermsHtml;

  int FTimeCount = 0;
  bool FDownloadActive = false;
};

// The General page's Learn More...: the document, modal.
void ShowUsageDataTermsForm(QWidget* owner);
