#include "app/CalibrationFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

CalibrationFileDialog::CalibrationFileDialog(QString commandLineFile, QWidget *parent)
    : m_commandLineFile(std::move(commandLineFile)), m_parent(parent)
{
}

std::optional<QString> CalibrationFileDialog::chooseCalibrationFile(const calibration::CalibrationFileRequest &request)
{
    if (!m_commandLineFile.isEmpty()) {
        if (!QFileInfo(m_commandLineFile).isFile())
            return std::nullopt;
        return m_commandLineFile;
    }
    if (!hasDisplay())
        return std::nullopt;
    const std::unique_ptr<QFileDialog> dialog = makeCalibrationFileDialog(request, m_parent);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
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
