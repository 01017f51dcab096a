#include "workspace/ChartsWorkspaceDesignerHost.h"

#include "editor/EEAutoCompleteMemo.h"
#include "shell/ConnectionDialogs.h"
#include "widgets/QueryTextEditor.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include <QPointer>
#include <QTimer>

namespace {

// The script editor behind a designer's query box.
class TScriptQueryTextEditor final : public TQueryTextEditor {
public:
  explicit TScriptQueryTextEditor(QWidget* parent) : FMemo(new TEEAutoCompleteMemo)
  {
    FMemo->setObjectName(QStringLiteral("EEMemo"));
    FMemo->InitEditor(parent);
    FModified = QObject::connect(FMemo, &TEEMemo::TextModified, FMemo, [this](int64_t, int64_t) {
      if (!FSettingText && OnTextModified)
        OnTextModified();
    });
  }
  // The editor outlives this adapter while its parent tears it down.
  ~TScriptQueryTextEditor() override { QObject::disconnect(FModified); }

  QWidget* Widget() const override { return FMemo; }
  QString Text() const override { return FMemo ? QString::fromUtf8(FMemo->GetText()) : QString(); }
  void SetText(const QString& text) override
  {
    if (!FMemo)
      return;
    FSettingText = true;
    FMemo->SetText(text.toUtf8());
    FMemo->ClearUndo();
    FSettingText = false;
  }
  void InsertAtCaret(const QString& text) override
  {
    if (!FMemo)
      return;
    const QByteArray inserted = text.toUtf8();
    const int64_t position = FMemo->GetCurrentPosition();
    FMemo->InsertText(position, inserted);
    FMemo->GotoPosition(position + inserted.size());
    FMemo->setFocus();
  }
  // The placeholders become the editor's, and the first is selected.
  void InsertWithPlaceholders(const QString& text, const QList<std::pair<qsizetype, qsizetype>>& placeholders) override
  {
    if (!FMemo || placeholders.isEmpty()) {
      InsertAtCaret(text);
      return;
    }
    const int64_t position = FMemo->GetCurrentPosition();
    FMemo->InsertText(position, text.toUtf8());
    for (const auto& [start, length] : placeholders)
      FMemo->SetPlaceholder(position + text.left(start).toUtf8().size(), text.mid(start, length).toUtf8().size());
    FMemo->GotoPosition(position);
    FMemo->GotoPlaceholder();
    FMemo->setFocus();
  }
  void SetPlaceholderText(const QString& text) override
  {
    if (FMemo)
      FMemo->SetTextPlaceholder(text);
  }
  void SetCompletionWords(TQueryCompletionList list, const QList<TQueryCompletionWord>& words) override
  {
    if (!FMemo)
      return;
    QList<TEEAutoCompleteKeyword> keywords;
    keywords.reserve(words.size());
    for (const TQueryCompletionWord& word : words) {
      TEEAutoCompleteKeyword keyword{word.WordType,
                                     word.Name.toUtf8(),
                                     word.InsertText.toUtf8(),
                                     word.SubInfo.toUtf8(),
                                     word.ParentInfo.toUtf8(),
                                     word.Comment.toUtf8(),
                                     {},
                                     {}};
      // The editor library counts bytes of the inserted text.
      for (const auto& [start, length] : word.Placeholders)
        keyword.Placeholders.append(
          {word.InsertText.left(start).toUtf8().size(), word.InsertText.mid(start, length).toUtf8().size()});
      keywords.append(std::move(keyword));
    }
    FMemo->AddAutoCompleteKeywords(list == TQueryCompletionList::Functions ? EESnippetList : EEParameterList, keywords);
  }

private:
  QPointer<TEEAutoCompleteMemo> FMemo;
  QMetaObject::Connection FModified;
  bool FSettingText = false;
};

} // namespace

QAction* TChartsWorkspaceDesignerHost::WindowAction(TWindowAction action) const { return FWindow.Action(action); }

void TChartsWorkspaceDesignerHost::OpenObjectDesigner(TChartsDesignKind kind, TDeverirHandle object)
{
  switch (kind) {
  case TChartsDesignKind::Chart:
    FWindow.OpenChartObject(object);
    break;
  case TChartsDesignKind::Dashboard:
    FWindow.OpenDashboardObject(object);
    break;
  case TChartsDesignKind::DataSource:
    FWindow.OpenDataSourceObject(object);
    break;
  }
}

void TChartsWorkspaceDesignerHost::CloseObjectDesigner(TDeverirHandle object)
{
  TChartsWorkspaceDesignForm* window = &FWindow;
  QTimer::singleShot(0, window, [window, object] {
    const int index = window->FindTabIndexOfObject(object);
    if (index > 0)
      window->CloseForm(index);
  });
}

std::unique_ptr<TQueryTextEditor> TChartsWorkspaceDesignerHost::CreateQueryTextEditor(QWidget* parent)
{
  return std::make_unique<TScriptQueryTextEditor>(parent);
}

bool TChartsWorkspaceDesignerHost::AddDataSourceConnections(QWidget* owner, TDeverirHandle /*service: the window's own*/,
                                                           TDeverirHandle dataSource,
                                                           const QList<TDeverirHandle>& checkedServers)
{
  return FWindow.AddConnectionsToDataSource(owner, dataSource, checkedServers);
}

bool TChartsWorkspaceDesignerHost::EditDuplicatedConnection(QWidget* owner, TDeverirHandle prepared)
{
  ExecConnectionDialog(owner, ConnectionDialogRequestOf(prepared, TConnectionDialogMode::Duplicate));
  return true;
}
