/*
 * Starts the Qt application, builds the window on the platform's package starter, and runs the
 * event loop until it ends.
 */
#include "installer/InstallerConstants.h"
#include "installer/MessageBoxMessages.h"
#include "installer/PackageStarter.h"
#include "installer/Unit_FormMain.h"
#include "common/BundledFonts.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    loadBundledFonts();
    try {
        // The window keeps references to starter and messages, so both are declared first and
        // destroyed after it.
        const auto starter = installer::makeSystemPackageStarter();
        installer::MessageBoxMessages messages;
        installer::TForm_Main form(*starter, messages);
        form.show();
        return application.exec();
    } catch (const std::exception &failure) {
        QMessageBox::critical(nullptr, installer::kWindowTitle, QString::fromLocal8Bit(failure.what()));
        return 1;
    }
}
