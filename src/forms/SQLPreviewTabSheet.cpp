/*
 * Lays out a left and a right script panel and fills them with scripts asked from the owning form.
 * SetupControls must run first, since it makes the panels, the optional views and, outside simple
 * mode, the tab switch. Showing the page, changing the tab and calling RefreshControls on a
 * visible page then lead to RefreshSQL, which picks the preview type and passes the text to
 * ShowSingleText or ShowComparedTexts. FIsComparingText carries the state between these two, so
 * that a running comparison is stopped before a single script is shown.
 */
#include "forms/SQLPreviewTabSheet.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "forms/LibccBaseForm.h"
#include "forms/SQLPreviewView.h"
#include "theme/ThemePalette.h"
#include "theme/UnderlineTabControl.h"

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QColor PanelColor() { return ColorRefToQColor(ThemeColor(TThemeColor::SQLPreviewPanel)); }

QColor TitleTextColor() { return ThemeQColor(TThemeColor::SQLPreviewTitleText); }

void Colour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

TPanel* NewPanel(QWidget* parent, const QColor& colour)
{
  auto* panel = new TPanel(parent);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setAutoFillBackground(true);
  Colour(panel, QPalette::Window, colour);
  return panel;
}

QVBoxLayout* NewColumn(QWidget* parent)
{
  auto* layout = NewColumnLayout(parent);
  return layout;
}

} // namespace

// Any other owner leaves FParentBaseForm null, which the methods below test before they use it.
TSQLPreviewTabSheet::TSQLPreviewTabSheet(QWidget* owner)
    : TTabSheet(owner), FParentBaseForm(qobject_cast<TLibccBaseForm*>(owner)), FCaption(Translate(u"SQL Preview"_s))
{}

void TSQLPreviewTabSheet::SetCaption(const QString& caption)
{
  FCaption = caption;
  // A page of a page control stands in its stack, inside the control.
  QWidget* stack = parentWidget();
  // The cast of a null pointer is null, so a page that stands in no page control just keeps
  // FCaption.
  if (auto* pages = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
    if (const int index = pages->indexOf(this); index >= 0)
      pages->setTabText(index, caption);
}

QByteArray TSQLPreviewTabSheet::ScriptOf(int previewType) const
{
  return FParentBaseForm ? FParentBaseForm->ObtainSQLForPreviewType(previewType) : QByteArray();
}

bool TSQLPreviewTabSheet::IsSimpleMode() const { return FParentBaseForm && FParentBaseForm->UseSimpleSQLPreview(); }

// Null when no factory is set, so callers must test the result. The custom policy replaces the
// view's own context menu by one with Copy alone. The action has the widget as its context, so it
// cannot call memo once the widget is gone.
TSQLPreviewView* TSQLPreviewTabSheet::CreateMemo(TPanel* panel)
{
  TSQLPreviewView* memo = CreateSQLPreviewView(panel, FParentBaseForm ? FParentBaseForm->CCConnType() : ccUnknown);
  if (!memo)
    return nullptr;
  QWidget* widget = memo->Widget();
  const int margin = ScaleValue(this, 4);
  widget->setContentsMargins(margin, margin, 0, 0);
  memo->SetShowLineNumbers(true);
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* menu = new QMenu(this);
  menu->addAction(Translate(u"Copy"_s), widget, [memo] { memo->CopySelectedOrAll(); });
  connect(widget, &QWidget::customContextMenuRequested, menu,
          [widget, menu](const QPoint& pos) { menu->popup(widget->mapToGlobal(pos)); });
  return memo;
}

void TSQLPreviewTabSheet::SetMemoVisible(TSQLPreviewView* memo, bool visible)
{
  if (memo)
    memo->Widget()->setVisible(visible);
}

TPanel* TSQLPreviewTabSheet::CreateTitlePanel(TPanel* side, const QString& title)
{
  TPanel* panel = NewPanel(side, PanelColor());
  panel->setFixedHeight(ScaleValue(this, 28));
  auto* label = new TLabel(title + u":"_s, panel);
  Colour(label, QPalette::WindowText, TitleTextColor());
  label->move(ScaleValue(this, 16), ScaleValue(this, 8));
  label->adjustSize();
  label->resize(label->width() + ScaleValue(this, 36), label->height());
  // The side must already have its QVBoxLayout, as the cast is unchecked. Index 0 puts the title
  // above the view made earlier.
  static_cast<QVBoxLayout*>(side->layout())->insertWidget(0, panel);
  return panel;
}

void TSQLPreviewTabSheet::SetupControls()
{
  auto* pageLayout = NewColumn(this);
  FEEMainPanel = NewPanel(this, PanelColor());
  auto* sides = NewRowLayout(FEEMainPanel);
  FEELeftPanel = NewPanel(FEEMainPanel, PanelColor());
  FEERightPanel = NewPanel(FEEMainPanel, PanelColor());
  // The left side takes half the width while the right one shows, else all of it.
  sides->addWidget(FEELeftPanel, 1);
  sides->addWidget(FEERightPanel, 1);
  // The factory's views and the title panels are added to these layouts, so they are made first.
  NewColumn(FEELeftPanel);
  NewColumn(FEERightPanel);
  FEELeftMemo = CreateMemo(FEELeftPanel);
  FEERightMemo = CreateMemo(FEERightPanel);

  FLeftNoChangePanel = NewPanel(FEELeftPanel, ThemeQColor(TThemeColor::Window));
  auto* notice = new TLabel(Translate(u"No Changes"_s), FLeftNoChangePanel);
  notice->setAlignment(Qt::AlignCenter);
  QFont noticeFont(QApplication::font().family());
  noticeFont.setPointSize(10);
  notice->setFont(noticeFont);
  Colour(notice, QPalette::WindowText, ColorRefToQColor(0xACACAC));
  NewColumn(FLeftNoChangePanel)->addWidget(notice);
  FEELeftPanel->layout()->addWidget(FLeftNoChangePanel);
  FLeftNoChangePanel->setVisible(false);

  FLeftTitlePanel = CreateTitlePanel(FEELeftPanel, Translate(u"Before"_s));
  FRightTitlePanel = CreateTitlePanel(FEERightPanel, Translate(u"After"_s));

  if (IsSimpleMode()) {
    FLeftTitlePanel->setVisible(false);
    FEERightPanel->setVisible(false);
  } else {
    TPanel* switchPanel = NewPanel(this, PanelColor());
    switchPanel->setFixedHeight(ScaleValue(this, 37));
    auto* row = new QHBoxLayout(switchPanel);
    row->setContentsMargins(0, 0, 0, 0);
    FUnderlineTabControl = new TUnderlineTabControl(switchPanel);
    FUnderlineTabControl->AddTab(Translate(u"Changes"_s));
    FUnderlineTabControl->AddTab(Translate(u"DDL"_s));
    FUnderlineTabControl->SetTabIndex(0);
    Colour(FUnderlineTabControl, QPalette::WindowText, TitleTextColor());
    row->addWidget(FUnderlineTabControl);
    row->addStretch(1);
    // Connected after SetTabIndex, so choosing the first tab cannot start a refresh of a
    // half-built page.
    connect(FUnderlineTabControl, &TUnderlineTabControl::TabChanged, this, &TSQLPreviewTabSheet::RefreshSQL);
    pageLayout->addWidget(switchPanel);
  }
  pageLayout->addWidget(FEEMainPanel, 1);
  if (FParentBaseForm && FParentBaseForm->CCConnType() == ccMONGODB)
    SetCaption(Translate(u"Script Preview"_s));
}

void TSQLPreviewTabSheet::RefreshControls()
{
  // A hidden page needs no work: showEvent refreshes it when it appears.
  if (isVisible())
    RefreshSQL();
}

void TSQLPreviewTabSheet::showEvent(QShowEvent* event)
{
  TTabSheet::showEvent(event);
  RefreshSQL();
}

void TSQLPreviewTabSheet::RefreshSQL()
{
  // The page may be shown before SetupControls has run.
  if (!FLeftNoChangePanel)
    return;
  if (IsSimpleMode()) {
    ShowSingleText(QString::fromUtf8(ScriptOf(0)));
    return;
  }
  if (!FUnderlineTabControl)
    return;
  if (FUnderlineTabControl->TabIndex() == 0) {
    ShowSingleText(QString::fromUtf8(ScriptOf(0)));
    return;
  }
  SetMemoVisible(FEELeftMemo, true);
  FLeftNoChangePanel->setVisible(false);
  // A new object, or a page without a form, has no earlier definition: before stays empty and type
  // 1 is not asked for.
  const bool isNew = FParentBaseForm ? FParentBaseForm->GetIsNewDesignForm() : true;
  const QString after = QString::fromUtf8(ScriptOf(2));
  const QString before = isNew ? QString() : QString::fromUtf8(ScriptOf(1));
  // Two equal definitions, such as before any edit, have nothing to mark, so one view is enough.
  if (!isNew && before != after)
    ShowComparedTexts(before, after);
  else
    ShowSingleText(after);
}

void TSQLPreviewTabSheet::ShowSingleText(const QString& text)
{
  SetMemoVisible(FEELeftMemo, !text.isEmpty());
  // Without a view the notice shows even when there is a script, as nothing else could fill the
  // panel.
  FLeftNoChangePanel->setVisible(text.isEmpty() || !FEELeftMemo);
  FLeftTitlePanel->setVisible(false);
  FEERightPanel->setVisible(false);
  if (!FEELeftMemo)
    return;
  // The comparison ends before the script is replaced, so no marks of the old texts stay on the
  // new one.
  if (FIsComparingText) {
    FEELeftMemo->StopCompare();
    FIsComparingText = false;
  }
  FEELeftMemo->SetScript(text);
  FEELeftMemo->SetShowLineNumbers(IsSimpleMode());
}

// Relies on RefreshSQL having shown the left view and hidden the notice. Both scripts are set
// before CompareWith, so that it compares the new texts.
void TSQLPreviewTabSheet::ShowComparedTexts(const QString& before, const QString& after)
{
  FLeftTitlePanel->setVisible(true);
  FEERightPanel->setVisible(true);
  if (!FEELeftMemo || !FEERightMemo)
    return;
  FEELeftMemo->SetScript(before);
  FEERightMemo->SetScript(after);
  FEELeftMemo->CompareWith(FEERightMemo);
  FIsComparingText = true;
  FEELeftMemo->SetShowLineNumbers(true);
}
