#pragma once

#include <QWidget>

namespace installer {

// An invisible area over the painted background that reacts to a left click like a button:
// pressed and released inside it.
class ClickArea final : public QWidget {
    Q_OBJECT
public:
    ClickArea(const QString &name, const QRect &area, QWidget *parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

}
