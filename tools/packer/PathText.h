#ifndef PACKER_PATHTEXT_H
#define PACKER_PATHTEXT_H

#include <string>

namespace packer
{

/** The folder part of a path, with its closing '/'; empty when there is none. */
inline std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/** The path without its folder part. */
inline std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/** The file name without its last extension; a name starting with its only dot keeps it. */
inline std::string stem(const std::string& path)
{
    const std::string name = baseName(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // packer

#endif // PACKER_PATHTEXT_H
