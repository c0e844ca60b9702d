// The screen of a file to import, made on any thread without building a map, against the import
// itself: what the screen refuses, the import refuses with the same error; what it takes and is
// sure of, the import takes; the main thread's full check agrees with the import in every case
// and writes nothing. Which errors say that the content is at fault, and which a later try may
// not meet, is told apart by the error alone.

#include "StoreImportTestSupport.h"

#include "formats/ArchiveTestSupport.h"
#include "formats/DocumentDamage.h"
#include "formats/PdfDocumentReader.h"
#include "formats/PdfTestSupport.h"
#include "formats/PlainTextImporter.h"
#include "platform/FileUtils.h"
#include "store/MindMapImporter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <thread>

using namespace storetest;

namespace {

struct Input {
    const char* what;
    std::string fileName;
    Bytes data;
    bool imported;
    // The screen can tell without reading a map.
    bool conclusive;
};

std::string opmlChain(size_t levels)
{
    std::string outlines;
    for (size_t i = 0; i < levels; ++i) outlines += "<outline text=\"t\">";
    for (size_t i = 0; i < levels; ++i) outlines += "</outline>";
    return "<opml version=\"2.0\"><body>" + outlines + "</body></opml>";
}

std::vector<Input> inputs()
{
    const Bytes zipped = containerOf(bytesOf(nativeDocument(GuidB, "Zipped")));
    Bytes truncated(zipped.begin(), zipped.begin() + zipped.size() / 2);
    Bytes claiming = containerOf(bytesOf(nativeDocument("CCCCCCCCCCCCCCCCCCCCCCCC", "Claims")));
    ArchiveTest::setDirectorySizes(claiming, 600u << 20);
    const Bytes pdf = pdftest::cairoPdf(1, nullptr);
    const bool readsPdf = !pdf.empty() && PdfDocumentReader::unavailableReason().empty();
    const std::string tooDeep = nativeDocument("DDDDDDDDDDDDDDDDDDDDDDDD", "Deep", topicChain(2001));
    return {
        {"OPML", "/in/feeds.opml", bytesOf("<opml version=\"2.0\"><body><outline text=\"O\"/></body></opml>"), true,
         true},
        {"FreeMind", "/in/tree.mm", bytesOf("<map version=\"1.0.1\"><node TEXT=\"F\"/></map>"), true, true},
        {"native", "/in/map.twkx", bytesOf(nativeDocument(GuidA, "Native")), true, true},
        {"native in its container", "/in/zipped.twkx", zipped, true, true},
        {"OPML in a container", "/in/outline.twkx", containerOf(bytesOf("<opml><body><outline/></body></opml>")), true,
         true},
        {"text", "/in/list.txt", bytesOf("Shopping\n\tBread"), true, false},
        {"garbage named as FreeMind", "/in/g.mm", bytesOf("\x01\x02garbage"), false, true},
        {"garbage named as OPML", "/in/g.opml", bytesOf("not xml at all"), false, true},
        {"garbage named as native", "/in/g.twkx", bytesOf("<tarnwick-mindmaps"), false, true},
        {"OPML cut short", "/in/cut.opml", bytesOf("<opml><body><outline text=\"cut"), false, true},
        {"OPML without body", "/in/nobody.opml", bytesOf("<opml version=\"2.0\"><head/></opml>"), false, true},
        {"FreeMind root in capitals", "/in/caps.mm", bytesOf("<MAP><node TEXT=\"x\"/></MAP>"), false, true},
        {"map without topics", "/in/empty.mm", bytesOf("<map version=\"1.0.1\"/>"), true, true},
        {"native root without a map", "/in/nomap.twkx", bytesOf("<tarnwick-mindmaps/>"), false, true},
        {"empty", "/in/empty.opml", {}, false, true},
        {"container cut short", "/in/cut.twkx", truncated, false, true},
        {"container past the archive limits", "/in/bomb.twkx", claiming, false, true},
        {"native topics nested too deep", "/in/deep.twkx", bytesOf(tooDeep), false, true},
        {"zipped topics nested too deep", "/in/deep2.twkx", containerOf(bytesOf(tooDeep)), false, true},
        {"OPML nested too deep", "/in/deep.opml", bytesOf(opmlChain(2001)), false, true},
        {"text past its size", "/in/long.txt", Bytes(PlainTextImporter::MaximumTextSize + 1, 'a'), false, true},
        {"older binary document, damaged", "/in/old", bytesOf("bplist00\x01\x02\x03"), false, false},
        {"older XML document of no map", "/in/old.plist",
         bytesOf("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"), false, false},
        {"PDF without bookmarks", "/in/plain.pdf", pdf, readsPdf, false},
        {"garbage named as PDF", "/in/g.pdf", bytesOf("%PDF-1.4 garbage"), false, false},
    };
}

void expectSameError(const Error& actual, const Error& expected)
{
    EXPECT_EQ(actual.domain, expected.domain);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.localizedDescription, expected.localizedDescription);
    EXPECT_EQ(actual.failureReason, expected.failureReason);
}

using ImportScreen = ImportingStoreTest;

TEST_F(ImportScreen, TheScreenAndTheFullCheckAgreeWithTheImport)
{
    for (const Input& input : inputs()) {
        SCOPED_TRACE(input.what);
        Error screenError;
        bool conclusive = !input.conclusive;
        const bool screened =
            MindMapImporter::screenImportedData(input.data, input.fileName, &screenError, &conclusive);
        const std::string before = filesBelow(documents());
        Error checkError;
        const bool checked = MindMapImporter::checkImportable(input.data, input.fileName, &checkError);
        EXPECT_EQ(filesBelow(documents()), before) << "the check writes nothing";
        Error importError;
        const bool imported =
            MindMapImporter::importMindMapFromData(input.data, input.fileName, nullptr, &importError) != nullptr;

        EXPECT_EQ(imported, input.imported) << importError.failureReason;
        EXPECT_EQ(conclusive, input.conclusive);
        EXPECT_EQ(checked, imported) << checkError.failureReason;
        if (!checked) expectSameError(checkError, importError);
        if (!screened) {
            EXPECT_FALSE(imported);
            expectSameError(screenError, importError);
        } else if (conclusive) {
            EXPECT_TRUE(imported);
        }
        // A program without its PDF module may take the file later.
        const bool missingModule = importError.code == MindMapImporter::PdfSupportMissingErrorCode;
        EXPECT_EQ(MindMapImporter::refusesContent(importError), !imported && !missingModule)
            << importError.failureReason;
    }
    EXPECT_TRUE(prompts.alerts.empty());
}

// The screen shares nothing with an import: run beside one, a sanitizer build shows any race.
TEST_F(ImportScreen, TheScreenRunsOnAnotherThreadBesideAnImport)
{
    const std::vector<Input> all = inputs();
    size_t refused = 0;
    std::thread screening([&] {
        for (int round = 0; round < 3; ++round) {
            for (const Input& input : all) {
                if (!MindMapImporter::screenImportedData(input.data, input.fileName)) ++refused;
            }
        }
    });
    size_t imported = 0;
    for (const Input& input : all) {
        if (MindMapImporter::importMindMapFromData(input.data, input.fileName, nullptr)) ++imported;
    }
    screening.join();
    EXPECT_EQ(imported, store->count());
    EXPECT_GT(refused, 0u);
}

TEST_F(ImportScreen, OnlyWhatTheContentIsAtFaultForIsRefusedForGood)
{
    const auto systemError = [](int code) { return fileSaveError(code, "/in/a.opml", "Cannot write"); };
    Error tooLargeToRead;
    const std::string large = inbox.file("large.opml");
    writeTestFile(large, "0123456789");
    readFileData(large, 4, &tooLargeToRead);
    Error outOfMemory;
    MindMapFormats::registerReader(MindMapReadFormat::FreeMind,
                                   [](MindMap&, const MindMapData&, Error*) -> bool { throw std::bad_alloc(); });
    MindMapImporter::importMindMapFromData(bytesOf("<map><node/></map>"), "/in/a.mm", nullptr, &outOfMemory);
    registerForeignFormats();
    const struct {
        const char* what;
        Error error;
        bool refused;
    } cases[] = {
        {"a damaged document", DocumentDamage::tooLarge("past the limit"), true},
        {"too large to read", tooLargeToRead, true},
        {"no space", systemError(ENOSPC), false},
        {"an input or output error", systemError(EIO), false},
        {"no permission", systemError(EACCES), false},
        {"a read-only file system", systemError(EROFS), false},
        {"out of memory", outOfMemory, false},
        {"the PDF module missing",
         MakeAppError(MindMapImporter::PdfSupportMissingErrorCode, localized("map_import_error"),
                      localizedFormat("map_import_pdf_support_missing_reason", {"libpoppler"})),
         false},
        {"a failure of another kind", MakeAppError(1, "Something else"), false},
        {"no error", Error{}, false},
    };
    EXPECT_EQ(outOfMemory.failureReason, localized("map_import_out_of_memory_reason"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MindMapImporter::refusesContent(c.error), c.refused);
    }
}

} // namespace
