/*
 * Fetches identifier strings from the renderer over JNI and narrows their UTF-16 units to bytes.
 * Both getters share one helper, which copies the units out before its local references are
 * released; they differ in the length limit and in how they treat zero bytes.
 */
#include "pf/DeviceIDImpl.h"
#include "io/Jni.h"
#include <vector>

namespace pf
{

namespace
{

/** The UTF-16 units of the renderer's string method (at most limit of them; limit < 0: all). */
std::vector<jchar> callForUnits(const char* name, int limit)
{
    JNIEnv* env = io::Jni::rendererEnv();
    jobject renderer = io::Jni::rendererObject();
    io::Jni::LocalFrame frame(env, 4);
    jclass cls = env->GetObjectClass(renderer);
    jmethodID method = io::Jni::method(env, cls, name, "()Ljava/lang/String;");
    jstring text = static_cast<jstring>(env->CallObjectMethod(renderer, method));
    // Must come before text is used: with an exception pending, the string calls below are not
    // allowed.
    io::Jni::check(env, name);
    std::vector<jchar> units;
    // A null string from Java counts as empty, not as a failure.
    if (text == nullptr)
        return units;
    jsize length = env->GetStringLength(text);
    // Cut before copying, so a longer string never has more than limit units read.
    if (limit >= 0 && length > limit)
        length = limit;
    units.resize(static_cast<size_t>(length));
    if (length > 0)
        env->GetStringRegion(text, 0, length, units.data());
    io::Jni::check(env, "GetStringRegion");
    return units;
}

} // namespace

lang::String DeviceIDImpl::getDeviceIDHash()
{
    std::vector<jchar> units = callForUnits("getUniqueIdHash", MAX_HASH_UNITS);
    std::vector<char> bytes;
    for (jchar unit : units)
    {
        char byte = static_cast<char>(static_cast<unsigned char>(unit & 0xFF));
        // The test is on the narrowed byte, so a unit such as 0x0100 ends the hash too, while
        // 0x0141 is kept as 0x41.
        if (byte == 0)
            break;
        bytes.push_back(byte);
    }
    return lang::String(bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()));
}

// Has no length limit and keeps zero bytes, so the array has one byte for each UTF-16 unit.
lang::Array<unsigned char> DeviceIDImpl::getDeviceID()
{
    std::vector<jchar> units = callForUnits("getUniqueId", -1);
    lang::Array<unsigned char> bytes;
    for (jchar unit : units)
        bytes.add(static_cast<unsigned char>(unit & 0xFF));
    return bytes;
}

} // pf
