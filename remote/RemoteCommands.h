#pragma once

#include "common/RemoteListTarget.h"
#include "common/RemoteTargets.h"
#include "remote/RemoteReplyStore.h"

#include <QByteArray>
#include <QList>

#include <functional>

// Runs once when a request is over, with its reply stored.
using RemoteDone = std::function<void()>;

namespace remote {

// Executes one request, already split into fields, by the protocol's command table: it fills a
// flow's inputs, runs the flow's remote action and stores the reply the action tells. A request
// that waits for the instrument is over when its action says so; `done` runs then, exactly once,
// with the outcome stored.
class RemoteCommands {
public:
    // Without a list, the list words are unknown commands.
    RemoteCommands(RemoteMainWindow &mainWindow, RemoteReplyStore &replies, RemoteSetTarget &setFlow,
                   RemoteScanTarget &scanFlow, RemoteSequenceTarget &sequence, RemoteListTarget *list = nullptr);

    // Any exception on the way becomes the UNKNOWN ERROR reply.
    void execute(const QList<QByteArray> &fields, RemoteDone done);

private:
    void executeWord(const QByteArray &command, RemoteDone &done);
    void executeBand(const QList<QByteArray> &fields, RemoteDone &done);
    void executeScan(const QList<QByteArray> &fields, RemoteDone &done);
    bool isListWord(const QList<QByteArray> &fields) const;
    void executeList(const QList<QByteArray> &fields, RemoteDone &done);

    void reset(RemoteDone &done);
    void stop(RemoteDone &done);
    void storeKeepingError(const narrowtext::Text &replyText);
    void readBand(RemoteDone &done);
    void readConfirmedBand();
    void storeBand(const BandReading &band, const narrowtext::Text &replyText);
    void readGrid();
    void clearList();
    void addToList(const QList<QByteArray> &fields);
    void stepList(RemoteDone &done);
    void runList(RemoteDone &done);
    void setSettle(const QByteArray &milliseconds);
    // A scan runs, or a timed run of the list: both hold the instrument and refuse other moves.
    bool scanning() const;
    bool scanRunning() const;

    void store(const narrowtext::Text &reply, const narrowtext::Text &errorCode = {},
               const narrowtext::Text &errorText = {});
    void storeUnknownCommand();
    // Gives the request's end to an action that tells when it is over.
    void handOver(RemoteDone &done, const std::function<void(RemoteDone)> &action);
    // Runs a flow's action that may end without a reply, and answers failReply then.
    void runAnswered(const char *failReply, const std::function<void(RemoteTold)> &action, RemoteDone &done);
    // Why an action that made no reply made none, as seen once it is over.
    RemoteReply unansweredReply(const char *failReply) const;

    RemoteMainWindow &m_mainWindow;
    RemoteReplyStore &m_replies;
    RemoteSetTarget &m_setFlow;
    RemoteScanTarget &m_scanFlow;
    RemoteSequenceTarget &m_sequence;
    RemoteListTarget *m_list;
};

}
