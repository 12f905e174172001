#pragma once

#include <functional>

class QWidget;

namespace installer {

// The installer's two message boxes; each tells `dismissed` once the user has dismissed it.
class InstallerMessages {
public:
    virtual ~InstallerMessages() = default;
    virtual void showInstallError(QWidget *owner, std::function<void()> dismissed) = 0;
    virtual void showInstallSuccess(QWidget *owner, std::function<void()> dismissed) = 0;
};

}
