#pragma once

#include "common/MoveRecordEntry.h"
#include "common/RemoteListTarget.h"
#include "scan/BandList.h"
#include "scan/Sequence.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class CalibrationTable;
class MainServices;
class SequenceEngine;

// The list of bands and the list's face on the sequence engine, on the GUI thread and without
// widgets: a step outside a run moves to the next entry with exactly one GO through the move
// frame (the GO's own reply proves the instrument is there, so no position query goes before it)
// and is told once the instrument confirmed and the move settled; a timed run is a sequence of
// the entries, each held for its dwell plus the settle time counted from the instrument's
// confirmation, an entry of dwell 0 until the next step is asked for. A run holds the instrument
// from its start to its end, as a scan does, so no other flow moves it meanwhile. The operator's
// list window and the remote words share one instance.
class BandListRun final : public QObject, public RemoteListTarget {
    Q_OBJECT
public:
    BandListRun(MainServices &services, const CalibrationTable &table, SequenceEngine &sequence,
                QObject *parent = nullptr);

    const BandList &list() const { return m_list; }
    const CalibrationTable &table() const { return m_table; }
    // A timed run of the list has started and not ended.
    bool isRunning() const;
    // The entry (from 1) being moved to or held by a run or a step, 0 when none.
    int activeEntry() const;
    // How far the running run has come; not running while none runs.
    SequenceProgress RunProgress() const;

    // Edits refused while a run runs or a step's move is under way.
    ListEditOutcome clear(MoveSource source) override;
    // An entry the rules refuse (its band or its dwell) is left out, and the list then neither
    // steps nor runs, naming that entry, until it is cleared or loaded anew.
    ListEditOutcome add(MoveSource source, InputMode mode, QStringView first, QStringView second,
                        QStringView dwellSeconds) override;
    // Entries the caller checked already, replacing the list.
    ListEditOutcome load(MoveSource source, const QList<BandListEntry> &entries);
    QList<BandListEntry> ListEntries() const override { return m_list.entries(); }
    std::optional<ListPosition> CurrentListEntry() const override { return m_current; }

    void step(MoveSource source, ListStepTold told) override;
    void run(MoveSource source, ListStepTold told) override;
    // Told once the run has ended (true) or after the stop deadline passed without an end (false).
    void stop(std::function<void(bool ended)> told);

    int SettleMs() const override;
    CheckResult<int> setSettle(QStringView milliseconds) override;

signals:
    void listChanged();
    // A move to this entry (from 1) is about to go to the instrument.
    void entryBegun(int index);
    // The instrument confirmed the move to this entry.
    void entryReached(int index);
    void runStateChanged(bool running);
    // The settle time was set, by the window or by a client.
    void settleChanged(int milliseconds);
    // How a run ended, with what the message bar shows of it, just before runStateChanged(false).
    void runEnded(sequence::End end, const CodedFailure &told);

private:
    std::optional<CodedFailure> refusalBeforeMove(MoveSource source) const;
    std::optional<CodedFailure> refusalOfEdit(MoveSource source) const;
    ListEditOutcome edited(int index);
    bool refusedForALeftOutEntry(const ListStepTold &told) const;
    void refuse(const ListStepTold &told, int index, const CodedFailure &failure) const;
    void showFailure(const CodedFailure &failure) const;

    void stepAlone(MoveSource source, ListStepTold told);
    void finishStep(int index, const MoveResult &result, const ListStepTold &told);
    void startRun(MoveSource source);
    void afterRunEnd(sequence::End end, const CodedFailure &told);

    MainServices &m_services;
    const CalibrationTable &m_table;
    SequenceEngine &m_sequence;
    BandList m_list;
    // The first add the rules refused since the list was last cleared or loaded. A script that
    // went on after it would move through a list it did not ask for.
    std::optional<BandList::Refusal> m_leftOut;
    // The entry (from 0) the next step outside a run moves to.
    int m_next = 0;
    std::optional<ListPosition> m_current;
    // A step outside a run is under way to this entry (from 0).
    std::optional<int> m_stepping;
};
