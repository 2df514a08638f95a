#include "io/FileInputStream.h"
#include "io/Jni.h"
#include "io/PathName.h"
#include "io/throwOpenFailed.h"
#include "lang/Array.h"
#include "lang/Exception.h"
#include <jni.h>

namespace io
{

FileBundle* FileInputStream::sm_fileBundle = nullptr;

namespace
{

/**
 * Whether text is well-formed UTF-8 without zero bytes: no stray or missing
 * continuation bytes, no over-long forms, no surrogates, nothing above
 * U+10FFFF. Only such names can be handed to Java unchanged.
 */
bool isWellFormedName(const lang::String& text)
{
    const int length = text.length();
    int i = 0;
    while (i < length)
    {
        const unsigned char lead = (unsigned char)text[i];
        int count;
        unsigned int codepoint;
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            count = 1;
            codepoint = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            count = 2;
            codepoint = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            count = 3;
            codepoint = lead & 0x07;
        }
        else
        {
            return false;
        }
        if (count > length - i - 1)
            return false;
        for (int k = 1; k <= count; ++k)
        {
            const unsigned char next = (unsigned char)text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        if ((count == 2 && codepoint < 0x800) || (count == 3 && codepoint < 0x10000) ||
            codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
            return false;
        i += count + 1;
    }
    return true;
}

} // namespace

FileInputStream::FileInputStream(const lang::String& name) :
    m_name(name)
{
    if (!PathName::staysInside(name) || !isWellFormedName(name) || !fetch())
        throwOpenFailed(name);
}

FileInputStream::~FileInputStream()
{
}

bool FileInputStream::fetch()
{
    JNIEnv* env = Jni::env();
    jobject activity = Jni::object();
    if (env == nullptr || activity == nullptr)
        return false;

    // Every Java failure (a missing method, a Java exception, a frame or
    // string that cannot be made) is the file's open failure; the helpers
    // leave no Java exception pending, and the frame takes every local
    // reference made here with it on every way out.
    try
    {
        Jni::LocalFrame frame(env, 8);
        jclass cls = env->GetObjectClass(activity);
        jmethodID readFile = Jni::method(env, cls, "readFile", "(Ljava/lang/String;)[B");
        jstring javaName = Jni::newString(env, m_name);

        jobject result = env->CallObjectMethod(activity, readFile, javaName);
        Jni::check(env, "readFile");
        if (result == nullptr)
            return false;

        jbyteArray bytes = static_cast<jbyteArray>(result);
        const jsize length = env->GetArrayLength(bytes);
        m_content.reset(nullptr, length);
        if (length > 0)
            env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(m_content.data()));
        Jni::check(env, "readFile");
        return true;
    }
    catch (const lang::Exception&)
    {
        return false;
    }
}

int FileInputStream::read(void* buffer, int count)
{
    return m_content.read(buffer, count);
}

int FileInputStream::skip(int count)
{
    return m_content.skip(count);
}

bool FileInputStream::seek(int offset, SeekMode mode)
{
    return m_content.seek(offset, mode);
}

int FileInputStream::available() const
{
    return m_content.available();
}

lang::String FileInputStream::toString() const
{
    return m_name;
}

} // io
