// The terms agreement dialog: a block of terms that the user accepts only after ticking the
// agreement box. The options dialog's AI assistant switch runs it (atAIAssistant) and keeps the
// switch on only when it returns QDialog::Accepted.
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"
#include "theme/ThemedControls.h"

class QTextEdit;

enum TAgreementType { atUnknown = 0, atAIAssistant = 1 };

// A check box whose caption wraps over several lines beside a glyph that stays at the top left.
class TWordWrapCheckBox : public TCheckBox {
  Q_OBJECT
public:
  explicit TWordWrapCheckBox(QWidget* parent = nullptr);

  bool WordWrap = false;
  // The caption's height laid out with word wrap in the text area.
  int TextHeight() const;
  // Height := TextHeight + 8 (scaled).
  void UpdateHeight();
  QRect TextArea() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

private:
  int GlyphWidth() const;
};

class TAgreementForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TAgreementForm(QWidget* owner = nullptr);

  TAgreementType AgreementType = atUnknown;
  // Lays out the terms of the type and unticks the box, so that OK starts disabled.
  void PrepareShow();
  void ApplyTheme() override;

  TWordWrapCheckBox* AgreeBox() const { return ckAgree; }
  QWidget* OKContainer() const { return plOKContainer; }
  TLabel* OKLabel() const { return laOK; }
  TLabel* CancelLabel() const { return laCancel; }
  QTextEdit* Terms() const { return reTerms; }
  TLabel* Title() const { return laTitle; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The controls follow the size the form opens at, capped to a screen lower than the form.
  void resizeEvent(QResizeEvent* event) override;

private:
  void LayoutAIAssistantTerms();
  void LayoutAIAssistantControls();
  void ckAgreeClick();
  void laOKClick();
  void laCancelClick();
  void ShowButtonPressed(TLabel* label, bool pressed);

  TPanel* plMain;
  TLabel* laTitle;
  TPanel* plTermsContainer;
  QTextEdit* reTerms;
  TPanel* plOKContainer;
  TLabel* laOK;
  TPanel* plCancelContainer;
  TLabel* laCancel;
  TWordWrapCheckBox* ckAgree;
};
