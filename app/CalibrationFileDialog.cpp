/*
 * Settles which calibration file to use and passes it to a callback. With a command-line file or
 * without a display the callback runs before choose() returns; with a dialog it runs later, from
 * the event loop, so callers must cope with both orders.
 */
#include "app/CalibrationFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

CalibrationFileDialog::CalibrationFileDialog(QString commandLineFile, QWidget *parent)
    : m_commandLineFile(std::move(commandLineFile)), m_parent(parent)
{
}

void CalibrationFileDialog::choose(const calibration::CalibrationFileRequest &request, Answer answer)
{
    if (!m_commandLineFile.isEmpty()) {
        // A named path that is not an existing file counts as cancelled; the dialog does not step
        // in.
        answer(QFileInfo(m_commandLineFile).isFile() ? std::optional<QString>(m_commandLineFile) : std::nullopt);
        return;
    }
    if (!hasDisplay()) {
        answer(std::nullopt);
        return;
    }
    // From here the dialog owns itself: closing deletes it, or its parent does.
    QFileDialog *dialog = makeCalibrationFileDialog(request, m_parent).release();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is also the connection's context, so the stored callback goes when the dialog
    // does.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        answer(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional<QString>(chosen.constFirst())
                                                                : std::nullopt);
    });
    dialog->open();
}

std::unique_ptr<QFileDialog> makeCalibrationFileDialog(const calibration::CalibrationFileRequest &request,
                                                       QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.initialFolder, request.filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->selectFile(request.presetFileName);
    return dialog;
}

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
