#include "cloud/DownloadFailure.h"

#include "platform/Localizer.h"

std::string downloadFailureText(const std::string& name, const std::string& reason)
{
    if (name.empty()) return reason;
    // The transfer's reasons begin with the file's name in the quotes the string table gives it.
    if (reason.rfind("“" + name + "”", 0) == 0) return reason;
    return localizedFormat("cloud_download_failed", {name, reason});
}
