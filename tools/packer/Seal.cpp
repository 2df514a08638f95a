/*
 * Packs files for shipping by running the external 7-Zip tool and encrypting its archive, and
 * encrypts saved tables directly. sealLevel first checks a level's text and then hands the same
 * path to sealContent, which archives into a TempFolder, reads the archive back and passes it to
 * encrypt. sealSave skips the archive step. The temporary folder lives only for one sealContent
 * call, whether that returns or throws.
 */
#include "Seal.h"

#include "lua/LuaException.h"
#include "lua/LuaTableReader.h"
#include "PackError.h"
#include "Png.h"

#include "io/AESUtil.h"
#include "io/Secrets.h"
#include "lang/Array.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace packer
{

namespace
{

/** A temporary folder removed with everything in it when the object goes. */
class TempFolder
{
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/orbalune-packer-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a
        // null byte.
        if (mkdtemp(buffer.data()) == nullptr)
            throw PackError("cannot make a temporary folder");
        m_path = buffer.data();
    }

    // rmdir removes only an empty folder, so the archive has to go first; a file of another name
    // would keep the folder alive.
    ~TempFolder()
    {
        ::unlink((m_path + "/content.7z").c_str());
        ::rmdir(m_path.c_str());
    }

    const std::string& path() const             {return m_path;}

private:
    std::string m_path;
};

/** Runs the 7-Zip tool in folder with the arguments, no shell, output discarded; its exit status. */
int run7z(const std::string& folder, const std::vector<std::string>& arguments)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        throw PackError("cannot start 7z");
    if (pid == 0)
    {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0)
        {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        // Only the child changes its folder; the packer's own working directory stays as it was.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        // execvp returns only when it fails, so the loop moves on to the next name, and 127 is
        // reported once none of them could be started.
        for (const char* tool : {"7zz", "7z", "7za"})
        {
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(tool));
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(tool, argv.data());
        }
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        // A signal can interrupt the wait with EINTR; the child is then still running, and the
        // wait is repeated.
        if (errno != EINTR)
            throw PackError("cannot wait for 7z");
    }
    // A child ended by a signal has no exit status, so it is reported as 128, which sealContent
    // treats as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

} // namespace

// The flag picks the key: sealContent passes true, sealSave false. Empty input skips the copy,
// since an empty vector may have a null data pointer.
Bytes encrypt(const Bytes& plain, bool contentKey)
{
    const lang::Array<unsigned char> key = contentKey ? io::Secrets::contentKey() : io::Secrets::saveKey();
    lang::Array<unsigned char> in(static_cast<int>(plain.size()));
    if (!plain.empty())
        std::memcpy(in.data(), plain.data(), plain.size());
    lang::Array<unsigned char> out;
    lang::AESUtil aes(lang::AESUtil::KEYLENGTH_256);
    aes.encrypt(key, in, out);
    return Bytes(out.data(), out.data() + out.size());
}

Bytes sealContent(const std::string& input)
{
    struct stat info;
    if (::stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw PackError::at(input, 0, "cannot read the file");
    const std::size_t slash = input.find_last_of('/');
    // 7z runs inside the input's folder and gets only the base name, so the entry carries no
    // folder part. An input without a slash uses "." because chdir needs a folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : input.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    TempFolder temp;
    const std::string archive = temp.path() + "/content.7z";
    const int status =
        run7z(folder, {"a", "-t7z", "-bso0", "-bsp0", "-bse0", "-y", "-spd", "--", archive, name});
    if (status == 127)
        throw PackError::at(input, 0, "the 7-Zip tool (7zz, 7z or 7za) cannot be run");
    if (status != 0)
        throw PackError::at(input, 0, "7z failed with exit status " + std::to_string(status));
    // The archive is read into memory before temp goes out of scope and deletes it.
    return encrypt(readFileBytes(archive), true);
}

Bytes sealSave(const std::string& input)
{
    return encrypt(readFileBytes(input), false);
}

Bytes sealLevel(const std::string& input)
{
    // A level is sealed only when the game's level reader would take its text.
    const Bytes text = readFileBytes(input);
    // The reader's LuaException is turned into a PackError here, so callers have a single kind of
    // error to catch for a refused text.
    try
    {
        lua::LuaTableReader::check(text.data(), static_cast<int>(text.size()), lang::String(input.c_str()));
    }
    catch (const lua::LuaException& e)
    {
        throw PackError(e.getMessage().format().c_str());
    }
    return sealContent(input);
}

} // packer
