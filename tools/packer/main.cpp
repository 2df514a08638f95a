/*
 * Exits with runPacker's result for the command-line arguments.
 */
#include "Packer.h"

#include <iostream>

int main(int argc, char** argv)
{
    // Skips argv[0], the program name.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return packer::runPacker(arguments, std::cerr);
}
