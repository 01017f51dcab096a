/*
 * Builds a set of option pages and carries values between their controls and a TDeverirOptions.
 * The constructor has the caller's makePage create each page, and the setup methods fill it
 * through the Bind helpers. Each helper makes its control and appends a binding to FBindings: the
 * page, a function that loads the control from the options and one that reads it back. Load,
 * LoadPage, Read and HasPage just walk that list in the order it was built, and some bindings
 * depend on running after earlier ones. Read expects options that already hold the loaded values,
 * because several bindings fall back on them.
 */
#include "shell/OptionHiddenPages.h"

#include "core/ColorRoutines.h"
#include "core/CustomColorDialog.h"
#include "DateTimeFormat.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "grid/GridRules.h"
#include "theme/ThemePalette.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFontComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// The text itself is the lookup key for Translate, so changing a caption's wording here also
// changes which translation it finds.
QString PageText(const char* text) { return Translate(QString::fromUtf8(text)); }

// Drops the identifiers the core library keeps for code completion in every connection of the
// context, with the wait cursor over the button while it does, and says so.
void ClearCodeCompletionInfo(QWidget* button)
{
  button->setCursor(Qt::WaitCursor);
  if (CCDeverir)
    CCDeverir->clearAllIdentifiersCache(CCDeverir->getContext());
  button->unsetCursor();
  WShowMessage(PageText("Code completion info is cleared."), StockIconInformation);
}

// A whole number typed into a field, or nothing.
std::optional<int32_t> TypedNumber(const QString& text)
{
  bool ok = false;
  // Surrounding blanks are dropped, so " 12 " gives 12, while an empty field, "12a" or a number
  // too large for an int gives nothing. Zero and negative numbers pass, so a caller that needs a
  // positive number has to test for it.
  const int32_t value = text.trimmed().toInt(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

// A colour swatch: a click opens the colour dialog over the options dialog, and a confirmed
// choice becomes the swatch's colour. Nothing is stored before OK.
class TOptionColorPanel : public QFrame {
public:
  // The dialog serves for scaling and as the owner of the colour dialog. It is not handed to
  // QFrame as the parent; the row layout that receives the swatch gives it one.
  explicit TOptionColorPanel(QWidget* dialog) : FDialog(dialog)
  {
    setFrameShape(QFrame::Box);
    // The colour is painted as the widget's window background, which Qt fills for a child widget
    // only with this switch on.
    setAutoFillBackground(true);
    setFixedSize(ScaleValue(dialog, 40), ScaleValue(dialog, 20));
    setCursor(Qt::PointingHandCursor);
  }
  TColor Color() const { return FColor; }
  // FColor is the value that gets read back and the palette only displays it, so both have to
  // change together here.
  void SetColor(TColor color)
  {
    FColor = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Window, ColorRefToQColor(color));
    setPalette(colors);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    // The dialog writes into a separate variable, so FColor changes only through SetColor, after a
    // confirmed choice, and never without the palette.
    TColor chosen = FColor;
    if (event->button() == Qt::LeftButton && ChooseCustomColor(FDialog, FColor, chosen))
      SetColor(chosen);
  }

private:
  QWidget* FDialog;
  TColor FColor = 0;
};

// Puts the controls in one line behind their caption and returns a row that has no parent yet, so
// the caller must add it to a layout. The controls become children of the row, which is why
// callers can reach the whole row, caption included, through a field's parentWidget().
QWidget* OptionRow(const QWidget* dialog, const QString& caption, const QList<QWidget*>& controls)
{
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // Without a caption no label is made, so the controls start at the left edge instead of behind
  // an empty column.
  if (!caption.isEmpty()) {
    auto* label = new QLabel(caption);
    label->setMinimumWidth(ScaleValue(dialog, 150));
    layout->addWidget(label);
  }
  for (QWidget* control : controls)
    layout->addWidget(control);
  // The stretch takes up the spare width, which keeps the controls next to their caption.
  layout->addStretch();
  return row;
}

QLabel* PageTitle(QVBoxLayout* layout, const QString& caption)
{
  auto* label = new QLabel(caption);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  layout->addWidget(label);
  return label;
}

} // namespace

// Builds the pages in the order of the table. makePage is called once for each entry and is not
// kept afterwards; the object belongs to the dialog through QObject's parent.
TOptionHiddenPages::TOptionHiddenPages(const TPageMaker& makePage, QWidget* dialog) : QObject(dialog), FDialog(dialog)
{
  const struct {
    TOptionPage Page;
    const char* Title;
    void (TOptionHiddenPages::*Setup)(QVBoxLayout*);
  } pages[] = {
    {TOptionPage::Appearance, "Appearance", &TOptionHiddenPages::SetupAppearancePage},
    {TOptionPage::Tabs, "Tabs", &TOptionHiddenPages::SetupTabsPage},
    {TOptionPage::CodeInsight, "Code Insight", &TOptionHiddenPages::SetupCodeInsightPage},
    {TOptionPage::Editor, "Editor", &TOptionHiddenPages::SetupEditorPage},
    {TOptionPage::Records, "Records", &TOptionHiddenPages::SetupRecordsPage},
    {TOptionPage::Format, "Format", &TOptionHiddenPages::SetupDisplayFormatPage},
    {TOptionPage::AutoRecovery, "Auto Recovery", &TOptionHiddenPages::SetupAutoRecoveryPage},
    {TOptionPage::Model, "Model", nullptr},
  };
  for (const auto& page : pages) {
    // The Bind helpers copy FPage into their bindings, so it must be set before the page's setup
    // runs. Otherwise the controls would be loaded with the page before them.
    FPage = page.Page;
    QVBoxLayout* layout = makePage(page.Page, PageText(page.Title));
    // Model has no setup method: its page is created but gets no controls and no bindings.
    if (page.Setup)
      (this->*page.Setup)(layout);
  }
}

// Runs the bindings in the order they were added. That order matters: a Follow binding has to see
// its check box already loaded, and the last binding of the format page clears what loading the
// fields before it has displayed.
void TOptionHiddenPages::Load(const TDeverirOptions& options)
{
  for (const TBinding& binding : FBindings)
    binding.Load(options);
}

// Loads a single page and leaves what the user has entered on the others alone.
void TOptionHiddenPages::LoadPage(TOptionPage page, const TDeverirOptions& options)
{
  for (const TBinding& binding : FBindings)
    if (binding.Page == page)
      binding.Load(options);
}

// Overwrites the bound options with what the controls hold, so Load must have run first, or blank
// controls would be read back as values. Options must come in with the loaded values, since
// number, font, radio and list bindings leave or reuse them when the control gives nothing usable.
// Lists with no selection report their option in kept.
void TOptionHiddenPages::Read(TDeverirOptions& options, QSet<const void*>& kept) const
{
  for (const TBinding& binding : FBindings)
    binding.Read(options, kept);
}

// A page counts only if something on it is bound, so Model, which has a page but no controls,
// gives false.
bool TOptionHiddenPages::HasPage(TOptionPage page) const
{
  for (const TBinding& binding : FBindings)
    if (binding.Page == page)
      return true;
  return false;
}

// The two functions hold a plain pointer to the check box, which the page's layout hands to the
// page, so Load and Read may run only while the page exists. A check box made invisible is bound
// like any other and brings its option back as loaded.
QCheckBox* TOptionHiddenPages::BindCheck(QVBoxLayout* layout, const char* name, const QString& caption,
                                         bool TDeverirOptions::*option, bool visible)
{
  auto* check = new QCheckBox(caption);
  check->setObjectName(QLatin1String(name));
  check->setVisible(visible);
  layout->addWidget(check);
  FBindings.push_back({FPage, [check, option](const TDeverirOptions& o) { check->setChecked(o.*option); },
                       [check, option](TDeverirOptions& o, QSet<const void*>&) { o.*option = check->isChecked(); }});
  return check;
}

// The field takes free text, and read decides what that text means. It gets the text and the
// number the options hold at that moment, so each caller chooses between keeping the held number
// and falling back to a fixed one.
QLineEdit* TOptionHiddenPages::BindNumber(QVBoxLayout* layout, const char* name, const QString& caption,
                                          int32_t TDeverirOptions::*option,
                                          std::function<int32_t(const QString&, int32_t)> read)
{
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setMaximumWidth(ScaleValue(FDialog, 80));
  layout->addWidget(OptionRow(FDialog, caption, {edit}));
  FBindings.push_back(
    {FPage, [edit, option](const TDeverirOptions& o) { edit->setText(QString::number(o.*option)); },
     [edit, option, read](TDeverirOptions& o, QSet<const void*>&) { o.*option = read(edit->text(), o.*option); }});
  return edit;
}

// The text is stored just as typed, empty included. The hint is only a placeholder and never
// becomes the value.
QLineEdit* TOptionHiddenPages::BindText(QVBoxLayout* layout, const char* name, const QString& caption,
                                        QString TDeverirOptions::*option, const QString& hint)
{
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setPlaceholderText(hint);
  layout->addWidget(OptionRow(FDialog, caption, {edit}));
  FBindings.push_back({FPage, [edit, option](const TDeverirOptions& o) { edit->setText(o.*option); },
                       [edit, option](TDeverirOptions& o, QSet<const void*>&) { o.*option = edit->text(); }});
  return edit;
}

// Puts the light and the dark swatch of one colour side by side, each with its own binding. The
// dark one's object name gets the suffix "Dark", so plKeywordColor is joined by
// plKeywordColorDark.
void TOptionHiddenPages::BindColors(QVBoxLayout* layout, const char* name, const QString& caption,
                                    TColor TDeverirOptions::*light, TColor TDeverirOptions::*dark, bool visible)
{
  QList<QWidget*> panels;
  for (const auto& [option, suffix] : {std::pair{light, ""}, std::pair{dark, "Dark"}}) {
    // A null member pointer means the colour has no such variant, as with the data profiling
    // colours, which pass no dark one and get a single swatch.
    if (!option)
      continue;
    auto* panel = new TOptionColorPanel(FDialog);
    panel->setObjectName(QLatin1String(name) + QLatin1String(suffix));
    panels << panel;
    FBindings.push_back({FPage, [panel, option](const TDeverirOptions& o) { panel->SetColor(o.*option); },
                         [panel, option](TDeverirOptions& o, QSet<const void*>&) { o.*option = panel->Color(); }});
  }
  QWidget* row = OptionRow(FDialog, caption, panels);
  row->setVisible(visible);
  layout->addWidget(row);
}

// Each item carries its option value as an int, so the selection is found by value and the order
// of the items is free to change. A loaded value that no item carries gives index -1, which leaves
// the list with no selection.
template <class T>
QComboBox* TOptionHiddenPages::BindChoice(QVBoxLayout* layout, const char* name, const QString& caption,
                                          T TDeverirOptions::*option, const std::vector<std::pair<QString, int>>& items,
                                          bool visible)
{
  auto* list = new QComboBox;
  list->setObjectName(QLatin1String(name));
  for (const auto& [text, value] : items)
    list->addItem(text, value);
  QWidget* row = OptionRow(FDialog, caption, {list});
  row->setVisible(visible);
  layout->addWidget(row);
  // The option is identified by its address in the global DeverirOptions, not in the copy passed
  // to Read, so the key stays the same whichever copy is read into.
  const void* address = &(DeverirOptions.*option);
  FBindings.push_back(
    {FPage, [list, option](const TDeverirOptions& o) { list->setCurrentIndex(list->findData(int(o.*option))); },
     [list, option, address](TDeverirOptions& o, QSet<const void*>& kept) {
       // With nothing selected there is no value to store, and currentData() would convert to 0.
       // The option is therefore left as it is and its address reported to the caller.
       if (list->currentIndex() < 0)
         kept.insert(address);
       else
         o.*option = T(list->currentData().toInt());
     }});
  return list;
}

// The button's position is the stored value, so names and captions must stay in the same order and
// of the same length. Inserting a choice in the middle would change the meaning of values already
// saved.
void TOptionHiddenPages::BindRadios(QVBoxLayout* layout, int32_t TDeverirOptions::*option,
                                    const std::vector<const char*>& names, const QStringList& captions)
{
  // The button group keeps sets of radio buttons apart. The Tabs page has two sets under one
  // parent, and without groups Qt would allow only one checked button across both.
  auto* group = new QButtonGroup(this);
  for (size_t index = 0; index < names.size(); ++index) {
    auto* radio = new QRadioButton(captions[qsizetype(index)]);
    radio->setObjectName(QLatin1String(names[index]));
    group->addButton(radio, int(index));
    layout->addWidget(radio);
  }
  // None checked keeps the option's value.
  FBindings.push_back({FPage,
                       [group, option](const TDeverirOptions& o) {
                         // A value outside the list has no button, so button() returns null and
                         // nothing gets checked for it.
                         if (QAbstractButton* radio = group->button(o.*option))
                           radio->setChecked(true);
                       },
                       [group, option](TDeverirOptions& o, QSet<const void*>&) {
                         if (group->checkedId() >= 0)
                           o.*option = group->checkedId();
                       }});
}

// The given name goes into both object names: "Code" makes cbCodeFontName and cbCodeFontSize. Only
// family and size are written back, so the font's other attributes stay as they were in the
// options.
void TOptionHiddenPages::BindFont(QVBoxLayout* layout, const char* name, const QString& caption,
                                  QFont TDeverirOptions::*option)
{
  auto* family = new QFontComboBox;
  family->setObjectName(QStringLiteral("cb%1FontName").arg(QLatin1String(name)));
  auto* size = new QComboBox;
  size->setObjectName(QStringLiteral("cb%1FontSize").arg(QLatin1String(name)));
  // Being editable lets the list show and accept sizes that are not among its items, such as 13.
  size->setEditable(true);
  for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    size->addItem(QString::number(points));
  layout->addWidget(OptionRow(FDialog, caption, {family, size}));
  FBindings.push_back({FPage,
                       [family, size, option](const TDeverirOptions& o) {
                         family->setEditText((o.*option).family());
                         size->setEditText(QString::number((o.*option).pointSize()));
                       },
                       [family, size, option](TDeverirOptions& o, QSet<const void*>&) {
                         (o.*option).setFamily(family->currentText());
                         // Text that is no positive number leaves the font's size alone. That also
                         // covers a font set in pixels: its pointSize() is -1, the field shows
                         // "-1", and reading it back does not touch the size.
                         const std::optional<int32_t> points = TypedNumber(size->currentText());
                         if (points && *points > 0)
                           (o.*option).setPointSize(*points);
                       }});
}

// Enables the followers while the check box is checked. Call it after the check box has been
// bound, because bindings load in order and this one must see the new state.
void TOptionHiddenPages::Follow(QCheckBox* check, const QList<QWidget*>& followers)
{
  const auto follow = [check, followers] {
    for (QWidget* follower : followers)
      follower->setEnabled(check->isChecked());
  };
  // The signal covers the user's clicks. Loading needs the binding below as well, since toggled is
  // not emitted when the loaded state equals the one the box already has, as with an unchecked box
  // loaded with false.
  connect(check, &QCheckBox::toggled, this, follow);
  FBindings.push_back(
    {FPage, [follow](const TDeverirOptions&) { follow(); }, [](TDeverirOptions&, QSet<const void*>&) {}});
}

void TOptionHiddenPages::SetupAppearancePage(QVBoxLayout* layout)
{
  using O = TDeverirOptions;
  PageTitle(layout, PageText("Appearance"));
  // This program shows neither the toolbar captions' switch nor the pending records' colours.
  BindCheck(layout, "ckShowToolbarCaption", PageText("Show toolbar caption") + QStringLiteral(" *"),
            &O::ShowToolbarCaption, false);
  BindColors(layout, "plPendingColor", PageText("Pending Records Color") + QLatin1Char(':'), &O::GridEditColor,
             &O::GridEditColorDark, false);
}

void TOptionHiddenPages::SetupTabsPage(QVBoxLayout* layout)
{
  PageTitle(layout, PageText("Open new tab in"));
  // The stored numbers follow this order: 0 is the main window, 1 a new window, 2 the last tab
  // window except the main window and 3 the last tab window.
  BindRadios(layout, &TDeverirOptions::DockingStyle2,
             {"rbDockingStyleMain", "rbDockingStyleNew", "rbDockingStyleTab", "rbDockingStyleTabIncludeMain"},
             {PageText("Main Window"), PageText("New Window"), PageText("Last Tab Window (Except Main Window)"),
              PageText("Last Tab Window")});
  PageTitle(layout, PageText("On Startup") + QLatin1Char('*'));
  BindRadios(layout, &TDeverirOptions::StartupOption,
             {"rbOnStartupMainWindowOnly", "rbOnStartupContinueWhereYouLeftOff", "rbOnStartupOpenSpecificTabs"},
             {PageText("Open Objects tab only"), PageText("Continue where you left off"),
              PageText("Open a specific tab or set of tabs")});
  auto* setTabs = new QPushButton(PageText("Set Tabs") + QStringLiteral("..."));
  setTabs->setObjectName(QStringLiteral("btSetTabs"));
  layout->addWidget(setTabs, 0, Qt::AlignLeft);
}

void TOptionHiddenPages::SetupCodeInsightPage(QVBoxLayout* layout)
{
  using O = TDeverirOptions;
  PageTitle(layout, PageText("Code Completion"));
  QCheckBox* completion =
    BindCheck(layout, "ckUseCodeCompletion", PageText("Use code completion"), &O::UseCodeCompletion);
  auto* clear = new QPushButton(PageText("Clear Code Completion Info"));
  clear->setObjectName(QStringLiteral("btClearCodeCompletionInfo"));
  QObject::connect(clear, &QPushButton::clicked, clear, [clear] { ClearCodeCompletionInfo(clear); });
  auto* completionRow = new QHBoxLayout;
  // BindCheck has already put the check box into the page's column. It is taken out there before
  // it joins the row with the button, since a widget belongs to one layout at a time; its binding
  // is not affected.
  layout->removeWidget(completion);
  completionRow->addWidget(completion);
  completionRow->addWidget(clear);
  completionRow->addStretch();
  layout->addLayout(completionRow);
  QCheckBox* autoUpdate = BindCheck(layout, "ckAutoUpdateCodeCompletionInfo",
                                    PageText("Auto update code completion info"), &O::AutoUpdateCodeCompletionInfo);
  QCheckBox* systemObjects = BindCheck(layout, "ckIdCacheFetchSystemObjects",
                                       PageText("Include system objects when updating code completion info"),
                                       &O::IdCacheFetchSystemObjects, false);
  // This check box stands for a style rather than a bool, so it is bound by hand: it loads as
  // checked only for codeCompleteStyleEnter, and unchecked it reads back as
  // codeCompleteStyleSelect.
  auto* autoSelect = new QCheckBox(PageText("Auto select first suggestion"));
  autoSelect->setObjectName(QStringLiteral("ckAutoSelectFirstSuggestion"));
  layout->addWidget(autoSelect);
  FBindings.push_back({FPage,
                       [autoSelect](const TDeverirOptions& o) {
                         autoSelect->setChecked(o.CodeCompletionStyle == codeCompleteStyleEnter);
                       },
                       [autoSelect](TDeverirOptions& o, QSet<const void*>&) {
                         o.CodeCompletionStyle =
                           autoSelect->isChecked() ? codeCompleteStyleEnter : codeCompleteStyleSelect;
                       }});
  QCheckBox* hover = BindCheck(layout, "ckShowHoverInfo", PageText("Show details when hovering over SQL elements"),
                               &O::CodeInsightShowPanel);
  // A delay that is not a number keeps the one held: with 500 loaded, "abc" reads back as 500.
  QLineEdit* delay = BindNumber(layout, "edHoverInfoDelay", PageText("Hover Delay") + QStringLiteral(" (ms):"),
                                &O::CodeInsightPanelDelay,
                                [](const QString& text, int32_t held) { return TypedNumber(text).value_or(held); });
  BindCheck(layout, "ckCodeInsightResolveLocally", PageText("Ctrl-click resolve identifier references locally first"),
            &O::CodeInsightResolveLocally, false);
  const QString design = PageText("Design");
  const QString open = PageText("Open");
  const QString reveal = PageText("Reveal in Navigation Pane");
  // This program hides the ctrl-click actions; they keep their values.
  auto* defaultAction = new QLabel(PageText("Ctrl-click Default Action") + QLatin1Char(':'));
  defaultAction->setObjectName(QStringLiteral("laCodeInsightDefaultAction"));
  defaultAction->setVisible(false);
  layout->addWidget(defaultAction);
  BindChoice(layout, "cbCodeInsightDASchema", PageText("Schema"), &O::CodeInsightSchemaAction,
             {{PageText("Edit"), ciDesign}, {reveal, ciReveal}}, false);
  BindChoice(layout, "cbCodeInsightDATable", PageText("Table") + QStringLiteral(" / ") + PageText("View"),
             &O::CodeInsightTableAction, {{design, ciDesign}, {open, ciView}, {reveal, ciReveal}}, false);
  BindChoice(layout, "cbCodeInsightDAField", PageText("Field"), &O::CodeInsightFieldAction,
             {{design, ciDesign}, {open, ciView}, {reveal, ciReveal}, {PageText("Jump to Parent"), ciJump}}, false);
  // The clear button is not among the followers, so the stored identifiers can be dropped while
  // completion is switched off.
  Follow(completion, {autoUpdate, systemObjects, autoSelect});
  // Following the row instead of the field greys the caption along with it.
  Follow(hover, {delay->parentWidget()});
}

void TOptionHiddenPages::SetupEditorPage(QVBoxLayout* layout)
{
  using O = TDeverirOptions;
  PageTitle(layout, PageText("General"));
  BindCheck(layout, "ckEditorShowLineNumber", PageText("Show line number"), &O::EditorShowLineNumber);
  BindCheck(layout, "ckEditorUseCodeFolding", PageText("Use code folding"), &O::EditorUseCodeFolding);
  BindCheck(layout, "ckEditorUseBraceHighlighting", PageText("Use brace highlighting"), &O::EditorUseBraceHighlighting);
  QCheckBox* highlighting =
    BindCheck(layout, "ckUseSyntaxHighlighting", PageText("Use syntax highlighting"), &O::UseSyntaxHighlighting);
  // Text that is no number becomes 10 here, not the value held before. The tab width below does
  // the same with 2.
  QLineEdit* size = BindNumber(
    layout, "edSyntaxHighlightingSize", PageText("Disable if file size is larger than") + QStringLiteral(" (MB):"),
    &O::SyntaxHighlightingSize, [](const QString& text, int32_t) { return TypedNumber(text).value_or(10); });
  BindCheck(layout, "ckUseWordWrap", PageText("Use word wrap"), &O::EditorUseWordWrap);
  BindNumber(layout, "edEditorTabStops", PageText("Tab Width") + QLatin1Char(':'), &O::EditorTabStops,
             [](const QString& text, int32_t) { return TypedNumber(text).value_or(2); });
  BindCheck(layout, "ckEditorInsertSpaces", PageText("Insert spaces when pressing Tab"), &O::EditorInsertSpaces);
  PageTitle(layout, PageText("Font and Colors"));
  BindFont(layout, "Code", PageText("Editor Font") + QLatin1Char(':'), &O::EditorFont);
  const struct {
    const char* Name;
    const char* Caption;
    TColor O::*Light;
    TColor O::*Dark;
  } colors[] = {
    {"plCommonColor", "Common", &O::EditorCommonColor, &O::EditorCommonColorDark},
    {"plKeywordColor", "Keyword", &O::EditorKeywordsColor, &O::EditorKeywordsColorDark},
    {"plStringColor", "String", &O::EditorStringsColor, &O::EditorStringsColorDark},
    {"plNumberColor", "Number", &O::EditorNumbersColor, &O::EditorNumbersColorDark},
    {"plCommentColor", "Comment", &O::EditorCommentsColor, &O::EditorCommentsColorDark},
    {"plBackgroundColor", "Background", &O::EditorBackgroundColor, &O::EditorBackgroundColorDark},
  };
  for (const auto& color : colors)
    BindColors(layout, color.Name, PageText(color.Caption) + QLatin1Char(':'), color.Light, color.Dark);
  Follow(highlighting, {size->parentWidget()});
}

void TOptionHiddenPages::SetupRecordsPage(QVBoxLayout* layout)
{
  using O = TDeverirOptions;
  PageTitle(layout, PageText("Records"));
  QCheckBox* limit = BindCheck(layout, "ckLimitRecord", PageText("Limit records") + QLatin1Char(':'), &O::LimitRecord);
  QLineEdit* rows =
    BindNumber(layout, "edNoOfRows", PageText("records per page"), &O::NoOfRows, [](const QString& text, int32_t) {
      // Zero and negative counts are refused as well as text that is no number: "250" gives 250,
      // while "0", "-5" and "abc" all give 1000.
      const std::optional<int32_t> typed = TypedNumber(text);
      return typed && *typed > 0 ? *typed : 1000;
    });
  BindCheck(layout, "ckAutoBeginTransaction", PageText("Auto begin transaction"), &O::AutoBeginTransaction);
  BindCheck(layout, "ckAutoApplyChanges", PageText("Auto-apply single-record changes"), &O::AutoApplyChanges);
  PageTitle(layout, PageText("Grid"));
  BindFont(layout, "Data", PageText("Font") + QLatin1Char(':'), &O::GridFont);
  BindChoice(layout, "cbRowShading", PageText("Row Shading") + QLatin1Char(':'), &O::RowShading,
             {{PageText("None"), grsNone},
              {PageText("Alternate Rows"), grsAltRows},
              {PageText("Every Third Row"), grsEveryThirdRow}});
  std::vector<std::pair<QString, int>> zooms;
  for (double level : GridZoomSteps) {
    // The small addend guards against binary rounding before the floor. A level of 1.15, for
    // example, times 100 comes out just below 115 and would be cut to 114 without it.
    const int percent = int(std::floor(level * 100 + 1e-9));
    zooms.emplace_back(QStringLiteral("%1%").arg(percent), percent);
  }
  // The option holds a percentage. One that matches none of the steps leaves the list unselected
  // and is kept on reading.
  BindChoice(layout, "cbGridZoom", PageText("Zoom") + QLatin1Char(':'), &O::GridZoom, zooms);
  PageTitle(layout, PageText("Data Profiling"));
  BindColors(layout, "plBarColor", PageText("Bar") + QLatin1Char(':'), &O::DataProfilingBarColor, nullptr);
  BindColors(layout, "plSpotlightColor", PageText("Spotlight") + QLatin1Char(':'), &O::DataProfilingSpotlightColor,
             nullptr);
  BindColors(layout, "plDataQualityBarColor",
             PageText("Not null") + QStringLiteral(" / ") + PageText("Valid") + QLatin1Char(':'),
             &O::DataProfilingDataQualityBarColor, nullptr);
  Follow(limit, {rows});
}

void TOptionHiddenPages::SetupDisplayFormatPage(QVBoxLayout* layout)
{
  using O = TDeverirOptions;
  PageTitle(layout, PageText("Display Format"));
  const struct {
    const char* Name;
    const char* Caption;
    QString O::*Option;
    QString Hint;
  } formats[] = {
    {"edDateFormat", "Date", &O::DateFormat, QStringLiteral("YYYY-MM-DD")},
    {"edTimeFormat", "Time", &O::TimeFormat, QStringLiteral("hh:nn:ss")},
    {"edDateTimeFormat", "DateTime", &O::DateTimeFormat, QStringLiteral("YYYY-MM-DD hh:nn:ss")},
  };
  for (const auto& format : formats) {
    QLineEdit* edit =
      BindText(layout, format.Name, PageText(format.Caption) + QLatin1Char(':'), format.Option, format.Hint);
    // This fires for changes made by the program too, so loading the page also fills the two
    // example labels. They are created below, which is early enough because nothing is loaded
    // until the setup is done.
    connect(edit, &QLineEdit::textChanged, this, [this, edit, hint = format.Hint] { ShowFormatExample(edit, hint); });
    edit->installEventFilter(this);
    FFormatHints.insert(edit, format.Hint);
  }
  laExample = new QLabel;
  laExample->setObjectName(QStringLiteral("laExample"));
  laOutput = new QLabel;
  laOutput->setObjectName(QStringLiteral("laOutput"));
  layout->addWidget(OptionRow(FDialog, PageText("Example") + QLatin1Char(':'), {laExample}));
  layout->addWidget(OptionRow(FDialog, PageText("Output") + QLatin1Char(':'), {laOutput}));
  BindCheck(layout, "ckShowThousandsSeparator", PageText("Show Thousands Separator"), &O::ShowThousandsSeparator);
  BindCheck(layout, "ckUseLocaleNumberFormat", PageText("Use system locale decimal & thousands separator"),
            &O::UseLocaleNumberFormat);
  QLineEdit* offset =
    BindText(layout, "edDateTimeTimeZoneOffset", PageText("MongoDB Time Zone Offset") + QStringLiteral(": *"),
             &O::DateTimeTimeZoneOffset, QStringLiteral("+00:00"));
  offset->installEventFilter(this);
  // The empty hint marks a field that has no example: entering it shows nothing, while leaving it
  // still empties the labels.
  FFormatHints.insert(offset, QString());
  // The examples show only while a format is being edited.
  FBindings.push_back({FPage,
                       [this](const TDeverirOptions&) {
                         // Loading the format fields has just set off their textChanged and filled
                         // both labels. This binding comes after theirs, so it has the last word;
                         // placed before them, it would leave an example on a page nobody is
                         // editing.
                         laExample->clear();
                         laOutput->clear();
                       },
                       [](TDeverirOptions&, QSet<const void*>&) {}});
}

// Entering a date or time format shows its example at once; leaving any format empties it.
bool TOptionHiddenPages::eventFilter(QObject* watched, QEvent* event)
{
  // An object that is not a line edit casts to null, which is not in the map, so it passes
  // straight through. The filter only observes: the base class returns false and the field still
  // receives its focus event.
  const auto format = FFormatHints.constFind(qobject_cast<QLineEdit*>(watched));
  if (format != FFormatHints.constEnd()) {
    if (event->type() == QEvent::FocusIn && !format.value().isEmpty())
      ShowFormatExample(format.key(), format.value());
    else if (event->type() == QEvent::FocusOut) {
      // When focus moves from one format to another, Qt delivers the FocusOut first, so the labels
      // are emptied and then filled for the field just entered.
      laExample->clear();
      laOutput->clear();
    }
  }
  return QObject::eventFilter(watched, event);
}

// The example renders today with the format's hint, the output with the format as typed (the
// hint's rendering when nothing is typed).
void TOptionHiddenPages::ShowFormatExample(QLineEdit* edit, const QString& hint)
{
  // The clock is read once for both labels, so example and output cannot fall on different
  // seconds.
  const TDateTime now = NowDateTime();
  const QString example = FormatDateTime(hint, now);
  laExample->setText(example);
  laOutput->setText(edit->text().isEmpty() ? example : FormatDateTime(edit->text(), now));
}

void TOptionHiddenPages::SetupAutoRecoveryPage(QVBoxLayout* layout)
{
  using O = TDeverirOptions;
  PageTitle(layout, PageText("Auto Recovery"));
  const QString interval =
    PageText("Auto Save Interval") + QStringLiteral(" (") + PageText("seconds") + QStringLiteral("):");
  const struct {
    const char* Check;
    const char* Caption;
    bool O::*Switch;
    const char* Edit;
    int32_t O::*Interval;
  } groups[] = {
    {"ckUseAutoSaveQuery", "Query", &O::AutoSave, "edAutoSaveQueryInterval", &O::AutoSaveInterval},
    {"ckUseAutoSaveModel", "Model", &O::AutoSaveModel, "edAutoSaveModelInterval", &O::AutoSaveModelInterval},
    {"ckUseAutoSaveCharts", "BI", &O::AutoSaveCharts, "edAutoSaveChartsInterval", &O::AutoSaveChartsInterval},
  };
  // This program hides all three groups; they keep their values.
  for (const auto& group : groups) {
    QCheckBox* check = BindCheck(layout, group.Check, PageText(group.Caption), group.Switch, false);
    // The interval falls back on the held number, so a loaded 30 is shown as "30" and comes back
    // as 30, and unreadable text would leave it at 30 too.
    QLineEdit* edit = BindNumber(layout, group.Edit, interval, group.Interval,
                                 [](const QString& text, int32_t held) { return TypedNumber(text).value_or(held); });
    // BindNumber has no switch for visibility, so the row is hidden through the field's parent,
    // which takes the caption with it.
    edit->parentWidget()->setVisible(false);
    Follow(check, {edit->parentWidget()});
  }
}
