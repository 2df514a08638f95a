#ifndef TESTS_IO_ARCHIVETESTSUPPORT_H
#define TESTS_IO_ARCHIVETESTSUPPORT_H

// Reading whole archives through io::ZipFileInputStream in tests.

#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Ptr.h"

#include <map>
#include <string>

namespace archivetools
{
    inline std::string messageOf(const lang::Throwable& e)
    {
        return e.getMessage().format().c_str();
    }

    inline std::string contentOf(io::InputStream& in)
    {
        std::string out((size_t)in.available(), '\0');
        const int got = out.empty() ? 0 : in.read(&out[0], (int)out.size());
        out.resize((size_t)(got > 0 ? got : 0));
        return out;
    }

    // Every entry of the archive, by name, read through the reader.
    inline std::map<std::string, std::string> readAll(const std::string& bytes,
                                                      io::ZipFileInputStream::FileFormat format)
    {
        io::ByteArrayInputStream stream(bytes.data(), (int)bytes.size());
        io::ZipFileInputStream reader(stream, format);
        std::map<std::string, std::string> out;
        for (int i = 0; i < reader.getEntryCount(); ++i)
        {
            lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(i);
            out[reader.getEntryName(i).c_str()] = contentOf(*entry);
        }
        return out;
    }

    // Opens the bytes and reads every entry; the message of the
    // lang::Exception that ends it, or "" when everything could be read.
    // Any other exception escapes to the test.
    inline std::string failureOf(const std::string& bytes, io::ZipFileInputStream::FileFormat format)
    {
        try
        {
            readAll(bytes, format);
        }
        catch (const lang::Exception& e)
        {
            return "exception: " + messageOf(e);
        }
        return "";
    }
}

#endif // TESTS_IO_ARCHIVETESTSUPPORT_H
