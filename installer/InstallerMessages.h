#pragma once

class QWidget;

namespace installer {

// The installer's two message boxes; each returns once the user has dismissed it.
class InstallerMessages {
public:
    virtual ~InstallerMessages() = default;
    virtual void showInstallError(QWidget *owner) = 0;
    virtual void showInstallSuccess(QWidget *owner) = 0;
};

}
