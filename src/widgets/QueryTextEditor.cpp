#include "widgets/QueryTextEditor.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

class TPlainQueryTextEditor final : public TQueryTextEditor {
public:
  explicit TPlainQueryTextEditor(QWidget* parent) : FEdit(new QPlainTextEdit(parent))
  {
    FEdit->setObjectName(QStringLiteral("EEMemo"));
    FEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QLayout* layout = parent->layout();
    if (!layout) {
      layout = new QVBoxLayout(parent);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(FEdit);
    FModified = QObject::connect(FEdit, &QPlainTextEdit::textChanged, FEdit, [this] {
      if (OnTextModified)
        OnTextModified();
    });
  }
  // The box outlives this adapter while its parent tears it down.
  ~TPlainQueryTextEditor() override { QObject::disconnect(FModified); }

  QWidget* Widget() const override { return FEdit; }
  QString Text() const override { return FEdit->toPlainText(); }
  void SetText(const QString& text) override
  {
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
  void SetPlaceholderText(const QString& text) override { FEdit->setPlaceholderText(text); }

private:
  QPlainTextEdit* FEdit;
  QMetaObject::Connection FModified;
};

} // namespace

std::unique_ptr<TQueryTextEditor> CreatePlainQueryTextEditor(QWidget* parent)
{
  return std::make_unique<TPlainQueryTextEditor>(parent);
}
