/*
 * Keeps the operator's rows in step with the list held by the run. Edited texts become entries in
 * checkAll, loadIntoList hands those entries to the run, and the run's listChanged signal comes
 * back here to be told apart from a client's change. The optional entry in a row links the two
 * sides: editing drops it, and without it a row can be neither loaded nor marked. Three flags
 * follow from these paths: whether the rows are the list, whether they hold typed work, and
 * whether such work was replaced.
 */
#include "scan/BandListRows.h"

#include "common/DeviceMessages.h"
#include "common/NarrowText.h"
#include "scan/BandListConstants.h"
#include "scan/BandListCsv.h"
#include "scan/BandListRules.h"
#include "scan/BandListRun.h"

namespace bandlistrows {

QString shownText(const CodedFailure &failure)
{
    if (failure.code == devicetext::kNoErrorCode)
        return narrowtext::toDisplay(failure.text);
    return narrowtext::toDisplay(failure.message());
}

}

namespace {

const char *const kColumnTitles[BandListRows::ColumnCount] = {"CWL (nm)", "FWHM (nm)", "Dwell (s)", "Check"};

// The same band held as long: an entry given by its edges stands for the row showing its CWL
// and FWHM.
bool sameBand(const BandListEntry &a, const BandListEntry &b)
{
    // The numbers are compared exactly, so 512.46 and 512.5 are different bands here although both
    // show as "512.5".
    return a.band.cwl == b.band.cwl && a.band.fwhm == b.band.fwhm && a.dwellMs == b.dwellMs;
}

}

BandListRows::BandListRows(BandListRun &run, QObject *parent) : QAbstractTableModel(parent), m_run(run)
{
    // The run may have a list and a reached entry before this model exists. Both are taken over by
    // hand, as their signals have already gone by.
    showList();
    if (const std::optional<ListPosition> current = m_run.CurrentListEntry())
        markEntry(current->index, Mark::Reached);
    connect(&m_run, &BandListRun::listChanged, this, &BandListRows::listChanged);
    connect(&m_run, &BandListRun::entryBegun, this, [this](int index) { markEntry(index, Mark::Moving); });
    connect(&m_run, &BandListRun::entryReached, this, [this](int index) { markEntry(index, Mark::Reached); });
}

int BandListRows::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BandListRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BandListRows::data(const QModelIndex &index, int role) const
{
    // Editing gets the same text as display, so an editor opens on exactly what was typed.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case ColumnCwl:
        return row.texts.cwl;
    case ColumnFwhm:
        return row.texts.fwhm;
    case ColumnDwell:
        return row.texts.dwell;
    default:
        break;
    }
    // Just the check column gets this far, since the three text columns have returned above.
    switch (row.verdict) {
    case Verdict::Passed:
        return QStringLiteral("OK");
    case Verdict::Refused:
        return bandlistrows::shownText(row.failure);
    case Verdict::Unchecked:
        break;
    }
    return QString();
}

QVariant BandListRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(kColumnTitles[section]) : QVariant();
    return QString::number(section + 1);
}

Qt::ItemFlags BandListRows::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == ColumnCheck ? shown : shown | Qt::ItemIsEditable;
}

bool BandListRows::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() == ColumnCheck)
        return false;
    Texts &texts = m_rows[index.row()].texts;
    QString &text = index.column() == ColumnCwl ? texts.cwl : index.column() == ColumnFwhm ? texts.fwhm : texts.dwell;
    // Leaving an editor without a change must not cost the row its verdict, its entry or its mark.
    if (text == value.toString())
        return false;
    text = value.toString();
    rowsEdited();
    // Dropping the entry keeps the old band from being loaded under the new text; the row needs
    // another checkAll first.
    setVerdict(index.row(), Verdict::Unchecked, {}, std::nullopt);
    if (index.row() == m_markedRow)
        clearMark();
    return true;
}

// --- whole rows ----------------------------------------------------------------------------

void BandListRows::replaceRows(const QList<Texts> &rows)
{
    beginResetModel();
    m_rows.clear();
    for (const Texts &texts : rows)
        m_rows.append({texts, Verdict::Unchecked, {}, std::nullopt});
    // The mark is cleared by hand inside the reset, since setMark would report changes of single
    // rows while the model is being rebuilt. The signal waits until the new rows can be read.
    m_markedRow = -1;
    m_mark = Mark::None;
    m_inList = false;
    m_typed = false;
    m_typedLost = false;
    endResetModel();
    emit markChanged(-1);
}

int BandListRows::appendRow()
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // A dwell of 0 holds the band until the next step is asked for.
    m_rows.append({{QString(), QString(), QStringLiteral("0")}, Verdict::Unchecked, {}, std::nullopt});
    endInsertRows();
    rowsEdited();
    return row;
}

void BandListRows::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    rowsEdited();
    // The mark follows its entry: with row 5 marked, removing row 2 moves the mark to row 4, and
    // removing row 5 itself clears it.
    if (row == m_markedRow) {
        m_markedRow = -1;
        m_mark = Mark::None;
        emit markChanged(-1);
    } else if (row < m_markedRow) {
        --m_markedRow;
    }
}

void BandListRows::rowsEdited()
{
    // Any edit by hand parts the rows from the list, even one that restores an earlier text. It
    // also ends the notice of lost rows, since there is new work now.
    m_inList = false;
    m_typed = true;
    m_typedLost = false;
}

// Rows shown from the list stand for its entries as they are; they are shown unchecked.
void BandListRows::showList()
{
    // Each row keeps the full entry beside its rounded texts, so loading or marking does not
    // depend on what one decimal can show. Sending markChanged and setting m_typedLost are left to
    // the caller.
    beginResetModel();
    m_rows.clear();
    for (const BandListEntry &entry : m_run.list().entries()) {
        const bandlistcsv::Row row = bandlistcsv::rowOf(entry);
        m_rows.append({{row.cwl, row.fwhm, row.dwell}, Verdict::Unchecked, {}, entry});
    }
    m_markedRow = -1;
    m_mark = Mark::None;
    m_inList = true;
    m_typed = false;
    endResetModel();
}

// The rows' own load leaves them as they are; any other change of the list is a client's.
void BandListRows::listChanged()
{
    // loadIntoList gets here from inside m_run.load, before that call returns, so the rows are
    // told apart by comparing them with the list and not by a flag. A client's change that gives
    // the very same entries also leaves the rows alone.
    if (rowsAreTheList()) {
        m_inList = true;
        return;
    }
    // Read before showList clears m_typed. The old m_typedLost is kept because a client often
    // changes the list in several steps: after typed rows are replaced by a clear, the following
    // adds find m_typed false, yet the loss still stands.
    const bool typedLost = m_typed || m_typedLost;
    showList();
    m_typedLost = typedLost;
    emit markChanged(-1);
    emit rowsReplacedByClient();
}

bool BandListRows::rowsAreTheList() const
{
    const QList<BandListEntry> &entries = m_run.list().entries();
    if (entries.size() != m_rows.size())
        return false;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!m_rows.at(i).entry || !(*m_rows.at(i).entry == entries.at(i)))
            return false;
    return true;
}

// --- checking ------------------------------------------------------------------------------

std::optional<BandListRows::Refusal> BandListRows::checkAll()
{
    std::optional<Refusal> first;
    for (int row = 0; row < m_rows.size(); ++row) {
        const Texts &texts = m_rows.at(row).texts;
        bandlist::EntryCheck check =
            bandlist::checkEntry(InputMode::CwlFwhm, texts.cwl, texts.fwhm, texts.dwell, m_run.table());
        // Rows count from 0, so row 999 is the last that fits and row 1000 is refused. A row with
        // a failure of its own keeps that one.
        if (check.passed && row >= bandlist::kMaxEntries)
            check = bandlist::EntryCheck::fail({bandlisttext::kListFullCode, bandlisttext::kListFull});
        if (check.passed) {
            // A row that stood for the list's entry keeps it while the rules make the same band of it.
            const std::optional<BandListEntry> &was = m_rows.at(row).entry;
            // The check here makes a CwlFwhm entry, so an entry given by its edges would lose its
            // mode and edges if the old one were not kept. The chosen entry is copied into the
            // call before the row is changed.
            setVerdict(row, Verdict::Passed, {}, was && sameBand(*was, check.value) ? *was : check.value);
            continue;
        }
        setVerdict(row, Verdict::Refused, check.failure, std::nullopt);
        // The loop goes on after a refusal so that every row gets a verdict.
        if (!first)
            first = Refusal{row, check.failure};
    }
    return first;
}

ListEditOutcome BandListRows::loadIntoList()
{
    // Up to the first row that has not passed, each row adds one entry, so size plus one is that
    // row's number from 1: after two good rows a bad third gives 3.
    QList<BandListEntry> entries;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.verdict != Verdict::Passed || !row.entry)
            return {false, int(entries.size()) + 1, row.failure};
        entries.append(*row.entry);
    }
    // The run takes all the entries or none. When it refuses, the flags stay as they were and the
    // rows still count as not loaded.
    const ListEditOutcome loaded = m_run.load(MoveSource::Operator, entries);
    if (loaded.accepted) {
        m_inList = true;
        m_typed = false;
        m_typedLost = false;
    }
    return loaded;
}

void BandListRows::noteRefusedEntry(int index, const CodedFailure &failure)
{
    const int row = index - 1;
    // Rechecking the entry tells a refusal by the table from a failed move, which says nothing
    // against the row.
    if (!rowStandsFor(row, index) || bandlist::recheckEntry(m_run.list().at(row), m_run.table()).passed)
        return;
    // The entry stays although it is refused, so the row still stands for the list's entry and can
    // be marked.
    setVerdict(row, Verdict::Refused, failure, m_rows.at(row).entry);
}

void BandListRows::setVerdict(int row, Verdict verdict, const CodedFailure &failure,
                              std::optional<BandListEntry> entry)
{
    Row &changed = m_rows[row];
    changed.verdict = verdict;
    changed.failure = failure;
    changed.entry = std::move(entry);
    rowChanged(row);
}

void BandListRows::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// --- the instrument's row ------------------------------------------------------------------

bool BandListRows::rowStandsFor(int row, int index) const
{
    // Row and index are tested apart because edited rows can be more or fewer than the list's
    // entries.
    if (row < 0 || row >= m_rows.size() || index < 1 || index > m_run.list().size())
        return false;
    const std::optional<BandListEntry> &entry = m_rows.at(row).entry;
    return entry && sameBand(*entry, m_run.list().at(index - 1));
}

void BandListRows::markEntry(int index, Mark mark)
{
    // When no row stands for the entry, the old mark must go too, or it would name a band the
    // instrument has left.
    const int row = index - 1;
    if (rowStandsFor(row, index))
        setMark(row, mark);
    else
        clearMark();
}

void BandListRows::clearMark()
{
    setMark(-1, Mark::None);
}

// Both the row losing the mark and the row gaining it are redrawn. Either can be -1, or past the
// end after rows were replaced, and is then skipped. A row of -1 forces Mark::None, so the two
// fields cannot disagree.
void BandListRows::setMark(int row, Mark mark)
{
    const int was = m_markedRow;
    m_markedRow = row;
    m_mark = row < 0 ? Mark::None : mark;
    for (const int changed : {was, row}) {
        if (changed < 0 || changed >= m_rows.size())
            continue;
        rowChanged(changed);
        emit headerDataChanged(Qt::Vertical, changed, changed);
    }
    emit markChanged(m_markedRow);
}
