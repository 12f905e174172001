/*
 * Covers the recognition of browser traffic that reaches the port of the line protocol, at two
 * levels. isCrossProtocolRequest judges a single request already split into fields, while
 * CrossProtocolScanner reads the raw bytes as they arrive and carries an unfinished line from one
 * feed() to the next. The scanner also looks at how a line ends, and once tripped it stays so
 * until reset(). Ordinary requests must pass at both levels, even very long or malformed ones.
 */
#include "common/CommaText.h"
#include "remote/CrossProtocolGuard.h"

#include <gtest/gtest.h>

namespace {

struct GuardCase {
    const char *request;
    bool crossProtocol;
};

class CrossProtocolGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(CrossProtocolGuard, RecognisesBrowserRequestsOnly)
{
    const GuardCase &c = GetParam();
    EXPECT_EQ(remote::isCrossProtocolRequest(commatext::split(QByteArrayView(c.request))), c.crossProtocol)
        << c.request;
}

// A method counts only in capitals and only with something behind it, where a comma serves as well
// as a space: GET,x is caught but GET alone is not. Host is matched in either case and after a
// leading line feed, but only when the colon follows directly, so Hostname: x passes.
INSTANTIATE_TEST_SUITE_P(
    Requests, CrossProtocolGuard,
    ::testing::Values(GuardCase{"POST / HTTP/1.1", true}, GuardCase{"GET /index.html HTTP/1.0", true},
                      GuardCase{"PUT /x HTTP/1.1", true}, GuardCase{"HEAD / HTTP/1.1", true},
                      GuardCase{"OPTIONS * HTTP/1.1", true}, GuardCase{"DELETE / HTTP/1.1", true},
                      GuardCase{"CONNECT host:443 HTTP/1.1", true}, GuardCase{"PATCH / HTTP/1.1", true},
                      GuardCase{"TRACE / HTTP/1.1", true}, GuardCase{"GET,x", true},
                      GuardCase{"\nHost: 127.0.0.1:5050", true}, GuardCase{"Host:127.0.0.1", true},
                      GuardCase{"host: example", true},
                      // A lone word is an unknown command like any other and is answered.
                      GuardCase{"GET", false}, GuardCase{"POST", false},
                      GuardCase{"get / http/1.1", false}, GuardCase{"Hostname: x", false},
                      GuardCase{"VER", false}, GuardCase{"SETC,500.0,10.0", false},
                      GuardCase{"SCAN,500,510,10,1,0.5", false}, GuardCase{"", false}, GuardCase{" \n", false}));

}

namespace {

using remote::CrossProtocolScanner;

const QByteArray kBrowserPost = "POST /form HTTP/1.1\r\nHost: 127.0.0.1:5050\r\nContent-Length: 4800\r\n\r\n";

TEST(CrossProtocolScanner, SeesTheRequestLineEvenWhenThePaddingBehindItOverflowsTheBuffer)
{
    CrossProtocolScanner scanner;
    // The padding is 16 bytes repeated 300 times, 4800 in all, and arrives together with the
    // headers. A check of just the newest bytes would see nothing but valid SETC requests.
    EXPECT_TRUE(scanner.feed(kBrowserPost + QByteArray("SETC,500.0,10.0\r").repeated(300)));
}

// Each arrival with the verdict expected once it is fed. The method is judged as soon as the
// line ends; the version only then too, whatever came before it.
TEST(CrossProtocolScanner, JudgesALineCutAcrossArrivals)
{
    struct Arrival {
        QByteArray bytes;
        bool tripped;
    };
    // In the first stream POST is cut after PO and trips when its line ends; the harmless VER
    // behind it still reports true because the verdict stays. In the second, HTTP/1.1 is followed
    // by more text and so does not end its line, while the next line does end in a version that
    // was cut after the slash.
    const QList<QList<Arrival>> streams = {
        {{"VER\rPO", false}, {"ST /x HTT", false}, {"P/1.1\r", true}, {"VER\r", true}},
        {{"SETC /x HTTP/1.", false}, {"1 and more", false}, {"\r", false}, {"SETC /x HTTP/", false}, {"1.0\r", true}},
    };
    for (const QList<Arrival> &stream : streams) {
        // Each stream gets its own scanner, as a verdict left over from the previous one would
        // spoil it.
        CrossProtocolScanner scanner;
        for (const Arrival &arrival : stream)
            EXPECT_EQ(scanner.feed(arrival.bytes), arrival.tripped) << arrival.bytes.toStdString();
    }
}

TEST(CrossProtocolScanner, JudgesALineWithoutEndOnceItFillsTheBuffer)
{
    CrossProtocolScanner scanner;
    // No carriage return has come yet, so there is no verdict although the method is already
    // there.
    EXPECT_FALSE(scanner.feed("GET / HTTP/1.1 "));
    // The line has grown past 2000 bytes without an end, and waiting longer would let a sender
    // avoid the verdict by never ending it.
    EXPECT_TRUE(scanner.feed(QByteArray(2000, 'a')));
}

TEST(CrossProtocolScanner, LetsEveryProtocolRequestPass)
{
    CrossProtocolScanner scanner;
    // The lone GET, the lower-case ver and the empty requests belong here too: they are odd but
    // not signs of a browser.
    const QByteArray session = "VER\r\nSTATE\r\nSETC,500.0,10.0\rSETR 500.0 520.0\rSCAN,500,510,10,1,0.5\rSTOP\r"
                               "ECODE\rETEXT\rECLEAR\rRESET\r\r\n\rGET\rver\r";
    EXPECT_FALSE(scanner.feed(session));
    EXPECT_FALSE(scanner.feed(QByteArray(100000, 'x') + "\r"));
    // The version must be a field of its own at the end of the line, with both numbers. HTTP/1.1
    // in the middle, HTTP/1.0x, HTTP/2 and the quoted form all pass.
    EXPECT_FALSE(scanner.feed("SETC,HTTP/1.1,10\rSETR HTTP/1.0x 5\rSCAN,1,2,3,4,HTTP/2\r\"HTTP/1.1\"\r"));
}

// The request line of a method the guard does not list still ends in the HTTP version, and the
// line is judged on its end however long it grew.
TEST(CrossProtocolScanner, ClosesOnALineEndingInAnHttpVersion)
{
    // Blanks and tabs after the version are ignored, and a comma before it works like a space. The
    // last two lines are thousands of bytes long, so their ends have to be followed after their
    // beginnings no longer fit.
    const QByteArray lines[] = {
        "SETC /x HTTP/1.1\r",
        "PROPFIND /dav HTTP/1.1\r",
        "VER HTTP/1.0 \t\r",
        "SETC,500.0,HTTP/1.0\r",
        "HTTP/1.1\r",
        QByteArray(3000, ' ') + "GET / HTTP/1.1\r",
        QByteArray(5000, 'x') + " HTTP/1.1\r",
    };
    for (const QByteArray &line : lines) {
        CrossProtocolScanner scanner;
        // Only the last 40 bytes are printed, which keeps the message readable for the long lines
        // and still shows the part that decides.
        EXPECT_TRUE(scanner.feed(line)) << line.right(40).toStdString();
    }
}

TEST(CrossProtocolScanner, ResetStartsAFreshConnection)
{
    CrossProtocolScanner scanner;
    // The scanner has to be tripped first, otherwise the check after reset() would prove nothing.
    ASSERT_TRUE(scanner.feed("Host: x\r"));
    scanner.reset();
    EXPECT_FALSE(scanner.feed("VER\r"));
}

}
