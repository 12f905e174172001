#include "device/SerialLink.h"

#include "device/SerialPortName.h"

#include <QMetaObject>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace device {

namespace {

// The driver's queues in both directions, as the instrument's replies never come near them.
constexpr DWORD kQueueBytes = 1024;
// A read hands over at once whatever has arrived, or returns empty after this long, so the
// reader sees a request to stop within that time. The handle is synchronous, as Wine completes
// no overlapped read of a serial port; Windows then holds a write back while a read is pending,
// for at most this long.
constexpr DWORD kReadPollMs = 20;
// A write that the driver has not taken within this long has failed.
constexpr DWORD kWriteDeadlineMs = 2000;

LineErrors lineErrors(DWORD flags)
{
    LineErrors errors;
    const std::pair<DWORD, LineError> pairs[] = {
        {CE_FRAME, FrameError}, {CE_RXPARITY, RxParityError}, {CE_OVERRUN, OverrunError},
        {CE_BREAK, BreakError}, {CE_IOE, IoError}, {CE_MODE, ModeError},
        {CE_RXOVER, RxOverError}, {CE_TXFULL, TxFullError},
    };
    for (const auto &[flag, error] : pairs) {
        if (flags & flag)
            errors |= error;
    }
    return errors;
}

bool configure(HANDLE handle, qint32 baudRate)
{
    SetupComm(handle, kQueueBytes, kQueueBytes);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb))
        return false;
    dcb.BaudRate = DWORD(baudRate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(handle, &dcb))
        return false;
    COMMTIMEOUTS timeouts{};
    // This combination returns as soon as one byte is there, or after the constant with none.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = kReadPollMs;
    timeouts.WriteTotalTimeoutConstant = kWriteDeadlineMs;
    return SetCommTimeouts(handle, &timeouts);
}


}

// The open port and the thread that reads it. The thread blocks in ReadFile and hands every
// chunk, every line error and the loss of the port to the link's thread as queued calls, each
// marked with the generation it was read in, so that what a purge or a close discarded stays
// discarded even while its call is still queued.
class SerialLink::Port {
public:
    Port(HANDLE handle, quint64 generation)
        : m_handle(handle)
        , m_firstGeneration(generation)
        , m_generation(generation)
    {
    }

    ~Port()
    {
        m_stopping = true;
        if (m_reader.joinable())
            m_reader.join();
        CloseHandle(m_handle);
    }

    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;

    void startReading(SerialLink *link)
    {
        m_reader = std::thread([this, link] { readUntilStopped(link); });
    }

    quint64 firstGeneration() const { return m_firstGeneration; }
    void setGeneration(quint64 generation) { m_generation = generation; }

    bool purge() { return PurgeComm(m_handle, PURGE_RXCLEAR | PURGE_TXCLEAR); }

    bool write(QByteArrayView bytes)
    {
        DWORD written = 0;
        return WriteFile(m_handle, bytes.data(), DWORD(bytes.size()), &written, nullptr)
            && written == DWORD(bytes.size());
    }

private:
    void readUntilStopped(SerialLink *link)
    {
        char buffer[kQueueBytes];
        while (!m_stopping) {
            DWORD count = 0;
            const bool read = ReadFile(m_handle, buffer, sizeof buffer, &count, nullptr);
            // Marked once the read is back: a reply that came while a purge ran belongs after it.
            const quint64 generation = m_generation;
            if (!read) {
                if (!m_stopping)
                    hand(link, [link, generation] { link->onLost(generation); });
                return;
            }
            DWORD flags = 0;
            if (!ClearCommError(m_handle, &flags, nullptr)) {
                if (!m_stopping)
                    hand(link, [link, generation] { link->onLost(generation); });
                return;
            }
            if (const LineErrors errors = lineErrors(flags))
                hand(link, [link, generation, errors] { link->onLineErrors(generation, errors); });
            if (count > 0) {
                const QByteArray chunk(buffer, qsizetype(count));
                hand(link, [link, generation, chunk] { link->onChunk(generation, chunk); });
            }
        }
    }

    template<typename Call>
    static void hand(SerialLink *link, Call call)
    {
        QMetaObject::invokeMethod(link, std::move(call), Qt::QueuedConnection);
    }

    HANDLE m_handle;
    const quint64 m_firstGeneration;
    std::atomic<quint64> m_generation;
    std::atomic<bool> m_stopping = false;
    std::thread m_reader;
};

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
{
}

SerialLink::~SerialLink()
{
    close();
}

bool SerialLink::open(const QString &devicePath, qint32 baudRate)
{
    close();
    const std::wstring name = serialport::systemName(devicePath).toStdWString();
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (!configure(handle, baudRate)) {
        CloseHandle(handle);
        return false;
    }
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    m_port = std::make_unique<Port>(handle, ++m_generation);
    m_port->startReading(this);
    m_quiet = false;
    return true;
}

void SerialLink::close()
{
    m_quiet = true;
    m_port.reset();
    m_received.clear();
}

bool SerialLink::isConnected() const
{
    return m_port && !m_quiet;
}

bool SerialLink::purge()
{
    if (!isConnected() || !m_port->purge())
        return false;
    m_port->setGeneration(++m_generation);
    m_received.clear();
    return true;
}

bool SerialLink::write(QByteArrayView bytes)
{
    if (!isConnected())
        return false;
    if (m_port->write(bytes))
        return true;
    emit errorsOccurred(IoError);
    return false;
}

qint64 SerialLink::bytesWaiting() const
{
    return isConnected() ? m_received.size() : 0;
}

qint64 SerialLink::read(char *data, qint64 maxSize)
{
    if (!isConnected())
        return -1;
    const qint64 count = std::min<qint64>(maxSize, m_received.size());
    std::memcpy(data, m_received.constData(), size_t(count));
    m_received.remove(0, count);
    return count;
}

void SerialLink::onChunk(quint64 generation, const QByteArray &bytes)
{
    if (!isConnected() || generation != m_generation)
        return;
    m_received.append(bytes);
    emit bytesArrived(m_received.size());
}

void SerialLink::onLineErrors(quint64 generation, LineErrors errors)
{
    if (isConnected() && generation == m_generation)
        emit errorsOccurred(errors);
}

void SerialLink::onLost(quint64 generation)
{
    if (!isConnected() || generation < m_port->firstGeneration())
        return;
    m_quiet = true;
    release();
    emit errorsOccurred(IoError);
}

void SerialLink::release()
{
    m_port.reset();
    m_received.clear();
}

}
