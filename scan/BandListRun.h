#pragma once

#include "common/MoveRecordEntry.h"
#include "common/RemoteListTarget.h"
#include "scan/BandList.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class CalibrationTable;
class MainServices;

// The list of bands and what moves through it, on the GUI thread and without widgets: a step
// moves to the next entry with exactly one GO (the GO's own reply proves the instrument is there,
// so no position query goes before it) and is told once the instrument confirmed; a timed run
// holds each entry for its dwell plus a settle time counted from the instrument's confirmation,
// one single-shot timer per hold. A run holds the busy flag from its start to its end, as a scan
// does, so no other flow moves the instrument meanwhile; its end goes to the remote server as a
// reply of its own and is shown in the message bar. The operator's list window and the remote
// words share one instance.
class BandListRun final : public QObject, public RemoteListTarget {
    Q_OBJECT
public:
    BandListRun(MainServices &services, const CalibrationTable &table, QObject *parent = nullptr);
    ~BandListRun() override;

    const BandList &list() const { return m_list; }
    const CalibrationTable &table() const { return m_table; }
    bool isRunning() const;
    // The entry (from 1) being moved to or held by a run or a step, 0 when none.
    int activeEntry() const;

    // Edits refused while a run runs or a step's move is under way.
    ListEditOutcome clear(MoveSource source);
    // An entry the rules refuse (its band or its dwell) is left out, and the list then neither
    // steps nor runs, naming that entry, until it is cleared or loaded anew.
    ListEditOutcome add(MoveSource source, InputMode mode, QStringView first, QStringView second,
                        QStringView dwellSeconds);
    // Entries the caller checked already, replacing the list.
    ListEditOutcome load(MoveSource source, const QList<BandListEntry> &entries);

    void step(MoveSource source, ListStepTold told);
    void run(MoveSource source, ListStepTold told);
    void stop(std::function<void(bool ended)> told);
    // The instrument is gone: a run waiting to move or holding a band fails at once, naming the
    // entry it would have moved to; one whose move is under way fails with that move.
    void instrumentLost();

    CheckResult<int> setSettle(QStringView milliseconds);

    // The remote words' view.
    bool ListRunning() const override { return isRunning(); }
    ListProgress RunProgress() const override;
    ListEditOutcome ClearList() override;
    ListEditOutcome AddListEntry(InputMode mode, const narrowtext::Text &first, const narrowtext::Text &second,
                                 const narrowtext::Text &dwellSeconds) override;
    QList<BandListEntry> ListEntries() const override { return m_list.entries(); }
    std::optional<ListPosition> CurrentListEntry() const override { return m_current; }
    void StepList(ListStepTold told) override;
    void RunList(ListStepTold told) override;
    void TellRunEndsTo(RemoteEndSink sink) override { m_endSink = std::move(sink); }
    void StopList(std::function<void(bool ended)> told) override;
    int SettleMs() const override { return m_settleMs; }
    CheckResult<int> SetSettle(const narrowtext::Text &milliseconds) override;

signals:
    void listChanged();
    // A move to this entry (from 1) is about to go to the instrument.
    void entryBegun(int index);
    // The instrument confirmed the move to this entry.
    void entryReached(int index);
    void runStateChanged(bool running);

private:
    enum class Phase { Idle, Stepping, Starting, Moving, Holding };
    enum class RunEnd { Succeeded, Aborted, Failed };

    std::optional<CodedFailure> refusalBeforeMove(MoveSource source) const;
    std::optional<CodedFailure> refusalOfEdit(MoveSource source) const;
    ListEditOutcome edited(int index);
    bool refusedForALeftOutEntry(const ListStepTold &told) const;
    void refuse(const ListStepTold &told, int index, const CodedFailure &failure) const;
    void showFailure(const CodedFailure &failure) const;

    void stepAlone(MoveSource source, ListStepTold told);
    void finishStep(MoveSource source, int index, const MoveResult &result, const ListStepTold &told);
    void joinRun(ListStepTold told);

    void startRun(MoveSource source);
    void onHoldOver();
    void moveRunEntry(int index);
    void finishRunMove(quint64 runSerial, const MoveResult &result);
    void hold(std::optional<std::int64_t> confirmedAtUs);
    void advanceRun();
    void endRun(RunEnd end);
    void tellStepWaiters(RunEnd end, const CodedFailure &failure);
    void tellStopWaiters(bool ended);
    void storeEnd(const RemoteReply &reply) const;

    // Of a move the instrument confirmed, which always says where it reported being.
    ListPosition positionOf(int index, const MoveResult &result) const;
    MoveRecordEntry recordOf(MoveSource source, MoveAction action, int index, const MoveResult &result) const;
    qint64 holdMsOf(int index) const;

    MainServices &m_services;
    const CalibrationTable &m_table;
    BandList m_list;
    // The first add the rules refused since the list was last cleared or loaded. A script that
    // went on after it would move through a list it did not ask for.
    std::optional<BandList::Refusal> m_leftOut;
    int m_settleMs = 0;
    // The entry (from 0) the next step outside a run moves to.
    int m_next = 0;
    std::optional<ListPosition> m_current;

    Phase m_phase = Phase::Idle;
    int m_stepIndex = 0;
    MoveSource m_runSource = MoveSource::Operator;
    int m_runSettleMs = 0;
    int m_runIndex = 0;
    bool m_stopRequested = false;
    // Tells a run's move apart from the runs after it.
    quint64 m_runSerial = 0;
    // When the current hold ends on the wall clock; none while it lasts until a step is asked for.
    std::optional<std::int64_t> m_holdEndsAtUs;
    QTimer m_holdTimer;
    QTimer m_stopDeadline;
    // A step that asked to leave the band being moved to, and a step told by the move under way.
    ListStepTold m_stepAsked;
    ListStepTold m_stepWaiting;
    QList<std::function<void(bool)>> m_stopWaiters;
    RemoteEndSink m_endSink;
};
