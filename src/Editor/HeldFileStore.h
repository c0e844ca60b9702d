#pragma once

#include "platform/Error.h"

#include <cstdint>
#include <optional>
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
// In the folder, each file has one of its own, named by a GUID, holding the copy ("file", with
// the extension of the file as given when it has a short one) and the record ("record.plist",
// written last and whole), which names the file as it was handed over: a name of any length
// keeps. A folder without a record was never finished: the start that handed the file over was
// not answered, and asks again. A record that is there but cannot be read was damaged afterwards:
// the copy is opened by what it holds. A kept file goes only once its map is in the store or the
// user declined it; a copy no import takes any more, or whose opening ended the program twice,
// is set aside in a folder of its own beside this one, under the name it was given, and said.
//
// keep() touches nothing but the files of its folder and the file it keeps: safe on any thread,
// beside the main thread's use of the same store. Everything else: main thread only; only the
// program that owns the store keeps files.
class HeldFileStore {
public:
    static constexpr const char* FolderName = "Handed Over";
    // Beside FolderName, in the same parent folder.
    static constexpr const char* SetAsideFolderName = "Handed Over, Set Aside";
    static constexpr const char* RecordName = "record.plist";
    static constexpr const char* CopyName = "file";
    // A record is a few hundred bytes; anything larger is no record of ours.
    static constexpr uint64_t MaximumRecordSize = 64 * 1024;
    // The openings of a file begun and not ended (the program crashed or was killed meanwhile)
    // after which it is set aside instead of opened again.
    static constexpr int MaximumUnendedOpenings = 2;
    // The code, in the application's domain, of a file that could not be kept for a failure of
    // the program's own folder: its reason names the folder and the system's reason.
    static constexpr int64_t KeepFailedErrorCode = 48;

    struct File {
        File() = default;
        File(std::string path, std::string name, std::string mapGuid = {}, int64_t givenAt = 0, int place = 0)
            : path(std::move(path)), name(std::move(name)), mapGuid(std::move(mapGuid)), givenAt(givenAt), place(place)
        {
        }

        // Where it was handed over from, as the user knows it: questions and errors name it. For
        // a copy whose record was damaged, the copy itself.
        std::string path;
        // The name it was given by, for what the window and standard error say.
        std::string name;
        // The GUID its map gets (a start that hands it over again finds that map); may be empty.
        std::string mapGuid;
        // When it was given, in microseconds on the clock of the machine's boot (bootId), which
        // the starts of one boot share.
        int64_t givenAt = 0;
        // Its place among the files given at that moment (of one start, in the start's order).
        int place = 0;
        // The boot givenAt counts in, and the same moment on the wall clock: files kept before a
        // restart of the machine come before those kept after it. Filled by keep() when empty.
        std::string bootId;
        int64_t givenAtWall = 0;
        // The openings begun and not ended (noteOpening, noteOpeningEnded).
        int unendedOpenings = 0;
        // Where its bytes are read from when it opens: the copy, or the path itself for a map of
        // the store. Empty until kept.
        std::string readFrom;
        // The folder of its own; empty until kept.
        std::string keptIn;
        // A run before this one left it.
        bool recovered = false;
        // Its record could not be read: only the copy is known (path is the copy, name says so).
        bool damagedRecord = false;
        // What a copy holds could not be told apart from a map on any thread (a text, a PDF, the
        // older binary document): before the file counts as taken, checkKept() tells it on the
        // main thread.
        bool checkOnMainThread = false;
    };

    // A copy put aside: never deleted, and said to the user once.
    struct SetAside {
        // The name it was given by.
        std::string name;
        // The copy as it lies now, named as it was given where that name was known.
        std::string where;
        // Why, as the user is told.
        std::string why;
    };

    struct Recovery {
        // What the runs before this one kept and did not open, in the order they were given,
        // marked as recovered.
        std::vector<File> files;
        std::vector<SetAside> setAside;
    };

    // folder: where the files are kept, made when the first is; empty keeps nothing.
    explicit HeldFileStore(std::string folder);

    const std::string& folder() const { return _folder; }
    // Where set-aside copies go: SetAsideFolderName beside folder().
    std::string setAsideFolder() const;

    // Keeps the file: its bytes copied (copy) or its path alone, then its record, made durable
    // before it returns. Read as the import will read it: a file no import takes is refused now,
    // with the reason the import would give (ErrorAlert::importFailure of the file), while whoever
    // handed it over still waits for the answer. False, with why and nothing left behind, when
    // the file cannot be read (gone, a folder, a pipe or a device, too large for any import), is
    // no map, or cannot be kept: a failure of the program's own folder (a full disk, a folder that
    // cannot be made) is said as the program's, naming that folder, not as the file's.
    bool keep(File& file, bool copy, Error* error = nullptr) const;
    // For a file kept with checkOnMainThread: whether an import takes its copy, with the import's
    // reason when not. Reads and converts, writes nothing.
    bool checkKept(const File& file, Error* error = nullptr) const;
    // What the runs before this one left. An entry that a keep() under way on another thread is
    // making is waited for rather than taken for one never finished.
    Recovery recover();
    // Before an opening of a kept file begins, and once it ended with the file still kept: a
    // program that crashes or is killed while it opens the file finds it counted at its next
    // start. False when the record could not be written (the opening goes on).
    bool noteOpening(File& file);
    bool noteOpeningEnded(File& file);
    // The file's map is in the store, or the user declined it: its folder goes.
    void release(const File& file);
    // A copy no import takes any more: moved aside under the name it was given, its folder gone.
    // The copy's new place; empty, with the file left kept, when it could not be moved.
    std::string setAside(const File& file);

private:
    // A folder of a file kept here, directly inside folder().
    bool isOwnEntry(const std::string& keptIn) const;
    bool writeRecord(const File& file, Error* error) const;
    // The file an entry keeps; nothing when it keeps none any more.
    std::optional<File> readEntry(const std::string& keptIn) const;

    std::string _folder;
};
