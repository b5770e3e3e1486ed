# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that start mirelo-server on 127.0.0.1:0.

# Prints the port that the server with process id PID announces in its LOG once it
# listens; prints nothing when it ends first or has not started within ten seconds.
server_port() {
    local log=$1 pid=$2 port=""
    for _ in $(seq 100); do
        port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log")
        [[ -n "$port" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$port"
}
