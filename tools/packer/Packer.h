#ifndef PACKER_PACKER_H
#define PACKER_PACKER_H

#include <ostream>
#include <string>
#include <vector>

namespace packer
{

/** The usage text of the command line. */
const char* usage();

/**
 * Runs one packer command (arguments without the program name). Messages go
 * to err. Returns the exit status: 0 done, 1 bad input (nothing written),
 * 2 a malformed command line.
 */
int runPacker(const std::vector<std::string>& arguments, std::ostream& err);

} // packer

#endif // PACKER_PACKER_H
