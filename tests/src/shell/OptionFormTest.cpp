// The options dialog: what its pages show, what OK stores (all or nothing) and hands to the
// running program and the core library, and what it announces afterwards.
#include "shell/OptionForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "core/StoredSecrets.h"
#include "icons/ImageControl.h"
#include "model/AIAssistantOptions.h"
#include "model/CONotificationCenter.h"
#include "model/NotificationHandlers.h"
#include "model/OptionsPush.h"
#include "platform/DeverirRegistry.h"
#include "startup/OptionsLoading.h"
#include "theme/ThemeStyle.h"

#include "src/model/AIAssistantFixture.h"
#include "support/ContrastShots.h"
#include "support/EngineObjectProperties.h"
#include "support/FileDialogFilters.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinters.h"
#include "support/SmallScreen.h"
#include "support/Waiting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QToolButton>
#include <QStackedWidget>
#include <QScrollBar>
#include <QScrollArea>
#include <QScopeGuard>
#include <QIcon>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

QStringList StoredNames(const QString& key)
{
  TDeverirRegistry reg;
  return reg.OpenKeyReadOnly(key) ? reg.GetValueNames() : QStringList();
}

std::optional<QString> StoredText(const QString& key, const QString& name)
{
  TDeverirRegistry reg;
  return reg.OpenKeyReadOnly(key) ? reg.ReadString(name) : std::nullopt;
}

std::optional<uint32_t> StoredNumber(const QString& name)
{
  TDeverirRegistry reg;
  return reg.OpenKeyReadOnly(ProductKey) ? reg.ReadDword(name) : std::nullopt;
}

// The page shown keeps a vertical scroll bar only while it is taller than the room it has.
void ExpectScrollBarOnlyWhenNeeded(TOptionForm& form, const std::string& page)
{
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  auto* scroll = form.findChild<QScrollArea*>(u"sbPages"_s);
  ASSERT_NE(scroll, nullptr);
  const QWidget* shown = static_cast<QStackedWidget*>(scroll->widget())->currentWidget();
  const bool needed = shown->minimumSizeHint().height() > scroll->maximumViewportSize().height();
  EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), needed)
    << page << ": the page needs " << shown->minimumSizeHint().height() << " of "
    << scroll->maximumViewportSize().height() << " pixels";
  // A bar the user sees scrolls something: a control of the page reaches below the room.
  if (!scroll->verticalScrollBar()->isVisible())
    return;
  int bottom = 0;
  for (const QWidget* child : shown->findChildren<QWidget*>())
    if (child->isVisibleTo(shown))
      bottom = std::max(bottom, child->mapTo(shown, QPoint(0, child->height())).y());
  EXPECT_GT(bottom, scroll->viewport()->height()) << page << ": a scroll bar with nothing to scroll";
}

// The Logging page's rows start at the page's left edge, as on the other pages: an edit narrower
// than its row stays at the left.
void ExpectLoggingRowsAtTheLeft(TOptionForm& form)
{
  form.ShowPage(TOptionPage::Logging);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  auto* scroll = form.findChild<QScrollArea*>(u"sbPages"_s);
  ASSERT_NE(scroll, nullptr);
  QWidget* page = static_cast<QStackedWidget*>(scroll->widget())->currentWidget();
  const int left = page->findChild<QCheckBox*>(u"ckEnableHistoryLogging"_s)->mapTo(page, QPoint()).x();
  QList<QWidget*> rows;
  for (QLineEdit* edit : page->findChildren<QLineEdit*>())
    rows << edit;
  for (QToolButton* button : page->findChildren<QToolButton*>())
    rows << button;
  ASSERT_FALSE(rows.isEmpty());
  for (const QWidget* row : rows)
    EXPECT_EQ(row->mapTo(page, QPoint()).x(), left) << row->objectName().toStdString();
}

class OptionFormTest : public TAIAssistantFixture {
protected:
  void SetUp() override
  {
    TAIAssistantFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    SetMessagePresenter([this](const QString& message, int) { FMessages.append(message); });
  }

  void TearDown() override
  {
    SetMessagePresenter({});
    TAIAssistantFixture::TearDown();
  }

  // The options as start-up loads them from the store, and a dialog over them.
  std::unique_ptr<TOptionForm> Open()
  {
    LoadOptions();
    return std::make_unique<TOptionForm>();
  }

  template <class T>
  static T* Control(TOptionForm& form, const QString& name)
  {
    T* control = form.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
  }

  static bool PressOK(TOptionForm& form)
  {
    form.btOK->click();
    return form.result() == QDialog::Accepted;
  }

  TFacadeContext FContext;
  QStringList FMessages;
};

TEST_F(OptionFormTest, TheTreeHoldsTheSixPagesOfThisProgramWithGeneralSelected)
{
  const std::unique_ptr<TOptionForm> form = Open();
  QStringList captions;
  for (int i = 0; i < form->vtCategory->topLevelItemCount(); ++i)
    captions << form->vtCategory->topLevelItem(i)->text(0);
  EXPECT_EQ(captions, (QStringList{u"General"_s, u"File Locations"_s, u"Connectivity"_s, u"Environment"_s, u"Logging"_s,
                                   u"Advanced"_s}));
  EXPECT_EQ(form->CurrentPage(), TOptionPage::General);
  // Pages outside the tree leave the page shown.
  form->SetNode(TOptionPage::CodeInsight);
  form->SetNode(TOptionPage::AI);
  EXPECT_EQ(form->CurrentPage(), TOptionPage::General);
}

// The restart note and Restore Defaults by page.
TEST_F(OptionFormTest, ShowsTheRestartNoteAndRestoreDefaultsByPage)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  const struct {
    TOptionPage Page;
    bool Note;
    bool Defaults;
  } cases[] = {{TOptionPage::General, true, true},       {TOptionPage::FileLocations, true, true},
               {TOptionPage::Connectivity, false, true}, {TOptionPage::Environment, true, false},
               {TOptionPage::Logging, true, true},       {TOptionPage::Advanced, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Page));
    form->SetNode(c.Page);
    EXPECT_EQ(form->CurrentPage(), c.Page);
    EXPECT_EQ(form->laChangesAfterRestart->isVisible(), c.Note);
    EXPECT_EQ(form->btDefault->isVisible(), c.Defaults);
  }
}

// On an empty store OK writes the values that are always written and removes none: every other
// value equals its default.
TEST_F(OptionFormTest, OKOnAFreshStoreWritesOnlyTheAlwaysWrittenValues)
{
  const std::unique_ptr<TOptionForm> form = Open();
  ASSERT_TRUE(PressOK(*form));
  EXPECT_EQ(StoredNames(ProductKey),
            (QStringList{u"DeverirTheme"_s, u"RootPath"_s, u"ExportWizardPath"_s, u"ManualPaths"_s,
                         u"AutoCheckUpdate"_s, u"ShareUsageData"_s, u"EnableHistoryLogging"_s,
                         u"EnableHistoryLogMaxBatchCount"_s, u"HistoryLogMaxBatchCount"_s,
                         u"EnableHistoryLogMaxSizeForEachBatch"_s, u"HistoryLogMaxSizeForEachBatch"_s,
                         u"EnableLoggingMode"_s, u"EnableDiagnosticLogMaxBatchCount"_s, u"DiagnosticLogMaxBatchCount"_s,
                         u"EnableDiagnosticLogMaxSizeForEachBatch"_s, u"DiagnosticLogMaxSizeForEachBatch"_s}));
  EXPECT_EQ(StoredText(ProductKey, u"DeverirTheme"_s), u"themeWindows"_s);
  EXPECT_EQ(StoredNames(AIAssistantKey()),
            (QStringList{u"AIAssistantShow"_s, u"AIAssistantEnable"_s, u"AIAssistantEnterKeyAction"_s,
                         u"AIAssistantEnableCompareAI"_s, u"AIAssistantAskAILanguage"_s}));
  EXPECT_TRUE(FMessages.isEmpty());
}

// Options no page of this program shows, and hidden AI configurations, keep their stored values
// through OK; a value stored with its default's content is removed.
TEST_F(OptionFormTest, ValuesOfPagesNotShownRoundTrip)
{
  Store(ProductKey, u"GridZoom"_s, uint32_t(150));
  Store(ProductKey, u"RowShading"_s, u"grsNone"_s);
  Store(ProductKey, u"EditorTabStops"_s, uint32_t(4));
  Store(ProductKey, u"ShowStoredProcWizard"_s, uint32_t(0));
  Store(ProductKey, u"CodeInsightPanelDelay"_s, uint32_t(500));
  const QString uuid = u"0b7c4a52-34a6-4f43-9a39-6a4b1f0c2d11"_s;
  Store(ConfigKey(uuid), u"UUID"_s, uuid);
  Store(ConfigKey(uuid), u"Name"_s, u"Hidden one"_s);
  Store(ConfigKey(uuid), u"Hidden"_s, uint32_t(1));
  Store(ConfigKey(uuid), u"Provider"_s, u"OpenAI"_s);
  Store(ConfigKey(uuid), u"APIKey"_s, u"sk-plain"_s);
  const std::unique_ptr<TOptionForm> form = Open();
  ASSERT_TRUE(PressOK(*form));

  EXPECT_EQ(StoredNumber(u"GridZoom"_s), 150u);
  EXPECT_EQ(StoredText(ProductKey, u"RowShading"_s), u"grsNone"_s);
  EXPECT_EQ(StoredNumber(u"EditorTabStops"_s), 4u);
  EXPECT_EQ(StoredNumber(u"ShowStoredProcWizard"_s), 0u);
  EXPECT_FALSE(StoredNames(ProductKey).contains(u"CodeInsightPanelDelay"_s));
  EXPECT_EQ(StoredText(ConfigKey(uuid), u"Name"_s), u"Hidden one"_s);
  EXPECT_EQ(StoredNames(AIAssistantKey()).contains(u"AIAssistantDefaultConfig"_s), false);
  // The key is kept only in its protected form, and reads back as it was.
  const QString key = StoredText(ConfigKey(uuid), u"APIKey"_s).value_or(QString());
  EXPECT_TRUE(key.startsWith(ProtectedAPIKeyPrefix)) << key.toStdString();
  LoadOptions();
  ASSERT_EQ(AIAssistantConfigs.size(), 1u);
  EXPECT_EQ(AIAssistantConfigs.front()->FAPIKey_Cache, u"sk-plain"_s);
  EXPECT_TRUE(AIAssistantConfigs.front()->FIsHidden_Cache);
  EXPECT_EQ(DeverirOptions.GridZoom, 150);
}

// The proxy password field shows a placeholder for the stored password: left alone it keeps
// the stored password, typed over it stores the new one, cleared it removes the value, and
// Restore Defaults puts the placeholder back.
TEST_F(OptionFormTest, TheUntouchedPasswordPlaceholderKeepsTheStoredPassword)
{
  const QString stored = EncryptStoredString(u"old secret"_s);
  const struct {
    const char* Label;
    std::function<void(QLineEdit&, TOptionForm&)> Act;
    std::optional<QString> Expected;
  } cases[] = {
    {"untouched", [](QLineEdit&, TOptionForm&) {}, u"old secret"_s},
    {"tabbed past", [](QLineEdit& edit, TOptionForm&) { QTest::keyClick(&edit, Qt::Key_Tab); }, u"old secret"_s},
    {"typed over", [](QLineEdit& edit, TOptionForm&) { QTest::keyClicks(&edit, u"new"_s); }, u"new"_s},
    {"cleared", [](QLineEdit& edit, TOptionForm&) { QTest::keyClick(&edit, Qt::Key_Backspace); }, std::nullopt},
    {"restored to defaults",
     [](QLineEdit& edit, TOptionForm& form) {
       QTest::keyClicks(&edit, u"changed"_s);
       form.SetNode(TOptionPage::Connectivity);
       form.btDefault->click();
     },
     u"old secret"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Store(ProductKey, u"DeverirProxyPassword"_s, stored);
    const std::unique_ptr<TOptionForm> form = Open();
    // The proxy's fields take keys while the proxy is on.
    Control<QCheckBox>(*form, u"ckDeverirProxy"_s)->setChecked(true);
    QLineEdit* password = Control<QLineEdit>(*form, u"edProxyPassword"_s);
    EXPECT_EQ(password->text(), TOptionForm::PasswordPlaceholder);
    c.Act(*password, *form);
    ASSERT_TRUE(PressOK(*form));
    const std::optional<QString> written = StoredText(ProductKey, u"DeverirProxyPassword"_s);
    EXPECT_EQ(written.has_value(), c.Expected.has_value());
    if (written && c.Expected)
      EXPECT_EQ(DecryptUserSecret(*written), *c.Expected);
    EXPECT_EQ(DecryptUserSecret(DeverirOptions.DeverirProxyPassword), c.Expected.value_or(QString()));
  }
}

// With no proxy password stored (a fresh home, or an empty value) the field is empty, not the
// placeholder of a stored one, after Restore Defaults too; OK then stores no password.
TEST_F(OptionFormTest, WithNoStoredPasswordThePasswordFieldIsEmpty)
{
  for (const bool storedEmpty : {false, true}) {
    SCOPED_TRACE(storedEmpty ? "an empty value stored" : "a fresh home");
    if (storedEmpty)
      Store(ProductKey, u"DeverirProxyPassword"_s, QString());
    else
      ASSERT_EQ(StoredText(ProductKey, u"DeverirProxyPassword"_s), std::nullopt);
    const std::unique_ptr<TOptionForm> form = Open();
    form->show();
    form->SetNode(TOptionPage::Connectivity);
    Control<QCheckBox>(*form, u"ckDeverirProxy"_s)->setChecked(true);
    QLineEdit* password = Control<QLineEdit>(*form, u"edProxyPassword"_s);
    EXPECT_TRUE(password->isVisible());
    EXPECT_EQ(password->text(), QString());
    form->btDefault->click();
    EXPECT_EQ(password->text(), QString());
    ASSERT_TRUE(PressOK(*form));
    EXPECT_EQ(StoredText(ProductKey, u"DeverirProxyPassword"_s).value_or(QString()), QString());
    EXPECT_EQ(DeverirOptions.DeverirProxyPassword, QString());
  }
}

// The proxy password has the reveal button of every password edit: the stored password's
// placeholder is never revealed, and a password typed over it shows in plain text on a click. The
// button shows the program's own pictures, greyed while masked, also on a desktop without an icon
// theme; the revealed one stands out from the edit in both themes.
TEST_F(OptionFormTest, TheProxyPasswordIsRevealedOnlyOnceTyped)
{
  const QString iconTheme = QIcon::themeName();
  QIcon::setThemeName(u"no-such-icon-theme"_s);
  const auto restoreTheme = qScopeGuard([&iconTheme] { QIcon::setThemeName(iconTheme); });
  Store(ProductKey, u"DeverirProxyPassword"_s, EncryptStoredString(u"old secret"_s));
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  form->SetNode(TOptionPage::Connectivity);
  Control<QCheckBox>(*form, u"ckDeverirProxy"_s)->setChecked(true);
  QLineEdit* password = Control<QLineEdit>(*form, u"edProxyPassword"_s);
  ASSERT_EQ(password->actions().size(), 1);
  QAction* reveal = password->actions().first();
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(reveal->isVisible()) << "the stored password's placeholder offers no reveal";
  password->setFocus();
  QTest::keyClicks(password, u"typed"_s);
  EXPECT_EQ(password->text(), u"typed"_s);
  ASSERT_TRUE(reveal->isVisible());

  const auto picture = [reveal] { return reveal->icon().pixmap(16, 16).toImage(); };
  // The masked picture is the greyed one in either theme; pictures in test-output/completion.
  std::array<QImage, 2> masked;
  DrawInBothThemes([&](bool dark) {
    masked[dark] = picture();
    EXPECT_TRUE(HasPaintedPixel(masked[dark])) << dark;
    return masked[dark];
  });
  ShootInBothThemes(form.get(), u"completion"_s, u"options-proxy-password-masked"_s);
  reveal->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(password->text(), u"typed"_s);
  ExpectContrastInShots(
    form.get(), u"options-proxy-password-reveal"_s,
    [&] { return ToolButtonIconPlaces(password->findChildren<QToolButton*>(), form.get()); }, [&](bool dark) {
      EXPECT_TRUE(HasPaintedPixel(picture())) << dark;
      EXPECT_NE(picture(), masked[dark]) << dark << ": the revealed text shows the picture in full colour";
    }, u"completion"_s);
  reveal->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(picture(), masked[0]);
}

// OK hands the proxy to the core library: SOCKS5 as 1, the password in plain form.
TEST_F(OptionFormTest, OKPushesTheProxyIntoTheCoreLibrary)
{
  const std::unique_ptr<TOptionForm> form = Open();
  Control<QCheckBox>(*form, u"ckDeverirProxy"_s)->setChecked(true);
  Control<QComboBox>(*form, u"cbProxyType"_s)->setCurrentIndex(1);
  Control<QLineEdit>(*form, u"edProxyHost"_s)->setText(u"127.0.0.1"_s);
  Control<QLineEdit>(*form, u"edProxyPort"_s)->setText(u"3128"_s);
  Control<QLineEdit>(*form, u"edProxyPassword"_s)->setText(u"pw"_s);
  ASSERT_TRUE(PressOK(*form));
  const auto pushed = Properties(CCDeverir->getOptions());
  EXPECT_EQ(pushed.at(33), Engine::TPropertyValue(true));
  EXPECT_EQ(pushed.at(34), Engine::TPropertyValue(int32_t(1)));
  EXPECT_EQ(pushed.at(35), Engine::TPropertyValue(u"127.0.0.1"_s));
  EXPECT_EQ(pushed.at(36), Engine::TPropertyValue(uint32_t(3128)));
  EXPECT_EQ(pushed.at(38), Engine::TPropertyValue(u"pw"_s));
  EXPECT_EQ(StoredText(ProductKey, u"DeverirProxyType"_s), u"CURLPROXY_SOCKS5"_s);
}

// A settings file that cannot be written, or a value that is wrong, keeps the dialog open with
// an error: the file and the running options are as they were.
TEST_F(OptionFormTest, AFailedStoreOrAWrongValueChangesNothing)
{
  Store(ProductKey, u"GridZoom"_s, uint32_t(150));
  const struct {
    const char* Label;
    std::function<void(TOptionForm&)> Break;
    QString Message;
  } cases[] = {
    {"the settings file locked away",
     [](TOptionForm&) {
       const QString lock = TDeverirRegistry::FileName(TRegRoot::CurrentUser) + u".lock"_s;
       QFile::remove(lock);
       ASSERT_TRUE(QDir().mkpath(lock));
     },
     u"cannot be saved"_s},
    {"a port out of range", [](TOptionForm& form) { Control<QLineEdit>(form, u"edProxyPort"_s)->setText(u"70000"_s); },
     u"proxy port"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    FMessages.clear();
    const std::unique_ptr<TOptionForm> form = Open();
    const QByteArray before = FRegistry.UserFileBytes();
    const TDeverirOptions running = DeverirOptions;
    Control<QCheckBox>(*form, u"ckAutoCheckUpdate"_s)->setChecked(false);
    Control<QLineEdit>(*form, u"edHistoryLogMaxBatchCount"_s)->setText(u"3"_s);
    c.Break(*form);
    EXPECT_FALSE(PressOK(*form));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.first().contains(c.Message)) << FMessages.first().toStdString();
    EXPECT_EQ(FRegistry.UserFileBytes(), before);
    EXPECT_TRUE(DeverirOptions == running);
    QDir(TDeverirRegistry::FileName(TRegRoot::CurrentUser) + u".lock"_s).removeRecursively();
  }
}

// A stored language this build does not offer, or a choice the dialog does not know, keeps its
// stored value; a theme name that is no theme checks neither radio, and OK stores the light
// theme.
TEST_F(OptionFormTest, StoredChoicesTheDialogDoesNotOffer)
{
  Store(ProductKey, u"UILanguageEN"_s, u"DE"_s);
  Store(ProductKey, u"RowShading"_s, u"grsChecker"_s);
  Store(ProductKey, u"CodeInsightSchemaAction"_s, u"ciOpen"_s);
  Store(ProductKey, u"DeverirTheme"_s, u"themeSepia"_s);
  const std::unique_ptr<TOptionForm> form = Open();
  EXPECT_FALSE(Control<QRadioButton>(*form, u"rbWindowsTheme"_s)->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*form, u"rbDarkTheme"_s)->isChecked());
  EXPECT_EQ(Control<QRadioButton>(*form, u"rbWindowsTheme"_s)->text(), u"Light"_s);
  EXPECT_EQ(Control<QRadioButton>(*form, u"rbDarkTheme"_s)->text(), u"Dark"_s);
  ASSERT_TRUE(PressOK(*form));
  EXPECT_EQ(StoredText(ProductKey, u"UILanguageEN"_s), u"DE"_s);
  EXPECT_EQ(StoredText(ProductKey, u"RowShading"_s), u"grsChecker"_s);
  EXPECT_EQ(StoredText(ProductKey, u"CodeInsightSchemaAction"_s), u"ciOpen"_s);
  EXPECT_EQ(StoredText(ProductKey, u"DeverirTheme"_s), u"themeWindows"_s);
}

// The pages kept out of the tree hold every loaded value: OK with no change stores each value
// as it was, and a zoom that no item offers keeps its stored number.
TEST_F(OptionFormTest, HiddenPagesGiveBackWhatTheyLoaded)
{
  const std::pair<QString, TStoredValue> stored[] = {
    {u"DockingStyle2"_s, uint32_t(3)},
    {u"StartupOption"_s, uint32_t(2)},
    {u"UseCodeCompletion"_s, uint32_t(0)},
    {u"CodeCompletionStyle"_s, u"codeCompleteStyleSelect"_s},
    {u"CodeInsightPanelDelay"_s, uint32_t(750)},
    {u"CodeInsightFieldAction"_s, u"ciView"_s},
    {u"SyntaxHighlightingSize"_s, uint32_t(25)},
    {u"EditorTabStops"_s, uint32_t(8)},
    {u"EditorKeywordsColor"_s, uint32_t(0x123456)},
    {u"EditorFontSize"_s, uint32_t(13)},
    {u"NoOfRows"_s, uint32_t(250)},
    {u"AutoBeginTransaction"_s, uint32_t(1)},
    {u"RowShading"_s, u"grsAltRows"_s},
    {u"GridZoom"_s, uint32_t(130)},
    {u"DateFormat"_s, u"DD/MM/YYYY"_s},
    {u"DateTimeTimeZoneOffset"_s, u"+02:00"_s},
    {u"AutoSaveModel"_s, uint32_t(0)},
    {u"AutoSaveChartsInterval"_s, uint32_t(600)},
    {u"GridEditColorDark"_s, uint32_t(0x00AA00)},
  };
  for (const auto& [name, value] : stored)
    Store(ProductKey, name, value);
  const std::unique_ptr<TOptionForm> form = Open();
  EXPECT_TRUE(Control<QRadioButton>(*form, u"rbDockingStyleTabIncludeMain"_s)->isChecked());
  EXPECT_EQ(Control<QComboBox>(*form, u"cbGridZoom"_s)->currentIndex(), -1);
  EXPECT_FALSE(Control<QCheckBox>(*form, u"ckAutoSelectFirstSuggestion"_s)->isEnabled());
  ASSERT_TRUE(PressOK(*form));
  for (const auto& [name, value] : stored) {
    SCOPED_TRACE(name.toStdString());
    if (const QString* text = std::get_if<QString>(&value))
      EXPECT_EQ(StoredText(ProductKey, name), *text);
    else
      EXPECT_EQ(StoredNumber(name), std::get<uint32_t>(value));
  }
}

// The lists offer their items with the attached values, numbers fall back as the store expects,
// and the switches enable what depends on them.
TEST_F(OptionFormTest, HiddenPagesCheckWhatTheyRead)
{
  const std::unique_ptr<TOptionForm> form = Open();
  const auto items = [&](const QString& name) {
    QList<std::pair<QString, int>> listed;
    const QComboBox* list = Control<QComboBox>(*form, name);
    for (int i = 0; i < list->count(); ++i)
      listed.append({list->itemText(i), list->itemData(i).toInt()});
    return listed;
  };
  EXPECT_EQ(items(u"cbGridZoom"_s), (QList<std::pair<QString, int>>{{u"50%"_s, 50},
                                                                    {u"75%"_s, 75},
                                                                    {u"90%"_s, 90},
                                                                    {u"100%"_s, 100},
                                                                    {u"110%"_s, 110},
                                                                    {u"125%"_s, 125},
                                                                    {u"150%"_s, 150},
                                                                    {u"200%"_s, 200}}));
  EXPECT_EQ(items(u"cbCodeInsightDASchema"_s),
            (QList<std::pair<QString, int>>{{u"Edit"_s, ciDesign}, {u"Reveal in Navigation Pane"_s, ciReveal}}));
  EXPECT_EQ(items(u"cbCodeInsightDATable"_s).size(), 3);

  QCheckBox* limit = Control<QCheckBox>(*form, u"ckLimitRecord"_s);
  QLineEdit* rows = Control<QLineEdit>(*form, u"edNoOfRows"_s);
  limit->setChecked(false);
  EXPECT_FALSE(rows->isEnabled());
  limit->setChecked(true);
  EXPECT_TRUE(rows->isEnabled());

  const struct {
    const char* Edit;
    QString Typed;
    int32_t TDeverirOptions::*Option;
    int32_t Expected;
  } numbers[] = {
    {"edNoOfRows", u"0"_s, &TDeverirOptions::NoOfRows, 1000},
    {"edEditorTabStops", u"four"_s, &TDeverirOptions::EditorTabStops, 2},
    {"edSyntaxHighlightingSize", u""_s, &TDeverirOptions::SyntaxHighlightingSize, 10},
    {"edAutoSaveQueryInterval", u"x"_s, &TDeverirOptions::AutoSaveInterval, DeverirOptions.AutoSaveInterval},
  };
  for (const auto& number : numbers)
    Control<QLineEdit>(*form, QLatin1String(number.Edit))->setText(number.Typed);
  ASSERT_TRUE(PressOK(*form));
  for (const auto& number : numbers)
    EXPECT_EQ(DeverirOptions.*number.Option, number.Expected) << number.Edit;
}

// An empty date format shows the hint's rendering as example and output; a typed one renders
// itself; leaving the edit empties both.
TEST_F(OptionFormTest, TheDateFormatsShowTheirExamples)
{
  const std::unique_ptr<TOptionForm> form = Open();
  QLineEdit* date = Control<QLineEdit>(*form, u"edDateFormat"_s);
  QLabel* example = Control<QLabel>(*form, u"laExample"_s);
  QLabel* output = Control<QLabel>(*form, u"laOutput"_s);
  date->setText(u"YYYY"_s);
  const QString year = QString::number(QDate::currentDate().year());
  EXPECT_TRUE(example->text().startsWith(year)) << example->text().toStdString();
  EXPECT_EQ(output->text(), year);
  date->clear();
  EXPECT_EQ(output->text(), example->text());
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(date, &out);
  EXPECT_TRUE(example->text().isEmpty());
  EXPECT_TRUE(output->text().isEmpty());
}

// The chosen theme is stored for the next start; the running one stays.
TEST_F(OptionFormTest, ANewThemeWaitsForTheNextStart)
{
  const std::unique_ptr<TOptionForm> form = Open();
  const TDeverirTheme running = AppTheme();
  Control<QRadioButton>(*form, running == themeDark ? u"rbWindowsTheme"_s : u"rbDarkTheme"_s)->setChecked(true);
  ASSERT_TRUE(PressOK(*form));
  EXPECT_EQ(AppTheme(), running);
  EXPECT_EQ(StoredText(ProductKey, u"DeverirTheme"_s), running == themeDark ? u"themeWindows"_s : u"themeDark"_s);
}

// Each theme's preview shows that theme's colours whichever theme runs, stands above its radio,
// and a click on it checks that radio, which OK then stores.
TEST_F(OptionFormTest, ThemePreviewsShowTheirThemeAndAClickChoosesIt)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const struct {
    QString Image;
    QString Radio;
    bool Dark;
    QString Stored;
  } themes[] = {
    {u"imgDarkTheme"_s, u"rbDarkTheme"_s, true, u"themeDark"_s},
    {u"imgWindowsTheme"_s, u"rbWindowsTheme"_s, false, u"themeWindows"_s},
  };
  for (const auto& theme : themes) {
    auto* image = Control<TImage>(*form, theme.Image);
    auto* radio = Control<QRadioButton>(*form, theme.Radio);
    const QImage picture = image->grab().toImage();
    // The middle of the window body, below its title bar and right of its tree.
    const QColor body = picture.pixelColor(picture.width() * 90 / 136, picture.height() / 2);
    EXPECT_EQ(body.lightness() < 100, theme.Dark) << theme.Image.toStdString() << ' ' << body.name().toStdString();
    const QRect imageRect(image->mapTo(form.get(), QPoint()), image->size());
    const QRect radioRect(radio->mapTo(form.get(), QPoint()), radio->size());
    EXPECT_GE(radioRect.top(), imageRect.bottom()) << theme.Radio.toStdString();
    EXPECT_LE(std::abs(radioRect.center().x() - imageRect.center().x()), 1) << theme.Radio.toStdString();
    QTest::mouseClick(image, Qt::LeftButton, {}, image->rect().center());
    EXPECT_TRUE(radio->isChecked()) << theme.Image.toStdString();
  }
  ASSERT_TRUE(PressOK(*form));
  EXPECT_EQ(StoredText(ProductKey, u"DeverirTheme"_s), u"themeWindows"_s);
}

// Each log's limits are editable while the log is on, each edit while its own box is checked.
TEST_F(OptionFormTest, TheLogLimitsFollowTheirSwitches)
{
  const std::unique_ptr<TOptionForm> form = Open();
  const struct {
    bool On;
    bool Count;
    bool Size;
    bool CountBoxEnabled;
    bool CountEditEnabled;
    bool SizeEditEnabled;
  } cases[] = {{false, true, true, false, false, false},
               {true, true, true, true, true, true},
               {true, false, true, true, false, true},
               {true, true, false, true, true, false}};
  for (const QString& log : {u"History"_s, u"Diagnostic"_s})
    for (const auto& c : cases) {
      SCOPED_TRACE((log + u" %1%2%3"_s.arg(c.On).arg(c.Count).arg(c.Size)).toStdString());
      Control<QCheckBox>(*form, u"ckEnable%1Logging"_s.arg(log))->setChecked(c.On);
      Control<QCheckBox>(*form, u"ckEnable%1LogMaxBatchCount"_s.arg(log))->setChecked(c.Count);
      Control<QCheckBox>(*form, u"ckEnable%1LogMaxSizeForEachBatch"_s.arg(log))->setChecked(c.Size);
      EXPECT_EQ(Control<QCheckBox>(*form, u"ckEnable%1LogMaxBatchCount"_s.arg(log))->isEnabled(), c.CountBoxEnabled);
      EXPECT_EQ(Control<QLineEdit>(*form, u"ed%1LogMaxBatchCount"_s.arg(log))->isEnabled(), c.CountEditEnabled);
      EXPECT_EQ(Control<QLineEdit>(*form, u"ed%1LogMaxSizeForEachBatch"_s.arg(log))->isEnabled(), c.SizeEditEnabled);
    }
  // The defaults: history on, diagnostic off with its limits kept ready.
  form->SetNode(TOptionPage::Logging);
  form->btDefault->click();
  EXPECT_TRUE(Control<QCheckBox>(*form, u"ckEnableHistoryLogging"_s)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(*form, u"ckEnableDiagnosticLogging"_s)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*form, u"edDiagnosticLogMaxBatchCount"_s)->text(), u"10"_s);
  EXPECT_EQ(Control<QLineEdit>(*form, u"edDiagnosticLogMaxSizeForEachBatch"_s)->text(), u"50"_s);
}

// The Logging page reads as the user expects: its title carries the restart mark, each log's
// switch and limits say what they do, and the folder button and its menu's first entry read alike.
TEST_F(OptionFormTest, TheLoggingPageCaptions)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->SetNode(TOptionPage::Logging);
  const std::pair<QString, QString> checks[] = {
    {u"ckEnableHistoryLogging"_s, u"Enable history logging"_s},
    {u"ckEnableHistoryLogMaxBatchCount"_s, u"Maximum number of files to keep"_s},
    {u"ckEnableHistoryLogMaxSizeForEachBatch"_s, u"Maximum size of each file"_s},
    {u"ckEnableDiagnosticLogging"_s, u"Enable diagnostic logging"_s},
    {u"ckEnableDiagnosticLogMaxBatchCount"_s, u"Maximum number of files to keep"_s},
    {u"ckEnableDiagnosticLogMaxSizeForEachBatch"_s, u"Maximum size of each file"_s}};
  for (const auto& [name, caption] : checks)
    EXPECT_EQ(Control<QCheckBox>(*form, name)->text(), caption) << name.toStdString();
  QStringList titles;
  for (const QLabel* label : Control<QCheckBox>(*form, u"ckEnableHistoryLogging"_s)->parentWidget()->findChildren<QLabel*>())
    if (label->isVisibleTo(form.get()) && label->text().startsWith(u"Logging"_s))
      titles << label->text();
  EXPECT_EQ(titles, QStringList{u"Logging *"_s});
  auto* button = Control<QToolButton>(*form, u"btOpenLogFolder"_s);
  EXPECT_EQ(button->text(), u"Open Containing Folder..."_s);
  ASSERT_TRUE(button->menu());
  QStringList entries;
  for (const QAction* action : button->menu()->actions())
    entries << action->text();
  EXPECT_EQ(entries, (QStringList{u"Open Containing Folder..."_s, u"Export Logs..."_s}));
}

// Folders: blank fields keep their folders; the logs and profiles rows show only while the
// folders are chosen by hand, and only then is the logs folder stored.
TEST_F(OptionFormTest, FolderFieldsAndTheManualSwitch)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  form->SetNode(TOptionPage::FileLocations);
  const QString root = FolderOptions.RootPath;
  QCheckBox* manual = Control<QCheckBox>(*form, u"ckManualPaths"_s);
  QLineEdit* logs = Control<QLineEdit>(*form, u"edLogSavePath"_s);
  manual->setChecked(false);
  EXPECT_FALSE(logs->isVisible());
  manual->setChecked(true);
  EXPECT_TRUE(logs->isVisible());
  Control<QLineEdit>(*form, u"edRootSavePath"_s)->setText(u"   "_s);
  logs->setText(Home() + u"/my logs"_s);
  ASSERT_TRUE(PressOK(*form));
  EXPECT_EQ(StoredText(ProductKey, u"RootPath"_s), root);
  EXPECT_EQ(StoredText(ProductKey, u"LogsPath"_s), Home() + u"/my logs"_s);
  EXPECT_EQ(StoredNumber(u"ManualPaths"_s), 1u);
}

// The Code Insight page's "Clear Code Completion Info", beside "Use code completion", clears the
// core library's identifiers and says so.
TEST_F(OptionFormTest, ClearingTheCodeCompletionInfoSaysSo)
{
  const std::unique_ptr<TOptionForm> form = Open();
  auto* clear = Control<QPushButton>(*form, u"btClearCodeCompletionInfo"_s);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->text(), u"Clear Code Completion Info"_s);
  const QCheckBox* completion = Control<QCheckBox>(*form, u"ckUseCodeCompletion"_s);
  EXPECT_EQ(clear->parentWidget(), completion->parentWidget());
  clear->click();
  EXPECT_EQ(FMessages, QStringList{u"Code completion info is cleared."_s});
}

// The rows this program hides keep what they hold: the database kinds' own profiles folders and
// the external editor never show; OK takes a kind's folder typed into its row while the folders
// are chosen by hand (a blank one keeps its folder) and stores the external editor's path, which
// its "..." button picks from a file dialog opened on the path's folder.
TEST_F(OptionFormTest, TheHiddenPathRowsKeepTheirValues)
{
  QTemporaryDir tools;
  const QString editor = tools.filePath(u"editor"_s), other = tools.filePath(u"other-editor"_s);
  for (const QString& path : {editor, other}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  {
    TDeverirRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProductKey, true) && reg.WriteString(u"ExternalEditor"_s, editor));
  }
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  form->SetNode(TOptionPage::FileLocations);
  Control<QCheckBox>(*form, u"ckManualPaths"_s)->setChecked(true);
  const QString kinds[] = {u"MYSQL"_s, u"PGSQL"_s, u"ORA"_s,     u"SQLITE"_s,   u"MSSQL"_s,
                           u"MARIADB"_s, u"MONGODB"_s, u"REDIS"_s, u"SNOWFLAKE"_s};
  for (const QString& kind : kinds) {
    QLineEdit* edit = Control<QLineEdit>(*form, u"edProfileSavePath"_s + kind);
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->isVisible()) << kind.toStdString();
    EXPECT_TRUE(Control<QToolButton>(*form, u"btProfileSavePath"_s + kind));
  }
  EXPECT_EQ(Control<QLineEdit>(*form, u"edProfileSavePathREDIS"_s)->text(), FolderOptions.KindProfilesPaths[dkRedis]);
  const QString redis = FolderOptions.KindProfilesPaths[dkRedis];
  Control<QLineEdit>(*form, u"edProfileSavePathMYSQL"_s)->setText(Home() + u"/mysql profiles"_s);
  Control<QLineEdit>(*form, u"edProfileSavePathREDIS"_s)->setText(u"  "_s);

  form->SetNode(TOptionPage::Environment);
  QLineEdit* editorEdit = Control<QLineEdit>(*form, u"edExternalEditor"_s);
  ASSERT_TRUE(editorEdit);
  EXPECT_FALSE(editorEdit->isVisible());
  EXPECT_EQ(editorEdit->text(), editor);
  QString openedIn;
  OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
    openedIn = dialog.directory().absolutePath();
    auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
    ASSERT_NE(name, nullptr);
    name->setText(other);
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
  });
  Control<QToolButton>(*form, u"btExternalEditor"_s)->click();
  EXPECT_EQ(openedIn, QFileInfo(editor).absolutePath());
  EXPECT_EQ(editorEdit->text(), other);

  ASSERT_TRUE(PressOK(*form));
  EXPECT_EQ(FolderOptions.KindProfilesPaths[dkMySQL], Home() + u"/mysql profiles"_s);
  EXPECT_EQ(FolderOptions.KindProfilesPaths[dkRedis], redis);
  EXPECT_EQ(DeverirOptions.ExternalEditor, other);
  EXPECT_EQ(StoredText(ProductKey, u"ExternalEditor"_s), other);
}

// The database tools' rows of the Environment page are hidden in this program and keep their
// behaviour: each shows the path read from its database kind's key; double-clicking it opens its
// file dialog with its own filters, in the path's folder with the path as the file name; a file
// that does not exist yet can be named; OK hands the paths to the running program without
// writing them.
TEST_F(OptionFormTest, TheDatabaseToolRowsPickTheirFilesAndLastUntilTheProgramEnds)
{
  const QStringList allFiles{u"All files (*)"_s};
  const struct {
    QString Edit;
    TDatabaseKind Kind;
    QString Value;
    QString TToolPaths::* Path;
    QStringList Filters;
  } rows[] = {
    {u"edSQLPlus"_s, dkOracle, u"SQLPlusPath"_s, &TToolPaths::SQLPlusPath, {u"sqlplus (sqlplus)"_s, allFiles[0]}},
    {u"edMongoShellPath"_s, dkMongoDB, u"MongoShellPath"_s, &TToolPaths::MongoShellPath, allFiles},
    {u"edMongoDumpPath"_s, dkMongoDB, u"MongoDumpPath"_s, &TToolPaths::MongoDumpPath, allFiles},
    {u"edMongoRestorePath"_s, dkMongoDB, u"MongoRestorePath"_s, &TToolPaths::MongoRestorePath, allFiles},
    {u"edMongoImportPath"_s, dkMongoDB, u"MongoImportPath"_s, &TToolPaths::MongoImportPath, allFiles},
    {u"edMongoExportPath"_s, dkMongoDB, u"MongoExportPath"_s, &TToolPaths::MongoExportPath, allFiles},
    {u"edSnowSQL"_s, dkSnowflake, u"SnowSQLPath"_s, &TToolPaths::SnowSQLPath, {u"snowsql (snowsql)"_s, allFiles[0]}},
    {u"edDISQL"_s, dkDameng, u"DISQLPath"_s, &TToolPaths::DISQLPath, {u"disql (disql)"_s, allFiles[0]}},
  };
  QTemporaryDir tools;
  ASSERT_TRUE(tools.isValid());
  const auto keyOf = [](TDatabaseKind kind) { return QString::fromUtf16(DatabaseKindProducts[kind].Key); };
  for (const auto& row : rows) {
    const QString stored = tools.filePath(row.Value);
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TDeverirRegistry reg;
    ASSERT_TRUE(reg.OpenKey(keyOf(row.Kind), true) && reg.WriteString(row.Value, stored));
  }
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  form->SetNode(TOptionPage::Environment);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Edit.toStdString());
    const QString stored = tools.filePath(row.Value);
    QLineEdit* edit = Control<QLineEdit>(*form, row.Edit);
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(Control<QToolButton>(*form, u"bt"_s + row.Edit.mid(2)));
    EXPECT_EQ(edit->text(), stored);
    const QString missing = tools.filePath(u"new/"_s + row.Value);
    QStringList filters;
    QString openedIn, presetName;
    OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
      filters = dialog.nameFilters();
      openedIn = dialog.directory().absolutePath();
      auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
      ASSERT_NE(name, nullptr);
      presetName = name->text();
      name->setText(missing);
      QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(filters, row.Filters);
    ExpectEachPatternShownOnce(filters, row.Edit.toStdString());
    EXPECT_EQ(openedIn, tools.path());
    EXPECT_EQ(presetName, QFileInfo(stored).fileName());
    EXPECT_EQ(edit->text(), missing);
  }
  ASSERT_TRUE(PressOK(*form));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Edit.toStdString());
    EXPECT_EQ(ToolPaths.*row.Path, tools.filePath(u"new/"_s + row.Value));
    EXPECT_EQ(StoredText(keyOf(row.Kind), row.Value), tools.filePath(row.Value));
  }
}

// The export wizard's folder row is hidden in this program and keeps its behaviour: it shows the
// stored folder, double-clicking it opens the folder picker there (on "Desktop" when empty), a
// cancel changes nothing, and the folder chosen is stored and read back at the next start.
TEST_F(OptionFormTest, TheExportWizardFolderRoundTripsThroughTheStore)
{
  QTemporaryDir folders;
  ASSERT_TRUE(folders.isValid() && QDir(folders.path()).mkdir(u"chosen"_s) && QDir().mkpath(Home() + u"/Desktop"_s));
  {
    TDeverirRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProductKey, true) && reg.WriteString(u"ExportWizardPath"_s, folders.path()));
  }
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  form->SetNode(TOptionPage::FileLocations);
  Control<QCheckBox>(*form, u"ckManualPaths"_s)->setChecked(true);
  QLineEdit* edit = Control<QLineEdit>(*form, u"edExportWizardPath"_s);
  ASSERT_TRUE(edit);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_TRUE(Control<QToolButton>(*form, u"btExportWizardPath"_s));
  EXPECT_EQ(edit->text(), folders.path());

  QString openedIn;
  OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
    openedIn = dialog.directory().absolutePath();
    dialog.reject();
  });
  edit->clear();
  QTest::mouseDClick(edit, Qt::LeftButton);
  EXPECT_EQ(openedIn, Home() + u"/Desktop"_s);
  EXPECT_EQ(edit->text(), QString());

  const QString chosen = folders.filePath(u"chosen"_s);
  OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
    dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(chosen);
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  Control<QToolButton>(*form, u"btExportWizardPath"_s)->click();
  EXPECT_EQ(QDir(edit->text()).canonicalPath(), QDir(chosen).canonicalPath());
  ASSERT_TRUE(PressOK(*form));
  EXPECT_EQ(QDir(DeverirOptions.ExportWizardPath).canonicalPath(), QDir(chosen).canonicalPath());
  LoadOptions();
  EXPECT_EQ(QDir(DeverirOptions.ExportWizardPath).canonicalPath(), QDir(chosen).canonicalPath());
}

// In this program the Environment page shows the two titles and the Oracle client row only; the
// client's combo box opens its file dialog on a double-click too, and takes a library that does
// not exist yet.
TEST_F(OptionFormTest, TheEnvironmentPageShowsTheOracleClientRowOnly)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  form->SetNode(TOptionPage::Environment);
  QCoreApplication::processEvents();
  QStringList visibleTexts;
  for (const QLabel* label : form->PageWidget(TOptionPage::Environment)->findChildren<QLabel*>())
    if (label->isVisible())
      visibleTexts << label->text();
  EXPECT_EQ(visibleTexts, (QStringList{u"Executables"_s, u"OCI Environment"_s, u"OCI library (libclntsh.so) *:"_s}));
  QComboBox* client = Control<QComboBox>(*form, u"cbOCIDLL"_s);
  ASSERT_TRUE(client);
  QTemporaryDir folder;
  const QString missing = folder.filePath(u"libclntsh.so.23"_s);
  QStringList filters;
  OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(missing);
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  QTest::mouseDClick(client->lineEdit(), Qt::LeftButton);
  ExpectEachPatternShownOnce(filters, "cbOCIDLL");
  EXPECT_EQ(client->currentText(), missing);
}

// The registration buttons say "Registered Successfully" only when the desktop's entries are
// in place.
TEST_F(OptionFormTest, TheRegistrationButtonsReportWhatHappened)
{
  QTemporaryDir data;
  FEnvironment.Set("XDG_DATA_HOME", QFile::encodeName(data.path()));
  FEnvironment.Set("PATH", QByteArray(""));
  const std::unique_ptr<TOptionForm> form = Open();
  for (const QString& button : {u"btRegisterOnOpenWithList"_s, u"btRegisterDeverirURLProtocol"_s}) {
    SCOPED_TRACE(button.toStdString());
    FMessages.clear();
    QDir(data.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(data.path()));
    Control<QPushButton>(*form, button)->click();
    EXPECT_EQ(FMessages, QStringList{u"Registered Successfully"_s});
    FMessages.clear();
    QDir(data.path() + u"/applications"_s).removeRecursively();
    QFile blocking(data.path() + u"/applications"_s);
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    Control<QPushButton>(*form, button)->click();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_NE(FMessages.first(), u"Registered Successfully"_s);
    QFile::remove(data.path() + u"/applications"_s);
  }
}

// Every page in both themes, saved for a look: the page's background follows the theme and its
// captions are drawn.
TEST_F(OptionFormTest, EveryPageIsDrawnInBothThemes)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/options"_s;
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  // The pages of the tree, then those kept out of it, opened directly.
  const std::pair<TOptionPage, QString> pages[] = {{TOptionPage::General, u"general"_s},
                                                   {TOptionPage::FileLocations, u"file-locations"_s},
                                                   {TOptionPage::Connectivity, u"connectivity"_s},
                                                   {TOptionPage::Environment, u"environment"_s},
                                                   {TOptionPage::Logging, u"logging"_s},
                                                   {TOptionPage::Advanced, u"advanced"_s},
                                                   {TOptionPage::Appearance, u"appearance"_s},
                                                   {TOptionPage::Tabs, u"tabs"_s},
                                                   {TOptionPage::CodeInsight, u"code-insight"_s},
                                                   {TOptionPage::Editor, u"editor"_s},
                                                   {TOptionPage::Records, u"records"_s},
                                                   {TOptionPage::Format, u"format"_s},
                                                   {TOptionPage::AI, u"ai"_s},
                                                   {TOptionPage::AutoRecovery, u"auto-recovery"_s}};
  const TDeverirTheme running = DeverirOptions.DeverirTheme;
  for (const TDeverirTheme theme : {themeDark, themeWindows}) {
    DeverirOptions.DeverirTheme = theme;
    if (theme == themeDark)
      ApplyDarkStyle(false);
    else
      ApplyLightStyle(false);
    for (const auto& [page, name] : pages) {
      SCOPED_TRACE((name + (theme == themeDark ? u" dark"_s : u" light"_s)).toStdString());
      form->ShowPage(page);
      QCoreApplication::processEvents();
      const QImage image = form->grab().toImage();
      ASSERT_FALSE(image.isNull());
      EXPECT_TRUE(image.save(folder + u'/' + name + (theme == themeDark ? u"-dark.png"_s : u"-light.png"_s)));
      const QColor background = image.pixelColor(image.width() - 4, image.height() / 2);
      if (theme == themeDark)
        EXPECT_LT(background.lightness(), 100);
      else
        EXPECT_GT(background.lightness(), 180);
      // The page's first row, right of the tree, holds drawn text.
      const QRect firstRow(form->vtCategory->geometry().right() + 8, 8, 300, 40);
      EXPECT_GT(InkContrast(image, firstRow, background), 3.0);
    }
  }
  DeverirOptions.DeverirTheme = running;
  if (running == themeDark)
    ApplyDarkStyle(false);
  else
    ApplyLightStyle(false);
}

// Going back to a short page after a tall one leaves no scroll bar with nothing to scroll, and
// the Logging page's rows stand at the left like those of the other pages.
TEST_F(OptionFormTest, APageShowsAScrollBarOnlyWhenTallerThanItsRoomAndItsRowsStartAtTheLeft)
{
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ExpectScrollBarOnlyWhenNeeded(*form, "General");
  for (int i = 1; i < form->vtCategory->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = form->vtCategory->topLevelItem(i);
    form->vtCategory->setCurrentItem(item);
    ExpectScrollBarOnlyWhenNeeded(*form, item->text(0).toStdString());
    form->vtCategory->setCurrentItem(form->vtCategory->topLevelItem(0));
    ExpectScrollBarOnlyWhenNeeded(*form, "General after " + item->text(0).toStdString());
  }
  ExpectLoggingRowsAtTheLeft(*form);
}

// The logs' export dialog names its pattern once.
TEST_F(OptionFormTest, TheLogExportDialogNamesItsPatternOnce)
{
  const std::unique_ptr<TOptionForm> form = Open();
  auto* button = Control<QToolButton>(*form, u"btOpenLogFolder"_s);
  ASSERT_TRUE(button && button->menu());
  QAction* exportLogs = button->menu()->actions().value(1);
  ASSERT_TRUE(exportLogs);
  EXPECT_EQ(exportLogs->text(), u"Export Logs..."_s);
  QStringList filters;
  ReadNextFileDialogFilters(filters);
  exportLogs->trigger();
  ExpectEachPatternShownOnce(filters, "Export Logs");
}

class TOptionsObserver : public TNotificationTarget {
  DEVERIR_NOTIFICATION_HANDLERS(TOptionsObserver)
public:
  void OnNotification(void*, const QString& name, TDeverirHandle, void*, void*)
  {
    const std::lock_guard guard(FLock);
    FNames.append(name);
    FOnMainThread.append(QThread::currentThread() == qApp->thread());
  }
  QStringList Names()
  {
    const std::lock_guard guard(FLock);
    return FNames;
  }

  std::mutex FLock;
  QStringList FNames;
  QList<bool> FOnMainThread;
};

DEVERIR_NOTIFICATION_TABLE(TOptionsObserver, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TOptionsObserver, OnNotification))

// After OK the options' notifications come from a worker, in order; the history-logging one
// only when the switch changed against the core library's.
TEST_F(OptionFormTest, OKAnnouncesTheChangeFromAWorkerInOrder)
{
  TDeverirThreadCenter threads;
  DeverirThreadCenter = &threads;
  TCONotificationCenter center(FContext.Handle());
  CONotificationCenter = &center;
  TOptionsObserver observer;
  for (const QString& name :
       {u"CMOptionsChanged"_s, u"CMOptionsDeverirWebConnectionChanged"_s, u"CMOptionsEnableHistoryLoggingChanged"_s})
    center.addObserver(&observer, &observer, u"OnNotification"_s, name, 0, nullptr);

  const QStringList changed{u"CMOptionsChanged"_s, u"CMOptionsDeverirWebConnectionChanged"_s,
                            u"CMOptionsEnableHistoryLoggingChanged"_s};
  std::unique_ptr<TOptionForm> form = Open();
  // The core library holds the loaded options, as after start-up.
  PushOptionsToLibcc();
  Control<QCheckBox>(*form, u"ckEnableHistoryLogging"_s)->setChecked(!DeverirOptions.EnableHistoryLogging);
  ASSERT_TRUE(PressOK(*form));
  EXPECT_TRUE(ServeMainThreadUntil([&] { return observer.Names().size() == 3; }));
  EXPECT_EQ(observer.Names(), changed);
  // OK again without a change: the history-logging notification stays away.
  form = std::make_unique<TOptionForm>();
  ASSERT_TRUE(PressOK(*form));
  EXPECT_TRUE(ServeMainThreadUntil([&] { return observer.Names().size() == 5; }));
  EXPECT_EQ(observer.Names().mid(3), changed.mid(0, 2));
  threads.WaitThreadsTerminate();
  EXPECT_FALSE(observer.FOnMainThread.contains(true));

  center.removeAllObserver(&observer);
  CONotificationCenter = nullptr;
  DeverirThreadCenter = nullptr;
}

// On a screen of 800 x 500 logical pixels the dialog opens inside it, centred on its owner, its
// pages scrolling above OK and Cancel.
TEST_F(OptionFormTest, OpensWithinASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  LoadOptions();
  TSmallScreenOwner owner;
  TOptionForm form(&owner);
  ExpectFitsTheSmallScreen(&form, "options");
  ExpectScrollBarOnlyWhenNeeded(form, "General on the first opening");
  for (int i = form.vtCategory->topLevelItemCount() - 1; i >= 0; --i) {
    form.vtCategory->setCurrentItem(form.vtCategory->topLevelItem(i));
    ExpectScrollBarOnlyWhenNeeded(form, form.vtCategory->topLevelItem(i)->text(0).toStdString());
  }
  ExpectLoggingRowsAtTheLeft(form);
}

} // namespace
