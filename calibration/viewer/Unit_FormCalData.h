#pragma once

#include <QString>
#include <QWidget>

class CalibrationTable;
class QLineEdit;
class QTableWidget;

// A service window that shows the loaded calibration table as a grid of motor positions,
// with the instrument's model, serial, table size and CWL range above it, in the program's
// look. It is filled once when created and frees itself when closed.
class TForm_CalData : public QWidget {
    Q_OBJECT
public:
    TForm_CalData(QWidget *owner, const CalibrationTable &table, const QString &model, const QString &serial);

    void Action_ClearCalData();
    void Action_RefreshCalData();

    // The grid as the operator sees it: row 0 holds the FWHMs, column 0 the CWLs.
    int gridRowCount() const;
    int gridColumnCount() const;
    QString gridText(int row, int column) const;
    QString fieldText(int field) const;

private:
    void FormCreate();
    void createInfoPanel();
    void createGrid();
    QLineEdit *addField(QWidget *panel, const QString &caption, const QRect &place);
    void fitColumnsToTheirText();

    const CalibrationTable &m_table;
    const QString m_model;
    const QString m_serial;

    QLineEdit *Edit_CalData1_Model = nullptr;
    QLineEdit *Edit_CalData2_Serial = nullptr;
    QLineEdit *Edit_CalData3_RowCount = nullptr;
    QLineEdit *Edit_CalData4_ColCount = nullptr;
    QLineEdit *Edit_CalData5_MinCW = nullptr;
    QLineEdit *Edit_CalData6_MaxCW = nullptr;
    QLineEdit *Edit_CalData7_Interval = nullptr;
    QTableWidget *StringGrid_CalData = nullptr;
};
