// The folder picker with the caller's texts and flags, acted on as a person would.
#include "theme/FolderPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The dialog is modal, so PickFolders returns only once it has closed. The handler is therefore
// handed to OnModalDialog before the call and does both the checking and the accepting while the
// dialog is open.
TEST(FolderPicker, AnswersTheChosenFolderWithTheCallersTexts)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkdir(u"reports"_s));
  const QString chosen = QDir(root.path()).filePath(u"reports"_s);
  OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), u"Choose the export folder"_s);
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), u"Use"_s);
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName), u"Folder:"_s);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    // Canonical paths on both sides, because the temporary folder may itself be reached through a
    // symbolic link and then be spelled in two ways.
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(root.path()).canonicalPath());
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontResolveSymlinks)) << "links are followed";
    // Typed into the name line, as a person would.
    auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
    ASSERT_NE(name, nullptr);
    name->setText(chosen);
    // QFileDialog::accept is protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  // The stale entry shows that the result replaces the list: exactly one path is left afterwards.
  QStringList paths{u"stale"_s};
  EXPECT_TRUE(PickFolders(root.path(), paths, 0, u"Choose the export folder"_s, u"Folder:"_s, u"Use"_s, nullptr));
  ASSERT_EQ(paths.size(), 1);
  EXPECT_EQ(QDir(paths[0]).canonicalPath(), QDir(chosen).canonicalPath());
}

// A cancelled dialog also empties the caller's list, so no earlier choice can pass for an answer.
TEST(FolderPicker, CancelAnswersNothing)
{
  OnModalDialog<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  QStringList paths{u"stale"_s};
  EXPECT_FALSE(PickFolders(QString(), paths, 0, QString(), QString(), QString(), nullptr));
  EXPECT_TRUE(paths.isEmpty());
}

TEST(FolderPicker, FlagsShapeTheDialog)
{
  OnModalDialog<QFileDialog>([](QFileDialog& dialog) {
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontResolveSymlinks));
    EXPECT_TRUE(dialog.filter() & QDir::Hidden);
    EXPECT_TRUE(dialog.sidebarUrls().isEmpty());
    dialog.reject();
  });
  QStringList paths;
  // The answer is not looked at, as the handler rejects the dialog after reading its options.
  PickFolders(QString(), paths, pfHidePinnedPlaces | pfNoDereferenceLinks | pfForceShowHidden | pfAllowMultiSelect,
              QString(), QString(), QString(), nullptr);
}

} // namespace
