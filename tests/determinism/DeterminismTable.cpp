// The results that must not depend on the machine, as one text table: the
// random samplers, number text written and scanned, Huffman streams, AES-CBC,
// table text, every half-float conversion and a Box2D scene. The same source
// is built for every target; a cross build runs its table against the one the
// machine's own build wrote (see CMakeLists.txt).
//
//   orbalune_determinism                     writes the table to stdout
//   orbalune_determinism --write FILE        writes it to FILE
//   orbalune_determinism --compare FILE      compares with FILE, exit 1 on a
//                                            difference
//
// Every section compares byte for byte, except the lines of the Box2D scene,
// which may differ by at most a bound (--box2d-bound, default 0): its
// positions and angles are printed as numbers, and the comparison reports the
// largest difference it met.

#include <box2d/box2d.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "io/AESUtil.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Array.h"
#include "lang/Float.h"
#include "lang/Format.h"
#include "lang/Huffman16.h"
#include "lang/Math.h"
#include "lang/String.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "math/RandomUtil.h"
#include "math/half.h"

namespace
{

using math::float2;
using math::float3;
using math::RandomUtil;

// Copies the float's bytes into an integer with memcpy, since reading them through a cast pointer
// would break the aliasing rules. The table prints these bits rather than decimals, so a change in
// the last bit shows, and so does the sign of zero: 1.0f gives 3f800000 and -0.0f gives 80000000.
std::uint32_t bitsOf(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The same for doubles, chosen by overload for the results of scanDouble; 1.0 gives
// 3ff0000000000000. Callers cast the result to unsigned long long to match %016llx, because the
// type behind uint64_t differs between targets.
std::uint64_t bitsOf(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// Inverse of the float bitsOf. It lets a test value be given by its exact pattern, without going
// through the compiler's decimal conversion.
float floatOf(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Writes two lower-case digits a byte, high nibble first, so the byte 0xa3 becomes "a3". A size of
// 0 gives an empty string.
std::string hexOf(const unsigned char* data, int size)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(static_cast<std::size_t>(size) * 2);
    for (int i = 0; i < size; ++i)
    {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

// Collects the whole table in memory. Nothing is written out until all sections have succeeded,
// and compare can take the same string that would go to a file.
class Table
{
public:
    void section(const char* name) { m_out << "# " << name << '\n'; }

    // The format attribute counts the hidden this pointer as argument 1, so the format is argument
    // 2 and the values start at 3.
    void line(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        // A formatted line is cut at 1023 characters. Output of unbounded length therefore goes
        // through text() instead.
        char buf[1024];
        va_list args;
        va_start(args, fmt);
        vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        m_out << buf << '\n';
    }

    // Adds the string as it stands: a percent sign has no meaning here and there is no length
    // limit. The string may hold newlines of its own, in which case it becomes several lines of
    // the table.
    void text(const std::string& s) { m_out << s << '\n'; }

    std::string str() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

// --- samplers --------------------------------------------------------------

void writeSamplers(Table& t)
{
    t.section("samplers: 10000 draws each after srand48(20140521)");
    const float3 a(-1.5f, 2.0f, 0.25f);
    const float3 b(3.0f, -0.5f, 7.0f);
    const float3 e1(0.5f, 1.5f, -2.0f);
    const float3 e2(-1.0f, 0.25f, 3.0f);
    const float2 a2(-1.5f, 2.0f);
    const float2 b2(3.0f, -0.5f);
    const float2 e12(0.5f, 1.5f);
    const float2 e22(-1.0f, 0.25f);
    struct Sampler
    {
        const char* name;
        std::function<float3()> draw;
    };
    // The scalar and 2D samplers are widened to float3 with zeros, so one loop can print them all
    // and their unused columns read 00000000. The lambdas hold the points above by reference,
    // which is sound only while this function runs.
    const Sampler samplers[] = {
        {"Math::random", [] { return float3(lang::Math::random(), 0, 0); }},
        {"random", [] { return float3(RandomUtil::random(), 0, 0); }},
        {"getRandom", [] { return float3(RandomUtil::getRandom(-3.0f, 11.5f), 0, 0); }},
        {"getPointOnLine3", [&] { return RandomUtil::getPointOnLine(a, b); }},
        {"getPointOnLine2", [&] { float2 p = RandomUtil::getPointOnLine(a2, b2); return float3(p.x, p.y, 0); }},
        {"getPointInBox3", [&] { return RandomUtil::getPointInBox(a, b); }},
        {"getPointInBox2", [&] { float2 p = RandomUtil::getPointInBox(a2, b2); return float3(p.x, p.y, 0); }},
        {"getPointOnRectangle3", [&] { return RandomUtil::getPointOnRectangle(a, e1, e2); }},
        {"getPointOnRectangle2", [&] { float2 p = RandomUtil::getPointOnRectangle(a2, e12, e22); return float3(p.x, p.y, 0); }},
        {"getPointOnTriangle3", [&] { return RandomUtil::getPointOnTriangle(a, e1, e2); }},
        {"getPointOnTriangle2", [&] { float2 p = RandomUtil::getPointOnTriangle(a2, e12, e22); return float3(p.x, p.y, 0); }},
        {"getPointOnDisk", [] { float x, y; RandomUtil::getPointOnDisk(2.5f, 0.5f, &x, &y); return float3(x, y, 0); }},
        {"getPointOnDisk3", [] { return RandomUtil::getPointOnDisk(2.5f, 0.5f); }},
        {"getPointOnDisk2c", [&] { float2 p = RandomUtil::getPointOnDisk(a2, 2.5f, 0.5f); return float3(p.x, p.y, 0); }},
        {"getPointOnDisk3n", [&] { return RandomUtil::getPointOnDisk(a, e1, 2.5f, 0.5f); }},
        {"getPointInCylinder", [] { return RandomUtil::getPointInCylinder(4.0f, 2.5f, 0.5f); }},
        {"getPointInCylinderAB", [&] { return RandomUtil::getPointInCylinder(a, b, 2.5f, 0.5f); }},
        {"getPointInSphere", [] { return RandomUtil::getPointInSphere(2.5f, 0.5f); }},
    };
    for (const Sampler& s : samplers)
    {
        t.line("## %s", s.name);
        // Seeding again before each sampler makes its block independent of the others. Without it,
        // a sampler that took one draw more or less would shift the numbers of all those after it,
        // and a difference could not be traced to its source.
        srand48(20140521);
        for (int i = 0; i < 10000; ++i)
        {
            const float3 p = s.draw();
            t.line("%08x %08x %08x", bitsOf(p.x), bitsOf(p.y), bitsOf(p.z));
        }
    }
}

// --- number text -------------------------------------------------------------

std::string formatted(const char* pattern, float value)
{
    // The std::string is built from c_str() before the temporary Format result is destroyed at the
    // end of the statement, so the caller gets its own copy.
    return lang::Format(pattern, value).format().c_str();
}

void writeNumberText(Table& t)
{
    t.section("number text: written, then scanned back");
    const float inf = std::numeric_limits<float>::infinity();
    // Chosen for the edges of float and integer ranges. 16777217 is not a float and rounds to
    // 16777216; 0x007fffff is the largest subnormal. 2147483520 is the last float below 2^31,
    // where the spacing is 128, and -2147483904 is the first below -2^31, where it is 256. 65504
    // is the largest finite half.
    const float values[] = {
        0.0f, -0.0f, 1.0f / 3.0f, -1.0f / 3.0f, 16777216.0f, 16777217.0f, 1e-38f, 3.4e38f,
        std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), floatOf(0x007fffffu), inf, -inf,
        std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.5f, 2.5f, -2.5f, 123456.789f, 1e10f,
        2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f, 4294967296.0f, 65504.0f,
        3.14159265f, 1e-7f, 9.99999975e-6f, 0.000123f, 7.0f / 9.0f,
    };
    for (float v : values)
    {
        // The engine's writers: messages (%g, fixed point, truncated to a
        // 32-bit integer), the interpreter's "%.6g" and nine digits.
        const std::string g = formatted("{0}", v);
        const std::string fixed = formatted("{0,0.###}", v);
        const std::string d = formatted("{0,d}", v);
        const std::string x = formatted("{0,x}", v);
        char lua[64];
        // Six digits do not identify a float: 1/3 is written as 0.333333, which scans back to
        // different bits. The strtof column records that loss rather than a round trip.
        snprintf(lua, sizeof lua, "%.6g", static_cast<double>(v));
        char nine[64];
        // Nine significant digits are enough to tell any two finite floats apart, so a correct
        // scan of this text can return the exact value.
        snprintf(nine, sizeof nine, "%.9g", static_cast<double>(v));
        // ...and the scanners: Float::parse, String::scanDouble, strtof.
        int err = 0;
        const float back = lang::Float::parse(nine, nullptr, &err);
        int derr = 0;
        const double dback = lang::String::scanDouble(g.c_str(), nullptr, &derr);
        const float sback = std::strtof(lua, nullptr);
        // The line starts with the input's bits because several inputs look alike as text. Results
        // are given as bits too, along with the error codes, so each column can be compared on its
        // own.
        t.line("%08x | %s | %s | %s | %s | %s | %s | parse %08x err %d | scanDouble %016llx err %d | strtof %08x",
               bitsOf(v), g.c_str(), fixed.c_str(), d.c_str(), x.c_str(), lua, nine, bitsOf(back), err,
               static_cast<unsigned long long>(bitsOf(dback)), derr, bitsOf(sback));
    }

    // Texts that sit on the edges of rounding and range.
    const char* texts[] = {
        "0", "-0", "0.1", "0.3333333333", "16777217", "16777217.0000001", "1e-38", "1e-45", "7e-46",
        "1.4e-45", "1.17549435e-38", "3.4e38", "3.4028235e38", "3.40282357e38", "3.5e38", "1e39",
        "-1e39", "1e400", "1e-400", "inf", "-inf", "nan", "1.00000005960464477539", "0.999999970197677612305",
        "123456789012345678901234567890", ".5", "5.", "+7", "-", "", "1e", "1e+", "0x10", "  42  ",
        "12abc", "2.5e-3",
    };
    // These texts go straight to the scanners, unlike the values above, so they can include
    // malformed input and more digits than a float holds.
    for (const char* text : texts)
    {
        const char* end = nullptr;
        int err = 0;
        const float f = lang::Float::parse(text, &end, &err);
        const char* dend = nullptr;
        int derr = 0;
        const double d = lang::String::scanDouble(text, &dend, &derr);
        // The end offsets record where each scanner stopped, which matters for texts such as
        // "12abc", "1e+" or "5." where the value alone would not show how much was read. The
        // subtraction relies on both calls storing an end pointer, even for the empty text.
        t.line("\"%s\" | parse %08x err %d end %d | scanDouble %016llx err %d end %d", text, bitsOf(f), err,
               static_cast<int>(end - text), static_cast<unsigned long long>(bitsOf(d)), derr,
               static_cast<int>(dend - text));
    }
}

// --- Huffman -----------------------------------------------------------------

void writeHuffman(Table& t)
{
    t.section("Huffman16 streams");
    std::vector<std::vector<unsigned short>> inputs;
    // One value, and then a hundred equal ones: both have a single distinct symbol, the case in
    // which a Huffman tree has no branch to take a code from.
    inputs.push_back({7});
    inputs.push_back(std::vector<unsigned short>(100, 0xBEEF));
    {
        std::vector<unsigned short> ramp;
        for (int i = 0; i < 600; ++i)
            ramp.push_back(static_cast<unsigned short>(i * 37));
        // 600 distinct values, each occurring once, from 0 to 599 * 37 = 22163, so no symbol is
        // more frequent than another.
        inputs.push_back(ramp);
    }
    {
        // Skewed: a geometric spread of values, from a fixed 32-bit LCG.
        std::vector<unsigned short> skewed;
        std::uint32_t x = 12345;
        for (int i = 0; i < 4000; ++i)
        {
            x = x * 1664525u + 1013904223u;
            unsigned short v = 0;
            // v counts the low one bits of r before the first zero, so each higher value is about
            // half as frequent as the one before. Dropping the low 8 bits of x avoids the weakest
            // bits of such a generator, whose lowest bit merely alternates. An r ending in binary
            // 0111 gives v = 3.
            std::uint32_t r = x >> 8;
            while ((r & 1) && v < 40)
            {
                ++v;
                r >>= 1;
            }
            // The products spread the symbols over the 16-bit range, and the cast wraps them: v =
            // 3 gives 61440 + 3093 = 64533, while v = 4 gives 65564, which becomes 28.
            skewed.push_back(static_cast<unsigned short>(v * 1031 + 0xF000));
        }
        inputs.push_back(skewed);
    }
    {
        // The full 16-bit range, each value once, with 0 and 0xFFFF repeated.
        std::vector<unsigned short> all;
        for (int i = 0; i < 65536; ++i)
            all.push_back(static_cast<unsigned short>(i));
        for (int i = 0; i < 300; ++i)
        {
            all.push_back(0);
            all.push_back(0xFFFF);
        }
        // 65536 + 600 = 66136 values, so the count itself no longer fits in 16 bits. 0 and 0xFFFF
        // occur 301 times each and the other symbols once.
        inputs.push_back(all);
    }
    for (const auto& values : inputs)
    {
        lang::Huffman16 coder;
        lang::Array<unsigned char> stream;
        const bool ok = coder.compress(values.data(), static_cast<int>(values.size()), &stream);
        // A second object does the decoding, so it has nothing to work from but the bytes of the
        // stream and no state left over from compressing.
        lang::Huffman16 decoder;
        lang::Array<unsigned short> back;
        decoder.decompress(stream.begin(), stream.size(), &back);
        // The sizes are compared first because std::equal with three iterators reads as many
        // elements from back as there are in values.
        const bool same = back.size() == static_cast<int>(values.size()) &&
                          std::equal(values.begin(), values.end(), back.begin());
        t.line("%zu values, ok %d, %d bytes, round trip %d", values.size(), ok ? 1 : 0, stream.size(), same ? 1 : 0);
        // The big streams in lines of 64 bytes.
        for (int at = 0; at < stream.size(); at += 64)
            t.text(hexOf(stream.begin() + at, std::min(64, stream.size() - at)));
    }
}

// --- AES ---------------------------------------------------------------------

void writeAes(Table& t)
{
    // encrypt is handed just the key and the plain text, so this section can match between
    // machines only as long as the cipher text depends on nothing else.
    t.section("AES-256-CBC");
    lang::Array<unsigned char> key;
    for (int i = 0; i < 32; ++i)
        key.add(static_cast<unsigned char>(i * 7 + 3));
    // The lengths sit around the 16-byte AES block: empty, one byte, one short of a block, exactly
    // one, and one over, then the same around two blocks and some longer runs.
    const int lengths[] = {0, 1, 15, 16, 17, 31, 32, 100, 1000};
    for (int n : lengths)
    {
        lang::Array<unsigned char> plain;
        // The product alone would repeat every 256 bytes; the xor with i >> 3 breaks that period
        // in the 1000-byte case. For i = 8 it is 1065 ^ 1 = 1064, stored as 40.
        for (int i = 0; i < n; ++i)
            plain.add(static_cast<unsigned char>((i * 131 + 17) ^ (i >> 3)));
        lang::Array<unsigned char> cipher;
        lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(key, plain, cipher);
        lang::Array<unsigned char> back;
        const bool ok = lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, cipher, back);
        // The tests run in this order so that a failed decrypt or a wrong length ends the check
        // before std::equal reads from back.
        const bool same = ok && back.size() == plain.size() &&
                          std::equal(plain.begin(), plain.end(), back.begin());
        t.line("%d bytes -> %d, round trip %d", n, cipher.size(), same ? 1 : 0);
        for (int at = 0; at < cipher.size(); at += 64)
            t.text(hexOf(cipher.begin() + at, std::min(64, cipher.size() - at)));
    }
}

// --- table text --------------------------------------------------------------

void writeTableText(Table& t)
{
    t.section("table text");
    // The state is declared before the tables that use it, so it is destroyed after them.
    lua::LuaState state;
    lua::LuaTable table(&state);
    // The text is escaped twice, once for C++ and once for Lua, so the name holds real quotes, a
    // newline, a tab and a backslash. The other entries cover what a writer has to tell apart:
    // infinities, negative zero, a subnormal, nesting, and keys that are numbers, booleans or
    // strings with a space. The list has a gap at index 4. Lua numbers are floats here, so count
    // is stored as 16777216.
    const char* statements =
        "name = \"level \\\"one\\\"\\n\\t\\\\ end\"\n"
        "count = 16777217\n"
        "third = 1/3\n"
        "tiny = 1e-38\n"
        "huge = 3.4e38\n"
        "edges = { 1/0, -1/0, -0, 0.1, 2.5, -7, 1e-45, 123456.789 }\n"
        "flags = { on = true, off = false }\n"
        "nested = { a = { b = { c = { 1, 2, { deep = \"x\" } } } }, [10] = \"ten\", [\"with space\"] = 3,"
        " [2.5] = \"half\", [true] = 1 }\n"
        "list = { \"a\", \"b\", \"c\", [5] = \"e\" }\n";
    state.compile(statements, static_cast<int>(std::strlen(statements)), "table", &table);
    io::ByteArrayOutputStream out(256);
    table.write(&out, 0, false);
    // The bytes carry no terminator, so the string below is built from pointer and size.
    const lang::Array<unsigned char>& bytes = out.array();
    // Key order of a hash table is the interpreter's and so is the same on
    // every machine whose strings hash alike; the text is compared whole.
    t.text(std::string(reinterpret_cast<const char*>(bytes.begin()), static_cast<std::size_t>(bytes.size())));
    // NaN has no literal; it is written as an expression and read back.
    lua::LuaTable nan(&state);
    nan.setNumber("value", std::numeric_limits<float>::quiet_NaN());
    io::ByteArrayOutputStream nanOut(64);
    nan.write(&nanOut, 0, false);
    t.text(std::string(reinterpret_cast<const char*>(nanOut.array().begin()),
                       static_cast<std::size_t>(nanOut.array().size())));
}

// --- numbers in scripts --------------------------------------------------------

// Where the interpreter and the engine's script functions turn a number into
// an integer: string.format's %d, the integer arguments of the string and
// math functions, table keys and the seed of the random sequence.
void writeScriptNumbers(Table& t)
{
    t.section("script numbers converted to integers");
    lua::LuaState state;
    // Each value makes one row of cells. try turns an error into text, so a rejected argument is a
    // recorded result and does not end the chunk. It quotes strings with %q, which escapes the
    // zero byte of string.char(0); a raw one would end the text early when it is read through
    // c_str(). The seed is set to 1 before the calls that test the range of math.random, so those
    // cells depend on n alone. NaN fails each of the range conditions and skips those cells.
    const char* chunk =
        "local values = { 0, -0, 0.5, -0.5, 3.7, -3.7, 255, 256 + 65, 2^31 - 128, 2^31, -2^31, -2^31 - 256,\n"
        "                 2^32 + 65, 3e9, -3e9, 1e10, -1e10, 2^62, -2^62, 1e20, -1e20, 1/0, -1/0, 0/0 }\n"
        "local lines = {}\n"
        "local function try(f, ...)\n"
        "  local ok, r = pcall(f, ...)\n"
        "  if ok then return type(r) == 'string' and string.format('%q', r) or tostring(r) end\n"
        "  return 'error: ' .. tostring(r)\n"
        "end\n"
        "for i, v in ipairs(values) do\n"
        "  local cells = { tostring(v) }\n"
        "  -- %d of a number beyond 64 bits is left to the C library's cast\n"
        "  if v == v and v > -2^63 and v < 2^63 then\n"
        "    cells[#cells + 1] = string.format('%d %5.2d', v, v)\n"
        "  end\n"
        "  cells[#cells + 1] = try(string.sub, 'abcdef', v)\n"
        "  cells[#cells + 1] = try(string.sub, 'abcdef', 2, v)\n"
        "  cells[#cells + 1] = try(string.byte, 'abcdef', v)\n"
        "  cells[#cells + 1] = try(string.char, v)\n"
        "  if v > -4 and v < 4 then\n"
        "    cells[#cells + 1] = try(string.rep, 'ab', v)\n"
        "  end\n"
        "  cells[#cells + 1] = try(function (n) math.randomseed(1) return math.random(n) end, v)\n"
        "  cells[#cells + 1] = try(function (n) math.randomseed(1) return math.random(-5, n) end, v)\n"
        "  cells[#cells + 1] = try(function (n) math.randomseed(n) return math.random() end, v)\n"
        "  -- (a position below the list moves every slot down to it, one by one)\n"
        "  if v >= 1 and v < 2^31 then\n"
        "    cells[#cells + 1] = try(function (n) local l = { 'a', 'b', 'c' } table.insert(l, n, 'x')\n"
        "                                          return table.concat(l, ',') end, v)\n"
        "  end\n"
        "  cells[#cells + 1] = try(function (n) local l = { 10, 20, 30 } l[n] = 1 return #l end, v)\n"
        "  lines[#lines + 1] = table.concat(cells, ' | ')\n"
        "end\n"
        "out = table.concat(lines, '\\n')\n";
    // No table is passed, in contrast to writeTableText, and the chunk leaves its result in the
    // global "out", which is fetched from the globals below.
    state.compile(chunk, static_cast<int>(std::strlen(chunk)), "numbers", nullptr);
    t.text(state.globals()->getString("out").c_str());
}

// --- half floats -------------------------------------------------------------

void writeHalf(Table& t)
{
    t.section("half floats: every pattern to float and back; floats to half");
    // Eight patterns to a line make 8192 lines. Each entry is the float's bits and the half made
    // from it again; as 3c00 is 1.0 in half precision, an exact conversion both ways gives
    // 3f800000/3c00. Zeros, subnormals, infinities and NaNs of both signs are all among the
    // patterns.
    for (int h = 0; h < 65536; h += 8)
    {
        std::string s;
        char buf[32];
        for (int k = h; k < h + 8; ++k)
        {
            const float f = math::halfToFloat(static_cast<unsigned short>(k));
            snprintf(buf, sizeof buf, "%s%08x/%04x", k == h ? "" : " ", bitsOf(f), math::floatToHalf(f));
            s += buf;
        }
        t.text(s);
    }
    // Floats across their whole range (every 65,536th pattern and its
    // neighbours), where rounding, overflow and underflow are decided.
    for (std::uint32_t hi = 0; hi < 65536; hi += 8)
    {
        std::string s;
        char buf[32];
        for (std::uint32_t k = hi; k < hi + 8; ++k)
        {
            // k supplies the sign, the exponent and the upper seven mantissa bits, so all of their
            // combinations occur. The lower 16 bits come from a product that wraps at 32 bits,
            // which varies the part that decides rounding: k = 1 gives 00019e37.
            const std::uint32_t u = (k << 16) | ((k * 2654435761u) >> 16);
            snprintf(buf, sizeof buf, "%s%04x", k == hi ? "" : " ", math::floatToHalf(floatOf(u)));
            s += buf;
        }
        t.text(s);
    }
}

// --- Box2D ---------------------------------------------------------------------

void writeBox2D(Table& t)
{
    // The order in which bodies, fixtures and the joint are created is part of the scene, as it
    // affects the order in which the solver handles them. Moving a block changes the numbers and
    // makes older reference tables useless.
    t.section("box2d: a fixed scene, 300 steps of 1/60 s");
    b2World world(b2Vec2(0.0f, -10.0f));
    {
        b2BodyDef def;
        b2Body* ground = world.CreateBody(&def);
        // Shapes can live on the stack throughout this function, because CreateFixture stores its
        // own clone.
        b2EdgeShape floor;
        floor.SetTwoSided(b2Vec2(-40.0f, 0.0f), b2Vec2(40.0f, 0.0f));
        ground->CreateFixture(&floor, 0.0f);
        b2EdgeShape slope;
        slope.SetTwoSided(b2Vec2(-20.0f, 10.0f), b2Vec2(-5.0f, 2.0f));
        ground->CreateFixture(&slope, 0.0f);
    }
    // Holds the bodies whose motion is printed, and a body's index here is its number in the
    // table. The ground and the joint's anchor are static and made directly by the world, so they
    // are not listed. The world owns the bodies; these pointers are valid while it lives.
    std::vector<b2Body*> bodies;
    auto dynamicBody = [&](float x, float y, float angle) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        def.angle = angle;
        b2Body* body = world.CreateBody(&def);
        bodies.push_back(body);
        return body;
    };
    // A pyramid of boxes.
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 6 - row; ++i)
        {
            b2PolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1.0f;
            fd.friction = 0.6f;
            // Boxes are 1 wide and set 1.05 apart, and each row is moved by half of that, 0.525,
            // so a box rests on two below. Row 1 starts at x = 4.525 and y = 1.5, exactly on top
            // of row 0. The rows hold 6 + 5 + 4 + 3 + 2 + 1 = 21 boxes, numbered 0 to 20.
            dynamicBody(4.0f + i * 1.05f + row * 0.525f, 0.5f + row * 1.0f, 0.0f)->CreateFixture(&fd);
        }
    // Balls rolling down the slope.
    for (int i = 0; i < 5; ++i)
    {
        b2CircleShape circle;
        circle.m_radius = 0.3f + 0.1f * i;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 2.0f;
        fd.friction = 0.3f;
        fd.restitution = 0.4f;
        // The balls, numbers 21 to 25, start above the slope and at different heights, so they
        // land at different times and with radii from 0.3 to 0.7.
        dynamicBody(-18.0f + i * 1.5f, 12.0f + i * 0.5f, 0.0f)->CreateFixture(&fd);
    }
    // A tumbling triangle and a pendulum on a revolute joint.
    {
        b2PolygonShape tri;
        const b2Vec2 v[3] = {b2Vec2(-0.8f, 0.0f), b2Vec2(0.8f, 0.0f), b2Vec2(0.1f, 1.2f)};
        tri.Set(v, 3);
        dynamicBody(1.0f, 8.0f, 0.7f)->CreateFixture(&tri, 1.5f);
    }
    {
        b2BodyDef def;
        def.position.Set(12.0f, 9.0f);
        b2Body* anchor = world.CreateBody(&def);
        b2PolygonShape bar;
        bar.SetAsBox(2.0f, 0.2f);
        // The bar reaches 2 to each side of its centre at x = 14, so its left end lies on the
        // pivot at x = 12. It starts level and swings down under gravity.
        b2Body* arm = dynamicBody(14.0f, 9.0f, 0.0f);
        arm->CreateFixture(&bar, 1.0f);
        b2RevoluteJointDef jd;
        jd.Initialize(anchor, arm, b2Vec2(12.0f, 9.0f));
        world.CreateJoint(&jd);
    }
    for (int step = 1; step <= 300; ++step)
    {
        // The time step and the 8 velocity and 3 position iterations are fixed, since the results
        // depend on all three.
        world.Step(1.0f / 60.0f, 8, 3);
        // Prints at steps 60, 120, 180, 240 and 300, which shows whether a difference was there
        // early or grew with time.
        if (step % 60 != 0)
            continue;
        t.line("step %d", step);
        for (std::size_t i = 0; i < bodies.size(); ++i)
        {
            const b2Vec2 p = bodies[i]->GetPosition();
            // Nine digits keep each float distinct. bodyNumbers reads this line back, so its
            // pattern there has to follow any change made here.
            t.line("body %zu %.9g %.9g %.9g", i, static_cast<double>(p.x), static_cast<double>(p.y),
                   static_cast<double>(bodies[i]->GetAngle()));
        }
    }
}

// The order of the calls is the order of the sections in the file. compare pairs lines by
// position, so a new or moved section needs a new reference table.
std::string table()
{
    Table t;
    writeSamplers(t);
    writeNumberText(t);
    writeHuffman(t);
    writeAes(t);
    writeTableText(t);
    writeScriptNumbers(t);
    writeHalf(t);
    writeBox2D(t);
    return t.str();
}

// Splits at newlines and drops them. The newline that ends the table adds no empty line after it.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The numbers after "body N" of a Box2D line.
bool bodyNumbers(const std::string& line, double out[3])
{
    // True only if the index and all three numbers were read; the index itself is not handed back.
    // A "step 60" line gives false and is then compared as plain text.
    unsigned index = 0;
    return std::sscanf(line.c_str(), "body %u %lf %lf %lf", &index, &out[0], &out[1], &out[2]) == 4;
}

// Returns 0 if the tables agree, 1 if they differ and 2 if the reference cannot be read.
// Differences go to stderr and the summary to stdout.
int compare(const std::string& mine, const char* referencePath, double box2dBound)
{
    std::ifstream in(referencePath, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read the reference table %s\n", referencePath);
        return 2;
    }
    std::ostringstream ref;
    ref << in.rdbuf();
    const std::vector<std::string> a = linesOf(mine);
    const std::vector<std::string> b = linesOf(ref.str());
    // Lines are paired by index from here on, which needs equal counts. An empty reference also
    // ends here, as it has no lines.
    if (a.size() != b.size())
    {
        std::fprintf(stderr, "the tables have %zu and %zu lines\n", a.size(), b.size());
        return 1;
    }
    std::string sectionName;
    int differences = 0;
    double largest = 0.0;
    std::size_t largestLine = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // A prefix test that follows the sections as the lines go by. Sampler names start with "##
        // " and do not match, so they leave the section name unchanged.
        if (b[i].rfind("# ", 0) == 0)
            sectionName = b[i];
        if (a[i] == b[i])
            continue;
        double x[3], y[3];
        // The numeric comparison applies only within the scene and only if both lines parse as
        // bodies. Anything else that differs there counts as an ordinary difference, whatever the
        // bound.
        if (sectionName.rfind("# box2d", 0) == 0 && bodyNumbers(a[i], x) && bodyNumbers(b[i], y))
        {
            for (int k = 0; k < 3; ++k)
            {
                const double d = std::fabs(x[k] - y[k]);
                if (!(d <= largest))
                {
                    largest = d;
                    // Counted from 1, as editors do. An equal difference met later does not
                    // replace the line.
                    largestLine = i + 1;
                }
            }
            continue;
        }
        // Each difference is counted but just the first 20 are printed, so a section that is wrong
        // throughout does not flood the log.
        if (differences++ < 20)
            std::fprintf(stderr, "line %zu (%s):\n  here:      %s\n  reference: %s\n", i + 1, sectionName.c_str(),
                         a[i].c_str(), b[i].c_str());
    }
    std::printf("box2d: largest difference of a position or angle %.9g (line %zu), bound %.9g\n", largest,
                largestLine, box2dBound);
    if (differences > 0)
        std::fprintf(stderr, "%d lines differ outside the Box2D scene\n", differences);
    if (!(largest <= box2dBound))
        std::fprintf(stderr, "the Box2D scene differs by more than its bound\n");
    // Two separate conditions: the bound never excuses a text difference, and with the default
    // bound of 0 a nonzero difference in the scene fails as well.
    if (differences > 0 || !(largest <= box2dBound))
        return 1;
    if (largest == 0.0)
        std::printf("the table equals the reference byte for byte (%zu lines)\n", a.size());
    else
        std::printf("the table equals the reference (%zu lines), the Box2D scene within its bound\n", a.size());
    return 0;
}

} // namespace

// Writing and comparing can be combined in one run; with neither option the table goes to stdout.
// Wrong usage, a table that cannot be made and a file that cannot be written exit with 2, which
// keeps them apart from the 1 of a real difference.
int main(int argc, char** argv)
{
    const char* reference = nullptr;
    const char* output = nullptr;
    double bound = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        // An option given last without its value fails the i + 1 test and falls through to the
        // usage message.
        if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc)
            reference = argv[++i];
        else if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strcmp(argv[i], "--box2d-bound") == 0 && i + 1 < argc)
            bound = std::strtod(argv[++i], nullptr);
        else
        {
            std::fprintf(stderr, "usage: %s [--write FILE] [--compare FILE [--box2d-bound B]]\n", argv[0]);
            return 2;
        }
    }
    std::string mine;
    try
    {
        // The table is complete before an output file is opened, so an exception here leaves an
        // existing file as it was.
        mine = table();
    }
    catch (const lang::Throwable& e)
    {
        std::fprintf(stderr, "the table could not be made: %s\n", e.getMessage().format().c_str());
        return 2;
    }
    if (output)
    {
        // Written whole under another name first, so that a failed run
        // leaves no table behind that a later build would take as current.
        const std::string part = std::string(output) + ".part";
        // Binary mode keeps newlines as single bytes on every system; compare opens the reference
        // in the same way.
        std::FILE* f = std::fopen(part.c_str(), "wb");
        const bool ok = f && std::fwrite(mine.data(), 1, mine.size(), f) == mine.size();
        // The order matters. The file is closed even after a short write, and fclose is checked
        // because buffered data may fail only then. The rename comes last and runs only if
        // everything before it succeeded, so the final name never stands for a partly written
        // table.
        if (!(f && std::fclose(f) == 0 && ok) || std::rename(part.c_str(), output) != 0)
        {
            std::fprintf(stderr, "cannot write %s\n", output);
            std::remove(part.c_str());
            return 2;
        }
    }
    if (reference)
        return compare(mine, reference, bound);
    if (!output)
    {
        std::fwrite(mine.data(), 1, mine.size(), stdout);
        return std::ferror(stdout) ? 1 : 0;
    }
    return 0;
}
