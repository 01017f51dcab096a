/*
 * Builds the options dialog in code and carries option values from a working copy into widgets and
 * back. The constructor takes the copy FEdits, creates the frame, then the pages, fills the fields
 * and selects the General page. Choosing a node in the category tree shows its page and sets
 * FCurrentPage, which the defaults button uses to refill that page alone. Editing changes only
 * widgets; OK reads them over a fresh copy of FEdits, writes the result to the settings and, once
 * that has worked, applies it to the running program. Pages without a tree node are loaded and
 * read too. A running connectivity test locks the dialog until it ends.
 */
#include "shell/OptionForm.h"

#include "forms/FormPlacement.h"

#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/OracleClientLocator.h"
#include "core/ShellRegistration.h"
#include "core/StoredSecrets.h"
#include "core/UtilityRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/ShownPageStack.h"
#include "forms/WDialogs.h"
#include "icons/ImageControl.h"
#include "platform/DeverirRegistry.h"
#include "shell/ConnectivityDiagnosis.h"
#include "shell/OptionAIAssistantPage.h"
#include "shell/OptionHiddenPages.h"
#include "shell/UsageDataForm.h"
#include "shell/UsageDataTermsForm.h"
#include "theme/FolderPicker.h"
#include "forms/PasswordEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

QString OptionText(const char* text) { return Translate(QString::fromUtf8(text)); }

// A number typed into a field: nothing when the text is not a whole number.
std::optional<int32_t> FieldNumber(const QLineEdit* edit)
{
  // toInt clears ok for blank text, stray characters and values outside int, so " 42 " gives 42
  // while "", "4x" and "3000000000" give nothing. Callers decide what nothing means, mostly
  // through value_or(0).
  bool ok = false;
  const int32_t value = edit->text().trimmed().toInt(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

// The theme the dialog offers: the stored choice when the product key holds one (nothing when
// it names no theme), else the running theme.
std::optional<TDeverirTheme> StoredThemeChoice()
{
  TDeverirRegistry reg;
  // A key that cannot be opened and a value that is absent both end as nullopt here, and both lead
  // to the running theme below.
  const std::optional<QString> stored =
    reg.OpenKeyReadOnly(ProductKey) ? reg.ReadString(QStringLiteral("DeverirTheme")) : std::nullopt;
  if (!stored)
    return AppTheme();
  if (*stored == QLatin1String("themeWindows"))
    return themeWindows;
  if (*stored == QLatin1String("themeDark"))
    return themeDark;
  // Reached only when a name is stored but matches neither theme. The constructor then leaves both
  // theme radios unchecked.
  return std::nullopt;
}

// The file a path field's "..." button picks: the dialog opens in the folder of the field's path with
// that path as the file name (an empty field gives neither); the file need not exist yet.
std::optional<QString> PickFile(QWidget* owner, const QString& current, const QString& filter)
{
  QFileDialog dialog(owner, QString(), QString(), filter);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!current.isEmpty()) {
    // absolutePath drops the file name: for "/usr/bin/sqlplus" the dialog opens in /usr/bin, and
    // the next line proposes the file itself.
    dialog.setDirectory(QFileInfo(current).absolutePath());
    dialog.selectFile(current);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().first();
}

// Success is told only when every entry is in place.
void ReportOptionsRegistration(bool registered)
{
  if (registered)
    WShowMessage(OptionText("Registered Successfully"), StockIconInformation);
  else
    WShowError(OptionText("The registration failed: the desktop's entries could not be written."));
}

} // namespace

// FEdits is the snapshot that every load starts from and that ReadPages copies on OK; no method
// here changes it after construction. The order in the body matters: the frame makes the tree and
// buttons the pages use, and the load methods need the widgets the setup methods create.
TOptionForm::TOptionForm(QWidget* owner)
  : TBaseForm(owner), FEdits(CurrentOptionEdits()), FPages(new TShownPageStack)
{
  // Stored choices the dialog cannot show stay stored as they are; a theme is always chosen.
  FEdits.KeptStored = OptionsWithUnmatchedStoredValues();
  // ReadPages reads a theme from the radios every time, so the stored one must not be marked as
  // kept, or the user's choice would be held back from storage.
  FEdits.KeptStored.remove(&DeverirOptions.DeverirTheme);
  setObjectName(QStringLiteral("OptionForm"));
  SetFitsScreenOnShow(true);
  // Goes first because AddPage hangs nodes on vtCategory, the AI page is handed btOK, and a
  // connectivity test enables and disables the foot buttons.
  SetupFrame();
  SetupGeneralPage();
  SetupFileLocationsPage();
  SetupConnectivityPage();
  SetupEnvironmentPage();
  SetupLoggingPage();
  SetupAdvancedPage();
  // The pages this program keeps out of the tree: built and loaded all the same, for OK reads them.
  FHiddenPages = new TOptionHiddenPages(
    [this](TOptionPage page, const QString& title) {
      // No node is made, so the page exists in FPageWidgets but not in FPageNodes. The builder
      // gets a layout of its own placed above the page's stretch, and can append rows to it
      // without having to count around the stretch.
      AddPage(page, title, false);
      auto* rows = new QVBoxLayout;
      PageLayout(page)->insertLayout(0, rows);
      return rows;
    },
    this);
  FHiddenPages->Load(FEdits.Options);
  AddPage(TOptionPage::AI, OptionText("AI"), false);
  // The callback goes through SetNode, which looks the page up in FPageNodes. AI is added without
  // a node, so as things stand the call leaves the current page as it is.
  FAIPage = new TOptionAIAssistantPage(PageLayout(TOptionPage::AI), this, btOK, [this] { SetNode(TOptionPage::AI); });
  FAIPage->Load(FEdits.AI);
  const std::optional<TDeverirTheme> theme = StoredThemeChoice();
  LoadGeneralPage(FEdits.Options, theme.value_or(themeWindows));
  // The stored option says "one instance" and the box says "multiple", so the value is inverted
  // here, in RestorePageDefaults and in ReadPages. All three must keep the same sense.
  ckUseMultipleDeverirInstances->setChecked(!FEdits.Options.OneDeverirInstance);
  if (!theme) {
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group. Turning
    // exclusivity off for a moment lets the radio that LoadGeneralPage has just checked be
    // cleared, so that neither theme looks chosen.
    rbWindowsTheme->setAutoExclusive(false);
    rbWindowsTheme->setChecked(false);
    rbWindowsTheme->setAutoExclusive(true);
  }
  LoadFileLocations(FEdits.Folders, FEdits.Options.ExportWizardPath);
  LoadConnectivity(FEdits.Options);
  LoadLogging(FEdits.Options);
  // Selecting the node fires currentItemChanged, which runs CategoryChanged and ShowPage. That
  // sets FCurrentPage and the foot of the page for the first time, so it has to follow the
  // creation of the pages.
  vtCategory->setCurrentItem(FPageNodes.at(TOptionPage::General));
  FitHeightToLayoutOnLowScreen(this);
}

// Creates what surrounds the pages: the category tree, the scrolling page stack with its foot, and
// the OK and Cancel row. Widgets are made without a parent and become children of the dialog when
// their layouts are joined to the one installed on it at the end.
void TOptionForm::SetupFrame()
{
  setWindowTitle(OptionText("Options"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(GetScaledValue(880), GetScaledValue(600));

  vtCategory = new QTreeWidget;
  vtCategory->setObjectName(QStringLiteral("vtCategory"));
  vtCategory->setHeaderHidden(true);
  vtCategory->setRootIsDecorated(false);
  vtCategory->setFixedWidth(GetScaledValue(169));
  connect(vtCategory, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { CategoryChanged(item); });

  // The placeholder is filled in after translation, so a translated sentence can put the name
  // wherever its grammar needs it. The leading asterisk matches the one on captions of options
  // that need a restart.
  laChangesAfterRestart =
    new QLabel(QStringLiteral("* ") + OptionText("Changes will take effect after %s restarts")
                                        .replace(QStringLiteral("%s"), QStringLiteral("Deverir Dravent")));
  laChangesAfterRestart->setObjectName(QStringLiteral("laChangesAfterRestart"));
  btDefault = new QPushButton(OptionText("Restore Defaults"));
  btDefault->setObjectName(QStringLiteral("btDefault"));
  btDefault->setMinimumWidth(GetScaledValue(157));
  // FCurrentPage is read at the click, not at the connect, so one button serves whichever page is
  // showing.
  connect(btDefault, &QPushButton::clicked, this, [this] { RestorePageDefaults(FCurrentPage); });
  auto* pageFoot = new QHBoxLayout;
  pageFoot->addWidget(laChangesAfterRestart);
  pageFoot->addStretch();
  pageFoot->addWidget(btDefault);
  // A page taller than a small screen leaves scrolls instead of pushing the buttons off it.
  auto* pageScroll = new QScrollArea;
  pageScroll->setObjectName(QStringLiteral("sbPages"));
  pageScroll->setFrameShape(QFrame::NoFrame);
  // Lets the page stack grow to the width and height of the scroll area; without it the stack
  // would stay at its own size in a corner of a larger dialog.
  pageScroll->setWidgetResizable(true);
  pageScroll->setWidget(FPages);
  auto* right = new QVBoxLayout;
  right->addWidget(pageScroll, 1);
  right->addLayout(pageFoot);
  auto* body = new QHBoxLayout;
  body->addWidget(vtCategory);
  body->addLayout(right, 1);

  btOK = new QPushButton(OptionText("OK"));
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(OptionText("Cancel"));
  btCancel->setObjectName(QStringLiteral("btCancel"));
  for (QPushButton* button : {btOK, btCancel})
    button->setMinimumSize(GetScaledValue(75), GetScaledValue(25));
  connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  // reject is virtual, so this connection reaches TOptionForm::reject and its check for a running
  // test, although it names QDialog's slot.
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(line);
  layout->addLayout(buttons);
}

// Registers a page in FPageWidgets and, when inTree is set, in FPageNodes. Being in FPageNodes is
// what makes a page reachable: CategoryChanged, SetNode and the AI check in btOKClick all look
// there. Call it before any AddTitle, AddCheck or AddEditRow for the same page.
QWidget* TOptionForm::AddPage(TOptionPage page, const QString& title, bool inTree)
{
  auto* widget = new QWidget;
  widget->setToolTip(title);
  auto* layout = new QVBoxLayout(widget);
  layout->setSpacing(GetScaledValue(8));
  // This stretch must stay the last item of the layout. The row helpers insert at count() - 1,
  // which counts on it being there.
  layout->addStretch();
  FPages->addWidget(widget);
  FPageWidgets[page] = widget;
  if (inTree) {
    auto* node = new QTreeWidgetItem(vtCategory, {title});
    FPageNodes[page] = node;
  }
  return widget;
}

// Rows go above the stretch that keeps them at the top.
QVBoxLayout* TOptionForm::PageLayout(TOptionPage page) const
{
  // The cast holds because AddPage gives each page a QVBoxLayout. A page that was not added makes
  // at() throw instead of returning null.
  return static_cast<QVBoxLayout*>(FPageWidgets.at(page)->layout());
}

QLabel* TOptionForm::AddTitle(TOptionPage page, const QString& caption)
{
  auto* label = new QLabel(caption);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QVBoxLayout* layout = PageLayout(page);
  // Inserts just before the closing stretch. On a new page count() is 1, so the title goes to
  // index 0; the next row finds a count of 2 and goes to index 1, which keeps rows in the order
  // they were added.
  layout->insertWidget(layout->count() - 1, label);
  return label;
}

// A check made with visible false is still a full control: it is loaded, read back on OK and keeps
// its value. The explicit hide also outlasts the showing of its page.
QCheckBox* TOptionForm::AddCheck(TOptionPage page, const QString& name, const QString& caption, bool visible)
{
  auto* check = new QCheckBox(caption);
  check->setObjectName(name);
  check->setVisible(visible);
  QVBoxLayout* layout = PageLayout(page);
  layout->insertWidget(layout->count() - 1, check);
  return check;
}

// The edit, its caption and the optional widget after it sit in a row widget of their own, and the
// edit is returned. Callers therefore reach the whole row as edit->parentWidget(), to hide, show
// or disable it in one step; putting anything between the edit and the row would break them.
QLineEdit* TOptionForm::AddEditRow(TOptionPage page, const QString& name, const QString& caption, QWidget* after)
{
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  // An empty caption makes no label at all, so the edit starts at the left edge of the row. The
  // log limits use this, as their check boxes already name them.
  if (!caption.isEmpty()) {
    auto* label = new QLabel(caption);
    label->setMinimumWidth(GetScaledValue(150));
    label->setBuddy(edit);
    rowLayout->addWidget(label);
  }
  rowLayout->addWidget(edit, 1);
  if (after)
    rowLayout->addWidget(after);
  QVBoxLayout* layout = PageLayout(page);
  layout->insertWidget(layout->count() - 1, row);
  return edit;
}

// A path field with its "..." button; double-clicking the field does what the button does.
QLineEdit* TOptionForm::AddPathRow(TOptionPage page, const QString& name, const QString& caption, bool folder,
                                   const QString& filter)
{
  auto* button = new QToolButton;
  button->setText(QStringLiteral("..."));
  // Swaps the two-letter prefix: "edRootSavePath" gives the button the name "btRootSavePath".
  // Names passed in need a prefix of exactly two characters.
  button->setObjectName(QStringLiteral("bt") + name.mid(2));
  QLineEdit* edit = AddEditRow(page, name, caption, button);
  connect(button, &QToolButton::clicked, this, [this, edit, folder, filter] {
    const QString current = edit->text();
    if (folder) {
      QStringList chosen;
      // An empty field starts the picker on the desktop. Cancelling, or choosing nothing, leaves
      // the field's text untouched.
      const QString start = current.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : current;
      if (PickFolders(start, chosen, 0, QString(), QString(), QString(), this) && !chosen.isEmpty())
        edit->setText(chosen.first());
      return;
    }
    if (const std::optional<QString> file = PickFile(this, current, filter))
      edit->setText(*file);
  });
  edit->installEventFilter(this);
  // eventFilter finds the button to press through this property, so the property and the filter
  // installed above belong together. A new path field needs both and no further case in
  // eventFilter.
  edit->setProperty("pathButton", QVariant::fromValue<QObject*>(button));
  return edit;
}

// The theme row: the caption, then each theme's preview with its radio centred under it; a click
// on a preview checks its radio.
QWidget* TOptionForm::ThemeRow()
{
  auto* row = new QWidget;
  auto* layout = new QGridLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(OptionText("Theme") + QStringLiteral(": *")), 0, 0, Qt::AlignTop);
  // Takes the image and radio members by reference and fills them in, so the widgets made here are
  // the ones eventFilter and LoadGeneralPage use later.
  const auto addTheme = [&](int column, const QString& name, const QString& caption, const QString& resource,
                            TImage*& image, QRadioButton*& radio) {
    image = new TImage;
    image->setObjectName(QStringLiteral("img%1Theme").arg(name));
    image->setFixedSize(GetScaledValue(102), GetScaledValue(102));
    image->setCursor(Qt::PointingHandCursor);
    // The image has no click signal connected; eventFilter compares the watched object with the
    // two image members and clicks the matching radio.
    image->installEventFilter(this);
    LoadImageFromResourceName(this, image, resource, true, true);
    radio = new QRadioButton(caption);
    radio->setObjectName(QStringLiteral("rb%1Theme").arg(name));
    layout->addWidget(image, 0, column, Qt::AlignHCenter);
    // Adding to the grid makes the radio a child of row. Sharing that parent is what makes the two
    // radios exclude each other.
    layout->addWidget(radio, 1, column, Qt::AlignHCenter);
  };
  addTheme(1, QStringLiteral("Windows"), OptionText("Light"), QStringLiteral("WINDOWSTHEME_PREVIEW"), imgWindowsTheme,
           rbWindowsTheme);
  addTheme(2, QStringLiteral("Dark"), OptionText("Dark"), QStringLiteral("DARKTHEME_PREVIEW"), imgDarkTheme,
           rbDarkTheme);
  layout->setColumnStretch(3, 1);
  return row;
}

void TOptionForm::SetupGeneralPage()
{
  const TOptionPage page = TOptionPage::General;
  AddPage(page, OptionText("General"), true);
  AddTitle(page, OptionText("General"));
  PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, ThemeRow());

  cbLanguage = new QComboBox;
  cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
  QList<TLanguageID> languages;
  GetAvailableLanguages(languages);
  // The id is stored as the item's data. LoadGeneralPage finds the entry by it and ReadPages reads
  // it back, so the order of the list carries no meaning.
  for (TLanguageID id : languages)
    cbLanguage->addItem(LanguageIdToNativeName(id), id);
  auto* languageRow = new QWidget;
  auto* languageLayout = new QHBoxLayout(languageRow);
  languageLayout->setContentsMargins(0, 0, 0, 0);
  languageLayout->addWidget(new QLabel(OptionText("Language") + QStringLiteral(": *")));
  languageLayout->addWidget(cbLanguage);
  languageLayout->addStretch();
  // This program offers its own language only: the row stays hidden.
  languageRow->setVisible(false);
  PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, languageRow);

  // This program hides these choices; they keep their values.
  ckUseMultipleFormInstances = AddCheck(page, QStringLiteral("ckUseMultipleFormInstances"),
                                        OptionText("Allow opening multiple forms for same object"), false);
  using O = TDeverirOptions;
  // Each entry ties a bool option to its check box. Loading and reading both loop over the
  // resulting FGeneralChecks, so a new entry needs no other code. The first two positions are
  // fixed, however: the tree options are addressed as index 0 and 1 below and in LoadGeneralPage.
  const std::pair<bool O::*, QString> checks[] = {
    {&O::ShowTableTree, OptionText("Show objects under schema in navigation pane")},
    {&O::ShowFieldTree, OptionText("Show objects under table in navigation pane")},
    {&O::ShowStoredProcWizard, OptionText("Show function wizard")},
    {&O::AskSaveNewQuery, OptionText("Ask to save new queries/profiles before closing")},
    {&O::AskSaveNewTableProfile, OptionText("Ask to save new table profiles before closing")},
    {&O::ShowSQLPreviewOnSave, OptionText("Show SQL preview before saving")},
    {&O::UseSafeConfirmDialogInMainWindow,
     OptionText("Use safe confirm dialog") + QStringLiteral(" (") + OptionText("Main Window") + QStringLiteral(")")},
  };
  for (const auto& [option, caption] : checks)
    FGeneralChecks.emplace_back(option, AddCheck(page, QString(), caption, false));
  // The table tree's check enables the field tree's.
  connect(FGeneralChecks[0].second, &QCheckBox::toggled, FGeneralChecks[1].second, &QWidget::setEnabled);
  ckAutoCheckUpdate = AddCheck(page, QStringLiteral("ckAutoCheckUpdate"), OptionText("Check for updates on startup"));
  AddTitle(page, OptionText("Usage Data"));
  ckShareUsageData = AddCheck(page, QStringLiteral("ckShareUsageData"), OptionText("Share Usage Data"));
  auto* usageData = new QPushButton(OptionText("Usage Data") + QStringLiteral("..."));
  usageData->setObjectName(QStringLiteral("btUsageData"));
  connect(usageData, &QPushButton::clicked, this, [this] { ShowUsageDataForm(this); });
  auto* usageRow = new QHBoxLayout;
  // AddCheck has already put the box in the page's own column. It is taken out first so that only
  // usageRow lays it out, next to its button.
  PageLayout(page)->removeWidget(ckShareUsageData);
  usageRow->addWidget(ckShareUsageData);
  usageRow->addWidget(usageData);
  usageRow->addStretch();
  PageLayout(page)->insertLayout(PageLayout(page)->count() - 1, usageRow);
  auto* description = new QLabel(OptionText("Help us improve Deverir by automatically sending usage data."));
  description->setWordWrap(true);
  auto* learnMore = new QPushButton(OptionText("Learn More") + QStringLiteral("..."));
  learnMore->setObjectName(QStringLiteral("laShareUsageDataLearnMore"));
  learnMore->setFlat(true);
  learnMore->setCursor(Qt::PointingHandCursor);
  connect(learnMore, &QPushButton::clicked, this, [this] { ShowUsageDataTermsForm(this); });
  auto* descriptionRow = new QHBoxLayout;
  descriptionRow->addWidget(description, 1);
  descriptionRow->addWidget(learnMore);
  PageLayout(page)->insertLayout(PageLayout(page)->count() - 1, descriptionRow);
}

// The theme comes as a separate argument because its source differs: the constructor passes the
// stored or running theme, while RestorePageDefaults passes the default one.
void TOptionForm::LoadGeneralPage(const TDeverirOptions& options, TDeverirTheme theme)
{
  rbWindowsTheme->setChecked(theme == themeWindows);
  rbDarkTheme->setChecked(theme == themeDark);
  // A language that is not in the list gives index -1 and an empty selection. ReadPages recognises
  // that and leaves the stored language alone.
  cbLanguage->setCurrentIndex(cbLanguage->findData(options.UILanguage));
  ckUseMultipleFormInstances->setChecked(!options.OnePopupFormInstance);
  for (const auto& [option, check] : FGeneralChecks)
    check->setChecked(options.*option);
  // toggled fires only on a change. When ShowTableTree is false and the box was already unchecked,
  // no signal comes, and the field tree's box would stay enabled without this line.
  FGeneralChecks[1].second->setEnabled(options.ShowTableTree);
  ckAutoCheckUpdate->setChecked(options.AutoCheckUpdate);
  ckShareUsageData->setChecked(options.ShareUsageData);
}

void TOptionForm::SetupFileLocationsPage()
{
  const TOptionPage page = TOptionPage::FileLocations;
  AddPage(page, OptionText("File Locations"), true);
  AddTitle(page, OptionText("File Locations") + QStringLiteral("*"));
  edRootSavePath =
    AddPathRow(page, QStringLiteral("edRootSavePath"), OptionText("Profile/Data Location") + QStringLiteral(":"), true);
  // The export wizard's folder is kept by this program but its row stays hidden.
  edExportWizardPath =
    AddPathRow(page, QStringLiteral("edExportWizardPath"), OptionText("Export Wizard") + QStringLiteral(":"), true);
  // The edit's parent is the row from AddPathRow, so the caption and the button disappear along
  // with it.
  edExportWizardPath->parentWidget()->setVisible(false);
  ckManualPaths =
    AddCheck(page, QStringLiteral("ckManualPaths"), OptionText("Manually configure individual folder locations"));
  edLogSavePath =
    AddPathRow(page, QStringLiteral("edLogSavePath"), OptionText("Logs Location") + QStringLiteral(":"), true);
  edProfileSavePath =
    AddPathRow(page, QStringLiteral("edProfileSavePath"), OptionText("Profiles Location") + QStringLiteral(":"), true);
  // This program keeps one profiles folder for every database kind: the rows of the kinds' own
  // folders stay hidden, and the folders they hold keep their values through OK.
  const std::pair<TDatabaseKind, const char*> kinds[] = {
    {dkMySQL, "MYSQL"},   {dkPostgreSQL, "PGSQL"}, {dkOracle, "ORA"},       {dkSQLite, "SQLITE"},      {dkSQLServer, "MSSQL"},
    {dkMariaDB, "MARIADB"}, {dkMongoDB, "MONGODB"}, {dkRedis, "REDIS"}, {dkSnowflake, "SNOWFLAKE"}};
  const char* const kindNames[] = {"MySQL", "PostgreSQL", "Oracle", "SQLite", "SQL Server",
                                   "MariaDB", "MongoDB", "Redis", "Snowflake"};
  // The two arrays run in parallel and must keep the same order and length. For i = 1 they give
  // dkPostgreSQL, "PGSQL" and "PostgreSQL": the edit is named edProfileSavePathPGSQL and its
  // caption shows PostgreSQL.
  for (size_t i = 0; i < std::size(kinds); ++i) {
    QLineEdit* edit = AddPathRow(page, QStringLiteral("edProfileSavePath") + QLatin1String(kinds[i].second),
                                 OptionText("Profiles Location") + QStringLiteral(" (%1):").arg(QLatin1String(kindNames[i])),
                                 true);
    edit->parentWidget()->setVisible(false);
    FKindProfileEdits.emplace_back(kinds[i].first, edit);
  }
  connect(ckManualPaths, &QCheckBox::toggled, this, [this] { ManualPathsClicked(); });
}

void TOptionForm::LoadFileLocations(const TFolderOptions& folders, const QString& exportWizardPath)
{
  edRootSavePath->setText(folders.RootPath);
  edExportWizardPath->setText(exportWizardPath);
  ckManualPaths->setChecked(folders.ManualPaths);
  edLogSavePath->setText(folders.LogsPath);
  edProfileSavePath->setText(folders.ProfilesPath);
  for (const auto& [kind, edit] : FKindProfileEdits)
    edit->setText(folders.KindProfilesPaths[kind]);
  // Called directly because setChecked sends no signal when the box already has that state.
  // Loading false into a new, unchecked box would otherwise leave both rows visible.
  ManualPathsClicked();
}

// The logs and profiles rows show while the folders are chosen by hand.
void TOptionForm::ManualPathsClicked()
{
  // Hiding a row keeps its text, so switching the box off and on again loses nothing typed.
  // ReadPages ignores these rows while the box is off.
  for (QLineEdit* edit : {edLogSavePath, edProfileSavePath})
    edit->parentWidget()->setVisible(ckManualPaths->isChecked());
}

// Unlike most other pages, this one fills its fields while building them, from FEdits, and has no
// load method. RestorePageDefaults has no case for it either, which is why ShowPage hides the
// defaults button here.
void TOptionForm::SetupEnvironmentPage()
{
  const TOptionPage page = TOptionPage::Environment;
  AddPage(page, OptionText("Environment"), true);
  AddTitle(page, OptionText("Executables"));
  // The database tools' and the external editor's rows are hidden in this program; the paths
  // they hold keep their values through OK.
  const QString allFiles = OptionText("All files (*)");
  // Both %1 marks take the same name: named("sqlplus") gives "sqlplus (sqlplus);;" followed by the
  // all-files entry, with ";;" separating the filters in Qt's file dialog.
  const auto named = [&](const char* file) { return QStringLiteral("%1 (%1);;").arg(QLatin1String(file)) + allFiles; };
  using T = TToolPaths;
  const struct {
    const char* Name;
    QString Caption;
    QString T::* Path;
    QString Filter;
  } tools[] = {
    {"edSQLPlus", QStringLiteral("SQL*Plus:"), &T::SQLPlusPath, named("sqlplus")},
    {"edMongoShellPath", OptionText("Mongo Shell Path") + QStringLiteral(":"), &T::MongoShellPath, allFiles},
    {"edMongoDumpPath", OptionText("MongoDump Executable Path") + QStringLiteral(":"), &T::MongoDumpPath, allFiles},
    {"edMongoRestorePath", OptionText("MongoRestore Executable Path") + QStringLiteral(":"), &T::MongoRestorePath,
     allFiles},
    {"edMongoImportPath", OptionText("MongoImport Executable Path") + QStringLiteral(":"), &T::MongoImportPath,
     allFiles},
    {"edMongoExportPath", OptionText("MongoExport Executable Path") + QStringLiteral(":"), &T::MongoExportPath,
     allFiles},
    {"edSnowSQL", QStringLiteral("SnowSQL:"), &T::SnowSQLPath, named("snowsql")},
    {"edDISQL", QStringLiteral("DISQL:"), &T::DISQLPath, named("disql")},
  };
  for (const auto& tool : tools) {
    QLineEdit* edit = AddPathRow(page, QLatin1String(tool.Name), tool.Caption, false, tool.Filter);
    edit->parentWidget()->setVisible(false);
    edit->setText(FEdits.Tools.*tool.Path);
    // Keeps the member pointer beside its edit, so ReadPages can write each path back to the
    // TToolPaths field it came from, hidden rows included.
    FToolEdits.emplace_back(tool.Path, edit);
  }
  edExternalEditor = AddPathRow(page, QStringLiteral("edExternalEditor"), OptionText("External Editor") + QStringLiteral(":"), false,
                                allFiles);
  edExternalEditor->parentWidget()->setVisible(false);
  edExternalEditor->setText(FEdits.Options.ExternalEditor);
  AddTitle(page, OptionText("OCI Environment"));
  auto* button = new QToolButton;
  button->setText(QStringLiteral("..."));
  button->setObjectName(QStringLiteral("btOCIDLL"));
  cbOCIDLL = new QComboBox;
  cbOCIDLL->setObjectName(QStringLiteral("cbOCIDLL"));
  cbOCIDLL->setEditable(true);
  LocateOciLibraries();
  cbOCIDLL->addItems(OracleClientCandidates());
  // Has to follow addItems: the first item added to an empty combo box becomes current and fills
  // the text. Setting the text last shows the configured path, even when it is not among the
  // candidates.
  cbOCIDLL->setEditText(FEdits.OracleClientPath);
  // Double-clicking the combo box's text does what its button does.
  cbOCIDLL->lineEdit()->installEventFilter(this);
  cbOCIDLL->lineEdit()->setProperty("pathButton", QVariant::fromValue<QObject*>(button));
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->addWidget(new QLabel(OptionText("OCI library (libclntsh.so) *:")));
  rowLayout->addWidget(cbOCIDLL, 1);
  rowLayout->addWidget(button);
  PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, row);
  connect(button, &QToolButton::clicked, this, [this, allFiles] {
    if (const std::optional<QString> file =
          PickFile(this, cbOCIDLL->currentText(), QStringLiteral("libclntsh.so (libclntsh.so*);;") + allFiles))
      cbOCIDLL->setEditText(*file);
  });
}

void TOptionForm::SetupConnectivityPage()
{
  const TOptionPage page = TOptionPage::Connectivity;
  AddPage(page, OptionText("Connectivity"), true);
  auto* description =
    new QLabel(OptionText("These settings apply to the program's own online services: updates, Deverir Cloud and AI."));
  description->setWordWrap(true);
  PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, description);
  AddTitle(page, OptionText("General"));
  ckVerifyCA = AddCheck(page, QStringLiteral("ckVerifyCA"), OptionText("Verify server certificate against CA"));
  AddTitle(page, OptionText("Proxy"));
  ckDeverirProxy = AddCheck(page, QStringLiteral("ckDeverirProxy"), OptionText("Use proxy") + QStringLiteral(":"));
  cbProxyType = new QComboBox;
  cbProxyType->setObjectName(QStringLiteral("cbProxyType"));
  // The positions have a meaning: index 1 is SOCKS5 and index 0 HTTP in LoadConnectivity,
  // ConnectivityTestSettings and ReadPages. Adding or moving an entry means changing all three.
  cbProxyType->addItems({QStringLiteral("HTTP"), QStringLiteral("SOCKS5")});
  auto* typeRow = new QWidget;
  auto* typeLayout = new QHBoxLayout(typeRow);
  typeLayout->setContentsMargins(0, 0, 0, 0);
  auto* typeLabel = new QLabel(OptionText("Proxy Type") + QStringLiteral(":"));
  typeLabel->setMinimumWidth(GetScaledValue(150));
  typeLayout->addWidget(typeLabel);
  typeLayout->addWidget(cbProxyType);
  typeLayout->addStretch();
  PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, typeRow);
  edProxyHost = AddEditRow(page, QStringLiteral("edProxyHost"), OptionText("Host") + QStringLiteral(":"));
  edProxyPort = AddEditRow(page, QStringLiteral("edProxyPort"), OptionText("Port") + QStringLiteral(":"));
  edProxyUsername = AddEditRow(page, QStringLiteral("edProxyUsername"), OptionText("User Name") + QStringLiteral(":"));
  edProxyPassword = AddEditRow(page, QStringLiteral("edProxyPassword"), OptionText("Password") + QStringLiteral(":"));
  SetupPasswordEdit(edProxyPassword);
  // Lets eventFilter clear the placeholder when the user starts to type a new password.
  edProxyPassword->installEventFilter(this);
  // Holds whole rows rather than edits: disabling a row disables its caption and field together.
  FProxyFields = {typeRow, edProxyHost->parentWidget(), edProxyPort->parentWidget(), edProxyUsername->parentWidget(),
                  edProxyPassword->parentWidget()};
  connect(ckDeverirProxy, &QCheckBox::toggled, this, [this] { ProxyClicked(); });
  // The panel gets a function instead of values, so each call reads the fields as they stand at
  // that moment, with edits not yet confirmed by OK.
  FDiagnosis = new TConnectivityDiagnosis(FormID(), [this] { return ConnectivityTestSettings(); });
  PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, FDiagnosis, 1);
  // The flag is inverted: a test that starts disables the controls and one that ends enables them
  // again.
  connect(FDiagnosis, &TConnectivityDiagnosis::TestingChanged, this,
          [this](bool testing) { EnableConnectivityControls(!testing); });
}

// An untouched password field tests with the stored password.
TConnectivityTestSettings TOptionForm::ConnectivityTestSettings() const
{
  TConnectivityTestSettings settings;
  settings.UseProxy = ckDeverirProxy->isChecked();
  settings.Socks5 = cbProxyType->currentIndex() == 1;
  settings.ProxyHost = edProxyHost->text();
  settings.ProxyPort = edProxyPort->text();
  settings.ProxyUserName = edProxyUsername->text();
  // The placeholder means the user has not edited the field, and the stored password is kept
  // encrypted, so it is decrypted here. Anything else in the field is the new password as typed.
  settings.ProxyPassword = edProxyPassword->text() == PasswordPlaceholder
                             ? DecryptUserSecret(FEdits.Options.DeverirProxyPassword)
                             : edProxyPassword->text();
  settings.VerifyCA = ckVerifyCA->isChecked();
  return settings;
}

// Locks the dialog to this page for the length of a test: the tree is disabled along with the
// fields and the foot buttons, so the user can neither switch pages nor press OK while the test
// runs.
void TOptionForm::EnableConnectivityControls(bool enabled)
{
  for (QWidget* control :
       {static_cast<QWidget*>(vtCategory), static_cast<QWidget*>(ckVerifyCA), static_cast<QWidget*>(ckDeverirProxy)})
    control->setEnabled(enabled);
  for (QWidget* field : FProxyFields)
    field->setEnabled(enabled);
  // The loop above has enabled every proxy row, whatever the proxy switch says. ProxyClicked puts
  // the rule back: with the proxy off, the rows end up disabled again after a test.
  if (enabled)
    ProxyClicked();
  for (QPushButton* button : {FDiagnosis->btTestConnectivity, btDefault, btOK, btCancel})
    button->setEnabled(enabled);
}

// Esc and the window's close button arrive here as well as Cancel, and disabling btCancel does not
// stop those two. While a test runs the call does nothing and the dialog stays open.
void TOptionForm::reject()
{
  if (!FDiagnosis->IsTesting())
    TBaseForm::reject();
}

void TOptionForm::LoadConnectivity(const TDeverirOptions& options)
{
  ckVerifyCA->setChecked(options.DeverirVerifyCA);
  ckDeverirProxy->setChecked(options.DeverirUseProxy);
  // Two entries cover the stored type: CURLPROXY_SOCKS5 selects the second and any other value
  // shows as HTTP.
  cbProxyType->setCurrentIndex(options.DeverirProxyType == CURLPROXY_SOCKS5 ? 1 : 0);
  edProxyHost->setText(options.DeverirProxyHost);
  // Port 0 stands for no port and is shown as a blank field, which ReadPages turns back into 0. A
  // stored 1080 shows as "1080".
  edProxyPort->setText(options.DeverirProxyPort == 0 ? QString() : QString::number(options.DeverirProxyPort));
  edProxyUsername->setText(options.DeverirProxyUsername);
  // The stored password is never shown: Restore Defaults keeps it too, so the field stands for
  // what is stored, whatever options are loaded.
  edProxyPassword->setText(FEdits.Options.DeverirProxyPassword.isEmpty() ? QString() : PasswordPlaceholder);
  // Needed even though setChecked may already have fired the signal: when the box did not change,
  // no signal came and the rows would keep their earlier state.
  ProxyClicked();
}

void TOptionForm::ProxyClicked()
{
  for (QWidget* field : FProxyFields)
    field->setEnabled(ckDeverirProxy->isChecked());
}

// Makes one log's five controls; the prefix builds their names, so "History" gives
// ckEnableHistoryLogging and edHistoryLogMaxBatchCount. The returned struct is what loading,
// switching and reading work with, which lets both logs share that code.
TOptionForm::TLogControls TOptionForm::SetupLogControls(const QString& prefix, const QString& caption)
{
  const TOptionPage page = TOptionPage::Logging;
  TLogControls controls{};
  controls.Enabled = AddCheck(page, QStringLiteral("ckEnable%1Logging").arg(prefix), caption);
  controls.CountEnabled = AddCheck(page, QStringLiteral("ckEnable%1LogMaxBatchCount").arg(prefix),
                                   OptionText("Maximum number of files to keep"));
  controls.Count = AddEditRow(page, QStringLiteral("ed%1LogMaxBatchCount").arg(prefix), QString());
  controls.SizeEnabled = AddCheck(page, QStringLiteral("ckEnable%1LogMaxSizeForEachBatch").arg(prefix),
                                  OptionText("Maximum size of each file"));
  controls.Size = AddEditRow(page, QStringLiteral("ed%1LogMaxSizeForEachBatch").arg(prefix), QString(),
                             new QLabel(QStringLiteral("MB")));
  // The narrow edits stand at the left of their rows, under their switches.
  for (QLineEdit* edit : {controls.Count, controls.Size}) {
    edit->setMaximumWidth(GetScaledValue(80));
    // AddEditRow builds each row with a QHBoxLayout, so the cast holds. The stretch takes the
    // width that the capped edit leaves over; without it the row's contents would spread out.
    static_cast<QHBoxLayout*>(edit->parentWidget()->layout())->addStretch(1);
  }
  // The lambda copies controls, a struct of pointers. A reference would point to this function's
  // local variable and dangle as soon as the function returned.
  for (QCheckBox* check : {controls.Enabled, controls.CountEnabled, controls.SizeEnabled})
    connect(check, &QCheckBox::toggled, this, [this, controls] { LogSwitchesChanged(controls); });
  return controls;
}

void TOptionForm::SetupLoggingPage()
{
  const TOptionPage page = TOptionPage::Logging;
  AddPage(page, OptionText("Logging"), true);
  AddTitle(page, OptionText("Logging") + QStringLiteral(" *"));
  FHistoryLog = SetupLogControls(QStringLiteral("History"), OptionText("Enable history logging"));
  FDiagnosticLog = SetupLogControls(QStringLiteral("Diagnostic"), OptionText("Enable diagnostic logging"));
  btOpenLogFolder = new QToolButton;
  btOpenLogFolder->setObjectName(QStringLiteral("btOpenLogFolder"));
  btOpenLogFolder->setText(OptionText("Open Containing Folder") + QStringLiteral("..."));
  // Splits the button: the main part opens the folder at once, and only the arrow beside it opens
  // the menu.
  btOpenLogFolder->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menu = new QMenu(btOpenLogFolder);
  menu->addAction(btOpenLogFolder->text(), this, [this] { OpenLogFolder(); })->setObjectName(QStringLiteral("miOpenLogFolder"));
  menu->addAction(OptionText("Export Logs..."), this, [this] { ExportLogs(); })->setObjectName(QStringLiteral("miExportLogs"));
  btOpenLogFolder->setMenu(menu);
  connect(btOpenLogFolder, &QToolButton::clicked, this, [this] { OpenLogFolder(); });
  PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, btOpenLogFolder, 0, Qt::AlignLeft);
}

void TOptionForm::LoadLogControls(const TLogControls& controls, bool enabled, bool countEnabled, int32_t count,
                                  bool sizeEnabled, int32_t size)
{
  controls.Enabled->setChecked(enabled);
  controls.CountEnabled->setChecked(countEnabled);
  controls.Count->setText(QString::number(count));
  controls.SizeEnabled->setChecked(sizeEnabled);
  controls.Size->setText(QString::number(size));
  // Comes last and is called directly: the enabled states depend on all the boxes, and a box whose
  // state did not change sends no signal.
  LogSwitchesChanged(controls);
}

void TOptionForm::LoadLogging(const TDeverirOptions& o)
{
  LoadLogControls(FHistoryLog, o.EnableHistoryLogging, o.EnableHistoryLogMaxBatchCount, o.HistoryLogMaxBatchCount,
                  o.EnableHistoryLogMaxSizeForEachBatch, o.HistoryLogMaxSizeForEachBatch);
  // The diagnostic log's main switch is the option EnableLoggingMode, whose name does not follow
  // the pattern of the others. ReadPages writes back to the same option, and the two must stay
  // paired.
  LoadLogControls(FDiagnosticLog, o.EnableLoggingMode, o.EnableDiagnosticLogMaxBatchCount, o.DiagnosticLogMaxBatchCount,
                  o.EnableDiagnosticLogMaxSizeForEachBatch, o.DiagnosticLogMaxSizeForEachBatch);
}

// A log's limits are editable while the log is on, each edit while its own box is checked.
void TOptionForm::LogSwitchesChanged(const TLogControls& controls)
{
  // Both conditions must hold for an edit. With the log on and the count box unchecked, the box
  // can be used but its edit cannot; with the log off, the boxes and the edits are all disabled,
  // whatever is checked.
  const bool on = controls.Enabled->isChecked();
  controls.CountEnabled->setEnabled(on);
  controls.SizeEnabled->setEnabled(on);
  controls.Count->setEnabled(on && controls.CountEnabled->isChecked());
  controls.Size->setEnabled(on && controls.SizeEnabled->isChecked());
}

// The logs folder in use, created first when it is missing.
void TOptionForm::OpenLogFolder()
{
  // Takes the folder the program is using now, not the text in edLogSavePath, which counts only
  // after OK. mkpath also succeeds when the folder already exists.
  const QString folder = DataFolders.LogPath;
  if (folder.isEmpty() || !QDir().mkpath(folder))
    return;
  ShellOpen(folder, QString(), QString());
}

// The archive goes where the user chooses ("logs.tar" on the desktop at first); once written,
// its folder opens. A failed export shows nothing, as the core library says nothing either.
void TOptionForm::ExportLogs()
{
  const QString proposed = QDir::homePath() + QStringLiteral("/Desktop/logs.tar");
  const QString target = QFileDialog::getSaveFileName(this, QString(), proposed, OptionText("All files (*)"), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
  // The order of the tests matters: a cancelled dialog gives an empty target and stops here, and
  // the pointer is checked before the export is called through it.
  if (!target.isEmpty() && CCDeverir && CCDeverir->loggingExportLogs(target))
    ShellOpen(QFileInfo(target).absolutePath(), QString(), QString());
}

void TOptionForm::SetupAdvancedPage()
{
  const TOptionPage page = TOptionPage::Advanced;
  AddPage(page, OptionText("Advanced"), true);
  AddTitle(page, OptionText("Advanced"));
  // This box is not covered by a load method; the constructor and RestorePageDefaults set it
  // directly.
  ckUseMultipleDeverirInstances = AddCheck(page, QStringLiteral("ckUseMultipleDeverirInstances"),
                                           OptionText("Allow multiple Deverir instances"), false);
  auto* openWith = new QPushButton(OptionText("Register on \"Open With\" List"));
  openWith->setObjectName(QStringLiteral("btRegisterOnOpenWithList"));
  auto* protocol = new QPushButton(OptionText("Register Deverir URI Protocol"));
  protocol->setObjectName(QStringLiteral("btRegisterDeverirURLProtocol"));
  for (QPushButton* button : {openWith, protocol})
    PageLayout(page)->insertWidget(PageLayout(page)->count() - 1, button, 0, Qt::AlignLeft);
  connect(openWith, &QPushButton::clicked, this, [this] { RegisterOpenWith(); });
  connect(protocol, &QPushButton::clicked, this, [this] { RegisterURLProtocol(); });
}

// Runs at the click and not at OK, so closing the dialog with Cancel does not take the
// registration back. The same holds for the protocol button below.
void TOptionForm::RegisterOpenWith() { ReportOptionsRegistration(RegisterOpenWithList(true)); }

void TOptionForm::RegisterURLProtocol() { ReportOptionsRegistration(RegisterUrlProtocols(true)); }

void TOptionForm::SetNode(TOptionPage page)
{
  // A page without a node is passed over silently. For one that has a node, selecting it is
  // enough, as the tree's signal then shows the page.
  const auto node = FPageNodes.find(page);
  if (node != FPageNodes.end())
    vtCategory->setCurrentItem(node->second);
}

void TOptionForm::CategoryChanged(QTreeWidgetItem* item)
{
  // Looks for the page by comparing nodes, as items carry no page value of their own. A null item,
  // which the tree sends when nothing is current, matches none and leaves the page as it is.
  for (const auto& [page, node] : FPageNodes)
    if (node == item)
      ShowPage(page);
}

void TOptionForm::ShowPage(TOptionPage page)
{
  // Has to follow the visible page, because the defaults button acts on FCurrentPage without
  // asking the stack.
  FCurrentPage = page;
  FPages->setCurrentWidget(FPageWidgets.at(page));
  laChangesAfterRestart->setVisible(page != TOptionPage::Connectivity);
  // RestorePageDefaults has nothing to restore on the Environment page, so the button is taken
  // away there.
  btDefault->setVisible(page != TOptionPage::Environment);
}

// Refills the widgets of one page with default values. Nothing is stored or applied here: the
// defaults take effect through OK like any other edit, and Cancel drops them.
void TOptionForm::RestorePageDefaults(TOptionPage page)
{
  const TDeverirOptions& defaults = DeverirOptionDefaults;
  switch (page) {
  case TOptionPage::General: {
    // Sharing usage data is the user's own choice: it keeps its state.
    const bool share = ckShareUsageData->isChecked();
    LoadGeneralPage(defaults, defaults.DeverirTheme);
    // LoadGeneralPage has just overwritten the box with the default, so the state saved before the
    // call is put back.
    ckShareUsageData->setChecked(share);
    break;
  }
  case TOptionPage::FileLocations:
    LoadFileLocations(FolderOptionDefaults, defaults.ExportWizardPath);
    break;
  case TOptionPage::Connectivity:
    // Resets every field of the page but the password, which LoadConnectivity takes from FEdits
    // and not from the options passed in.
    LoadConnectivity(defaults);
    break;
  case TOptionPage::Advanced:
    ckUseMultipleDeverirInstances->setChecked(!defaults.OneDeverirInstance);
    break;
  case TOptionPage::Logging:
    LoadLogging(defaults);
    break;
  default:
    // Pages kept out of the tree restore themselves. Any other page without a case above falls
    // through here and is left unchanged.
    if (FHiddenPages->HasPage(page))
      FHiddenPages->LoadPage(page, defaults);
    break;
  }
}

// Gathers all the pages into edits without changing the dialog or FEdits. On false, error holds
// the message and edits is only partly filled, so the caller must not store it.
bool TOptionForm::ReadPages(TOptionEdits& edits, QString& error) const
{
  // Starting from the snapshot carries over whatever the code below does not set, such as a blank
  // folder, an untouched password or an option without a control.
  edits = FEdits;
  TDeverirOptions& o = edits.Options;
  // With neither radio checked, as after an unknown stored name, this reads as the light theme.
  o.DeverirTheme = rbDarkTheme->isChecked() ? themeDark : themeWindows;
  if (cbLanguage->currentIndex() >= 0)
    o.UILanguage = TLanguageID(cbLanguage->currentData().toUInt());
  // No selection means the stored language is not one the list offers. Marking the option as kept
  // leaves the stored value in place.
  if (cbLanguage->currentIndex() < 0)
    edits.KeptStored.insert(&DeverirOptions.UILanguage);
  o.OneDeverirInstance = !ckUseMultipleDeverirInstances->isChecked();
  o.OnePopupFormInstance = !ckUseMultipleFormInstances->isChecked();
  for (const auto& [option, check] : FGeneralChecks)
    o.*option = check->isChecked();
  o.AutoCheckUpdate = ckAutoCheckUpdate->isChecked();
  o.ShareUsageData = ckShareUsageData->isChecked();
  FHiddenPages->Read(o, edits.KeptStored);
  edits.AI = FAIPage->Read(FEdits.AI);

  // A folder field left blank keeps the folder it had.
  TFolderOptions& folders = edits.Folders;
  // trim is used only for the blank test; the folder itself is taken exactly as typed.
  if (!edRootSavePath->text().trimmed().isEmpty())
    folders.RootPath = edRootSavePath->text();
  folders.ManualPaths = ckManualPaths->isChecked();
  // With the box off, the logs, profiles and per-kind folders keep the values from FEdits, even if
  // their fields were edited before it was switched off.
  if (folders.ManualPaths) {
    if (!edLogSavePath->text().trimmed().isEmpty())
      folders.LogsPath = edLogSavePath->text();
    if (!edProfileSavePath->text().trimmed().isEmpty())
      folders.ProfilesPath = edProfileSavePath->text();
    for (const auto& [kind, edit] : FKindProfileEdits)
      if (!edit->text().trimmed().isEmpty())
        folders.KindProfilesPaths[kind] = edit->text();
  }
  // This path, the tool paths and the editor are taken as they are, blank included, unlike the
  // folders above: an empty field clears the path.
  o.ExportWizardPath = edExportWizardPath->text();
  for (const auto& [path, edit] : FToolEdits)
    edits.Tools.*path = edit->text();
  o.ExternalEditor = edExternalEditor->text();
  edits.OracleClientPath = cbOCIDLL->currentText();

  o.DeverirVerifyCA = ckVerifyCA->isChecked();
  o.DeverirUseProxy = ckDeverirProxy->isChecked();
  o.DeverirProxyType = cbProxyType->currentIndex() == 1 ? CURLPROXY_SOCKS5 : CURLPROXY_HTTP;
  o.DeverirProxyHost = edProxyHost->text();
  const std::optional<int32_t> port = FieldNumber(edProxyPort);
  // A number outside the range stops the whole OK: "70000" gives the error and the dialog stays
  // open. A blank field has no number, passes this test and is stored as 0 below.
  if (port && (*port < 0 || *port > 65535)) {
    error = OptionText("The proxy port must be a number from 0 to 65535.");
    return false;
  }
  o.DeverirProxyPort = port.value_or(0);
  o.DeverirProxyUsername = edProxyUsername->text();
  // The placeholder stands for the stored password and must not be encrypted as if it were one.
  // Skipping it keeps the encrypted value copied from FEdits.
  if (edProxyPassword->text() != PasswordPlaceholder)
    o.DeverirProxyPassword = EncryptUserSecret(edProxyPassword->text());

  // The argument order is the same as in LoadLogControls: enabled, count switch, count, size
  // switch, size. A blank limit reads as 0, and limits are read even when their switches are off,
  // so they survive being disabled.
  const auto readLog = [](const TLogControls& controls, bool& enabled, bool& countEnabled, int32_t& count,
                          bool& sizeEnabled, int32_t& size) {
    enabled = controls.Enabled->isChecked();
    countEnabled = controls.CountEnabled->isChecked();
    count = FieldNumber(controls.Count).value_or(0);
    sizeEnabled = controls.SizeEnabled->isChecked();
    size = FieldNumber(controls.Size).value_or(0);
  };
  readLog(FHistoryLog, o.EnableHistoryLogging, o.EnableHistoryLogMaxBatchCount, o.HistoryLogMaxBatchCount,
          o.EnableHistoryLogMaxSizeForEachBatch, o.HistoryLogMaxSizeForEachBatch);
  readLog(FDiagnosticLog, o.EnableLoggingMode, o.EnableDiagnosticLogMaxBatchCount, o.DiagnosticLogMaxBatchCount,
          o.EnableDiagnosticLogMaxSizeForEachBatch, o.DiagnosticLogMaxSizeForEachBatch);
  return true;
}

// Each step can end the attempt with the dialog still open and the fields as typed. Only a
// complete read that was also stored gets as far as being applied and closing the dialog.
void TOptionForm::btOKClick()
{
  // The AI page is checked only when it has a tree node. Without one the user could not reach the
  // fields that a failed check points to, and OK would be blocked with no way to correct them.
  if (FPageNodes.contains(TOptionPage::AI) && !FAIPage->Validate())
    return;
  TOptionEdits edits;
  QString error;
  if (!ReadPages(edits, error)) {
    WShowError(error);
    return;
  }
  // Storing comes before applying, so a settings file that cannot be written leaves the running
  // options as they were, and the user can try again or cancel.
  if (!StoreOptionEdits(edits)) {
    WShowError(OptionText("The options cannot be saved: the settings file %1 cannot be written.")
                 .arg(TDeverirRegistry::FileName(TRegRoot::CurrentUser)));
    return;
  }
  ApplyOptionEdits(edits);
  accept();
}

bool TOptionForm::eventFilter(QObject* watched, QEvent* event)
{
  // A key that edits replaces the placeholder; moving on with Tab leaves it, and the stored
  // password with it.
  if (watched == edProxyPassword && event->type() == QEvent::KeyPress &&
      edProxyPassword->text() == PasswordPlaceholder) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Typing "a" counts as an edit. Tab carries the text "\t", which is not printable, and arrow
    // keys carry no text, so both leave the placeholder alone.
    const bool edits = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                       (!key->text().isEmpty() && key->text().at(0).isPrint());
    // The event is not consumed: the field is emptied first and the key then reaches it in the
    // normal way, so typing "a" leaves just "a" and no remains of the placeholder.
    if (edits)
      edProxyPassword->clear();
  }
  if (event->type() == QEvent::MouseButtonRelease && (watched == imgWindowsTheme || watched == imgDarkTheme)) {
    (watched == imgWindowsTheme ? rbWindowsTheme : rbDarkTheme)->click();
    return true;
  }
  // An object without the property yields a null pointer, the cast gives null and the event goes
  // on to the base class. This way one test serves every path field and the combo box's line edit.
  if (event->type() == QEvent::MouseButtonDblClick)
    if (auto* button = qobject_cast<QToolButton*>(watched->property("pathButton").value<QObject*>())) {
      button->click();
      // Consuming the double-click keeps the field from also selecting the word under the pointer.
      return true;
    }
  return TBaseForm::eventFilter(watched, event);
}

// Shows the dialog modally and returns once it is closed. The wait cursor covers the constructor,
// which builds and loads all the pages, and is restored before exec so the user does not work
// under it.
void ShowOptionForm(QWidget* owner)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TOptionForm form(owner);
  QApplication::restoreOverrideCursor();
  // The result is not needed: by the time exec returns after OK, btOKClick has already stored and
  // applied the options. The form then goes out of scope and takes its widgets with it.
  form.exec();
}
