#pragma once

#include <QPixmap>
#include <QWidget>

// A fixed picture of the artwork, stretched to the widget's size, that reports a click.
// Disabled, it ignores the mouse like any other widget.
class PictureWidget : public QWidget {
    Q_OBJECT
public:
    PictureWidget(const QPixmap &picture, const QRect &place, QWidget *parent);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    bool m_pressedInside = false;
};
