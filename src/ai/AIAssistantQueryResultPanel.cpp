/*
 * Shows one page at a time, chosen by State(). CreateResultPage builds the result page as a header
 * and a bottom bar, with room between them for the views of derived panels, and has to run before
 * UpdateLayout and the Add and Show methods, which use the widgets it makes. UpdateLayout shows
 * the state's page, then sizes the panel to the error or loading page or hands over to LayoutQuery
 * or LayoutResult. The size getters build on that, since GetDefaultSize lays a compact page out
 * before it reports a size.
 */
#include "ai/AIAssistantQueryResultPanel.h"

#include "ai/AIAssistantQueryWidgets.h"
#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "forms/ImageLoadFunctions.h"
#include "theme/ThemePalette.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAIAssistantQueryResultPanel::TAIAssistantQueryResultPanel(QWidget* parent) : TAIAssistantQueryPanel(parent) {}

QWidget* TAIAssistantQueryResultPanel::NewPart(QWidget* parent)
{
  auto* panel = new QWidget(parent);
  // A plain child widget lets its parent's background show through unless it fills its own, so
  // without this the colour bound below would not be seen.
  panel->setAutoFillBackground(true);
  BindThemeColor(panel, QPalette::Window, TThemeColor::AIQueryPanel);
  return panel;
}

void TAIAssistantQueryResultPanel::CreateResultPage(const QString& compareToolTip, int headerBottomMargin)
{
  const int m = ScaleValue(this, 16), g = ScaleValue(this, 8), h = g / 2;
  plResult = NewPart(this);
  auto* top = NewPart(plResult);
  laResultTopTitle = new QLabel(top);
  QFont titleFont = laResultTopTitle->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
  laResultTopTitle->setFont(titleFont);
  laResultTopConfig = new QLabel(top);
  btExpandCollapse->setParent(top);
  // setParent hides a widget, so the button taken over from the base panel has to be shown again.
  btExpandCollapse->show();
  edResultTopRequest = new QLineEdit(top);
  edResultTopRequest->setReadOnly(true);
  edResultTopRequest->setFrame(false);
  edResultTopRequest->setFocusPolicy(Qt::NoFocus);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(g);
  titleRow->addWidget(laResultTopTitle);
  titleRow->addStretch();
  titleRow->addWidget(laResultTopConfig);
  titleRow->addWidget(btExpandCollapse);
  FRequestRow = new QHBoxLayout;
  FRequestRow->setSpacing(h);
  FRequestRow->addWidget(edResultTopRequest, 1);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(m, m, m, headerBottomMargin);
  topLayout->setSpacing(g);
  topLayout->addLayout(titleRow);
  topLayout->addLayout(FRequestRow);

  auto* bottom = NewPart(plResult);
  btResultBottomCompare = new QToolButton(bottom);
  btResultBottomCompare->setCheckable(true);
  btResultBottomCompare->setChecked(true);
  btResultBottomCompare->setToolTip(compareToolTip);
  ShowCompareImage();
  btResultBottomSave = new QToolButton(bottom);
  btResultBottomSave->setText(Translate(u"Save AI Action"_s));
  btResultBottomSave->setPopupMode(QToolButton::MenuButtonPopup);
  auto* saveMenu = new QMenu(btResultBottomSave);
  saveMenu->addAction(Translate(u"Save AI Action"_s), this, &TAIAssistantQueryPanel::SaveQuery);
  saveMenu->addAction(Translate(u"Save AI Action As"_s), this, &TAIAssistantQueryPanel::SaveQueryAs);
  btResultBottomSave->setMenu(saveMenu);
  btResultBottomEdit = new QPushButton(Translate(u"Edit AI Action"_s), bottom);
  btResultBottomBack = new QPushButton(Translate(u"Back"_s), bottom);
  btResultBottomClose = new QPushButton(Translate(u"Close"_s), bottom);
  // setChecked doesn't emit clicked, so code that changes the toggle has to call UpdateLayout
  // itself.
  connect(btResultBottomCompare, &QToolButton::clicked, this, [this] {
    UpdateLayout();
    SetDefaultFocus();
  });
  connect(btResultBottomSave, &QToolButton::clicked, this, &TAIAssistantQueryPanel::SaveQuery);
  connect(btResultBottomEdit, &QPushButton::clicked, this, [this] { DoEdit(); });
  connect(btResultBottomBack, &QPushButton::clicked, this, [this] { GoBack(); });
  connect(btResultBottomClose, &QPushButton::clicked, this, [this] { CloseWithoutApply(); });
  FBar = new QHBoxLayout(bottom);
  FBar->setContentsMargins(m, h, m, m);
  FBar->setSpacing(g);
  for (QWidget* button : std::initializer_list<QWidget*>{btResultBottomCompare, btResultBottomSave, btResultBottomEdit})
    FBar->addWidget(button);
  FBar->addStretch();
  FBar->addWidget(btResultBottomBack);
  FBar->addWidget(btResultBottomClose);
  FPage = NewColumnLayout(plResult);
  FPage->addWidget(top);
  FPage->addWidget(bottom);
  plResult->hide();
}

void TAIAssistantQueryResultPanel::AddResultView(QWidget* view, int stretch)
{
  // The bar is the last item, so count() - 1 is the place just above it: with header and bar alone
  // the first view goes to index 1 and the next to 2, in the order of the calls.
  FPage->insertWidget(FPage->count() - 1, view, stretch);
}

void TAIAssistantQueryResultPanel::AddResultBarLeft(QWidget* control)
{
  // The counter keeps the controls in the order of the calls: Edit sits at index 2, so the first
  // control goes to 3 and the second to 4.
  FBar->insertWidget(FBar->indexOf(btResultBottomEdit) + 1 + FBarLeftAdded++, control);
}

void TAIAssistantQueryResultPanel::AddResultBarRight(QWidget* control)
{
  // Inserting at Close's own index pushes Close to the right, so a later control stands after an
  // earlier one, between Back and Close.
  FBar->insertWidget(FBar->indexOf(btResultBottomClose), control);
}

void TAIAssistantQueryResultPanel::ShowResultHeader(const QString& name, const QString& request)
{
  laResultTopTitle->setText(name.isEmpty() ? Translate(u"Untitled"_s) : name);
  laResultTopConfig->setText(QueryResultConfig() ? QueryResultConfig()->FName_Cache : QString());
  edResultTopRequest->setText(request);
  edResultTopRequest->setToolTip(request);
  edResultTopRequest->setVisible(!request.isEmpty());
}

void TAIAssistantQueryResultPanel::ShowResultBarButtons()
{
  btResultBottomSave->setVisible(GetCanSave());
  btResultBottomEdit->setVisible(GetCanEdit());
  btResultBottomBack->setVisible(GetCanGoBack());
}

void TAIAssistantQueryResultPanel::CloseWithoutApply()
{
  // Cleared before Close(), so that the flag is already down while the panel closes.
  FCloseWithApply = false;
  Close();
}

bool TAIAssistantQueryResultPanel::IsCompactState() const
{
  return State() == aqsError || State() == aqsLoading || (State() == aqsQuery && QueryPage());
}

void TAIAssistantQueryResultPanel::UpdateLayout()
{
  QWidget* query = QueryPage();
  plError->setVisible(State() == aqsError);
  plLoading->setVisible(State() == aqsLoading);
  if (query)
    query->setVisible(State() == aqsQuery);
  plResult->setVisible(State() == aqsResult);
  switch (State()) {
  case aqsError:
    ShowErrorLayout();
    // 600 is the width before scaling; the height is the page's own hint, read after
    // ShowErrorLayout has set the page up. A change of size brings resizeEvent, which fits the
    // pages to it.
    resize(ScaleValue(this, 600), plError->sizeHint().height());
    break;
  case aqsLoading:
    ShowLoadingLayout();
    resize(ScaleValue(this, 600), plLoading->sizeHint().height());
    break;
  case aqsQuery:
    LayoutQuery();
    break;
  case aqsResult:
    LayoutResult();
    break;
  case aqsUnknown:
    break;
  }
  update();
}

void TAIAssistantQueryResultPanel::ShowCompareImage()
{
  // The toggle is drawn in the theme's colours down and up alike, so its picture is the theme's.
  LoadImageFromResourceName(this, btResultBottomCompare, DarkResourceName(u"TB_COMPARE"_s, IsDarkTheme()), false, true);
}

void TAIAssistantQueryResultPanel::changeEvent(QEvent* event)
{
  TAIAssistantQueryPanel::changeEvent(event);
  // A palette change can arrive before CreateResultPage has made the button.
  if (event->type() == QEvent::PaletteChange && btResultBottomCompare)
    ShowCompareImage();
}

void TAIAssistantQueryResultPanel::resizeEvent(QResizeEvent* event)
{
  TAIAssistantQueryPanel::resizeEvent(event);
  // The pages share no layout: they lie on one another, each over the whole panel, and visibility
  // picks the one seen. QueryPage may be null, and so is plResult until CreateResultPage has run.
  for (QWidget* page : {static_cast<QWidget*>(plError), static_cast<QWidget*>(plLoading), QueryPage(), plResult})
    if (page)
      page->setGeometry(rect());
}

QSize TAIAssistantQueryResultPanel::GetDefaultSize()
{
  if (!IsCompactState())
    return TAIAssistantQueryPanel::GetDefaultSize();
  // The size comes out of the layout: UpdateLayout resizes the panel for error and loading and
  // leaves a query page's size to LayoutQuery, so size() is read only afterwards.
  UpdateLayout();
  return size();
}

// A sizing asks for the default size first, which lays the page out; the limits are the size
// it took.
QSize TAIAssistantQueryResultPanel::GetMaximumSize()
{
  return IsCompactState() ? size() : TAIAssistantQueryPanel::GetMaximumSize();
}

QSize TAIAssistantQueryResultPanel::GetMinimumSize()
{
  // GetMaximumSize gives the same size(), so a compact page has just one permitted size.
  return IsCompactState() ? size() : TAIAssistantQueryPanel::GetMinimumSize();
}
