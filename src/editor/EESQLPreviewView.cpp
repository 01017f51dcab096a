/*
 * Shows a script in an editor the user cannot change and compares it with a second view of the
 * same class. Setup initialises the editor, and CompareWith then links two views, with
 * FComparedWith holding the partner until StopCompare.
 */
#include "editor/EESQLPreviewView.h"

#include "core/ColorRoutines.h"
#include "editor/EditorSetup.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QClipboard>

void TEESQLPreviewView::Setup(QWidget* parent, TCCConnType connType)
{
  InitEditor(parent);
  ApplyEditorOptions(this, connType);
  SetLanguageWithConnType(connType);
  // The user's options may switch folding and wrapping on, so these calls come after
  // ApplyEditorOptions in order to win.
  SetUseFolding(false);
  SetWordWrap(false);
  SetReadOnly(true);
}

void TEESQLPreviewView::ApplyThemeColors()
{
  TEEPairMemo::ApplyThemeColors();
  SetBackgroundColor(ColorRefToQColor(ThemeColor(TThemeColor::SQLPreviewPanel)));
}

QString TEESQLPreviewView::Script() { return QString::fromUtf8(GetText()); }

void TEESQLPreviewView::SetScript(const QString& script)
{
  // Setup leaves the view read-only; the lock is lifted just for the replacement.
  SetReadOnly(false);
  SetText(script.toUtf8());
  SetReadOnly(true);
}

void TEESQLPreviewView::CompareWith(TSQLPreviewView* other)
{
  auto* partner = dynamic_cast<TEESQLPreviewView*>(other);
  if (!partner || partner == this)
    return;
  // An earlier comparison ends before the new partner is stored, because StopCompare needs the old
  // one in FComparedWith.
  StopCompare();
  FComparedWith = partner;
  CompareText(partner);
  SetPairMemo(partner);
}

void TEESQLPreviewView::StopCompare()
{
  if (!FComparedWith)
    return;
  DisableCompareText(FComparedWith);
  SetPairMemo(nullptr);
  FComparedWith = nullptr;
}

void TEESQLPreviewView::CopySelectedOrAll()
{
  const QByteArray selected = GetSelectedText();
  QApplication::clipboard()->setText(QString::fromUtf8(selected.isEmpty() ? GetText() : selected));
}

void InstallEditorSQLPreviewViews()
{
  SetSQLPreviewViewFactory([](QWidget* parent, TCCConnType connType) -> TSQLPreviewView* {
    auto* view = new TEESQLPreviewView;
    view->Setup(parent, connType);
    return view;
  });
}
