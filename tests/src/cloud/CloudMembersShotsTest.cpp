// Pictures of the members dialog and the new-project dialog in both themes at one and two device
// pixels per logical pixel, written to test-output/cloud, with their colours and contrast checked
// where the user reads them.
#include "CloudProjectFixture.h"

#include "cloud/CloudMembersForm.h"
#include "cloud/CloudProjectForm.h"
#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"

#include "support/ContrastShots.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class CloudMembersShots : public CloudProjectFixture {
protected:
  // Each theme's pictures at 1x and 2x, saved as <name>-<theme>[@2x].png; check runs on each.
  void Shoot(QWidget* widget, const QString& name, const std::function<void(const QImage&, bool dark)>& check)
  {
    const TRunningThemeKept kept;
    const QString folder = TestOutputFolder(u"cloud"_s);
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(std::string(dark ? "dark" : "light") + (ratio > 1 ? " 2x" : " 1x"));
        const QImage image = GrabAtRatio(widget, ratio);
        const QString file = folder + u'/' + name + (dark ? u"-dark"_s : u"-light"_s) + (ratio > 1 ? u"@2x.png"_s : u".png"_s);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        check(image, dark);
      }
      return QImage();
    });
  }
  // The widget's area in the picture's logical coordinates.
  static QRect AreaIn(const QWidget* top, const QWidget* widget, const QRect& area)
  {
    return QRect(widget->mapTo(top, area.topLeft()), area.size());
  }
};

TEST_F(CloudMembersShots, TheMembersDialogReadsInBothThemes)
{
  const TCloudTestAccount reader = FService.AddAccount({u"reader@example.com"_s, Password, u"Drew"_s, u"Reader"_s});
  const QString project = FService.AddProject(FOwner.UserId, u"Sales"_s);
  FService.AddMember(project, {reader.UserUuid, reader.UserId, CloudProjectRightsRead, true});
  SignIn(FOwner.UserId);
  TDeverirSyncManageProjectMembersForm form;
  form.PrepareShow(FCloud, {project, u"Sales"_s, FOwner.UserUuid, CloudProjectRightsFull});
  form.show();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form.FLoadingLabel->isVisible(); }));
  ASSERT_EQ(form.Members()->rowCount(), 2);
  QListView* view = form.MemberFormView;
  const QRect ownerRow = view->visualRect(form.Members()->index(0));
  const QRect readerRow = view->visualRect(form.Members()->index(1));
  const TCloudMembersDelegate* delegate = form.Delegate();
  Shoot(&form, u"members-dialog"_s, [&](const QImage& image, bool dark) {
    const QColor base = view->palette().color(QPalette::Base);
    const QRect row = AreaIn(&form, view->viewport(), readerRow);
    // The rows lie on the theme's own base: light on the light theme, dark on the dark one.
    EXPECT_EQ(DominantColor(image, DeviceArea(image, row)), base);
    EXPECT_EQ(RelativeLuminance(base) < 0.2, dark);
    const QRect avatar = delegate->AvatarRect(readerRow);
    const QRect name(avatar.right() + 16, avatar.top(), delegate->RightsRect(readerRow).left() - avatar.right() - 26,
                     avatar.height() / 2);
    EXPECT_GE(AreaContrast(image, AreaIn(&form, view->viewport(), name)), TextContrastMinimum);
    const QRect id = name.translated(0, avatar.height() / 2);
    EXPECT_GE(AreaContrast(image, AreaIn(&form, view->viewport(), id)), MarkContrastMinimum);
    EXPECT_GE(AreaContrast(image, AreaIn(&form, view->viewport(), delegate->RightsRect(ownerRow))), TextContrastMinimum);
    EXPECT_GE(AreaContrast(image, AreaIn(&form, view->viewport(), delegate->RemoveRect(readerRow))), MarkContrastMinimum);
    EXPECT_GE(AreaContrast(image, AreaIn(&form, &form, form.FTotalMemberLabel->geometry())), TextContrastMinimum);
    // The avatar is a picture, not the row's base: most of its middle is drawn in other colours
    // (the default avatar's figure may share the base's colour).
    const QRect middle = DeviceArea(image, AreaIn(&form, view->viewport(), avatar.adjusted(8, 8, -8, -8)));
    int drawn = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
      for (int x = middle.left(); x <= middle.right(); ++x)
        drawn += image.pixelColor(x, y) != base;
    EXPECT_GT(drawn * 3, middle.width() * middle.height());
  });
}

// The addresses the user types for new members show in the editor font of the options, framed by
// one pixel of the active border's colour (a mid grey in the dark theme) that shows against the
// memo and the dialog in both themes, and in the dark theme on
// the editor options' dark background in their text colour.
TEST_F(CloudMembersShots, TheMembersAddressesTakeTheEditorsFontAndDarkColoursInAFrameOfOnePixel)
{
  const TDeverirOptions saved = DeverirOptions;
  const auto restore = qScopeGuard([&] { DeverirOptions = saved; });
  DeverirOptions.EditorFont = QFont(u"DejaVu Sans Mono"_s, 17);
  DeverirOptions.EditorBackgroundColorDark = RGB(0x20, 0x30, 0x48);
  DeverirOptions.EditorCommonColorDark = RGB(0xC0, 0xFF, 0x80);
  const QString project = FService.AddProject(FOwner.UserId, u"Sales"_s);
  SignIn(FOwner.UserId, true);
  TDeverirSyncManageProjectMembersForm form;
  form.PrepareShow(FCloud, {project, u"Sales"_s, FOwner.UserUuid, CloudProjectRightsFull});
  form.show();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form.FLoadingLabel->isVisible(); }));
  QTest::mouseClick(form.btAddMembers, Qt::LeftButton);
  QPlainTextEdit* memo = form.FEEMembersInfo;
  ASSERT_TRUE(ServeMainThreadUntil([&] { return memo->isVisible(); }));
  QTest::keyClicks(memo, u"someone@example.com"_s);
  EXPECT_EQ(memo->font().family(), u"DejaVu Sans Mono"_s);
  EXPECT_EQ(memo->font().pointSize(), 17);
  const QWidget* border = form.FEEMembersInfoBorder;
  EXPECT_EQ(memo->geometry(), border->rect().adjusted(1, 1, -1, -1));
  Shoot(&form, u"members-dialog-add"_s, [&](const QImage& image, bool dark) {
    const QColor frame = dark ? QColor(112, 112, 112) : ThemeQColor(TThemeColor::CloudMembersMemoBorder);
    // The typed line and a corner of the memo below it, where nothing is typed.
    const QWidget* page = memo->viewport();
    const QRect line = DeviceArea(image, QRect(page->mapTo(&form, QPoint()), QSize(page->width(), memo->fontMetrics().height() + 4)));
    const QColor back = DominantColor(
      image, DeviceArea(image, QRect(page->mapTo(&form, QPoint(page->width() - 20, page->height() - 20)), QSize(8, 8))));
    EXPECT_EQ(back, dark ? QColor(0x20, 0x30, 0x48) : ThemeQColor(TThemeColor::Window));
    // The frame's left and bottom edges are one pixel of its colour, the memo right inside them.
    const auto at = [&](const QPoint& point) {
      return DominantColor(image, DeviceArea(image, QRect(border->mapTo(&form, point), QSize(1, 1))));
    };
    for (const QPoint edge : {QPoint(0, border->height() / 2), QPoint(border->width() / 2, border->height() - 1)})
      EXPECT_EQ(at(edge), frame) << edge.x() << "," << edge.y();
    EXPECT_EQ(at(QPoint(1, border->height() - 2)), back);
    // The frame shows: it stands out from the memo inside it and from the dialog around it.
    const QColor around = at(QPoint(-2, border->height() / 2));
    EXPECT_GE(ContrastRatio(frame, back), 1.5) << frame.name().toStdString() << " in " << back.name().toStdString();
    EXPECT_GE(ContrastRatio(frame, around), 1.5) << frame.name().toStdString() << " on " << around.name().toStdString();
    EXPECT_GE(InkContrast(image, line, back), TextContrastMinimum);
    if (!dark)
      return;
    int inked = 0;
    for (int y = line.top(); y <= line.bottom(); ++y)
      for (int x = line.left(); x <= line.right(); ++x) {
        const QColor at = image.pixelColor(x, y);
        inked += std::abs(at.red() - 0xC0) + std::abs(at.green() - 0xFF) + std::abs(at.blue() - 0x80) <= 12;
      }
    EXPECT_GT(inked, 10) << "the text is not drawn in the options' colour";
  });
}

TEST_F(CloudMembersShots, TheNewProjectDialogReadsInBothThemes)
{
  SignIn(FOwner.UserId);
  TDeverirSyncManageProjectForm form;
  form.PrepareShow(FCloud);
  form.show();
  QTest::keyClicks(form.edProjectName, u"Sales 2027"_s);
  Shoot(&form, u"project-dialog"_s, [&](const QImage& image, bool dark) {
    const QColor window = form.palette().color(QPalette::Window);
    EXPECT_EQ(DominantColor(image, DeviceArea(image, form.rect())), window);
    EXPECT_EQ(RelativeLuminance(window) < 0.2, dark);
    EXPECT_GE(AreaContrast(image, form.laProjectName->geometry()), TextContrastMinimum);
    EXPECT_GE(AreaContrast(image, form.edProjectName->geometry().adjusted(4, 3, -4, -3)), TextContrastMinimum);
    EXPECT_GE(AreaContrast(image, form.btOK->geometry().adjusted(6, 4, -6, -4)), TextContrastMinimum);
    EXPECT_GE(AreaContrast(image, form.btCancel->geometry().adjusted(6, 4, -6, -4)), TextContrastMinimum);
  });
}

} // namespace
