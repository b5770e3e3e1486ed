#include "cli/commands.h"

int main(int argc, char **argv)
{
    return mirelo::server::runCommandLine(argc, argv);
}
