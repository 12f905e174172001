#pragma once

#include "installer/InstallerMessages.h"

namespace installer {

// Window-modal message boxes with a caption, a text and only an OK button, without an icon.
class MessageBoxMessages final : public InstallerMessages {
public:
    void showInstallError(QWidget *owner, std::function<void()> dismissed) override;
    void showInstallSuccess(QWidget *owner, std::function<void()> dismissed) override;
};

}
