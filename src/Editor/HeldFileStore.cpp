#include "Editor/HeldFileStore.h"

#include "Utils/GuidCreation.h"
#include "platform/FileUtils.h"
#include "platform/PropertyList.h"
#include "store/MindMapImporter.h"
#include "store/MindMapStore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* PathKey = "path";
constexpr const char* NameKey = "name";
constexpr const char* MapGuidKey = "map-guid";
constexpr const char* GivenAtKey = "given-at";
constexpr const char* CopiedKey = "copied";

// A path a file can have been handed over by: absolute, naming a file rather than a folder.
bool namesAFile(const std::string& path)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return false;
    const fs::path name = fs::path(path).filename();
    return !name.empty() && name != "." && name != "..";
}

} // namespace

HeldFileStore::HeldFileStore(std::string folder) : _folder(std::move(folder))
{
}

bool HeldFileStore::keep(File& file, bool copy, Error* error) const
{
    if (_folder.empty() || !namesAFile(file.path)) {
        return setError(
            error,
            Error{PosixErrorDomain, ENOENT, "Cannot keep " + file.path, "There is no folder to keep the file in."});
    }
    std::optional<MindMapData> data;
    if (copy) {
        // Read as the import will read it: a file no import takes is refused now, with the reason
        // the import would give, while whoever handed it over still waits for the answer.
        data = MindMapImporter::readImportedFile(file.path, MindMapImporter::isTextFileName(file.path), error);
        if (!data) return false;
    } else {
        std::error_code ec;
        if (!fs::is_regular_file(file.path, ec))
            return setError(error,
                            Error{PosixErrorDomain, ec ? ec.value() : ENOENT, "Cannot read " + file.path,
                                  "It is not a file that can be opened."});
    }
    std::error_code ec;
    const std::string keptIn = _folder + "/" + createGUIDString();
    const std::string copied = keptIn + "/" + CopyName;
    fs::create_directories(keptIn, ec);
    if (ec) return setError(error, fileSaveError(ec.value(), keptIn, "Cannot make the folder " + keptIn));
    const auto abandon = [&] {
        fs::remove_all(keptIn, ec);
        return false;
    };
    // The copy first, then the record that names it: a folder without its record was never
    // promised to anyone.
    if (copy && !writeFileAtomically(copied, *data, error)) return abandon();
    PropertyList::Dictionary record{
        {PathKey, file.path},       {NameKey, file.name.empty() ? file.path : file.name},
        {MapGuidKey, file.mapGuid}, {GivenAtKey, file.givenAt},
        {CopiedKey, copy},
    };
    if (!writeFileAtomically(keptIn + "/" + RecordName, PropertyList(std::move(record)).toData(), error))
        return abandon();
    // The new folder's name is durable before the answer goes out.
    syncFolder(_folder);
    file.keptIn = keptIn;
    file.readFrom = copy ? copied : file.path;
    file.recovered = false;
    return true;
}

HeldFileStore::Recovery HeldFileStore::recover()
{
    std::vector<File> files;
    std::error_code ec;
    if (_folder.empty() || !fs::is_directory(_folder, ec)) return {};
    std::vector<std::string> unfinished;
    for (fs::directory_iterator entry(_folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string keptIn = entry->path().string();
        std::error_code kind;
        if (!entry->is_directory(kind) || entry->is_symlink(kind)) continue;
        const std::optional<std::vector<uint8_t>> data =
            readFileData(keptIn + "/" + RecordName, MaximumRecordSize, nullptr);
        const std::optional<PropertyList> record = data ? PropertyList::fromData(*data) : std::nullopt;
        File file;
        bool copied = false;
        if (record && record->dictionaryValue()) {
            file.path = (*record)[PathKey].stringValue();
            file.name = (*record)[NameKey].stringValue(file.path);
            file.mapGuid = (*record)[MapGuidKey].stringValue();
            file.givenAt = (*record)[GivenAtKey].integerValue();
            copied = (*record)[CopiedKey].boolValue();
        }
        // A GUID that could not name a map is no GUID to give one.
        if (!file.mapGuid.empty() && !MindMapStore::isValidMindMapGuid(file.mapGuid)) file.mapGuid.clear();
        file.readFrom = copied ? keptIn + "/" + CopyName : file.path;
        std::error_code exists;
        if (!namesAFile(file.path) || (copied && !fs::is_regular_file(file.readFrom, exists))) {
            unfinished.push_back(keptIn);
            continue;
        }
        if (file.name.empty()) file.name = file.path;
        file.keptIn = keptIn;
        file.recovered = true;
        files.push_back(std::move(file));
    }
    for (const std::string& folder : unfinished) fs::remove_all(folder, ec);
    std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) {
        return a.givenAt != b.givenAt ? a.givenAt < b.givenAt : a.keptIn < b.keptIn;
    });
    return {std::move(files), {}};
}

void HeldFileStore::release(const File& file)
{
    if (file.keptIn.empty() || fs::path(file.keptIn).parent_path() != fs::path(_folder)) return;
    std::error_code ec;
    fs::remove_all(file.keptIn, ec);
}

std::string HeldFileStore::setAsideFolder() const
{
    return _folder.empty() ? std::string() : (fs::path(_folder).parent_path() / SetAsideFolderName).string();
}

bool HeldFileStore::checkKept(const File&, Error*) const
{
    return true;
}

bool HeldFileStore::noteOpening(File& file)
{
    ++file.unendedOpenings;
    return true;
}

bool HeldFileStore::noteOpeningEnded(File& file)
{
    file.unendedOpenings = 0;
    return true;
}

std::string HeldFileStore::setAside(const File&)
{
    return {};
}
