#pragma once

#include <QString>
#include <QWidget>

namespace installer {

class InstallerMessages;
class PackageStarter;

// How a package run ended.
enum class PackageRun { NotStarted, EndedWell, EndedBadly };

// The installer's borderless window: one click on the install bar runs the driver setup and then
// the application package from the folders beside the installer.
class TForm_Main final : public QWidget {
    Q_OBJECT
public:
    // installerFolder ends with a path separator; packages are looked up relative to it.
    TForm_Main(PackageStarter &starter, InstallerMessages &messages, const QString &installerFolder);
    // Takes the folder of the running executable.
    TForm_Main(PackageStarter &starter, InstallerMessages &messages);

    QString InstallerFolder() const { return m_installerFolder; }

    void Image_Button1Click();
    void Image_ButtonExitClick();
    PackageRun RunPackageAndWait(const QString &path);
    void ShowInstallError();
    void ShowInstallSuccess();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool runBothPackages();

    PackageStarter &m_starter;
    InstallerMessages &m_messages;
    const QString m_installerFolder;
    bool m_packageRunning = false;
};

// Everything of an executable's full path up to and including its last path separator.
QString folderOfExecutable(const QString &executablePath);

}
