// One script editor of the library: the Scintilla widget in the program's parent widget and the
// editor object that drives it. Main thread only.
#pragma once

#include "EEHandles.h"
#include "EELexers.h"
#include "ee.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QPointer>
#include <QSet>
#include <array>
#include <map>
#include <vector>

namespace Ee {

// The Scintilla widget: fills its parent, paints the empty editor's hint and keeps the
// library's own keys (line comment, single-line Enter).
class TScintilla : public QsciScintilla {
public:
  explicit TScintilla(QWidget* parent);

  QString TextPlaceholder;
  QByteArray LineComment;
  bool SingleLine = false;
  bool CommentKeyEnabled = true;

  long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
  {
    return SendScintilla(message, wParam, lParam);
  }

  // Puts or takes "-- " (the language's prefix) at the start of each selected line; toggle
  // takes it when every non-blank line has it.
  void CommentLines(bool comment, bool toggle);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

struct TEventCallback {
  TEEEventCallback Callback = nullptr;
  void* UserData = nullptr;
};

struct TRange {
  int64_t Start = 0;
  int64_t Length = 0;
};

struct TCompareColors {
  QColor Added{0xd4, 0xf4, 0xd4};
  QColor Deleted{0xf8, 0xd0, 0xd0};
  QColor Changed{0xf8, 0xf0, 0xc0};
  QColor Filler{0xe8, 0xe8, 0xe8};
};

struct TRangeStyle {
  uint16_t Id = 0;
  int32_t ForeColor = -1;
  int32_t BackColor = -1;
  bool Bold = false;
};

class TEditor : public QObject {
public:
  explicit TEditor(TScintilla* scintilla);
  ~TEditor() override;

  TScintilla* Sci() const { return FSci; }
  bool Alive() const { return FSci; }

  void AttachCallback(TDeverirHandle callback);

  // Language, colours and the size above which highlighting is off.
  int Language() const { return FLanguage; }
  void SetLanguage(int language);
  // Texts longer than this many megabytes (of 1,048,576 bytes) are not highlighted; 0 sets no limit.
  void SetHighlightingSize(int64_t megabytes);
  void SetUseHighlighting(bool use);
  void SetColor(int colorType, const QColor& color);
  void SetBackground(const QColor& color);
  void SetFont(const QString& family, int pointSize);
  TEEColorType ColorTypeAt(int64_t position);

  // Text.
  int64_t Length() const;
  QByteArray Bytes(int64_t start, int64_t length) const;
  void SetBytes(const char* text, int64_t length);
  bool Editable() const;

  // Find and replace.
  void SetRangeFromSelection();
  bool Find(const QByteArray& text, int flags, bool highlightAll, bool backwards, bool inRange, bool wrap);
  int Replace(const QByteArray& text, const QByteArray& replacement, int flags, bool all, bool inRange, bool wrap);
  std::vector<TRange> FindAll(const QByteArray& text, int flags, int64_t start, int64_t end);
  void ClearFindHighlight();

  // Placeholders, highlighting and range styles, all as indicators.
  void SetPlaceholder(int64_t start, int64_t length, bool on);
  std::vector<TRange> Placeholders() const;
  bool GotoNextPlaceholder();
  void SetHighlightColor(int64_t colorID, const QColor& color);
  void HighlightRanges(int64_t colorID, const std::vector<TRange>& ranges, bool replace);
  void ClearHighlight(int64_t colorID);
  void RegisterRangeStyles(const std::vector<TRangeStyle>& styles);
  void StyleRange(int64_t start, int64_t length, int styleID);

  // Side-by-side comparison with another editor.
  void SetCompareLead(bool lead) { FCompareLead = lead; }
  void CompareWith(TDeverirHandle other, const TCompareColors& colors);
  void StopCompare();
  bool Comparing() const { return FComparePartner != 0; }
  void RefreshCompare();

  // Reformatting in the current language.
  void Reformat(bool minify, int shortBraceLength, bool uppercase);
  void AutoIndent();

  void DisableKeyAction(int action);

private:
  void Deliver(int32_t event, const void* data);
  void ApplyLexer();
  void ApplyColors();
  int IndicatorOf(int64_t colorID);
  void ClearCompareMarks();
  // False, with the error reported, for a regular expression that does not compile.
  static bool ValidPattern(const QByteArray& text, int flags);
  int64_t SearchIn(const QByteArray& text, int flags, int64_t from, int64_t to, int64_t* matchEnd);
  void ReplaceAllBytes(const QByteArray& text);

  QPointer<TScintilla> FSci;
  std::vector<TDeverirHandle> FCallbacks;
  int FLanguage = langNone;
  // In bytes; 0 for no limit.
  int64_t FHighlightingSize = 0;
  bool FUseHighlighting = true;
  std::array<QColor, ctCount> FColors;
  QColor FBackground = Qt::white;
  QFont FFont;
  int64_t FRangeStart = 0;
  int64_t FRangeEnd = -1;
  std::map<int64_t, int> FHighlightIndicators;
  std::map<int, int> FStyleIndicators;
  TDeverirHandle FComparePartner = 0;
  bool FCompareLead = false;
  TCompareColors FCompareColors;
  bool FCompareQueued = false;
};

// The tables of the library's objects.
THandleTable<QPointer<TScintilla>>& Scintillas();
THandleTable<TEditor>& Editors();
THandleTable<TEventCallback>& EventCallbacks();

std::shared_ptr<TEditor> FindEditor(TDeverirHandle editor);
// The handle under which the editor object of a widget is known; 0 when none.
TDeverirHandle EditorHandleOf(const TEditor* editor);
void RememberEditorHandle(const TEditor* editor, TDeverirHandle handle);
void ForgetEditorHandle(const TEditor* editor);

} // namespace Ee
