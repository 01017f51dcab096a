// A one-line label that fits whatever width its layout leaves it: a text wider than the label
// ends in an ellipsis, and the whole text is the label's tooltip.
#pragma once

#include <QLabel>

class QLineEdit;

// Shows text in a one-line box from its start: a text wider than the box ends in an ellipsis, and
// the whole text is the box's tooltip. The caller keeps the whole text and calls it again when the
// box's width changes.
void ShowElidedFromStart(QLineEdit* box, const QString& text);

class TElidedLabel : public QLabel {
  Q_OBJECT
public:
  explicit TElidedLabel(QWidget* parent = nullptr);

  void SetFullText(const QString& text);
  const QString& FullText() const { return FFullText; }

  // As wide as the whole text when there is room; as narrow as the layout needs otherwise.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void Elide();

  QString FFullText;
};
