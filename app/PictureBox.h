#pragma once

#include <QPixmap>
#include <QWidget>

// A fixed picture that reports the mouse, the way the window's skin needs it: a click is a
// press and a release inside the picture, and moves are reported while a button is held.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(const QString &name, const QPixmap &picture, QWidget *parent);

    const QPixmap &picture() const { return m_picture; }

signals:
    void pressed(Qt::MouseButton button, QPoint position);
    void moved(QPoint position);
    void released(QPoint position);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};
