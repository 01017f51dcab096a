// The data editor's side pane over a table view's dataset of texts, JSON, pictures and random
// bytes: the editors follow the current cell, edits reach the database once saved, Load, Save
// and Clear with their warnings, the web preview that loads and runs nothing, the tab strip's
// rules, the copy of an editor's selection, the text editors' menu with its languages and Beautify,
// the hex editor's keys and the pane's pictures.
#include "dataeditor/HexView.h"
#include "dataeditor/ImageSideEditor.h"
#include "dataeditor/SideEditorPane.h"
#include "dataeditor/WebPreview.h"
#include "forms/WDialogs.h"
#include "grid/GridRules.h"
#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/TableViewDataset.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"
#include "theme/UnderlineTabControl.h"
#include "widgets/ChartsWorkspaceUtilities.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Encoded(QSize size, const char* format)
{
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// A 1 by 1 GIF; Qt reads GIF but does not write it.
QByteArray SmallGif()
{
  static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                      '!', 0xF9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
  return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
}

QByteArray RandomBytes()
{
  QRandomGenerator random(26);
  QByteArray bytes(64, Qt::Uninitialized);
  for (char& byte : bytes)
    byte = char(random.bounded(256));
  bytes[0] = 'Z'; // no picture signature
  return bytes;
}

class SideEditorPaneTest : public TableViewDataset {
protected:
  void SetUp() override
  {
    MakeDatabase();
    Exec("CREATE TABLE cells (id INTEGER PRIMARY KEY, body TEXT, data BLOB)");
    const QList<QVariantList> rows = {
      {1, u"plain text\nsecond line"_s, Encoded({20, 20}, "PNG")},
      {2, u"{\"a\":1,\"b\":[1,2]}"_s, Encoded({1200, 900}, "JPEG")},
      {3, u"not json {"_s, SmallGif()},
      {4, QVariant(), RandomBytes()}};
    for (const QVariantList& row : rows)
      Exec("INSERT INTO cells VALUES (?, ?, ?)", row);
    OpenTable(u"cells"_s);
    ASSERT_TRUE(FView->WaitForCount(GenerousMs));
    FDataset->SyncRowCount();
    ASSERT_TRUE(FDataset->LoadRows(0, 4));
    FHost.resize(800, 600);
    auto* layout = new QVBoxLayout(&FHost);
    layout->addStretch();
    FPane = new TSideEditorPane(&FHost);
    FPane->setMinimumHeight(320);
    layout->addWidget(FPane);
    FPane->SetDataset(FDataset.get());
    FHost.show();
  }

  void TearDown() override
  {
    SetMessagePresenter({});
    delete FPane;
    TableViewDataset::TearDown();
  }

  void Show(TAssistantEditorType kind, int column, int row)
  {
    FPane->SetShowActiveEditor(kind);
    FPane->SetCurrentCell(column, row);
    QCoreApplication::processEvents();
  }

  void Save()
  {
    const auto failure = FView->Save();
    ASSERT_FALSE(failure.has_value()) << failure->Message.toStdString();
  }

  QByteArray StoredBlob(int id)
  {
    QSqlQuery query(Direct());
    EXPECT_TRUE(query.exec(u"SELECT data FROM cells WHERE id = %1"_s.arg(id)));
    EXPECT_TRUE(query.next());
    return query.value(0).isNull() ? QByteArray("<null>") : query.value(0).toByteArray();
  }

  QWidget FHost;
  TSideEditorPane* FPane = nullptr;
};

TEST_F(SideEditorPaneTest, TheEditorsFollowTheCurrentCell)
{
  struct Case {
    TAssistantEditorType Kind;
    int Column;
    int Row;
    std::function<void()> Check;
  };
  const QList<Case> cases = {
    {aetText, 1, 0, [&] { EXPECT_EQ(FPane->TextEditor()->toPlainText(), u"plain text\nsecond line"_s); }},
    {aetText, 1, 3, [&] { EXPECT_EQ(FPane->TextEditor()->toPlainText(), QString()); }},
    {aetJson, 1, 1,
     [&] { EXPECT_EQ(FPane->JsonEditor()->toPlainText(), u"{\n    \"a\": 1,\n    \"b\": [\n        1,\n        2\n    ]\n}"_s); }},
    {aetJson, 1, 2, [&] { EXPECT_EQ(FPane->JsonEditor()->toPlainText(), u"not json {"_s); }},
    {aetHex, 2, 3, [&] { EXPECT_EQ(FPane->HexEditor()->Bytes(), RandomBytes()); }},
    {aetImage, 2, 0,
     [&] {
       EXPECT_EQ(FPane->ImageEditor()->PictureSize(), QSize(20, 20));
       EXPECT_TRUE(FPane->ImageEditor()->ActualSize());
     }},
    {aetImage, 2, 1,
     [&] {
       EXPECT_EQ(FPane->ImageEditor()->PictureSize(), QSize(1200, 900));
       EXPECT_FALSE(FPane->ImageEditor()->ActualSize());
       EXPECT_LE(FPane->ImageEditor()->ShownSize().width(), FPane->ImageEditor()->FreeArea().width());
     }},
    {aetImage, 2, 2, [&] { EXPECT_EQ(FPane->ImageEditor()->PictureSize(), QSize(1, 1)); }},
    {aetImage, 2, 3,
     [&] {
       EXPECT_FALSE(FPane->ImageEditor()->HasPicture());
       EXPECT_EQ(FPane->ImageEditor()->SizeLabel()->text(), u"Size: 64 Bytes"_s);
     }},
    {aetWeb, 1, 0, [&] { EXPECT_TRUE(FPane->WebPreview()->toPlainText().startsWith(u"plain text"_s)); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(test.Kind) << " cell " << test.Column << "," << test.Row);
    Show(test.Kind, test.Column, test.Row);
    EXPECT_TRUE(FPane->IsShowing(test.Kind));
    test.Check();
  }
}

// Over the picture the pointer tells what a click does: the magnifier with a plus where the
// picture would grow, with a minus where it would shrink, the closed hand while a drag pans.
TEST_F(SideEditorPaneTest, ThePointerOverThePictureTellsWhatAClickDoes)
{
  const QImage zoomIn = ProgramCursor(1).pixmap().toImage();
  const QImage zoomOut = ProgramCursor(2).pixmap().toImage();
  ASSERT_FALSE(zoomIn.isNull());
  // The plus's upright stroke is dark, the minus has lens colour there.
  EXPECT_LT(qGray(zoomIn.pixel(12, 9)), 96);
  EXPECT_GT(qGray(zoomOut.pixel(12, 9)), 160);
  const auto pointer = [this, &zoomIn, &zoomOut] {
    const QCursor cursor = FPane->ImageEditor()->Picture()->cursor();
    if (cursor.shape() == Qt::ClosedHandCursor)
      return u"hand"_s;
    const QImage shown = cursor.pixmap().toImage();
    return shown == zoomIn ? u"zoom in"_s : shown == zoomOut ? u"zoom out"_s : u"other"_s;
  };
  struct TCase {
    const char* Name;
    int Row;
    QString Opening, AfterClick;
  };
  const TCase cases[] = {
    {"a small picture at its own size grows", 0, u"zoom in"_s, u"zoom out"_s},
    {"a large picture fitted goes to its own size", 1, u"zoom in"_s, u"zoom out"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(aetImage, 2, c.Row);
    QLabel* picture = FPane->ImageEditor()->Picture();
    const bool actualSize = FPane->ImageEditor()->ActualSize();
    const QPoint middle = picture->visibleRegion().boundingRect().center();
    QTest::mouseMove(picture, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pointer() == c.Opening; }, 20000)) << pointer().toStdString();
    QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
    EXPECT_NE(FPane->ImageEditor()->ActualSize(), actualSize);
    EXPECT_EQ(pointer(), c.AfterClick);
  }

  // The large picture at its own size: a drag pans under the closed hand and switches nothing.
  ASSERT_TRUE(FPane->ImageEditor()->ActualSize());
  QLabel* picture = FPane->ImageEditor()->Picture();
  const QPoint start = picture->visibleRegion().boundingRect().center();
  const QPoint scrolledFrom = picture->pos();
  QTest::mousePress(picture, Qt::LeftButton, {}, start);
  QTest::mouseMove(picture, start + QPoint(-40, -30));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pointer() == u"hand"_s; }, 20000)) << pointer().toStdString();
  EXPECT_NE(picture->pos(), scrolledFrom);
  QTest::mouseRelease(picture, Qt::LeftButton, {}, start);
  EXPECT_TRUE(FPane->ImageEditor()->ActualSize());
  EXPECT_EQ(pointer(), u"zoom out"_s);
}

// The wheel over a picture larger than the pane scrolls it up and down by as much as the wheel
// turned and never zooms; over a fitted picture it changes nothing.
TEST_F(SideEditorPaneTest, TheWheelScrollsThePictureAndNeverZooms)
{
  // The image editor is made when its tab is first shown.
  Show(aetImage, 2, 1);
  TImageSideEditor* editor = FPane->ImageEditor();
  QLabel* picture = editor->Picture();
  // A turn over the picture reaches the view holding it, as the window system's wheel goes on
  // from the picture.
  const auto turn = [editor, picture](int angle) {
    QWidget* view = editor->ScrollView()->viewport();
    const QPoint at = picture->mapTo(view, picture->visibleRegion().boundingRect().center());
    QWheelEvent wheel(at, view->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
  };
  const auto position = [editor] {
    return QPoint(editor->ScrollView()->horizontalScrollBar()->value(), editor->ScrollView()->verticalScrollBar()->value());
  };
  ASSERT_FALSE(editor->ActualSize());
  const QSize fitted = editor->ShownSize();
  turn(-120);
  EXPECT_FALSE(editor->ActualSize());
  EXPECT_EQ(editor->ShownSize(), fitted);

  editor->ActualSizeAction()->trigger();
  ASSERT_TRUE(editor->ActualSize());
  struct TCase {
    const char* Name;
    int Angle;
    QPoint Moved;
  };
  const TCase cases[] = {
    {"a turn towards the user scrolls down", -120, {0, 120}},
    {"a turn away scrolls up", 120, {0, -120}},
    {"a small turn scrolls a little", -30, {0, 30}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QPoint before = position();
    turn(c.Angle);
    EXPECT_EQ(position() - before, c.Moved);
    EXPECT_EQ(editor->ShownSize(), editor->PictureSize());
  }
}

// The picture is viewed on a dark backdrop in either theme, its buttons in a column of their own
// and its byte count in aqua over the backdrop.
TEST_F(SideEditorPaneTest, ThePictureShowsOnADarkBackdropInEitherTheme)
{
  Show(aetImage, 2, 0);
  TImageSideEditor* editor = FPane->ImageEditor();
  QWidget* buttons = editor->LoadButton()->parentWidget();
  DrawInBothThemes([&](bool dark) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QCoreApplication::processEvents();
    const QImage picture = editor->grab().toImage();
    const QPoint corner(picture.width() - 3, picture.height() - 3);
    EXPECT_EQ(picture.pixelColor(corner), QColor(0x28, 0x28, 0x28)) << "the backdrop";
    EXPECT_EQ(picture.pixelColor(buttons->width() / 2, picture.height() - 3), QColor(0x38, 0x38, 0x38))
      << "the buttons' column below the buttons";
    const QRect label = editor->SizeLabel()->geometry();
    bool aqua = false;
    for (int y = label.top(); y <= label.bottom() && !aqua; ++y)
      for (int x = label.left(); x <= label.right() && !aqua; ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        aqua = pixel.red() < 60 && pixel.green() > 200 && pixel.blue() > 200;
      }
    EXPECT_TRUE(aqua) << "the byte count";
    return picture;
  });
}

TEST_F(SideEditorPaneTest, AnEditorLoadsOncePerCellUnlessCompulsory)
{
  Show(aetHex, 2, 3);
  QByteArray changed = RandomBytes();
  changed[5] = 'Q';
  ASSERT_EQ(FView->SetCell(2, 3, QVariant(changed)), QString());
  FPane->SetCurrentCell(2, 3);
  EXPECT_EQ(FPane->HexEditor()->Bytes(), RandomBytes());
  FPane->SetEditor(true);
  EXPECT_EQ(FPane->HexEditor()->Bytes(), changed);
}

TEST_F(SideEditorPaneTest, EditsReachTheDatabase)
{
  // Text, typed: written 100 ms after the last key.
  Show(aetText, 1, 0);
  QSignalSpy written(FPane, &TSideEditorPane::CellWritten);
  FPane->TextEditor()->selectAll();
  FPane->TextEditor()->insertPlainText(u"ünïcode"_s);
  ASSERT_TRUE(written.wait(GenerousMs));
  // Hex: "41 42" typed at the start of the random bytes.
  Show(aetHex, 2, 3);
  FPane->HexEditor()->setFocus();
  QTest::keyClicks(FPane->HexEditor(), u"4142"_s);
  Save();
  EXPECT_EQ(Exec("SELECT body FROM cells WHERE id = 1"), QStringList{u"ünïcode"_s});
  EXPECT_EQ(StoredBlob(4), "AB" + RandomBytes());
}

TEST_F(SideEditorPaneTest, LoadSaveAndClearOfTheImage)
{
  QList<QString> warnings;
  SetMessagePresenter([&](const QString& message, int) { warnings.append(message); });
  QTemporaryDir folder;
  const QString picture = folder.filePath(u"picture.png"_s);
  const QByteArray png = Encoded({40, 30}, "PNG");
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
  file.close();

  Show(aetImage, 2, 3);
  FPane->ChooseFileToLoad = [&] { return picture; };
  FPane->ImageEditor()->LoadButton()->click();
  EXPECT_EQ(FPane->ImageEditor()->PictureSize(), QSize(40, 30));

  // Save writes the cell's bytes even when no editor has loaded that cell.
  FPane->SetShowActiveEditor(aetText);
  FPane->SetCurrentCell(2, 2);
  const QString saved = folder.filePath(u"saved.gif"_s);
  FPane->ChooseFileToSave = [&](const QString&) { return saved; };
  FPane->ImageEditor()->SaveButton()->click();
  QFile savedFile(saved);
  ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(savedFile.readAll(), SmallGif());

  Show(aetImage, 2, 0);
  FPane->ImageEditor()->ClearButton()->click();
  EXPECT_EQ(FPane->ImageEditor()->SizeLabel()->text(), u"Size : 0 Bytes"_s);

  // A file beyond the limit is refused with its size named (a sparse file: no disk is used).
  const QString huge = folder.filePath(u"huge.bin"_s);
  QFile hugeFile(huge);
  ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly) && hugeFile.resize(SideEditorMaxLoadBytes + 1));
  hugeFile.close();
  Show(aetImage, 2, 1);
  FPane->ChooseFileToLoad = [&] { return huge; };
  FPane->ImageEditor()->LoadButton()->click();
  EXPECT_EQ(warnings, QList<QString>{u"The file \"huge.bin\" holds 268435457 bytes; a cell takes at most 268435456 bytes."_s});

  Save();
  EXPECT_EQ(StoredBlob(4), png);
  EXPECT_EQ(StoredBlob(1), "<null>");
  EXPECT_EQ(StoredBlob(2), Encoded({1200, 900}, "JPEG"));
}

TEST_F(SideEditorPaneTest, ReadOnlyDataTakesNoEdit)
{
  FDataset->SetReadOnly(true);
  Show(aetText, 1, 0);
  EXPECT_TRUE(FPane->TextEditor()->isReadOnly());
  Show(aetHex, 2, 0);
  EXPECT_TRUE(FPane->HexEditor()->ReadOnly());
  bool asked = false;
  FPane->ChooseFileToLoad = [&] {
    asked = true;
    return QString();
  };
  Show(aetImage, 2, 0);
  FPane->ImageEditor()->LoadButton()->click();
  EXPECT_FALSE(asked);
}

TEST_F(SideEditorPaneTest, TheWebPreviewLoadsAndRunsNothing)
{
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const QByteArray page = u"<p>hello</p><script>document.write('ran')</script>"
                          "<img src=\"http://127.0.0.1:%1/picture.png\"><a href=\"http://127.0.0.1:%1/\">link</a>"_s
                            .arg(server.serverPort())
                            .toUtf8();
  TWebPreview preview;
  preview.resize(400, 300);
  preview.show();
  preview.SetBytes(page);
  preview.grab();
  QCoreApplication::processEvents();
  EXPECT_FALSE(server.hasPendingConnections());
  EXPECT_FALSE(server.waitForNewConnection(0));
  EXPECT_TRUE(preview.toPlainText().contains(u"hello"_s));
  EXPECT_FALSE(preview.toPlainText().contains(u"ran"_s));
  // A click on the link stays on the page.
  const QUrl before = preview.source();
  emit preview.anchorClicked(QUrl(u"http://127.0.0.1:%1/"_s.arg(server.serverPort())));
  EXPECT_EQ(preview.source(), before);
  EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(SideEditorPaneTest, TabsAndHiding)
{
  QSignalSpy changed(FPane, &TSideEditorPane::AssistantEditorChanged);
  QSignalSpy hidden(FPane, &TSideEditorPane::Hidden);
  Show(aetText, 1, 0);
  EXPECT_EQ(changed.count(), 1);
  // Hiding the tab of the editor showing leaves the editor.
  FPane->SetTabShown(aetText, false);
  EXPECT_TRUE(FPane->IsShowing(aetText));
  EXPECT_FALSE(FPane->Head()->isHidden());
  // The head goes with the last tab.
  for (TAssistantEditorType kind : {aetJson, aetHex, aetImage, aetWeb})
    FPane->SetTabShown(kind, false);
  EXPECT_TRUE(FPane->Head()->isHidden());
  FPane->SetTabShown(aetHex, true);
  // Hiding the pane keeps the last kind and tells no change.
  FPane->SetShowActiveEditor(aetNone);
  EXPECT_TRUE(FPane->isHidden());
  EXPECT_EQ(FPane->ActiveEditorType(), aetText);
  EXPECT_EQ(changed.count(), 1);
  // The tab strip picks a kind; the hide button hides the history and statistics tabs too.
  FPane->SetTabShown(aetJson, true);
  TUnderlineTabControl* tabs = FPane->TabControl();
  const auto picked = TAssistantEditorType(tabs->TabIndex() == aetHex ? aetJson : aetHex);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(picked).center());
  EXPECT_EQ(tabs->TabIndex(), picked);
  EXPECT_TRUE(FPane->IsShowing(picked));
  FPane->SetTabShown(aetHistory, true);
  FPane->HideButton()->click();
  EXPECT_TRUE(FPane->isHidden());
  EXPECT_FALSE(FPane->TabShown(aetHistory));
  EXPECT_EQ(hidden.count(), 1);
  // Esc in a text editor hides the pane as well.
  Show(aetJson, 1, 1);
  QTest::keyClick(FPane->JsonEditor(), Qt::Key_Escape);
  EXPECT_TRUE(FPane->isHidden());
  EXPECT_EQ(hidden.count(), 2);
}

// The hex, image and web editors are made the first time their tab is picked, and show the
// current cell at once.
TEST_F(SideEditorPaneTest, TheHeavierEditorsAreMadeWhenTheirTabIsFirstPicked)
{
  Show(aetText, 2, 0);
  EXPECT_EQ(FPane->HexEditor(), nullptr);
  EXPECT_EQ(FPane->ImageEditor(), nullptr);
  EXPECT_EQ(FPane->WebPreview(), nullptr);
  TUnderlineTabControl* tabs = FPane->TabControl();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetImage).center());
  ASSERT_NE(FPane->ImageEditor(), nullptr);
  EXPECT_TRUE(FPane->ImageEditor()->isVisible());
  EXPECT_EQ(FPane->ImageEditor()->PictureSize(), QSize(20, 20));
  EXPECT_EQ(FPane->HexEditor(), nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetHex).center());
  ASSERT_NE(FPane->HexEditor(), nullptr);
  EXPECT_EQ(FPane->HexEditor()->Bytes(), StoredBlob(1));
  // Picked again, the image editor is the one made before.
  TImageSideEditor* image = FPane->ImageEditor();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetImage).center());
  EXPECT_EQ(FPane->ImageEditor(), image);
  EXPECT_TRUE(image->isVisible());
}

// The JSON editor too is made when its tab is first picked, then shows the cell's document.
TEST_F(SideEditorPaneTest, TheJsonEditorIsMadeWhenItsTabIsFirstPicked)
{
  Show(aetText, 1, 2);
  EXPECT_EQ(FPane->JsonEditor(), nullptr);
  EXPECT_EQ(FPane->Page(aetJson), nullptr);
  TUnderlineTabControl* tabs = FPane->TabControl();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetJson).center());
  ASSERT_NE(FPane->JsonEditor(), nullptr);
  EXPECT_EQ(FPane->Page(aetJson), FPane->JsonEditor());
  EXPECT_TRUE(FPane->JsonEditor()->isVisible());
  EXPECT_EQ(FPane->JsonEditor()->toPlainText(), u"not json {"_s);
}

TEST_F(SideEditorPaneTest, ExpandAndCollapse)
{
  Show(aetText, 1, 0);
  QSignalSpy heights(FPane, &TSideEditorPane::HeightRequested);
  const int parent = FHost.height();
  FPane->setFixedHeight(parent * 4 / 10); // exactly 40 %: expands
  FHost.layout()->activate();
  FPane->ExpandCollapseButton()->click();
  ASSERT_EQ(heights.count(), 1);
  EXPECT_EQ(heights.at(0).at(0).toInt(), parent * 8 / 10);
  FPane->setFixedHeight(parent * 8 / 10);
  FHost.layout()->activate();
  EXPECT_EQ(FPane->ExpandCollapseButton()->toolTip(), u"Collapse"_s);
  FPane->ExpandCollapseButton()->click();
  EXPECT_EQ(heights.at(1).at(0).toInt(), parent * 4 / 10);
}

// The head's Expand (Collapse once expanded) and Hide Panel buttons show pictures that stand out
// from the head as marks must, in both themes, also after the theme changed under the pane.
TEST_F(SideEditorPaneTest, TheHeadsButtonsReadInBothThemes)
{
  Show(aetColumnStat, 1, 0);
  QToolButton* expand = FPane->ExpandCollapseButton();
  QToolButton* hide = FPane->HideButton();
  ASSERT_TRUE(expand->isVisible());
  for (const bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "expanded" : "not expanded");
    FPane->setFixedHeight(FHost.height() * (expanded ? 8 : 4) / 10);
    FHost.layout()->activate();
    ASSERT_EQ(expand->toolTip(), expanded ? u"Collapse"_s : u"Expand"_s);
    const QString name = u"side-pane-head-"_s + (expanded ? u"expanded"_s : u"not-expanded"_s);
    for (const TMendShot& shot : ShootMend(expand->parentWidget(), name))
      for (const TContrastPlace& place : ToolButtonIconPlaces({expand, hide}, expand->parentWidget()))
        EXPECT_GE(AreaContrast(shot.Image, place.Area), place.Minimum) << ShotName(shot) << ' ' << place.Name;
  }
}

TEST_F(SideEditorPaneTest, CopyOfAnEditorsSelection)
{
  Show(aetText, 1, 0);
  QApplication::clipboard()->setText(u"before"_s);
  QTest::keyClick(FPane->TextEditor(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);
  FPane->TextEditor()->selectAll();
  QTest::keyClick(FPane->TextEditor(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  EXPECT_EQ(mime->text(), u"plain text\nsecond line"_s);
  const QList<TGridCopyLine> lines = ReadGridCopyBlock(mime->data(GridCopyMimeType));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], TGridCopyLine{u"plain text\nsecond line"_s});
}

namespace {

// Right-clicks the editor and answers the menu that opens.
QMenu* RightClick(TSideEditorPane* pane, QPlainTextEdit* editor)
{
  const QPoint at(10, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
  QApplication::sendEvent(editor->viewport(), &event);
  QMenu* menu = pane->PopupRightClick();
  EXPECT_TRUE(ProcessEventsUntil([menu] { return menu->isVisible(); }, GenerousMs));
  return menu;
}

// The captions of the menu's shown items ("-" for a separator; a checked item marked "*").
QStringList Shown(const QMenu* menu)
{
  QStringList captions;
  for (const QAction* action : menu->actions())
    if (action->isVisible())
      captions << (action->isSeparator() ? u"-"_s : action->text() + (action->isChecked() ? u"*"_s : QString()));
  return captions;
}

QAction* Item(const QMenu* menu, const QString& caption)
{
  for (QAction* action : menu->actions())
    if (action->text() == caption)
      return action;
  ADD_FAILURE() << "no item " << caption.toStdString();
  return nullptr;
}

// Whether the editor's first line carries a colour of the language.
bool FirstLineColoured(const QPlainTextEdit* editor)
{
  return !editor->document()->firstBlock().layout()->formats().isEmpty();
}

} // namespace

// The text editor's menu offers its languages: detected from each value while Auto Detect is on,
// the one the user picks otherwise; the JSON editor's menu lays its text out instead.
TEST_F(SideEditorPaneTest, TheTextEditorsMenuChoosesTheLanguageAndTheJsonEditorsBeautifies)
{
  Show(aetText, 1, 1);
  EXPECT_EQ(FPane->Lexer(), TTextLexer::JSON);
  EXPECT_TRUE(FirstLineColoured(FPane->TextEditor()));
  QMenu* menu = RightClick(FPane, FPane->TextEditor());
  EXPECT_EQ(Shown(menu), (QStringList{u"Undo"_s, u"-"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s, u"-"_s, u"Select All"_s,
                                      u"-"_s, u"Language"_s}));
  QMenu* language = Item(menu, u"Language"_s)->menu();
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(Shown(language),
            (QStringList{u"Auto Detect*"_s, u"-"_s, u"JSON*"_s, u"HTML"_s, u"XML"_s, u"CSS"_s, u"Text"_s}));
  Item(language, u"HTML"_s)->trigger();
  menu->hide();
  EXPECT_EQ(FPane->Lexer(), TTextLexer::HTML);
  EXPECT_FALSE(FPane->AutoLexer());
  // The choice holds for the next value.
  Show(aetText, 1, 0);
  EXPECT_EQ(FPane->Lexer(), TTextLexer::HTML);
  menu = RightClick(FPane, FPane->TextEditor());
  EXPECT_EQ(Shown(Item(menu, u"Language"_s)->menu()),
            (QStringList{u"Auto Detect"_s, u"-"_s, u"JSON"_s, u"HTML*"_s, u"XML"_s, u"CSS"_s, u"Text"_s}));
  Item(Item(menu, u"Language"_s)->menu(), u"Auto Detect"_s)->trigger();
  menu->hide();
  EXPECT_TRUE(FPane->AutoLexer());
  EXPECT_EQ(FPane->Lexer(), TTextLexer::None);
  EXPECT_FALSE(FirstLineColoured(FPane->TextEditor()));

  // The JSON editor: Beautify lays out what was typed, and the value goes into the cell.
  Show(aetJson, 1, 2);
  QSignalSpy written(FPane, &TSideEditorPane::CellWritten);
  FPane->JsonEditor()->selectAll();
  FPane->JsonEditor()->insertPlainText(u"{\"x\":[1,2]}"_s);
  menu = RightClick(FPane, FPane->JsonEditor());
  EXPECT_EQ(Shown(menu), (QStringList{u"Undo"_s, u"-"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s, u"-"_s, u"Select All"_s,
                                      u"-"_s, u"Beautify"_s}));
  const qsizetype before = written.count();
  Item(menu, u"Beautify"_s)->trigger();
  menu->hide();
  EXPECT_EQ(FPane->JsonEditor()->toPlainText(), u"{\n    \"x\": [\n        1,\n        2\n    ]\n}"_s);
  ASSERT_TRUE(ProcessEventsUntil([&] { return written.count() > before; }, GenerousMs));
  Save();
  EXPECT_EQ(Exec("SELECT body FROM cells WHERE id = 3"), QStringList{FPane->JsonEditor()->toPlainText()});
}

// The coloured keys of a JSON value follow the theme: in each theme the text editor shows its
// background and the theme's link colour.
TEST_F(SideEditorPaneTest, TheTextEditorsLanguageColoursFollowTheTheme)
{
  Show(aetText, 1, 1);
  ASSERT_EQ(FPane->Lexer(), TTextLexer::JSON);
  QPlainTextEdit* editor = FPane->TextEditor();
  const std::array<QImage, 2> pictures = DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    const QImage picture = editor->grab().toImage();
    const QColor link = editor->palette().color(QPalette::Link);
    const QColor base = editor->palette().color(QPalette::Base);
    int linkPixels = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        if (std::abs(pixel.red() - link.red()) + std::abs(pixel.green() - link.green()) +
              std::abs(pixel.blue() - link.blue()) < 40)
          ++linkPixels;
      }
    EXPECT_GT(linkPixels, 0) << "the keys in the link colour";
    EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() - 3), base) << "the editor's background";
    picture.save(TestOutputFolder(u"completion"_s) + u"/side-text-editor-json-"_s + (dark ? u"dark"_s : u"light"_s) +
                 u".png"_s);
    return picture;
  });
  EXPECT_NE(pictures[0].pixelColor(pictures[0].width() - 3, pictures[0].height() - 3),
            pictures[1].pixelColor(pictures[1].width() - 3, pictures[1].height() - 3));
}

TEST_F(SideEditorPaneTest, PicturesOfTheTabs)
{
  for (const TAssistantEditorType kind : {aetText, aetHex, aetImage}) {
    Show(kind, kind == aetText ? 1 : 2, kind == aetImage ? 1 : 3);
    const QString name = SideEditorTabText(kind).toLower();
    const std::array<QImage, 2> pictures = ShootInBothThemes(FPane, u"data-editor-side"_s, name);
    EXPECT_TRUE(HasPaintedPixel(pictures[0])) << name.toStdString();
    EXPECT_NE(pictures[0], pictures[1]) << name.toStdString();
  }
}

// The JSON editor and the web preview in both themes: the value's text stands out from the
// editor's background in each, and the background follows the theme.
TEST_F(SideEditorPaneTest, PicturesOfTheJsonAndWebTabsShowTheValueInBothThemes)
{
  const struct {
    TAssistantEditorType Kind;
    int Row;
  } cases[] = {{aetJson, 1}, {aetWeb, 0}};
  for (const auto& c : cases) {
    Show(c.Kind, 1, c.Row);
    // The kind's editor, made once it showed.
    const QWidget* shown = FPane->Page(c.Kind);
    ASSERT_NE(shown, nullptr);
    const QString name = SideEditorTabText(c.Kind).toLower();
    const std::array<QImage, 2> pictures = ShootInBothThemes(FPane, u"data-editor-side"_s, name);
    const QRect editor(shown->mapTo(FPane, QPoint(0, 0)), shown->size());
    std::array<QColor, 2> backgrounds;
    for (const bool dark : {false, true}) {
      const QImage& picture = pictures[dark];
      ASSERT_TRUE(HasPaintedPixel(picture)) << name.toStdString();
      backgrounds[dark] = picture.pixelColor(editor.bottomRight() - QPoint(6, 6));
      const QRect text(editor.topLeft(), QSize(std::min(240, editor.width()), std::min(60, editor.height())));
      EXPECT_GT(InkContrast(picture, text, backgrounds[dark]), 3.0) << name.toStdString() << " dark " << dark;
    }
    EXPECT_NE(pictures[0], pictures[1]) << name.toStdString();
    EXPECT_GT(RelativeLuminance(backgrounds[0]), RelativeLuminance(backgrounds[1])) << name.toStdString();
  }
}

TEST(HexViewTest, KeysEditTheBytes)
{
  struct Case {
    const char* Name;
    QByteArray Start;
    std::function<void(THexView&)> Keys;
    QByteArray Expected;
  };
  const QList<Case> cases = {
    {"two digits insert a byte", "xy", [](THexView& view) { QTest::keyClicks(&view, u"4a"_s); }, "Jxy"},
    {"digits at the end append", "x",
     [](THexView& view) {
       QTest::keyClick(&view, Qt::Key_End);
       QTest::keyClicks(&view, u"7"_s);
     },
     QByteArray("x\x70", 2)},
    {"delete removes at the cursor", "abc", [](THexView& view) { QTest::keyClick(&view, Qt::Key_Delete); }, "bc"},
    {"backspace removes before", "abc",
     [](THexView& view) {
       QTest::keyClick(&view, Qt::Key_Right);
       QTest::keyClick(&view, Qt::Key_Backspace);
     },
     "bc"},
    {"select all and delete", "abc",
     [](THexView& view) {
       QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
       QTest::keyClick(&view, Qt::Key_Delete);
     },
     ""},
    {"other characters do nothing", "ab", [](THexView& view) { QTest::keyClicks(&view, u"zq"_s); }, "ab"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    THexView view;
    view.SetBytes(test.Start);
    test.Keys(view);
    EXPECT_EQ(view.Bytes(), test.Expected);
    EXPECT_EQ(view.Modified(), test.Start != test.Expected);
  }
  THexView readOnly;
  readOnly.SetBytes("ab");
  readOnly.SetReadOnly(true);
  QTest::keyClicks(&readOnly, u"41"_s);
  QTest::keyClick(&readOnly, Qt::Key_Delete);
  EXPECT_EQ(readOnly.Bytes(), "ab");
}

TEST(HexViewTest, RowText)
{
  THexView view;
  view.SetBytes(QByteArray("AB\x01", 3) + QByteArray(14, 'z'));
  EXPECT_EQ(view.RowText(0), u"0x00000000  41 42 01 7A 7A 7A 7A 7A 7A 7A 7A 7A 7A 7A 7A 7A  AB.zzzzzzzzzzzzz"_s);
  EXPECT_EQ(view.RowText(1).left(15), u"0x00000010  7A "_s);
}

TEST(SideEditorRulesTest, PaneHeightsAndToggle)
{
  // height, parent, splitter -> clamped
  const int clamps[][4] = {{10, 600, 5, 60}, {300, 600, 5, 300}, {580, 600, 5, 535}};
  for (const auto& c : clamps)
    EXPECT_EQ(ClampSidePaneHeight(c[0], c[1], c[2]), c[3]) << c[0];

  TSidePaneRatios ratios;
  EXPECT_EQ(ToggleSidePaneHeight(ratios, 400, 1000), 800); // 40 % is not expanded
  EXPECT_DOUBLE_EQ(ratios.LastCollapsed, 0.4);
  EXPECT_EQ(ToggleSidePaneHeight(ratios, 901, 1000), 400);
  EXPECT_DOUBLE_EQ(ratios.LastExpanded, 0.901);
  EXPECT_EQ(ToggleSidePaneHeight(ratios, 333, 1000), 901);
  EXPECT_DOUBLE_EQ(ratios.LastCollapsed, 0.333);
  EXPECT_FALSE(SidePaneOffersCollapse(400, 1000));
  EXPECT_TRUE(SidePaneOffersCollapse(401, 1000));
}

TEST(SideEditorRulesTest, TheLanguageATextReadsAs)
{
  struct TCase {
    QString Text;
    bool Collection;
    TTextLexer Lexer;
  };
  const TCase cases[] = {
    {u"  {\"a\": 1}"_s, false, TTextLexer::JSON},
    {u"[1, 2]"_s, false, TTextLexer::JSON},
    {u"{\"a\": 1}"_s, true, TTextLexer::MongoDB},
    {u"<!DOCTYPE html><html></html>"_s, false, TTextLexer::HTML},
    {u"<div class=\"x\">a</div>"_s, false, TTextLexer::HTML},
    {u"<?xml version=\"1.0\"?><note/>"_s, false, TTextLexer::XML},
    {u"<note><to>user</to></note>"_s, true, TTextLexer::XML},
    {u"body { color: red; }"_s, false, TTextLexer::CSS},
    {u"plain words"_s, false, TTextLexer::None},
    {u"plain words"_s, true, TTextLexer::None},
    {u"   "_s, false, TTextLexer::None},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DetectTextLexer(c.Text, c.Collection), c.Lexer) << c.Text.toStdString();
}

TEST(SideEditorRulesTest, PictureSignaturesAndFit)
{
  const QList<std::pair<QByteArray, QByteArray>> signatures = {
    {"BMxx", "bmp"}, {"GIF8", "gif"}, {"\xFF\xD8\xFF", "jpeg"}, {"\x89PNG", "png"}, {"PK", ""}, {"B", ""}, {"", ""}};
  for (const auto& [bytes, format] : signatures)
    EXPECT_EQ(ImageFormatOfSignature(bytes), format) << bytes.toHex().toStdString();
  EXPECT_EQ(ScaleToFitRect({20, 10}, {100, 100}), QRect(0, 25, 100, 50));
  EXPECT_EQ(ScaleToFitRect({1000, 2000}, {100, 100}), QRect(25, 0, 50, 100));
  EXPECT_TRUE(FitsAtActualSize({20, 20}, {100, 100}));
  EXPECT_FALSE(FitsAtActualSize({100, 20}, {100, 100}));
}

} // namespace
