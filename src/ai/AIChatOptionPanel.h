// Small clickable bubbles of the chat: a sample question of an empty chat, an AI configuration
// offered for comparing an answer, and the "More" link that shows the rest of them. The compare
// panel under the last answer offers every other configuration: a click sends the same request
// again with it, so that the user can compare the answers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

enum TAIAssistantChatOptionType { otUnknown = 0, otConfig = 1, otMore = 2, otSample = 3 };

class TAIAssistantChatOptionPanel : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantChatOptionPanel(QWidget* parent);

  TAIAssistantChatOptionType OptionType = otUnknown;
  QString Text;
  // Drawn after the text in grey (a configuration's model).
  QString Text2;
  // The picture before the text; empty for none.
  QString ResourceName;

  // Fits the bubble to its text at the chat's zoom: at its current width, wrapping a sample
  // question, cutting a configuration's name with an ellipsis; "More" and samples take the
  // width they need up to it.
  void SetupControls(int zoom);
  // Where the picture and the text go at the current size.
  QRect IconRect() const { return FIconRect; }
  QRect TextRect() const { return FTextRect; }

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  // Lays the content out in the rectangle (measuring) and returns the bubble's size.
  QSize LayoutContent(int width);
  QString ShownText() const;

  int FZoom = 100;
  bool FWordWrap = false;
  bool FElide = false;
  bool FFitWidth = false;
  QRect FIconRect;
  QRect FTextRect;
  QRect FText2Rect;
};

class TAIAssistantChatComparePanel : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantChatComparePanel(QWidget* parent);

  // The configurations that answered the request already.
  QStringList ExistingConfigUUIDList;
  // The request to send again.
  QString RequestText;

  // Offers every visible configuration that has not answered, the default one first; three of
  // them until "More" is clicked. Hides when none is left; the height follows.
  void SetupControls(int zoom);
  const QList<TAIAssistantChatOptionPanel*>& ConfigPanels() const { return FConfigPanels; }
  TAIAssistantChatOptionPanel* MorePanel() const { return FMore; }
  QLabel* TitleLabel() const { return FTitle; }

signals:
  // The user chose a configuration to answer the request too.
  void CompareRequested(const QString& configUuid, const QString& requestText);
  void HeightChanged();

private:
  QLabel* FTitle = nullptr;
  TAIAssistantChatOptionPanel* FMore = nullptr;
  bool FExpanded = false;
  int FZoom = 100;
  QList<TAIAssistantChatOptionPanel*> FConfigPanels;
};
