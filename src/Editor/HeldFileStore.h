#pragma once

#include "platform/Error.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Files handed over to the running program (by a later start, the desktop or another program)
// that wait to be opened: the user is busy in the window, or a question about the file waits for
// the user's pause. Each is kept in a folder of the program's own before whoever handed it over
// is answered, so that the original may be removed at once (a browser or a mail program removes
// the temporary copy it handed over), and a program that ends before it opened the file (a quit
// by a signal, a crash, a kill) opens it at its next start. A map of the store's own folder is
// the store's already: only its path is kept.
//
// In the folder, each file has one of its own, named by a GUID, holding the copy ("file") and the
// record ("record.plist", written last and whole), which names the file as it was handed over: a
// name of any length keeps. A folder without a readable record was never finished: the start that
// handed the file over was not answered, and asks again. Main thread only; only the program that
// owns the store keeps files.
class HeldFileStore {
public:
    static constexpr const char* FolderName = "Handed Over";
    static constexpr const char* RecordName = "record.plist";
    static constexpr const char* CopyName = "file";
    // A record is a few hundred bytes; anything larger is no record of ours.
    static constexpr uint64_t MaximumRecordSize = 64 * 1024;

    struct File {
        File() = default;
        File(std::string path, std::string name, std::string mapGuid = {}, int64_t givenAt = 0)
            : path(std::move(path)), name(std::move(name)), mapGuid(std::move(mapGuid)), givenAt(givenAt)
        {
        }

        // Where it was handed over from, as the user knows it: questions and errors name it.
        std::string path;
        // The name it was given by, for what the window and standard error say.
        std::string name;
        // The GUID its map gets (a start that hands it over again finds that map); may be empty.
        std::string mapGuid;
        // When it was given, on the clock the starts share: files are opened in that order.
        int64_t givenAt = 0;
        // Where its bytes are read from when it opens: the copy, or the path itself for a map of
        // the store. Empty until kept.
        std::string readFrom;
        // The folder of its own; empty until kept.
        std::string keptIn;
        // A run before this one left it.
        bool recovered = false;
    };

    // folder: where the files are kept, made when the first is; empty keeps nothing.
    explicit HeldFileStore(std::string folder);

    const std::string& folder() const { return _folder; }

    // Keeps the file: its bytes copied (copy) or its path alone, then its record. False, with why
    // and nothing left behind, when the file cannot be read (gone, a folder, too large for any
    // reader) or the copy cannot be written (a full disk): the file is then not taken.
    bool keep(File& file, bool copy, Error* error = nullptr);
    // What the runs before this one kept and did not open, in the order they were given, marked
    // as recovered. A folder whose record is missing or unreadable, or names a copy that is not
    // there, is removed.
    std::vector<File> recover();
    // The file was opened, declined by the user, or failed with its error shown: its folder goes.
    void release(const File& file);

private:
    std::string _folder;
};
