#pragma once

#include "installer/InstallerMessages.h"

namespace installer {

// Modal message boxes with a caption, a text and only an OK button, without an icon.
class MessageBoxMessages final : public InstallerMessages {
public:
    void showInstallError(QWidget *owner) override;
    void showInstallSuccess(QWidget *owner) override;
};

}
