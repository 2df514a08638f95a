#include "io/FileInputStream.h"
#include "io/JavaActivity.h"
#include "io/PathName.h"
#include "io/throwOpenFailed.h"
#include "lang/Array.h"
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

/** Checks for a pending Java exception and clears it; true when there was one. */
bool clearException(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

/** A frame of local references, popped on every way out. */
class LocalFrame
{
public:
    explicit LocalFrame(JNIEnv* env) :
        m_env(env),
        m_pushed(env->PushLocalFrame(4) == 0)
    {
        if (!m_pushed)
            clearException(env);
    }

    ~LocalFrame()
    {
        if (m_pushed)
            m_env->PopLocalFrame(nullptr);
    }

    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

    bool pushed() const
    {
        return m_pushed;
    }

private:
    JNIEnv* m_env;
    bool m_pushed;
};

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
    JNIEnv* env = JavaActivity::env();
    jobject activity = JavaActivity::object();
    if (env == nullptr || activity == nullptr)
        return false;

    // Every local reference made here goes with the frame, also when a
    // C++ exception (out of memory) leaves early.
    LocalFrame frame(env);
    if (!frame.pushed())
        return false;

    jclass cls = env->GetObjectClass(activity);
    jmethodID readFile = env->GetMethodID(cls, "readFile", "(Ljava/lang/String;)[B");
    if (clearException(env) || readFile == nullptr)
        return false;

    // The name as UTF-16, so that Java receives exactly the text named.
    lang::Array<short> units(m_name.length() + 1);
    const int unitCount = m_name.getUTF16(units.data(), units.size());
    jstring javaName = env->NewString(reinterpret_cast<const jchar*>(units.data()), unitCount);
    if (clearException(env) || javaName == nullptr)
        return false;

    jobject result = env->CallObjectMethod(activity, readFile, javaName);
    if (clearException(env) || result == nullptr)
        return false;

    jbyteArray bytes = static_cast<jbyteArray>(result);
    const jsize length = env->GetArrayLength(bytes);
    m_content.reset(nullptr, length);
    if (length > 0)
        env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(m_content.data()));
    if (clearException(env))
        return false;
    return true;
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
