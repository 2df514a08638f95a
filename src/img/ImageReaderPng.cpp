// PNG files through libpng.
//
// libpng reports a decoding error by calling the error handler and then
// longjmp()ing to the point that setjmp() marked; a C++ exception must never
// unwind through its C frames. So the calls into libpng are made from two
// plain functions (pngReadHeader, pngReadImage) that own nothing with a
// destructor, keep all their results in a plain-data record and report a
// failure by their return value; the stream is read in a callback that
// catches whatever the stream throws. The C++ side then turns a failure into
// the exception: the stream's own, a short read, or libpng's message.
#include "img/ImageReader.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <png.h>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <memory>

namespace img
{

namespace
{

/** What the libpng calls share with the callbacks: plain data only. */
struct PngJob
{
    png_structp png;
    png_infop info;
    io::InputStream* in;
    /** The stream's exception, when its read threw (owned by the caller's frame). */
    std::exception_ptr* streamError;
    /** The byte count of a read that found fewer bytes; 0 when none fell short. */
    png_size_t shortRead;
    /** libpng's error message. */
    char message[256];

    // The header after the transformations.
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    png_size_t rowBytes;
    int channels;
    int paletteEntries;
    unsigned char palette[ImageReader::PALETTE_BYTES];
};

/** Reads from the job's stream without letting anything escape; false on a short read or a throw. */
bool readFromStream(PngJob* job, png_bytep data, png_size_t length) noexcept
{
    try
    {
        png_size_t done = 0;
        while (done < length)
        {
            const png_size_t left = length - done;
            const int want = left > 0x40000000 ? 0x40000000 : static_cast<int>(left);
            const int got = job->in->read(data + done, want);
            if (got <= 0)
                break;
            done += static_cast<png_size_t>(got < want ? got : want);
        }
        if (done == length)
            return true;
        job->shortRead = length;
    }
    catch (...)
    {
        *job->streamError = std::current_exception();
    }
    return false;
}

} // namespace

// The libpng callbacks.
void readfunc(png_structp png, png_bytep data, png_size_t length);
void errorhandler(png_structp png, png_const_charp message);
void warninghandler(png_structp png, png_const_charp message);

void readfunc(png_structp png, png_bytep data, png_size_t length)
{
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (!readFromStream(job, data, length))
        png_error(png, "read failed");
}

void errorhandler(png_structp png, png_const_charp message)
{
    // Keeps the message and jumps back at once, so that libpng's default
    // handler (which prints) never runs.
    PngJob* job = static_cast<PngJob*>(png_get_error_ptr(png));
    if (job != nullptr && job->message[0] == 0)
    {
        std::strncpy(job->message, message != nullptr ? message : "", sizeof(job->message) - 1);
        job->message[sizeof(job->message) - 1] = 0;
    }
    png_longjmp(png, 1);
}

void warninghandler(png_structp png, png_const_charp message)
{
    // A chunk that declares more than png_set_chunk_malloc_max allows only
    // draws a warning from libpng ("<chunk>: chunk data is too large"),
    // which would then allocate and zero all it claims: here it is an
    // error, raised before anything is allocated.
    static const char tooLarge[] = "chunk data is too large";
    const size_t suffix = sizeof(tooLarge) - 1;
    const size_t length = message != nullptr ? std::strlen(message) : 0;
    if (length >= suffix && std::strcmp(message + length - suffix, tooLarge) == 0)
        png_error(png, message);
}

namespace
{

/**
 * Reads the header, sets the transformations and reads back the header of
 * the transformed image. Nothing here has a destructor: libpng may jump out
 * of any call.
 */
bool pngReadHeader(PngJob* job)
{
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, job, readfunc);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, ImageReader::MAX_SIDE, ImageReader::MAX_SIDE);
    png_set_chunk_malloc_max(png, ImageReader::PNG_MAX_CHUNK_BYTES);
    png_set_chunk_cache_max(png, ImageReader::PNG_MAX_CACHED_CHUNKS);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // Every transformation is set before the rows are sized.
    if (bitDepth < 8)
        png_set_expand(png);
    if (bitDepth > 8)
    {
        png_set_strip_16(png);
        if (transparency)
            png_set_tRNS_to_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    job->width = width;
    job->height = height;
    job->bitDepth = bitDepth;
    job->colorType = colorType;
    job->rowBytes = png_get_rowbytes(png, info);
    job->channels = png_get_channels(png, info);
    job->paletteEntries = 0;

    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        // Entries in "A8R8G8B8": blue, green, red, alpha; opaque unless the
        // transparency chunk says otherwise.
        std::memset(job->palette, 0xFF, sizeof(job->palette));
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count) != 0 && colours != nullptr)
        {
            if (count > 256)
                count = 256;
            for (int i = 0; i < count; ++i)
            {
                job->palette[i * 4 + 0] = colours[i].blue;
                job->palette[i * 4 + 1] = colours[i].green;
                job->palette[i * 4 + 2] = colours[i].red;
            }
            job->paletteEntries = count;
        }
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (transparency && png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0 && alphas != nullptr)
        {
            if (alphaCount > 256)
                alphaCount = 256;
            for (int i = 0; i < alphaCount; ++i)
                job->palette[i * 4 + 3] = alphas[i];
        }
    }
    return true;
}

/** Decodes every row (all passes of an interlaced image). */
bool pngReadImage(PngJob* job, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_read_image(job->png, rows);
    return true;
}

/** Frees libpng's structures when the reading ends, however it ends. */
class PngStructs
{
public:
    explicit PngStructs(PngJob* job) :
        m_job(job)
    {
    }

    ~PngStructs()
    {
        png_destroy_read_struct(&m_job->png, &m_job->info, nullptr);
    }

    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;

private:
    PngJob* m_job;
};

} // namespace

void ImageReader::readHeaderPNG()
{
    unsigned char signature[8];
    read(signature, 8);
    if (png_sig_cmp(signature, 0, 8) != 0)
        lang::throwError(io::IOException(
            lang::Format("png_check_sig failed while loading \"{0}\". File is not png?", m_name)));

    // The record is plain data, zeroed, on the heap (it holds a palette).
    std::unique_ptr<PngJob> jobStore(new PngJob());
    PngJob* job = jobStore.get();
    std::exception_ptr streamError;
    job->in = m_in;
    job->streamError = &streamError;

    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, errorhandler, warninghandler);
    if (job->png == nullptr)
        lang::throwError(io::IOException(lang::Format("png_create_read_struct failed while loading \"{0}\"", m_name)));
    PngStructs structs(job);
    job->info = png_create_info_struct(job->png);
    if (job->info == nullptr)
        lang::throwError(io::IOException(lang::Format("png_create_info_struct failed while loading \"{0}\"", m_name)));

    bool ok = pngReadHeader(job);
    if (ok)
    {
        checkSize(job->width, job->height);
        switch (job->colorType)
        {
        case PNG_COLOR_TYPE_GRAY:
            m_format = gr::SurfaceFormat::L8;
            break;
        case PNG_COLOR_TYPE_RGB:
            m_format = gr::SurfaceFormat::B8G8R8;
            break;
        case PNG_COLOR_TYPE_PALETTE:
            m_format = gr::SurfaceFormat::P8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            m_format = gr::SurfaceFormat::A8L8;
            break;
        default:
            m_format = gr::SurfaceFormat::A8B8G8R8;
            break;
        }
        m_paletteFormat = job->colorType == PNG_COLOR_TYPE_PALETTE ? gr::SurfaceFormat::A8R8G8B8
                                                                  : gr::SurfaceFormat::UNKNOWN;
        const int width = static_cast<int>(job->width);
        const int height = static_cast<int>(job->height);
        const int scanline = m_format.getMemoryUsage(width, 1);
        // The rows libpng writes must be the rows sized here.
        if (job->bitDepth != 8 || job->rowBytes != static_cast<png_size_t>(scanline))
        {
            lang::throwError(io::IOException(lang::Format(
                "png decoding failed while loading \"{0}\": unexpected row size {1} for {2} pixels of {3}", m_name,
                static_cast<double>(job->rowBytes), width, lang::String(m_format.toString()))));
        }
        if (job->colorType == PNG_COLOR_TYPE_PALETTE)
            std::memcpy(m_palette, job->palette, sizeof(m_palette));

        m_width = width;
        m_height = height;
        m_bitsPerPixel = m_format.bitsPerPixel();
        m_scanlineBytes = scanline;
        m_surfaceCount = 1;
        m_mipLevels = 1;

        m_surfaces.resize(1);
        Surface& surface = m_surfaces[0];
        surface.m_width = width;
        surface.m_height = height;
        surface.m_data.resize(scanline * height, 0);
        lang::Array<png_bytep> rows;
        rows.resize(height > 0 ? height : 1, nullptr);
        for (int y = 0; y < height; ++y)
            rows[y] = surface.m_data.data() + static_cast<long long>(y) * scanline;
        ok = pngReadImage(job, rows.data());
    }
    if (ok)
        return;

    m_surfaces.clear();
    if (streamError)
        std::rethrow_exception(streamError);
    if (job->shortRead != 0)
        throwShortRead(static_cast<long long>(job->shortRead));
    lang::throwError(
        io::IOException(lang::Format("png decoding failed while loading \"{0}\": {1}", m_name, job->message)));
}

} // img
