#include "FuzzHome.h"

#include "Editor/HeldFileStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// The record of a file handed over that a run before kept, as the next start reads it: whatever it
// holds, a file recovered is read from inside its own folder or from the absolute path it names,
// and one that is not recovered leaves no folder behind; nothing outside the folder is touched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path folder = fuzzhome::folder() / "Handed Over";
    const fs::path entry = folder / "ENTRY";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(entry, ec);
    std::ofstream(entry / HeldFileStore::CopyName) << "<opml/>";
    std::ofstream(entry / HeldFileStore::RecordName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const fs::path outside = fuzzhome::folder() / "outside";
    fs::create_directories(outside, ec);

    HeldFileStore store(folder.string());
    for (const HeldFileStore::File& file : store.recover().files) {
        if (file.path.empty() || file.path.front() != '/' || file.keptIn != entry.string()) std::abort();
        const bool copied = file.readFrom != file.path;
        if (copied && file.readFrom != (entry / HeldFileStore::CopyName).string()) std::abort();
        store.release(file);
        if (fs::exists(entry)) std::abort();
    }
    if (fs::exists(entry) || !fs::exists(outside)) std::abort();
    return 0;
}
