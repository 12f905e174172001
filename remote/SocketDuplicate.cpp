/*
 * Makes, uses and closes a second descriptor for a socket somebody else owns, with one
 * implementation for Windows and one for POSIX systems.
 */
#include "remote/SocketDuplicate.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace remote {

#ifdef Q_OS_WIN

std::unique_ptr<SocketDuplicate> SocketDuplicate::of(qintptr descriptor)
{
    // Windows duplicates a socket through a description made for a target process. Naming this
    // process lets WSASocketW below turn it into a descriptor here.
    WSAPROTOCOL_INFOW information{};
    if (::WSADuplicateSocketW(SOCKET(descriptor), ::GetCurrentProcessId(), &information) != 0)
        return nullptr;
    const SOCKET copy = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &information, 0, 0);
    if (copy == INVALID_SOCKET)
        return nullptr;
    return std::unique_ptr<SocketDuplicate>(new SocketDuplicate(qintptr(copy)));
}

// Closes the copy only; the descriptor given to of() stays with its owner.
SocketDuplicate::~SocketDuplicate()
{
    ::closesocket(SOCKET(m_descriptor));
}

bool SocketDuplicate::send(QByteArrayView bytes)
{
    return ::send(SOCKET(m_descriptor), bytes.data(), int(bytes.size()), 0) > 0;
}

#else

std::unique_ptr<SocketDuplicate> SocketDuplicate::of(qintptr descriptor)
{
    const int copy = ::dup(int(descriptor));
    if (copy < 0)
        return nullptr;
    return std::unique_ptr<SocketDuplicate>(new SocketDuplicate(copy));
}

SocketDuplicate::~SocketDuplicate()
{
    ::close(int(m_descriptor));
}

// A peer that has gone altogether must not end the program with SIGPIPE.
bool SocketDuplicate::send(QByteArrayView bytes)
{
    // A partial send also returns true, so the result does not tell how much went out.
    return ::send(int(m_descriptor), bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
}

#endif

}
