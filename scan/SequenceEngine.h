#pragma once

#include "common/RemoteListTarget.h"
#include "common/RemoteTargets.h"
#include "scan/Sequence.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class MainServices;

// What moves through bands: a scan's CWLs from START towards END, or a list's entries in a
// timed run. Both run here, widget-free, on the GUI thread: each step is one move through the
// move frame (common/PanelFlow), then a hold by the sequence's rule, one single-shot timer per
// hold; a stop ends it with one deadline; its end is reported once, with its face's words. The
// scan flow and the list share the one instance, which the remote server asks for progress,
// stops and ends without telling the two apart.
class SequenceEngine final : public QObject, public RemoteSequenceTarget {
    Q_OBJECT
public:
    explicit SequenceEngine(MainServices &services, QObject *parent = nullptr);
    ~SequenceEngine() override;

    // Starts a sequence whose face already holds the instrument; the first move follows as soon
    // as events run again. The instrument is given back when its end is reported.
    void start(sequence::Sequence sequence);

    // Started and its end not yet reported.
    bool isRunning() const { return m_phase != Phase::Idle; }
    bool isRunning(SequenceProgress::Kind kind) const { return isRunning() && m_sequence.kind == kind; }
    // A step's move has gone to the instrument and it has not been confirmed and settled yet.
    bool isMoving() const { return m_phase == Phase::Moving; }
    bool stopRequested() const { return isRunning() && m_stopRequested; }
    // The end the sequence came to and that is not reported yet; a stop asked for wins over a
    // finish. None while it still moves on.
    std::optional<sequence::End> pendingEnd() const;
    // The end the sequence came to by itself, a stop asked for since left aside; none while it
    // still moves on.
    std::optional<sequence::End> finishedAs() const;
    // The step (from 0) being moved to or held.
    int stepIndex() const { return m_index; }
    const sequence::Step &step(int index) const { return m_sequence.steps.at(index); }

    // No further move; told once the sequence ended (true) or after the deadline (false). A stop
    // during a move waits for its confirmation.
    void stop(std::function<void(bool ended)> told);
    // Ends the current hold and tells the move to the next step once the instrument confirmed
    // it; asked before the first step was reached, it is told the first; asked during a later
    // move, it moves on once that move was confirmed. Past the last step the sequence ends as
    // succeeded, and the step is told so.
    void stepOn(ListStepTold told);
    // Reports the pending end: the reply to the end sink, the record, the message bar, then the
    // instrument given back and whoever waits told.
    void reportEnd();
    // Drops a running sequence without a word, for a face that goes away with the program.
    void abandon();
    // The instrument is gone: a sequence waiting to move or holding a band fails and is reported
    // now, naming the step it would have moved to; one whose move is under way fails with that
    // move. The next instrument found must not get its moves.
    void instrumentLost();

    std::optional<SequenceProgress::Kind> Running() const override;
    SequenceProgress Progress() const override;
    void Action_RemoteControl_Stop(RemoteTold told) override;
    void TellEndsTo(RemoteEndSink sink) override { m_endSink = std::move(sink); }

signals:
    // A step's move (index from 0) is about to go to the instrument.
    void stepBegun(int index);
    // The instrument confirmed the move to this step and it settled.
    void stepReached(int index, const ListPosition &position);
    // The sequence came to its end; it is reported now or at its face's next look.
    void cameToEnd();
    // The end of a sequence of this kind was reported, with the code and text the message bar
    // shows of it, and the instrument given back.
    void ended(SequenceProgress::Kind kind, sequence::End end, const CodedFailure &told);

private:
    enum class Phase { Idle, Starting, Moving, Holding, Finished };

    void onHoldOver();
    void makeStep(int index);
    void finishStep(quint64 serial, const MoveResult &result);
    void hold(const MoveResult &result);
    void advance();
    void finish(sequence::End end);
    void tellStepWaiters(sequence::End end, const CodedFailure &failure);
    void tellStopWaiters(bool ended);
    qint64 currentHoldLeftMs() const;
    qint64 holdMsOf(int index) const;

    MainServices &m_services;
    sequence::Sequence m_sequence;
    Phase m_phase = Phase::Idle;
    int m_index = 0;
    bool m_stopRequested = false;
    std::optional<sequence::End> m_finished;
    bool m_endBeingTold = false;
    // Tells a sequence's move apart from the sequences after it.
    quint64 m_serial = 0;
    // Microseconds of the steady clock: when the current step began, and when its hold ends
    // (none while it lasts until a step is asked for).
    std::int64_t m_stepBeganUs = 0;
    std::optional<std::int64_t> m_holdEndsUs;
    QTimer m_holdTimer;
    QTimer m_stopDeadline;
    // A step told by the move under way, and one asked during it that moves on after it.
    ListStepTold m_stepWaiting;
    ListStepTold m_stepAsked;
    QList<std::function<void(bool)>> m_stopWaiters;
    RemoteEndSink m_endSink;
};
