#ifndef TESTS_SUPPORT_LOOPBACKHTTPSERVER_H
#define TESTS_SUPPORT_LOOPBACKHTTPSERVER_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{
    /**
     * A scripted HTTP server on 127.0.0.1 (and nowhere else) at a port the
     * system picks. It takes connections one after another; connection k is
     * answered with answers[k] (the last answer serves any further ones).
     * For each it reads the request up to the blank line ending its header
     * (at most 64 KiB, at most 5 s), records it, waits delayMilliseconds,
     * sends the answer's bytes (all at once, or one at a time
     * dripMilliseconds apart; giving up on a client that stops reading for
     * 2 s or has gone), then keeps the connection open for
     * holdMilliseconds before closing it.
     *
     * Everything is bounded in time: every wait ends when the server is
     * destroyed, which closes all sockets and joins its thread.
     */
    class LoopbackHttpServer
    {
    public:
        struct Answer
        {
            /** Bytes sent once the request has arrived (may be empty). */
            std::string reply;
            /** Silence after the reply, before the connection is closed. */
            int holdMilliseconds = 0;
            /** When false the connection is closed at once, without reading the request. */
            bool readRequest = true;
            /** Silence after the request has arrived, before the reply. */
            int delayMilliseconds = 0;
            /** Above 0: the reply goes out one byte at a time, this long apart. */
            int dripMilliseconds = 0;
        };

        explicit LoopbackHttpServer(std::vector<Answer> answers);
        ~LoopbackHttpServer();
        LoopbackHttpServer(const LoopbackHttpServer&) = delete;
        LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

        unsigned short port() const { return m_port; }

        /** "http://127.0.0.1:<port>" followed by path. */
        std::string url(const std::string& path) const;

        /** The requests received so far, in order of arrival. */
        std::vector<std::string> requests() const;

        /** Number of connections accepted so far. */
        int connections() const;

        /**
         * A loopback port with nothing listening on it: bound to find a free
         * one, then closed again, so that connecting to it is refused.
         */
        static unsigned short closedPort();

        /**
         * A loopback listener that never accepts and whose queue of pending
         * connections is already full, so that a further connection attempt
         * gets no answer at all: the path of a connection time-out.
         */
        class StalledListener
        {
        public:
            StalledListener();
            ~StalledListener();
            StalledListener(const StalledListener&) = delete;
            StalledListener& operator=(const StalledListener&) = delete;

            unsigned short port() const { return m_port; }

            /** Whether the queue could be filled (false: a connection would still be answered). */
            bool stalled() const { return m_stalled; }

        private:
            int m_listenSocket;
            unsigned short m_port;
            bool m_stalled;
            std::vector<int> m_fillers;
        };

    private:
        std::vector<Answer> m_answers;
        int m_listenSocket;
        unsigned short m_port;
        std::thread m_thread;
        mutable std::mutex m_mutex;
        std::condition_variable m_stopped;
        bool m_stop;
        std::vector<std::string> m_requests;
        int m_connections;

        void run();
        void serve(int socket, const Answer& answer);
        bool stopping();
        /** Waits, ended early by the server's destruction; false then. */
        bool pause(int milliseconds);
    };
}

#endif
