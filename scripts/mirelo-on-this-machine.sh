#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Prints what this machine has of Mirelo's own installed: each Mirelo package with its
# version and state, and the files of mirelo-server's token and state directory with
# their checksums (their contents, not their times, since a running server writes its
# database). CI prints it before and after its run, which must leave it as it was.
set -euo pipefail
packages=(libmirelocore6 libmirelowidgets6 qml6-module-org-nordra-mirelo libmirelo-dev mirelo-doc mirelo-server)

for package in "${packages[@]}"; do
    dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' "$package" 2>/dev/null || true
done
for directory in /etc/mirelo-server /var/lib/mirelo-server; do
    [[ -d "$directory" ]] || continue
    # The database changes while a server runs: only that it is there counts.
    find "$directory" -type f ! -name 'reports.db*' -print0 | sort -z | xargs -0r sha256sum
    find "$directory" -type f -name 'reports.db' -printf '%p is there\n'
done
