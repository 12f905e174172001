/*
 * Checks a pair of texts against the calibration table and keeps the last band that passed. Both
 * public checks share one private method and differ in the origin they pass and in whether the
 * caller gets the reply.
 */
#include "wavelength/SetParameterRules.h"

#include "wavelength/SetTexts.h"

namespace wavelength {

SetParameterRules::SetParameterRules(MainServices &services, const CalibrationTable &table)
    : m_services(services)
    , m_table(table)
{
}

bool SetParameterRules::CheckSetParameters(InputMode mode, QStringView firstText,
                                           QStringView secondText)
{
    // Whatever a failure puts in here is dropped; the operator learns of it from the message.
    RemoteOutcome noReply;
    return check(panelflow::Origin::Operator, mode, firstText, secondText, noReply);
}

bool SetParameterRules::CheckRemoteSetParameters(InputMode mode, QStringView firstText,
                                                 QStringView secondText, RemoteOutcome &reply)
{
    return check(panelflow::Origin::Remote, mode, firstText, secondText, reply);
}

bool SetParameterRules::check(panelflow::Origin origin, InputMode mode, QStringView firstText,
                              QStringView secondText, RemoteOutcome &reply)
{
    const SetBandCheck result = checkSetBand(mode, firstText, secondText, m_table);
    if (!result.passed) {
        // A refused band is recorded as it was read; no positions went out.
        reply = panelflow::reportFailure(m_services, MoveRecordEntry::asked(origin, MoveAction::Set, result.value),
                                         setFailReply(mode), result.failure);
        return false;
    }
    // Reached on a pass only, so a refused pair leaves the earlier band in force.
    m_targetBand = result.value;
    return true;
}

// The mode picks the reply: a refused SW and LW pair answers "SETR FAIL", a CWL and FWHM pair
// "SETC FAIL".
const char *setFailReply(InputMode mode)
{
    return mode == InputMode::SwLw ? kSetEdgesFailReply : kSetCwlFailReply;
}

const char *setOkReply(InputMode mode)
{
    return mode == InputMode::SwLw ? kSetEdgesOkReply : kSetCwlOkReply;
}

}
