// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "commands.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // Request bodies of up to 1 MiB come and go by the thousand on the I/O threads. Above
    // 256 KiB each is mapped on its own and returned to the system when freed; glibc's
    // default threshold rises with the first ones freed, and then they fragment the threads'
    // heaps: under a stalled store and 1,000 clients posting 1 MB reports the server held
    // 420-680 MiB instead of 315-325 MiB, for budgets of 320 MiB (bench/server/run-load.sh
    // stall).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    return mirelo::server::runCommandLine(argc, argv);
}
