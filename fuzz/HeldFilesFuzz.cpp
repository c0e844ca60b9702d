#include "FuzzHome.h"

#include "Editor/HeldFileStore.h"
#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the record reads as one: a dictionary naming an absolute path, which then decides what
// the entry keeps. Any other record leaves the copy as all that is known.
bool readsAsARecord(const uint8_t* data, size_t size)
{
    const std::optional<PropertyList> record = PropertyList::fromData(PropertyList::Data(data, data + size));
    if (!record || !record->dictionaryValue()) return false;
    const std::string path = (*record)["path"].stringValue();
    return !path.empty() && path.front() == '/';
}

} // namespace

// The record of a file handed over that a run before kept, as the next start reads it: whatever it
// holds, a file recovered is read from inside its own folder or from the absolute path it names,
// and one set aside lies in the set-aside folder with what the copy held; a copy is neither only
// when a record that reads says the entry keeps no copy of that name. Nothing outside the folders
// is touched, and no entry is left behind once its file is released.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path folder = fuzzhome::folder() / "Handed Over";
    const fs::path asideFolder = fuzzhome::folder() / HeldFileStore::SetAsideFolderName;
    const fs::path entry = folder / "ENTRY";
    const std::string copy = "<opml/>";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::remove_all(asideFolder, ec);
    fs::create_directories(entry, ec);
    std::ofstream(entry / HeldFileStore::CopyName) << copy;
    std::ofstream(entry / HeldFileStore::RecordName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const fs::path outside = fuzzhome::folder() / "outside";
    fs::create_directories(outside, ec);

    HeldFileStore store(folder.string());
    if (store.setAsideFolder() != asideFolder.string()) std::abort();
    const HeldFileStore::Recovery recovery = store.recover();
    bool copyFound = false;
    for (const HeldFileStore::File& file : recovery.files) {
        if (file.path.empty() || file.path.front() != '/' || file.keptIn != entry.string()) std::abort();
        const bool copied = fs::path(file.readFrom).parent_path() == entry;
        if (!copied && file.readFrom != file.path) std::abort();
        if (file.readFrom == (entry / HeldFileStore::CopyName).string()) copyFound = true;
        if (file.damagedRecord && (!copied || file.path != file.readFrom)) std::abort();
        store.release(file);
        if (fs::exists(entry)) std::abort();
    }
    for (const HeldFileStore::SetAside& aside : recovery.setAside) {
        if (fs::path(aside.where).parent_path().parent_path() == asideFolder) {
            if (contents(aside.where) != copy) std::abort();
            copyFound = true;
        } else if (fs::exists(entry)) {
            std::abort(); // nothing stops the move of a copy
        }
    }
    if (!copyFound && !readsAsARecord(data, size)) std::abort();
    if (recovery.files.empty() && fs::exists(entry) && recovery.setAside.empty()) std::abort();
    if (!fs::exists(outside)) std::abort();
    return 0;
}
