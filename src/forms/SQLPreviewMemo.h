// The read-only script view of the SQL preview page: plain text without wrapping, an optional
// line-number gutter, and a compare mode in which the lines that differ from a partner view
// are marked on both sides while the two views scroll together.
//
// Main thread only.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class TSQLPreviewMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TSQLPreviewMemo(QWidget* parent = nullptr);

  bool ShowLineNumbers() const { return FShowLineNumbers; }
  void SetShowLineNumbers(bool value);
  int LineNumberAreaWidth() const;

  // Marks, here and in other, the lines that the other's text lacks or has in their place.
  void CompareText(TSQLPreviewMemo* other);
  void DisableCompareText();
  bool IsComparing() const { return FCompareTo != nullptr; }
  // Lines (from 0) marked as different by the running comparison.
  QList<int> MarkedLines() const { return FMarkedLines; }

  // The partner view follows this one's scrolling and the other way round; nil unlinks.
  void SetPairMemo(TSQLPreviewMemo* pair);
  TSQLPreviewMemo* PairMemo() const { return FPairMemo; }

  // The selection, or the whole text when nothing is selected.
  QString SelectedOrAllText() const;
  void CopySelectedOrAll() const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class TLineNumberArea;
  void PaintLineNumbers(QPaintEvent* event);
  void UpdateGutter();
  void MarkLines(const QList<int>& lines);

  QWidget* FLineNumberArea;
  bool FShowLineNumbers = false;
  QPointer<TSQLPreviewMemo> FCompareTo;
  QPointer<TSQLPreviewMemo> FPairMemo;
  QList<int> FMarkedLines;
  QList<QMetaObject::Connection> FPairConnections;
};

// The lines of each side that are not part of the longest common run of equal lines.
struct TLineDifferences {
  QList<int> Left;
  QList<int> Right;
};
TLineDifferences CompareLines(const QStringList& left, const QStringList& right);
