/*
 * Shows both results through one helper that returns at once and reports the dismissal later
 * through the callback.
 */
#include "installer/MessageBoxMessages.h"

#include "installer/InstallerConstants.h"

#include <QMessageBox>

#include <utility>

namespace installer {

namespace {

void showPlainBox(QWidget *owner, const QString &caption, const QString &text, std::function<void()> dismissed)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    // The box outlives this call, so it lives on the heap and deletes itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The finished signal comes however the box is dismissed, by OK or Escape, so the callback
    // must not be empty.
    QObject::connect(box, &QDialog::finished, box, [dismissed = std::move(dismissed)](int) { dismissed(); });
    box->open();
}

}

void MessageBoxMessages::showInstallError(QWidget *owner, std::function<void()> dismissed)
{
    showPlainBox(owner, kErrorCaption, kErrorText, std::move(dismissed));
}

void MessageBoxMessages::showInstallSuccess(QWidget *owner, std::function<void()> dismissed)
{
    showPlainBox(owner, kSuccessCaption, kSuccessText, std::move(dismissed));
}

}
