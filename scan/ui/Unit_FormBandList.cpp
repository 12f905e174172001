/*
 * Lets the operator type, check, import, export and run a list of bands, and shows how far a run
 * has come. The table's rows are kept apart from the list the run works on: before a step or a run
 * they are checked as a whole and loaded into that list, unless they are in it already. The run
 * answers in two ways, through the callback given with each request and through signals that also
 * tell what others started. A proxy model between rows and table adds colours and arrows without
 * touching the row data. Messages end up in one status label, where the latest replaces the one
 * before.
 */
#include "scan/ui/Unit_FormBandList.h"

#include "common/DeviceMessages.h"
#include "common/FileWrite.h"
#include "common/NarrowText.h"
#include "scan/BandListConstants.h"
#include "scan/BandListCsv.h"
#include "scan/ScanProgress.h"
#include "skin/Palette.h"
#include "skin/PanelHeader.h"
#include "skin/SkinFont.h"
#include "skin/SkinWidgets.h"

#include <QBrush>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>

namespace {

// Progress is polled five times a second during a run, so the line also moves on between two
// changes of the marked row.
constexpr int kProgressIntervalMs = 200;
constexpr int kTextPixelSize = 14;
// In characters, so the largest number that fits is 999999. Whether a number is acceptable is
// still decided by the run's setSettle.
constexpr int kSettleLength = 6;

// Places are x, y, width and height in a window of fixed size. The wide parts share the left edge
// 24 and the width 712, so they end at 736, as do the Check and Stop buttons (616 + 120). The
// table ends at 76 + 330 = 406, which leaves 12 pixels above the first button row at 418.
const QRect kTitlePlace(24, 14, 400, 30);
const QRect kProgressPlace(24, 48, 712, 20);
const QRect kTablePlace(24, 76, 712, 330);
const QRect kStatusPlace(24, 504, 712, 44);
const QRect kSettleLabelPlace(24, 462, 96, 32);
const QRect kSettlePlace(120, 462, 72, 32);

const QColor kRefusedRow(96, 24, 24);
const QColor kCurrentRow(82, 68, 10);
const QColor kRefusedText(255, 168, 168);

const char kWindowTitle[] = "List of bands";
const char kImportQuestion[] = "Replace the rows typed here by those of the file?";
const char kTypedRowsReplaced[] = "A remote client changed the list: the rows typed here were replaced by it.";
const char kListReplaced[] = "A remote client changed the list.";

// The window wears the panels' colours: dark grounds, light text, the amber accent on focus.
QString windowStyle()
{
    using namespace skin;
    // All names are filled in by one arg call, and a colour may be used by several markers. %10
    // and %11 are read as markers ten and eleven, not as %1 with a digit after it, so a new colour
    // goes at the end of the argument list or the markers must be renumbered.
    return QStringLiteral(
               "QTableView { background: %1; alternate-background-color: %2; color: %3; gridline-color: %4;"
               " selection-background-color: %5; selection-color: white; border: 1px solid %4; }"
               "QTableView:focus { border-color: %6; }"
               "QHeaderView { background: %7; }"
               "QHeaderView::section { background: %7; color: %8; border: none; padding: 4px; }"
               "QTableCornerButton::section { background: %7; border: none; }"
               "QPushButton { background: %7; color: %3; border: 1px solid %4; border-radius: 6px; padding: 4px; }"
               "QPushButton:focus { border-color: %6; }"
               "QPushButton:pressed { background: %9; color: %10; border-color: %10; }"
               "QPushButton:disabled { color: %11; }"
               "QLineEdit { background: %2; color: white; border: 1px solid %4; border-radius: 4px; }"
               "QLineEdit:focus { border-color: %6; }")
        .arg(kWell.name(), kFieldBackground.name(), kTextBright.name(), kEdge.name(), kSurfaceSunken.name(),
             kAccent.name(), kSurfaceRaised.name(), kCaption.name(), kSurfaceSunken.name(), kBlue.name(),
             kDim.name());
}

// How the rows look: a refused row red with its code and text (red lettering keeps it told
// apart while it is selected, too), the row the instrument is at in amber and its number with
// an arrow while the move to it is under way and a triangle once the instrument confirmed it.
class RowsLook : public QIdentityProxyModel {
public:
    explicit RowsLook(BandListRows &rows, QObject *parent) : QIdentityProxyModel(parent), m_rows(rows)
    {
        setSourceModel(&rows);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // An invalid index has row -1, which must not reach the row lookup below.
        if (!index.isValid())
            return {};
        // An identity proxy keeps row and column numbers, so the proxy's row can be used on m_rows
        // without mapping.
        const bool refused = m_rows.verdict(index.row()) == BandListRows::Verdict::Refused;
        const bool check = index.column() == BandListRows::ColumnCheck;
        switch (role) {
        case Qt::BackgroundRole:
            // Refusal is tested first: a row that is both refused and reached shows red, not
            // amber.
            if (refused)
                return QBrush(kRefusedRow);
            if (index.row() == m_rows.markedRow() && m_rows.mark() == BandListRows::Mark::Reached)
                return QBrush(kCurrentRow);
            // An empty value leaves the ground to the view, which then paints its alternating row
            // colours.
            return {};
        case Qt::ForegroundRole:
            return check && refused ? QVariant(QBrush(kRefusedText)) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(check ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        case Qt::ToolTipRole:
            // The tool tip repeats the check text in full, for when the column is too narrow to
            // show it.
            return check ? QIdentityProxyModel::data(index, Qt::DisplayRole) : QVariant();
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const QVariant shown = QIdentityProxyModel::headerData(section, orientation, role);
        // Just the marked row's number is changed. If the source heads that row with "3", it
        // becomes an arrow and "3" during the move and a triangle and "3" once the move is
        // confirmed.
        if (orientation != Qt::Vertical || role != Qt::DisplayRole || section != m_rows.markedRow())
            return shown;
        const QString arrow = m_rows.mark() == BandListRows::Mark::Reached ? QStringLiteral("\u25B6 ")
                                                                            : QStringLiteral("\u2192 ");
        return arrow + shown.toString();
    }

private:
    // The same object as the source model, kept by its own type because verdicts and marks are not
    // model roles. It must outlive this proxy.
    const BandListRows &m_rows;
};

}

TForm_BandList::TForm_BandList(BandListRun &run, QWidget *parent)
    : QWidget(parent, Qt::Window), m_run(run), m_rows(run)
{
    setObjectName(QStringLiteral("TForm_BandList"));
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    setFixedSize(kWidth, kHeight);
    skin::fillBackground(this, skin::kBackground);
    setStyleSheet(windowStyle());
    buildControls();
    Edit_Settle->setText(QString::number(m_run.SettleMs()));
    // Signals tell changes, not the present state, so a window opened during a run has to ask for
    // it here. The order of these two calls matters: runStateChanged(false) clears the progress
    // label, and markChanged may then fill it with the entry already reached.
    runStateChanged(m_run.isRunning());
    markChanged(m_rows.markedRow());

    connect(&m_rows, &BandListRows::markChanged, this, &TForm_BandList::markChanged);
    connect(&m_rows, &BandListRows::rowsReplacedByClient, this, &TForm_BandList::rowsReplacedByClient);
    connect(&m_run, &BandListRun::runStateChanged, this, &TForm_BandList::runStateChanged);
    connect(&m_run, &BandListRun::runEnded, this, &TForm_BandList::runEnded);
    // A client's SETTLE shows here, so the operator's next Run keeps it instead of the old text.
    connect(&m_run, &BandListRun::settleChanged, this,
            [this](int milliseconds) { Edit_Settle->setText(QString::number(milliseconds)); });
}

// The view asks its rows until it is gone, so it goes before them.
TForm_BandList::~TForm_BandList()
{
    // Left to Qt, the table would be deleted by the QWidget base destructor, after the member
    // m_rows is gone. Deleting it here also takes its child RowsLook, which refers to those rows.
    delete Table_Bands;
}

// Runs before the constructor first writes to any label or field, since the controls do not exist
// until then.
void TForm_BandList::buildControls()
{
    Label_Title = skin::makeLabel(this, "Label_Title", kTitlePlace, skin::kHeaderPixelSize, skin::kCaption,
                                  Qt::AlignLeft | Qt::AlignVCenter);
    Label_Title->setText(QString::fromLatin1(kWindowTitle));
    Label_Progress = skin::makeLabel(this, "Label_Progress", kProgressPlace, skin::kHintPixelSize, skin::kYellow,
                                     Qt::AlignLeft | Qt::AlignVCenter);

    Table_Bands = new QTableView(this);
    Table_Bands->setObjectName(QStringLiteral("Table_Bands"));
    // The table owns the proxy, so both go together in the destructor.
    Table_Bands->setModel(new RowsLook(m_rows, Table_Bands));
    Table_Bands->setGeometry(kTablePlace);
    Table_Bands->setFont(skin::font(kTextPixelSize));
    Table_Bands->setAlternatingRowColors(true);
    Table_Bands->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab then leaves the table for the next control in the tab chain instead of walking through
    // the cells.
    Table_Bands->setTabKeyNavigation(false);
    Table_Bands->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The columns before the check column get a fixed 84 pixels each; the check column, being
    // last, takes the rest of the width.
    for (int column = BandListRows::ColumnCwl; column < BandListRows::ColumnCheck; ++column)
        Table_Bands->setColumnWidth(column, 84);
    Table_Bands->horizontalHeader()->setStretchLastSection(true);
    Table_Bands->verticalHeader()->setDefaultSectionSize(24);

    Button_Add = makeButton("Button_Add", QStringLiteral("&Add row"), QRect(24, 418, 110, 32));
    Button_Remove = makeButton("Button_Remove", QStringLiteral("Re&move row"), QRect(142, 418, 110, 32));
    Button_Import = makeButton("Button_Import", QStringLiteral("&Import CSV..."), QRect(260, 418, 110, 32));
    Button_Export = makeButton("Button_Export", QStringLiteral("E&xport CSV..."), QRect(378, 418, 110, 32));
    Button_Check = makeButton("Button_Check", QStringLiteral("&Check all"), QRect(616, 418, 120, 32));
    Button_Step = makeButton("Button_Step", QStringLiteral("S&tep"), QRect(380, 462, 110, 32));
    Button_Run = makeButton("Button_Run", QStringLiteral("&Run"), QRect(498, 462, 110, 32));
    Button_Stop = makeButton("Button_Stop", QStringLiteral("St&op"), QRect(616, 462, 120, 32));
    connect(Button_Add, &QPushButton::clicked, this, &TForm_BandList::Action_AddRow);
    connect(Button_Remove, &QPushButton::clicked, this, &TForm_BandList::Action_RemoveRow);
    connect(Button_Import, &QPushButton::clicked, this, &TForm_BandList::Action_Import);
    connect(Button_Export, &QPushButton::clicked, this, &TForm_BandList::Action_Export);
    connect(Button_Check, &QPushButton::clicked, this, &TForm_BandList::Action_CheckAll);
    connect(Button_Step, &QPushButton::clicked, this, &TForm_BandList::Action_Step);
    connect(Button_Run, &QPushButton::clicked, this, &TForm_BandList::Action_Run);
    connect(Button_Stop, &QPushButton::clicked, this, &TForm_BandList::Action_Stop);

    Label_Settle = skin::makeLabel(this, "Label_Settle", kSettleLabelPlace, kTextPixelSize, skin::kCaption,
                                   Qt::AlignLeft | Qt::AlignVCenter);
    Label_Settle->setText(QStringLiteral("&Settle (ms)"));
    Edit_Settle = new QLineEdit(this);
    Edit_Settle->setObjectName(QStringLiteral("Edit_Settle"));
    Edit_Settle->setGeometry(kSettlePlace);
    Edit_Settle->setFont(skin::font(kTextPixelSize));
    Edit_Settle->setAlignment(Qt::AlignCenter);
    Edit_Settle->setMaxLength(kSettleLength);
    // A label cannot take the focus itself; as its buddy, the field receives it on the label's
    // Alt+S.
    Label_Settle->setBuddy(Edit_Settle);
    // Emitted on Enter and when the field loses the focus, so a half-typed number is not sent to
    // the run at each key.
    connect(Edit_Settle, &QLineEdit::editingFinished, this, &TForm_BandList::applySettle);

    Label_Status = skin::makeLabel(this, "Label_Status", kStatusPlace, kTextPixelSize, skin::kNotice,
                                   Qt::AlignLeft | Qt::AlignTop);
    Label_Status->setWordWrap(true);

    skin::setTabChain({Table_Bands, Button_Add, Button_Remove, Button_Import, Button_Export, Button_Check,
                       Edit_Settle, Button_Step, Button_Run, Button_Stop});

    // Created stopped; runStateChanged starts it with a run and stops it at the end.
    Timer_Progress = new QTimer(this);
    Timer_Progress->setInterval(kProgressIntervalMs);
    connect(Timer_Progress, &QTimer::timeout, this, &TForm_BandList::showProgress);
}

QPushButton *TForm_BandList::makeButton(const char *name, const QString &text, const QRect &place)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setFont(skin::font(kTextPixelSize, QFont::DemiBold));
    // Outside a QDialog this is off by default, and Enter would not press the button that has the
    // focus.
    button->setAutoDefault(true);
    return button;
}

// --- rows ----------------------------------------------------------------------------------

void TForm_BandList::markChanged(int row)
{
    // A negative row means that no row is marked. The index comes from the table's own model, the
    // proxy, because a view does not accept indexes of the source model.
    if (row >= 0)
        Table_Bands->scrollTo(Table_Bands->model()->index(row, BandListRows::ColumnCwl));
    if (m_run.isRunning()) {
        showProgress();
    } else if (row >= 0 && m_rows.mark() == BandListRows::Mark::Reached) {
        // Without a run, as after a single step, the line names the entry reached. Rows count from
        // 0 and are shown from 1, so row 0 reads as entry 1. While the move is still under way the
        // label keeps its text.
        const BandListEntry &entry = m_run.list().at(row);
        Label_Progress->setText(scan::entryLine(row + 1, m_run.list().size(), entry.band.cwl, entry.band.fwhm));
    }
}

// Checks the typed rows without loading them and reports through the status label; the result
// tells loadRows whether it may go on.
bool TForm_BandList::Action_CheckAll()
{
    const std::optional<BandListRows::Refusal> refused = m_rows.checkAll();
    // A selected row would hide its mark.
    Table_Bands->clearSelection();
    if (refused) {
        // The refusal text is filled in last, so a percent sign in it cannot be taken for a
        // marker. Row 0 is reported as "Row 1", matching the count from 1 used elsewhere in the
        // window.
        showStatus(QStringLiteral("Row %1 refused: %2")
                       .arg(refused->row + 1)
                       .arg(bandlistrows::shownText(refused->failure)),
                   skin::kAlert);
        Table_Bands->scrollTo(Table_Bands->model()->index(refused->row, BandListRows::ColumnCheck));
        return false;
    }
    showStatus(QStringLiteral("%1 rows checked.").arg(m_rows.rowCount()), skin::kLime);
    return true;
}

// The gate before a step or a run: true means the list holds the rows shown. Refused rows stop it
// before the list is touched, and the reason is already in the status label when it returns false.
bool TForm_BandList::loadRows()
{
    // Rows that are in the list unchanged are not checked and loaded a second time.
    if (m_rows.inList())
        return true;
    if (!Action_CheckAll())
        return false;
    const ListEditOutcome loaded = m_rows.loadIntoList();
    // The list may refuse the rows even though each passed the check, so its own answer counts
    // too.
    if (!loaded.accepted) {
        showFailure(loaded.failure);
        return false;
    }
    return true;
}

void TForm_BandList::Action_AddRow()
{
    const int row = m_rows.appendRow();
    // Makes the new row current and focuses the table, so typing goes straight into its first
    // field.
    Table_Bands->setCurrentIndex(Table_Bands->model()->index(row, BandListRows::ColumnCwl));
    Table_Bands->setFocus();
}

void TForm_BandList::Action_RemoveRow()
{
    const QModelIndex current = Table_Bands->currentIndex();
    // With no current row, as in an empty table, there is nothing to remove.
    if (current.isValid())
        m_rows.removeRowAt(current.row());
}

void TForm_BandList::rowsReplacedByClient()
{
    // The alert colour is kept for the case in which the operator's own typing was lost.
    if (m_rows.typedRowsLostToClient())
        showStatus(QString::fromLatin1(kTypedRowsReplaced), skin::kAlert);
    else
        showStatus(QString::fromLatin1(kListReplaced), skin::kNotice);
}

// --- files ---------------------------------------------------------------------------------

void TForm_BandList::Action_Import()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Import a list of bands"), QString(),
                                   QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog->setObjectName(QStringLiteral("Dialog_Import"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Emitted when a file is accepted, so cancelling the dialog changes nothing. open() returns at
    // once; the dialog deletes itself on closing.
    connect(dialog, &QFileDialog::fileSelected, this, &TForm_BandList::Action_ImportFile);
    dialog->open();
}

// The question is opened, not waited for in a loop of its own, so remote requests go on while
// it is open; its answer decides.
void TForm_BandList::Action_ImportFile(const QString &path)
{
    // Nothing typed would be lost, so no question is needed.
    if (!m_rows.hasTypedRows()) {
        importCsv(path);
        return;
    }
    // One question at a time: closing the earlier one counts as No, so its file is not imported.
    if (m_importQuestion)
        m_importQuestion->close();
    m_importQuestion = new QMessageBox(QMessageBox::Question, QString::fromLatin1(kWindowTitle),
                                       QString::fromLatin1(kImportQuestion), QMessageBox::Yes | QMessageBox::No, this);
    m_importQuestion->setObjectName(QStringLiteral("Dialog_ReplaceRows"));
    skin::dressDialog(m_importQuestion);
    // Enter pressed without reading keeps the typed rows.
    m_importQuestion->setDefaultButton(QMessageBox::No);
    m_importQuestion->setAttribute(Qt::WA_DeleteOnClose);
    // The answer comes after this method has returned, so the path is captured by value.
    connect(m_importQuestion, &QMessageBox::finished, this, [this, path](int button) {
        if (button == QMessageBox::Yes)
            importCsv(path);
    });
    m_importQuestion->open();
}

void TForm_BandList::Action_Export()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Export the list of bands"), QString(),
                                   QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog->setObjectName(QStringLiteral("Dialog_Export"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets .csv.
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    connect(dialog, &QFileDialog::fileSelected, this, &TForm_BandList::exportCsv);
    dialog->open();
}

// Replaces the rows even when some fail the check, so the operator can correct them in the table.
// True therefore means that rows were taken over, not that all are good: three rows with one
// refused still give true. A file that cannot be opened leaves the old rows in place.
bool TForm_BandList::importCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showStatus(QStringLiteral("Cannot read %1 (%2).").arg(QDir::toNativeSeparators(path), file.errorString()),
                   skin::kAlert);
        return false;
    }
    const bandlistcsv::ReadResult read = bandlistcsv::read(file.readAll());
    QList<BandListRows::Texts> rows;
    for (const bandlistcsv::Row &row : read.rows)
        rows.append({row.cwl, row.fwhm, row.dwell});
    m_rows.replaceRows(rows);
    const bool allPass = Action_CheckAll();
    // Comes after the check on purpose: problems in reading the file replace the check's message,
    // which would otherwise hide them.
    if (!read.problems.isEmpty())
        showStatus(read.problems.join(u' '), skin::kAlert);
    return allPass || !rows.isEmpty();
}

// Writes the texts as they stand in the table, without checking them, so an unfinished list can be
// saved too.
bool TForm_BandList::exportCsv(const QString &path)
{
    QList<bandlistcsv::Row> rows;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const BandListRows::Texts texts = m_rows.texts(row);
        rows.append({row + 1, texts.cwl, texts.fwhm, texts.dwell});
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an existing file as it was.
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        file.write(bandlistcsv::write(rows));
    // A failed open is put in the same form as a failed commit, so one branch below reports both.
    const filewrite::Outcome written = opened ? filewrite::commitChecked(file) : filewrite::Outcome{false, file.errorString()};
    if (!written.written) {
        showStatus(QStringLiteral("Cannot write %1 (%2).").arg(QDir::toNativeSeparators(path), written.error),
                   skin::kAlert);
        return false;
    }
    // Must follow the success test: rows that did not reach the file must not be noted as written.
    m_rows.noteWritten();
    showStatus(QStringLiteral("%1 rows written to %2.").arg(rows.size()).arg(QDir::toNativeSeparators(path)),
               skin::kLime);
    return true;
}

// --- moving --------------------------------------------------------------------------------

void TForm_BandList::Action_Step()
{
    // During a run the rows are not loaded again; the request goes straight to the run, whose
    // answer arrives in told().
    if (!m_run.isRunning() && !loadRows())
        return;
    m_run.step(MoveSource::Operator, [this](const ListStepOutcome &outcome) { told(outcome); });
}

void TForm_BandList::Action_Run()
{
    // Run's shortcut leaves the focus in the settle field, so editingFinished may not have come
    // yet. Applying the text here makes this run use it.
    applySettle();
    if (!loadRows())
        return;
    m_run.run(MoveSource::Operator, [this](const ListStepOutcome &outcome) { told(outcome); });
}

void TForm_BandList::Action_Stop()
{
    // No callback is needed, because the end of the run is reported through runEnded.
    m_run.stop({});
}

// A run's start and end are told by the run itself, whoever started it.
void TForm_BandList::told(const ListStepOutcome &outcome)
{
    switch (outcome.kind) {
    case ListStepOutcome::Kind::Moved:
        showStatus(QStringLiteral("Entry %1 reached.").arg(outcome.index), skin::kLime);
        break;
    case ListStepOutcome::Kind::Started:
        break;
    case ListStepOutcome::Kind::End:
        // Past the last entry no row is current, so both the mark and the line naming the entry
        // go.
        m_rows.clearMark();
        Label_Progress->clear();
        showStatus(narrowtext::toDisplay(bandlisttext::kListEnd), skin::kNotice);
        break;
    case ListStepOutcome::Kind::Refused:
        // Hands the refusal to the rows as well, so it is kept with the entry and not just in the
        // status label.
        m_rows.noteRefusedEntry(outcome.index, outcome.failure);
        showFailure(outcome.failure);
        break;
    }
}

void TForm_BandList::runEnded(sequence::End end, const CodedFailure &failure)
{
    // The text comes with the signal even on success; the kind of end picks the colour alone.
    switch (end) {
    case sequence::End::Succeeded:
        showStatus(bandlistrows::shownText(failure), skin::kLime);
        break;
    case sequence::End::Aborted:
        showStatus(bandlistrows::shownText(failure), skin::kNotice);
        break;
    case sequence::End::Failed:
        showStatus(bandlistrows::shownText(failure), skin::kAlert);
        break;
    }
}

// An accepted value is written back as the run understood it, while a refused text stays in the
// field to be corrected. Setting the text from code does not emit editingFinished, so this does
// not call itself again.
void TForm_BandList::applySettle()
{
    const CheckResult<int> settle = m_run.setSettle(Edit_Settle->text());
    if (!settle.passed) {
        showFailure(settle.failure);
        return;
    }
    Edit_Settle->setText(QString::number(settle.value));
}

void TForm_BandList::runStateChanged(bool running)
{
    // What would change the rows or the settle time is locked during a run. Step, Stop and Export
    // are left out of the list and stay usable.
    for (QWidget *control : std::initializer_list<QWidget *>{Button_Add, Button_Remove, Button_Import, Button_Check,
                                                             Button_Run, Edit_Settle})
        control->setEnabled(!running);
    // Disabling the buttons is not enough, as cells could still be edited in place. The table
    // itself stays enabled for scrolling and selecting.
    Table_Bands->setEditTriggers(running ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                               QAbstractItemView::AnyKeyPressed);
    if (running) {
        showStatus(narrowtext::toDisplay(bandlisttext::kRunning), skin::kBrightYellow);
        Timer_Progress->start();
        // Fills the line at once instead of after the timer's first 200 ms.
        showProgress();
        return;
    }
    // The status label is left alone here, so the message about how the run ended is not wiped.
    Timer_Progress->stop();
    Label_Progress->clear();
}

void TForm_BandList::showProgress()
{
    Label_Progress->setText(scan::progressLine(m_run.RunProgress()));
}

// --- status --------------------------------------------------------------------------------

void TForm_BandList::showStatus(const QString &text, const QColor &colour)
{
    skin::setTextColour(Label_Status, colour);
    Label_Status->setText(text);
}

void TForm_BandList::showFailure(const CodedFailure &failure)
{
    showStatus(bandlistrows::shownText(failure),
               failure.code == devicetext::kNoErrorCode ? skin::kNotice : skin::kAlert);
}

QString TForm_BandList::statusText() const
{
    return Label_Status->text();
}

QMessageBox *TForm_BandList::importQuestion() const
{
    // The question deletes itself when closed, so callers should ask again rather than keep the
    // pointer.
    return m_importQuestion.data();
}

QString TForm_BandList::progressText() const
{
    return Label_Progress->text();
}
