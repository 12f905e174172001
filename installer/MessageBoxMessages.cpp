#include "installer/MessageBoxMessages.h"

#include "installer/InstallerConstants.h"

#include <QMessageBox>

namespace installer {

namespace {

void showPlainBox(QWidget *owner, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

}

void MessageBoxMessages::showInstallError(QWidget *owner)
{
    showPlainBox(owner, kErrorCaption, kErrorText);
}

void MessageBoxMessages::showInstallSuccess(QWidget *owner)
{
    showPlainBox(owner, kSuccessCaption, kSuccessText);
}

}
