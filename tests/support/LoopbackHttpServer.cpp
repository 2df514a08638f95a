#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport
{
    namespace
    {
        // The longest a poll waits before the stop flag is looked at again.
        const int POLL_SLICE_MS = 20;
        const int REQUEST_LIMIT_BYTES = 64 * 1024;
        const int REQUEST_WAIT_MS = 5000;
        const int SEND_WAIT_MS = 2000;

        sockaddr_in loopbackAddress(unsigned short port)
        {
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            return address;
        }

        // A socket bound to 127.0.0.1 at a port the system picks; its port in *port.
        int bindLoopback(unsigned short* port)
        {
            int s = ::socket(AF_INET, SOCK_STREAM, 0);
            if (s < 0)
                throw std::runtime_error("LoopbackHttpServer: socket failed");
            sockaddr_in address = loopbackAddress(0);
            socklen_t length = sizeof(address);
            // Binding to port 0 lets the system choose; getsockname then writes the chosen port
            // into address.
            if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
                || ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            {
                ::close(s);
                throw std::runtime_error("LoopbackHttpServer: bind to 127.0.0.1 failed");
            }
            *port = ntohs(address.sin_port);
            return s;
        }
    }

    LoopbackHttpServer::LoopbackHttpServer(std::vector<Answer> answers)
        : m_answers(std::move(answers)), m_listenSocket(-1), m_port(0), m_stop(false), m_connections(0)
    {
        // At least one answer must exist, since run falls back to index size() - 1.
        if (m_answers.empty())
            m_answers.push_back(Answer());
        m_listenSocket = bindLoopback(&m_port);
        if (::listen(m_listenSocket, 8) != 0)
        {
            ::close(m_listenSocket);
            throw std::runtime_error("LoopbackHttpServer: listen failed");
        }
        // Started last, when the members it uses are set. The socket already listens, so a client
        // may connect before the thread first polls.
        m_thread = std::thread(&LoopbackHttpServer::run, this);
    }

    LoopbackHttpServer::~LoopbackHttpServer()
    {
        {
            // Setting the flag under the mutex keeps pause from missing the wake-up between its
            // test of the flag and its wait.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_all();
        // The thread must have ended before the listening socket it polls is closed.
        m_thread.join();
        ::close(m_listenSocket);
    }

    std::string LoopbackHttpServer::url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    std::vector<std::string> LoopbackHttpServer::requests() const
    {
        // The list is copied under the lock, because the server thread may append to it at any
        // moment.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    int LoopbackHttpServer::connections() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections;
    }

    // The port was bound but never listened on, so connecting to it is refused, as long as no
    // other socket takes the number in the meantime.
    unsigned short LoopbackHttpServer::closedPort()
    {
        unsigned short port = 0;
        int s = bindLoopback(&port);
        ::close(s);
        return port;
    }

    bool LoopbackHttpServer::stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

    void LoopbackHttpServer::run()
    {
        while (!stopping())
        {
            pollfd p = { m_listenSocket, POLLIN, 0 };
            // A timeout and an error both lead back to the test of the stop flag.
            if (::poll(&p, 1, POLL_SLICE_MS) <= 0)
                continue;
            int client = ::accept(m_listenSocket, nullptr, nullptr);
            if (client < 0)
                continue;
            size_t index;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Counted on accept, even if no request follows. With two answers, connections 0,
                // 1, 2 and 3 get answers 0, 1, 1 and 1.
                index = (size_t)m_connections++;
            }
            if (index >= m_answers.size())
                index = m_answers.size() - 1;
            serve(client, m_answers[index]);
            ::close(client);
        }
    }

    void LoopbackHttpServer::serve(int socket, const Answer& answer)
    {
        // The caller closes the socket straight away, so the client sees its connection end
        // without a reply.
        if (!answer.readRequest)
            return;

        std::string request;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REQUEST_WAIT_MS);
        // Reading ends at the blank line after the headers; a body is not waited for, though part
        // of it may come in the same chunk. The size is tested before each read, so a request can
        // pass the limit by just under one buffer.
        while (request.find("\r\n\r\n") == std::string::npos && (int)request.size() < REQUEST_LIMIT_BYTES
               && std::chrono::steady_clock::now() < deadline && !stopping())
        {
            pollfd p = { socket, POLLIN, 0 };
            if (::poll(&p, 1, POLL_SLICE_MS) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, (size_t)n);
        }
        {
            // Stored before any reply is sent, so a client that has its answer will find its
            // request in requests(). What arrived is kept even when it is incomplete or empty.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }

        if (answer.delayMilliseconds > 0 && !pause(answer.delayMilliseconds))
            return;

        // A client that stops reading cannot hold the server for long.
        timeval sendTimeout = { SEND_WAIT_MS / 1000, (SEND_WAIT_MS % 1000) * 1000 };
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
        size_t sent = 0;
        while (sent < answer.reply.size() && !stopping())
        {
            // Dripping sends one byte at a time with a pause before each but the first: a reply of
            // 3 bytes at 10 ms takes two pauses, about 20 ms.
            if (answer.dripMilliseconds > 0 && sent > 0 && !pause(answer.dripMilliseconds))
                return;
            const size_t size = answer.dripMilliseconds > 0 ? 1 : answer.reply.size() - sent;
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would end the test process. A send that times out also ends the loop.
            ssize_t n = ::send(socket, answer.reply.data() + sent, size, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += (size_t)n;
        }

        // Keeps the connection open after the last byte, for clients that wait for more or for the
        // close.
        if (answer.holdMilliseconds > 0)
            pause(answer.holdMilliseconds);
    }

    bool LoopbackHttpServer::pause(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // wait_for returns the flag's value, so pause gives true when the full time passed and
        // false when the server is stopping. The mutex is free during the wait, so requests() and
        // connections() do not block.
        return !m_stopped.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stop; });
    }

    LoopbackHttpServer::StalledListener::StalledListener()
        : m_listenSocket(-1), m_port(0), m_stalled(false)
    {
        m_listenSocket = bindLoopback(&m_port);
        // The smallest backlog, so that few connections fill the queue; nothing here ever accepts
        // one.
        if (::listen(m_listenSocket, 0) != 0)
        {
            ::close(m_listenSocket);
            throw std::runtime_error("StalledListener: listen failed");
        }
        // Connect until an attempt stays unanswered: the queue is then full.
        const sockaddr_in address = loopbackAddress(m_port);
        for (int i = 0; i < 16 && !m_stalled; ++i)
        {
            int s = ::socket(AF_INET, SOCK_STREAM, 0);
            if (s < 0)
                break;
            ::fcntl(s, F_SETFL, O_NONBLOCK);
            // Kept open until the destructor, since these connections are what fills the queue.
            m_fillers.push_back(s);
            if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
                continue;
            pollfd p = { s, POLLOUT, 0 };
            // The non-blocking connect normally returns at once, still in progress. Zero from poll
            // means that 200 ms passed with neither success nor failure; any other result moves on
            // to the next attempt, and after 16 of them m_stalled stays false.
            if (::poll(&p, 1, 200) == 0)
                m_stalled = true;
        }
    }

    LoopbackHttpServer::StalledListener::~StalledListener()
    {
        for (int s : m_fillers)
            ::close(s);
        ::close(m_listenSocket);
    }
}
