/*
 * Pins down how received bytes become requests: append() adds an arrival, takeRequest() cuts off
 * the oldest request up to its carriage return, and what follows waits for the next call. The
 * buffer has a fixed capacity and gives up its oldest bytes when more arrive, so an overlong line
 * survives only as its tail. An empty optional means that no request is complete yet, which
 * differs from a request that is empty.
 */
#include "remote/ReceiveBuffer.h"

#include <QList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using remote::ReceiveBuffer;

// Makes a pattern that repeats every 26 bytes, so byte 27 is b again. A window that is off by a
// few bytes then fails the comparison, which a run of equal bytes would hide.
QByteArray filled(qsizetype length, char first = 'a')
{
    QByteArray bytes(length, '\0');
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char(first + i % 26);
    return bytes;
}

TEST(ReceiveBuffer, CutsOneRequestAtATimeAndKeepsTheRest)
{
    ReceiveBuffer buffer;
    buffer.append("VER\r\nSTATE\r\n");

    EXPECT_EQ(buffer.takeRequest(), QByteArray("VER"));
    // Only the carriage return ends a request. The line feed of a CR LF pair stays behind and
    // leads the next request, so callers receive "\nSTATE" and have to cope with it.
    EXPECT_EQ(buffer.held(), QByteArrayView("\nSTATE\r\n"));
    EXPECT_EQ(buffer.takeRequest(), QByteArray("\nSTATE"));
    EXPECT_EQ(buffer.takeRequest(), std::nullopt);
    EXPECT_EQ(buffer.held(), QByteArrayView("\n"));
}

TEST(ReceiveBuffer, BareCarriageReturnIsAnEmptyRequest)
{
    ReceiveBuffer buffer;
    buffer.append("\r");

    // This compares with a filled optional holding no bytes; nullopt would not be equal to it.
    EXPECT_EQ(buffer.takeRequest(), QByteArray());
    EXPECT_EQ(buffer.heldLength(), 0);
}

TEST(ReceiveBuffer, RequestSplitIntoSingleBytesCompletesOnTheCarriageReturn)
{
    ReceiveBuffer buffer;
    for (char byte : QByteArray("SETC,500.0,10.0")) {
        // The view points at the loop variable, which changes with the next byte, so append() has
        // to copy what it is given.
        buffer.append(QByteArrayView(&byte, 1));
        ASSERT_EQ(buffer.takeRequest(), std::nullopt);
    }
    buffer.append("\r");
    EXPECT_EQ(buffer.takeRequest(), QByteArray("SETC,500.0,10.0"));
}

struct OverflowCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    QList<qsizetype> arrivals; // lengths of consecutive arrivals of one long stream
};

class ReceiveBufferOverflow : public ::testing::TestWithParam<OverflowCase> {};

// However the stream is cut into arrivals, the buffer keeps exactly its newest bytes.
TEST_P(ReceiveBufferOverflow, KeepsTheNewestBytes)
{
    ReceiveBuffer buffer;
    // Must be at least as long as the arrivals of any case together, since sliced() may not reach
    // past the end; the largest sum is 3000.
    const QByteArray stream = filled(5000);
    qsizetype sent = 0;
    for (qsizetype length : GetParam().arrivals) {
        buffer.append(QByteArrayView(stream).sliced(sent, length));
        sent += length;
    }

    // For arrivals of 10 and 1020 bytes and a capacity of 1024, 1030 were sent, 1024 are kept and
    // the first 6 are gone.
    const qsizetype kept = std::min<qsizetype>(sent, ReceiveBuffer::kCapacity);
    EXPECT_EQ(buffer.heldLength(), kept);
    EXPECT_EQ(buffer.held(), QByteArrayView(stream).sliced(sent - kept, kept));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, ReceiveBufferOverflow,
                         ::testing::Values(OverflowCase{"ExactlyFull", {1024}}, OverflowCase{"OneOver", {1024, 1}},
                                           OverflowCase{"SmallThenLarge", {10, 1020}},
                                           OverflowCase{"OneLargeArrival", {3000}},
                                           OverflowCase{"LargeThenSmall", {2049, 5}},
                                           OverflowCase{"ManySmall", {700, 700, 700, 700}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReceiveBuffer, LongLineEndsAsItsNewestBytes)
{
    ReceiveBuffer buffer;
    buffer.append(QByteArray(100000, ' '));
    buffer.append("VER\r");

    const std::optional<QByteArray> request = buffer.takeRequest();
    ASSERT_TRUE(request);
    // The carriage return takes one place in the full buffer and is not part of the request, hence
    // one byte less than the capacity.
    EXPECT_EQ(request->size(), ReceiveBuffer::kCapacity - 1);
    EXPECT_TRUE(request->endsWith(" VER"));
    EXPECT_EQ(buffer.heldLength(), 0);
}

TEST(ReceiveBuffer, ClearForgetsEverything)
{
    ReceiveBuffer buffer;
    buffer.append("VER\rSTA");
    // Both the finished VER and the started STA must go, or a later request would begin with
    // leftovers.
    buffer.clear();

    EXPECT_EQ(buffer.heldLength(), 0);
    EXPECT_EQ(buffer.takeRequest(), std::nullopt);
}

}
