#pragma once

#include "common/RemoteTargets.h"

// The reply of the last command, set as a whole. Only its text goes to the client, and only once:
// after each answer the text is emptied while the code and the text stay for ECODE and ETEXT.
// A scan's or a run's end is stored here whenever it happens, and answers the next request that
// stores no reply of its own.
class RemoteReplyStore {
public:
    void SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                        const narrowtext::Text &errorText)
    {
        m_reply = RemoteReply{reply, errorCode, errorText};
    }
    void SetRemoteReply(const RemoteReply &reply) { m_reply = reply; }
    const RemoteReply &StoredRemoteReply() const { return m_reply; }
    void emptyReplyText() { m_reply.reply.clear(); }

private:
    RemoteReply m_reply;
};
