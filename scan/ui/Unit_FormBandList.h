#pragma once

#include "common/RemoteListTarget.h"
#include "scan/BandListRows.h"
#include "scan/BandListRun.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QTableView;
class QTimer;

// The operator's list of bands: rows of CWL, FWHM and dwell to edit, read from or written to a
// CSV file, checked by the set rules (a refused row shows its code and text), then stepped one
// band at a time or run timed, and stopped. The row the instrument is at is marked, and a run
// shows its progress as a scan does, and how it ended. The rows go to the list only when a step
// or a run starts and every row passes; the list itself, shared with the remote words, lives in
// BandListRun. The window is a view of its rows (BandListRows), which hold what it shows.
class TForm_BandList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 560;

    explicit TForm_BandList(BandListRun &run, QWidget *parent = nullptr);
    ~TForm_BandList() override;

    // Replaces the rows by those of the file; false when it cannot be read (the status says why).
    bool importCsv(const QString &path);
    // Reads the chosen file, after asking whether to replace rows typed here, if there are any.
    void Action_ImportFile(const QString &path);
    bool exportCsv(const QString &path);

    // Checks every row against the rules and marks each; true when all pass.
    bool Action_CheckAll();
    void Action_Step();
    void Action_Run();
    void Action_Stop();
    void Action_AddRow();
    void Action_RemoveRow();
    // Open a file dialog; the chosen file is read or written once it is chosen.
    void Action_Import();
    void Action_Export();

    // The row (from 0) marked as the instrument's, -1 when none.
    int markedRow() const { return m_rows.markedRow(); }
    const BandListRows &rows() const { return m_rows; }
    QString statusText() const;
    QString progressText() const;
    // The open question whether an import may replace the rows typed here, if any.
    QMessageBox *importQuestion() const;

private:
    void buildControls();
    QPushButton *makeButton(const char *name, const QString &text, const QRect &place);
    void markChanged(int row);
    // Puts the rows into the list when they changed since; false when a row is refused.
    bool loadRows();
    void told(const ListStepOutcome &outcome);
    void runEnded(sequence::End end, const CodedFailure &failure);
    void rowsReplacedByClient();
    void showStatus(const QString &text, const QColor &colour);
    void showFailure(const CodedFailure &failure);
    void showProgress();
    void runStateChanged(bool running);
    void applySettle();

    BandListRun &m_run;
    BandListRows m_rows;
    QPointer<QMessageBox> m_importQuestion;

    QLabel *Label_Title = nullptr;
    QLabel *Label_Progress = nullptr;
    QTableView *Table_Bands = nullptr;
    QLabel *Label_Status = nullptr;
    QLabel *Label_Settle = nullptr;
    QLineEdit *Edit_Settle = nullptr;
    QPushButton *Button_Add = nullptr;
    QPushButton *Button_Remove = nullptr;
    QPushButton *Button_Import = nullptr;
    QPushButton *Button_Export = nullptr;
    QPushButton *Button_Check = nullptr;
    QPushButton *Button_Step = nullptr;
    QPushButton *Button_Run = nullptr;
    QPushButton *Button_Stop = nullptr;
    QTimer *Timer_Progress = nullptr;
};
