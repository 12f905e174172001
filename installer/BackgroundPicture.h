#pragma once

#include <QWidget>

namespace installer {

// The picture that fills the installer's window.
class BackgroundPicture final : public QWidget {
public:
    BackgroundPicture(const QString &name, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

}
