#pragma once

#include "MindMaps/MindMapFormats.h"
#include "platform/Error.h"
#include "store/MindMapStore.h"

#include <string>

class MindMapInfoItem;
class MindMapStoreFolder;

// Brings a file of any supported kind into the local store: PDF bookmarks, plain text, the native
// document (bare or in its container), the older property-list document, OPML and FreeMind.
// PDF and text go by the file name's extension (in any letter case), everything else by content.
//
// A native document keeps its GUID when that can name a map file; when the store already has a
// map of that GUID the user is asked: overwrite it (ModalAlert::AlertFirstButtonReturn), import
// as a new map under a fresh GUID (the next answer), or cancel. Every import changes the store
// inside one update bracket, so it posts one store-changed notification. Main thread only.
class MindMapImporter {
public:
    MindMapImporter() = delete;

    static constexpr int OverwriteAnswer = 1000;
    static constexpr int ImportAsNewAnswer = 1001;

    // The codes of the import's own refusals, in the application's domain: what the file holds
    // (ImportErrorCode, which the readers of OPML, FreeMind and text share), and the two that say
    // nothing of the file, which a later try may pass.
    static constexpr int64_t ImportErrorCode = 42;
    static constexpr int64_t OutOfMemoryErrorCode = 46;
    static constexpr int64_t PdfSupportMissingErrorCode = 47;

    // The store item of the imported (or overwritten) map; nullptr when nothing was imported, and
    // then the store is unchanged. folder: where a new map goes (the root for nullptr); an
    // overwritten map stays where it is. A refusal fills the error with the reader's reason (a
    // cancelled overwrite question fills none). Text beyond the text import's limits is refused
    // with the limit in the reason; running out of memory is a refusal like any other.
    // A target's map takes a FreeMind or OPML document as MindMapStore::importMindMap() says.
    static MindMapInfoItem* importMindMapFromData(const MindMapData& data, const std::string& fileName,
                                                  MindMapStoreFolder* folder, Error* error = nullptr,
                                                  MindMapStore::ImportTarget* target = nullptr);
    // The same for a file, which is read only when it can be imported at all: a text file larger
    // than the text import takes is refused by its size. readFrom: where the file's bytes are when
    // not at its path (a copy kept of a file handed over); the path still names the file.
    static MindMapInfoItem* importMindMapFromFile(const std::string& path, MindMapStoreFolder* folder,
                                                  Error* error = nullptr, MindMapStore::ImportTarget* target = nullptr,
                                                  const std::string& readFrom = {});
    // A file of that name is imported as plain text (by its extension, in any letter case).
    static bool isTextFileName(const std::string& fileName);
    // The bytes of a file to import, refused unread when no import takes a file that large: a
    // text (asText) beyond the text import's limit with its size in the reason, any other file
    // beyond a map's file as a document damaged beyond reading.
    static std::optional<MindMapData> readImportedFile(const std::string& path, bool asText, Error* error = nullptr);

    // What importMindMapFromData() refuses the data for by what it holds, found without building a
    // map or touching anything shared (no store, no styles, no notifications): safe on any thread
    // beside the main thread's imports. False with the import's own error (same domain, code and
    // texts) when the import would refuse it; true when it would take it, or, with *conclusive
    // false, when only building the map can tell (a text, a PDF, the older document, a map too
    // large to screen in the memory there is): checkImportable() tells those on the main thread.
    // The store's own state (a map of the same GUID) is no part of it.
    static bool screenImportedData(const MindMapData& data, const std::string& fileName, Error* error = nullptr,
                                   bool* conclusive = nullptr);
    // The whole of what the import checks, conversion included, writing nothing into the store:
    // false with the import's error when it would refuse the data. Main thread only.
    static bool checkImportable(const MindMapData& data, const std::string& fileName, Error* error = nullptr);
    // Whether the error says that no import will ever take the file's content (a format none
    // reads, a damaged document, past the limits of a document or a text, too large to read),
    // rather than a failure a later try may not have (the system's, memory, a missing PDF module,
    // anything not known to be the file's).
    static bool refusesContent(const Error& error);

private:
    static MindMapInfoItem* importConvertedData(const MindMapData& data, const std::string& fileName,
                                                MindMapStoreFolder* folder, Error* error,
                                                MindMapStore::ImportTarget* target);
};
