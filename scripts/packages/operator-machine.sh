#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Plays the machine of an operator who runs the package checks where mirelo-server is
# installed and in use, inside a throwaway root made by scripts/debian-root.sh:
#
#   scripts/packages/operator-machine.sh setup DEBS   installs DEBS' mirelo-server and gives
#                                                     it a token and a product of its own
#   scripts/packages/operator-machine.sh check        fails unless the server is still
#                                                     installed with that token and product
set -euo pipefail
# shellcheck source=scripts/packages/throwaway-root.sh
source "$(dirname "$0")/throwaway-root.sh"
database=sqlite:///var/lib/mirelo-server/reports.db
product=org.example.kept
kept=/root/mirelo-server-kept

case "${1:-}" in
    setup)
        [[ $# -eq 2 ]] || { echo "usage: $0 setup DEBS" >&2; exit 2; }
        apt-get update -qq
        # mount and zstd, for the roots that the checks make from here.
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "$(ls "$2"/mirelo-server_*.deb)" mount zstd >/dev/null
        runuser -u mirelo-server -- mirelo-server product add "$product" --database "$database"
        sha256sum /etc/mirelo-server/token >"$kept"
        echo "this machine's mirelo-server is installed, with a token and the product $product"
        ;;
    check)
        dpkg-query -W -f='${Status}' mirelo-server 2>/dev/null | grep -q "install ok installed" ||
            { echo "this machine's mirelo-server was removed"; exit 1; }
        sha256sum --quiet -c "$kept" || { echo "this machine's admin token was changed or removed"; exit 1; }
        runuser -u mirelo-server -- mirelo-server product list --database "$database" | grep -qxF "$product" ||
            { echo "this machine's reports database lost the product $product"; exit 1; }
        echo "this machine's mirelo-server $(dpkg-query -W -f='${Version}' mirelo-server) is still installed," \
             "with its token and its product $product"
        ;;
    *)
        echo "usage: $0 setup DEBS | check" >&2
        exit 2
        ;;
esac
