#ifndef PACKER_PACKERROR_H
#define PACKER_PACKERROR_H

#include <stdexcept>
#include <string>

namespace packer
{

/**
 * A bad input of the packer: the message names the file and, where one
 * applies, the line ("menu.sheet:4: ..."). Never carries a key.
 */
class PackError :
    public std::runtime_error
{
public:
    explicit PackError(const std::string& message) :
        std::runtime_error(message)
    {
    }

    /** "file:line: text", or "file: text" for line 0. */
    static PackError at(const std::string& file, int line, const std::string& text)
    {
        return PackError(line > 0 ? file + ":" + std::to_string(line) + ": " + text : file + ": " + text);
    }
};

} // packer

#endif // PACKER_PACKERROR_H
