// Feeds arbitrary arrivals to the receive buffer, the browser-request scanner and the field
// splitting, and checks each against a plain model of what it must do; a broken rule aborts so
// the fuzzer keeps the input.
#include "common/CommaText.h"
#include "remote/CrossProtocolGuard.h"
#include "remote/ReceiveBuffer.h"
#include "remote/RemoteProtocol.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kLongestArrival = 3 * remote::kReceiveBufferSize;

void require(bool rule)
{
    if (!rule)
        std::abort();
}

// The buffer keeps the newest bytes of the stream, and a request is what precedes its first
// carriage return.
struct BufferModel {
    std::string held;

    void append(const std::string &bytes)
    {
        held += bytes;
        if (held.size() > std::size_t(remote::kReceiveBufferSize))
            held.erase(0, held.size() - std::size_t(remote::kReceiveBufferSize));
    }
};

bool separatesFields(char byte)
{
    return byte == ',' || (byte >= 0x01 && byte <= 0x20);
}

// The last run of bytes that field splitting would end at a comma, a blank or a control byte.
std::string lastPlainField(const std::string &line)
{
    std::size_t end = line.size();
    while (end > 0 && separatesFields(line[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && !separatesFields(line[start - 1]))
        --start;
    return line.substr(start, end - start);
}

// Every line of the stream is judged on its first buffer-full of bytes, once it ends or once
// that much of it has come, and on its last field once it ends.
struct ScannerModel {
    std::string stream;

    bool tripped() const
    {
        const std::size_t head = std::size_t(remote::kReceiveBufferSize);
        std::size_t start = 0;
        while (start <= stream.size()) {
            const std::size_t end = stream.find(remote::kTerminator, start);
            const std::size_t length = (end == std::string::npos ? stream.size() : end) - start;
            const bool judged = end != std::string::npos || length >= head;
            const QByteArray line = QByteArray::fromStdString(stream.substr(start, std::min(length, head)));
            if (judged && remote::isCrossProtocolRequest(commatext::split(line)))
                return true;
            if (end != std::string::npos && remote::isHttpVersion(lastPlainField(stream.substr(start, length))))
                return true;
            if (end == std::string::npos)
                return false;
            start = end + 1;
        }
        return false;
    }
};

void checkFields(const QByteArray &request)
{
    const QList<QByteArray> fields = commatext::split(request);
    require(fields.size() <= request.size() + 1);
    qsizetype total = 0;
    for (const QByteArray &field : fields)
        total += field.size();
    require(total <= request.size());
    remote::isCrossProtocolRequest(fields);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    remote::ReceiveBuffer buffer;
    remote::CrossProtocolScanner scanner;
    BufferModel bufferModel;
    ScannerModel scannerModel;

    while (input.remaining_bytes() > 0) {
        const std::string arrival = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, kLongestArrival));
        const bool tripped = scanner.feed(QByteArrayView(arrival.data(), qsizetype(arrival.size())));
        scannerModel.stream += arrival;
        require(tripped == scannerModel.tripped());

        buffer.append(QByteArrayView(arrival.data(), qsizetype(arrival.size())));
        bufferModel.append(arrival);
        require(buffer.heldLength() <= remote::kReceiveBufferSize);
        require(buffer.held() == QByteArrayView(bufferModel.held.data(), qsizetype(bufferModel.held.size())));

        const int requestsToTake = input.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i < requestsToTake; ++i) {
            const std::optional<QByteArray> request = buffer.takeRequest();
            const std::size_t end = bufferModel.held.find(remote::kTerminator);
            require(request.has_value() == (end != std::string::npos));
            if (!request)
                break;
            require(request->toStdString() == bufferModel.held.substr(0, end));
            bufferModel.held.erase(0, end + 1);
            checkFields(*request);
        }
    }
    return 0;
}
