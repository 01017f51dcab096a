/*
 * Adapts a QPlainTextEdit to the TQueryTextEditor interface. Typing and inserted text reach
 * OnTextModified through the box's textChanged signal, while SetText and LoadWithPlaceholders
 * replace the text with that signal blocked. Commands pass through CanRunCommand, which RunCommand
 * asks again before it acts. The parent widget owns the box and the caller owns the adapter, so
 * the adapter's methods may be used only while the box lives.
 */
#include "widgets/QueryTextEditor.h"

#include "widgets/SearchTargets.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextCursor>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

class TPlainQueryTextEditor final : public TQueryTextEditor {
public:
  explicit TPlainQueryTextEditor(QWidget* parent) : FEdit(new QPlainTextEdit(parent)), FSearchTarget(FEdit)
  {
    FEdit->setObjectName(QStringLiteral("EEMemo"));
    FEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A widget can have just one layout, so an existing one is reused with its margins; a new one
    // gets none, letting the box fill the parent.
    QLayout* layout = parent->layout();
    if (!layout) {
      layout = new QVBoxLayout(parent);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(FEdit);
    // The lambda holds this adapter's address, so the connection is kept for the destructor to
    // cut. OnTextModified is tested at each change and may therefore be set after construction.
    FModified = QObject::connect(FEdit, &QPlainTextEdit::textChanged, FEdit, [this] {
      if (OnTextModified)
        OnTextModified();
    });
  }
  // The box outlives this adapter while its parent tears it down.
  ~TPlainQueryTextEditor() override { QObject::disconnect(FModified); }

  QWidget* Widget() const override { return FEdit; }
  QString Text() const override { return FEdit->toPlainText(); }
  void SetReadOnly(bool readOnly) override { FEdit->setReadOnly(readOnly); }
  void SetText(const QString& text) override
  {
    // Blocks the box's signals until the end of the scope, so OnTextModified is not called for a
    // text the program sets.
    const QSignalBlocker quiet(FEdit);
    // setPlainText also clears the undo history.
    FEdit->setPlainText(text);
  }
  void InsertAtCaret(const QString& text) override
  {
    FEdit->insertPlainText(text);
    FEdit->setFocus();
  }
  void InsertWithPlaceholders(const QString& text, const QList<std::pair<qsizetype, qsizetype>>& placeholders) override
  {
    // The start is taken before the insertion, which replaces any selection and moves the caret.
    // With 10 to 14 selected, a placeholder at offset 4 of length 3 ends up selected from 14 to
    // 17.
    QTextCursor cursor = FEdit->textCursor();
    const int start = cursor.selectionStart();
    InsertAtCaret(text);
    if (placeholders.isEmpty())
      return;
    cursor = FEdit->textCursor();
    cursor.setPosition(start + int(placeholders.first().first));
    cursor.setPosition(start + int(placeholders.first().first + placeholders.first().second), QTextCursor::KeepAnchor);
    FEdit->setTextCursor(cursor);
  }
  // The plain box marks nothing: the first placeholder is selected, or the caret placed.
  void LoadWithPlaceholders(const QString& text, qsizetype caret,
                            const QList<std::pair<qsizetype, qsizetype>>& placeholders) override
  {
    // The text goes in first, since the cursor positions refer to the new document. QTextCursor
    // refuses positions outside the text, so they are clamped: in a text of 5 characters, a
    // placeholder at 3 of length 4 is selected from 3 to 5.
    SetText(text);
    QTextCursor cursor = FEdit->textCursor();
    const int length = int(text.size());
    if (placeholders.isEmpty())
      cursor.setPosition(std::clamp(int(caret), 0, length));
    else {
      cursor.setPosition(std::clamp(int(placeholders.first().first), 0, length));
      cursor.setPosition(std::clamp(int(placeholders.first().first + placeholders.first().second), 0, length),
                         QTextCursor::KeepAnchor);
    }
    FEdit->setTextCursor(cursor);
  }
  void SetPlaceholderText(const QString& text) override { FEdit->setPlaceholderText(text); }
  bool CanRunCommand(TQueryEditorCommand command) const override
  {
    switch (command) {
    case TQueryEditorCommand::Undo:
      return FEdit->document()->isUndoAvailable();
    case TQueryEditorCommand::Redo:
      return FEdit->document()->isRedoAvailable();
    case TQueryEditorCommand::Cut:
      return !FEdit->isReadOnly() && FEdit->textCursor().hasSelection();
    case TQueryEditorCommand::Copy:
      return FEdit->textCursor().hasSelection();
    case TQueryEditorCommand::Paste:
      // Already false for a read-only box, so no separate check is needed as for Cut.
      return FEdit->canPaste();
    case TQueryEditorCommand::SelectAll:
    case TQueryEditorCommand::ZoomIn:
    case TQueryEditorCommand::ZoomOut:
    case TQueryEditorCommand::ZoomReset:
      return true;
    // Commands the plain box lacks, such as Beautify, end here, so RunCommand returns before its
    // own switch. A new command needs a case in both switches.
    default:
      return false;
    }
  }
  void RunCommand(TQueryEditorCommand command) override
  {
    if (!CanRunCommand(command))
      return;
    switch (command) {
    case TQueryEditorCommand::Undo:
      FEdit->undo();
      break;
    case TQueryEditorCommand::Redo:
      FEdit->redo();
      break;
    case TQueryEditorCommand::Cut:
      FEdit->cut();
      break;
    case TQueryEditorCommand::Copy:
      FEdit->copy();
      break;
    case TQueryEditorCommand::Paste:
      FEdit->paste();
      break;
    case TQueryEditorCommand::SelectAll:
      FEdit->selectAll();
      break;
    case TQueryEditorCommand::ZoomIn:
      FEdit->zoomIn();
      ++FZoom;
      break;
    case TQueryEditorCommand::ZoomOut:
      FEdit->zoomOut();
      --FZoom;
      break;
    case TQueryEditorCommand::ZoomReset:
      // Undoes the counted steps in one call: at 2 the font shrinks by 2, and at -3 the negative
      // range makes zoomOut enlarge it by 3.
      FEdit->zoomOut(FZoom);
      FZoom = 0;
      break;
    default:
      break;
    }
  }
  // Qt separates the lines of a selection with U+2029 here, not with a newline.
  QString SelectedText() const override { return FEdit->textCursor().selectedText(); }
  int Zoom() const override { return FZoom; }
  TSearchMemo* SearchTarget() override { return &FSearchTarget; }

private:
  // Must stay declared before FSearchTarget, which is constructed from it, because members are
  // initialised in declaration order.
  QPlainTextEdit* FEdit;
  TPlainTextSearchMemo FSearchTarget;
  // Net count of zoom steps, negative below the normal size; ZoomReset relies on it to find the
  // way back.
  int FZoom = 0;
  QMetaObject::Connection FModified;
};

} // namespace

// The parent must not be nil, as the constructor asks it for its layout.
std::unique_ptr<TQueryTextEditor> CreatePlainQueryTextEditor(QWidget* parent)
{
  return std::make_unique<TPlainQueryTextEditor>(parent);
}
