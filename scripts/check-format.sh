#!/usr/bin/env bash
# Fails when a C++ file of the repository is not in the shape .clang-format gives it; prints the
# files and the first differences. Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
# The checkout is trusted whoever owns it (sudo over a user's clone): git refuses to list the files
# of a repository another user owns unless told so, and this run builds and runs its code anyway.
top=$(pwd -P)
# A share of the files for each core.
git -c safe.directory="$top" ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 | head -40
exit "${PIPESTATUS[1]}"
