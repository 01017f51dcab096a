// Printing a diagram to a PDF printer through the library's print request: the progress dialog's
// texts, one page per step with the page the library is told, page ranges, Cancel and a refused
// close between pages; and the view library's dispatch routines and requests.
#include "VFLibraryFixture.h"

#include "core/MessageBoxes.h"
#include "scene/EngineChartScene.h"
#include "scene/EngineDiagrams.h"
#include "engine/VFContext.h"
#include "engine/VFPrintDialogForm.h"
#include "engine/VFPrinter.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The row count steers the page count: 100 rows make three table pages in the tests below. Row 3
// holds the values 3 and 7.5.
Engine::TChartData PrintedRows(int count)
{
  Engine::TChartData data;
  data.DimensionNames = {u"id"_s};
  data.MeasureNames = {u"amount"_s};
  for (int i = 1; i <= count; ++i)
    data.Rows.append({i, i * 2.5});
  return data;
}

// What each page of a job showed and told the library.
struct TPageLog {
  // The log is static because the library entry is a plain function pointer, which cannot carry an
  // object along.
  static inline std::vector<int32_t> Pages;
  static inline QStringList Progress;
  static inline QStringList Labels;
  static inline QString Caption;
  static inline QString Button;
  // The library's own entry, kept so that a logged page is still drawn. Clear leaves it alone,
  // since it belongs to the loaded library and not to one job.
  static inline decltype(LibVF::vf_printerPrintNext) Real = nullptr;
  // The second page cannot be drawn.
  static inline bool SecondPageFails = false;

  static void Clear()
  {
    // Clear also switches the failure off, so a test that wants the second page to fail must set
    // the flag after calling Clear.
    SecondPageFails = false;
    Pages.clear();
    Progress.clear();
    Labels.clear();
    Caption.clear();
    Button.clear();
  }

  // Stands in for the library's print entry: it logs what the progress dialog shows, asks the
  // printer for its current page and then passes the call on to the real entry, which fills
  // needPrintNext.
  static void PrintNext(TDeverirHandle printer, TDeverirHandle diagram, uint8_t* needPrintNext)
  {
    auto* form = qobject_cast<TVFPrintDialogForm*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "a page printed without the progress dialog";
    } else {
      Progress.append(form->Progress());
      Labels.append(form->laMessage->text());
      Caption = form->windowTitle();
      Button = form->btCancel->text();
    }
    TVFPrintConfig config{};
    // The request carries the address of config as an integer, and the printer fills the structure
    // in place before the call returns.
    Engine::SendControlMessage(printer, vfMessageGetPrintConfig, reinterpret_cast<uint64_t>(&config), 0);
    Pages.push_back(config.currentPage);
    // The throw comes after the page was logged but before the real entry draws it, so page 2
    // appears in Pages although nothing of it was drawn.
    if (SecondPageFails && config.currentPage == 2)
      throw std::runtime_error("no room for the page");
    Real(printer, diagram, needPrintNext);
  }
};

// Counts the page objects in the raw PDF text, or returns -1 when the file cannot be opened. The
// lookahead skips "/Type /Pages", the node of the page tree, which would otherwise add one.
// Latin-1 turns each byte into one character, so binary parts do not disturb the search.
int PdfPages(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  return static_cast<int>(QString::fromLatin1(bytes).count(QRegularExpression(u"/Type\\s*/Page(?!s)"_s)));
}

class VFPrinterTest : public TVFLibraryFixture {
protected:
  void SetUp() override
  {
    TVFLibraryFixture::SetUp();
    ASSERT_TRUE(FFolder.isValid());
    FPdf = FFolder.filePath(u"diagram.pdf"_s);
    FContext = std::make_unique<TVFContext>(nullptr);
    FDiagram = std::make_unique<TVFDiagram>(FContext.get(), Engine::VfDiagramCreate());
    TPageLog::Clear();
    // Real must be read before the next statement replaces the entry; otherwise PrintNext would
    // find itself in Real and call itself without end.
    TPageLog::Real = LibVF::vf_printerPrintNext;
    FPrintNext = std::make_unique<TScopedEntry<decltype(LibVF::vf_printerPrintNext)>>(LibVF::vf_printerPrintNext,
                                                                                      TPageLog::PrintNext);
    // Takes the place of showing the print dialog. It first notes the orientation and last page
    // the dialog was given, then sends the output to a PDF file and plays the user's choices. It
    // reads the fixture's fields when the dialog is due, so a test may change them up to its call
    // of Print.
    SetVFPrintDialogPresenter([this](QPrintDialog& dialog) {
      FOrientation = dialog.printer()->pageLayout().orientation();
      FMaxPage = dialog.maxPage();
      dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
      dialog.printer()->setOutputFileName(FPdf);
      // A first page of 0 means that the test selects no range, and the dialog keeps the one it
      // came with.
      if (FFromPage > 0) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(FFromPage, FToPage);
      }
      return FAccept;
    });
  }
  void TearDown() override
  {
    // The presenter captures this fixture, so it goes first. The real print entry is then put back
    // and the diagram and its context are destroyed, while the library they were made with is
    // still loaded.
    SetVFPrintDialogPresenter(nullptr);
    FPrintNext.reset();
    FDiagram.reset();
    FContext.reset();
    TVFLibraryFixture::TearDown();
  }

  // A failed ASSERT_TRUE leaves just this helper, not the calling test; the test is marked as
  // failed but runs on.
  void Show(int32_t chartType, int rows)
  {
    ASSERT_TRUE(Engine::SetDiagramScene(FDiagram->VFDiagramHandle,
                                        Engine::BuildChartScene(chartType, u"Orders"_s, PrintedRows(rows))));
  }

  // The result says that the job was handed over, not that pages came out: it is also true for a
  // cancelled dialog and for a job that fails.
  bool Print() { return LibVF::vf_contextPrint(FContext->VFContextHandle(), FDiagram->VFDiagramHandle) != 0; }

  QTemporaryDir FFolder;
  QString FPdf;
  std::unique_ptr<TVFContext> FContext;
  std::unique_ptr<TVFDiagram> FDiagram;
  std::unique_ptr<TScopedEntry<decltype(LibVF::vf_printerPrintNext)>> FPrintNext;
  bool FAccept = true;
  int FFromPage = 0;
  int FToPage = 0;
  int FMaxPage = 0;
  QPageLayout::Orientation FOrientation = QPageLayout::Portrait;
};

TEST_F(VFPrinterTest, EveryPageIsSentWithItsProgressTextAndPageNumber)
{
  Show(Engine::ChartsChartTable, 100);
  ASSERT_TRUE(Print());
  EXPECT_EQ(FMaxPage, 3);
  EXPECT_EQ(FOrientation, QPageLayout::Portrait);
  EXPECT_EQ(TPageLog::Pages, (std::vector<int32_t>{1, 2, 3}));
  const QStringList texts{u"Sending Diagram to printer (1/3)"_s, u"Sending Diagram to printer (2/3)"_s,
                          u"Sending Diagram to printer (3/3)"_s};
  EXPECT_EQ(TPageLog::Progress, texts);
  EXPECT_EQ(TPageLog::Labels, texts);
  EXPECT_EQ(TPageLog::Caption, u"Printing..."_s);
  EXPECT_EQ(TPageLog::Button, u"Cancel"_s);
  EXPECT_EQ(PdfPages(FPdf), 3);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog closed itself";
}

TEST_F(VFPrinterTest, APageRangeCountsItsOwnPagesAndTellsTheLibraryTheRealOnes)
{
  Show(Engine::ChartsChartTable, 100);
  // Pages 2 and 3 of three are chosen, so the progress text counts 1/2 and 2/2 while the library
  // must still be told 2 and 3.
  FFromPage = 2;
  FToPage = 3;
  ASSERT_TRUE(Print());
  EXPECT_EQ(TPageLog::Pages, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(TPageLog::Progress,
            (QStringList{u"Sending Diagram to printer (1/2)"_s, u"Sending Diagram to printer (2/2)"_s}));
  EXPECT_EQ(PdfPages(FPdf), 2);
}

TEST_F(VFPrinterTest, TheLibrarysLastPageEndsTheJobWhateverWasSelected)
{
  // Five bars fit on one page, so the library asks for no further page after the first, although
  // the range runs to 3.
  Show(Engine::ChartsChartVerticalBar, 5);
  FFromPage = 1;
  FToPage = 3;
  ASSERT_TRUE(Print());
  EXPECT_EQ(FOrientation, QPageLayout::Landscape) << "set before the dialog opened";
  EXPECT_EQ(TPageLog::Pages, (std::vector<int32_t>{1}));
  EXPECT_EQ(PdfPages(FPdf), 1) << "no page begun after the last";
}

TEST_F(VFPrinterTest, ACanceledPrintDialogPrintsNothing)
{
  Show(Engine::ChartsChartTable, 100);
  FAccept = false;
  EXPECT_TRUE(Print()) << "the job was handed over";
  EXPECT_TRUE(TPageLog::Pages.empty());
  EXPECT_FALSE(QFile::exists(FPdf));
}

// Cancel, or an attempt to close the dialog, is seen before the next page; the pages sent stay
// and the dialog then closes by itself.
TEST_F(VFPrinterTest, CancelOrCloseStopsBeforeTheNextPage)
{
  for (const bool byClose : {false, true}) {
    TPageLog::Clear();
    Show(Engine::ChartsChartTable, 400);
    size_t printedAtCancel = 0;
    // The handler is set up before Print, because the progress dialog opens and closes while Print
    // is still running.
    OnModalDialog<TVFPrintDialogForm>([&printedAtCancel, byClose](TVFPrintDialogForm& form) {
      printedAtCancel = TPageLog::Pages.size();
      if (byClose)
        form.close();
      else
        form.btCancel->click();
      EXPECT_TRUE(form.isVisible()) << "the dialog stays until the loop ends";
      EXPECT_EQ(form.laMessage->text(), u"Canceling..."_s);
      EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 10000));
    });
    ASSERT_TRUE(Print());
    // The count was taken just before the click or close, so equal numbers show that no further
    // page was sent after it.
    EXPECT_EQ(TPageLog::Pages.size(), printedAtCancel) << (byClose ? "close" : "Cancel");
    EXPECT_LT(printedAtCancel, 10u);
    // A cancel before the first page still leaves a PDF with one page, hence the lower bound of 1.
    EXPECT_EQ(PdfPages(FPdf), std::max<int>(1, static_cast<int>(printedAtCancel)));
  }
}

// A job the printer does not take, or whose page cannot be drawn, is said with the document's
// name and why; a print dialog the user cancels says nothing.
TEST_F(VFPrinterTest, APrintThatFailsIsSaidAndACancelledOneIsNot)
{
  QStringList messages;
  SetMessagePresenter([&messages](const QString& message, int) { messages << message; });
  // The presenter refers to the local message list, so it must be taken out even when an assertion
  // ends the test early.
  const auto restore = qScopeGuard([] { SetMessagePresenter({}); });
  const struct {
    const char* Name;
    bool Accept;
    bool MissingFolder;
    bool SecondPageFails;
    QString Why;
  } cases[] = {
    {"the printer does not take the document", true, true, false, u"the printer \"%1\" did not take the document"_s},
    {"the second page cannot be drawn", true, false, true, u"page 2 could not be drawn"_s},
    {"the print dialog is cancelled", false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPageLog::Clear();
    messages.clear();
    FAccept = c.Accept;
    // The folder "missing" is not created, so the printer cannot open its output file there. The
    // dialog presenter reads FPdf later and picks up the changed path.
    FPdf = FFolder.filePath(c.MissingFolder ? u"missing/diagram.pdf"_s : u"diagram.pdf"_s);
    TPageLog::SecondPageFails = c.SecondPageFails;
    Show(Engine::ChartsChartTable, 100);
    ASSERT_TRUE(Print());
    // Only the first reason has a %1 to fill, here with the output file; calling arg on a text
    // without a placeholder would make Qt log a warning. The second case reads: "Diagram" was not
    // printed: page 2 could not be drawn.
    const QStringList expected =
      c.Why.isEmpty()
        ? QStringList()
        : QStringList{u"\"Diagram\" was not printed: "_s + (c.MissingFolder ? c.Why.arg(FPdf) : c.Why) + u'.'};
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress dialog closed";
  }
}

TEST_F(VFPrinterTest, OutsideAJobThePrintConfigurationReportsPageZeroAndNoPainter)
{
  TVFPrinter printer;
  TVFPrintConfig config{};
  // Both fields start with values other than zero, so the zeros checked below prove that the
  // printer wrote them.
  config.currentPage = 9;
  config.deviceContext = 1;
  printer.HandleCallback(vfMessageGetPrintConfig, reinterpret_cast<uint64_t>(&config), 0);
  EXPECT_EQ(config.currentPage, 0);
  EXPECT_EQ(config.deviceContext, 0u);
  EXPECT_GT(config.resolution, 0);
  EXPECT_GT(config.pageWidth, 0);
  EXPECT_GE(config.leftMargin, 0);
  EXPECT_GE(config.bottomMargin, 0);
  EXPECT_EQ(LibVF::vf_controlGetContext(printer.VFControlHandle()), 0u) << "a printer joins no context object";
  EXPECT_DOUBLE_EQ(printer.ScalingFactor(), 1.0);
}

TEST_F(VFPrinterTest, ThePrinterRequestAddsAPrinterControlToTheContext)
{
  const TDeverirHandle context = FContext->VFContextHandle();
  // For this request the pointer argument is the context handle itself cast to a pointer, not the
  // address of a variable.
  VFRequestCallback("vfCreatePrinterControl", reinterpret_cast<void*>(static_cast<uintptr_t>(context)));
  const auto state = Engine::ViewContextState(context);
  ASSERT_TRUE(state);
  ASSERT_NE(state->LastPrinter, 0u);
  EXPECT_EQ(LibVF::vf_controlGetContext(state->LastPrinter), context);
}

TEST_F(VFPrinterTest, TheMainThreadQuestionIsAnsweredPerThreadAndOtherRequestsChangeNothing)
{
  // 7 is neither of the two answers, so a slot that was not written can be told from one that was.
  uint8_t answer = 7;
  VFRequestCallback("vfAssertIsMainThread", &answer);
  EXPECT_EQ(answer, 1);
  std::thread worker([&answer] { VFRequestCallback("vfAssertIsMainThread", &answer); });
  // The join comes before the read, so the worker's answer is complete and the two threads do not
  // touch the slot at once.
  worker.join();
  EXPECT_EQ(answer, 0);

  uint8_t untouched = 7;
  // Request names are matched with their case, so this spelling counts as unknown.
  VFRequestCallback("vfassertismainthread", &untouched);
  VFRequestCallback("vfUnknownRequest", &untouched);
  VFRequestCallback(nullptr, &untouched);
  EXPECT_EQ(untouched, 7);
}

TEST_F(VFPrinterTest, CallbacksReachOnlyLiveContextsAndControls)
{
  int changes = 0;
  FContext->OnActiveDiagramChange = [&changes] { ++changes; };
  VFContextCallback(FContext.get(), vfMessageNotifyActiveDiagramChanged, 0, 0);
  VFContextCallback(FContext.get(), vfMessageNotifyRepaint, 0, 0);
  EXPECT_EQ(changes, 1);

  // The address of a plain int stands for a user pointer that is no live object. The print
  // configuration request also gets it as its target, so an answer written there would change the
  // 0.
  int notAnObject = 0;
  VFContextCallback(&notAnObject, vfMessageNotifyActiveDiagramChanged, 0, 0);
  VFContextCallback(nullptr, vfMessageNotifyActiveDiagramChanged, 0, 0);
  VFControlCallback(&notAnObject, vfMessageGetPrintConfig, reinterpret_cast<uint64_t>(&notAnObject), 0);
  EXPECT_EQ(notAnObject, 0);
  EXPECT_EQ(changes, 1);
}

TEST(VFColorToColorTest, TakesTheLowBytesAndDropsTheOpacity)
{
  struct TCase {
    TVFColor Colour;
    TColor Expected;
  };
  // Red goes into the lowest byte, then green and blue: 255, 128 and 1 give 255 + 32768 + 65536 =
  // 98559. A part above 255 keeps its low byte, so 256 becomes 0 and 0x1FF becomes 0xFF. The first
  // two cases differ in opacity alone and must give the same colour.
  const TCase cases[] = {
    {{255, 128, 1, 0.5}, 255u + 128u * 256u + 1u * 65536u},
    {{255, 128, 1, 1.0}, 255u + 128u * 256u + 1u * 65536u},
    {{256, 0, 0, 1.0}, 0u},
    {{0, 0, 0x1FF, 0.0}, 0xFF0000u},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(VFColorToColor(c.Colour), c.Expected) << c.Colour.R << ',' << c.Colour.G << ',' << c.Colour.B;
}

} // namespace
