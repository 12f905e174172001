/*
 * Turns a click on either panel's marker into a yes-or-no question, and a Yes into a call on the
 * server. Whether the server allows clients at the moment of the click decides the wording, and
 * that choice travels with the question to its answer. open() returns at once; the finished signal
 * brings the answer later through the event loop.
 */
#include "app/RemoteTakeBack.h"

#include "app/AppTexts.h"
#include "common/MainServices.h"
#include "common/StatusColors.h"
#include "remote/RemoteServer.h"
#include "scan/ui/Unit_FormControlScan.h"
#include "skin/SkinWidgets.h"
#include "wavelength/ui/Unit_FormControlSet.h"

#include <QMessageBox>

RemoteTakeBack::RemoteTakeBack(RemoteServer &server, TForm_ControlSet &setPanel, TForm_ControlScan &scanPanel,
                               QWidget &window, MainServices &services)
    : m_server(server), m_window(window), m_services(services)
{
    connect(&setPanel, &TForm_ControlSet::remoteMarkerClicked, this, &RemoteTakeBack::Action_RemoteControl_TakeBack);
    connect(&scanPanel, &TForm_ControlScan::remoteMarkerClicked, this, &RemoteTakeBack::Action_RemoteControl_TakeBack);
}

void RemoteTakeBack::Action_RemoteControl_TakeBack()
{
    // A click while the question is open adds no second one. The QPointer turns null once the
    // closed box is deleted, so it never dangles.
    if (m_question && m_question->isVisible())
        return;
    const bool takeBack = m_server.clientsAllowed();
    m_question = new QMessageBox(QMessageBox::Question, QString::fromLatin1(apptext::kCaption),
                                 QString::fromLatin1(takeBack ? apptext::kTakeBackQuestion : apptext::kAllowQuestion),
                                 QMessageBox::Yes | QMessageBox::No, &m_window);
    m_question->setObjectName(QStringLiteral("RemoteTakeBackQuestion"));
    skin::dressDialog(m_question);
    // A stray Enter then changes nothing.
    m_question->setDefaultButton(QMessageBox::No);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_question, &QMessageBox::finished, this, [this, takeBack](int button) { answered(takeBack, button); });
    m_question->open();
}

// The answer holds for what was asked, even if the client left while the question was open.
void RemoteTakeBack::answered(bool takeBack, int button)
{
    // Escape counts as No here and leaves the server as it was.
    if (button != QMessageBox::Yes)
        return;
    if (takeBack)
        m_server.takeBack();
    else
        m_server.allowClients();
    m_services.ShowStatusMessage(takeBack ? apptext::kTakenBack : apptext::kAllowedAgain, statuscolor::kProgress);
}
