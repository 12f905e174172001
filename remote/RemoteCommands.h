#pragma once

#include "common/RemoteTargets.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace remote {

// Executes one request, already split into fields, by the protocol's command table: it fills a
// panel's inputs, runs the panel's remote action and leaves the outcome in the reply store.
class RemoteCommands {
public:
    RemoteCommands(RemoteMainWindow &mainWindow, RemoteSetTarget &setPanel, RemoteScanTarget &scanPanel);

    // Any exception on the way becomes the UNKNOWN ERROR reply.
    void execute(const QList<QByteArray> &fields);

private:
    void executeWord(const QByteArray &command);
    void executeBand(const QList<QByteArray> &fields);
    void executeScan(const QList<QByteArray> &fields);

    void reset();
    void stop();
    void storeKeepingError(const narrowtext::Text &replyText);
    void readBand();
    void readConfirmedBand();
    void storeBand(const BandReading &band, const narrowtext::Text &replyText);
    void readGrid();

    void selectTab(int index);
    void store(const narrowtext::Text &reply, const narrowtext::Text &errorCode = {},
               const narrowtext::Text &errorText = {});
    void storeUnknownCommand();
    // Runs a panel action that may end without storing a reply, and answers failReply then.
    void runAnswered(const char *failReply, const std::function<void()> &action);

    RemoteMainWindow &m_mainWindow;
    RemoteSetTarget &m_setPanel;
    RemoteScanTarget &m_scanPanel;
};

}
