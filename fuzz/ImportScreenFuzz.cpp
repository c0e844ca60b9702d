#include "FuzzHome.h"

#include "formats/MindMapConverter.h"
#include "formats/TwkxMindMapReader.h"
#include "platform/TextMeasurer.h"
#include "store/MindMapImporter.h"
#include "support/FakeTextMeasurer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Screens arbitrary bytes as a file handed over is screened, under the names that choose the
// import's road, and checks them as the main thread does: the screen never fails to answer, and
// what it refuses, the full check refuses with the same error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        // Texts are laid out when they are checked; real fonts would make the fuzzer slow.
        static FakeTextMeasurer measurer;
        TextMeasurer::setShared(&measurer);
        registerNativeFormat();
        registerForeignFormats();
        return true;
    }();
    (void)ready;
    const MindMapData bytes(data, data + size);
    for (const char* name : {"/in/map.twkx", "/in/outline.opml", "/in/tree.mm", "/in/list.txt", "/in/older"}) {
        Error screened;
        bool conclusive = true;
        if (MindMapImporter::screenImportedData(bytes, name, &screened, &conclusive)) continue;
        if (screened.isEmpty() || !conclusive) std::abort();
        Error checked;
        if (MindMapImporter::checkImportable(bytes, name, &checked)) std::abort();
        if (checked.domain != screened.domain || checked.code != screened.code ||
            checked.failureReason != screened.failureReason)
            std::abort();
    }
    return 0;
}
