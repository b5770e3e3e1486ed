// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "cli/commands.h"

int main(int argc, char **argv)
{
    return mirelo::server::runCommandLine(argc, argv);
}
