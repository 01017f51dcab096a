#include "core/CustomDragData.h"
#include "core/CustomDropSource.h"
#include "core/CustomDropTarget.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(CustomDragData, BlockLayout)
{
  const QByteArray block = BuildCustomDragBlock(0xA1B2C3D4u, 7, {11, 12, 13});
  ASSERT_EQ(block.size(), 76);
  EXPECT_EQ(qFromLittleEndian<uint32_t>(block.constData()), 0xA1B2C3D4u);
  EXPECT_EQ(qFromLittleEndian<int32_t>(block.constData() + 4), 7);
  EXPECT_EQ(qFromLittleEndian<int32_t>(block.constData() + 8), 3);
  EXPECT_EQ(block.mid(12, 40), QByteArray(40, '\0'));
  EXPECT_EQ(qFromLittleEndian<uint64_t>(block.constData() + 52), 11u);
  EXPECT_EQ(qFromLittleEndian<uint64_t>(block.constData() + 68), 13u);

  TCustomDragBlock read;
  EXPECT_TRUE(ReadCustomDragBlock(block, 0xA1B2C3D4u, read));
  EXPECT_EQ(read.CustomDropType, 7);
  EXPECT_EQ(read.Ids, (QList<uint64_t>{11, 12, 13}));
  // Another process's block, and a block shorter than its count says, are not read.
  EXPECT_FALSE(ReadCustomDragBlock(block, 0x01020304u, read));
  EXPECT_FALSE(ReadCustomDragBlock(block.left(60), 0xA1B2C3D4u, read));
}

TEST(CustomDragData, TargetOfThisProcessReadsTheSourcesItems)
{
  int a = 0, b = 0, c = 0;
  auto source = std::make_unique<TCustomDropSource>();
  source->SetItems({&a, &b, &c});
  source->CustomDropType = 7;
  source->Text = u"orders"_s;
  std::unique_ptr<QMimeData> data(source->CreateMimeData());

  TCustomDropTarget target;
  EXPECT_TRUE(TCustomDropTarget::HasValidFormat(data.get()));
  EXPECT_TRUE(target.ReadData(data.get()));
  EXPECT_EQ(target.Items, (QList<void*>{&a, &b, &c}));
  EXPECT_EQ(target.CustomDropType, 7);
  EXPECT_EQ(target.Text, u"orders"_s);

  // Once the source is gone its ids lead nowhere.
  source.reset();
  EXPECT_TRUE(target.ReadData(data.get()));
  EXPECT_TRUE(target.Items.isEmpty());
}

TEST(CustomDragData, SourceOffersOnlyWhatItHas)
{
  TCustomDropSource source;
  source.Text = u"x"_s;
  std::unique_ptr<QMimeData> textOnly(source.CreateMimeData());
  EXPECT_FALSE(textOnly->hasFormat(CustomDragFormat()));
  EXPECT_TRUE(textOnly->hasText());

  TCustomDropSource empty;
  empty.Files = {u"/tmp/a.csv"_s};
  std::unique_ptr<QMimeData> filesOnly(empty.CreateMimeData());
  TCustomDropTarget target;
  EXPECT_FALSE(target.ReadData(filesOnly.get()));
  EXPECT_EQ(target.Files, QStringList{u"/tmp/a.csv"_s});
  EXPECT_EQ(target.CustomDropType, -1);
}

TEST(CustomDragData, ClipboardCarriesItemsWithinTheProcess)
{
  int item = 0;
  TCustomDropSource source;
  source.SetItems({&item});
  source.CustomDropType = 3;
  ASSERT_TRUE(source.CopyToClipboard());

  TCustomDropTarget target;
  EXPECT_EQ(target.PasteFromClipboard(), 1);
  EXPECT_EQ(target.Items, QList<void*>{&item});
  EXPECT_FALSE(TCustomDropSource().CopyToClipboard());
}

// Contents dropped without a local path become virtual files: named by their links (or by their
// type without one) and read whole into streams at 0 by the drop, also when larger than a
// MiB. Reading the drag while it moves leaves them alone. Local files, texts and links stay what
// they were.
TEST(CustomDragData, ContentsWithoutALocalPathAreReadIntoVirtualFiles)
{
  QByteArray large(2 * 1024 * 1024 + 7, '\0');
  for (qsizetype i = 0; i < large.size(); ++i)
    large[i] = char(i % 251);
  const QByteArray small = QByteArrayLiteral("\x89PNG-picture");
  const struct {
    const char* Name;
    QList<QUrl> Urls;
    QList<std::pair<QString, QByteArray>> Contents;
    QStringList Files;
    QStringList VirtualNames;
  } cases[] = {
    {"two files of a web page",
     {QUrl(u"https://example.com/reports/orders.csv"_s), QUrl(u"https://example.com/logo.png"_s)},
     {{u"text/csv"_s, large}, {u"image/png"_s, small}},
     {},
     {u"orders.csv"_s, u"logo.png"_s}},
    {"a content without a link", {}, {{u"application/pdf"_s, small}}, {}, {u"untitled.pdf"_s}},
    {"a local file and a link", {QUrl::fromLocalFile(u"/tmp/a.csv"_s), QUrl(u"https://example.com/"_s)}, {},
     {u"/tmp/a.csv"_s}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QMimeData data;
    if (!c.Urls.isEmpty())
      data.setUrls(c.Urls);
    for (const auto& [format, content] : c.Contents)
      data.setData(format, content);
    EXPECT_TRUE(TCustomDropTarget::HasValidFormat(&data));

    TCustomDropTarget target;
    EXPECT_FALSE(target.ReadData(&data));
    EXPECT_EQ(target.Files, c.Files);
    EXPECT_TRUE(target.VirtualFiles.empty()) << "contents and names wait for the drop";

    EXPECT_FALSE(target.Drop(&data)) << "names alone are no read";
    EXPECT_EQ(target.Files, c.Files);
    QStringList names;
    for (const TVirtualFile& file : target.VirtualFiles)
      names << file.Name;
    EXPECT_EQ(names, c.VirtualNames);
    ASSERT_EQ(target.VirtualFiles.size(), size_t(c.Contents.size()));
    for (size_t i = 0; i < target.VirtualFiles.size(); ++i) {
      const TVirtualFile& file = target.VirtualFiles[i];
      EXPECT_EQ(file.Name, c.VirtualNames[qsizetype(i)]);
      ASSERT_NE(file.Stream, nullptr);
      EXPECT_EQ(file.Stream->pos(), 0);
      EXPECT_TRUE(file.Stream->data() == c.Contents[qsizetype(i)].second) << file.Name.toStdString();
    }
    target.Clear();
    EXPECT_TRUE(target.VirtualFiles.empty());
  }

  // A text is a text, not a file.
  QMimeData text;
  text.setText(u"orders"_s);
  TCustomDropTarget target;
  EXPECT_TRUE(target.Drop(&text));
  EXPECT_TRUE(target.VirtualFiles.empty());
}

// Cutting puts on the clipboard what copying does, marked as cut for the desktop's file
// managers; a source with nothing to offer puts nothing there.
TEST(CustomDragData, CutMarksTheClipboardAsCut)
{
  int item = 0;
  TCustomDropSource source;
  source.SetItems({&item});
  source.CustomDropType = 5;
  source.Files = {u"/tmp/a.csv"_s, u"/tmp/b c.csv"_s};
  ASSERT_TRUE(source.CutToClipboard());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data(u"application/x-kde-cutselection"_s), QByteArrayLiteral("1"));
  EXPECT_EQ(data->data(u"x-special/gnome-copied-files"_s),
            QByteArrayLiteral("cut\nfile:///tmp/a.csv\nfile:///tmp/b%20c.csv"));

  TCustomDropTarget target;
  EXPECT_EQ(target.PasteFromClipboard(), 1);
  EXPECT_EQ(target.Items, QList<void*>{&item});
  EXPECT_EQ(target.CustomDropType, 5);
  EXPECT_EQ(target.Files, source.Files);

  // A copy carries no cut mark; an empty source leaves the clipboard as it was.
  ASSERT_TRUE(source.CopyToClipboard());
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(u"application/x-kde-cutselection"_s));
  EXPECT_FALSE(TCustomDropSource().CutToClipboard());
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(CustomDragFormat()));
}

} // namespace
