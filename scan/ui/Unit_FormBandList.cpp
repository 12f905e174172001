#include "scan/ui/Unit_FormBandList.h"

#include "common/DeviceMessages.h"
#include "common/FileWrite.h"
#include "common/NarrowText.h"
#include "scan/BandListConstants.h"
#include "scan/BandListCsv.h"
#include "scan/BandListRules.h"
#include "scan/BandListRun.h"
#include "scan/ScanProgress.h"
#include "skin/Palette.h"
#include "skin/PanelHeader.h"
#include "skin/SkinFont.h"
#include "skin/SkinWidgets.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>

namespace {

constexpr int kProgressIntervalMs = 200;
constexpr int kTextPixelSize = 14;
constexpr int kSettleLength = 6;

const QRect kTitlePlace(24, 14, 400, 30);
const QRect kProgressPlace(24, 48, 712, 20);
const QRect kTablePlace(24, 76, 712, 330);
const QRect kStatusPlace(24, 504, 712, 44);
const QRect kSettleLabelPlace(24, 462, 96, 32);
const QRect kSettlePlace(120, 462, 72, 32);

const QColor kRefusedRow(96, 24, 24);
const QColor kCurrentRow(82, 68, 10);
const QColor kRefusedText(255, 168, 168);

const char *const kColumnTitles[TForm_BandList::ColumnCount] = {"CWL (nm)", "FWHM (nm)", "Dwell (s)", "Check"};

// The window wears the panels' colours: dark grounds, light text, the amber accent on focus.
QString windowStyle()
{
    using namespace skin;
    return QStringLiteral(
               "QTableWidget { background: %1; alternate-background-color: %2; color: %3; gridline-color: %4;"
               " selection-background-color: %5; selection-color: white; border: 1px solid %4; }"
               "QTableWidget:focus { border-color: %6; }"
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

QTableWidgetItem *textItem(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString readable(const CodedFailure &failure)
{
    if (failure.code == devicetext::kNoErrorCode)
        return narrowtext::toDisplay(failure.text);
    return narrowtext::toDisplay(failure.message());
}

}

TForm_BandList::TForm_BandList(BandListRun &run, QWidget *parent)
    : QWidget(parent, Qt::Window), m_run(run)
{
    setObjectName(QStringLiteral("TForm_BandList"));
    setWindowTitle(QStringLiteral("List of bands"));
    setFixedSize(kWidth, kHeight);
    skin::fillBackground(this, skin::kBackground);
    setStyleSheet(windowStyle());
    buildControls();
    showListRows();
    if (const std::optional<ListPosition> current = m_run.CurrentListEntry())
        markCurrent(current->index - 1, true);
    Edit_Settle->setText(QString::number(m_run.SettleMs()));
    runStateChanged(m_run.isRunning());

    connect(&m_run, &BandListRun::listChanged, this, [this] {
        if (!m_loading)
            showListRows();
    });
    connect(&m_run, &BandListRun::entryBegun, this, [this](int index) { markCurrent(index - 1, false); });
    connect(&m_run, &BandListRun::entryReached, this, [this](int index) { markCurrent(index - 1, true); });
    connect(&m_run, &BandListRun::runStateChanged, this, &TForm_BandList::runStateChanged);
}

void TForm_BandList::buildControls()
{
    Label_Title = skin::makeLabel(this, "Label_Title", kTitlePlace, skin::kHeaderPixelSize, skin::kCaption,
                                  Qt::AlignLeft | Qt::AlignVCenter);
    Label_Title->setText(QStringLiteral("List of bands"));
    Label_Progress = skin::makeLabel(this, "Label_Progress", kProgressPlace, skin::kHintPixelSize, skin::kYellow,
                                     Qt::AlignLeft | Qt::AlignVCenter);

    Table_Bands = new QTableWidget(0, ColumnCount, this);
    Table_Bands->setObjectName(QStringLiteral("Table_Bands"));
    Table_Bands->setGeometry(kTablePlace);
    Table_Bands->setFont(skin::font(kTextPixelSize));
    Table_Bands->setAlternatingRowColors(true);
    Table_Bands->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table_Bands->setTabKeyNavigation(false);
    for (int column = 0; column < ColumnCount; ++column)
        Table_Bands->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromLatin1(kColumnTitles[column])));
    Table_Bands->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = ColumnCwl; column < ColumnCheck; ++column)
        Table_Bands->setColumnWidth(column, 84);
    Table_Bands->horizontalHeader()->setStretchLastSection(true);
    Table_Bands->verticalHeader()->setDefaultSectionSize(24);
    connect(Table_Bands, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loading || item->column() == ColumnCheck)
            return;
        m_rowsInList = false;
        markRow(item->row(), nullptr, false);
        // The row no longer says the band the instrument is at.
        if (item->row() == m_markedRow)
            markCurrent(-1, false);
    });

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
    Label_Settle->setBuddy(Edit_Settle);
    connect(Edit_Settle, &QLineEdit::editingFinished, this, &TForm_BandList::applySettle);

    Label_Status = skin::makeLabel(this, "Label_Status", kStatusPlace, kTextPixelSize, skin::kNotice,
                                   Qt::AlignLeft | Qt::AlignTop);
    Label_Status->setWordWrap(true);

    skin::setTabChain({Table_Bands, Button_Add, Button_Remove, Button_Import, Button_Export, Button_Check,
                       Edit_Settle, Button_Step, Button_Run, Button_Stop});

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
    button->setAutoDefault(true);
    return button;
}

// --- rows ----------------------------------------------------------------------------------

void TForm_BandList::setRows(const QList<QStringList> &rows)
{
    m_loading = true;
    // Rows kept by a row count would keep their headers, and with them the instrument's mark.
    Table_Bands->setRowCount(0);
    Table_Bands->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = ColumnCwl; column < ColumnCheck; ++column)
            Table_Bands->setItem(row, column, textItem(rows[row].value(column), true));
        Table_Bands->setItem(row, ColumnCheck, textItem(QString(), false));
    }
    m_loading = false;
    m_markedRow = -1;
}

void TForm_BandList::showListRows()
{
    QList<QStringList> rows;
    for (const BandListEntry &entry : m_run.list().entries()) {
        const bandlistcsv::Row row = bandlistcsv::rowOf(entry);
        rows << QStringList{row.cwl, row.fwhm, row.dwell};
    }
    setRows(rows);
    m_rowsInList = true;
}

QStringList TForm_BandList::rowTexts(int row) const
{
    QStringList texts;
    for (int column = ColumnCwl; column < ColumnCheck; ++column) {
        const QTableWidgetItem *item = Table_Bands->item(row, column);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// A refused row is shown red with its code and text; a row that passed the check says so, and
// one edited since shows nothing.
void TForm_BandList::markRow(int row, const CodedFailure *failure, bool checked)
{
    m_loading = true;
    QTableWidgetItem *check = Table_Bands->item(row, ColumnCheck);
    if (!check) {
        check = textItem(QString(), false);
        Table_Bands->setItem(row, ColumnCheck, check);
    }
    check->setText(failure ? readable(*failure) : checked ? QStringLiteral("OK") : QString());
    check->setToolTip(check->text());
    // Red lettering keeps a refused row told apart while it is selected, too.
    check->setForeground(failure ? QBrush(kRefusedText) : QBrush());
    check->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < ColumnCount; ++column)
        if (QTableWidgetItem *item = Table_Bands->item(row, column))
            item->setBackground(failure ? QBrush(kRefusedRow) : QBrush());
    m_loading = false;
}

void TForm_BandList::markCurrent(int row, bool reached)
{
    m_loading = true;
    if (m_markedRow >= 0 && m_markedRow < Table_Bands->rowCount()) {
        Table_Bands->setVerticalHeaderItem(m_markedRow, new QTableWidgetItem(QString::number(m_markedRow + 1)));
        for (int column = 0; column < ColumnCount; ++column)
            if (QTableWidgetItem *item = Table_Bands->item(m_markedRow, column); item && item->background() != kRefusedRow)
                item->setBackground(QBrush());
    }
    m_markedRow = row;
    if (row >= 0 && row < Table_Bands->rowCount()) {
        Table_Bands->setVerticalHeaderItem(row, new QTableWidgetItem((reached ? QStringLiteral("\u25B6 ")
                                                                              : QStringLiteral("\u2192 ")) +
                                                                     QString::number(row + 1)));
        for (int column = 0; column < ColumnCount; ++column)
            if (QTableWidgetItem *item = Table_Bands->item(row, column); item && item->background() != kRefusedRow)
                item->setBackground(reached ? QBrush(kCurrentRow) : QBrush());
        Table_Bands->scrollToItem(Table_Bands->item(row, ColumnCwl));
    }
    m_loading = false;
    if (m_run.isRunning()) {
        showProgress();
    } else if (reached && row >= 0) {
        const BandListEntry &entry = m_run.list().at(row);
        Label_Progress->setText(scan::entryLine(row + 1, m_run.list().size(), entry.band.cwl, entry.band.fwhm));
    }
}

bool TForm_BandList::Action_CheckAll()
{
    int firstRefused = -1;
    CodedFailure firstFailure;
    for (int row = 0; row < Table_Bands->rowCount(); ++row) {
        const QStringList texts = rowTexts(row);
        bandlist::EntryCheck check =
            bandlist::checkEntry(InputMode::CwlFwhm, texts[ColumnCwl], texts[ColumnFwhm], texts[ColumnDwell], m_run.table());
        if (check.passed && row >= bandlist::kMaxEntries)
            check = bandlist::EntryCheck::fail({bandlisttext::kListFullCode, bandlisttext::kListFull});
        markRow(row, check.passed ? nullptr : &check.failure, true);
        if (!check.passed && firstRefused < 0) {
            firstRefused = row;
            firstFailure = check.failure;
        }
    }
    // A selected row would hide its mark.
    Table_Bands->clearSelection();
    if (firstRefused >= 0) {
        showStatus(QStringLiteral("Row %1 refused: %2").arg(firstRefused + 1).arg(readable(firstFailure)),
                   skin::kAlert);
        Table_Bands->scrollToItem(Table_Bands->item(firstRefused, ColumnCheck));
        return false;
    }
    showStatus(QStringLiteral("%1 rows checked.").arg(Table_Bands->rowCount()), skin::kLime);
    return true;
}

bool TForm_BandList::loadRows()
{
    if (m_rowsInList)
        return true;
    if (!Action_CheckAll())
        return false;
    QList<BandListEntry> entries;
    for (int row = 0; row < Table_Bands->rowCount(); ++row) {
        const QStringList texts = rowTexts(row);
        entries << bandlist::checkEntry(InputMode::CwlFwhm, texts[ColumnCwl], texts[ColumnFwhm], texts[ColumnDwell],
                                        m_run.table())
                       .value;
    }
    m_loading = true;
    const ListEditOutcome loaded = m_run.load(MoveSource::Operator, entries);
    m_loading = false;
    if (!loaded.accepted) {
        showFailure(loaded.failure);
        return false;
    }
    m_rowsInList = true;
    return true;
}

void TForm_BandList::Action_AddRow()
{
    const int row = Table_Bands->rowCount();
    m_loading = true;
    Table_Bands->insertRow(row);
    for (int column = ColumnCwl; column < ColumnCheck; ++column)
        Table_Bands->setItem(row, column, textItem(column == ColumnDwell ? QStringLiteral("0") : QString(), true));
    Table_Bands->setItem(row, ColumnCheck, textItem(QString(), false));
    m_loading = false;
    m_rowsInList = false;
    Table_Bands->setCurrentCell(row, ColumnCwl);
    Table_Bands->setFocus();
}

void TForm_BandList::Action_RemoveRow()
{
    const int row = Table_Bands->currentRow();
    if (row < 0)
        return;
    Table_Bands->removeRow(row);
    m_rowsInList = false;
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
    connect(dialog, &QFileDialog::fileSelected, this, &TForm_BandList::importCsv);
    dialog->open();
}

void TForm_BandList::Action_Export()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Export the list of bands"), QString(),
                                   QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog->setObjectName(QStringLiteral("Dialog_Export"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    connect(dialog, &QFileDialog::fileSelected, this, &TForm_BandList::exportCsv);
    dialog->open();
}

bool TForm_BandList::importCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showStatus(QStringLiteral("Cannot read %1 (%2).").arg(QDir::toNativeSeparators(path), file.errorString()),
                   skin::kAlert);
        return false;
    }
    const bandlistcsv::ReadResult read = bandlistcsv::read(file.readAll());
    QList<QStringList> rows;
    for (const bandlistcsv::Row &row : read.rows)
        rows << QStringList{row.cwl, row.fwhm, row.dwell};
    setRows(rows);
    m_rowsInList = false;
    const bool allPass = Action_CheckAll();
    if (!read.problems.isEmpty())
        showStatus(read.problems.join(u' '), skin::kAlert);
    return allPass || !rows.isEmpty();
}

bool TForm_BandList::exportCsv(const QString &path)
{
    QList<bandlistcsv::Row> rows;
    for (int row = 0; row < Table_Bands->rowCount(); ++row) {
        const QStringList texts = rowTexts(row);
        rows.append({row + 1, texts[ColumnCwl], texts[ColumnFwhm], texts[ColumnDwell]});
    }
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        file.write(bandlistcsv::write(rows));
    const filewrite::Outcome written = opened ? filewrite::commitChecked(file) : filewrite::Outcome{false, file.errorString()};
    if (!written.written) {
        showStatus(QStringLiteral("Cannot write %1 (%2).").arg(QDir::toNativeSeparators(path), written.error),
                   skin::kAlert);
        return false;
    }
    showStatus(QStringLiteral("%1 rows written to %2.").arg(rows.size()).arg(QDir::toNativeSeparators(path)),
               skin::kLime);
    return true;
}

// --- moving --------------------------------------------------------------------------------

void TForm_BandList::Action_Step()
{
    if (!m_run.isRunning() && !loadRows())
        return;
    m_run.step(MoveSource::Operator, [this](const ListStepOutcome &outcome) { told(outcome); });
}

void TForm_BandList::Action_Run()
{
    applySettle();
    if (!loadRows())
        return;
    m_run.run(MoveSource::Operator, [this](const ListStepOutcome &outcome) { told(outcome); });
}

void TForm_BandList::Action_Stop()
{
    m_run.stop({});
}

void TForm_BandList::told(const ListStepOutcome &outcome)
{
    switch (outcome.kind) {
    case ListStepOutcome::Kind::Moved:
        showStatus(QStringLiteral("Entry %1 reached.").arg(outcome.index), skin::kLime);
        break;
    case ListStepOutcome::Kind::Started:
        showStatus(narrowtext::toDisplay(bandlisttext::kRunning), skin::kBrightYellow);
        break;
    case ListStepOutcome::Kind::End:
        markCurrent(-1, false);
        Label_Progress->clear();
        showStatus(narrowtext::toDisplay(bandlisttext::kListEnd), skin::kNotice);
        break;
    case ListStepOutcome::Kind::Refused:
        if (rowRefusedNow(outcome.index))
            markRow(outcome.index - 1, &outcome.failure, true);
        showFailure(outcome.failure);
        break;
    }
}

// A refusal names an entry for other reasons too (its move failed, or it is an add the rules
// left out and another entry has its number now): only a row the rules refuse is marked so.
bool TForm_BandList::rowRefusedNow(int index) const
{
    if (index < 1 || index > m_run.list().size() || index > Table_Bands->rowCount())
        return false;
    return !bandlist::recheckEntry(m_run.list().at(index - 1), m_run.table()).passed;
}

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
    for (QWidget *control : std::initializer_list<QWidget *>{Button_Add, Button_Remove, Button_Import, Button_Check,
                                                             Button_Run, Edit_Settle})
        control->setEnabled(!running);
    Table_Bands->setEditTriggers(running ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                               QAbstractItemView::AnyKeyPressed);
    if (running) {
        Timer_Progress->start();
        showProgress();
        return;
    }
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
    showStatus(readable(failure), failure.code == devicetext::kNoErrorCode ? skin::kNotice : skin::kAlert);
}

QString TForm_BandList::statusText() const
{
    return Label_Status->text();
}

QString TForm_BandList::progressText() const
{
    return Label_Progress->text();
}
