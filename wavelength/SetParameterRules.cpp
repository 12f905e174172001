#include "SetParameterRules.h"

#include "MainServices.h"
#include "SetTexts.h"
#include "StatusColors.h"

namespace wavelength {

SetParameterRules::SetParameterRules(MainServices &services, const CalibrationTable &table)
    : m_services(services)
    , m_table(table)
{
}

bool SetParameterRules::CheckSetParameters(InputMode mode, QStringView firstText,
                                           QStringView secondText)
{
    const SetBandCheck &check = m_lastCheck = checkSetBand(mode, firstText, secondText, m_table);
    if (!check.passed) {
        showFailure(check);
        return false;
    }
    m_targetBand = check.band;
    return true;
}

bool SetParameterRules::CheckRemoteSetParameters(InputMode mode, QStringView firstText,
                                                 QStringView secondText)
{
    const SetBandCheck &check = m_lastCheck = checkSetBand(mode, firstText, secondText, m_table);
    if (!check.passed) {
        // The client asks for the reply after the request; it must be in place before the
        // message bar lets other events run.
        m_services.SetRemoteReply(setFailReply(mode), check.errorCode, check.errorText);
        showFailure(check);
        return false;
    }
    m_targetBand = check.band;
    return true;
}

void SetParameterRules::showFailure(const SetBandCheck &check)
{
    m_services.ShowStatusMessage(codedMessage(check.errorCode, check.errorText),
                                 statuscolor::kError);
}

const char *setFailReply(InputMode mode)
{
    return mode == InputMode::SwLw ? kSetEdgesFailReply : kSetCwlFailReply;
}

const char *setOkReply(InputMode mode)
{
    return mode == InputMode::SwLw ? kSetEdgesOkReply : kSetCwlOkReply;
}

}
