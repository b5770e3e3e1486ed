#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Checks the tree's hygiene: every file carries its licence (reuse lint), the C++ sources
# are laid out as .clang-format says and the QML files as qmlformat writes them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-dependencies.sh" --checks

reuse lint --quiet || { reuse lint | tail -n 20; exit 1; }

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

qmlformat=$(command -v qmlformat6 || echo /usr/lib/qt6/bin/qmlformat)
status=0
while IFS= read -r -d '' file; do
    if ! "$qmlformat" "$file" | cmp -s - "$file"; then
        echo "$file: not formatted as qmlformat writes it (run $qmlformat -i $file)" >&2
        status=1
    fi
done < <(git ls-files -z '*.qml')
exit "$status"
