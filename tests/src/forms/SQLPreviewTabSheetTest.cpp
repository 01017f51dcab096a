// The SQL preview page of a form-service form: which scripts it shows in which mode, the
// compare view of the definitions before and after, and that it follows the form's changes.
#include "editor/EESQLPreviewView.h"
#include "forms/LibccBaseForm.h"
#include "forms/SQLPreviewTabSheet.h"
#include "theme/UnderlineTabControl.h"
#include "support/EditorLibrarySuite.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A form whose scripts, newness and mode the test sets.
class TPreviewForm : public TLibccBaseForm {
public:
  // Keyed by preview type: 0 is the script of pending changes, 1 the definition before them and 2
  // the definition after them.
  std::map<int, QByteArray> Scripts;
  bool IsNew = false;
  bool Simple = false;

  // Looking up a type the test did not set yields an empty script, which the page treats as
  // nothing to show.
  QByteArray ObtainSQLForPreviewType(int previewType) override { return Scripts[previewType]; }
  bool GetIsNewDesignForm() override { return IsNew; }
  bool UseSimpleSQLPreview() override { return Simple; }
};

class SQLPreviewTabSheetTest : public TEditorLibrarySuite {
protected:
  // The view factory is global. It has to be in place before a page is set up, and TearDown takes
  // it out again so that it does not carry over into other tests.
  void SetUp() override { InstallEditorSQLPreviewViews(); }
  void TearDown() override { SetSQLPreviewViewFactory(nullptr); }

  // The page on the form's page control, set up, and the form shown with the page current.
  TSQLPreviewTabSheet* ShowPage()
  {
    auto* layout = new QVBoxLayout(&FForm);
    FPages = new QTabWidget(&FForm);
    layout->addWidget(FPages);
    // An ordinary page at index 0 gives the tests somewhere to switch to when the preview has to
    // be hidden.
    FPages->addTab(new QWidget, u"General"_s);
    FForm.AddSQLPreviewTabSheet(FPages);
    FForm.SetupSQLPreviewTabSheet();
    TSQLPreviewTabSheet* page = FForm.SQLPreviewTabSheet();
    FPages->setCurrentWidget(page);
    FForm.show();
    return page;
  }
  // Asks for the widget's own hidden flag, not isVisible(), which would also be false whenever a
  // parent is not on screen.
  static bool Shown(QWidget* widget) { return !widget->isHidden(); }
  static bool Shown(TSQLPreviewView* view) { return !view->Widget()->isHidden(); }
  static TEESQLPreviewView* Editor(TSQLPreviewView* view) { return dynamic_cast<TEESQLPreviewView*>(view); }
  // Selects the tab of the "Changes"/"DDL" switch as a user does, with a click on its caption.
  static void ClickTab(TSQLPreviewTabSheet* page, int index)
  {
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_NE(page->TabSwitch(), nullptr);
    QTest::mouseClick(page->TabSwitch(), Qt::LeftButton, {}, page->TabSwitch()->TabRect(index).center());
  }

  // The page control and its layout are children of this form and go with it, so FPages owns
  // nothing.
  TPreviewForm FForm;
  QTabWidget* FPages = nullptr;
};

TEST_F(SQLPreviewTabSheetTest, ChangesTabShowsThePendingScriptAndFollowsChanges)
{
  FForm.Scripts[0] = "ALTER TABLE \"orders\" ADD \"note\" text;";
  TSQLPreviewTabSheet* page = ShowPage();
  EXPECT_EQ(FPages->tabText(FPages->indexOf(page)), u"SQL Preview"_s);
  ASSERT_NE(page->TabSwitch(), nullptr);
  EXPECT_EQ(page->TabSwitch()->TabText(0), u"Changes"_s);
  EXPECT_EQ(page->TabSwitch()->TabText(1), u"DDL"_s);
  EXPECT_EQ(page->LeftMemo()->Script(), u"ALTER TABLE \"orders\" ADD \"note\" text;"_s);
  EXPECT_TRUE(Shown(page->LeftMemo()));
  EXPECT_FALSE(Shown(page->LeftNoChangePanel()));
  EXPECT_FALSE(Shown(page->RightPanel()));
  EXPECT_FALSE(page->LeftMemo()->ShowLineNumbers());
  ASSERT_NE(Editor(page->LeftMemo()), nullptr);
  EXPECT_TRUE(Editor(page->LeftMemo())->ReadOnly());

  // The form's changes reach the page on the next refresh.
  FForm.Scripts[0] = "DROP VIEW \"v\";";
  page->RefreshControls();
  EXPECT_EQ(page->LeftMemo()->Script(), u"DROP VIEW \"v\";"_s);

  // Nothing to run: the notice instead of the view.
  FForm.Scripts[0].clear();
  page->RefreshControls();
  EXPECT_FALSE(Shown(page->LeftMemo()));
  EXPECT_TRUE(Shown(page->LeftNoChangePanel()));

  // A hidden page is left as it is until it shows again.
  FPages->setCurrentIndex(0);
  FForm.Scripts[0] = "SELECT 1;";
  page->RefreshControls();
  // Still empty from the cleared script above: the refresh did not touch the page while another
  // tab was current.
  EXPECT_TRUE(page->LeftMemo()->Script().isEmpty());
  FPages->setCurrentWidget(page);
  // No refresh is called here; making the page current is enough to bring in the waiting script.
  EXPECT_EQ(page->LeftMemo()->Script(), u"SELECT 1;"_s);
}

// One state of the designed object: Before and After become scripts 1 and 2, and Compared says
// whether the two should stand side by side.
struct TDDLCase {
  const char* Name;
  bool IsNew;
  QByteArray Before;
  QByteArray After;
  bool Compared;
};

TEST_F(SQLPreviewTabSheetTest, DDLTabComparesOnlyAChangedExistingObject)
{
  const TDDLCase cases[] = {
    {"new object", true, "", "CREATE TABLE t (a int);", false},
    {"unchanged object", false, "CREATE TABLE t (a int);", "CREATE TABLE t (a int);", false},
    {"changed object", false, "CREATE TABLE t (\n  a int\n);", "CREATE TABLE t (\n  a int,\n  b text\n);", true},
  };
  TSQLPreviewTabSheet* page = ShowPage();
  for (const TDDLCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FForm.IsNew = c.IsNew;
    FForm.Scripts[1] = c.Before;
    FForm.Scripts[2] = c.After;
    // The round before ended on "DDL", so the click on "Changes" comes first to make the next one
    // a real switch, which loads the new scripts.
    ClickTab(page, 0);
    ClickTab(page, 1);
    EXPECT_EQ(page->IsComparingText(), c.Compared);
    EXPECT_EQ(Shown(page->RightPanel()), c.Compared);
    EXPECT_EQ(Shown(page->LeftTitlePanel()), c.Compared);
    if (c.Compared) {
      EXPECT_EQ(page->LeftMemo()->Script(), QString::fromUtf8(c.Before));
      EXPECT_EQ(page->RightMemo()->Script(), QString::fromUtf8(c.After));
      // The left editor has to know the right one as its partner while they compare; the other
      // cases expect this link to be gone.
      EXPECT_EQ(Editor(page->LeftMemo())->PairMemo(), Editor(page->RightMemo()));
      EXPECT_TRUE(page->LeftMemo()->ShowLineNumbers());
      EXPECT_TRUE(page->LeftMemo()->IsComparing());
      EXPECT_TRUE(page->RightMemo()->IsComparing());
    } else {
      // Without a comparison the left view holds the definition after the changes, so a new object
      // shows its CREATE statement although its Before is empty.
      EXPECT_EQ(page->LeftMemo()->Script(), QString::fromUtf8(c.After));
      EXPECT_EQ(Editor(page->LeftMemo())->PairMemo(), nullptr);
      EXPECT_FALSE(page->LeftMemo()->IsComparing());
    }
  }
  // Back on "Changes" the comparison ends.
  ClickTab(page, 1);
  ClickTab(page, 0);
  // The last case in the table left a comparison running, so these checks show that leaving the
  // tab ends it and unlinks the right view too.
  EXPECT_FALSE(page->IsComparingText());
  EXPECT_FALSE(page->RightMemo()->IsComparing());
  EXPECT_EQ(Editor(page->RightMemo())->PairMemo(), nullptr);
}

TEST_F(SQLPreviewTabSheetTest, SimpleModeShowsTheChangesWithLineNumbersAndNoSwitch)
{
  FForm.Simple = true;
  FForm.Scripts[0] = "UPDATE t SET a = 1;";
  // A definition is supplied as well, to show that simple mode passes over it and takes script 0.
  FForm.Scripts[2] = "CREATE TABLE t (a int);";
  TSQLPreviewTabSheet* page = ShowPage();
  EXPECT_EQ(page->TabSwitch(), nullptr);
  EXPECT_EQ(page->LeftMemo()->Script(), u"UPDATE t SET a = 1;"_s);
  EXPECT_TRUE(page->LeftMemo()->ShowLineNumbers());
  EXPECT_FALSE(Shown(page->RightPanel()));
}

TEST_F(SQLPreviewTabSheetTest, AMongoDBFormCallsItAScriptPreview)
{
  // Set before ShowPage adds the page, so that the page's own caption and the tab's text both get
  // the wording for this connection type.
  FForm.SetCCConnType(ccMONGODB);
  TSQLPreviewTabSheet* page = ShowPage();
  EXPECT_EQ(page->Caption(), u"Script Preview"_s);
  EXPECT_EQ(FPages->tabText(FPages->indexOf(page)), u"Script Preview"_s);
}

TEST_F(SQLPreviewTabSheetTest, APageOfAnotherOwnerShowsNoScript)
{
  QWidget owner;
  // The parent is a plain widget and not a base form, so there is nobody to ask for scripts.
  // Declared after its owner, the page is destroyed first and leaves the owner's children before
  // the owner goes.
  TSQLPreviewTabSheet page(&owner);
  page.SetupControls();
  owner.show();
  page.show();
  EXPECT_EQ(page.ParentBaseForm(), nullptr);
  EXPECT_FALSE(Shown(page.LeftMemo()));
  EXPECT_TRUE(Shown(page.LeftNoChangePanel()));
}

TEST_F(SQLPreviewTabSheetTest, CopyTakesTheSelectionOrElseTheWholeScript)
{
  FForm.Simple = true;
  FForm.Scripts[0] = "SELECT 1;\nSELECT 2;";
  TSQLPreviewView* view = ShowPage()->LeftMemo();
  view->CopySelectedOrAll();
  EXPECT_EQ(QApplication::clipboard()->text(), u"SELECT 1;\nSELECT 2;"_s);
  Editor(view)->SetSelectionStart(0, 0);
  // Positions are line and column, counted from 0: columns 0 to 8 of the first line cover "SELECT
  // 1" and leave out the semicolon.
  Editor(view)->SetSelectionEnd(0, 8);
  view->CopySelectedOrAll();
  EXPECT_EQ(QApplication::clipboard()->text(), u"SELECT 1"_s);
}

TEST_F(SQLPreviewTabSheetTest, WithoutAViewFactoryThePageShowsTheNoticeOnly)
{
  // Undoes the installation made in SetUp, and has to come before ShowPage, where the page would
  // create its views.
  SetSQLPreviewViewFactory(nullptr);
  FForm.Scripts[0] = "SELECT 1;";
  TSQLPreviewTabSheet* page = ShowPage();
  EXPECT_EQ(page->LeftMemo(), nullptr);
  EXPECT_TRUE(Shown(page->LeftNoChangePanel()));
  // Switching tabs must also work while both scripts have no view to go into.
  ClickTab(page, 1);
  EXPECT_FALSE(page->IsComparingText());
}

} // namespace
