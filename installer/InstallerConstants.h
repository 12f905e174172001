#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// The installer's fixed texts, medium layout and window geometry.
namespace installer {

inline const QString kWindowTitle = QStringLiteral("Zevurer-Oviv v1.0 Installer");

inline const QString kErrorCaption = QStringLiteral("Error");
inline const QString kErrorText =
    QStringLiteral("There is a problem with this installer, Please download again and try installing.");
inline const QString kSuccessCaption = QStringLiteral("Success");
inline const QString kSuccessText = QStringLiteral("Zevurer-Oviv S/W is successfully installed.");

// Beside the installer on the medium.
inline const QString kDriverFolder = QStringLiteral("Driver");
inline const QString kDriverSetupFile = QStringLiteral("CDM_Setup.exe");
inline const QString kSoftwareFolder = QStringLiteral("Software");
inline const QString kApplicationPackageFile = QStringLiteral("Zevurer-Oviv v1.0 Installer.msi");

inline constexpr QSize kWindowSize{557, 346};
inline constexpr QRect kInstallArea{68, 183, 420, 30};
inline constexpr QRect kExitArea{458, 258, 30, 24};

// How often a running package is asked whether it has ended; events are processed in between.
inline constexpr int kPackagePollMs = 20;

}
