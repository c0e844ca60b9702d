#include "Editor/HeldFileStore.h"

#include "Editor/ErrorAlert.h"
#include "Utils/GuidCreation.h"
#include "platform/AttributedString.h"
#include "platform/FileUtils.h"
#include "platform/Localizer.h"
#include "platform/PropertyList.h"
#include "store/MindMapImporter.h"
#include "store/MindMapStore.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* PathKey = "path";
constexpr const char* NameKey = "name";
constexpr const char* MapGuidKey = "map-guid";
constexpr const char* GivenAtKey = "given-at";
constexpr const char* PlaceKey = "place";
constexpr const char* BootIdKey = "boot-id";
constexpr const char* GivenAtWallKey = "given-at-wall";
constexpr const char* CopiedKey = "copied";
constexpr const char* CopyNameKey = "copy-name";
constexpr const char* UnendedOpeningsKey = "unended-openings";
// The record written for a copy whose first record was lost: the copy stays the file's only name.
constexpr const char* RecordLostKey = "record-lost";

constexpr const char* BootIdPath = "/proc/sys/kernel/random/boot_id";
// Longer extensions, or other characters, say nothing about the kind of file.
constexpr size_t MaximumCopyExtension = 16;

// A path a file can have been handed over by: absolute, naming a file rather than a folder.
bool namesAFile(const std::string& path)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return false;
    const fs::path name = fs::path(path).filename();
    return !name.empty() && name != "." && name != "..";
}

// A name of one entry of a folder, leading nowhere else.
bool isEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
        name.find('\0') == std::string::npos;
}

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The copy keeps the extension of the file as given when that is short and plain: a text and a
// PDF are told by their extension, so a copy whose record is lost still opens as what it is.
std::string copyNameFor(const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    if (extension.size() < 2 || extension.size() > MaximumCopyExtension + 1) return HeldFileStore::CopyName;
    if (!std::all_of(extension.begin() + 1, extension.end(), isAsciiLetterOrDigit)) return HeldFileStore::CopyName;
    return HeldFileStore::CopyName + extension;
}

// A regular file itself: a link in the folder could lead anywhere.
bool isPlainFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t microsecondsOn(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::string currentBootId()
{
    const std::optional<std::string> text = readFileText(BootIdPath, 256);
    if (!text) return {};
    const size_t first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text->substr(first, text->find_last_not_of(" \t\r\n") - first + 1);
}

// The folder, and those above it that are missing, each made durable in the folder it was made
// in. 0 when it is there; else the system's code for why not.
int makeFolder(const fs::path& folder)
{
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
            break;
        }
        if (errno != ENOENT) return errno;
        missing.push_back(at);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Another thread may make the same folder at the same moment.
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) return errno;
        syncFolder(it->parent_path().string());
    }
    return 0;
}

// A lock on the store's folder: keep() holds it shared while its entry has no record yet,
// recover() exclusively while it looks at the entries, so that it never takes an entry that is
// being made for one never finished, nor finds a file as it is being kept.
class FolderLock {
public:
    FolderLock(const std::string& folder, int operation)
        : _fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (_fd < 0) return;
        while (::flock(_fd, operation) != 0 && errno == EINTR) {}
    }
    ~FolderLock()
    {
        if (_fd >= 0) ::close(_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int _fd;
};

// What the user knows the file by: the last component of the name it was given.
std::string shownName(const HeldFileStore::File& file)
{
    return makeValidUtf8(fs::path(file.name.empty() ? file.path : file.name).filename().string());
}

// A failure of the program's own folder, said as the program's: the file is not at fault.
Error keepFailure(const HeldFileStore::File& file, const std::string& folder, int code)
{
    // The system's words for the code, from a call that any thread may make.
    return MakeAppError(
        HeldFileStore::KeepFailedErrorCode, localizedFormat("handover_keep_failed", {shownName(file)}),
        localizedFormat("handover_keep_failed_reason", {makeValidUtf8(folder), std::generic_category().message(code)}));
}

// The code a failed write of the folder gave.
int writeFailureCode(const Error& error)
{
    return error.domain == PosixErrorDomain && error.code > 0 ? int(error.code) : EIO;
}

Error outOfMemory()
{
    return MakeAppError(MindMapImporter::OutOfMemoryErrorCode, localized("map_import_error"),
                        localized("map_import_out_of_memory_reason"));
}

// The bytes as the import reads them; false with the import's reason.
std::optional<MindMapData> readAsImported(const std::string& readFrom, const std::string& path, Error* error)
{
    try {
        return MindMapImporter::readImportedFile(readFrom, MindMapImporter::isTextFileName(path), error);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    setError(error, outOfMemory());
    return std::nullopt;
}

bool isCopied(const HeldFileStore::File& file)
{
    return !file.readFrom.empty() && fs::path(file.readFrom).parent_path() == fs::path(file.keptIn);
}

// The copy of an entry whose record cannot be read: the file whose name keep() gives copies.
std::optional<std::string> copyWithoutRecord(const std::string& keptIn)
{
    const std::string prefix = std::string(HeldFileStore::CopyName) + ".";
    std::optional<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator entry(keptIn, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        if (name != HeldFileStore::CopyName && !name.starts_with(prefix)) continue;
        const std::string path = entry->path().string();
        if (isPlainFile(path) && (!found || path < *found)) found = path;
    }
    return found;
}

int64_t clampedInteger(const PropertyList& value, int64_t low, int64_t high)
{
    return std::clamp<int64_t>(value.integerValue(), low, high);
}

} // namespace

HeldFileStore::HeldFileStore(std::string folder) : _folder(std::move(folder))
{
}

std::string HeldFileStore::setAsideFolder() const
{
    return _folder.empty() ? std::string() : (fs::path(_folder).parent_path() / SetAsideFolderName).string();
}

bool HeldFileStore::isOwnEntry(const std::string& keptIn) const
{
    return !_folder.empty() && !keptIn.empty() && fs::path(keptIn).parent_path() == fs::path(_folder) &&
        isEntryName(fs::path(keptIn).filename().string());
}

bool HeldFileStore::writeRecord(const File& file, Error* error) const
{
    const bool copied = isCopied(file);
    PropertyList::Dictionary record{
        {PathKey, file.path},
        {NameKey, file.name.empty() ? file.path : file.name},
        {MapGuidKey, file.mapGuid},
        {GivenAtKey, file.givenAt},
        {PlaceKey, int64_t(file.place)},
        {BootIdKey, file.bootId},
        {GivenAtWallKey, file.givenAtWall},
        {CopiedKey, copied},
        {CopyNameKey, copied ? fs::path(file.readFrom).filename().string() : std::string()},
        {UnendedOpeningsKey, int64_t(file.unendedOpenings)},
    };
    if (file.damagedRecord) record.emplace(RecordLostKey, true);
    return writeFileAtomically(file.keptIn + "/" + RecordName, PropertyList(std::move(record)).toData(), error);
}

bool HeldFileStore::keep(File& file, bool copy, Error* error) const
{
    if (_folder.empty() || !namesAFile(file.path)) {
        return setError(
            error,
            Error{PosixErrorDomain, ENOENT, "Cannot keep " + file.path, "There is no folder to keep the file in."});
    }
    // Named as what it is when it is no file; a named pipe is never opened, so never waited on.
    Error cause;
    if (!examineRegularFile(file.path, &cause)) return setError(error, ErrorAlert::importFailure(cause, file.path));
    std::optional<MindMapData> data;
    bool conclusive = true;
    if (copy) {
        // Read and screened as the import will read it: a file no import takes is refused now,
        // with the reason the import would give, while whoever handed it over still waits.
        data = readAsImported(file.path, file.path, &cause);
        if (!data || !MindMapImporter::screenImportedData(*data, file.path, &cause, &conclusive))
            return setError(error, ErrorAlert::importFailure(cause, file.path));
    }

    File kept = file;
    if (kept.bootId.empty()) kept.bootId = currentBootId();
    if (kept.givenAtWall == 0)
        kept.givenAtWall = microsecondsOn(CLOCK_REALTIME) - (microsecondsOn(CLOCK_BOOTTIME) - kept.givenAt);
    kept.keptIn = _folder + "/" + createGUIDString();
    kept.readFrom = copy ? kept.keptIn + "/" + copyNameFor(file.path) : file.path;
    kept.unendedOpenings = 0;
    kept.recovered = false;
    kept.damagedRecord = false;
    kept.checkOnMainThread = !conclusive;

    if (const int failure = makeFolder(_folder)) return setError(error, keepFailure(file, _folder, failure));
    FolderLock making(_folder, LOCK_SH);
    if (::mkdir(kept.keptIn.c_str(), 0700) != 0) return setError(error, keepFailure(file, _folder, errno));
    // The copy first, then the record that names it: a folder without its record was never
    // promised to anyone.
    Error written;
    if ((copy && !writeFileAtomically(kept.readFrom, *data, FolderSync::Later, &written)) ||
        !writeRecord(kept, &written)) {
        std::error_code ec;
        fs::remove_all(kept.keptIn, ec);
        return setError(error, keepFailure(file, _folder, writeFailureCode(written)));
    }
    // The new folder's name is durable before the answer goes out.
    syncFolder(_folder);
    file = std::move(kept);
    return true;
}

bool HeldFileStore::checkKept(const File& file, Error* error) const
{
    Error cause;
    std::optional<MindMapData> data = readAsImported(file.readFrom, file.path, &cause);
    if (data && MindMapImporter::checkImportable(*data, file.path, &cause)) return true;
    return setError(error, ErrorAlert::importFailure(cause, file.path));
}

std::optional<HeldFileStore::File> HeldFileStore::readEntry(const std::string& keptIn) const
{
    const std::optional<std::vector<uint8_t>> data =
        readFileData(keptIn + "/" + RecordName, MaximumRecordSize, nullptr);
    const std::optional<PropertyList> record = data ? PropertyList::fromData(*data) : std::nullopt;
    File file;
    file.keptIn = keptIn;
    file.recovered = true;
    if (record && record->dictionaryValue() && namesAFile((*record)[PathKey].stringValue())) {
        const PropertyList& values = *record;
        file.path = values[PathKey].stringValue();
        file.name = values[NameKey].stringValue(file.path);
        if (file.name.empty()) file.name = file.path;
        file.mapGuid = values[MapGuidKey].stringValue();
        // A GUID that could not name a map is no GUID to give one.
        if (!file.mapGuid.empty() && !MindMapStore::isValidMindMapGuid(file.mapGuid)) file.mapGuid.clear();
        file.givenAt = values[GivenAtKey].integerValue();
        file.place = int(clampedInteger(values[PlaceKey], INT32_MIN, INT32_MAX));
        file.bootId = values[BootIdKey].stringValue();
        file.givenAtWall = values[GivenAtWallKey].integerValue();
        file.unendedOpenings = int(clampedInteger(values[UnendedOpeningsKey], 0, MaximumUnendedOpenings));
        file.damagedRecord = values[RecordLostKey].boolValue();
        if (!values[CopiedKey].boolValue()) {
            file.readFrom = file.path;
            return file;
        }
        // Records of an earlier version name no copy: theirs is CopyName.
        std::string copyName = values[CopyNameKey].stringValue();
        if (!isEntryName(copyName) || copyName == RecordName) copyName = CopyName;
        file.readFrom = keptIn + "/" + copyName;
        // Nothing is left to keep.
        if (!isPlainFile(file.readFrom)) return std::nullopt;
        return file;
    }
    // Damaged after it was written: only the copy is known, and opened by what it holds.
    const std::optional<std::string> copy = copyWithoutRecord(keptIn);
    if (!copy) return std::nullopt;
    file.path = *copy;
    file.readFrom = *copy;
    file.name = localized("handover_name_lost");
    // Its own folder's name stays the same whatever becomes of the record: a run that imported it
    // and ended before the folder went finds the map it made.
    const std::string folderName = fs::path(keptIn).filename().string();
    if (MindMapStore::isValidMindMapGuid(folderName)) file.mapGuid = folderName;
    file.damagedRecord = true;
    return file;
}

HeldFileStore::Recovery HeldFileStore::recover()
{
    Recovery recovery;
    std::error_code ec;
    if (_folder.empty() || !fs::is_directory(_folder, ec)) return recovery;
    FolderLock looking(_folder, LOCK_EX);
    std::vector<std::string> unfinished;
    std::vector<File> files;
    for (fs::directory_iterator entry(_folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string keptIn = entry->path().string();
        std::error_code kind;
        if (!entry->is_directory(kind) || entry->is_symlink(kind)) continue;
        struct stat st {};
        // Never finished: the start that handed it over was not answered, and asks again.
        if (::lstat((keptIn + "/" + RecordName).c_str(), &st) != 0 && errno == ENOENT) {
            unfinished.push_back(keptIn);
            continue;
        }
        std::optional<File> file = readEntry(keptIn);
        if (!file) {
            unfinished.push_back(keptIn);
            continue;
        }
        if (file->unendedOpenings >= MaximumUnendedOpenings) {
            const std::string where = setAside(*file);
            recovery.setAside.push_back(
                {file->name, where.empty() ? file->readFrom : where, localized("handover_set_aside_ended_twice")});
            continue;
        }
        files.push_back(std::move(*file));
    }
    for (const std::string& folder : unfinished) fs::remove_all(folder, ec);
    if (!unfinished.empty()) syncFolder(_folder);

    // The files of one boot by when they were given on its clock; the boots by the wall clock,
    // which a restart of the machine does not set back. Records of an earlier version have
    // neither and come first. The folders' names are random: they only keep the order stable.
    std::map<std::string, int64_t> bootStarts;
    for (const File& file : files) {
        auto [start, added] = bootStarts.emplace(file.bootId, file.givenAtWall);
        if (!added) start->second = std::min(start->second, file.givenAtWall);
    }
    const auto order = [&](const File& file) {
        return std::make_tuple(bootStarts[file.bootId], std::cref(file.bootId),
                               file.bootId.empty() ? file.givenAtWall : 0, file.givenAt, file.place,
                               std::cref(file.keptIn));
    };
    std::sort(files.begin(), files.end(), [&](const File& a, const File& b) { return order(a) < order(b); });
    recovery.files = std::move(files);
    return recovery;
}

bool HeldFileStore::noteOpening(File& file)
{
    ++file.unendedOpenings;
    return isOwnEntry(file.keptIn) && writeRecord(file, nullptr);
}

bool HeldFileStore::noteOpeningEnded(File& file)
{
    file.unendedOpenings = 0;
    return isOwnEntry(file.keptIn) && writeRecord(file, nullptr);
}

void HeldFileStore::release(const File& file)
{
    if (!isOwnEntry(file.keptIn)) return;
    std::error_code ec;
    fs::remove_all(file.keptIn, ec);
}

std::string HeldFileStore::setAside(const File& file)
{
    if (!isOwnEntry(file.keptIn)) return {};
    std::error_code ec;
    if (!isCopied(file)) {
        // A map of the store stays the store's: only what was kept of it goes.
        fs::remove_all(file.keptIn, ec);
        syncFolder(_folder);
        return ec ? std::string() : file.path;
    }
    std::string name = fs::path(file.damagedRecord ? file.readFrom : file.path).filename().string();
    if (!isEntryName(name)) name = fs::path(file.readFrom).filename().string();
    const std::string aside = setAsideFolder();
    const std::string asideIn = aside + "/" + createGUIDString();
    const std::string where = asideIn + "/" + name;
    if (makeFolder(aside) != 0 || ::mkdir(asideIn.c_str(), 0700) != 0) return {};
    if (::rename(file.readFrom.c_str(), where.c_str()) != 0) {
        ::rmdir(asideIn.c_str());
        return {};
    }
    syncFolder(asideIn);
    syncFolder(aside);
    fs::remove_all(file.keptIn, ec);
    syncFolder(_folder);
    return where;
}
