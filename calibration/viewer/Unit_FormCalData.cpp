/*
 * Builds the calibration window and copies the loaded table into its widgets as text. The
 * constructor styles the window, builds the panel and then the grid, and ends by clearing and
 * filling both. The text queries read the widgets back, not the table, so a table loaded later
 * shows only after another refresh. FWHMs and CWLs sit in the grid's headers, which makes the
 * outward row and column numbers one higher than the widget's own.
 */
#include "calibration/viewer/Unit_FormCalData.h"

#include "calibration/CalibrationTable.h"
#include "calibration/viewer/HeaderLookDelegate.h"
#include "common/NumberText.h"
#include "skin/Palette.h"
#include "skin/SkinFont.h"
#include "skin/SkinWidgets.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kFontPixels = 16;
constexpr int kCaptionGap = 8;
constexpr int kMargin = 8;
constexpr int kInfoHeight = 84;
// The widths of a filled grid are lower limits: fitting to the text can widen a column beyond them
// but not narrow it.
constexpr int kCwlColumnWidth = 64;
constexpr int kCellColumnWidth = 112;
constexpr int kStartColumnWidth = 80;
constexpr QSize kDesignClientSize(784, 362);
constexpr QSize kMinimumSize(800, 400);
// Room between a cell's text and its edges.
constexpr int kCellPadding = 16;

// Positions 12, 340 and 5 read "12:340:5". The valid flag is not consulted, so a cell still at its
// defaults reads "-1:-1:-1".
QString positionsText(const CalibrationCell &cell)
{
    return QStringLiteral("%1:%2:%3").arg(cell.position1).arg(cell.position2).arg(cell.position3);
}

// The window in the program's look: dark surfaces, light text, the edges of the panels.
QString viewerStyle()
{
    using namespace skin;
    // The place numbers follow the order of the colours in the arg call, from %1 for kCaption to
    // %8 for kFrameEdge. Several rules share %1, %3 and %6, so a colour inserted in the middle
    // shifts every later number.
    return QStringLiteral("QLabel { color: %1; }"
                          "QFrame#Panel_Info { background: %2; border: 1px solid %3; border-radius: 6px; }"
                          "QLineEdit { background: %4; color: %5; border: 1px solid %3; border-radius: 4px; }"
                          "QTableWidget { background: %6; border: 1px solid %3; }"
                          // The strips of the headers beyond the last column and below the last row.
                          "QHeaderView { background: %6; }"
                          "QHeaderView::section, QTableCornerButton::section { background: %7; color: %1;"
                          " border: 1px solid %3; }"
                          "QScrollBar { background: %6; }"
                          "QScrollBar::handle { background: %8; border-radius: 4px; min-width: 24px; min-height: 24px; }")
        .arg(kCaption.name(), kSurface.name(), kEdge.name(), kFieldBackground.name(), kTextBright.name(),
             kWell.name(), kSurfaceRaised.name(), kFrameEdge.name());
}

}

// Model and serial are copied, but the table is held by reference and read at each refresh, so it
// must outlive the window's use of it.
TForm_CalData::TForm_CalData(QWidget *owner, const CalibrationTable &table, const QString &model, const QString &serial)
    : QWidget(owner, Qt::Window)
    , m_table(table)
    , m_model(model)
    , m_serial(serial)
{
    // Closing deletes the object, so it has to be created with new, and a plain pointer to it
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Mapping Data"));
    setFont(skin::font(kFontPixels));
    skin::fillBackground(this, skin::kBackground);
    setStyleSheet(viewerStyle());
    resize(kDesignClientSize);
    setMinimumSize(kMinimumSize);

    // The panel comes first because it also creates the window's layout, which createGrid fetches
    // and adds the grid to.
    createInfoPanel();
    createGrid();
    FormCreate();
}

void TForm_CalData::FormCreate()
{
    // Clearing first gives the window a defined blank state, which is what stays on show when the
    // refresh finds no valid calibration.
    Action_ClearCalData();
    Action_RefreshCalData();
}

QLineEdit *TForm_CalData::addField(QWidget *panel, const QString &caption, const QRect &place)
{
    auto *edit = new QLineEdit(panel);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setGeometry(place);

    auto *label = new QLabel(caption, panel);
    // The label needs its final size before it is placed, since its right edge is set kCaptionGap
    // left of the field. For a field at x 72, a label 40 wide starts at 72 - 8 - 40 = 24.
    label->adjustSize();
    label->move(place.left() - kCaptionGap - label->width(), place.top() + (place.height() - label->height()) / 2);
    return edit;
}

void TForm_CalData::createInfoPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Info"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedHeight(kInfoHeight);

    Edit_CalData1_Model = addField(panel, QStringLiteral("Model :"), {72, 8, 56, 27});
    Edit_CalData2_Serial = addField(panel, QStringLiteral("Serial :"), {200, 8, 128, 27});
    Edit_CalData3_RowCount = addField(panel, QStringLiteral("Row :"), {392, 8, 56, 27});
    Edit_CalData4_ColCount = addField(panel, QStringLiteral("Col :"), {504, 8, 56, 27});
    Edit_CalData5_MinCW = addField(panel, QStringLiteral("Min CW :"), {84, 44, 64, 27});
    Edit_CalData6_MaxCW = addField(panel, QStringLiteral("Max CW :"), {236, 44, 64, 27});
    Edit_CalData7_Interval = addField(panel, QStringLiteral("Min FWHM :"), {408, 44, 64, 27});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin + 4);
    layout->addWidget(panel);
}

// The grid's fixed row and column are the table widget's own headers, so they stay in place
// while the cells scroll.
void TForm_CalData::createGrid()
{
    StringGrid_CalData = new QTableWidget(this);
    StringGrid_CalData->setObjectName(QStringLiteral("StringGrid_CalData"));
    StringGrid_CalData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate; the grid is passed as parent so that the
    // delegate is freed with it.
    StringGrid_CalData->setItemDelegate(new HeaderLookDelegate(StringGrid_CalData));
    StringGrid_CalData->setShowGrid(false);
    StringGrid_CalData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid_CalData->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    static_cast<QVBoxLayout *>(layout())->addWidget(StringGrid_CalData, 1);
}

void TForm_CalData::Action_ClearCalData()
{
    for (QLineEdit *edit : {Edit_CalData1_Model, Edit_CalData2_Serial, Edit_CalData3_RowCount, Edit_CalData4_ColCount,
                            Edit_CalData5_MinCW, Edit_CalData6_MaxCW, Edit_CalData7_Interval})
        edit->clear();
    StringGrid_CalData->clear();
    StringGrid_CalData->setRowCount(1);
    StringGrid_CalData->setColumnCount(1);
    // The clear above also drops the header items, and Qt would then show section numbers; empty
    // labels keep the headers blank.
    StringGrid_CalData->setHorizontalHeaderLabels({QString()});
    StringGrid_CalData->setVerticalHeaderLabels({QString()});
    StringGrid_CalData->verticalHeader()->setFixedWidth(kStartColumnWidth);
    StringGrid_CalData->horizontalHeader()->setDefaultSectionSize(kStartColumnWidth);
}

void TForm_CalData::Action_RefreshCalData()
{
    // Returns without touching the widgets, so whatever they showed before stays until
    // Action_ClearCalData is called.
    if (!m_table.flags().calibrationValid)
        return;

    Edit_CalData1_Model->setText(m_model);
    Edit_CalData2_Serial->setText(m_serial);
    const CalibrationTableData &data = *m_table.data();
    Edit_CalData3_RowCount->setText(QString::number(data.rowCount()));
    Edit_CalData4_ColCount->setText(QString::number(data.columnCount()));
    Edit_CalData5_MinCW->setText(numbertext::formatOneDecimal(m_table.CalMinCwl()));
    Edit_CalData6_MaxCW->setText(numbertext::formatOneDecimal(m_table.CalMaxCwl()));
    Edit_CalData7_Interval->setText(numbertext::formatOneDecimal(m_table.CalCwlStep()));

    const int rows = data.rowCount();
    const int columns = data.columnCount();
    // The size is set before any text: the widget ignores items and labels outside its current
    // counts. On a repeated refresh, setItem deletes the item it replaces.
    StringGrid_CalData->setRowCount(rows);
    StringGrid_CalData->setColumnCount(columns);
    StringGrid_CalData->verticalHeader()->setFixedWidth(kCwlColumnWidth);
    StringGrid_CalData->horizontalHeader()->setDefaultSectionSize(kCellColumnWidth);

    QStringList fwhms;
    for (int j = 0; j < columns; ++j)
        fwhms << numbertext::formatOneDecimal(data.columnFwhm(j));
    StringGrid_CalData->setHorizontalHeaderLabels(fwhms);

    QStringList cwls;
    for (int i = 0; i < rows; ++i) {
        cwls << numbertext::formatOneDecimal(data.rowCwl(i));
        for (int j = 0; j < columns; ++j)
            StringGrid_CalData->setItem(i, j, new QTableWidgetItem(positionsText(data.cell(i, j))));
    }
    StringGrid_CalData->setVerticalHeaderLabels(cwls);
    // Comes last because it measures the texts already stored in the headers and cells.
    fitColumnsToTheirText();
}

// A column is as wide as the layout asks unless a text of it needs more: every cell's text
// shows whole, and the grid scrolls where the window is too narrow for all.
void TForm_CalData::fitColumnsToTheirText()
{
    const QFontMetrics metrics(StringGrid_CalData->font());
    const auto needed = [&](const QString &text) { return metrics.horizontalAdvance(text) + kCellPadding; };
    int cwlWidth = kCwlColumnWidth;
    for (int i = 0; i < StringGrid_CalData->rowCount(); ++i)
        cwlWidth = std::max(cwlWidth, needed(gridText(i + 1, 0)));
    StringGrid_CalData->verticalHeader()->setFixedWidth(cwlWidth);
    for (int j = 0; j < StringGrid_CalData->columnCount(); ++j) {
        // Starts from the larger of the lower limit and the FWHM heading, then lets each cell
        // raise it. A longest text of 110 pixels needs 110 + 16 = 126, so the column grows from
        // 112 to 126.
        int width = std::max(kCellColumnWidth, needed(gridText(0, j + 1)));
        for (int i = 0; i < StringGrid_CalData->rowCount(); ++i)
            width = std::max(width, needed(gridText(i + 1, j + 1)));
        StringGrid_CalData->setColumnWidth(j, width);
    }
}

int TForm_CalData::gridRowCount() const
{
    // Counts the header row too: 31 CWLs give 32, and a cleared grid gives 2.
    return StringGrid_CalData->rowCount() + 1;
}

int TForm_CalData::gridColumnCount() const
{
    return StringGrid_CalData->columnCount() + 1;
}

QString TForm_CalData::gridText(int row, int column) const
{
    // The corner belongs to neither header. Elsewhere one is taken off for the header, so (3, 2)
    // reads the widget's item (2, 1); a position outside the grid finds no item and gives an empty
    // text.
    if (row == 0 && column == 0)
        return QString();
    const QTableWidgetItem *item = row == 0      ? StringGrid_CalData->horizontalHeaderItem(column - 1)
                                   : column == 0 ? StringGrid_CalData->verticalHeaderItem(row - 1)
                                                 : StringGrid_CalData->item(row - 1, column - 1);
    return item ? item->text() : QString();
}

QString TForm_CalData::fieldText(int field) const
{
    const QLineEdit *fields[] = {Edit_CalData1_Model, Edit_CalData2_Serial, Edit_CalData3_RowCount, Edit_CalData4_ColCount,
                                 Edit_CalData5_MinCW, Edit_CalData6_MaxCW, Edit_CalData7_Interval};
    // Fields count from 1 in the order of the array, so 3 is the row count; 0 or 8 gives an empty
    // text.
    return field >= 1 && field <= 7 ? fields[field - 1]->text() : QString();
}
