#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class MainServices;
class QWidget;
class RemoteServer;
class TForm_ControlScan;
class TForm_ControlSet;

// The operator's way to take the instrument back from a remote client (a hung script, a laptop
// gone to sleep) and to hand it out again: a click on the marker of either panel, confirmed in
// a question in the program's look, the answer then told in the message bar. The question does
// not wait in a loop of its own: a remote request may be waiting on the instrument below it,
// and must go on meanwhile.
class RemoteTakeBack : public QObject {
    Q_OBJECT
public:
    RemoteTakeBack(RemoteServer &server, TForm_ControlSet &setPanel, TForm_ControlScan &scanPanel, QWidget &window,
                   MainServices &services);

    // Asks whether to take the instrument back or, once taken, to allow remote control again.
    void Action_RemoteControl_TakeBack();

    // The open question, if any.
    QMessageBox *question() const { return m_question.data(); }

private:
    void answered(bool takeBack, int button);

    RemoteServer &m_server;
    QWidget &m_window;
    MainServices &m_services;
    QPointer<QMessageBox> m_question;
};
