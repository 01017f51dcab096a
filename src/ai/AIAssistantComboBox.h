// The picker of AI configurations (a provider's picture, the configuration's name and its model
// in grey) that also lists chat sessions in the chat's session switcher. The current item may
// carry a check mark in the list; the closed combo can paint itself flat with a hover face; it
// measures the width its current item and its widest item need. The check mark follows only
// SetItemIndex, not a pick in the list.
#pragma once

#include "model/CMAIAssistantConfig.h"

#include <QComboBox>

#include <memory>
#include <vector>

// An item that stands for a chat session; the host owns it.
struct TAIComboSessionItem {
  QString Name;
  TCMAIAssistantProvider Provider = AIAssistantProviderUnknown;
};

class TAIAssistantComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TAIAssistantComboBox(QWidget* parent = nullptr);
  ~TAIAssistantComboBox() override;

  void SetDrawChecked(bool value) { FDrawChecked = value; }
  bool DrawChecked() const { return FDrawChecked; }
  void SetDrawHover(bool value) { FDrawHover = value; }
  void SetFlat(bool value);
  bool Flat() const { return FFlat; }
  void SetNoItemString(const QString& text) { FNoItemString = text; }
  void SetNoItemSelectedString(const QString& text) { FNoItemSelectedString = text; }
  // Read-only: no arrow, the normal colours, and disabled (turning it off does not enable it).
  void SetReadOnly(bool value);
  bool ReadOnly() const { return FReadOnly; }

  // Selects the item and moves the check mark to it.
  void SetItemIndex(int index);
  int CheckedIndex() const { return FCurrentIndex; }

  // One item per configuration, each a copy the combo owns; nothing for nil.
  void LoadConfigList(const std::vector<TCMAIAssistantConfig*>* configs);
  void AddSessionItem(const TAIComboSessionItem* session);
  void AddTextItem(const QString& text);
  int IndexOfConfig(const QString& uuid) const;
  const TCMAIAssistantConfig* ConfigAt(int index) const;
  const TAIComboSessionItem* SessionAt(int index) const;

  int ObtainItemWidth(int index, bool forEdit) const;
  int ObtainFitWidth() const { return ObtainItemWidth(currentIndex(), true); }
  int ObtainFitDropDownWidth() const;
  // The text shown for no item: NoItemString for an empty list, else NoItemSelectedString.
  QString NoItemText() const;

  // The width of the open list; 0 for the combo's own.
  void SetDropDownWidth(int width) { FDropDownWidth = width; }
  int DropDownWidth() const { return FDropDownWidth; }
  // The list opens no wider than asked and is moved left to stay inside the screen's work area.
  void showPopup() override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  friend class TAIAssistantComboDelegate;
  void DrawItem(QPainter& painter, int index, QRect rect, bool forEdit, bool selected) const;

  bool FDrawChecked = false;
  bool FDrawHover = false;
  bool FFlat = false;
  bool FReadOnly = false;
  QString FNoItemString;
  QString FNoItemSelectedString;
  int FCurrentIndex = -1;
  int FDropDownWidth = 0;
  std::vector<std::unique_ptr<TCMAIAssistantConfig>> FConfigs;
};
