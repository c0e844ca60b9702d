#pragma once

#include <string>

// What the user reads of a file a cloud service did not bring down: the file by the name the user
// knows it by, then why, whichever way the download failed. A reason that names the file already,
// as the transfer's own reasons do (a body cut short or too long, a copy that could not be
// written), is kept as it is.
std::string downloadFailureText(const std::string& name, const std::string& reason);
