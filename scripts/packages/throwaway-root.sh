# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that install and purge packages: they run only inside a throwaway
# root that scripts/debian-root.sh entered (scripts/check-packages.sh sees to it).
if [[ "${MIRELO_THROWAWAY_ROOT:-}" != 1 ]]; then
    echo "$0 runs only inside a throwaway root (scripts/check-packages.sh)" >&2
    exit 1
fi
