#pragma once

#include "common/BandListEntry.h"
#include "common/CodedFailure.h"
#include "common/RemoteListTarget.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <optional>

class BandListRun;

namespace bandlistrows {

// A failure as the list window shows it: a notice by its text alone, a coded failure with its code.
QString shownText(const CodedFailure &failure);

}

// The rows of the operator's list window, without widgets: each row's three texts as typed or
// read from a file, what the rules made of it when it was last checked, and which row the
// instrument is at. A row checked carries the entry the rules made of it, and that value, never
// its text again, is what goes into the list. The rows follow the list: a change of the list
// they did not make (a remote client's) replaces them, and a row is marked as the instrument's
// only while it stands for the entry the instrument moved to.
class BandListRows : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnCwl, ColumnFwhm, ColumnDwell, ColumnCheck, ColumnCount };
    enum class Verdict { Unchecked, Passed, Refused };
    // The instrument's row: a move to it is under way, or the instrument confirmed it.
    enum class Mark { None, Moving, Reached };

    struct Texts {
        QString cwl;
        QString fwhm;
        QString dwell;
    };
    struct Refusal {
        int row = 0;
        CodedFailure failure;
    };

    explicit BandListRows(BandListRun &run, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The band columns' texts, and the check column's "OK", refusal or nothing.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edited row is checked anew, and no longer names the band the instrument is at.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    Texts texts(int row) const { return m_rows.at(row).texts; }
    Verdict verdict(int row) const { return m_rows.at(row).verdict; }
    int markedRow() const { return m_markedRow; }
    Mark mark() const { return m_mark; }
    // The rows are the list's entries: nothing to load before a step or a run.
    bool inList() const { return m_inList; }
    // Rows changed by hand that are neither in the list nor written to a file.
    bool hasTypedRows() const { return m_typed; }
    // A remote client's change of the list replaced rows changed by hand, and they were not
    // changed since.
    bool typedRowsLostToClient() const { return m_typedLost; }

    // Rows read from a file, not yet checked.
    void replaceRows(const QList<Texts> &rows);
    // A row for a band to type, with a dwell of 0; its number.
    int appendRow();
    void removeRowAt(int row);
    // The rows as they are, written to a file: none of them is typed only here any longer.
    void noteWritten() { m_typed = false; }

    // Checks every row once against the rules and the table as it is now; the first refused
    // row, if any.
    std::optional<Refusal> checkAll();
    // Puts the checked entries into the list, as the operator's; every row must have passed.
    ListEditOutcome loadIntoList();
    // A step or a run refused for this entry (from 1): its row shows the refusal when the
    // rules refuse that entry against the table now, not for other reasons (a failed move, an
    // add left out that another entry took the number of).
    void noteRefusedEntry(int index, const CodedFailure &failure);
    void clearMark();

signals:
    // A remote client changed the list, and the rows now show it.
    void rowsReplacedByClient();
    // The instrument's row changed (-1 when none).
    void markChanged(int row);

private:
    struct Row {
        Texts texts;
        Verdict verdict = Verdict::Unchecked;
        CodedFailure failure;
        // The entry the row stands for: the list's, or what the rules made of its texts.
        std::optional<BandListEntry> entry;
    };

    void showList();
    void listChanged();
    bool rowsAreTheList() const;
    bool rowStandsFor(int row, int index) const;
    void markEntry(int index, Mark mark);
    void setMark(int row, Mark mark);
    void setVerdict(int row, Verdict verdict, const CodedFailure &failure, std::optional<BandListEntry> entry);
    void rowChanged(int row);
    void rowsEdited();

    BandListRun &m_run;
    QList<Row> m_rows;
    int m_markedRow = -1;
    Mark m_mark = Mark::None;
    bool m_inList = true;
    bool m_typed = false;
    bool m_typedLost = false;
};
