#include "integrations/tango/FilterLink.h"
#include "tests/integrations/tango/LoopbackPeer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

using namespace zotango;
using zotango::testing::LoopbackPeer;
using namespace std::chrono_literals;

namespace {

// The program's side of the remote-control port, answering each request by its text (or, failing
// that, by its first word) from a table, and keeping every request it heard.
class FakeProgram {
public:
    // The peer calls serve for a connection it accepts, and its port reaches the link through
    // settings().
    explicit FakeProgram(std::map<std::string, std::string> answers)
        : m_answers(std::move(answers)), m_peer([this](int connection) { serve(connection); })
    {
    }

    LinkSettings settings() const
    {
        LinkSettings settings;
        settings.port = m_peer.port();
        return settings;
    }

    // Returns a copy made under the lock, since requests may still be arriving. With no words
    // given it returns everything; otherwise it compares the command word, so "LADC" picks
    // "LADC,500.0,10.0,0.3".
    std::vector<std::string> heard(const std::vector<std::string> &words = {}) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> chosen;
        for (const std::string &request : m_heard)
            if (words.empty() || std::find(words.begin(), words.end(), std::string(commandWord(request))) != words.end())
                chosen.push_back(request);
        return chosen;
    }

private:
    void serve(int connection)
    {
        while (const auto request = LoopbackPeer::readRequest(connection)) {
            {
                // The request is recorded before it is answered, so a client that has its answer
                // can rely on finding the request in heard(). The lock is dropped before the
                // write, so a slow connection does not block readers.
                std::lock_guard lock(m_mutex);
                m_heard.push_back(*request);
            }
            // The full text goes first so that one command can answer differently by its
            // arguments, as the LADC bands do below.
            auto answer = m_answers.find(*request);
            if (answer == m_answers.end())
                answer = m_answers.find(std::string(commandWord(*request)));
            LoopbackPeer::write(connection, (answer == m_answers.end() ? "UNKNOWN COMMAND" : answer->second) + "\r");
        }
    }

    const std::map<std::string, std::string> m_answers;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_heard;
    // Declared last so that the table, the mutex and the list exist before a connection can be
    // served, and are destroyed only after the peer.
    LoopbackPeer m_peer;
};

std::map<std::string, std::string> readyProgram()
{
    return {
        {"*IDN?", "Zevurer-Oviv,F410,VD2401150007,1.0"},
        {"GETS", "GETS READY"},
        {"GETG", "GETG OK,1.0,10.0:400.0:700.0"},
        {"GETL", "GETL OK,500.0,10.0,495.00,505.00,4000,4100,4200"},
        {"GETB", "GETB OK,500.0,10.0,495.00,505.00,4000,4100,4200"},
    };
}

bool connected(const FilterLink &link)
{
    return testsupport::waitUntil([&] { return link.snapshot().link == LinkStatus::Connected; }, 30000);
}

}

// A list goes out as one pending request: its bands follow the clearing until the first the
// program refuses, the list is cleared again, and the refusal is the outcome.
TEST(FilterLink, ASeriesStopsAtTheFirstRefusalClearsTheListAndTellsTheRefusal)
{
    auto answers = readyProgram();
    // The third band has a good answer of its own, so only the link's stopping can keep it out of
    // the record.
    answers.insert({{"LCLR", "LCLR OK"},
                    {"LADC,500.0,10.0,0.3", "LADC OK,1"},
                    {"LADC,512.3,20.0,1.0", "LADC FAIL"},
                    {"LADC,520.0,30.0,0.3", "LADC OK,2"},
                    {"ECODE", "ERRSE07"},
                    {"ETEXT", "The decimal place of [CWL] must be an even integer."}});
    FakeProgram program(answers);
    {
        FilterLink link(program.settings());
        ASSERT_TRUE(connected(link));
        const std::vector<std::string> bands = {"LADC,500.0,10.0,0.3", "LADC,512.3,20.0,1.0", "LADC,520.0,30.0,0.3"};
        // The second argument is the request sent after a refusal. Here LCLR and the first band
        // succeed, the second band fails, and LCLR goes out again.
        FilterLink::Submission submission = link.submitSeries({"LCLR", bands[0], bands[1], bands[2]}, "LCLR");
        ASSERT_TRUE(submission.outcome);
        EXPECT_TRUE(link.snapshot().pending);
        // Refused at once with no outcome to wait for; SETC is also among the words checked below,
        // to show it was never sent.
        EXPECT_FALSE(link.submit("SETC,550.0,10.0").outcome) << "a command between the list's requests";
        ASSERT_EQ(submission.outcome->wait_for(30s), std::future_status::ready);
        const CommandOutcome outcome = submission.outcome->get();
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.code, "ERRSE07");
        EXPECT_EQ(outcome.text, "The decimal place of [CWL] must be an even integer.");
        EXPECT_FALSE(link.snapshot().pending);
        EXPECT_EQ(program.heard({"LCLR", "LADC", "SETC"}),
                  (std::vector<std::string>{"LCLR", bands[0], bands[1], "LCLR"}));
    }
}

// The idle read-back goes out while the program is ready; a device error it meets is the fault
// the device shows, and the program's own condition word for a newer state is kept for Status.
TEST(FilterLink, TheIdleCheckReadsTheBandBackAndHoldsTheDeviceErrorItMeets)
{
    auto answers = readyProgram();
    // Assignment replaces the good GETB answer already in the table, where insert would leave it
    // as it was.
    answers["GETB"] = "GETB FAIL";
    answers["ECODE"] = "ERRDV02";
    answers["ETEXT"] = "Communication error. Connection lost.";
    FakeProgram program(answers);
    LinkSettings settings = program.settings();
    // Short, so that the idle check comes round soon after connecting.
    settings.idleCheck = 100ms;
    {
        FilterLink link(settings);
        ASSERT_TRUE(connected(link));
        ASSERT_TRUE(testsupport::waitUntil([&] { return link.snapshot().deviceFault.has_value(); }, 30000));
        const FilterSnapshot snapshot = link.snapshot();
        EXPECT_EQ(snapshot.deviceFault->code, "ERRDV02");
        // The message joins the ECODE and ETEXT answers with " : ".
        EXPECT_EQ(snapshot.lastMessage, "ERRDV02 : Communication error. Connection lost.");
        EXPECT_FALSE(snapshot.idleCheck);
    }
    EXPECT_FALSE(program.heard({"GETB"}).empty());
}

TEST(FilterLink, AConditionWordOfANewerProgramIsKeptForStatus)
{
    auto answers = readyProgram();
    // A word the link has no condition for becomes Other, and the word itself is kept; the
    // instrument still counts as seen.
    answers["GETS"] = "GETS WAITING";
    FakeProgram program(answers);
    // Declared after the program, so it is destroyed first and never outlives the peer it talks
    // to.
    FilterLink link(program.settings());
    ASSERT_TRUE(connected(link));
    const FilterSnapshot snapshot = link.snapshot();
    EXPECT_EQ(snapshot.program, ProgramCondition::Other);
    EXPECT_EQ(snapshot.programWord, "WAITING");
    EXPECT_TRUE(snapshot.instrumentSeen);
}
