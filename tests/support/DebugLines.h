#ifndef TESTS_SUPPORT_DEBUGLINES_H
#define TESTS_SUPPORT_DEBUGLINES_H

#include "lang/Debug.h"

#include <string>
#include <vector>

namespace testsupport
{
    /**
     * Collects the lines lang::Debug::printf prints while it exists (one at
     * a time), keeping those that begin with one of the prefixes given (the
     * library prints more, such as every exception's creation).
     */
    class DebugLines
    {
    public:
        explicit DebugLines(std::vector<std::string> prefixes)
        {
            s_prefixes = std::move(prefixes);
            s_lines.clear();
            lang::Debug::setSink(&collect);
        }

        ~DebugLines()
        {
            lang::Debug::setSink(nullptr);
        }

        DebugLines(const DebugLines&) = delete;
        DebugLines& operator=(const DebugLines&) = delete;

        /** The lines kept so far, in order; take() empties them. */
        const std::vector<std::string>& lines() const { return s_lines; }

        std::vector<std::string> take()
        {
            std::vector<std::string> taken;
            taken.swap(s_lines);
            return taken;
        }

    private:
        static inline std::vector<std::string> s_prefixes;
        static inline std::vector<std::string> s_lines;

        static void collect(const char* line)
        {
            const std::string text = line;
            for (const std::string& prefix : s_prefixes)
            {
                if (text.rfind(prefix, 0) == 0)
                {
                    s_lines.push_back(text);
                    return;
                }
            }
        }
    };
}

#endif
